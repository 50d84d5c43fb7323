// The cost following adds to one page load: from the event of a view's load
// starting to its counterpart's Navigate call, through the event handler, the
// report's conversion to following's terms, the following decision with the program's own site table and a 100-character
// URL, and the counterpart lookup. Only the engine and the framework's
// document list are stand-ins: the browsers below load nothing and the two
// views sit in a plain array.
#include "browser/FollowingReports.h"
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
    HResult add_NavigationEvent(ComRef<platform::NavigationEventHandler> handler,
                                platform::EventRegistrationToken*) override
    {
        m_eventHandler = std::move(handler);
        return HResult::Ok;
    }

    void RaiseCompleted(platform::ICoreWebView2NavigationCompletedEventArgs* args) { m_handler->Invoke(this, args); }
    void Raise(const platform::NavigationEvent& event) { m_eventHandler->Invoke(this, &event); }
    // A whole load as the layer reports it; the Starting and Committed events
    // are raised by `start` and `commit`.
    template <class Start, class Commit>
    void Load(const std::u16string& url, site::NavigationCause initiator, Start&& start, Commit&& commit,
              platform::ICoreWebView2NavigationCompletedEventArgs* args)
    {
        source = url;
        start(platform::NavigationEvent{
            .kind = platform::NavigationEvent::Kind::Starting, .url = url, .cause = initiator});
        commit(platform::NavigationEvent{
            .kind = platform::NavigationEvent::Kind::Committed, .url = url, .cause = initiator, .httpStatus = 200});
        RaiseCompleted(args);
    }

    std::u16string source;
    Clock::time_point navigatedAt;
    long navigations = 0;

private:
    ComRef<platform::NavigationCompletedHandler> m_handler;
    ComRef<platform::NavigationEventHandler> m_eventHandler;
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
// program wires them: each view registers handlers that hold it weakly and
// pass the events and completions to following.
class Pair final : public site::ViewDirectory {
public:
    explicit Pair(const site::SiteTable& table) : m_table(table)
    {
        m_pairing.EnableMirroring();
        for (const auto& view : m_views) {
            view->browser->add_NavigationCompleted(
                platform::MakeCallback<platform::ICoreWebView2*, platform::ICoreWebView2NavigationCompletedEventArgs*>(
                    [this, self = std::weak_ptr(view->self)](
                        platform::ICoreWebView2*, platform::ICoreWebView2NavigationCompletedEventArgs* args) {
                        if (const auto alive = self.lock())
                            site::MirrorNavigation(m_pairing, m_table, *this, **alive, OutcomeOf(args));
                        return HResult::Ok;
                    }),
                nullptr);
            view->browser->add_NavigationEvent(
                platform::MakeCallback<platform::ICoreWebView2*, const platform::NavigationEvent*>(
                    [this, self = std::weak_ptr(view->self)](platform::ICoreWebView2*,
                                                             const platform::NavigationEvent* event) {
                        if (const auto alive = self.lock())
                            site::FollowNavigationEvent(m_pairing, m_table, *this, **alive, *event);
                        return HResult::Ok;
                    }),
                nullptr);
        }
    }

    site::MirrorView* ViewOf(site::SiteRegion edition) const override
    {
        return m_views[edition == site::RegionKr ? 0 : 1].get();
    }

    Browser& Kr() { return *m_views[0]->browser; }
    Browser& Us() { return *m_views[1]->browser; }

private:
    struct View final : site::MirrorView {
        explicit View(site::SiteRegion edition) : region(edition) {}
        site::SiteRegion Region() const override { return region; }
        bool HasBrowser() const override { return true; }
        std::u16string CurrentUrl() const override { return browser->source; }
        void Navigate(std::u16string_view url) const override { browser->Navigate(url); }
        void MoveWithinDocument(std::u16string_view, bool) override {}
        bool GoThroughHistoryTo(int, std::u16string_view) override { return false; }

        site::SiteRegion region;
        ComRef<::Browser> browser = platform::MakeRef<::Browser>();
        std::shared_ptr<View*> self = std::make_shared<View*>(this);
    };

    const site::SiteTable& m_table;
    site::PairingState m_pairing;
    const std::array<std::unique_ptr<View>, 2> m_views{std::make_unique<View>(site::RegionKr),
                                                       std::make_unique<View>(site::RegionUs)};
};

std::u16string UsPageUrl(const site::SiteTable& table, char16_t last)
{
    std::u16string url = table.m_strUsHomeUrl + u"news/articles/23917?category=patch-notes&page=3#comments";
    url.resize(99, u'x');
    return url + last;
}

double Percentile99(const std::vector<double>& samples)
{
    std::vector<double> sorted = samples;
    const auto rank = static_cast<std::ptrdiff_t>(std::ceil(0.99 * static_cast<double>(sorted.size()))) - 1;
    std::nth_element(sorted.begin(), sorted.begin() + rank, sorted.end());
    return sorted[static_cast<std::size_t>(rank)];
}

// A load of the US edition the user began starts and the Korean view is
// sent to its counterpart. The rest of both loads (the US one's commit and
// completion, the whole Korean one, which following absorbs) runs outside
// the measured time. Two pages alternate, so that the Korean view is never
// already there.
void BM_FollowStart(benchmark::State& state)
{
    using platform::NavigationEvent;
    const site::SiteTable table(site::DefaultHosts());
    Pair pair(table);
    const auto args = platform::MakeRef<Success>();
    const std::u16string pages[] = {UsPageUrl(table, u'a'), UsPageUrl(table, u'b')};
    long iteration = 0;

    for (auto _ : state) {
        const std::u16string& page = pages[iteration++ % 2];
        const std::u16string expected = table.TranslateUrl(page, site::RegionUs);
        const long before = pair.Kr().navigations;
        Clock::time_point started;
        long afterStart = 0;
        pair.Us().Load(
            page, site::NavigationCause::User,
            [&](const NavigationEvent& start) {
                started = Clock::now();
                pair.Us().Raise(start);
                afterStart = pair.Kr().navigations;
            },
            [&](const NavigationEvent& commit) { pair.Us().Raise(commit); }, args.Get());
        if (afterStart != before + 1 || pair.Kr().navigations != before + 1 || pair.Kr().source != expected) {
            state.SkipWithError("the start was not followed into the Korean view, once");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(pair.Kr().navigatedAt - started).count());
        pair.Kr().Load(
            expected, site::NavigationCause::Program, [&](const NavigationEvent& start) { pair.Kr().Raise(start); },
            [&](const NavigationEvent& commit) { pair.Kr().Raise(commit); }, args.Get());
    }
}
// One completion per sample: what a single page load pays, caches as they are
// after the rest of the program ran.
BENCHMARK(BM_FollowStart)
    ->Iterations(1)
    ->Repetitions(20000)
    ->UseManualTime()
    ->ComputeStatistics("p99", Percentile99)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kNanosecond);
// A thousand completions back to back per sample: the warm steady state.
BENCHMARK(BM_FollowStart)
    ->Iterations(1000)
    ->Repetitions(200)
    ->UseManualTime()
    ->ComputeStatistics("p99", Percentile99)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kNanosecond);

} // namespace
