// main of the in-process fault tests: the test site and a fresh home are set
// up and named in the environment before the application object is made and
// its start-up runs, once for all tests of the program.
#include "tests/faults/FaultTestSupport.h"

#include "browser/TALVERNView.h"
#include "shell/TALVERNApp.h"

#include <wx/webview.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

// Runs the real application inside a GoogleTest program and gives tests ways to drive and observe
// it. This macro supplies wxGetApp() but no main, so main below sets the order: the environment
// first, then the GUI, then the tests. One AppRun, reached through Site(), holds the test site and
// home for the whole run. The page helpers go from document to view to web view and wait by
// polling conditions through RunUntil. The process helpers read /proc afresh on each call and keep
// nothing between calls.
wxIMPLEMENT_APP_NO_MAIN(CTALVERNApp);

namespace faults {

namespace {

namespace fs = std::filesystem;

// What the run needs around the application, made before it starts.
class AppRun {
public:
    AppRun()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
        // pattern holds the real directory name afterwards.
        std::string pattern = (fs::temp_directory_path() / "talvern-faults-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary home");
        m_home = pattern;
        fs::create_directory(m_home / "config");
        // The last argument 1 replaces values inherited from the caller's shell, so the run uses
        // the test site and the temporary home even where these variables were already set.
        setenv("TALVERN_KR_HOST", m_site.Hosts().kr.c_str(), 1);
        setenv("TALVERN_US_HOST", m_site.Hosts().us.c_str(), 1);
        setenv("TALVERN_EXTRA_CERTIFICATE", m_site.CertificatePath().c_str(), 1);
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home / "config").c_str(), 1);
    }
    ~AppRun() { fs::remove_all(m_home); }
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    // Declared before m_home and built before the constructor body, which reads its hosts and
    // certificate path. It also outlives the removal of the home directory in the destructor.
    testing_support::TestSite m_site;
    fs::path m_home;
};

// The first call builds the AppRun and later calls return the same one. As a function-local static
// it is destroyed at program exit, after RUN_ALL_TESTS has returned, so the home directory lasts
// through all tests and teardown.
AppRun& Run()
{
    static AppRun run;
    return run;
}

class CloseMainFrame : public ::testing::Environment {
public:
    void TearDown() override
    {
        // The weak reference turns null when the window is destroyed. Close() may only schedule
        // that, so the wait below looks for the destruction itself. With no top window left, the
        // check passes.
        const wxWeakRef<wxWindow> frame = wxGetApp().GetTopWindow();
        if (frame)
            frame->Close();
        EXPECT_TRUE(testing_support::RunUntil([&] { return !frame; }, 10s)) << "the main window did not close";
    }
};

// Reads a whole file, NUL bytes included. One that cannot be opened gives an empty string, which
// the callers below treat as no data.
std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Parent and program name of every process there is.
struct ProcessInfo {
    pid_t parent;
    std::string program;
};

// Takes a snapshot of /proc, keyed by process id. If /proc cannot be opened the map is empty.
// Entries whose names are not all digits are no processes and are skipped.
std::map<pid_t, ProcessInfo> Processes()
{
    std::map<pid_t, ProcessInfo> processes;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // "pid (comm) state ppid ...": the name may hold spaces and brackets.
        const std::string stat = ReadText(entry.path() / "stat");
        // The last bracket ends the name: in "42 (a) b) S 7" the search from the right finds the
        // one before " S 7", and skipping two characters leaves "S 7", so the parent is 7.
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        // The name in stat is cut to 15 characters, too short for the 16 of "WebKitWebProcess", so
        // the program name comes from the command line. Its arguments are separated by NUL, and
        // the first one, without its directory, is the name.
        const std::string commandLine = ReadText(entry.path() / "cmdline");
        const std::string program = fs::path(commandLine.substr(0, commandLine.find('\0'))).filename().string();
        processes[std::stoi(name)] = {parent, program};
    }
    return processes;
}

// Processor time a process has used, in milliseconds.
long CpuMs(pid_t pid)
{
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    // After the name: state, then fields 4 to 13, then user and system time.
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int skipped = 0; skipped < 11; ++skipped)
        rest >> field;
    long user = 0;
    long system = 0;
    rest >> user >> system;
    // Both times are in clock ticks: at 100 ticks a second, 30 user and 5 system ticks give 35 *
    // 1000 / 100 = 350 ms.
    return (user + system) * 1000 / sysconf(_SC_CLK_TCK);
}

} // namespace

testing_support::TestSite& Site()
{
    return Run().m_site;
}

std::string KrUrl(const std::string& path)
{
    return "https://" + Site().Hosts().kr + path;
}

std::string UsUrl(const std::string& path)
{
    return "https://" + Site().Hosts().us + path;
}

// Path and host must match exactly, so the same path with another query is not counted. The count
// is taken over one copy of the request list.
std::size_t CountRequests(const std::string& host, const std::string& path)
{
    const auto requests = Site().Requests();
    return std::count_if(requests.begin(), requests.end(), [&](const testing_support::SiteRequest& request) {
        return request.host == host && request.path == path;
    });
}

std::vector<wxDocument*> Documents()
{
    const wxDocVector documents = wxDocManager::GetDocumentManager()->GetDocumentsVector();
    return {documents.begin(), documents.end()};
}

// Gives null for a null document, for one without a view and for a view of another class, so
// callers can poll while documents are still opening.
CTALVERNView* FirstViewOf(const wxDocument* document)
{
    return document ? dynamic_cast<CTALVERNView*>(document->GetFirstView()) : nullptr;
}

// Searches only the direct children of the view's window, which must exist, and returns the first
// web view of whatever backend class, or null.
wxWebView* WebViewOf(const CTALVERNView& view)
{
    for (wxWindow* child : view.GetWindow()->GetChildren())
        if (child->IsKindOf(wxCLASSINFO(wxWebView)))
            return static_cast<wxWebView*>(child);
    return nullptr;
}

// Empty while the view has no browser. Each UTF-16 unit is narrowed to one char, which preserves
// ASCII addresses only.
std::string SourceOf(const CTALVERNView& view)
{
    std::u16string source;
    if (view.Browser())
        view.Browser()->get_Source(&source);
    return {source.begin(), source.end()};
}

std::optional<std::string> RunScript(const CTALVERNView& view, const std::string& script)
{
    wxString result;
    const wxWebView* webView = WebViewOf(view);
    if (!webView || !webView->RunScript(script, &result))
        return std::nullopt;
    return result.utf8_string();
}

// True means that the script ran, not that a page has loaded, so callers wait for the page
// afterwards. The id goes into the script unescaped and must hold no quote. The closing 0 gives
// the script a simple result.
bool Click(const CTALVERNView& view, const std::string& linkId)
{
    return RunScript(view, "document.getElementById('" + linkId + "').click(); 0").has_value();
}

// Not being busy is not enough: just after a click the old page may still be idle, so the address
// must match too. A page already idle at that address passes as well, so this cannot prove that a
// reload took place.
bool WaitForPage(const CTALVERNView& view, const std::string& url)
{
    return testing_support::RunUntil(
        [&] {
            const wxWebView* webView = WebViewOf(view);
            return webView && !webView->IsBusy() && SourceOf(view) == url;
        },
        kLoadTimeout);
}

bool HoldsClear()
{
    return !wxGetApp().m_pairing.m_bHoldKr && !wxGetApp().m_pairing.m_bHoldUs;
}

std::optional<ViewPair> WaitForStartup()
{
    ViewPair pair;
    const bool started = testing_support::RunUntil(
        [&] {
            const auto documents = Documents();
            // The positions matter below: the first document is taken as the Korean one and the
            // second as the US one.
            if (documents.size() != 2 || !wxGetApp().m_pairing.m_bMirrorEnabled)
                return false;
            // Filled anew on each poll, so the pair returned is the one that met all the
            // conditions. The tests that follow check the pointers before using them.
            pair = {FirstViewOf(documents[0]), FirstViewOf(documents[1])};
            return pair.kr && pair.us && pair.kr->Browser() && pair.us->Browser() &&
                   SourceOf(*pair.kr) == KrUrl("/ko-kr/game/") && SourceOf(*pair.us) == UsUrl("/en-us/game/") &&
                   !WebViewOf(*pair.kr)->IsBusy() && !WebViewOf(*pair.us)->IsBusy();
        },
        kLoadTimeout);
    if (!started)
        return std::nullopt;
    return pair;
}

// The application starts once, but this check runs before each test, so a test that leaves either
// view away from its home page makes the next one wait until the timeout. A failed assertion here
// keeps the test body from running with null views.
void StartedPair::SetUp()
{
    const auto pair = WaitForStartup();
    ASSERT_TRUE(pair) << "the start-up schedule did not finish";
    m_kr = pair->kr;
    m_us = pair->us;
}

// The view must already have its browser. The token is not kept, so the handler is not removed
// here; it holds the log weakly and does nothing once the test has dropped it. The view pointer is
// only stored as a label, never followed.
void RecordCompletions(const CTALVERNView& view, const std::shared_ptr<CompletionLog>& log)
{
    auto handler = platform::MakeCallback<platform::ICoreWebView2*, platform::ICoreWebView2NavigationCompletedEventArgs*>(
        [view = &view, log = std::weak_ptr(log)](platform::ICoreWebView2* sender,
                                                 platform::ICoreWebView2NavigationCompletedEventArgs* args) {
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
    view.Browser()->add_NavigationCompleted(std::move(handler), &token);
}

std::vector<pid_t> EngineProcesses(const std::string& program)
{
    const auto processes = Processes();
    // Climbs from parent to parent until it meets this process or a parent missing from the
    // snapshot. If this process is 10, then 50 with parent 40 and 40 with parent 10 both count,
    // which covers helpers started through a launcher.
    const auto descends = [&](pid_t pid) {
        for (auto at = processes.find(pid); at != processes.end(); at = processes.find(at->second.parent))
            if (at->second.parent == getpid())
                return true;
        return false;
    };
    std::vector<pid_t> found;
    for (const auto& [pid, info] : processes)
        if (info.program == program && descends(pid))
            found.push_back(pid);
    return found;
}

// For "VmRSS:  51200 kB" the six characters of the label are dropped, and stol skips the blanks
// and stops at the unit, giving 51200. A process without that line gives 0.
long ResidentKiB(pid_t pid)
{
    std::istringstream status(ReadText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return 0;
}

pid_t WebProcessOf(const CTALVERNView& view)
{
    // The page keeps its process busy for this long; no other one is.
    constexpr long kBusyMs = 600;
    // Processor time is cumulative, so the use before the script is subtracted later. A process
    // that starts during the script is not in this map and is not considered.
    std::map<pid_t, long> before;
    for (const pid_t pid : EngineProcesses())
        before[pid] = CpuMs(pid);
    if (!RunScript(view, "const end = Date.now() + " + std::to_string(kBusyMs) + "; while (Date.now() < end); 0"))
        return -1;
    // -1 means none yet and -2 more than one, which a further match cannot undo. The limit is 600
    // / 2 = 300 ms: gains of 590 and 10 pick the first process, while 590 and 400 end at -2 and
    // return -1.
    pid_t busy = -1;
    for (const auto& [pid, used] : before)
        if (CpuMs(pid) - used > kBusyMs / 2)
            busy = busy == -1 ? pid : -2;
    return busy < 0 ? -1 : busy;
}

} // namespace faults

int main(int argc, char** argv)
{
    // Called for its effect: it builds the AppRun and so sets the environment variables before
    // GuiEnvironment can make the application.
    faults::Site();
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest tears the environments down in reverse order: the main
    // window is closed as by its close box before wxWidgets ends.
    ::testing::AddGlobalTestEnvironment(
        new testing_support::GuiEnvironment(argc, argv, [] { return new CTALVERNApp; }));
    ::testing::AddGlobalTestEnvironment(new faults::CloseMainFrame);
    // A failed check in an environment's teardown, such as a main window that stays open, also
    // makes this result nonzero.
    return RUN_ALL_TESTS();
}
