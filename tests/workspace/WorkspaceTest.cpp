// The comparison workspace in one run of the program against the test site:
// both editions side by side from the first start, at halves of the width
// through resizing and toggling, the choice written to the settings store;
// pages scrolled together by ids, headings or fractions without moving the
// page scrolled; following paused and resumed; the status bar's notices;
// Back greyed without history; F6 between the groups; editions reopened.
// The tests run in order, each from where the one before left the pair.
#include "tests/support/AppUnderTest.h"

#include "browser/TALVERNView.h"
#include "platform/TabGroups.h"
#include "res/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/StatusTexts.h"
#include "shell/TALVERNApp.h"
#include "shell/Workspace.h"

#include <wx/aui/tabmdi.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace app_test;
using testing_support::PaceInput;
using testing_support::RunFor;
using testing_support::RunUntil;

// Two halves of one width differ by the sash between them and rounding.
constexpr int kHalfTolerance = 8;
// A page scrolled to a place lands this close to it.
constexpr double kScrollTolerance = 3;
// Positions of the status bar's fields, counted from the left. They must match the order in which
// the frame lays its fields out.
constexpr int kMessagePane = 0;
constexpr int kAddressPane = 1;
constexpr int kProgressPane = 2;
constexpr int kFollowingPane = 3;

// The cast to a reference throws std::bad_cast when the notebook is of another class, so a test
// fails there instead of going on with a null pointer.
platform::TabGroups& Groups()
{
    return dynamic_cast<platform::TabGroups&>(*MainFrame().GetNotebook());
}

wxString StatusText(int pane)
{
    return MainFrame().GetStatusBar()->GetStatusText(pane);
}

// The settings file as the program left it on disk.
std::string StoredSettings()
{
    // The file is opened afresh on each call, so a choice that is held only in memory does not
    // show up here. A missing file gives an empty text. XDG_CONFIG_HOME must be set.
    std::ifstream file(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "TALVERN.conf");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Sends a menu command straight to the frame. The handlers have run by the time this returns, so
// what they change at once can be checked without waiting.
void Command(int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(&MainFrame());
    MainFrame().ProcessWindowEvent(command);
}

double Number(const CTALVERNView& view, const std::string& script)
{
    const std::optional<std::string> result = RunScript(view, script);
    // NAN fails every comparison with a tolerance, so a script without a result cannot end a wait
    // or pass a check by accident, as a 0 could.
    return result ? std::atof(result->c_str()) : NAN;
}

double ScrollY(const CTALVERNView& view)
{
    return Number(view, "window.scrollY");
}

// Scrolls `view`'s page as its user does, and waits until the program has
// decided what that scroll means for the other page.
void UserScroll(const CTALVERNView& view, const std::string& script)
{
    const double before = ScrollY(view);
    // Taken before the script runs; read afterwards, the count could already include this scroll
    // and the wait would run to its timeout.
    const std::size_t handled = wxGetApp().ScrollsHandled();
    RunScript(view, script);
    // A page already at the place asked for, such as one at the top told to scroll to 0, reports
    // no scroll, so there is nothing to wait for.
    if (ScrollY(view) != before)
        RunUntil([&] { return wxGetApp().ScrollsHandled() > handled; }, kEventTimeout);
}

// Shares one run of the program between the tests and looks up its two views afresh before each.
// Every test must therefore end with exactly one document per edition open.
class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static, so that the start-up is waited for once, in the first test; later tests see the
        // same result.
        static const std::optional<ViewPair> started = WaitForStartup();
        ASSERT_TRUE(started) << "the start-up schedule did not finish";
        ASSERT_EQ(Documents().size(), 2u);
        // Looked up each time, because a test may have closed a view and had another opened in its
        // place.
        m_kr = wxGetApp().Views().Korean();
        m_us = wxGetApp().Views().Us();
        ASSERT_TRUE(m_kr && m_us && m_kr->Region() == site::RegionKr && m_us->Region() == site::RegionUs);
    }

    // Both editions on corresponding pages, as following brings them there.
    void ShowBoth(const std::string& path)
    {
        // Only the Korean view is navigated; the US view arrives by following, which must be on.
        // The path has no edition and no leading slash: game/news/ becomes /ko-kr/game/news/ and
        // /en-us/game/news/. A failed assertion leaves this helper but not the test that called
        // it.
        ASSERT_TRUE(wxGetApp().Following());
        m_kr->Browser()->Navigate(site::Utf16FromAscii(KrUrl("/ko-kr/" + path)));
        ASSERT_TRUE(WaitForPage(*m_kr, KrUrl("/ko-kr/" + path)));
        ASSERT_TRUE(WaitForPage(*m_us, UsUrl("/en-us/" + path)));
        RunUntil(NothingOwed, kEventTimeout);
    }

    // Waits for the whole layout first, then checks each condition by itself so that a failure
    // says which one did not hold. In a client area 1280 wide, the two widths may differ by 8 and
    // must add up to between 1256 and 1304.
    void ExpectHalves()
    {
        // The layout reaches the windows through the toolkit's own events.
        RunUntil(
            [this] {
                // Screen coordinates can be compared whatever windows the two views sit in.
                const wxRect kr = m_kr->GetWindow()->GetScreenRect();
                const wxRect us = m_us->GetWindow()->GetScreenRect();
                return m_kr->GetWindow()->IsShownOnScreen() && m_us->GetWindow()->IsShownOnScreen() &&
                       kr.GetRight() < us.GetLeft() && std::abs(kr.width - us.width) <= kHalfTolerance &&
                       std::abs(kr.width + us.width - Groups().GetClientSize().x) <= 3 * kHalfTolerance;
            },
            kEventTimeout);
        const wxRect kr = m_kr->GetWindow()->GetScreenRect();
        const wxRect us = m_us->GetWindow()->GetScreenRect();
        EXPECT_TRUE(m_kr->GetWindow()->IsShownOnScreen() && m_us->GetWindow()->IsShownOnScreen());
        EXPECT_LT(kr.GetRight(), us.GetLeft()) << "the Korean edition is not on the left";
        EXPECT_NEAR(kr.width, us.width, kHalfTolerance);
        // Two equal but narrow views would pass the check above; the sum makes sure that they fill
        // the width.
        EXPECT_NEAR(kr.width + us.width, Groups().GetClientSize().x, 3 * kHalfTolerance);
    }

    // The key goes to whatever window has the keyboard focus, so a test calls ClickInto first.
    void PressKey(int keyCode, int modifiers)
    {
        m_input.Char(keyCode, modifiers);
        PaceInput();
    }

    // The keyboard focus into the page of `view`, where the user types.
    void ClickInto(const CTALVERNView& view)
    {
        const wxRect page = WebViewOf(view)->GetScreenRect();
        // The middle of the page, 20 pixels above its lower edge. The pages used must have no link
        // there, or the click would follow it.
        m_input.MouseMove(page.x + page.width / 2, page.y + page.height - 20);
        PaceInput();
        m_input.MouseClick();
        // The result is not checked here; tests that depend on the active view assert it
        // themselves.
        RunUntil([&] { return wxDocManager::GetDocumentManager()->GetCurrentView() == &view; }, kEventTimeout);
    }

    // The program owns both views. A pointer is stale once its document is closed, until SetUp has
    // run again.
    CTALVERNView* m_kr = nullptr;
    CTALVERNView* m_us = nullptr;
    wxUIActionSimulator m_input;
};

TEST_F(WorkspaceTest, FirstStartShowsBothHomesSideBySideWithFollowingOn)
{
    EXPECT_EQ(Groups().GroupCount(), 2u);
    ExpectHalves();
    EXPECT_EQ(StatusText(kFollowingPane), wxString(L"따라가기 켬"));
    EXPECT_EQ(StatusText(kAddressPane), wxString::FromUTF8(UsUrl("/en-us/game/"))) << "the US view is the active one";

    // The screenshot is cut out of the root window by the frame's place on the screen: a frame of
    // 1280 by 860 at 10, 20 gives 1280x860+10+20.
    const wxRect frame = MainFrame().GetScreenRect();
    const std::string file = "talvern-workspace-first-start.png";
    // A picture left by an earlier run is removed, so that it cannot be taken for this one.
    std::filesystem::remove(file);
    const std::string command = "import -window root -crop " + std::to_string(frame.width) + "x" +
                                std::to_string(frame.height) + "+" + std::to_string(frame.x) + "+" +
                                std::to_string(frame.y) + " +repage " + file;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::cout << "screenshot: " << std::filesystem::absolute(file).string() << '\n';
}

TEST_F(WorkspaceTest, BackIsGreyedOnTheFirstPageAndEnabledAfterALink)
{
    // Tells whether Back or Forward is enabled, and checks that menu and tool agree. Any command
    // but Back is looked up under the title for Forward, so it serves these two alone; Home is
    // asked of the toolbar directly.
    const auto enabled = [](int command) {
        // The menu and the tool are updated before this returns.
        MainFrame().UpdateWindowUI(wxUPDATE_UI_RECURSE);
        const wxMenuBar* bar = MainFrame().GetMenuBar();
        const bool menu = bar->IsEnabledTop(
            static_cast<std::size_t>(bar->FindMenu(command == res::ID_NAV_BACK ? L"이전" : L"다음")));
        const bool tool = MainFrame().GetToolBar()->GetToolEnabled(command);
        EXPECT_EQ(menu, tool) << command;
        return tool;
    };
    EXPECT_FALSE(enabled(res::ID_NAV_BACK));
    EXPECT_FALSE(enabled(res::ID_NAV_FORWARD));
    EXPECT_TRUE(MainFrame().GetToolBar()->GetToolEnabled(res::ID_NAV_HOME));

    ASSERT_TRUE(Click(*m_us, "to-news"));
    ASSERT_TRUE(WaitForPage(*m_us, UsUrl("/en-us/game/news/")));
    // The history may change a little after the page has arrived, so the button is polled. Each
    // poll also repeats the check that menu and tool agree.
    ASSERT_TRUE(RunUntil([&] { return enabled(res::ID_NAV_BACK); }, kEventTimeout));
    EXPECT_FALSE(enabled(res::ID_NAV_FORWARD));
    // The Korean view follows the click; waiting for it here leaves the next test no navigation
    // under way.
    ASSERT_TRUE(WaitForPage(*m_kr, KrUrl("/ko-kr/game/news/")));
}

TEST_F(WorkspaceTest, HalvesAreKeptWhenTheWindowIsResized)
{
    const wxSize before = MainFrame().GetSize();
    // One size narrower and one wider, then the first again, so that later tests run at the width
    // they started with.
    for (const wxSize size : {wxSize(800, 700), wxSize(1500, 900), before}) {
        SCOPED_TRACE(size.x);
        MainFrame().SetSize(size);
        // Waits for the frame's new width before measuring, or the halves of the old size could
        // pass.
        ASSERT_TRUE(RunUntil([&] { return MainFrame().GetSize().x == size.x; }, kEventTimeout));
        ExpectHalves();
    }
}

// Off by its key, on again by its menu item; each time written to the store.
TEST_F(WorkspaceTest, SideBySideOffIsOneGroupAndOnAgainTwoHalves)
{
    // Puts the focus into a web page, so the shortcut has to work while the user is in a page and
    // not only in the frame.
    ClickInto(*m_us);
    PressKey('S', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(RunUntil([] { return Groups().GroupCount() == 1; }, kEventTimeout));
    EXPECT_FALSE(MainFrame().GetWorkspace().SideBySide());
    EXPECT_NE(StoredSettings().find("SideBySide=0"), std::string::npos) << StoredSettings();
    // Unequal means that exactly one of the two is visible: they now share a group, and one tab
    // covers the other.
    EXPECT_TRUE(WebViewOf(*m_us)->IsShownOnScreen() != WebViewOf(*m_kr)->IsShownOnScreen());

    Command(res::ID_VIEW_SIDE_BY_SIDE);
    EXPECT_EQ(Groups().GroupCount(), 2u);
    EXPECT_NE(StoredSettings().find("SideBySide=1"), std::string::npos) << StoredSettings();
    ExpectHalves();
}

// One way of finding the matching place. Both scripts must work in either edition's page, as each
// page takes its turn at being scrolled.
struct ScrollCase {
    const char* name;
    const char* page;
    // Scrolls the page the user scrolls; then what the other page should say.
    const char* scroll;
    // Evaluated in the page that was not scrolled; it must give a number.
    const char* place;
    // Pixels from the top of the window for ids and headings, percent for fractions. Scrolling 10
    // past the top of s3 puts that top at -10; half of a scroll range of 2400 is 1200, and 100 *
    // 1200 / 2400 is 50.
    double expected;
};

// The Korean sections are longer: the same section lies lower in its page.
const ScrollCase kScrollCases[] = {
    {"same id", "game/workspace/sections", "window.scrollTo(0, document.getElementById('s3').offsetTop + 10)",
     "document.getElementById('s3').getBoundingClientRect().top", -10},
    {"same heading", "game/workspace/headings", "window.scrollTo(0, document.querySelectorAll('h2')[4].offsetTop)",
     "document.querySelectorAll('h2')[4].getBoundingClientRect().top", 0},
    {"same fraction", "game/workspace/plain",
     "window.scrollTo(0, (document.documentElement.scrollHeight - innerHeight) / 2)",
     "100 * scrollY / (document.documentElement.scrollHeight - innerHeight)", 50},
};

TEST_F(WorkspaceTest, ScrollingOnePageScrollsTheOtherToTheSamePlaceAndNoBack)
{
    ASSERT_TRUE(MainFrame().GetWorkspace().ScrollTogether());
    for (const ScrollCase& c : kScrollCases) {
        SCOPED_TRACE(c.name);
        ShowBoth(c.page);
        // Each edition is scrolled in turn, so both directions are tried on every page.
        for (CTALVERNView* scrolled : {m_kr, m_us}) {
            CTALVERNView* const other = scrolled == m_kr ? m_us : m_kr;
            // Both pages go back to the top, or the place reached in the turn before could satisfy
            // the check at once.
            UserScroll(*other, "window.scrollTo(0, 0)");
            UserScroll(*scrolled, "window.scrollTo(0, 0)");
            RunUntil([&] { return ScrollY(*other) == 0 && ScrollY(*scrolled) == 0; }, kEventTimeout);
            // Run directly and not through UserScroll, since the wait below watches the other page
            // itself.
            RunScript(*scrolled, c.scroll);
            const double at = ScrollY(*scrolled);
            // A page too short to scroll would stay near 0, and the two places might then agree
            // without any scroll having been passed on.
            ASSERT_GT(at, 100) << "the page did not scroll";
            EXPECT_TRUE(RunUntil([&] { return std::abs(Number(*other, c.place) - c.expected) <= kScrollTolerance; },
                                 kEventTimeout))
                << (scrolled == m_kr ? "Korean scrolled: " : "US scrolled: ") << Number(*other, c.place);
            // The place the other page has settled on, which may be off by the tolerance; from
            // here on it must not change at all.
            const double otherAt = ScrollY(*other);
            // A scroll sent back would come as the other page's own report,
            // and nothing tells that none is coming: this one waits its time.
            RunFor(kSettle);
            // Compared exactly, since a scroll sent back could move the page by as little as a
            // pixel of rounding.
            EXPECT_EQ(ScrollY(*scrolled), at) << "the scrolled page moved";
            EXPECT_EQ(ScrollY(*other), otherAt) << "the other page moved again";
        }
    }
}

TEST_F(WorkspaceTest, PagesScrollAloneWhenScrollTogetherIsOffOrThePagesDiffer)
{
    ShowBoth("game/workspace/sections");
    // Puts the US page at 0 while the two still scroll together, so the zero expected below has a
    // known start.
    UserScroll(*m_us, "window.scrollTo(0, 0)");
    Command(res::ID_VIEW_SCROLL_TOGETHER);
    ASSERT_FALSE(MainFrame().GetWorkspace().ScrollTogether());
    EXPECT_NE(StoredSettings().find("ScrollTogether=0"), std::string::npos);
    UserScroll(*m_kr, "window.scrollTo(0, 900)");
    // UserScroll has waited until the program dealt with the Korean scroll, so 0 here means that
    // it chose not to pass it on, not that it was still to come.
    EXPECT_EQ(ScrollY(*m_us), 0);
    Command(res::ID_VIEW_SCROLL_TOGETHER);
    // On again, so that the next part tests differing pages and not the option.
    ASSERT_TRUE(MainFrame().GetWorkspace().ScrollTogether());

    // Following off, the US view stays on another page; on again, it comes
    // to the page of the active Korean view.
    dynamic_cast<wxAuiMDIChildFrame&>(*m_kr->GetFrame()).Activate();
    wxGetApp().SetFollowing(false);
    m_kr->Browser()->Navigate(site::Utf16FromAscii(KrUrl("/ko-kr/game/workspace/headings")));
    ASSERT_TRUE(WaitForPage(*m_kr, KrUrl("/ko-kr/game/workspace/headings")));
    UserScroll(*m_kr, "window.scrollTo(0, 900)");
    // The Korean view shows the headings page and the US view still the sections page, so the
    // scroll has no counterpart although the option is on.
    EXPECT_EQ(ScrollY(*m_us), 0);
    // Later tests call ShowBoth, which needs following to be on.
    wxGetApp().SetFollowing(true);
    ASSERT_TRUE(WaitForPage(*m_us, UsUrl("/en-us/game/workspace/headings")));
}

TEST_F(WorkspaceTest, FollowingOffLeavesTheOtherEditionAloneAndOnAgainCatchesUpOnce)
{
    ShowBoth("game/");
    ClickInto(*m_kr);
    ASSERT_EQ(wxDocManager::GetDocumentManager()->GetCurrentView(), m_kr);
    // Following is turned off by its shortcut here and on again by its menu command below, so both
    // ways are tried.
    PressKey('F', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_FALSE(wxGetApp().Following());
    RunUntil([] { return StatusText(kFollowingPane) == wxString(L"따라가기 끔"); }, kEventTimeout);
    EXPECT_EQ(StatusText(kFollowingPane), wxString(L"따라가기 끔"));

    // Clears the loads of ShowBoth and of earlier tests, so that the counts below cover only what
    // happens from here on.
    Site().ClearRequests();
    ASSERT_TRUE(Click(*m_kr, "to-news"));
    ASSERT_TRUE(WaitForPage(*m_kr, KrUrl("/ko-kr/game/news/")));
    // Following says so as it decides not to send the US tab.
    RunUntil([] { return StatusText(kMessagePane) == wxString(L"따라가기가 꺼져 있어 미국판이 따라가지 않았습니다"); },
             kEventTimeout);
    // That nothing was sent can only be judged after the program has had time to send it.
    WaitForRest();
    EXPECT_EQ(SourceOf(*m_us), UsUrl("/en-us/game/"));
    EXPECT_EQ(CountRequests(Site().Hosts().us, "/en-us/game/news/"), 0u);
    EXPECT_EQ(StatusText(kMessagePane), wxString(L"따라가기가 꺼져 있어 미국판이 따라가지 않았습니다"));

    Command(res::ID_VIEW_FOLLOW);
    ASSERT_TRUE(wxGetApp().Following());
    ASSERT_TRUE(WaitForPage(*m_us, UsUrl("/en-us/game/news/")));
    WaitForRest();
    // Exactly one: the catch-up must load the page, and must not load it twice.
    EXPECT_EQ(CountRequests(Site().Hosts().us, "/en-us/game/news/"), 1u);
    // The one request is that of the click. A second would mean that the US view's arrival had
    // sent the Korean view on in its turn.
    EXPECT_EQ(CountRequests(Site().Hosts().kr, "/ko-kr/game/news/"), 1u) << "the catch-up came back";
    EXPECT_EQ(StatusText(kFollowingPane), wxString(L"따라가기 켬"));
    EXPECT_EQ(StatusText(kMessagePane), wxString(L"준비"));
}

// A page that the US view cannot follow to, and the full text the message pane must then show.
struct NoticeCase {
    const char* name;
    std::string url; // opened in the Korean view
    const wchar_t* notice;
};

TEST_F(WorkspaceTest, StatusBarSaysWhyTheOtherEditionDidNotFollowUntilTheNextNavigation)
{
    const NoticeCase cases[] = {
        {"missing in the US edition", KrUrl("/ko-kr/game/kr-only/"), L"미국판에 이 페이지가 없습니다 (404)"},
        {"failing in the US edition", KrUrl("/ko-kr/game/workspace/us-fails"),
         L"미국판에서 이 페이지를 열지 못했습니다 (500)"},
        // The Korean path on the US host belongs to neither edition.
        {"outside the site", UsUrl("/ko-kr/game/"), L"사이트 밖의 페이지라 미국판이 따라가지 않았습니다"},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns both views to the home page, which must also clear the notice of the case
        // before.
        ShowBoth("game/");
        RunUntil([] { return StatusText(kMessagePane) == wxString(L"준비"); }, kEventTimeout);
        EXPECT_EQ(StatusText(kMessagePane), wxString(L"준비"));
        m_kr->Browser()->Navigate(site::Utf16FromAscii(c.url));
        // Waits as long as for a page load, since a 404 or 500 is known only once the US site has
        // answered.
        EXPECT_TRUE(RunUntil([&] { return StatusText(kMessagePane) == wxString(c.notice); }, kLoadTimeout))
            << StatusText(kMessagePane).utf8_string();
        // The events that end the loading come after the notice and must not overwrite it.
        WaitForRest();
        EXPECT_EQ(StatusText(kMessagePane), wxString(c.notice)) << "the notice did not stay";
    }
    ShowBoth("game/");
    RunUntil([] { return StatusText(kMessagePane) == wxString(L"준비"); }, kEventTimeout);
    EXPECT_EQ(StatusText(kMessagePane), wxString(L"준비"));
}

TEST_F(WorkspaceTest, F6MovesIntoTheOtherGroupAndShiftF6Back)
{
    ClickInto(*m_us);
    ASSERT_EQ(wxDocManager::GetDocumentManager()->GetCurrentView(), m_us);
    PressKey(WXK_F6, wxMOD_NONE);
    EXPECT_TRUE(RunUntil([&] { return wxDocManager::GetDocumentManager()->GetCurrentView() == m_kr; }, kEventTimeout));
    // The view being current is not enough: the keyboard focus must be inside it too, or typing
    // would still go to the other page.
    EXPECT_TRUE(m_kr->Contains(wxWindow::FindFocus()));
    PressKey(WXK_F6, wxMOD_SHIFT);
    EXPECT_TRUE(RunUntil([&] { return wxDocManager::GetDocumentManager()->GetCurrentView() == m_us; }, kEventTimeout));
    EXPECT_TRUE(m_us->Contains(wxWindow::FindFocus()));
}

TEST_F(WorkspaceTest, ReopeningBringsBackTheMissingEditionInItsGroup)
{
    ShowBoth("game/news/");
    // The US edition is closed first, then the Korean one, so each is once the edition that is
    // missing.
    for (const site::SiteRegion closed : {site::RegionUs, site::RegionKr}) {
        SCOPED_TRACE(closed);
        CTALVERNView* const gone = closed == site::RegionUs ? m_us : m_kr;
        CTALVERNView* const kept = closed == site::RegionUs ? m_kr : m_us;
        // From here on the pointer to the closed view must not be used; only kept is still valid.
        ASSERT_TRUE(wxDocManager::GetDocumentManager()->CloseDocument(gone->GetDocument()));
        ASSERT_TRUE(RunUntil([] { return Documents().size() == 1; }, kEventTimeout));
        // A group without tabs does not remain, so one closed edition leaves a single group.
        EXPECT_EQ(Groups().GroupCount(), 1u);

        Command(res::ID_WINDOW_REOPEN_PAIR);
        // A document can be listed before its view has a browser, and navigation needs one, so
        // both are waited for.
        ASSERT_TRUE(RunUntil(
            [] {
                const auto documents = Documents();
                return documents.size() == 2 && ViewOf(documents[0]) && ViewOf(documents[0])->Browser() &&
                       ViewOf(documents[1]) && ViewOf(documents[1])->Browser();
            },
            kLoadTimeout));
        // Called by hand to fetch the new view's pointer in the middle of the test. The macro
        // turns a fatal failure inside it into one of this test.
        ASSERT_NO_FATAL_FAILURE(SetUp());
        CTALVERNView* const back = closed == site::RegionUs ? m_us : m_kr;
        ASSERT_NE(back, kept);
        // Following is on: the counterpart of the page the other edition shows.
        EXPECT_TRUE(
            WaitForPage(*back, closed == site::RegionUs ? UsUrl("/en-us/game/news/") : KrUrl("/ko-kr/game/news/")));
        EXPECT_EQ(Groups().GroupCount(), 2u);
        ExpectHalves();
        // The command opens what it opens before it returns.
        Command(res::ID_WINDOW_REOPEN_PAIR);
        EXPECT_EQ(Documents().size(), 2u) << "both editions were open";
    }
    // Ends on the home pages, also as a check that following works with both reopened views.
    ShowBoth("game/");
}

TEST_F(WorkspaceTest, FurtherTabsJoinTheGroupOfTheirEdition)
{
    Command(res::ID_FILE_NEW);
    // The new document is expected at the end of the list, after the two editions.
    ASSERT_TRUE(
        RunUntil([] { return Documents().size() == 3 && ViewOf(Documents()[2]) && ViewOf(Documents()[2])->Browser(); },
                 kLoadTimeout));
    CTALVERNView* const added = ViewOf(Documents()[2]);
    EXPECT_EQ(added->Region(), site::RegionUs);
    // The new tab belongs to the US edition, so it must join the US view's group and open no third
    // one.
    EXPECT_TRUE(Groups().InSameGroup(added->GetFrame(), m_us->GetFrame()));
    EXPECT_FALSE(Groups().InSameGroup(added->GetFrame(), m_kr->GetFrame()));
    EXPECT_EQ(Groups().GroupCount(), 2u);
    // Closed again, because SetUp of the next test asserts that two documents are open.
    ASSERT_TRUE(wxDocManager::GetDocumentManager()->CloseDocument(added->GetDocument()));
    ASSERT_TRUE(RunUntil([] { return Documents().size() == 2; }, kEventTimeout));
    ExpectHalves();
}

// The link under the pointer stands in the address pane while the pointer is
// there; a slow page shows its progress and marks its tab while it loads.
TEST_F(WorkspaceTest, StatusBarAndTabShowWhatTheActiveViewIsDoing)
{
    ShowBoth("game/");
    // The address pane speaks for the active view, so the Korean one is made active first.
    ClickInto(*m_kr);
    ASSERT_EQ(wxDocManager::GetDocumentManager()->GetCurrentView(), m_kr);
    EXPECT_TRUE(
        RunUntil([] { return StatusText(kAddressPane) == wxString::FromUTF8(KrUrl("/ko-kr/game/")); }, kEventTimeout));

    // Gives a point 4 pixels inside the link's left edge and halfway down it, as text such as
    // 24,310.
    const std::optional<std::string> link = RunScript(
        *m_kr, "(() => { const r = document.getElementById('to-section').getBoundingClientRect();"
               " return Math.round(r.left + 4) + ',' + Math.round(r.top + r.height / 2); })()");
    ASSERT_TRUE(link && link->find(',') != std::string::npos);
    // std::stoi stops at the comma, so the whole text yields 24 and the part after the comma 310.
    const wxPoint inPage(std::stoi(*link), std::stoi(link->substr(link->find(',') + 1)));
    // Takes one page pixel for one window pixel, which holds while the page is not zoomed.
    const wxPoint onLink = WebViewOf(*m_kr)->ClientToScreen(inPage);
    m_input.MouseMove(onLink.x, onLink.y);
    EXPECT_TRUE(RunUntil([] { return StatusText(kAddressPane) == wxString::FromUTF8(KrUrl("/ko-kr/game/#section")); },
                         kEventTimeout))
        << StatusText(kAddressPane).utf8_string();
    const wxRect page = WebViewOf(*m_kr)->GetScreenRect();
    // The same free spot that ClickInto uses; with the pointer off the link, the page's own
    // address must come back.
    m_input.MouseMove(page.x + page.width / 2, page.y + page.height - 20);
    EXPECT_TRUE(
        RunUntil([] { return StatusText(kAddressPane) == wxString::FromUTF8(KrUrl("/ko-kr/game/")); }, kEventTimeout));

    // Finds the tab by its frame on every call and so does not rely on a fixed position.
    const auto tabText = [this] { return Groups().GetPageText(Groups().GetPageIndex(m_kr->GetFrame())); };
    // The page is slow so that the loading state lasts long enough to be seen.
    m_kr->Browser()->Navigate(site::Utf16FromAscii(KrUrl("/ko-kr/game/slow/?ms=2500")));
    EXPECT_TRUE(RunUntil([] { return StatusText(kProgressPane).StartsWith(L"한국판 불러오는 중 "); }, kEventTimeout));
    EXPECT_TRUE(tabText().StartsWith(L"\u21bb ")) << tabText().utf8_string();
    ASSERT_TRUE(WaitForPage(*m_kr, KrUrl("/ko-kr/game/slow/?ms=2500")));
    // Both signs of loading must go: the progress pane empties and the tab shows the bare title
    // without its arrow.
    EXPECT_TRUE(
        RunUntil([&] { return StatusText(kProgressPane).empty() && tabText() == wxString(L"탈버른"); }, kEventTimeout))
        << tabText().utf8_string();
}

// The Korean page takes its time while the US tab is the active one and has
// followed it at once: the status bar says that the Korean edition is
// loading, and nothing once both have loaded.
TEST_F(WorkspaceTest, AnEditionLoadingInTheTabNotActiveIsShown)
{
    ShowBoth("game/");
    // Brings the US tab to the front and makes it the active view; the wait below confirms it
    // before the Korean view is navigated.
    m_us->ShowInFront();
    m_us->Activate(true);
    ASSERT_TRUE(RunUntil([&] { return wxDocManager::GetDocumentManager()->GetCurrentView() == m_us; }, kEventTimeout));
    const std::string path = "game/requests/slow-in/?in=ko-kr&ms=10000";
    m_kr->Browser()->Navigate(site::Utf16FromAscii(KrUrl("/ko-kr/" + path)));
    EXPECT_TRUE(RunUntil([] { return StatusText(kProgressPane).StartsWith(L"한국판 불러오는 중 "); }, kEventTimeout))
        << StatusText(kProgressPane).utf8_string();
    // Loading in the other tab must not take the activation away from the US view.
    EXPECT_EQ(wxDocManager::GetDocumentManager()->GetCurrentView(), m_us);
    ASSERT_TRUE(WaitForPage(*m_us, UsUrl("/en-us/" + path)));
    EXPECT_TRUE(RunUntil([&] { return StatusText(kAddressPane) == wxString::FromUTF8(UsUrl("/en-us/" + path)); },
                         kEventTimeout))
        << "the US view is the active one";
    // Checked again after the US page has arrived: the end of one edition's load must not clear
    // the text of the other's.
    EXPECT_TRUE(StatusText(kProgressPane).StartsWith(L"한국판 불러오는 중 ")) << StatusText(kProgressPane).utf8_string();
    // No Korean request is counted yet, so the check above was made while that page was still
    // awaited.
    EXPECT_EQ(CountRequests(Site().Hosts().kr, "/ko-kr/" + path), 0u) << "the slow page came too soon";

    ASSERT_TRUE(WaitForPage(*m_kr, KrUrl("/ko-kr/" + path)));
    EXPECT_TRUE(RunUntil([] { return StatusText(kProgressPane).empty(); }, kEventTimeout))
        << StatusText(kProgressPane).utf8_string();
}

// At the window's first size every notice of the program fits its pane, and
// both editions loading fit theirs.
TEST_F(WorkspaceTest, NoticesFitTheStatusBarAtTheFirstSize)
{
    // A fixed size, so that the result does not hang on the width that earlier tests left.
    MainFrame().SetSize(1280, 860);
    wxStatusBar& bar = *MainFrame().GetStatusBar();
    ASSERT_TRUE(RunUntil([&] { return MainFrame().GetSize().x == 1280; }, kEventTimeout));
    // Compares the text's width in the bar's font with the field's. A text of 300 pixels with a
    // border of 2 needs 300 + 4 + 8 = 312. The failure carries both numbers.
    const auto fits = [&](int pane, const wxString& text) -> testing::AssertionResult {
        wxRect field;
        bar.GetFieldRect(pane, field);
        // The pane's own margins at both ends.
        const int needed = bar.GetTextExtent(text).x + 2 * bar.GetBorderX() + 8;
        if (needed <= field.width)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << needed << " px needed, " << field.width << " px there";
    };
    std::vector<wxString> notices;
    for (const site::SiteRegion edition : {site::RegionKr, site::RegionUs}) {
        // These reasons come without a status; failed pages follow separately, with several
        // statuses. With the text on blocked dialogs that makes eight for each edition, and 17
        // notices with the one on the network.
        for (const auto reason : {site::NotFollowedReason::OutsideSite, site::NotFollowedReason::FollowingOff,
                                  site::NotFollowedReason::LoopStopped, site::NotFollowedReason::UnsentInput})
            notices.push_back(shell::NotFollowedText({edition, reason}));
        for (const int status : {0, 404, 503})
            notices.push_back(shell::NotFollowedText({edition, site::NotFollowedReason::PageFailed, status}));
        notices.push_back(shell::DialogsBlockedText(edition));
    }
    notices.push_back(shell::NetworkRestartedText());
    for (const wxString& notice : notices)
        EXPECT_TRUE(fits(kMessagePane, notice)) << notice.utf8_string();
    // Both editions at 100, as three digits make the text longer than any smaller number would.
    const shell::EditionLoad both[] = {{site::RegionKr, 100}, {site::RegionUs, 100}};
    EXPECT_TRUE(fits(kProgressPane, shell::LoadingText(both))) << shell::LoadingText(both).utf8_string();
}

} // namespace
