// The cost mirroring adds to one page load: from a view's navigation-completed
// event to its counterpart's Navigate call, through the completion handler,
// the mirroring decision with the program's own site table and a 100-character
// URL, and the counterpart lookup. Only the engine and the framework's
// document list are stand-ins: the browsers below load nothing and the two
// views sit in a plain array.
#include "site/HostSettings.h"
#include "site/NavigationMirror.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using platform::ComRef;
using platform::HResult;

// Keeps its completion handler so that the benchmark can raise the event, and
// notes when it was told to navigate.
class Browser final : public platform::ICoreWebView2 {
public:
    HResult Navigate(std::u16string_view uri) override
    {
        navigatedAt = Clock::now();
        ++navigations;
        source.assign(uri);
        return HResult::Ok;
    }
    HResult GoBack() override { return HResult::Ok; }
    HResult GoForward() override { return HResult::Ok; }
    HResult get_Source(std::u16string* uri) const override
    {
        *uri = source;
        return HResult::Ok;
    }
    HResult add_NavigationCompleted(ComRef<platform::NavigationCompletedHandler> handler,
                                    platform::EventRegistrationToken*) override
    {
        m_handler = std::move(handler);
        return HResult::Ok;
    }

    void RaiseCompleted(platform::ICoreWebView2NavigationCompletedEventArgs* args) { m_handler->Invoke(this, args); }

    std::u16string source;
    Clock::time_point navigatedAt;
    long navigations = 0;

private:
    ComRef<platform::NavigationCompletedHandler> m_handler;
};

class Success final : public platform::ICoreWebView2NavigationCompletedEventArgs {
public:
    HResult get_IsSuccess(bool* isSuccess) const override
    {
        *isSuccess = true;
        return HResult::Ok;
    }
};

// The two documents' views and the application's pairing state, wired as the
// program wires them: each view registers a handler that holds it weakly and
// passes the completion to the mirroring decision.
class Pair final : public site::ViewDirectory {
public:
    explicit Pair(const site::SiteTable& table) : m_table(table)
    {
        m_pairing.EnableMirroring();
        for (const auto& view : m_views) {
            view->browser->add_NavigationCompleted(
                platform::MakeCallback<platform::ICoreWebView2*, platform::ICoreWebView2NavigationCompletedEventArgs*>(
                    [this, self = std::weak_ptr(view->self)](platform::ICoreWebView2* sender,
                                                           platform::ICoreWebView2NavigationCompletedEventArgs* args) {
                        if (const auto alive = self.lock())
                            site::MirrorNavigation(m_pairing, m_table, *this, **alive, sender, args);
                        return HResult::Ok;
                    }),
                nullptr);
        }
    }

    site::MirrorView* FirstViewOfDocument(std::size_t index) const override
    {
        return index < m_views.size() ? m_views[index].get() : nullptr;
    }

    Browser& Kr() { return *m_views[0]->browser; }
    Browser& Us() { return *m_views[1]->browser; }

private:
    struct View final : site::MirrorView {
        explicit View(site::SiteRegion region) : region(region) {}
        site::SiteRegion Region() const override { return region; }
        platform::ICoreWebView2* Browser() const override { return browser.Get(); }

        site::SiteRegion region;
        ComRef<::Browser> browser = platform::MakeRef<::Browser>();
        std::shared_ptr<View*> self = std::make_shared<View*>(this);
    };

    const site::SiteTable& m_table;
    site::PairingState m_pairing;
    const std::array<std::unique_ptr<View>, 2> m_views{std::make_unique<View>(site::RegionKr),
                                                       std::make_unique<View>(site::RegionUs)};
};

std::u16string UsPageUrl(const site::SiteTable& table)
{
    std::u16string url = table.m_strUsHomeUrl + u"news/articles/23917?category=patch-notes&page=3#comments";
    url.resize(100, u'x');
    return url;
}

double Percentile99(const std::vector<double>& samples)
{
    std::vector<double> sorted = samples;
    const auto rank = static_cast<std::ptrdiff_t>(std::ceil(0.99 * static_cast<double>(sorted.size()))) - 1;
    std::nth_element(sorted.begin(), sorted.begin() + rank, sorted.end());
    return sorted[static_cast<std::size_t>(rank)];
}

// A page of the US edition completes and the Korean view is sent to its
// counterpart; the Korean view's own completion, which only releases the
// holds, runs outside the measured time.
void BM_MirrorCompletion(benchmark::State& state)
{
    const site::SiteTable table(site::DefaultHosts());
    Pair pair(table);
    const auto args = platform::MakeRef<Success>();
    pair.Us().source = UsPageUrl(table);
    const std::u16string expected = table.TranslateUrl(pair.Us().source, site::RegionUs);

    for (auto _ : state) {
        const long before = pair.Kr().navigations;
        const Clock::time_point completed = Clock::now();
        pair.Us().RaiseCompleted(args.Get());
        if (pair.Kr().navigations != before + 1 || pair.Kr().source != expected) {
            state.SkipWithError("the completion was not mirrored into the Korean view");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(pair.Kr().navigatedAt - completed).count());
        pair.Kr().RaiseCompleted(args.Get());
    }
}
// One completion per sample: what a single page load pays, caches as they are
// after the rest of the program ran.
BENCHMARK(BM_MirrorCompletion)
    ->Iterations(1)
    ->Repetitions(20000)
    ->UseManualTime()
    ->ComputeStatistics("p99", Percentile99)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kNanosecond);
// A thousand completions back to back per sample: the warm steady state.
BENCHMARK(BM_MirrorCompletion)
    ->Iterations(1000)
    ->Repetitions(200)
    ->UseManualTime()
    ->ComputeStatistics("p99", Percentile99)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kNanosecond);

} // namespace
