/*
 * Runs the real application inside a GoogleTest program and lets tests drive and inspect its
 * pages. RunAppTests first makes the one AppRun, which starts the test site, creates a temporary
 * home and points the environment at both; only then may the application object be made, since it
 * inherits these settings. The helpers reach the site through that same run, and the views through
 * the application's document manager. Waiting helpers turn the event loop until a condition holds
 * or a timeout passes, and the two fixtures build on them to give each test a known pair of views.
 */
#include "tests/support/AppUnderTest.h"

#include "browser/TALVERNView.h"
#include "platform/WebKitBrowser.h"
#include "shell/MainFrame.h"
#include "shell/TALVERNApp.h"

#include <wx/webview.h>
#include <wx/weakref.h>

#include <webkit2/webkit2.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>

// The program's application object, made by the test environment instead of
// by main.cpp.
wxIMPLEMENT_APP_NO_MAIN(CTALVERNApp);

namespace app_test {

namespace {

namespace fs = std::filesystem;

// Removes `directory` once this process has ended, however it ends, and the
// WebKit processes it started, which write there as they stop, are gone:
// they have it in their environment, as their home. One that is still there
// after half a minute is not waited for.
void RemoveWhenDone(const fs::path& directory)
{
    // The first loop polls this process twice a second until it is gone. The second makes up to 60
    // rounds of half a second and ends early once no readable process environment contains the
    // directory's name.
    const std::string script =
        "while kill -0 " + std::to_string(getpid()) +
        " 2>/dev/null; do sleep 0.5; done;"
        " for i in $(seq 60); do grep -qsF -- \"$0\" /proc/[0-9]*/environ || break; sleep 0.5; done;"
        " rm -rf -- \"$0\"";
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // With the standard streams on /dev/null the shell does not hold the test program's output
    // open; a reader waiting for its end would otherwise wait for the shell too.
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", O_RDWR, 0);
    posix_spawnattr_t detached;
    posix_spawnattr_init(&detached);
    // A session of its own keeps the shell out of reach of signals sent to the test program's
    // process group, such as Ctrl+C in a terminal.
    posix_spawnattr_setflags(&detached, POSIX_SPAWN_SETSID);
    // The argument after the script becomes its $0, so the path needs no quoting inside the script
    // text.
    const char* const argv[] = {"sh", "-c", script.c_str(), directory.c_str(), nullptr};
    pid_t pid = 0;
    // The shell gets the environment as it is before AppRun's constructor body sets HOME. Were the
    // new home already in it, the script would find its own environment in the search and wait the
    // full 30 seconds.
    posix_spawn(&pid, "/bin/sh", &quiet, &detached, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&detached);
    posix_spawn_file_actions_destroy(&quiet);
}

fs::path MakeHome()
{
    // mkdtemp replaces the X characters in place, so the string must be writable and holds the
    // real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "talvern-app-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary home from " + pattern);
    // Arranged before anything is put into the directory, so it is removed even if a later step
    // throws.
    RemoveWhenDone(pattern);
    fs::create_directory(fs::path(pattern) / "config");
    return pattern;
}

// What the run needs around the application, made before it starts.
class AppRun {
public:
    // Both m_site and m_home are complete before the body runs, so their values can be exported.
    // The last argument, 1, replaces values the caller's environment already has.
    explicit AppRun(int sitePort) : m_site(sitePort)
    {
        setenv("TALVERN_KR_HOST", m_site.Hosts().kr.c_str(), 1);
        setenv("TALVERN_US_HOST", m_site.Hosts().us.c_str(), 1);
        setenv("TALVERN_EXTRA_CERTIFICATE", m_site.CertificatePath().c_str(), 1);
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home / "config").c_str(), 1);
    }
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    testing_support::TestSite m_site;
    const fs::path m_home = MakeHome();
    // Holds the clock's epoch until the factory in RunAppTests sets it.
    std::chrono::steady_clock::time_point m_appStarted;
};

// The run, made by the first call: with the site on `sitePort` (0: a free one).
AppRun& Run(int sitePort = 0)
{
    // Only the first call's port has an effect; later calls return the same run and ignore theirs.
    // RunAppTests therefore has to come before Site() or AppStarted().
    static AppRun run(sitePort);
    return run;
}

// Closes the main window as its close box does, before wxWidgets is shut
// down around the application; every window has to go with it.
class CloseMainFrame final : public ::testing::Environment {
public:
    void TearDown() override
    {
        // The weak reference turns null when the window is destroyed, which is how the wait below
        // notices it without touching a dead window.
        const wxWeakRef<wxWindow> frame = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        if (!frame)
            return;
        // wxWidgets destroys a closed top-level window later, from the event loop, so the loop has
        // to turn before the result can be checked.
        frame->Close();
        EXPECT_TRUE(testing_support::RunUntil([&] { return !frame && wxTopLevelWindows.empty(); }, 10s))
            << "the main window did not close";
    }
};

} // namespace

int RunAppTests(int argc, char** argv, int sitePort)
{
    Run(sitePort);
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest owns the environments and tears them down in reverse order:
    // the main window is closed before wxWidgets ends.
    ::testing::AddGlobalTestEnvironment(new testing_support::GuiEnvironment(argc, argv, [] {
        Run().m_appStarted = std::chrono::steady_clock::now();
        return new CTALVERNApp;
    }));
    ::testing::AddGlobalTestEnvironment(new CloseMainFrame);
    return RUN_ALL_TESTS();
}

testing_support::TestSite& Site()
{
    return Run().m_site;
}

std::chrono::steady_clock::time_point AppStarted()
{
    return Run().m_appStarted;
}

std::string ShownHost(std::string_view host)
{
    // "kr.test:443" becomes "kr.test", while "kr.test:8443" stays whole because its last four
    // characters are "8443".
    if (host.ends_with(":443"))
        host.remove_suffix(4);
    return std::string(host);
}

std::string KrUrl(const std::string& path)
{
    return "https://" + ShownHost(Site().Hosts().kr) + path;
}

std::string UsUrl(const std::string& path)
{
    return "https://" + ShownHost(Site().Hosts().us) + path;
}

namespace {

std::size_t CountOf(const std::vector<testing_support::SiteRequest>& requests, const std::string& host,
                    const std::string& path)
{
    // Host and path must match exactly: a request for "/a?x=1" does not count towards "/a".
    return std::count_if(requests.begin(), requests.end(), [&](const testing_support::SiteRequest& request) {
        return request.host == host && request.path == path;
    });
}

} // namespace

std::size_t CountRequests(const std::string& host, const std::string& path)
{
    return CountOf(Site().Requests(), host, path);
}

std::size_t CountArrivals(const std::string& host, const std::string& path)
{
    return CountOf(Site().Arrivals(), host, path);
}

std::vector<wxDocument*> Documents()
{
    // The result is a snapshot whose pointers are not owned. Take a new one after the event loop
    // has run, since documents may have opened or closed.
    const wxDocVector documents = wxDocManager::GetDocumentManager()->GetDocumentsVector();
    return {documents.begin(), documents.end()};
}

CTALVERNView* ViewOf(const wxDocument* document, std::size_t index)
{
    if (!document)
        return nullptr;
    const wxViewVector views = document->GetViewsVector();
    // An index past the end and a view of another class both give nullptr, which is what ends the
    // loops over a document's views in this code.
    return index < views.size() ? dynamic_cast<CTALVERNView*>(views[index]) : nullptr;
}

CMainFrame& MainFrame()
{
    // Needs the application running with its main frame as the top window; there is no null result
    // to test for.
    return *dynamic_cast<CMainFrame*>(wxGetApp().GetTopWindow());
}

wxWebView* WebViewOf(const CTALVERNView& view)
{
    // Looks at the direct children only and returns the first web view among them.
    for (wxWindow* child : view.GetWindow()->GetChildren())
        if (child->IsKindOf(wxCLASSINFO(wxWebView)))
            return static_cast<wxWebView*>(child);
    return nullptr;
}

std::string SourceOf(const CTALVERNView& view)
{
    // Each UTF-16 unit is narrowed to one char, which keeps ASCII addresses intact.
    std::u16string source;
    if (!view.Browser() || platform::Failed(view.Browser()->get_Source(&source)))
        return {};
    return {source.begin(), source.end()};
}

std::optional<std::string> RunScript(const CTALVERNView& view, const std::string& script)
{
    wxString result;
    const wxWebView* webView = WebViewOf(view);
    // An empty optional means the script did not run; a script that ran and gave an empty string
    // still yields a value.
    if (!webView || !webView->RunScript(script, &result))
        return std::nullopt;
    return result.utf8_string();
}

bool Click(const CTALVERNView& view, const std::string& linkId)
{
    // The trailing 0 gives the script a plain value, as click() returns none. An id the page lacks
    // makes the script throw, so the result is false. The id is pasted between single quotes and
    // must not contain one.
    return RunScript(view, "document.getElementById('" + linkId + "').click(); 0").has_value();
}

void ClickTo(const CTALVERNView& view, const std::string& url)
{
    // The link is made on the spot, so the page need not have one to this address. A failed
    // assertion here leaves only this function; the calling test goes on.
    ASSERT_TRUE(RunScript(view, "const link = document.createElement('a'); link.href = '" + url +
                                    "'; document.body.append(link); link.click(); 0"));
}

std::string PageId(const CTALVERNView& view)
{
    return RunScript(view, "document.body.id || document.body.dataset.page").value_or("(no page)");
}

bool WaitForPageId(const CTALVERNView& view, const std::string& id)
{
    // Asking the page runs a loop of its own, which RunUntil's test may not:
    // the page is asked between turns of the loop.
    const auto deadline = std::chrono::steady_clock::now() + kLoadTimeout;
    // The page is asked before the clock is checked, so a page already there returns at once.
    while (PageId(view) != id) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        testing_support::RunFor(std::chrono::milliseconds(50));
    }
    return true;
}

::testing::AssertionResult WaitUntilDrawn(const CTALVERNView& view)
{
    // A frame requested now is drawn at the page's next rendering; the one
    // requested from it, once that rendering has been painted.
    static int frames = 0;
    // The number is new for each call, so a mark left on the same page by an earlier call cannot
    // end this wait: the second call waits for "2" and ignores "1".
    const std::string frame = std::to_string(++frames);
    if (!RunScript(view, "requestAnimationFrame(() => requestAnimationFrame(() => {"
                         " document.documentElement.dataset.talvernDrawn = '" +
                             frame + "'; })); 0"))
        return ::testing::AssertionFailure() << "the page at " << SourceOf(view) << " runs no script";
    if (testing_support::RunUntil(
            [&] { return RunScript(view, "document.documentElement.dataset.talvernDrawn") == frame; }, kEventTimeout))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the page at " << SourceOf(view) << " drew no frame";
}

::testing::AssertionResult WaitForPage(const CTALVERNView& view, const std::string& url)
{
    // The view shows an address it was asked for before its load begins:
    // the page's own document is asked too.
    const auto loaded = [&] {
        const wxWebView* webView = WebViewOf(view);
        // The checks stop at the first that fails, so the script runs only once the others agree.
        // The address must be spelled as the engine shows it, as KrUrl and UsUrl do.
        return webView && !IsLoading(view) && SourceOf(view) == url && webView->GetCurrentURL().utf8_string() == url &&
               RunScript(view, "location.href") == url;
    };
    if (testing_support::RunUntil(loaded, kLoadTimeout))
        return ::testing::AssertionSuccess();
    // Looked up again because the browser window may have changed while the loop ran.
    const wxWebView* webView = WebViewOf(view);
    if (!webView)
        return ::testing::AssertionFailure() << "no browser for " << url;
    return ::testing::AssertionFailure() << "not loaded: " << url << "; the browser is "
                                         << (IsLoading(view) ? "loading " : "at ") << SourceOf(view);
}

bool NothingOwed()
{
    return wxGetApp().m_pairing.m_engine.OwesNothing();
}

bool IsLoading(const CTALVERNView& view)
{
    WebKitWebView* const native = platform::NativeWebViewOf(view.Browser());
    // A view with no native web view counts as not loading, so WaitForRest does not wait for it to
    // get one.
    return native && webkit_web_view_is_loading(native);
}

std::string ViewsState()
{
    // Indexed by the number of the engine's duty, so the order must match that enumeration and a
    // new duty needs an entry here.
    constexpr const char* kDuties[] = {"free", "owes a navigation", "loads its owed navigation", "shows its owed page",
                                       "owes a move"};
    const site::FollowingEngine& engine = wxGetApp().m_pairing.m_engine;
    std::string state;
    for (const wxDocument* document : Documents()) {
        for (std::size_t index = 0; const CTALVERNView* view = ViewOf(document, index); ++index) {
            const wxWebView* webView = WebViewOf(*view);
            // The id is the address of the view's MirrorView part. That can differ from the
            // address of the whole view, so the cast to the base has to come first.
            const auto id = reinterpret_cast<site::ViewId>(static_cast<const site::MirrorView*>(view));
            state += "\n  " + SourceOf(*view) + (webView && webView->IsBusy() ? ", busy" : ", not busy") +
                     (IsLoading(*view) ? ", loading, " : ", not loading, ") +
                     kDuties[static_cast<int>(engine.DutyOf(id))];
        }
    }
    return state;
}

::testing::AssertionResult WaitForRest()
{
    const auto atRest = [] {
        for (const wxDocument* document : Documents()) {
            for (std::size_t index = 0; const CTALVERNView* view = ViewOf(document, index); ++index) {
                if (IsLoading(*view))
                    return false;
            }
        }
        // Asked in the same turn as the loading checks: a view can be idle and still owe a
        // navigation.
        return NothingOwed();
    };
    if (testing_support::RunUntil(atRest, kLoadTimeout))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a view still loads or owes a navigation:" << ViewsState();
}

std::optional<ViewPair> WaitForStartup()
{
    ViewPair pair;
    const bool started = testing_support::RunUntil(
        [&] {
            // The views are read only once both documents exist and mirroring is on. The pair is
            // refilled at each poll, so the one returned passed every check.
            if (Documents().size() != 2 || !wxGetApp().m_pairing.m_bMirrorEnabled)
                return false;
            pair = {wxGetApp().Views().Korean(), wxGetApp().Views().Us()};
            return pair.kr && pair.us && pair.kr->Browser() && pair.us->Browser() &&
                   SourceOf(*pair.kr) == KrUrl("/ko-kr/game/") && SourceOf(*pair.us) == UsUrl("/en-us/game/") &&
                   !IsLoading(*pair.kr) && !IsLoading(*pair.us);
        },
        kLoadTimeout);
    if (!started)
        return std::nullopt;
    return pair;
}

void StartedPair::SetUp()
{
    // Waits anew for each test, and WaitForStartup wants both views on their home pages. A test
    // that leaves them elsewhere keeps the next one in the same program from starting.
    const auto pair = WaitForStartup();
    ASSERT_TRUE(pair) << "the start-up schedule did not finish";
    m_kr = pair->kr;
    m_us = pair->us;
}

void FollowingPair::SetUp()
{
    // Kept for the whole program, because after the first test the views are no longer on their
    // home pages and a second wait would time out. A failed wait is kept too, so later tests fail
    // at once.
    static const std::optional<ViewPair> pair = WaitForStartup();
    ASSERT_TRUE(pair) << "the start-up schedule did not finish";
    m_kr = pair->kr;
    m_us = pair->us;
    // Only the US view is clicked; the Korean one gets to its news page by following, unless it
    // was left there.
    ClickTo(*m_us, UsUrl("/en-us/game/news/"));
    ASSERT_TRUE(WaitForPage(*m_kr, KrUrl("/ko-kr/game/news/")));
    ASSERT_TRUE(WaitForPage(*m_us, UsUrl("/en-us/game/news/")));
    ASSERT_TRUE(testing_support::RunUntil(NothingOwed, kLoadTimeout));
    // Cleared only after nothing is owed, or a late request from this set-up would be counted in
    // the test.
    Site().ClearRequests();
}

void RecordCompletions(const CTALVERNView& view, const std::shared_ptr<CompletionLog>& log)
{
    auto handler =
        platform::MakeCallback<platform::ICoreWebView2*, platform::ICoreWebView2NavigationCompletedEventArgs*>(
            [view = &view, log = std::weak_ptr(log)](platform::ICoreWebView2* sender,
                                                     platform::ICoreWebView2NavigationCompletedEventArgs* args) {
                // The handler stays registered because its token is not kept. Holding the log
                // weakly lets a test drop it, after which completions are ignored.
                const auto into = log.lock();
                if (!into)
                    return platform::HResult::Ok;
                bool isSuccess = false;
                args->get_IsSuccess(&isSuccess);
                std::u16string source;
                sender->get_Source(&source);
                into->push_back({view, isSuccess, {source.begin(), source.end()}});
                return platform::HResult::Ok;
            });
    platform::EventRegistrationToken token;
    // The view must already have a browser, as it has after either fixture's set-up.
    view.Browser()->add_NavigationCompleted(std::move(handler), &token);
}

} // namespace app_test
