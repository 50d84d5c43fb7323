// The comparison of a pair of large pages on the real WebKit: from the call
// that follows the second page's completion to the findings the pane shows
// (extraction in both pages, parsing, comparison), and the parts of that road
// alone. The pages are the test site's pair of about 2,000 elements each.
#include "browser/PageExtractor.h"
#include "compare/Findings.h"
#include "platform/CertificateTrust.h"
#include "platform/ScriptWorld.h"
#include "platform/WebKitBrowser.h"
#include "res/EmbeddedFiles.h"
#include "shell/CompareController.h"
#include "tests/support/TestSite.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <chrono>
#include <iostream>
#include <memory>

namespace {

using platform::ComRef;
using platform::HResult;
using platform::ICoreWebView2;

// The test site, its URL table and the two views that the benchmarks share. The handler registered
// in main raises completions[i] at each finished navigation and nothing resets it, so a waiter
// compares it with a value read earlier. Members are destroyed in reverse order, which lets the
// site outlive the views.
struct Pair {
    std::unique_ptr<testing_support::TestSite> site;
    std::unique_ptr<site::SiteTable> table;
    wxFrame* frame = nullptr;
    ComRef<platform::ICoreWebView2Controller> controllers[2];
    ComRef<ICoreWebView2> browsers[2];
    int completions[2] = {0, 0};
};

// Set to main's local Pair only while the benchmarks run, because a registered benchmark function
// receives nothing but its state.
Pair* g_pair = nullptr;

// Runs the message loop until `done` is set by a handler that also calls
// Exit on the loop it is given, or the timeout passes.
bool RunUntilDone(const std::function<void(std::function<void()> finish)>& start, std::chrono::seconds timeout)
{
    wxGUIEventLoop loop;
    bool done = false;
    wxTimer guard;
    // On timeout the loop ends with `done` still false, which is how the caller learns of it.
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    guard.StartOnce(static_cast<int>(std::chrono::milliseconds(timeout).count()));
    start([&] {
        done = true;
        if (loop.IsRunning())
            loop.Exit();
    });
    // `start` may have called finish before returning. No loop was running to exit then, and
    // entering it now would wait out the whole timeout.
    if (!done)
        loop.Run();
    return done;
}

// Loads the Korean page, then the US one, each with 30 seconds to complete; the first that does
// not ends the attempt.
bool LoadPair(Pair& pair, const std::string& page)
{
    const std::string urls[2] = {"https://" + pair.site->Hosts().kr + "/ko-kr/" + page,
                                 "https://" + pair.site->Hosts().us + "/en-us/" + page};
    for (int i = 0; i < 2; ++i) {
        // Read before Navigate, so that a completion is noticed however early it comes: with 0
        // here, the poll ends the wait at 1.
        const int before = pair.completions[i];
        pair.browsers[i]->Navigate(testing_support::U16(urls[i]));
        const bool loaded = RunUntilDone(
            [&](std::function<void()> finish) {
                auto poll = std::make_shared<wxTimer>();
                // The handler's own copy of `poll` keeps the timer alive after this lambda
                // returns; otherwise it would be destroyed before its first tick.
                poll->Bind(wxEVT_TIMER, [&, poll, finish](wxTimerEvent&) {
                    if (pair.completions[i] > before) {
                        poll->Stop();
                        finish();
                    }
                });
                poll->Start(5);
            },
            std::chrono::seconds(30));
        if (!loaded)
            return false;
    }
    return true;
}

// As the pane does it: one controller for the run, whose first result of a
// comparison (before the link checks) is what the pane lists.
void BM_FindingsAfterSecondCompletion(benchmark::State& state)
{
    int shown = 0;
    std::size_t findings = 0;
    CompareController controller(*g_pair->table, [&](const ComparedPair& pair) {
        // The result that follows the link checks is passed over. Counted, it could end the next
        // iteration's wait before that comparison had produced anything.
        if (!pair.linksChecked) {
            ++shown;
            findings = pair.findings.size();
        }
    });
    for (auto _ : state) {
        const int before = shown;
        const auto start = std::chrono::steady_clock::now();
        RunUntilDone(
            [&](std::function<void()> finish) {
                controller.Compare({g_pair->browsers[0].Get()}, {g_pair->browsers[1].Get()});
                auto poll = std::make_shared<wxTimer>();
                poll->Bind(wxEVT_TIMER, [&, poll, finish](wxTimerEvent&) {
                    if (shown > before) {
                        poll->Stop();
                        finish();
                    }
                });
                // The wait ends on a tick, not on the result itself, so a sample can read about a
                // millisecond more than the findings took.
                poll->Start(1);
            },
            std::chrono::seconds(10));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["findings"] = static_cast<double>(findings);
}
// Manual time is the wall clock around the wait, which includes work done in the web processes;
// this process's CPU time would leave that out.
BENCHMARK(BM_FindingsAfterSecondCompletion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ExtractOnePage(benchmark::State& state)
{
    // Made once, outside the measured time; each sample covers one Extract call and the wait for
    // its answer.
    PageExtractor extractor(g_pair->browsers[0].Get());
    std::size_t blocks = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RunUntilDone(
            [&](std::function<void()> finish) {
                extractor.Extract([&, finish](auto extract) {
                    if (auto* page = std::get_if<compare::PageExtract>(&extract))
                        blocks = page->blocks.size();
                    // Called for a failed extraction as well, so that the loop ends at once;
                    // `blocks` then keeps its earlier value.
                    finish();
                });
            },
            std::chrono::seconds(10));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_ExtractOnePage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ComparisonOnly(benchmark::State& state)
{
    // Both extracts are taken before the timed loop, which therefore measures ComparePages without
    // browser or event loop.
    compare::PageExtract pages[2];
    for (int i = 0; i < 2; ++i) {
        PageExtractor extractor(g_pair->browsers[i].Get());
        RunUntilDone(
            [&](std::function<void()> finish) {
                extractor.Extract([&, finish](auto extract) {
                    if (auto* page = std::get_if<compare::PageExtract>(&extract))
                        pages[i] = std::move(*page);
                    finish();
                });
            },
            std::chrono::seconds(10));
    }
    const compare::CompareOptions options{{"TALVERN"}};
    for (auto _ : state)
        benchmark::DoNotOptimize(compare::ComparePages(pages[0], pages[1], *g_pair->table, options));
}
BENCHMARK(BM_ComparisonOnly)->Unit(benchmark::kMillisecond);

// The extraction script's own time in the page, as the page's clock measures it.
void BM_ExtractionScriptInPage(benchmark::State& state)
{
    platform::ScriptWorld world(g_pair->browsers[0].Get(), "talvern-bench");
    // The embedded script has to be an expression that yields JSON text, since it is assigned to
    // `value` and parsed again. With clock readings of 100, 112 and 115 the answer starts with 12
    // and 3. The enclosing function keeps the constants out of the world's global scope, so
    // repeated runs don't collide.
    const std::string script = "(() => { const start = performance.now(); const value = " +
                               std::string(res::EmbeddedText("scripts/extract.js")) +
                               "; const middle = performance.now(); const text = JSON.parse(value);"
                               " return [middle - start, performance.now() - middle, value.length]; })()";
    std::string last;
    for (auto _ : state) {
        RunUntilDone(
            [&](std::function<void()> finish) {
                world.Evaluate(script, [&, finish](std::optional<std::string> json) {
                    // Each run overwrites the one before, so the label shows the last iteration's
                    // figures, not an average.
                    last = json.value_or("failed");
                    finish();
                });
            },
            std::chrono::seconds(10));
    }
    state.SetLabel("[extract ms, parse-back ms, bytes] " + last);
}
BENCHMARK(BM_ExtractionScriptInPage)->Unit(benchmark::kMillisecond)->Iterations(10);

// Overrides OnInit without calling the base class, which would parse the command line.
class BenchApp final : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    // Takes the benchmark flags out of argv before wxWidgets is handed the rest.
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::cerr << "bench_compare needs a display\n";
        return 1;
    }
    {
        // The block ends the Pair's life before wxEntryCleanup takes the toolkit down.
        Pair pair;
        pair.site = std::make_unique<testing_support::TestSite>();
        pair.table = std::make_unique<site::SiteTable>(pair.site->Hosts());
        // Comes before any navigation, so that the first HTTPS load already finds the certificate
        // accepted for both hosts.
        platform::TrustCertificateForHosts(pair.site->CertificatePath(),
                                           {pair.site->Hosts().kr, pair.site->Hosts().us});
        pair.frame = new wxFrame(nullptr, wxID_ANY, "bench_compare", wxDefaultPosition, wxSize(1200, 800));
        pair.frame->Show();
        for (int i = 0; i < 2; ++i) {
            pair.controllers[i] = platform::CreateWebKitController(*pair.frame);
            pair.controllers[i]->get_CoreWebView2(&pair.browsers[i]);
            // View 0 spans 0 to 590 and view 1 spans 600 to 1190, side by side within the frame's
            // width of 1200.
            pair.controllers[i]->put_Bounds({i * 600, 0, i * 600 + 590, 780});
            platform::EventRegistrationToken token;
            pair.browsers[i]->add_NavigationCompleted(
                platform::MakeCallback<ICoreWebView2*, platform::ICoreWebView2NavigationCompletedEventArgs*>(
                    [&pair, i](ICoreWebView2*, platform::ICoreWebView2NavigationCompletedEventArgs*) {
                        ++pair.completions[i];
                        return HResult::Ok;
                    }),
                &token);
        }
        if (!LoadPair(pair, "game/compare/large?n=2000")) {
            std::cerr << "the pair of large pages did not load\n";
            return 1;
        }
        g_pair = &pair;
        benchmark::RunSpecifiedBenchmarks();
        g_pair = nullptr;
        // Browsers are let go first, then their controllers, and last the frame that the
        // controllers were created in.
        for (auto& browser : pair.browsers)
            browser.Reset();
        for (auto& controller : pair.controllers)
            controller.Reset();
        pair.frame->Destroy();
    }
    benchmark::Shutdown();
    // Called by hand, like CallOnInit above, because main does not go through wxEntry.
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
