// The looks applied to a real main frame with two documents, a toolbar and a
// status bar, and the tab art as it reaches the screen.
#include "res/CommandIds.h"
#include "shell/TabArt.h"
#include "shell/VisualStyle.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/aui/auibook.h>
#include <wx/aui/tabmdi.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>

// Failures print colours as values, not addresses.
void PrintTo(const wxColour& colour, std::ostream* out)
{
    *out << colour.GetAsString(wxC2S_HTML_SYNTAX);
}

using namespace res;
using shell::OneNoteTabArt;
using shell::VisualStyle;
using shell::VisualStyleFor;

namespace {

// Runs the event loop until `done` holds, asking every 10 ms; gives up
// after ten seconds.
template <class Done>
bool PumpUntil(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        wxYield();
        wxMilliSleep(10);
    }
    return done();
}

// What the display shows of a window's client area. Read through the
// window's own DC: a screen DC here keeps returning its first capture.
wxImage Screenshot(wxWindow& window)
{
    const wxSize size = window.GetClientSize();
    wxBitmap bitmap(size);
    {
        wxMemoryDC memory(bitmap);
        wxClientDC shown(&window);
        memory.Blit(0, 0, size.x, size.y, &shown, 0, 0);
    }
    return bitmap.ConvertToImage();
}

// The colour that covers most of `rect` in `image`.
wxColour DominantColour(const wxImage& image, const wxRect& rect)
{
    std::map<std::uint32_t, int> counts;
    for (int y = rect.y; y <= rect.GetBottom(); ++y)
        for (int x = rect.x; x <= rect.GetRight(); ++x)
            ++counts[std::uint32_t{image.GetRed(x, y)} << 16 | std::uint32_t{image.GetGreen(x, y)} << 8 |
                     image.GetBlue(x, y)];
    const auto most = std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; });
    return shell::Rgb(most->first);
}

OneNoteTabArt* ArtOf(wxAuiTabArt* art)
{
    return dynamic_cast<OneNoteTabArt*>(art);
}

class StyleOnScreen : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        wxApp::SetInstance(new wxApp);
        static char name[] = "test_visual_style";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        started = wxEntryStart(argc, argv);
    }

    static void TearDownTestSuite()
    {
        if (started)
            wxEntryCleanup();
    }

    // Each test fails, rather than being skipped, when there is no display.
    void SetUp() override { ASSERT_TRUE(started) << "the window tests need a display"; }

    void TearDown() override
    {
        // Closing, not destroying, lets the frame take its documents down first.
        if (!frame)
            return;
        frame->Close(true);
        EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); })) << "the frame did not go";
    }

    // The main window as the shell builds it: tabbed documents with the close
    // button on the active tab, optionally a toolbar and a status bar.
    void MakeFrame(bool withBars)
    {
        frame = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "TALVERN", wxPoint(20, 20), wxSize(900, 600));
        wxAuiNotebook* const book = frame->GetNotebook();
        book->SetWindowStyleFlag(book->GetWindowStyleFlag() | wxAUI_NB_CLOSE_ON_ACTIVE_TAB | wxAUI_NB_TAB_MOVE |
                                 wxAUI_NB_TAB_SPLIT | wxAUI_NB_WINDOWLIST_BUTTON);
        if (withBars) {
            wxToolBar* const bar = frame->CreateToolBar();
            bar->AddTool(ID_NAV_HOME, "Home", wxArtProvider::GetBitmapBundle(wxART_GO_HOME, wxART_TOOLBAR));
            bar->Realize();
            frame->CreateStatusBar(4);
        }
        new wxAuiMDIChildFrame(frame, wxID_ANY, L"\uD55C\uAD6D\uC5B4 \uD310");
        new wxAuiMDIChildFrame(frame, wxID_ANY, "US edition");
        frame->Show();
        ASSERT_TRUE(PumpUntil([this, withBars] {
            return frame->IsShownOnScreen() && TabCtrl().GetSize().y > 0 &&
                   (!withBars || (frame->GetToolBar()->IsShownOnScreen() && frame->GetStatusBar()->IsShownOnScreen()));
        }));
    }

    wxAuiNotebook& Book() const { return *frame->GetNotebook(); }
    wxAuiTabCtrl& TabCtrl() const { return *Book().GetActiveTabCtrl(); }

    static inline bool started = false;
    wxAuiMDIParentFrame* frame = nullptr;
};

TEST_F(StyleOnScreen, EveryLookRecoloursTabsToolbarAndStatusBar)
{
    MakeFrame(true);
    for (const int command :
         {ID_VIEW_APPLOOK_WIN_2000, ID_VIEW_APPLOOK_OFF_XP, ID_VIEW_APPLOOK_WIN_XP, ID_VIEW_APPLOOK_OFF_2003,
          ID_VIEW_APPLOOK_VS_2005, ID_VIEW_APPLOOK_VS_2008, ID_VIEW_APPLOOK_OFF_2007_BLUE,
          ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_OFF_2007_SILVER, ID_VIEW_APPLOOK_OFF_2007_AQUA,
          ID_VIEW_APPLOOK_WINDOWS_7}) {
        const VisualStyle& style = VisualStyleFor(command, 0);
        SCOPED_TRACE(style.name);
        shell::ApplyVisualStyle(*frame, style);

        // The notebook keeps one art and gives each tab control a copy: the copy draws.
        for (OneNoteTabArt* const art : {ArtOf(Book().GetArtProvider()), ArtOf(TabCtrl().GetArtProvider())}) {
            ASSERT_NE(art, nullptr);
            EXPECT_EQ(art->Style().tabStrip, style.tabStrip);
            EXPECT_EQ(art->Style().activeTab, style.activeTab);
        }
        EXPECT_EQ(Book().GetBackgroundColour(), style.frameBackground);
        EXPECT_EQ(frame->GetToolBar()->GetBackgroundColour(), style.toolBarBackground);
        EXPECT_EQ(frame->GetStatusBar()->GetBackgroundColour(), style.statusBarBackground);
        EXPECT_EQ(frame->GetStatusBar()->GetForegroundColour(), style.statusBarText);
    }
}

TEST_F(StyleOnScreen, FrameWithoutBarsTakesTheLook)
{
    MakeFrame(false);
    const VisualStyle& style = VisualStyleFor(ID_VIEW_APPLOOK_OFF_2007_AQUA, 0);
    shell::ApplyVisualStyle(*frame, style);
    ASSERT_NE(ArtOf(TabCtrl().GetArtProvider()), nullptr);
    EXPECT_EQ(ArtOf(TabCtrl().GetArtProvider())->Style().tabStrip, style.tabStrip);
}

// Each tab shows its own colour, and the status bar shows the look's.
TEST_F(StyleOnScreen, TheLookReachesTheScreen)
{
    MakeFrame(true);
    for (const int command : {ID_VIEW_APPLOOK_WIN_2000, ID_VIEW_APPLOOK_OFF_2007_BLACK}) {
        const VisualStyle& style = VisualStyleFor(command, 0);
        SCOPED_TRACE(style.name);
        shell::ApplyVisualStyle(*frame, style);

        const OneNoteTabArt& art = *ArtOf(TabCtrl().GetArtProvider());
        ASSERT_EQ(TabCtrl().GetPageCount(), 2u);
        wxStatusBar& status = *frame->GetStatusBar();
        wxColour drawn[2];
        wxColour statusDrawn;
        const auto shown = [&] {
            const wxImage shot = Screenshot(TabCtrl());
            bool asPainted = true;
            for (std::size_t i = 0; i < 2; ++i) {
                const wxAuiNotebookPage& page = TabCtrl().GetPage(i);
                drawn[i] = DominantColour(shot, page.rect);
                asPainted = asPainted && drawn[i] == art.TabFill(Book().GetPageIndex(page.window), page.active);
            }
            statusDrawn = DominantColour(Screenshot(status), wxRect(status.GetClientSize()));
            return asPainted && statusDrawn == style.statusBarBackground;
        };
        // The new look reaches the screen as the toolkit paints next.
        PumpUntil(shown);
        for (std::size_t i = 0; i < 2; ++i) {
            const wxAuiNotebookPage& page = TabCtrl().GetPage(i);
            const int index = Book().GetPageIndex(page.window);
            EXPECT_EQ(drawn[i], art.TabFill(index, page.active)) << "tab " << index;
        }
        EXPECT_NE(drawn[0], drawn[1]);
        EXPECT_EQ(statusDrawn, style.statusBarBackground);
    }
}

// Side by side, each edition's tab is the only one of its group and keeps
// the colour of its place in the notebook.
TEST_F(StyleOnScreen, SplitTabsKeepTheirColours)
{
    MakeFrame(true);
    shell::ApplyVisualStyle(*frame, VisualStyleFor(ID_VIEW_APPLOOK_WIN_2000, 0));
    Book().Split(1, wxRIGHT);

    for (const std::size_t index : {0u, 1u}) {
        wxAuiTabCtrl* tabs = nullptr;
        int position = 0;
        ASSERT_TRUE(Book().FindTab(Book().GetPage(index), &tabs, &position));
        ASSERT_EQ(tabs->GetPageCount(), 1u) << "page " << index << " is not split off";
        const wxColour fill = ArtOf(tabs->GetArtProvider())->TabFill(index, true);
        wxColour drawn;
        // The split-off tab reaches the screen as the toolkit paints next.
        PumpUntil([&] {
            drawn = DominantColour(Screenshot(*tabs), tabs->GetPage(position).rect);
            return drawn == fill;
        });
        EXPECT_EQ(drawn, fill) << "page " << index;
    }
}

TEST_F(StyleOnScreen, TabColoursFollowThePagesAndSurviveCloning)
{
    OneNoteTabArt art(VisualStyleFor(ID_VIEW_APPLOOK_WIN_XP, 0));
    for (std::size_t index = 0; index < 8; ++index) {
        EXPECT_NE(art.TabFill(index, false), art.TabFill(index + 1, false)) << "page " << index;
        EXPECT_NE(art.TabFill(index, true), art.TabFill(index, false)) << "page " << index;
    }

    art.SetColour(shell::Rgb(0x123456));
    const std::unique_ptr<wxAuiTabArt> copy(art.Clone());
    const OneNoteTabArt* const clone = ArtOf(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Style().tabStrip, shell::Rgb(0x123456));
    EXPECT_EQ(clone->Style().inactiveTab, art.Style().inactiveTab);
    EXPECT_EQ(clone->TabFill(3, false), art.TabFill(3, false));
}

} // namespace
