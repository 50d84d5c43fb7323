// The following engine against a simulated pair of browsers: loads that
// start, commit and complete after a latency, redirects, failures, pages
// that send themselves on, moves within a document, and the user clicking in
// either view. The engine's commands are carried out as the browser layer would.
#include "site/FollowingEngine.h"
#include "site/Url.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using site::NavigationCause;
using site::NotFollowedReason;
using site::RegionKr;
using site::RegionUs;
using Duration = std::chrono::milliseconds;

const site::SiteTable kTable({"kr.test", "us.test"});
const std::u16string kKr = u"https://kr.test/ko-kr/";
const std::u16string kUs = u"https://us.test/en-us/";

std::u16string PageOf(site::SiteRegion region, std::u16string_view page)
{
    return (region == RegionKr ? kKr : kUs) + std::u16string(page);
}

// What the simulated site does with a request: the page it ends on, its
// status, and where the page sends itself by script after 200 ms.
struct Answer {
    std::u16string finalUrl;
    int status = 200;
    std::optional<std::u16string> sendsOnTo;
    // A file, saved: no page of its own, the view stays where it was.
    bool file = false;
    // What the page says of its counterpart, read once it is parsed.
    site::CounterpartFacts facts;
};

// Pages of the pairs/ section name their counterparts: Korean a and US x name
// each other, Korean c names x too; the root swaps of a and x are missing.
site::CounterpartFacts NamesCounterpart(site::SiteRegion other, std::u16string_view page)
{
    const std::string hreflang = other == RegionKr ? "ko-KR" : "en-US";
    return {.alternates = {{hreflang, site::Utf8FromUtf16(PageOf(other, page))}}, .links = {}};
}

Answer Serve(const std::u16string& url)
{
    Answer answer{url};
    const auto is = [&](site::SiteRegion region, std::u16string_view page) { return url == PageOf(region, page); };
    if (url.find(u"missing") != std::u16string::npos)
        answer.status = 404;
    if (is(RegionKr, u"away"))
        answer.finalUrl = u"https://kr.test/elsewhere/";
    // Redirected within the site: in the US edition only, or in both.
    if (is(RegionUs, u"moved") || is(RegionUs, u"moved-both") || is(RegionKr, u"moved-both"))
        answer.finalUrl = url.substr(0, url.find(u"moved")) + u"news/1";
    if (is(RegionUs, u"gone"))
        answer.status = 404;
    if (url.find(u"file") != std::u16string::npos)
        answer.file = true;
    if (is(RegionKr, u"ping-a"))
        answer.sendsOnTo = PageOf(RegionKr, u"ping-b");
    if (is(RegionUs, u"ping-b"))
        answer.sendsOnTo = PageOf(RegionUs, u"ping-a");
    if (url.find(u"refresh") != std::u16string::npos)
        answer.sendsOnTo = url;
    if (is(RegionKr, u"pairs/a") || is(RegionKr, u"pairs/c"))
        answer.facts = NamesCounterpart(RegionUs, u"pairs/x");
    if (is(RegionUs, u"pairs/x"))
        answer.facts = NamesCounterpart(RegionKr, u"pairs/a");
    if (is(RegionUs, u"pairs/a") || is(RegionKr, u"pairs/x"))
        answer.status = 404;
    return answer;
}

// Two views and the engine, on a clock of their own. What happens in a view
// happens at once; the engine hears of it after `deliveryDelay`, each view's
// events in their order but the two views' in any order, as two browsers'
// processes report them. A start says when the browser decided on it. The
// engine's commands reach the views at once.
class Pair {
public:
    struct Entry {
        std::u16string url;
        int document;
    };
    struct View {
        site::ViewId id;
        site::SiteRegion region;
        std::u16string url;
        // The load under way: the only one whose events still come.
        int load = 0;
        std::u16string documentScript; // the page's own sending, of the document shown
        std::vector<Entry> history;
        std::size_t at = 0;
        int document = 0;
        // The user typed into the page shown, and the document the engine
        // last heard of typing in.
        bool typed = false;
        int typingHeardIn = 0;
        // When the engine hears of the view's latest event.
        site::FollowClock::time_point lastDelivery{};

        bool CanStep(int offset) const
        {
            const auto target = static_cast<std::ptrdiff_t>(at) + offset;
            return offset != 0 && target >= 0 && target < static_cast<std::ptrdiff_t>(history.size());
        }
        std::size_t BackDepth() const { return at; }
        std::size_t ForwardDepth() const { return history.size() - 1 - at; }
    };

    Pair()
    {
        m_views = {View{1, RegionKr, PageOf(RegionKr, u"game/")}, View{2, RegionUs, PageOf(RegionUs, u"game/")}};
        for (View& view : m_views) {
            view.document = ++m_documents;
            view.history = {{view.url, view.document}};
        }
    }

    View& Kr() { return m_views[0]; }
    View& Us() { return m_views[1]; }
    View& Other(const View& view) { return view.id == 1 ? Us() : Kr(); }

    // Latency of each edition's loads: time to commit, then to complete.
    std::function<Duration(const View&)> latency = [](const View&) { return 50ms; };
    // From a commit to the page's being read.
    Duration readAfter = 10ms;
    // How long an event of a view takes to reach the engine.
    std::function<Duration(const View&)> deliveryDelay = [](const View&) { return 0ms; };
    // The counterpart FindCounterpartView would give, none for a lone view.
    bool alone = false;
    bool mirrorEnabled = true;

    void Click(View& view, std::u16string url)
    {
        UserActs(view, url);
        StartLoad(view, std::move(url), NavigationCause::User);
    }

    // A form that sends data.
    void SubmitForm(View& view, std::u16string url)
    {
        UserActs(view, url);
        StartLoad(view, std::move(url), NavigationCause::User, 0, true);
    }

    // Back (-1) or Forward (+1) as the user gives it.
    void Step(View& view, int offset)
    {
        if (!view.CanStep(offset))
            return;
        UserActs(view, view.history[view.at + offset].url);
        StepThroughHistory(view, offset, NavigationCause::User);
    }

    // A pushState or fragment move made by the page after the user clicked.
    void MoveByUser(View& view, std::u16string url, bool addsEntry)
    {
        UserActs(view, url);
        MoveWithin(view, std::move(url), addsEntry);
    }

    // The page rewrites its own address, with no user input.
    void MoveByPage(View& view, std::u16string url) { MoveWithin(view, std::move(url), false); }

    void Type(View& view)
    {
        view.typed = true;
        Post(view, [this, &view, document = view.document](const site::FollowContext& c) {
            view.typingHeardIn = document;
            return m_engine.InputTyped(c);
        });
    }

    void SetFollowing(bool on, View& active)
    {
        m_overriding = true;
        Execute(m_engine.SetFollowing(on, ContextOf(active)), nullptr);
        m_overriding = false;
    }

    // Runs the events due within `limit`, or until there are none.
    void Run(Duration limit = 600s)
    {
        const auto end = m_now + limit;
        while (!m_events.empty() && m_events.begin()->first.first <= end.time_since_epoch()) {
            auto event = m_events.begin();
            m_now = site::FollowClock::time_point(event->first.first);
            auto action = std::move(event->second);
            m_events.erase(event);
            action();
        }
    }
    void Advance(Duration by)
    {
        const auto end = m_now + by;
        Run(by);
        m_now = end;
    }

    const site::FollowingEngine& Engine() const { return m_engine; }
    const std::vector<site::FollowingNotice>& Notices() const { return m_notices; }
    bool Quiet() const { return m_events.empty(); }
    // Navigations the engine sent, in all and into `view` since the last
    // user action because of the user's or the program's navigations.
    int navigationsSent = 0;
    // Where the last navigation sent found its address.
    std::optional<site::CounterpartSource> lastSource;
    int pageStartedFollowsSinceUser = 0;
    int userFollowsIntoLastUserView = 0;
    // Pages typed into that following sent elsewhere anyway.
    int followsIntoTypedPages = 0;
    int userActions() const { return m_userActions; }
    site::ViewId lastUserView() const { return m_lastUserView; }
    // The address the last user action went to.
    const std::u16string& lastUserUrl() const { return m_lastUserUrl; }

private:
    using Key = std::pair<site::FollowClock::duration, int>;
    using Event = std::function<site::FollowCommands(const site::FollowContext&)>;

    site::FollowContext ContextOf(const View& view)
    {
        site::FollowContext context{kTable, {view.id, view.region}, std::nullopt, mirrorEnabled, m_now};
        const View& other = view.id == 1 ? m_views[1] : m_views[0];
        context.counterpart = alone ? site::PairView{view.id, view.region} : site::PairView{other.id, other.region};
        return context;
    }

    void UserActs(View& view, const std::u16string& url)
    {
        Post(view, [this](const site::FollowContext& c) { return m_engine.UserInput(c); });
        ++m_userActions;
        m_lastUserActionAt = m_now;
        m_lastUserView = view.id;
        m_lastUserUrl = url;
        userFollowsIntoLastUserView = 0;
    }

    // To the engine after the view's earlier events.
    void Post(View& view, Event event, std::optional<NavigationCause> cause = std::nullopt)
    {
        view.lastDelivery = std::max(view.lastDelivery, m_now + deliveryDelay(view));
        m_events.emplace(Key{view.lastDelivery.time_since_epoch(), ++m_sequence},
                         [this, &view, event = std::move(event), cause] {
                             Execute(event(ContextOf(view)), cause ? &*cause : nullptr);
                         });
    }

    void Execute(const site::FollowCommands& commands, const NavigationCause* cause)
    {
        for (const site::FollowCommand& command : commands) {
            if (const auto* navigate = std::get_if<site::NavigateView>(&command)) {
                ++navigationsSent;
                lastSource = navigate->source;
                View& to = navigate->view == 1 ? Kr() : Us();
                if (cause && *cause == NavigationCause::Page)
                    ++pageStartedFollowsSinceUser;
                else if (to.id == m_lastUserView)
                    ++userFollowsIntoLastUserView;
                // Only typing the engine has heard of: one that the engine
                // hears of later is a race no one wins.
                if (to.typed && to.typingHeardIn == to.document && !m_overriding)
                    ++followsIntoTypedPages;
                if (!GoThroughHistoryTo(to, navigate->historyOffset, navigate->url))
                    StartLoad(to, navigate->url, NavigationCause::Program);
            } else if (const auto* move = std::get_if<site::MoveWithinDocument>(&command)) {
                View& to = move->view == 1 ? Kr() : Us();
                if (cause && *cause == NavigationCause::Page)
                    ++pageStartedFollowsSinceUser;
                if (GoThroughHistoryTo(to, move->historyOffset, move->url))
                    continue;
                At(5ms, [this, &to, url = move->url, adds = move->addsEntry] { MoveWithin(to, url, adds); });
            } else if (const auto* later = std::get_if<site::CallBackLater>(&command)) {
                At(std::chrono::duration_cast<Duration>(later->delay), [this] {
                    for (View& view : m_views)
                        Execute(m_engine.FollowHeldMoves(ContextOf(view)), nullptr);
                });
            } else {
                m_notices.push_back(std::get<site::FollowingNotice>(command));
            }
        }
    }

    void At(Duration after, std::function<void()> action)
    {
        m_events.emplace(Key{m_now.time_since_epoch() + after, ++m_sequence}, std::move(action));
    }

    void MoveWithin(View& view, std::u16string url, bool addsEntry)
    {
        view.url = url;
        if (addsEntry) {
            view.history.resize(view.at + 1);
            view.history.push_back({url, view.document});
            ++view.at;
        } else {
            view.history[view.at].url = url;
        }
        Post(view, [this, url, addsEntry, movedAt = m_now](const site::FollowContext& c) {
            return m_engine.SameDocumentNavigation(c, url, addsEntry, 0, movedAt);
        });
    }

    bool GoThroughHistoryTo(View& view, int offset, const std::u16string& url)
    {
        if (!view.CanStep(offset) || site::UrlsDiffer(view.history[view.at + offset].url, url))
            return false;
        StepThroughHistory(view, offset, NavigationCause::Program);
        return true;
    }

    // An entry of the document shown is a move within it; any other is loaded.
    void StepThroughHistory(View& view, int offset, NavigationCause cause)
    {
        const Entry& entry = view.history[view.at + offset];
        if (entry.document != view.document || view.load != 0) {
            StartLoad(view, entry.url, cause, offset);
            return;
        }
        view.at += offset;
        view.url = entry.url;
        Post(view, [this, url = entry.url, offset, movedAt = m_now](const site::FollowContext& c) {
            return m_engine.SameDocumentNavigation(c, url, false, offset, movedAt);
        });
    }

    // As the layer reports it: a load still running is superseded first.
    void StartLoad(View& view, std::u16string url, NavigationCause cause, int historyOffset = 0, bool sendsData = false)
    {
        if (view.load != 0) {
            Post(view, [this](const site::FollowContext& c) {
                return m_engine.NavigationCompleted(c, {.kind = site::CompletionKind::Superseded});
            });
        }
        const int load = ++m_loads;
        view.load = load;
        Post(view, [this, url, cause, historyOffset, sendsData, decidedAt = m_now](const site::FollowContext& c) {
            // Counted from when the engine hears of the user's navigation.
            if (cause == NavigationCause::User)
                pageStartedFollowsSinceUser = 0;
            return m_engine.NavigationStarted(
                c, url, cause, {.decidedAt = decidedAt, .historyOffset = historyOffset, .sendsData = sendsData});
        });
        const Answer answer = Serve(url);
        const Duration commitAfter = latency(view);
        // The server's redirect comes halfway to the answer.
        if (answer.finalUrl != url) {
            At(commitAfter / 2, [this, &view, load, to = answer.finalUrl] {
                if (view.load == load)
                    Post(view,
                         [this, to](const site::FollowContext& c) { return m_engine.NavigationRedirected(c, to); });
            });
        }
        At(commitAfter, [this, &view, load, answer, cause, historyOffset] {
            if (view.load != load)
                return;
            if (answer.file) {
                view.load = 0;
                Post(view, [this](const site::FollowContext& c) {
                    return m_engine.NavigationCompleted(c, {.kind = site::CompletionKind::Superseded});
                });
                return;
            }
            Commit(view, answer.finalUrl, historyOffset);
            Post(
                view,
                [this, answer, historyOffset](const site::FollowContext& c) {
                    return m_engine.NavigationCommitted(c, answer.finalUrl, answer.status, historyOffset);
                },
                cause);
            At(readAfter, [this, &view, document = view.document, answer] {
                if (view.document == document)
                    Post(view, [this, answer](const site::FollowContext& c) {
                        return m_engine.PageRead(c, answer.finalUrl, answer.facts);
                    });
            });
        });
        At(commitAfter + latency(view), [this, &view, load, answer] {
            if (view.load != load)
                return;
            view.load = 0;
            const site::NavigationOutcome outcome{.kind = answer.status < 400 ? site::CompletionKind::Succeeded
                                                                              : site::CompletionKind::Failed,
                                                  .httpStatus = answer.status};
            Post(view,
                 [this, outcome](const site::FollowContext& c) { return m_engine.NavigationCompleted(c, outcome); });
            if (answer.sendsOnTo) {
                view.documentScript = *answer.sendsOnTo;
                At(200ms, [this, &view, url = answer.finalUrl, to = *answer.sendsOnTo] {
                    if (view.load == 0 && view.url == url && view.documentScript == to)
                        StartLoad(view, to, NavigationCause::Page);
                });
            }
        });
    }

    void Commit(View& view, const std::u16string& url, int historyOffset)
    {
        view.url = url;
        view.documentScript.clear();
        view.document = ++m_documents;
        view.typed = false;
        // A load of the address shown takes its entry's place, as browsers do.
        if (view.CanStep(historyOffset) || view.history[view.at].url == url) {
            view.at += historyOffset;
            view.history[view.at] = {url, view.document};
            return;
        }
        view.history.resize(view.at + 1);
        view.history.push_back({url, view.document});
        ++view.at;
    }

    site::FollowingEngine m_engine;
    std::array<View, 2> m_views;
    std::map<Key, std::function<void()>> m_events;
    site::FollowClock::time_point m_now{};
    int m_sequence = 0;
    int m_loads = 0;
    int m_documents = 0;
    int m_userActions = 0;
    bool m_overriding = false;
    site::FollowClock::time_point m_lastUserActionAt{};
    site::ViewId m_lastUserView = 0;
    std::u16string m_lastUserUrl;
    std::vector<site::FollowingNotice> m_notices;
};

bool HasNotice(const Pair& pair, NotFollowedReason reason, site::SiteRegion edition)
{
    for (const site::FollowingNotice& notice : pair.Notices())
        if (notice.reason == reason && notice.edition == edition)
            return true;
    return false;
}

TEST(Following, AUserClickIsFollowedAsItBeginsAndTheEchoIsAbsorbed)
{
    Pair pair;
    pair.Click(pair.Us(), PageOf(RegionUs, u"news/1?tab=a#top"));
    pair.Run();
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"news/1?tab=a#top"));
    EXPECT_EQ(pair.Us().url, PageOf(RegionUs, u"news/1?tab=a#top"));
    EXPECT_EQ(pair.navigationsSent, 1);
    EXPECT_TRUE(pair.Engine().OwesNothing());
    EXPECT_TRUE(pair.Notices().empty());
}

// The eight faults of the old mirroring, each as a fixed case.
TEST(Following, PingPongBetweenPagesIsStoppedAfterAFewRoundsAndSaysSo)
{
    Pair pair;
    pair.Click(pair.Kr(), PageOf(RegionKr, u"ping-a"));
    pair.Run(60s);
    EXPECT_TRUE(pair.Quiet()) << "still sending pages on after a minute";
    EXPECT_LE(pair.pageStartedFollowsSinceUser, static_cast<int>(site::FollowingEngine::kLoopLimit));
    EXPECT_LE(pair.navigationsSent, 1 + static_cast<int>(site::FollowingEngine::kLoopLimit));
    EXPECT_TRUE(pair.Engine().IsChainStopped());
    EXPECT_TRUE(pair.Engine().OwesNothing());
    EXPECT_EQ(pair.Notices().size(), 1u);
    EXPECT_EQ(pair.Notices().front().reason, NotFollowedReason::LoopStopped);

    // The next user action follows again.
    pair.Click(pair.Us(), PageOf(RegionUs, u"news/"));
    pair.Run(60s);
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"news/"));
    EXPECT_FALSE(pair.Engine().IsChainStopped());
}

TEST(Following, TheLastOfQuickClicksWinsWhileTheOtherEditionIsSlow)
{
    for (const int clicks : {2, 5}) {
        SCOPED_TRACE(clicks);
        Pair pair;
        pair.latency = [](const Pair::View& view) { return view.region == RegionKr ? Duration(10s) : Duration(30ms); };
        for (int n = 1; n <= clicks; ++n) {
            pair.Click(pair.Us(), PageOf(RegionUs, u"page/" + std::u16string(1, char16_t(u'0' + n))));
            pair.Advance(300ms);
        }
        pair.Run();
        const std::u16string last = u"page/" + std::u16string(1, char16_t(u'0' + clicks));
        EXPECT_EQ(pair.Us().url, PageOf(RegionUs, last));
        EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, last));
        EXPECT_EQ(pair.userFollowsIntoLastUserView, 0) << "the US view was sent somewhere";
        EXPECT_EQ(pair.navigationsSent, clicks);
        EXPECT_TRUE(pair.Engine().OwesNothing());
    }
}

TEST(Following, AFollowedPageRedirectedOutOfTheSiteIsReportedAndOwesNothing)
{
    Pair pair;
    pair.Click(pair.Us(), PageOf(RegionUs, u"away"));
    pair.Run();
    EXPECT_EQ(pair.Kr().url, u"https://kr.test/elsewhere/");
    EXPECT_TRUE(HasNotice(pair, NotFollowedReason::OutsideSite, RegionKr));
    EXPECT_TRUE(pair.Engine().OwesNothing());
    pair.Click(pair.Us(), PageOf(RegionUs, u"news/"));
    pair.Run();
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"news/"));
}

TEST(Following, AnotherSiteWhoseQueryCarriesASiteUrlIsNotFollowed)
{
    Pair pair;
    pair.Click(pair.Us(), u"https://other.test/share?u=https://us.test/en-us/news/1");
    pair.Run();
    EXPECT_EQ(pair.navigationsSent, 0);
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"game/"));
    EXPECT_TRUE(HasNotice(pair, NotFollowedReason::OutsideSite, RegionKr));
}

TEST(Following, ADefaultPortInTheSettingsMatchesTheEnginesUrls)
{
    const site::SiteTable table({"kr.test:443", "us.test:443"});
    site::FollowingEngine engine;
    const site::FollowContext context{table, {1, RegionUs}, site::PairView{2, RegionKr}, true, {}};
    const auto commands = engine.NavigationStarted(context, u"https://us.test/en-us/news/", NavigationCause::User);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(std::get<site::NavigateView>(commands[0]), (site::NavigateView{2, u"https://kr.test/ko-kr/news/"}));
    EXPECT_TRUE(engine.NavigationCommitted(context, u"https://us.test/en-us/news/", 200).empty());
}

// The view's own request (a step of the user's that may load nothing) took
// the place of the owed navigation before that began: nothing is owed any
// more. A navigation sent before the owed one that gave way leaves the owed
// one owed, and it is taken up as it starts.
TEST(Following, AnOwedNavigationReplacedBeforeItBeganIsOwedNoMore)
{
    using Duty = site::FollowingEngine::Duty;
    const site::FollowContext kr{kTable, {1, RegionKr}, site::PairView{2, RegionUs}, true, {}};
    const site::FollowContext us{kTable, {2, RegionUs}, site::PairView{1, RegionKr}, true, {}};
    {
        site::FollowingEngine engine;
        engine.NavigationStarted(kr, PageOf(RegionKr, u"news/1"), NavigationCause::User);
        ASSERT_EQ(engine.DutyOf(2), Duty::OwesNavigation);
        engine.UserInput(us);
        engine.NavigationDropped(us, PageOf(RegionUs, u"news/9"));
        EXPECT_EQ(engine.DutyOf(2), Duty::OwesNavigation) << "dropped a navigation that was never sent";
        engine.NavigationDropped(us, PageOf(RegionUs, u"news/1"));
        EXPECT_TRUE(engine.OwesNothing());
    }
    {
        site::FollowingEngine engine;
        engine.NavigationStarted(kr, PageOf(RegionKr, u"news/1"), NavigationCause::User);
        engine.NavigationStarted(kr, PageOf(RegionKr, u"news/2"), NavigationCause::User);
        engine.NavigationDropped(us, PageOf(RegionUs, u"news/1"));
        EXPECT_EQ(engine.DutyOf(2), Duty::OwesNavigation);
        EXPECT_TRUE(engine.NavigationStarted(us, PageOf(RegionUs, u"news/2"), NavigationCause::Program).empty());
        EXPECT_EQ(engine.DutyOf(2), Duty::LoadsOwedNavigation);
    }
}

TEST(Following, APageThatReloadsItselfDoesNotReloadItsCounterpart)
{
    Pair pair;
    pair.Click(pair.Us(), PageOf(RegionUs, u"refresh"));
    pair.Run(10s);
    EXPECT_EQ(pair.navigationsSent, 1);
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"refresh"));
    EXPECT_FALSE(pair.Engine().IsChainStopped());
}

TEST(Following, RoutesAndFragmentsMoveTheCounterpartWithinItsDocument)
{
    Pair pair;
    pair.Click(pair.Us(), PageOf(RegionUs, u"app/"));
    pair.Run();
    ASSERT_EQ(pair.Kr().url, PageOf(RegionKr, u"app/"));
    const int loads = pair.navigationsSent;
    for (const auto& [page, adds] : {std::pair{u"app/route-1", true}, std::pair{u"app/route-2", true},
                                     std::pair{u"app/route-1", false}, std::pair{u"app/route-1#part", true}}) {
        pair.MoveByUser(pair.Us(), PageOf(RegionUs, page), adds);
        pair.Run();
        EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, page));
    }
    EXPECT_EQ(pair.navigationsSent, loads) << "a move was followed by a load";
    EXPECT_TRUE(pair.Engine().OwesNothing());

    // Where the counterpart shows another document, the route is loaded there.
    pair.Click(pair.Kr(), PageOf(RegionKr, u"news/"));
    pair.Run();
    pair.Click(pair.Us(), PageOf(RegionUs, u"app/"));
    pair.Run();
    pair.Click(pair.Kr(), PageOf(RegionKr, u"news/2"));
    pair.Run(20ms);
    pair.MoveByUser(pair.Us(), PageOf(RegionUs, u"app/route-3"), true);
    pair.Run();
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"app/route-3")) << "the move in the US view came last";
}

TEST(Following, ALoneViewIsNeverItsOwnCounterpart)
{
    Pair pair;
    pair.alone = true;
    pair.Click(pair.Us(), PageOf(RegionUs, u"news/"));
    pair.Run();
    EXPECT_EQ(pair.navigationsSent, 0);
    EXPECT_TRUE(pair.Notices().empty());
}

// The counterpart, sent as the navigation began, keeps the page it loaded;
// the failure is told and never followed.
TEST(Following, AFailureIsReportedAndTheCounterpartKeepsItsPage)
{
    for (const auto& [page, counterpartStatus] : {std::pair{u"gone", 200}, std::pair{u"missing", 404}}) {
        SCOPED_TRACE(testing::Message() << std::string(page, page + 4));
        Pair pair;
        pair.Click(pair.Us(), PageOf(RegionUs, page));
        pair.Run();
        EXPECT_EQ(pair.navigationsSent, 1);
        EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, page));
        ASSERT_TRUE(HasNotice(pair, NotFollowedReason::PageFailed, RegionUs));
        EXPECT_EQ(pair.Notices().front().httpStatus, 404);
        EXPECT_EQ(HasNotice(pair, NotFollowedReason::PageFailed, RegionKr), counterpartStatus == 404);
        EXPECT_TRUE(pair.Engine().OwesNothing());
    }
}

// The counterpart's request leaves with the first edition's; where a
// redirect takes the first edition, the counterpart goes too, once, as soon
// as the redirect is heard of, unless it is being redirected there itself.
TEST(Following, TheCounterpartIsSentAsTheNavigationBeginsAndAgainOnlyAfterARedirect)
{
    struct Case {
        const char* name;
        const char16_t* page;
        Duration krLatency;
        int navigationsSent;
    } const cases[] = {
        {"as predicted", u"news/2", 80ms, 1},
        {"redirected in the US edition only", u"moved", 80ms, 2},
        {"redirected the same way in both, the Korean edition's redirect first", u"moved-both", 30ms, 1},
        {"redirected the same way in both, the US edition's redirect first", u"moved-both", 80ms, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair;
        pair.latency = [&c](const Pair::View& view) { return view.region == RegionKr ? c.krLatency : 50ms; };
        pair.Click(pair.Us(), PageOf(RegionUs, c.page));
        pair.Advance(1ms);
        EXPECT_EQ(pair.navigationsSent, 1) << "the counterpart was not sent as the navigation began";
        // Before the US page's answer: any redirect has been followed.
        pair.Advance(40ms);
        EXPECT_EQ(pair.navigationsSent, c.navigationsSent);
        pair.Run();
        EXPECT_EQ(pair.navigationsSent, c.navigationsSent);
        EXPECT_EQ(pair.Kr().url, kTable.TranslateUrl(pair.Us().url, RegionUs));
        EXPECT_TRUE(pair.Engine().OwesNothing());
    }
}

// A click on a file saves it and shows no page; the counterpart, sent along
// as the click began, is answered with its file too, which it leaves alone.
// The counterpart, sent to the root swap as the click begins, is sent on to
// the page the clicked page names once it is read: while the root swap still
// loads, after its 404, or after the clicked page completed. The page it is
// sent to names another Korean page, which moves nothing. The next click on
// the page goes to its counterpart at once.
TEST(Following, APageThatNamesItsCounterpartSendsTheCounterpartThereAndAtOnceTheNextTime)
{
    struct Case {
        const char* name;
        const char16_t* page;
        Duration usLatency;
        Duration readAfter;
    } const cases[] = {
        {"read while the root swap loads", u"pairs/a", 200ms, 10ms},
        {"read after the root swap's 404 came", u"pairs/a", 5ms, 30ms},
        {"read after the page completed", u"pairs/a", 20ms, 150ms},
        {"a page whose counterpart names another", u"pairs/c", 20ms, 30ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair;
        pair.readAfter = c.readAfter;
        pair.latency = [&c](const Pair::View& view) { return view.region == RegionUs ? c.usLatency : 50ms; };
        pair.Click(pair.Kr(), PageOf(RegionKr, c.page));
        pair.Run();
        EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, c.page));
        EXPECT_EQ(pair.Us().url, PageOf(RegionUs, u"pairs/x"));
        EXPECT_EQ(pair.navigationsSent, 2);
        EXPECT_EQ(pair.lastSource, site::CounterpartSource::Alternate);
        EXPECT_TRUE(pair.Engine().OwesNothing());

        pair.Click(pair.Kr(), PageOf(RegionKr, u"news/1"));
        pair.Run();
        pair.Click(pair.Kr(), PageOf(RegionKr, c.page));
        pair.Run();
        EXPECT_EQ(pair.Us().url, PageOf(RegionUs, u"pairs/x"));
        EXPECT_EQ(pair.navigationsSent, 4) << "sent on again";
        EXPECT_EQ(pair.lastSource, site::CounterpartSource::Alternate);
        EXPECT_TRUE(pair.Engine().OwesNothing());
    }
}

TEST(Following, APinnedPairIsFollowedAsTheNavigationBegins)
{
    site::FollowingEngine engine;
    site::PinnedPairs pinned;
    pinned.Pin(site::Utf8FromUtf16(PageOf(RegionKr, u"faq")), site::Utf8FromUtf16(PageOf(RegionUs, u"help")));
    const site::FollowContext kr{kTable, {1, RegionKr}, site::PairView{2, RegionUs}, true, {}, &pinned};
    EXPECT_EQ(engine.NavigationStarted(kr, PageOf(RegionKr, u"faq#top"), NavigationCause::User),
              (site::FollowCommands{
                  site::NavigateView{2, PageOf(RegionUs, u"help#top"), 0, site::CounterpartSource::Pinned}}));
}

TEST(Following, AClickOnAFileLeavesBothViewsWhereTheyWere)
{
    Pair pair;
    pair.Click(pair.Us(), PageOf(RegionUs, u"news/1"));
    pair.Run();
    pair.Click(pair.Us(), PageOf(RegionUs, u"file"));
    pair.Run();
    EXPECT_EQ(pair.Us().url, PageOf(RegionUs, u"news/1"));
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"news/1"));
    EXPECT_EQ(pair.Kr().history.size(), pair.Us().history.size());
    EXPECT_TRUE(pair.Engine().OwesNothing());
}

TEST(Following, AFormThatSendsDataIsFollowedOnceItCommits)
{
    Pair pair;
    pair.SubmitForm(pair.Us(), PageOf(RegionUs, u"news/2"));
    pair.Advance(10ms);
    EXPECT_EQ(pair.navigationsSent, 0);
    pair.Run();
    EXPECT_EQ(pair.navigationsSent, 1);
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"news/2"));
}

TEST(Following, CommitThenFailureLeavesTheCounterpartWhereItWasSent)
{
    site::FollowingEngine engine;
    const site::FollowContext us{kTable, {1, RegionUs}, site::PairView{2, RegionKr}, true, {}};
    const site::FollowContext kr{kTable, {2, RegionKr}, site::PairView{1, RegionUs}, true, {}};
    ASSERT_EQ(engine.NavigationStarted(us, PageOf(RegionUs, u"a"), NavigationCause::User).size(), 1u);
    EXPECT_TRUE(engine.NavigationCommitted(us, PageOf(RegionUs, u"a"), 200).empty());
    const auto failed = engine.NavigationCompleted(
        us, {.kind = site::CompletionKind::Failed, .error = u"connection dropped"});
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(std::get<site::FollowingNotice>(failed[0]).error, u"connection dropped");
    EXPECT_TRUE(engine.NavigationStarted(kr, PageOf(RegionKr, u"a"), NavigationCause::Program).empty());
    EXPECT_TRUE(engine.NavigationCommitted(kr, PageOf(RegionKr, u"a"), 200).empty());
    EXPECT_TRUE(engine.NavigationCompleted(kr, {}).empty());
    EXPECT_TRUE(engine.OwesNothing());
}

TEST(Following, SwitchedOffItSaysSoAndOnAgainItCatchesUpOnce)
{
    Pair pair;
    pair.SetFollowing(false, pair.Us());
    pair.Click(pair.Us(), PageOf(RegionUs, u"news/"));
    pair.Run();
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"game/"));
    EXPECT_TRUE(HasNotice(pair, NotFollowedReason::FollowingOff, RegionKr));
    pair.SetFollowing(true, pair.Us());
    pair.Run();
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"news/"));
    EXPECT_EQ(pair.navigationsSent, 1);
}

TEST(Following, NothingBeforeFollowingIsSwitchedOnAndAViewsFirstPageIsOwed)
{
    site::FollowingEngine engine;
    const site::FollowContext early{kTable, {1, RegionKr}, site::PairView{2, RegionUs}, false, {}};
    engine.NavigationStarted(early, kTable.m_strKrHomeUrl, NavigationCause::Program);
    EXPECT_TRUE(engine.NavigationCommitted(early, kTable.m_strKrHomeUrl, 200).empty());
    engine.NavigationCompleted(early, {});

    // Switched on before the US view opens: the home page it opens on is owed.
    const site::FollowContext us{kTable, {2, RegionUs}, site::PairView{1, RegionKr}, true, {}};
    engine.OweFirstPage(us.view);
    engine.NavigationStarted(us, u"https://us.test/en-us/game/?x", NavigationCause::Program);
    EXPECT_TRUE(engine.NavigationCommitted(us, u"https://us.test/en-us/game/?x", 200).empty());
    EXPECT_FALSE(engine.OwesNothing());
    engine.NavigationCompleted(us, {});
    EXPECT_TRUE(engine.OwesNothing());
}

// Both editions reopened before either view has loaded anything: each
// view's first page is its own, and neither is sent to the other's.
TEST(Following, EditionsReopenedTogetherEachOweTheirFirstPage)
{
    site::FollowingEngine engine;
    const site::FollowContext us{kTable, {3, RegionUs}, site::PairView{4, RegionKr}, true, {}};
    const site::FollowContext kr{kTable, {4, RegionKr}, site::PairView{3, RegionUs}, true, {}};
    engine.OweFirstPage(us.view);
    engine.OweFirstPage(kr.view);
    for (const site::FollowContext* view : {&us, &kr}) {
        const std::u16string first = PageOf(view->view.region, u"news/");
        engine.NavigationStarted(*view, first, NavigationCause::Program);
        EXPECT_TRUE(engine.NavigationCommitted(*view, first, 200).empty()) << view->view.region;
    }
    engine.NavigationCompleted(us, {});
    engine.NavigationCompleted(kr, {});
    EXPECT_TRUE(engine.OwesNothing());

    // From then on each is followed.
    const auto commands = engine.NavigationStarted(kr, PageOf(RegionKr, u"game/"), NavigationCause::User);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(std::get<site::NavigateView>(commands[0]), (site::NavigateView{3, PageOf(RegionUs, u"game/")}));
}

TEST(Following, BackAndForwardInEitherViewStepThroughBothHistories)
{
    Pair pair;
    for (const char16_t* page : {u"news/1", u"news/2", u"news/3"}) {
        pair.Click(pair.Kr(), PageOf(RegionKr, page));
        pair.Run();
    }
    const int loads = pair.navigationsSent;
    struct Step {
        bool inUs;
        int offset;
        const char16_t* page;
    };
    for (const Step step : {Step{true, -1, u"news/2"}, Step{false, -1, u"news/1"}, Step{true, +1, u"news/2"},
                            Step{false, +1, u"news/3"}, Step{true, -1, u"news/2"}}) {
        pair.Step(step.inUs ? pair.Us() : pair.Kr(), step.offset);
        pair.Run();
        EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, step.page));
        EXPECT_EQ(pair.Us().url, PageOf(RegionUs, step.page));
        EXPECT_EQ(pair.Kr().BackDepth(), pair.Us().BackDepth());
        EXPECT_EQ(pair.Kr().ForwardDepth(), pair.Us().ForwardDepth());
    }
    EXPECT_EQ(pair.Kr().history.size(), 4u) << "the Korean view was sent where it could step";
    EXPECT_EQ(pair.navigationsSent, loads + 5);
    EXPECT_TRUE(pair.Engine().OwesNothing());
}

TEST(Following, BackOverRoutesStepsThroughTheCounterpartsOwnRoutes)
{
    Pair pair;
    pair.Click(pair.Us(), PageOf(RegionUs, u"app/"));
    pair.Run();
    const int document = pair.Us().document;
    for (const char16_t* route : {u"app/a", u"app/b"}) {
        pair.MoveByUser(pair.Us(), PageOf(RegionUs, route), true);
        pair.Run();
    }
    pair.Step(pair.Kr(), -1);
    pair.Run();
    EXPECT_EQ(pair.Us().url, PageOf(RegionUs, u"app/a"));
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"app/a"));
    EXPECT_EQ(pair.Us().ForwardDepth(), 1u) << "the US view did not step back";
    EXPECT_EQ(pair.Us().document, document) << "a route was loaded";
}

TEST(Following, APageWithTypedTextIsNotSentAwayUntilTheUserActsThere)
{
    Pair pair;
    pair.Type(pair.Kr());
    pair.Click(pair.Us(), PageOf(RegionUs, u"news/1"));
    pair.Run();
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"game/"));
    EXPECT_TRUE(HasNotice(pair, NotFollowedReason::UnsentInput, RegionKr));
    EXPECT_TRUE(pair.Engine().OwesNothing());

    // A fragment of the same document loses nothing.
    pair.MoveByUser(pair.Us(), PageOf(RegionUs, u"news/1#part"), true);
    pair.Run();
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"game/"));

    // The user's own navigation there gives the typed text up, and is followed.
    pair.Click(pair.Kr(), PageOf(RegionKr, u"news/2"));
    pair.Run();
    EXPECT_EQ(pair.Us().url, PageOf(RegionUs, u"news/2"));
    pair.Click(pair.Us(), PageOf(RegionUs, u"news/3"));
    pair.Run();
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"news/3"));
}

TEST(Following, SwitchingFollowingOnBringsATypedPageAlongAsAsked)
{
    Pair pair;
    pair.Type(pair.Kr());
    pair.Click(pair.Us(), PageOf(RegionUs, u"news/1"));
    pair.Run();
    pair.SetFollowing(false, pair.Us());
    pair.SetFollowing(true, pair.Us());
    pair.Run();
    EXPECT_EQ(pair.Kr().url, PageOf(RegionKr, u"news/1"));
}

TEST(Following, APageRewritingItsOwnAddressIsFollowedOnceASecondAndIsNoLoop)
{
    Pair pair;
    pair.Click(pair.Us(), PageOf(RegionUs, u"app/"));
    pair.Run();
    const int sent = pair.navigationsSent;
    for (int i = 1; i <= 30; ++i) {
        pair.MoveByPage(pair.Us(), PageOf(RegionUs, u"app/#slide-" + std::u16string(1, char16_t(u'a' + i % 26))));
        pair.Advance(100ms);
    }
    pair.Run();
    EXPECT_EQ(pair.Kr().url, kTable.TranslateUrl(pair.Us().url, RegionUs)) << "the latest address was not followed";
    EXPECT_LE(pair.Kr().history.size(), 2u);
    EXPECT_FALSE(pair.Engine().IsChainStopped());
    EXPECT_TRUE(pair.Notices().empty());
    EXPECT_EQ(pair.navigationsSent, sent);
    EXPECT_TRUE(pair.Engine().OwesNothing());
}

// One click in each view, a moment apart, while the engine hears of each a
// little later: the later click wins in both.
TEST(Following, TwoClicksInTheTwoViewsAMomentApartEndOnTheLaterOne)
{
    for (const int apart : {1, 20, 80, 120, 180}) {
        for (const int delay : {0, 5, 30, 100, 250}) {
            for (const bool usFirst : {false, true}) {
                for (const bool secondLate : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << apart << " ms apart, the " << (secondLate ? "second" : "first") << " view's events "
                                 << delay << " ms late, " << (usFirst ? "US" : "Korean") << " first");
                    Pair pair;
                    pair.latency = [](const Pair::View& view) { return view.region == RegionKr ? 90ms : 60ms; };
                    Pair::View& first = usFirst ? pair.Us() : pair.Kr();
                    Pair::View& second = pair.Other(first);
                    // Either click's events may reach the engine after the other's,
                    // even after the engine has sent its view elsewhere.
                    Pair::View& late = secondLate ? second : first;
                    pair.deliveryDelay = [&late, delay](const Pair::View& view) {
                        return &view == &late ? Duration(delay) : 0ms;
                    };
                    pair.Click(first, PageOf(first.region, u"news/1"));
                    pair.Advance(Duration(apart));
                    pair.Click(second, PageOf(second.region, u"news/2"));
                    pair.Run();
                    EXPECT_EQ(second.url, PageOf(second.region, u"news/2"));
                    EXPECT_EQ(first.url, PageOf(first.region, u"news/2"));
                    EXPECT_TRUE(pair.Engine().OwesNothing());
                }
            }
        }
    }
}

// Random interleavings: clicks, forms that send data, Back and Forward, moves
// and typing in either view at random times, loads with random latencies,
// events that reach the engine late, redirects in one edition or both,
// failures in one edition or both, pages that send themselves on. Once
// everything has settled the view the user acted in last shows what the
// user asked for and the other its counterpart (unless the loop guard
// stopped a chain or typed text kept it), pages that sent themselves on
// caused a bounded number of navigations, no typed page was sent away, and
// nothing is owed.
TEST(FollowingProperty, QuiescentPairsCorrespondToTheLastUserAction)
{
    const std::u16string pages[] = {u"news/1", u"news/2?q=1#f", u"missing", u"away", u"ping-a",    u"ping-b",
                                    u"app/",   u"news/3",       u"moved",   u"gone", u"moved-both"};
    std::mt19937 random(20261218);
    for (int run = 0; run < 3000; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        Pair pair;
        const int krSlow = static_cast<int>(random() % 3);
        pair.latency = [&random, krSlow](const Pair::View& view) {
            const int base = view.region == RegionKr ? 20 * (1 + krSlow * krSlow * 10) : 20;
            return Duration(base + static_cast<int>(random() % 200));
        };
        const int lateBy = run % 3 == 0 ? 0 : static_cast<int>(random() % 40);
        pair.deliveryDelay = [&random, lateBy](const Pair::View&) {
            return Duration(lateBy ? static_cast<int>(random() % lateBy) : 0);
        };
        bool typed = false;
        const int actions = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < actions; ++i) {
            Pair::View& view = random() % 2 ? pair.Kr() : pair.Us();
            const std::u16string& page = pages[random() % std::size(pages)];
            const unsigned kind = random() % 8;
            if (kind == 0 && view.url.find(u"/app/") != std::u16string::npos && view.load == 0) {
                pair.MoveByUser(view, PageOf(view.region, u"app/route-" + std::u16string(1, u'1' + char16_t(i))),
                                random() % 2);
            } else if (kind == 1 && view.CanStep(-1)) {
                pair.Step(view, -1);
            } else if (kind == 2 && view.CanStep(+1)) {
                pair.Step(view, +1);
            } else if (kind == 3 && run % 4 == 1) {
                pair.Type(view);
                typed = true;
            } else if (kind == 4 && run % 3 == 2) {
                pair.SubmitForm(view, PageOf(view.region, page));
            } else {
                pair.Click(view, PageOf(view.region, page));
            }
            // Two actions at the same moment have no later one.
            pair.Advance(Duration(1 + random() % 700));
        }
        pair.Run(120s);
        ASSERT_TRUE(pair.Quiet()) << "pages kept sending each other on";
        EXPECT_TRUE(pair.Engine().OwesNothing());
        EXPECT_LE(pair.pageStartedFollowsSinceUser, static_cast<int>(site::FollowingEngine::kLoopLimit));
        EXPECT_EQ(pair.followsIntoTypedPages, 0);
        if (lateBy == 0) {
            EXPECT_EQ(pair.userFollowsIntoLastUserView, 0) << "the last click was undone";
        }
        if (pair.userActions() == 0 || typed || pair.Engine().IsChainStopped())
            continue;

        Pair::View& last = pair.lastUserView() == 1 ? pair.Kr() : pair.Us();
        const Pair::View& other = pair.Other(last);
        const Answer asked = Serve(pair.lastUserUrl());
        // A file leaves the view on the page it showed.
        if (!asked.sendsOnTo && !asked.file) {
            EXPECT_EQ(last.url, asked.finalUrl) << "the last user action was undone";
        }
        const Answer shown = Serve(last.url);
        if (kTable.IsInEdition(last.url, last.region) && shown.status < 400) {
            EXPECT_EQ(other.url, Serve(kTable.TranslateUrl(last.url, last.region)).finalUrl)
                << "last " << std::string(last.url.begin(), last.url.end());
        }
    }
}

// Over pages both editions have, whatever the user does in either view and
// however late the engine hears of it, the two histories stay alike: the
// same number of steps back and forward, each entry the other's counterpart.
TEST(FollowingProperty, HistoriesOfPagesBothEditionsHaveStayAlike)
{
    const std::u16string pages[] = {u"news/1", u"news/2", u"news/3", u"app/", u"guide/"};
    std::mt19937 random(20261219);
    for (int run = 0; run < 400; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        Pair pair;
        pair.latency = [&random](const Pair::View&) { return Duration(20 + static_cast<int>(random() % 150)); };
        const int lateBy = static_cast<int>(random() % 30);
        pair.deliveryDelay = [&random, lateBy](const Pair::View&) {
            return Duration(lateBy ? static_cast<int>(random() % lateBy) : 0);
        };
        const int actions = 1 + static_cast<int>(random() % 10);
        for (int i = 0; i < actions; ++i) {
            Pair::View& view = random() % 2 ? pair.Kr() : pair.Us();
            const unsigned kind = random() % 4;
            if (kind == 1 && view.CanStep(-1))
                pair.Step(view, -1);
            else if (kind == 2 && view.CanStep(+1))
                pair.Step(view, +1);
            else
                pair.Click(view, PageOf(view.region, pages[random() % std::size(pages)]));
            // Each action once the pair has settled: quick actions may
            // leave entries behind that the other view never had.
            pair.Run();
        }
        EXPECT_TRUE(pair.Engine().OwesNothing());
        ASSERT_EQ(pair.Kr().BackDepth(), pair.Us().BackDepth());
        ASSERT_EQ(pair.Kr().ForwardDepth(), pair.Us().ForwardDepth());
        for (std::size_t i = 0; i < pair.Kr().history.size(); ++i)
            EXPECT_EQ(kTable.TranslateUrl(pair.Kr().history[i].url, RegionKr), pair.Us().history[i].url) << i;
    }
}

} // namespace
