// Every text of the menus, the string table and the About dialog, exactly as
// the program shows it, and the shape of the two menu bars.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "res/Resources.h"

namespace {

using namespace res;

// Looks up every expected text in the place the program takes it from and compares the two
// exactly, then checks the order and kind of the menu items. Each row of kTexts names a place, and
// EveryTextIsPresentAndExact picks the matching lookup by it; the lookups give an empty string for
// anything they cannot find. Texts are read from the menu bars as the XRC file has them, while the
// Menus tests use the bars that LoadMenuBar() returns. The resources must have been loaded before
// any of these tests runs.
enum class Where { MenuItem, Popup, TopLevelCommand, String, Dialog };

// A popup is found by a command inside it; a dialog control by its XRC name
// (none for the caption).
struct TextCase {
    // Decides which of the other fields count: strings use only id, dialog texts only control, and
    // the menu kinds use resource and id.
    Where where;
    int resource;
    int id;
    const char* control;
    const wchar_t* text;
};

// Labels keep their & mnemonics and the tab before a shortcut, and strings keep their newlines,
// because the comparison is with the stored form. One id may appear several times: ID_FILE_NEW
// finds the File popup, its own menu item and its prompt.
constexpr TextCase kTexts[] = {
    {Where::Popup, IDR_MAINFRAME, ID_FILE_NEW, nullptr, L"파일(&F)"},
    {Where::MenuItem, IDR_MAINFRAME, ID_FILE_NEW, nullptr, L"새로 만들기(&N)\tCtrl+N"},
    {Where::MenuItem, IDR_MAINFRAME, ID_FILE_OPEN, nullptr, L"열기(&O)...\tCtrl+O"},
    {Where::MenuItem, IDR_MAINFRAME, ID_FILE_CLOSE, nullptr, L"닫기(&C)"},
    {Where::MenuItem, IDR_MAINFRAME, ID_FILE_PRINT_SETUP, nullptr, L"인쇄 설정(&R)..."},
    {Where::MenuItem, IDR_MAINFRAME, ID_APP_EXIT, nullptr, L"끝내기(&X)"},
    {Where::Popup, IDR_MAINFRAME, ID_VIEW_TOOLBAR, nullptr, L"보기(&V)"},
    {Where::MenuItem, IDR_MAINFRAME, ID_VIEW_TOOLBAR, nullptr, L"도구 모음(&T)"},
    {Where::MenuItem, IDR_MAINFRAME, ID_VIEW_STATUS_BAR, nullptr, L"상태 표시줄(&S)"},
    {Where::Popup, IDR_MAINFRAME, ID_VIEW_APPLOOK_WIN_2000, nullptr, L"응용 프로그램 모양(&A)"},
    {Where::MenuItem, IDR_MAINFRAME, ID_VIEW_APPLOOK_WIN_2000, nullptr, L"Windows 2000(&2)"},
    {Where::MenuItem, IDR_MAINFRAME, ID_VIEW_APPLOOK_OFF_XP, nullptr, L"Office XP(&X)"},
    {Where::MenuItem, IDR_MAINFRAME, ID_VIEW_APPLOOK_WIN_XP, nullptr, L"Windows XP(&W)"},
    {Where::MenuItem, IDR_MAINFRAME, ID_VIEW_APPLOOK_OFF_2003, nullptr, L"Office 2003(&3)"},
    {Where::MenuItem, IDR_MAINFRAME, ID_VIEW_APPLOOK_VS_2005, nullptr, L"Visual Studio 200&5"},
    {Where::MenuItem, IDR_MAINFRAME, ID_VIEW_APPLOOK_VS_2008, nullptr, L"Visual Studio 200&8"},
    {Where::Popup, IDR_MAINFRAME, ID_VIEW_APPLOOK_OFF_2007_BLUE, nullptr, L"Office 2007(&7)"},
    {Where::MenuItem, IDR_MAINFRAME, ID_VIEW_APPLOOK_OFF_2007_BLUE, nullptr, L"파랑 스타일(&B)"},
    {Where::MenuItem, IDR_MAINFRAME, ID_VIEW_APPLOOK_OFF_2007_BLACK, nullptr, L"검정 스타일(&L)"},
    {Where::MenuItem, IDR_MAINFRAME, ID_VIEW_APPLOOK_OFF_2007_SILVER, nullptr, L"은색 스타일(&S)"},
    {Where::MenuItem, IDR_MAINFRAME, ID_VIEW_APPLOOK_OFF_2007_AQUA, nullptr, L"바다색 스타일(&A)"},
    {Where::Popup, IDR_MAINFRAME, ID_APP_ABOUT, nullptr, L"도움말(&H)"},
    {Where::MenuItem, IDR_MAINFRAME, ID_APP_ABOUT, nullptr, L"TALVERN 정보(&A)..."},

    {Where::Popup, IDR_TALVERNTYPE, ID_APP_EXIT, nullptr, L"파일(&F)"},
    {Where::MenuItem, IDR_TALVERNTYPE, ID_APP_EXIT, nullptr, L"끝내기(&X)"},
    {Where::MenuItem, IDR_TALVERNTYPE, ID_FILE_SAVE_COMPARE, nullptr, L"비교 결과 저장..."},
    {Where::TopLevelCommand, IDR_TALVERNTYPE, ID_NAV_HOME, nullptr, L"홈"},
    {Where::TopLevelCommand, IDR_TALVERNTYPE, ID_NAV_BACK, nullptr, L"이전"},
    {Where::TopLevelCommand, IDR_TALVERNTYPE, ID_NAV_FORWARD, nullptr, L"다음"},
    {Where::Popup, IDR_TALVERNTYPE, ID_WINDOW_NEW, nullptr, L"창(&W)"},
    {Where::MenuItem, IDR_TALVERNTYPE, ID_WINDOW_NEW, nullptr, L"새 창(&N)"},
    {Where::MenuItem, IDR_TALVERNTYPE, ID_VIEW_COMPARE, nullptr, L"비교(&C)\tCtrl+Shift+C"},
    {Where::Popup, IDR_TALVERNTYPE, ID_VIEW_COMPARE_BOTTOM, nullptr, L"비교 창 위치(&P)"},
    {Where::MenuItem, IDR_TALVERNTYPE, ID_VIEW_COMPARE_BOTTOM, nullptr, L"아래(&B)"},
    {Where::MenuItem, IDR_TALVERNTYPE, ID_VIEW_COMPARE_RIGHT, nullptr, L"오른쪽(&R)"},
    {Where::MenuItem, IDR_TALVERNTYPE, ID_VIEW_SIDE_BY_SIDE, nullptr, L"나란히 보기(&S)\tCtrl+Shift+S"},
    {Where::MenuItem, IDR_TALVERNTYPE, ID_VIEW_SCROLL_TOGETHER, nullptr, L"스크롤 맞추기(&L)\tCtrl+Shift+L"},
    {Where::MenuItem, IDR_TALVERNTYPE, ID_VIEW_FOLLOW, nullptr, L"따라가기(&F)\tCtrl+Shift+F"},
    {Where::MenuItem, IDR_TALVERNTYPE, ID_WINDOW_REOPEN_PAIR, nullptr, L"두 판 다시 열기(&R)"},
    {Where::MenuItem, IDR_TALVERNTYPE, ID_WINDOW_OPEN_DOWNLOADS, nullptr, L"다운로드 폴더 열기"},
    {Where::Popup, IDR_TALVERNTYPE, ID_APP_ABOUT, nullptr, L"도움말(&H)"},
    {Where::MenuItem, IDR_TALVERNTYPE, ID_APP_ABOUT, nullptr, L"TALVERN 정보(&A)..."},

    {Where::String, 0, IDP_OLE_INIT_FAILED, nullptr,
     L"OLE를 초기화할 수 없습니다. OLE 라이브러리 버전이 올바른지 확인하십시오."},
    {Where::String, 0, IDS_MAINFRAME_TITLE, nullptr, L"TALVERN"},
    {Where::String, 0, IDS_DOCUMENT_STRING, nullptr, L"\nTALVERN\nTALVERN\n\n\nTALVERN.Document\nTALVERN.Document"},
    {Where::String, 0, AFX_IDS_APP_TITLE, nullptr, L"TALVERN"},
    {Where::String, 0, AFX_IDS_IDLEMESSAGE, nullptr, L"준비"},
    {Where::String, 0, ID_FILE_NEW, nullptr, L"새 문서를 만듭니다.\n새로 만들기"},
    {Where::String, 0, ID_FILE_OPEN, nullptr, L"기존 문서를 엽니다.\n열기"},
    {Where::String, 0, ID_FILE_CLOSE, nullptr, L"활성 문서를 닫습니다.\n닫기"},
    {Where::String, 0, ID_FILE_PRINT_SETUP, nullptr, L"프린터 및 인쇄 옵션을 변경합니다.\n인쇄 설정"},
    {Where::String, 0, ID_FILE_PRINT, nullptr, L"활성 문서를 인쇄합니다.\n인쇄"},
    {Where::String, 0, ID_WINDOW_NEW, nullptr, L"활성 문서에 대해 다른 창을 엽니다.\n새 창"},
    {Where::String, 0, ID_WINDOW_OPEN_DOWNLOADS, nullptr, L"다운로드한 파일이 있는 폴더를 엽니다.\n다운로드 폴더 열기"},
    {Where::String, 0, ID_APP_ABOUT, nullptr, L"프로그램 정보, 버전 번호 및 저작권을 표시합니다.\n정보"},
    {Where::String, 0, ID_APP_EXIT, nullptr, L"문서를 저장할지를 묻고 응용 프로그램을 끝냅니다.\n끝내기"},
    {Where::String, 0, ID_INDICATOR_CAPS, nullptr, L"CAP"},
    {Where::String, 0, ID_INDICATOR_NUM, nullptr, L"NUM"},
    {Where::String, 0, ID_INDICATOR_SCRL, nullptr, L"SCRL"},
    {Where::String, 0, ID_VIEW_TOOLBAR, nullptr, L"도구 모음을 표시하거나 숨깁니다.\n도구 모음 설정/해제"},
    {Where::String, 0, ID_VIEW_STATUS_BAR, nullptr, L"상태 표시줄을 표시하거나 숨깁니다.\n상태 표시줄 설정/해제"},
    {Where::String, 0, ID_VIEW_SIDE_BY_SIDE, nullptr,
     L"두 판을 왼쪽과 오른쪽에 나란히 놓거나 한 탭 묶음으로 모읍니다.\n나란히 보기"},
    {Where::String, 0, ID_VIEW_SCROLL_TOGETHER, nullptr,
     L"한 판을 스크롤하면 다른 판도 같은 곳으로 스크롤합니다.\n스크롤 맞추기"},
    {Where::String, 0, ID_VIEW_FOLLOW, nullptr, L"한 판에서 연 페이지를 다른 판에서도 엽니다.\n따라가기"},
    {Where::String, 0, ID_WINDOW_REOPEN_PAIR, nullptr, L"닫힌 판의 탭을 제자리에 다시 엽니다.\n두 판 다시 열기"},
    {Where::String, 0, ID_VIEW_COMPARE_BOTTOM, nullptr, L"비교 창을 창의 아래쪽에 붙입니다.\n비교 창 아래"},
    {Where::String, 0, ID_VIEW_COMPARE_RIGHT, nullptr, L"비교 창을 창의 오른쪽에 붙입니다.\n비교 창 오른쪽"},
    {Where::String, 0, IDS_EDITION_KR, nullptr, L"한국판"},
    {Where::String, 0, IDS_EDITION_US, nullptr, L"미국판"},
    {Where::String, 0, IDS_FOLLOWING_ON, nullptr, L"따라가기 켬"},
    {Where::String, 0, IDS_FOLLOWING_OFF, nullptr, L"따라가기 끔"},
    {Where::String, 0, IDS_LOAD_PROGRESS, nullptr, L"%s 불러오는 중 %s"},
    {Where::String, 0, IDS_NOT_FOLLOWED_MISSING, nullptr, L"%s에 이 페이지가 없습니다 (%d)"},
    {Where::String, 0, IDS_NOT_FOLLOWED_HTTP_ERROR, nullptr, L"%s에서 이 페이지를 열지 못했습니다 (%d)"},
    {Where::String, 0, IDS_NOT_FOLLOWED_NETWORK_ERROR, nullptr, L"%s에서 이 페이지를 열지 못했습니다 (%s)"},
    {Where::String, 0, IDS_NOT_FOLLOWED_OUTSIDE, nullptr, L"사이트 밖의 페이지라 %s이 따라가지 않았습니다"},
    {Where::String, 0, IDS_NOT_FOLLOWED_OFF, nullptr, L"따라가기가 꺼져 있어 %s이 따라가지 않았습니다"},
    {Where::String, 0, IDS_NOT_FOLLOWED_LOOP, nullptr, L"서로 되부르는 이동을 멈춰 %s이 따라가지 않았습니다"},
    {Where::String, 0, IDS_NOT_FOLLOWED_TYPED, nullptr, L"%s에 입력한 내용이 있어 따라가지 않았습니다"},
    {Where::String, 0, IDS_DIALOGS_BLOCKED, nullptr, L"%s 페이지의 대화 상자를 막았습니다"},

    {Where::Dialog, IDD_ABOUTBOX, 0, nullptr, L"TALVERN 정보"},
    {Where::Dialog, IDD_ABOUTBOX, 0, "IDC_ABOUT_VERSION", L"TALVERN, 버전 1.0"},
    {Where::Dialog, IDD_ABOUTBOX, 0, "IDC_ABOUT_COPYRIGHT", L"Copyright (C) 2026 TALVERN"},
    {Where::Dialog, IDD_ABOUTBOX, 0, "wxID_OK", L"확인"},
};

// The menu bar exactly as the XRC file has it, before LoadMenuBar() adjusts it.
std::unique_ptr<wxMenuBar> XrcMenuBar(int resource)
{
    // With no parent window given, the bar belongs to the caller, and the unique_ptr deletes it.
    // Any resource other than IDR_MAINFRAME selects the document bar.
    return std::unique_ptr<wxMenuBar>(
        wxXmlResource::Get()->LoadMenuBar(nullptr, resource == IDR_MAINFRAME ? "IDR_MAINFRAME" : "IDR_TALVERNTYPE"));
}

// A menu's title is kept by whatever holds the menu, so the search goes from the command to its
// menu and then to the holder. ID_VIEW_APPLOOK_OFF_2007_BLUE sits in a nested popup, whose title
// is the label of an item in the parent menu; ID_VIEW_TOOLBAR sits directly in a menu of the bar,
// whose title the bar holds.
wxString PopupTitle(const wxMenuBar& bar, int id)
{
    wxMenu* menu = nullptr;
    // FindItem also searches nested menus and sets menu to the one that directly contains the
    // item.
    if (!bar.FindItem(id, &menu))
        return {};
    if (wxMenu* const parent = menu->GetParent()) {
        for (const wxMenuItem* item : parent->GetMenuItems())
            if (item->GetSubMenu() == menu)
                return item->GetItemLabel();
        return {};
    }
    // A menu without a parent menu hangs on the bar itself. GetMenuLabel keeps the & that the
    // expected titles contain.
    for (std::size_t i = 0; i < bar.GetMenuCount(); ++i)
        if (bar.GetMenu(i) == menu)
            return bar.GetMenuLabel(i);
    return {};
}

// A top-level command is a menu on the bar with no items, so FindItem cannot find it by id. Its
// place comes from TopLevelCommands() instead.
wxString TopLevelCommandText(const wxMenuBar& bar, int resource, int id)
{
    // The position is checked against the bar first, so an entry beyond its end gives an empty
    // text and a failed row, not an invalid menu index.
    for (const res::TopLevelCommand& command : TopLevelCommands(resource))
        if (command.command == id && command.position < bar.GetMenuCount()) {
            // An item in this menu would mean the title opens a popup. The failure is recorded and
            // the text is still compared.
            EXPECT_EQ(bar.GetMenu(command.position)->GetMenuItemCount(), 0u) << id;
            return bar.GetMenuLabel(command.position);
        }
    return {};
}

wxString DialogText(const wxDialog& dialog, const char* control)
{
    if (!control)
        return dialog.GetTitle();
    // XRC gives each control its XML name as its window name, which is what this search compares.
    // Passing the dialog limits the search to its own windows.
    const wxWindow* const window = wxWindow::FindWindowByName(control, &dialog);
    return window ? window->GetLabel() : wxString();
}

TEST(Texts, EveryTextIsPresentAndExact)
{
    const auto mainMenu = XrcMenuBar(IDR_MAINFRAME);
    const auto documentMenu = XrcMenuBar(IDR_TALVERNTYPE);
    // Both bars are dereferenced for the rows below, so a missing one has to end the test here.
    ASSERT_TRUE(mainMenu && documentMenu);
    wxDialog about;
    // The title and the controls exist only once this has succeeded, so it comes before any Dialog
    // row is read.
    ASSERT_TRUE(res::LoadAboutDialog(about, nullptr));

    for (const TextCase& c : kTexts) {
        // String and Dialog rows also get the main bar here, but their cases never use it.
        const wxMenuBar& bar = c.resource == IDR_TALVERNTYPE ? *documentMenu : *mainMenu;
        wxString actual;
        switch (c.where) {
        case Where::MenuItem:
            // An id that is not on the bar leaves actual empty, and the checks after the switch
            // report it.
            if (const wxMenuItem* const item = bar.FindItem(c.id))
                actual = item->GetItemLabel();
            break;
        case Where::Popup:
            actual = PopupTitle(bar, c.id);
            break;
        case Where::TopLevelCommand:
            actual = TopLevelCommandText(bar, c.resource, c.id);
            break;
        case Where::String:
            // The whole string is compared, newlines included; splitting it into status text and
            // tool tip is a separate step.
            actual = res::LoadString(c.id).value_or(wxString());
            break;
        case Where::Dialog:
            actual = DialogText(about, c.control);
            break;
        }
        // Every lookup signals "not found" with an empty string, so this tells a missing text
        // apart from a changed one. Both checks let the loop go on, so one run lists all the rows
        // that differ.
        EXPECT_FALSE(actual.empty()) << "resource " << c.resource << ", id " << c.id;
        EXPECT_EQ(actual, wxString(c.text)) << "resource " << c.resource << ", id " << c.id;
    }
}

// The classic number of a command, as the outlines below are written.
int ClassicId(int id)
{
    // Ids from Standard(57344) upwards are shifted back up by 0x8000, which is 32768: 24832 prints
    // as 57600. Lower ids such as 261 print unchanged.
    return id >= Standard(57344) ? id + 0x8000 : id;
}

// One line per popup: command IDs in order, "-" a separator, "c" a check item,
// "r" a radio item, [ ] a nested popup.
std::string Outline(const wxMenu& menu)
{
    std::string line;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        // The space goes before each entry but the first, so a line has none at its end and a menu
        // without items gives an empty string.
        if (!line.empty())
            line += ' ';
        // A nested popup prints its contents and not its own id: the two compare positions come
        // out as [262r 263r].
        if (item->IsSubMenu())
            line += '[' + Outline(*item->GetSubMenu()) + ']';
        else if (item->IsSeparator())
            line += '-';
        else
            line += std::to_string(ClassicId(item->GetId())) + (item->IsCheck() ? "c" : item->IsRadio() ? "r" : "");
    }
    return line;
}

// Menus without items keep their place as empty lines, so the position of each popup on the bar is
// checked too.
std::vector<std::string> Outline(const wxMenuBar& bar)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < bar.GetMenuCount(); ++i)
        lines.push_back(Outline(*bar.GetMenu(i)));
    return lines;
}

TEST(Menus, BarsHaveTheirItemsInOrder)
{
    // LoadMenuBar() hands over a bar that no frame owns yet, so the test must delete it.
    const std::unique_ptr<wxMenuBar> main(LoadMenuBar(IDR_MAINFRAME));
    const std::unique_ptr<wxMenuBar> document(LoadMenuBar(IDR_TALVERNTYPE));
    ASSERT_TRUE(main && document);
    EXPECT_EQ(Outline(*main), (std::vector<std::string>{
                                  "57600 57601 57602 - 57606 - 57665",
                                  "59392c 59393c [205c 206c 207c 208c 209c 210c [215c 216c 217c 218c]]",
                                  "57664",
                              }));
    // The three empty lines are the top-level commands between the first popup and the window
    // popup, matching the count of three expected from TopLevelCommands() below.
    EXPECT_EQ(Outline(*document),
              (std::vector<std::string>{"261 - 57665", "", "", "",
                                        "57648 260c [262r 263r] - 230c 231c 232c 233 280 281 270", "57664"}));
    // An unknown resource gives a null pointer, not an empty bar.
    EXPECT_EQ(LoadMenuBar(0), nullptr);
    EXPECT_TRUE(TopLevelCommands(IDR_MAINFRAME).empty());
    EXPECT_EQ(TopLevelCommands(IDR_TALVERNTYPE).size(), 3u);
}

// The XRC label has a tab before its shortcut, and wxWidgets makes an accelerator of what follows
// a tab. Ctrl+N and Ctrl+O must do nothing, so the loaded bar has to show the shortcut without
// that tab.
TEST(Menus, ShortcutsWithoutAcceleratorShowButDoNotAct)
{
    const std::unique_ptr<wxMenuBar> bar(LoadMenuBar(IDR_MAINFRAME));
    ASSERT_TRUE(bar);
    for (const auto& [id, label, shortcut] : {std::tuple{ID_FILE_NEW, L"새로 만들기(&N)", L"Ctrl+N"},
                                              std::tuple{ID_FILE_OPEN, L"열기(&O)...", L"Ctrl+O"}}) {
        const wxMenuItem* const item = bar->FindItem(id);
        ASSERT_TRUE(item) << id;
        // GetAccel() returns a new object that the caller must delete, hence the unique_ptr; null
        // means the item has no accelerator.
        EXPECT_EQ(std::unique_ptr<wxAcceleratorEntry>(item->GetAccel()), nullptr) << id;
        const wxString text = item->GetItemLabel();
        // Only the start and the end of the label are fixed, so whatever separates the label from
        // the shortcut may change as long as it is not a tab.
        EXPECT_TRUE(text.StartsWith(label) && text.EndsWith(shortcut) && !text.Contains('\t')) << text.utf8_string();
    }
}

// The help text is the part of the prompt before the newline: the string of ID_FILE_NEW also holds
// a tool tip, which must not appear here.
TEST(Menus, ItemHelpIsThePromptsStatusText)
{
    const std::unique_ptr<wxMenuBar> bar(LoadMenuBar(IDR_MAINFRAME));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->FindItem(ID_FILE_NEW)->GetHelp(), wxString(L"새 문서를 만듭니다."));
    EXPECT_EQ(bar->FindItem(ID_VIEW_STATUS_BAR)->GetHelp(), wxString(L"상태 표시줄을 표시하거나 숨깁니다."));
    // An item whose command has no prompt keeps an empty help text.
    EXPECT_TRUE(bar->FindItem(ID_VIEW_APPLOOK_WIN_2000)->GetHelp().empty());
}

} // namespace
