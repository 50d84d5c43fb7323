/*
 * Runs the real application inside a GoogleTest program against a local test site and drives it
 * with simulated input. RunAppTests prepares the site, a temporary home directory and the
 * environment variables first, since the application object is made only when the tests start.
 * GoogleTest then runs the tests on that one application, and ExitApp closes its main window
 * before the toolkit is shut down. The helpers act through the screen and judge by two things: the
 * page each browser view shows and the site's request log. That log is shared, so it is cleared
 * before each action whose requests matter.
 */
#include "tests/commands/AppUnderTest.h"

#include "browser/TALVERNView.h"
#include "platform/Framework.h"
#include "shell/MainFrame.h"
#include "shell/TALVERNApp.h"

#include <gtk/gtk.h>
#include <wx/aui/auibook.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/webview.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

// The program's application object, made by the test environment instead of
// by main.cpp.
wxIMPLEMENT_APP_NO_MAIN(CTALVERNApp);

namespace commands_test {

namespace {

using site::RegionKr;
using site::RegionUs;
using testing_support::RunFor;
using testing_support::RunUntil;
using testing_support::TestSite;

// Has a page on either side in the history that ShowMiddleOfHistory builds, so Back and Forward
// both have somewhere to go.
const std::string kMiddle = "game/news/1?tab=a";

// What the test program owns for its one run of the application.
struct Run {
    TestSite site;
    std::filesystem::path home;
};
// Set at the start of RunAppTests and released after the last test. Host and Site dereference it,
// so they may be used only in between.
std::unique_ptr<Run> g_run;

// Closes the main window as the Exit command does, before wxWidgets is shut
// down around the application.
class ExitApp final : public testing::Environment {
public:
    void TearDown() override
    {
        // There is no application object when the toolkit did not start, and then nothing to
        // close.
        wxWindow* frame = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        if (!frame)
            return;
        // Forced, so that no handler can veto the close and leave the program running.
        frame->Close(true);
        // The window is destroyed later, from the event loop, so the loop has to run until the
        // toolkit's list of top-level windows is empty.
        EXPECT_TRUE(RunUntil([] { return wxTopLevelWindows.empty(); }, kLoadTimeout))
            << "the main window did not close";
    }
};

// Removes `directory` once this process has ended, however it ends, and the
// WebKit processes it started, which write there as they stop, are gone.
void RemoveWhenDone(const std::filesystem::path& directory)
{
    // Signal 0 is not delivered; it only tells whether the process still exists, so the loop ends
    // after a crash as well as after a normal exit. The directory is passed as $0 and quoted
    // there, so its name is not read as shell text. The two seconds are for the WebKit processes.
    const std::string script = "while kill -0 " + std::to_string(getpid()) +
                               " 2>/dev/null; do sleep 0.5; done; sleep 2; rm -rf -- \"$0\"";
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // The helper outlives the tests. Were it to keep their output open, a program reading that
    // output through a pipe would wait for the helper too.
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", O_RDWR, 0);
    posix_spawnattr_t detached;
    posix_spawnattr_init(&detached);
    // In a session of its own the helper does not get the signals of the terminal, so Ctrl+C ends
    // the tests but not the cleaning up.
    posix_spawnattr_setflags(&detached, POSIX_SPAWN_SETSID);
    const char* const argv[] = {"sh", "-c", script.c_str(), directory.c_str(), nullptr};
    pid_t pid = 0;
    // The cast only fits the parameter's type; posix_spawn does not change the strings.
    posix_spawn(&pid, "/bin/sh", &quiet, &detached, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&detached);
    posix_spawn_file_actions_destroy(&quiet);
}

// Lets the display deliver what was just sent and the program handle it.
void Deliver()
{
    // A fixed time, during which the event loop runs; callers that need a certain effect wait for
    // it themselves.
    RunFor(200ms);
}

// Where a widget is on the screen, from the toolkit's own layout.
wxRect ScreenRectOf(GtkWidget* widget)
{
    // Works in two steps: the widget's offset within its top-level window, then the origin of that
    // window on the screen. The window must have been realized, since its GDK window is asked for
    // the origin.
    GtkWidget* const top = gtk_widget_get_toplevel(widget);
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y);
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    return {originX + x, originY + y, allocation.width, allocation.height};
}

std::string Host(site::SiteRegion region)
{
    return region == RegionKr ? g_run->site.Hosts().kr : g_run->site.Hosts().us;
}

std::string SitePath(site::SiteRegion region, const std::string& path)
{
    // The slash before the edition's prefix is added here, so `path` starts with its first folder:
    // "game/" becomes "/ko-kr/game/".
    return (region == RegionKr ? "/ko-kr/" : "/en-us/") + path;
}

std::string PathAfter(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Home:
        return "game/";
    case Outcome::Back:
        return "game/news/";
    case Outcome::Forward:
        return "game/news/1?tab=b";
    case Outcome::Nothing:
        break;
    }
    // Reached for Nothing, where the views are expected to stay on the page they started from.
    return kMiddle;
}

} // namespace

int RunAppTests(int argc, char** argv)
{
    // Made first because the hosts and the certificate path handed to the application below come
    // from the site.
    g_run = std::make_unique<Run>();
    std::string home = (std::filesystem::temp_directory_path() / "talvern-commands-XXXXXX").string();
    // Replaces the six X in the string itself, so `home` holds the real name only after this call.
    if (!mkdtemp(home.data()))
        return 2;
    g_run->home = home;
    // Started as soon as the directory exists, so it is removed even if a later step ends the
    // process.
    RemoveWhenDone(g_run->home);
    const TestSite& site = g_run->site;
    // The variables must be set before the application object is made, and processes it starts
    // inherit them. The last argument overwrites a value from the user's own session, and with
    // HOME and XDG_CONFIG_HOME in the temporary directory the user's settings stay out of the
    // tests.
    setenv("HOME", home.c_str(), 1);
    const std::filesystem::path config = g_run->home / "config";
    std::filesystem::create_directory(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("TALVERN_KR_HOST", site.Hosts().kr.c_str(), 1);
    setenv("TALVERN_US_HOST", site.Hosts().us.c_str(), 1);
    setenv("TALVERN_EXTRA_CERTIFICATE", site.CertificatePath().c_str(), 1);

    // Takes GoogleTest's own options out of argc and argv, so the toolkit does not get to see
    // them.
    testing::InitGoogleTest(&argc, argv);
    // GoogleTest owns the environments and tears them down in reverse order.
    testing::AddGlobalTestEnvironment(
        new testing_support::GuiEnvironment(argc, argv, [] { return new CTALVERNApp; }));
    // Added after the toolkit's environment and therefore torn down before it, while there is
    // still an event loop to close the window with.
    testing::AddGlobalTestEnvironment(new ExitApp);
    const int status = RUN_ALL_TESTS();
    // The environments are torn down within RUN_ALL_TESTS, so the site goes only after the
    // application has closed.
    g_run.reset();
    return status;
}

void AppTest::SetUp()
{
    const auto showsPage = [](site::SiteRegion region) {
        const CTALVERNView& view = View(region);
        return Source(view).starts_with(Url(region, "")) && !WebViewOf(view).IsBusy();
    };
    const auto started = [&] {
        // Counting the documents has to come first: View asks for them by index and would throw
        // while one is missing.
        return wxDocManager::GetDocumentManager()->GetDocumentsVector().size() == 2 &&
               wxGetApp().Pairing().m_bMirrorEnabled && showsPage(RegionKr) && showsPage(RegionUs);
    };
    ASSERT_TRUE(RunUntil(started, kLoadTimeout)) << "the two editions did not start";
    Site().ClearRequests();
}

testing_support::TestSite& AppTest::Site()
{
    return g_run->site;
}

CMainFrame& AppTest::MainFrame()
{
    return *dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow());
}

CTALVERNView& AppTest::View(site::SiteRegion region)
{
    // The Korean edition is the first document, the US edition the second.
    const auto documents = wxDocManager::GetDocumentManager()->GetDocumentsVector();
    // The first view is the one that belongs to the pair, whatever further views the document has.
    return *dynamic_cast<CTALVERNView*>(documents.at(region == RegionKr ? 0 : 1)->GetFirstView());
}

CTALVERNView* AppTest::ActiveView()
{
    return dynamic_cast<CTALVERNView*>(wxDocManager::GetDocumentManager()->GetCurrentView());
}

wxWebView& AppTest::WebViewOf(const CTALVERNView& view)
{
    return *wxDynamicCast(view.GetWindow()->GetChildren().GetFirst()->GetData(), wxWebView);
}

std::string AppTest::Source(const CTALVERNView& view)
{
    std::u16string source;
    // Also covers a view whose browser is not there yet, so callers can poll from the start and
    // simply see an address that does not match.
    if (!view.Browser() || platform::Failed(view.Browser()->get_Source(&source)))
        return {};
    // Each UTF-16 unit is narrowed to one char, which keeps an address of ASCII characters as it
    // is.
    return {source.begin(), source.end()};
}

std::string AppTest::RunScript(const CTALVERNView& view, const std::string& script)
{
    // Stays empty when the script fails, so callers get "" and no error.
    wxString result;
    WebViewOf(view).RunScript(script, &result);
    return result.utf8_string();
}

std::string AppTest::Url(site::SiteRegion region, const std::string& path)
{
    return "https://" + Host(region) + SitePath(region, path);
}

std::string AppTest::Request(site::SiteRegion region, const std::string& path)
{
    return Host(region) + " " + SitePath(region, path);
}

std::vector<std::string> AppTest::Requests()
{
    std::vector<std::string> requests;
    // Keeps the order of the log, which ExpectOutcome relies on when it compares the two requests.
    for (const auto& request : Site().Requests())
        requests.push_back(request.host + " " + request.path);
    return requests;
}

bool AppTest::WaitForBoth(const std::string& path)
{
    const auto requested = [&](site::SiteRegion region) {
        // The request itself must be in the log, even for a view that shows the page already.
        // Clearing the log just before the action is what ties the request to it.
        return std::ranges::count(Requests(), Request(region, path)) > 0;
    };
    const auto shows = [&](site::SiteRegion region) {
        const CTALVERNView& view = View(region);
        return requested(region) && Source(view) == Url(region, path) && !WebViewOf(view).IsBusy();
    };
    // On a timeout this is false, and the caller reports it with the pages then shown.
    const bool shown = RunUntil([&] { return shows(RegionKr) && shows(RegionUs); }, kLoadTimeout);
    // The completions are delivered through the message loop.
    Deliver();
    return shown;
}

void AppTest::WaitForRequests(std::size_t count)
{
    // A timeout is not reported here; the caller's look at the log shows what did not come.
    RunUntil([count] { return Site().Requests().size() >= count; }, kLoadTimeout);
    RunFor(kSettle);
}

void AppTest::ClickAt(const wxPoint& screen)
{
    m_input.MouseMove(screen);
    // Lets the program see the pointer arrive before the button is pressed; a tool or tab may
    // react to the pointer first.
    Deliver();
    m_input.MouseClick();
    Deliver();
}

void AppTest::ClickTab(const CTALVERNView& view)
{
    // Only the tabs of the active strip are searched, so the view's tab must be in it; otherwise
    // the function ends in the failure below.
    wxAuiTabCtrl* const tabs = MainFrame().GetNotebook()->GetActiveTabCtrl();
    ASSERT_TRUE(tabs);
    const wxAuiNotebookPageArray& pages = tabs->GetPages();
    for (std::size_t i = 0; i < pages.GetCount(); ++i) {
        const wxAuiNotebookPage& page = pages.Item(i);
        if (page.window == view.GetFrame()) {
            // The tab's rectangle is relative to its strip, so its middle is converted to the
            // screen before the click.
            ClickAt(tabs->ClientToScreen(page.rect.GetPosition() + page.rect.GetSize() / 2));
            ASSERT_EQ(ActiveView(), &view) << "clicking its tab did not activate the view";
            return;
        }
    }
    FAIL() << "the view's document has no tab";
}

void AppTest::ClickIntoPage(const CTALVERNView& view)
{
    const wxRect page = WebViewOf(view).GetScreenRect();
    // Well to the right of the middle, at half the height: in a page 1000 wide and 400 high that
    // is 750,200 from its corner.
    ClickAt({page.x + page.width * 3 / 4, page.y + page.height / 2});
}

void AppTest::ClickElement(const CTALVERNView& view, const std::string& id)
{
    // Returns the centre as text, such as "300,120". The element is scrolled to the middle first,
    // so that the point lies within the visible page, where a click can reach it.
    const std::string centre = RunScript(view, "(function () { const e = document.getElementById('" + id +
                                                   "'); e.scrollIntoView({block: 'center'});"
                                                   " const r = e.getBoundingClientRect();"
                                                   " return Math.round(r.left + r.width / 2) + ','"
                                                   " + Math.round(r.top + r.height / 2); })()");
    const auto comma = centre.find(',');
    // An unknown id makes the script throw, which leaves an empty text without a comma; stopping
    // here keeps std::stoi from being given no digits.
    ASSERT_NE(comma, std::string::npos) << "no element #" << id << " in " << Source(view);
    const wxPoint inPage(std::stoi(centre.substr(0, comma)), std::stoi(centre.substr(comma + 1)));
    ClickAt(WebViewOf(view).ClientToScreen(inPage));
}

void AppTest::ClickTool(int command)
{
    const wxToolBar* const toolBar = MainFrame().GetToolBar();
    ASSERT_TRUE(toolBar);
    // GetToolPos gives wxNOT_FOUND for an unknown command, which must not be passed on as an
    // index.
    const int position = toolBar->GetToolPos(command);
    ASSERT_NE(position, wxNOT_FOUND) << "no tool for command " << command;
    GtkToolItem* const item = gtk_toolbar_get_nth_item(toolBar->GTKGetToolbar(), position);
    ASSERT_TRUE(item);
    const wxRect tool = ScreenRectOf(GTK_WIDGET(item));
    ClickAt({tool.x + tool.width / 2, tool.y + tool.height / 2});
}

void AppTest::ClickMenuBarItem(const wxString& label)
{
    // While a document is open its child frame's menu bar is the one shown.
    const wxMenuBar* const menuBar = MainFrame().GetMenuBar();
    ASSERT_TRUE(menuBar);
    const int position = menuBar->FindMenu(label);
    ASSERT_NE(position, wxNOT_FOUND) << "no menu bar item " << label.utf8_string();
    // A menu's owner is its GTK item in the bar, which has a place on the screen even while the
    // menu is closed.
    const wxRect item = ScreenRectOf(menuBar->GetMenu(position)->m_owner);
    ClickAt({item.x + item.width / 2, item.y + item.height / 2});
}

bool AppTest::MenuBarIsActive()
{
    const wxMenuBar* const menuBar = MainFrame().GetMenuBar();
    // The parent of the first menu's item is the bar itself, which knows whether one of its items
    // is selected. The bar must have at least one menu.
    GtkWidget* const shell = gtk_widget_get_parent(menuBar->GetMenu(0)->m_owner);
    return gtk_grab_get_current() != nullptr || gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(shell)) != nullptr;
}

void AppTest::FollowLink(const CTALVERNView& view, const std::string& id, const std::string& path)
{
    // Without this, requests from an earlier step could satisfy the wait before the click has had
    // any effect.
    Site().ClearRequests();
    ClickElement(view, id);
    ASSERT_TRUE(WaitForBoth(path)) << "after #" << id << " the editions show " << Source(View(RegionKr)) << " and "
                                   << Source(View(RegionUs));
}

void AppTest::PressKey(int keyCode, int modifiers)
{
    m_input.Char(keyCode, modifiers);
    Deliver();
}

void AppTest::TypeText(const std::string& text)
{
    m_input.Text(text.c_str());
    Deliver();
}

void AppTest::EnsureNumLock()
{
    // A press switches the lock over, so pressing it while it is on would turn it off.
    if (!platform::IsLockKeyOn(platform::LockKey::Num))
        PressKey(WXK_NUMLOCK);
    ASSERT_TRUE(RunUntil([] { return platform::IsLockKeyOn(platform::LockKey::Num); }, 5s))
        << "Num Lock does not switch on";
}

void AppTest::ShowMiddleOfHistory()
{
    const CTALVERNView& kr = View(RegionKr);
    if (ActiveView() != &kr) {
        ASSERT_NO_FATAL_FAILURE(ClickTab(kr));
    }
    // Skips the rebuilding when a command left everything in place. A page ahead is asked for as
    // well, because the same article can be shown with no history beyond it.
    const bool there = Source(kr) == Url(RegionKr, kMiddle) && WebViewOf(kr).CanGoForward() &&
                       Source(View(RegionUs)) == Url(RegionUs, kMiddle);
    if (!there) {
        // Three links and one step back: news list, tab a, tab b, then B returns to tab a. Only
        // going back leaves tab b ahead; a link to tab a would have dropped it.
        ASSERT_NO_FATAL_FAILURE(FollowLink(kr, "to-news", "game/news/"));
        ASSERT_NO_FATAL_FAILURE(FollowLink(kr, "to-article", kMiddle));
        ASSERT_NO_FATAL_FAILURE(FollowLink(kr, "to-tab-b", "game/news/1?tab=b"));
        Site().ClearRequests();
        ClickIntoPage(kr);
        PressKey('b');
        ASSERT_TRUE(WaitForBoth(kMiddle)) << "B did not go back to tab a";
        // Shows that B stepped through the history and did not load the page as a new entry.
        ASSERT_TRUE(WebViewOf(kr).CanGoForward());
    }
    // Puts the keyboard focus in the page in both cases. The clearing follows, so that the
    // command's requests are the only ones in the log.
    ClickIntoPage(kr);
    Site().ClearRequests();
}

void AppTest::ExpectOutcome(Outcome outcome)
{
    const std::string path = PathAfter(outcome);
    if (outcome == Outcome::Nothing) {
        RunFor(kSettle);
        EXPECT_EQ(Requests(), std::vector<std::string>{});
    } else {
        // Waits beyond the second request, so that a third would be caught by the comparison.
        WaitForRequests(2);
        // The Korean view moves first; the US view is sent to the same page.
        EXPECT_EQ(Requests(), (std::vector{Request(RegionKr, path), Request(RegionUs, path)}));
    }
    // Checked for each outcome; with Nothing `path` is the starting page, so a move without a
    // request would be noticed too.
    EXPECT_EQ(Source(View(RegionKr)), Url(RegionKr, path));
    EXPECT_EQ(Source(View(RegionUs)), Url(RegionUs, path));
}

} // namespace commands_test
