// One run of the program: the document menu while documents are open, the
// About box, New Window on the Korean document, the main menu once the last
// document has closed with its application looks, and File New after that.
#include "tests/support/AppUnderTest.h"

#include "browser/TALVERNView.h"
#include "res/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/TALVERNApp.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace {

using namespace app_test;
using testing_support::RunUntil;

// Hands the command straight to the main frame's event handlers instead of queueing it, so the
// handler has finished when this returns. A command that opens a modal dialog therefore keeps the
// caller here until the dialog is closed.
void SendCommand(int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    MainFrame().ProcessWindowEvent(command);
}

// Labels come back with their & mnemonics, since GetMenuLabel keeps them; expected lists must
// spell "파일(&F)", not "파일(F)".
std::vector<std::string> TopLevelLabels(const wxMenuBar& bar)
{
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < bar.GetMenuCount(); ++i)
        labels.push_back(bar.GetMenuLabel(i).utf8_string());
    return labels;
}

// The start-up schedule has run to its end.
void WaitForStartup()
{
    // An ASSERT in a helper leaves only the helper: after a timeout the calling test is marked
    // failed but still runs on.
    ASSERT_TRUE(RunUntil([] { return wxGetApp().m_pairing.m_bMirrorEnabled; }, kLoadTimeout));
}

// Brings the program to the state without documents, whatever the earlier tests left open. With
// nothing open it passes straight through, so each test that needs this state can call it for
// itself.
void CloseAllDocuments()
{
    WaitForStartup();
    ASSERT_TRUE(wxDocManager::GetDocumentManager()->CloseDocuments());
    // Closing a document and removing its tab are separate steps, so both counts have to reach
    // zero before the menu bar is looked at.
    ASSERT_TRUE(
        RunUntil([] { return Documents().empty() && MainFrame().GetNotebook()->GetPageCount() == 0; }, kLoadTimeout));
}

// Whatever the session's language: the framework's texts from the program's
// catalogue, the toolkit's and the engine's from their own.
TEST(InterfaceLanguage, FrameworkToolkitAndEngineTextsAreKorean)
{
    const struct {
        const char* text;
        const char* korean;
    } framework[] = {
        {"File \"%s\" could not be opened for reading.", "파일 \"%s\"을(를) 읽을 수 있게 열지 못했습니다."},
        {"%s Error", "%s 오류"},
        {"Usage: %s", "사용법: %s"},
    };
    // wxGetTranslation gives back the English text when it finds no translation, so a missing
    // catalogue entry shows up here as a mismatch.
    for (const auto& [text, korean] : framework)
        EXPECT_EQ(wxGetTranslation(text).utf8_string(), korean);
    EXPECT_STREQ(g_dgettext("gtk30", "_Cancel"), "취소(_C)");
    EXPECT_STREQ(g_dgettext("WebKitGTK-4.0", "_Reload"), "다시 불러오기(_R)");
}

TEST(DocumentMenu, ShownWhileADocumentIsOpen)
{
    WaitForStartup();
    // All tests share one run of the program, so this one counts on standing before those that
    // close documents or add some.
    ASSERT_EQ(Documents().size(), 2u);
    wxMenuBar* const bar = MainFrame().GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(TopLevelLabels(*bar),
              (std::vector<std::string>{"파일(&F)", "홈", "이전", "다음", "창(&W)", "도움말(&H)"}));

    // Home, Back and Forward are items of the bar itself: choosing one sends
    // its command to the active view, no popup opens.
    CTALVERNView& active = *dynamic_cast<CTALVERNView*>(wxDocManager::GetDocumentManager()->GetCurrentView());
    const int commands[] = {res::ID_NAV_HOME, res::ID_NAV_BACK, res::ID_NAV_FORWARD};
    // Position 0 is the File menu, so bar position and array index differ by one: position 2 is
    // "이전" and takes commands[1], ID_NAV_BACK.
    for (std::size_t position = 1; position <= 3; ++position) {
        const int command = commands[position - 1];
        SCOPED_TRACE(command);
        wxMenu* const menu = bar->GetMenu(position);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->GetMenuItemCount(), 0u);
        // m_owner is the GTK item that stands for the menu in the bar. Without a submenu, GTK has
        // nothing to pop up and activating the item is the whole action.
        EXPECT_EQ(gtk_menu_item_get_submenu(GTK_MENU_ITEM(menu->m_owner)), nullptr);
        int received = 0;
        // The recorder does not skip the event, so it ends here and the view's own handler for the
        // command does not navigate away.
        const auto record = [&](wxCommandEvent& event) { received = event.GetId(); };
        active.Bind(wxEVT_MENU, record, command);
        gtk_menu_item_activate(GTK_MENU_ITEM(menu->m_owner));
        EXPECT_TRUE(RunUntil([&] { return received == command; }, kEventTimeout));
        // The recorder refers to a local of this pass, so it must be unbound before the pass ends.
        // Unbind finds it only by the same lambda object that was given to Bind.
        active.Unbind(wxEVT_MENU, record, command);
    }
}

TEST(AboutBox, ShowsCaptionVersionAndOk)
{
    bool modal = false;
    std::string caption;
    std::vector<std::string> texts;
    std::string ok;
    // The modal dialog blocks the test inside SendCommand, so the timer, which still fires in the
    // dialog's own event loop, has to read the box and close it.
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = wxDynamicCast(window, wxDialog);
            if (!dialog || !dialog->IsShown())
                continue;
            modal = dialog->IsModal();
            caption = dialog->GetTitle().utf8_string();
            for (const wxWindow* child : dialog->GetChildren()) {
                if (const auto* text = wxDynamicCast(child, wxStaticText))
                    texts.push_back(text->GetLabel().utf8_string());
                else if (const auto* button = wxDynamicCast(child, wxButton); button && button->GetId() == wxID_OK)
                    ok = button->GetLabel().utf8_string();
            }
            // Stopped before the dialog ends, so that no later tick collects the same texts twice.
            closer.Stop();
            // EndModal is valid only for a dialog run with ShowModal. One shown without it is
            // destroyed instead, and the check on modal below then fails.
            if (modal)
                dialog->EndModal(wxID_OK);
            else
                dialog->Destroy();
            return;
        }
    });
    closer.Start(50);
    // Returns once the dialog has ended.
    SendCommand(res::ID_APP_ABOUT);
    // Still needed when no dialog appeared, since then no tick has stopped the timer.
    closer.Stop();

    EXPECT_TRUE(modal);
    EXPECT_EQ(caption, "TALVERN 정보");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "TALVERN, 버전 1.0"), texts.end())
        << ::testing::PrintToString(texts);
    EXPECT_EQ(ok, "확인");
}

TEST(WindowNew, OnTheKoreanDocumentAddsAUsView)
{
    WaitForStartup();
    wxDocument* const korean = Documents().at(0);
    ASSERT_EQ(korean->GetViewsVector().size(), 1u);
    ASSERT_EQ(ViewOf(korean)->m_nRegion, site::RegionKr);
    // New Window works on the current document, so the Korean tab is activated first and the
    // switch awaited; otherwise the view could be added to the other document.
    dynamic_cast<wxAuiMDIChildFrame*>(ViewOf(korean)->GetFrame())->Activate();
    ASSERT_TRUE(
        RunUntil([&] { return wxDocManager::GetDocumentManager()->GetCurrentDocument() == korean; }, kEventTimeout));

    SendCommand(res::ID_WINDOW_NEW);
    ASSERT_TRUE(RunUntil([&] { return ViewOf(korean, 1) && korean->GetTitle() == "Talvern"; }, kLoadTimeout))
        << korean->GetTitle().utf8_string();
    EXPECT_EQ(ViewOf(korean, 0)->m_nRegion, site::RegionKr);
    EXPECT_EQ(ViewOf(korean, 1)->m_nRegion, site::RegionUs);
    EXPECT_TRUE(WaitForPage(*ViewOf(korean, 1), UsUrl("/en-us/game/")));
}

TEST(MainMenu, ShownAfterTheLastDocumentCloses)
{
    CloseAllDocuments();
    const wxMenuBar* const bar = MainFrame().GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(TopLevelLabels(*bar), (std::vector<std::string>{"파일(&F)", "보기(&V)", "도움말(&H)"}));
}

// The looks' items checked after the main frame's update-UI handlers ran.
std::vector<int> CheckedLooks()
{
    CMainFrame& frame = MainFrame();
    wxMenuBar* const bar = frame.GetMenuBar();
    // Check marks are normally refreshed when a menu opens. No menu opens here, so the update
    // handlers are run by hand for each menu before the marks are read.
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
        bar->GetMenu(i)->UpdateUI(frame.GetEventHandler());
    std::vector<int> checked;
    // Walks the whole range of ids between the two looks; ids without an item in the bar are
    // passed over.
    for (int id = res::ID_VIEW_APPLOOK_WIN_2000; id <= res::ID_VIEW_APPLOOK_WINDOWS_7; ++id) {
        if (const wxMenuItem* item = bar->FindItem(id); item && item->IsChecked())
            checked.push_back(id);
    }
    return checked;
}

TEST(VisualStyles, ChoosingOneChecksExactlyThatItem)
{
    // The looks are in the View menu, which is in the bar only while no document is open.
    CloseAllDocuments();
    EXPECT_EQ(CheckedLooks(), std::vector<int>{}) << "a look is checked before any was chosen";
    // Two looks in turn show that the mark moves: after the second, the list holds
    // ID_VIEW_APPLOOK_OFF_XP alone.
    for (const int look : {res::ID_VIEW_APPLOOK_OFF_2007_BLACK, res::ID_VIEW_APPLOOK_OFF_XP}) {
        SCOPED_TRACE(look);
        SendCommand(look);
        EXPECT_EQ(wxGetApp().m_nVisualStyle, static_cast<unsigned>(look));
        EXPECT_EQ(CheckedLooks(), std::vector<int>{look});
    }
}

TEST(FileNew, AfterTheLastDocumentClosedMakesAUsView)
{
    CloseAllDocuments();
    // The US home was already loaded by earlier tests; clearing the log makes the count below
    // start from zero.
    Site().ClearRequests();
    SendCommand(res::ID_FILE_NEW);
    ASSERT_TRUE(
        RunUntil([] { return Documents().size() == 1 && Documents()[0]->GetTitle() == "Talvern"; }, kLoadTimeout));
    const CTALVERNView* const view = ViewOf(Documents()[0]);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_nRegion, site::RegionUs);
    // It loads the US home; being the first document's first view, it is its
    // own counterpart and may then follow itself to the Korean translation.
    EXPECT_TRUE(RunUntil([] { return CountRequests(Site().Hosts().us, "/en-us/game/") == 1; }, kLoadTimeout));
    // Six menus are the document menu's, three more than the main menu has, so the bar has changed
    // back.
    EXPECT_EQ(MainFrame().GetMenuBar()->GetMenuCount(), 6u);
}

} // namespace
