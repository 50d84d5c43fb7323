// main of the in-process shell tests: the test site and a fresh home are set
// up and named in the environment before the application object is made and
// its start-up runs, once for all tests of the program.
#include "tests/shell/ShellTestSupport.h"

#include "browser/TALVERNView.h"
#include "shell/MainFrame.h"
#include "shell/TALVERNApp.h"

#include <wx/webview.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

// Defines wxGetApp and the application's factory but no main, as the one below decides when
// start-up happens. It first calls Site, which builds the single AppRun, then registers the
// environments that start the application and close its window, and runs the tests. The helpers
// look at that live application in steps: Documents, then ViewOf, then WebViewOf, whose browser
// RunScript and WaitForPage use. Those need the application running; Site and the two address
// builders need only the AppRun.
wxIMPLEMENT_APP_NO_MAIN(CTALVERNApp);

namespace shell_test {

namespace {

// mkdtemp writes the final name over the X's in place, so the pattern is a writable string and is
// itself the path returned.
std::filesystem::path MakeHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "talvern-shell-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary home");
    std::filesystem::create_directory(std::filesystem::path(pattern) / "config");
    return pattern;
}

// What the run needs around the application, made before it starts.
class AppRun {
public:
    // The site and the home are members, built before this body runs, so their names exist here.
    // The last argument 1 replaces values inherited from the caller's environment.
    AppRun()
    {
        setenv("TALVERN_KR_HOST", m_site.Hosts().kr.c_str(), 1);
        setenv("TALVERN_US_HOST", m_site.Hosts().us.c_str(), 1);
        setenv("TALVERN_EXTRA_CERTIFICATE", m_site.CertificatePath().c_str(), 1);
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home / "config").c_str(), 1);
    }
    ~AppRun() { std::filesystem::remove_all(m_home); }
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    testing_support::TestSite m_site;
    const std::filesystem::path m_home = MakeHome();
    std::chrono::steady_clock::time_point m_appStarted;
};

AppRun& Run()
{
    // Built on the first call and destroyed after main returns. By then RUN_ALL_TESTS has torn
    // down the environments, so the home outlasts the application's closing.
    static AppRun run;
    return run;
}

class CloseMainFrame : public ::testing::Environment {
public:
    void TearDown() override
    {
        // The weak reference turns null when the window is destroyed. Close may only schedule
        // that, so events are run until it happens, for at most ten seconds. Without a top window
        // the condition holds at once.
        const wxWeakRef<wxWindow> frame = wxGetApp().GetTopWindow();
        if (frame)
            frame->Close();
        EXPECT_TRUE(testing_support::RunUntil([&] { return !frame; }, 10s)) << "the main window did not close";
    }
};

} // namespace

testing_support::TestSite& Site()
{
    return Run().m_site;
}

std::chrono::steady_clock::time_point AppStarted()
{
    return Run().m_appStarted;
}

std::vector<wxDocument*> Documents()
{
    // A copy of the list: documents opened later are not in it, and the pointers do not own what
    // they point to.
    const wxDocVector documents = wxDocManager::GetDocumentManager()->GetDocumentsVector();
    return {documents.begin(), documents.end()};
}

CTALVERNView* ViewOf(const wxDocument* document, std::size_t index)
{
    // Gives nullptr both for an index past the last view and for a view of another class.
    const wxViewVector views = document->GetViewsVector();
    return index < views.size() ? dynamic_cast<CTALVERNView*>(views[index]) : nullptr;
}

// May be called only while the top window is a CMainFrame, as the cast's result is dereferenced
// directly.
CMainFrame& MainFrame()
{
    return *dynamic_cast<CMainFrame*>(wxGetApp().GetTopWindow());
}

wxWebView* WebViewOf(const CTALVERNView& view)
{
    const wxWindowList& children = view.GetWindow()->GetChildren();
    // With no child, or more than one, the answer is nullptr rather than a guess at which one is
    // the browser.
    return children.size() == 1 ? wxDynamicCast(children.front(), wxWebView) : nullptr;
}

std::string KrUrl(const std::string& path)
{
    return "https://" + Site().Hosts().kr + path;
}

std::string UsUrl(const std::string& path)
{
    return "https://" + Site().Hosts().us + path;
}

std::string RunScript(const CTALVERNView& view, const std::string& script)
{
    wxString result;
    const wxWebView* webView = WebViewOf(view);
    // A missing browser or a failing script marks the test failed but does not stop it; without a
    // browser the text returned is empty.
    EXPECT_TRUE(webView && webView->RunScript(script, &result)) << script;
    return result.utf8_string();
}

::testing::AssertionResult WaitForPage(const CTALVERNView& view, const std::string& url)
{
    // Being idle is not enough, since the browser may still rest on the previous page; the address
    // must match too, query included. The browser is looked up on each try, so one that appears
    // late is found.
    const auto loaded = [&] {
        const wxWebView* webView = WebViewOf(view);
        return webView && !webView->IsBusy() && webView->GetCurrentURL().utf8_string() == url;
    };
    if (testing_support::RunUntil(loaded, kLoadTimeout))
        return ::testing::AssertionSuccess();
    const wxWebView* webView = WebViewOf(view);
    if (!webView)
        return ::testing::AssertionFailure() << "no browser for " << url;
    return ::testing::AssertionFailure() << "not loaded: " << url << "; the browser is "
                                         << (webView->IsBusy() ? "loading " : "at ")
                                         << webView->GetCurrentURL().utf8_string();
}

std::size_t CountRequests(const std::string& host, const std::string& path)
{
    // Kept in a local so that both iterators belong to the same list.
    const auto requests = Site().Requests();
    return std::count_if(requests.begin(), requests.end(),
                         [&](const testing_support::SiteRequest& request) {
                             return request.host == host && request.path == path;
                         });
}

} // namespace shell_test

int main(int argc, char** argv)
{
    shell_test::Site();
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest owns the environments and tears them down in reverse order:
    // the main window is closed as by its close box before wxWidgets ends.
    ::testing::AddGlobalTestEnvironment(new testing_support::GuiEnvironment(argc, argv, [] {
        // Taken before the application is constructed, so a delay counted from here is never
        // shorter than one counted from its start-up.
        shell_test::Run().m_appStarted = std::chrono::steady_clock::now();
        return new CTALVERNApp;
    }));
    ::testing::AddGlobalTestEnvironment(new shell_test::CloseMainFrame);
    return RUN_ALL_TESTS();
}
