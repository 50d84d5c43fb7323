// 500 quick navigations alternating between the two views of the running
// application, with mirroring on: links, Back and Forward, some to a slow
// page so that loads overlap. Nothing crashes or hangs, every navigation
// following sends is owed to one in-site page the other view committed (or
// brings a view back to the page its user asked for, which a followed page
// overtook), and memory after the second half is near its level after the
// first.
#include "browser/TALVERNView.h"
#include "shell/TALVERNApp.h"
#include "tests/faults/EngineProcesses.h"
#include "tests/support/AppUnderTest.h"

#include <gtest/gtest.h>
#include <wx/webview.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace app_test;
using namespace faults;
using platform::ComRef;
using platform::HResult;
using platform::ICoreWebView2;
using testing_support::RunFor;
using testing_support::RunUntil;

constexpr int kNavigationsPerRound = 250;

std::u16string U16(const std::string& ascii)
{
    return {ascii.begin(), ascii.end()};
}

// What happened to the views' browsers, in order: a navigation following
// sent a view on (or a step through its history), a load a view began, a
// page a view committed, or a completion a view reported.
struct Event {
    enum class What { Sent, Started, Redirected, Committed, Completed };
    What what;
    const CTALVERNView* view;
    bool isSuccess;
    std::string url;
    site::NavigationCause initiator = site::NavigationCause::Program;
};
using EventLog = std::vector<Event>;

// A view's browser as the mirroring reaches it, writing down every
// navigation it is sent on. The tests send none themselves.
class RecordingBrowser final : public ICoreWebView2 {
public:
    RecordingBrowser(ComRef<ICoreWebView2> browser, const CTALVERNView& view, EventLog& log)
        : m_browser(std::move(browser)), m_view(view), m_log(log)
    {
    }

    HResult Navigate(std::u16string_view uri) override
    {
        m_log.push_back({Event::What::Sent, &m_view, false, {uri.begin(), uri.end()}});
        return m_browser->Navigate(uri);
    }
    HResult GoThroughHistory(int offset) override
    {
        std::u16string uri;
        m_browser->get_HistoryEntrySource(offset, &uri);
        m_log.push_back({Event::What::Sent, &m_view, false, {uri.begin(), uri.end()}});
        return m_browser->GoThroughHistory(offset);
    }
    HResult GoBack() override { return m_browser->GoBack(); }
    HResult GoForward() override { return m_browser->GoForward(); }
    HResult get_Source(std::u16string* uri) const override { return m_browser->get_Source(uri); }
    HResult get_CanGoBack(bool* can) const override { return m_browser->get_CanGoBack(can); }
    HResult get_CanGoForward(bool* can) const override { return m_browser->get_CanGoForward(can); }
    HResult get_HistoryEntrySource(int offset, std::u16string* uri) const override
    {
        return m_browser->get_HistoryEntrySource(offset, uri);
    }
    HResult add_NavigationCompleted(ComRef<platform::NavigationCompletedHandler> handler,
                                    platform::EventRegistrationToken* token) override
    {
        return m_browser->add_NavigationCompleted(std::move(handler), token);
    }
    HResult add_NavigationEvent(ComRef<platform::NavigationEventHandler> handler,
                                platform::EventRegistrationToken* token) override
    {
        return m_browser->add_NavigationEvent(std::move(handler), token);
    }

private:
    const ComRef<ICoreWebView2> m_browser;
    const CTALVERNView& m_view;
    EventLog& m_log;
};

struct Action {
    const char* name;
    // False when there is nowhere to go.
    std::function<bool(CTALVERNView&)> run;
    // Waits until the view has completed and loads nothing more; the others
    // leave their load running into the next steps.
    bool waits;
};

// Follows the page's link with that id to `target` in the page's edition.
// A page still being parsed may not have its links yet: it is sent there
// from the page all the same.
std::function<bool(CTALVERNView&)> Link(const std::string& linkId, const std::string& target)
{
    return [=](CTALVERNView& view) {
        const std::string script = "const link = document.getElementById('" + linkId +
                                   "');"
                                   "const target = '/' + location.pathname.split('/')[1] + '/" +
                                   target +
                                   "';"
                                   "if (link) { link.href = target; link.click(); } else { location.assign(target); }"
                                   "0";
        EXPECT_TRUE(RunScript(view, script)) << linkId << " on " << SourceOf(view);
        return true;
    };
}

// Back when there is a page to go back to: the blank page a browser starts
// on is none.
bool GoBack(CTALVERNView& view)
{
    const auto behind = WebViewOf(view)->GetBackwardHistory();
    if (behind.empty() || (behind.size() == 1 && behind.front()->GetUrl() == "about:blank"))
        return false;
    view.OnGoBack();
    return true;
}

bool GoForward(CTALVERNView& view)
{
    if (!WebViewOf(view)->CanGoForward())
        return false;
    view.OnGoForward();
    return true;
}

const Action kActions[] = {
    {"news link", Link("to-news", "game/news/"), true},
    {"slow link", Link("to-slow", "game/slow/?ms=300"), false},
    {"article link", Link("to-article", "game/news/1?tab=a"), true},
    {"Back", GoBack, true},
    {"redirected link", Link("to-old", "game/old/"), false},
    {"Forward", GoForward, true},
    {"home link", Link("to-home", "game/"), false},
    {"Back again", GoBack, false},
};

class Stress : public StartedPair {
protected:
    void SetUp() override
    {
        StartedPair::SetUp();
        if (HasFatalFailure())
            return;
        for (CTALVERNView* view : {m_kr, m_us}) {
            m_browsers.push_back(view->m_pWebView);
            view->m_pWebView = platform::MakeRef<RecordingBrowser>(view->m_pWebView, *view, m_log);
            auto handler = platform::MakeCallback<ICoreWebView2*, platform::ICoreWebView2NavigationCompletedEventArgs*>(
                [this, view, alive = std::weak_ptr(m_alive)](
                    ICoreWebView2* sender, platform::ICoreWebView2NavigationCompletedEventArgs* args) {
                    if (alive.expired())
                        return HResult::Ok;
                    bool isSuccess = false;
                    args->get_IsSuccess(&isSuccess);
                    std::u16string source;
                    sender->get_Source(&source);
                    m_log.push_back({Event::What::Completed, view, isSuccess, {source.begin(), source.end()}});
                    return HResult::Ok;
                });
            platform::EventRegistrationToken token;
            view->Browser()->add_NavigationCompleted(std::move(handler), &token);
            auto onEvent = platform::MakeCallback<ICoreWebView2*, const platform::NavigationEvent*>(
                [this, view, alive = std::weak_ptr(m_alive)](ICoreWebView2*, const platform::NavigationEvent* event) {
                    using Kind = platform::NavigationEvent::Kind;
                    if (alive.expired() || (event->kind != Kind::Committed && event->kind != Kind::Starting &&
                                            event->kind != Kind::Redirected))
                        return HResult::Ok;
                    const Event::What what = event->kind == Kind::Committed    ? Event::What::Committed
                                             : event->kind == Kind::Redirected ? Event::What::Redirected
                                                                               : Event::What::Started;
                    m_log.push_back(
                        {what, view, event->httpStatus < 400, {event->url.begin(), event->url.end()}, event->cause});
                    return HResult::Ok;
                });
            view->Browser()->add_NavigationEvent(std::move(onEvent), &token);
        }
    }

    void TearDown() override
    {
        if (m_browsers.size() == 2) {
            m_kr->m_pWebView = m_browsers[0];
            m_us->m_pWebView = m_browsers[1];
        }
    }

    std::size_t CompletionsOf(const CTALVERNView& view) const
    {
        return std::count_if(m_log.begin(), m_log.end(), [&](const Event& event) {
            return event.what == Event::What::Completed && event.view == &view;
        });
    }

    // Runs one round of navigations, alternating views and going through
    // the actions in turn.
    void RunRound()
    {
        for (int navigations = 0, step = 0; navigations < kNavigationsPerRound; ++step) {
            CTALVERNView& view = step % 2 == 0 ? *m_kr : *m_us;
            const Action& action = kActions[(step / 2) % std::size(kActions)];
            const std::size_t before = CompletionsOf(view);
            const std::string from = SourceOf(view);
            if (!action.run(view))
                continue;
            ++navigations;
            if (action.waits) {
                // A step to an entry of the document shown moves without a load.
                EXPECT_TRUE(RunUntil(
                    [&] { return (CompletionsOf(view) > before || SourceOf(view) != from) && !IsLoading(view); },
                    kLoadTimeout))
                    << action.name << " from " << from << " in " << SourceOf(view)
                    << " never completed:" << ViewsState();
            } else {
                // Left loading into the next step, once its load has begun.
                EXPECT_TRUE(
                    RunUntil([&] { return WebViewOf(view)->IsBusy() || CompletionsOf(view) > before; }, kEventTimeout))
                    << action.name << " in " << SourceOf(view) << " never began";
            }
        }
    }

    // Waits until both views load nothing and the holds are clear.
    void Settle()
    {
        const auto quiet = [this] { return !IsLoading(*m_kr) && !IsLoading(*m_us) && NothingOwed(); };
        EXPECT_TRUE(RunUntil(quiet, kLoadTimeout)) << "the views did not come to rest:" << ViewsState();
    }

    // Every navigation following sent came out of the event that follows it
    // in the log (the handler that logs it runs after the view's): the start,
    // the redirect or the commit of one in-site page of the other view,
    // translated; or
    // the same view beginning the followed page that overtook its user's
    // own, which the view is sent back to.
    void ExpectEverySentNavigationOwedToOneCompletion() const
    {
        const site::SiteTable& table = *wxGetApp().m_site;
        for (std::size_t i = 0; i < m_log.size(); ++i) {
            if (m_log[i].what != Event::What::Sent)
                continue;
            SCOPED_TRACE(testing::Message() << "navigation " << i << " to " << m_log[i].url);
            ASSERT_LT(i + 1, m_log.size()) << "sent with no completion";
            const Event& cause = m_log[i + 1];
            ASSERT_NE(cause.what, Event::What::Sent) << "two navigations sent for one commit";
            if (cause.what == Event::What::Started && cause.view == m_log[i].view) {
                EXPECT_EQ(cause.initiator, site::NavigationCause::Program);
                EXPECT_TRUE(table.IsInEdition(U16(m_log[i].url), cause.view->m_nRegion)) << m_log[i].url;
                continue;
            }
            if (cause.what == Event::What::Started || cause.what == Event::What::Redirected) {
                EXPECT_TRUE(table.IsInEdition(U16(cause.url), cause.view->m_nRegion)) << cause.url;
                EXPECT_EQ(table.TranslateUrl(U16(cause.url), cause.view->m_nRegion), U16(m_log[i].url)) << cause.url;
                continue;
            }
            ASSERT_EQ(cause.what, Event::What::Committed) << "sent on a completion";
            EXPECT_NE(cause.view, m_log[i].view);
            EXPECT_TRUE(cause.isSuccess);
            EXPECT_TRUE(table.IsInSite(U16(cause.url))) << cause.url;
            EXPECT_EQ(table.TranslateUrl(U16(cause.url), cause.view->m_nRegion), U16(m_log[i].url)) << cause.url;
        }
    }

    // This process and its web processes.
    static long ResidentKiBInAll()
    {
        long resident = ResidentKiB(getpid());
        for (const pid_t process : EngineProcesses())
            resident += ResidentKiB(process);
        return resident;
    }

    EventLog m_log;
    // The views' own browsers, given back after the test.
    std::vector<ComRef<ICoreWebView2>> m_browsers;
    // The recording handlers outlive the test; they stop with this.
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};

// Each view's first page of the run: Back has nowhere to go, as the browser
// was created on a blank page of its own.
TEST_F(Stress, BackOnTheFirstPageStaysThere)
{
    for (CTALVERNView* view : {m_kr, m_us}) {
        SCOPED_TRACE(SourceOf(*view));
        const std::string first = SourceOf(*view);
        ASSERT_EQ(first, view == m_kr ? KrUrl("/ko-kr/game/") : UsUrl("/en-us/game/"));
        view->OnGoBack();
        // Nothing behind, nothing is asked of the engine; a load asked for
        // all the same would report only later, so this waits its time.
        RunFor(kSettle);
        EXPECT_TRUE(m_log.empty()) << "a completion came";
        EXPECT_EQ(SourceOf(*view), first);
    }
}

TEST_F(Stress, FiveHundredQuickNavigationsAlternatingBetweenTheViews)
{
    const auto webProcesses = EngineProcesses();
    ASSERT_EQ(webProcesses.size(), 2u);

    long resident[2] = {};
    for (long& after : resident) {
        RunRound();
        Settle();
        after = ResidentKiBInAll();
    }
    const auto sent = std::count_if(m_log.begin(), m_log.end(),
                                    [](const Event& event) { return event.what == Event::What::Sent; });
    const auto commits = std::count_if(m_log.begin(), m_log.end(),
                                       [](const Event& event) { return event.what == Event::What::Committed; });
    std::cout << "resident memory after each round: " << resident[0] << " KiB, " << resident[1] << " KiB; " << sent
              << " followed navigations, " << m_log.size() - sent - commits << " completions\n";

    ExpectEverySentNavigationOwedToOneCompletion();
    EXPECT_GT(sent, 50) << "too few navigations were followed for this to show anything";
    EXPECT_LE(resident[1], resident[0] * 13 / 10);
    EXPECT_EQ(EngineProcesses(), webProcesses) << "a web process ended or was replaced";

    // Both views still answer, and mirroring still works.
    for (CTALVERNView* view : {m_kr, m_us})
        EXPECT_EQ(RunScript(*view, "document.body.dataset.edition"), view == m_kr ? "ko-kr" : "en-us");
    ASSERT_TRUE(Click(*m_kr, "to-news"));
    EXPECT_TRUE(WaitForPage(*m_us, UsUrl("/en-us/game/news/")));
}

} // namespace
