// The entry points the views call, over the pair of views: which view is
// whose counterpart, the views' events and completions turned into the
// engine's, and its commands carried out on the views.
#include "MirrorFakes.h"

#include <gtest/gtest.h>

namespace {

using site::NavigationCause;
using site::RegionKr;
using site::RegionUs;
using site::ViewEvent;

// One page in both editions, with a query and a fragment, so that a translation losing either one
// shows up in the comparisons.
const std::u16string kKrNews = u"https://kr.talvern.com/ko-kr/game/news/?page=2#top";
const std::u16string kUsNews = u"https://us.talvern.com/en-us/game/news/?page=2#top";

// The usual pair: the Korean view opened first, the US view second, both
// browsers created, following on.
class Mirroring : public testing::Test {
protected:
    // Following is off in a new PairingState, and without this call the loads in these tests would
    // move nothing.
    Mirroring() { state.EnableMirroring(); }

    void Event(fakes::View& view, ViewEvent::Kind kind, const std::u16string& url = {},
               NavigationCause cause = NavigationCause::User, int status = 200)
    {
        const ViewEvent event{.kind = kind, .url = url, .cause = cause, .httpStatus = status};
        site::FollowNavigationEvent(state, table, views, view, event);
    }
    // A load of the view's own: started, committed and completed.
    void Load(fakes::View& view, const std::u16string& url, NavigationCause cause = NavigationCause::User,
              bool success = true)
    {
        // The order matters: the counterpart is sent off when a load starts, and the commit and
        // the completion then settle the outcome. A failed load still commits, with status 404,
        // before it completes as Failed.
        Event(view, ViewEvent::Kind::Starting, url, cause);
        Event(view, ViewEvent::Kind::Committed, url, cause, success ? 200 : 404);
        Complete(view, success);
    }
    void UserCommandIn(fakes::View& view) { site::UserCommandIn(state, table, views, view); }
    void Complete(fakes::View& view, bool success)
    {
        site::MirrorNavigation(state, table, views, view,
                               {.kind = success ? site::CompletionKind::Succeeded : site::CompletionKind::Failed});
    }

    const site::SiteTable table{{"kr.talvern.com", "us.talvern.com"}};
    site::PairingState state;
    fakes::View kr{RegionKr};
    fakes::View us{RegionUs};
    // Declared after kr and us because it is built from their addresses, and members are
    // initialised in the order of declaration.
    fakes::Views views{&kr, &us};
};

TEST_F(Mirroring, EitherEditionIsFollowedIntoTheOtherDocumentAndTheEchoIsAbsorbed)
{
    // The Korean load sends the US view to the same page. The US view's own load, caused by the
    // program, is the echo of that command: it must not send the Korean view anywhere, and it
    // settles what the engine was still waiting for. Only then does a user's load in the US view
    // travel the other way.
    Load(kr, kKrNews);
    EXPECT_EQ(us.navigations, std::vector{kUsNews});
    Load(us, kUsNews, NavigationCause::Program);
    EXPECT_TRUE(kr.navigations.empty());
    EXPECT_TRUE(state.m_engine.OwesNothing());

    Load(us, u"https://us.talvern.com/en-us/game/");
    EXPECT_EQ(kr.navigations, std::vector<std::u16string>{u"https://kr.talvern.com/ko-kr/game/"});
}

// The counterpart of a page that fails was sent as its load began, and stays.
TEST_F(Mirroring, AFailureIsReportedAndAPageOutsideTheSiteIsNotFollowed)
{
    // The US page fails, but the Korean view was already sent to its counterpart, and the second
    // line plays that echo. The third load carries a site URL in its query only, so it counts as
    // outside the site. That leaves one navigation and two notices, in this order.
    Load(us, u"https://us.talvern.com/en-us/game/kr-only/", NavigationCause::User, false);
    Load(kr, u"https://kr.talvern.com/ko-kr/game/kr-only/", NavigationCause::Program);
    Load(us, u"https://other.test/share?u=" + kUsNews);
    EXPECT_EQ(kr.navigations, std::vector<std::u16string>{u"https://kr.talvern.com/ko-kr/game/kr-only/"});
    ASSERT_EQ(views.notices.size(), 2u);
    EXPECT_EQ(views.notices[0],
              (site::FollowingNotice{.edition = RegionUs, .reason = site::NotFollowedReason::PageFailed}));
    EXPECT_EQ(views.notices[1].reason, site::NotFollowedReason::OutsideSite);
}

TEST_F(Mirroring, AKoreanViewOnAUsPageIsNotFollowed)
{
    // The view's edition decides, not the URL alone: a US address in the Korean view has no
    // translation to follow.
    Load(kr, kUsNews);
    EXPECT_TRUE(us.navigations.empty());
}

TEST_F(Mirroring, MovesWithinTheDocumentReachTheCounterpartAsMoves)
{
    // Both views must be on corresponding pages before the move, so the second load plays the echo
    // of the first.
    Load(us, u"https://us.talvern.com/en-us/game/app/");
    Load(kr, u"https://kr.talvern.com/ko-kr/game/app/", NavigationCause::Program);
    Event(us, ViewEvent::Kind::UserInput);
    // Built by hand because the Event helper has no parameter for addsHistoryEntry, which has to
    // reach the counterpart's move unchanged.
    const ViewEvent moved{.kind = ViewEvent::Kind::SameDocument,
                          .url = u"https://us.talvern.com/en-us/game/app/route",
                          .addsHistoryEntry = true};
    site::FollowNavigationEvent(state, table, views, us, moved);
    EXPECT_EQ(kr.moves,
              (std::vector<std::pair<std::u16string, bool>>{{u"https://kr.talvern.com/ko-kr/game/app/route", true}}));
}

// Back in one view steps the other back where its history has the page, and
// sends it there where it has not.
TEST_F(Mirroring, AStepThroughTheHistoryIsAStepInTheCounterpartWhereItCanBe)
{
    // Both rounds run on the same state, so the fake's records are cleared first and the round
    // ends with both views on the game page, ready for another step back.
    for (const bool counterpartHasIt : {true, false}) {
        SCOPED_TRACE(counterpartHasIt);
        kr.steps.clear();
        kr.navigations.clear();
        kr.historyMatches = counterpartHasIt;
        // An offset of -1 is one step back. The Starting event below carries the same offset, so
        // the step is recognised before the commit arrives.
        const ViewEvent back{.kind = ViewEvent::Kind::Committed,
                             .url = kUsNews,
                             .cause = NavigationCause::Program,
                             .httpStatus = 200,
                             .historyOffset = -1};
        UserCommandIn(us);
        site::FollowNavigationEvent(state, table, views, us,
                                    {.kind = ViewEvent::Kind::Starting,
                                     .url = kUsNews,
                                     .cause = NavigationCause::Program,
                                     .historyOffset = -1});
        site::FollowNavigationEvent(state, table, views, us, back);
        EXPECT_EQ(kr.steps, (std::vector<std::pair<int, std::u16string>>{{-1, kKrNews}}));
        // The step is attempted in both rounds. When the history matches, nothing more is sent;
        // when it does not, exactly one ordinary navigation replaces it.
        EXPECT_EQ(kr.navigations.size(), counterpartHasIt ? 0u : 1u);
        // The Korean view finishes before the US load completes, so the echo is absorbed while the
        // step that caused it is still under way.
        Load(kr, kKrNews, NavigationCause::Program);
        Complete(us, true);
        Load(us, u"https://us.talvern.com/en-us/game/");
        Load(kr, u"https://kr.talvern.com/ko-kr/game/", NavigationCause::Program);
    }
}

TEST_F(Mirroring, TheFirstOpenedViewOfAnEditionStandsForItUntilItCloses)
{
    // A second US view, added behind us in the pair. Its first page, a user's load, a user command
    // and even switching following on from it must all leave the Korean view alone.
    fakes::View later{RegionUs};
    views.pair.Add(later);
    site::OweFirstPage(state, later);
    Load(later, u"https://us.talvern.com/en-us/game/", NavigationCause::Program);
    Load(later, kUsNews);
    UserCommandIn(later);
    site::SetFollowing(state, table, views, true, &later);
    EXPECT_TRUE(kr.navigations.empty()) << "a further US tab moved the Korean one";
    EXPECT_FALSE(site::IsPaired(views, later));

    Load(kr, u"https://kr.talvern.com/ko-kr/game/");
    EXPECT_EQ(us.navigations, std::vector<std::u16string>{u"https://us.talvern.com/en-us/game/"});
    EXPECT_TRUE(later.navigations.empty());
    // Plays the echo of the Korean load, so that nothing is owed by the view that is about to be
    // removed.
    Load(us, u"https://us.talvern.com/en-us/game/", NavigationCause::Program);

    // Only the pair forgets the view; the object lives on in the fixture. Since later was added
    // next, it now stands for the US edition and receives the Korean view's next page.
    views.pair.Remove(us);
    Load(kr, u"https://kr.talvern.com/ko-kr/game/news/3");
    EXPECT_EQ(later.navigations, std::vector<std::u16string>{u"https://us.talvern.com/en-us/game/news/3"})
        << "the next US view takes the closed one's place";
}

TEST_F(Mirroring, AViewWithoutACounterpartOfTheOtherEditionFollowsNothing)
{
    // With only a US view in the directory, a lookup that fell back to whichever view is there
    // would send the view to its own page.
    const fakes::Views usOnly{&us};
    site::FollowNavigationEvent(state, table, usOnly, us, {.kind = ViewEvent::Kind::Starting, .url = kUsNews});
    site::FollowNavigationEvent(state, table, usOnly, us,
                                {.kind = ViewEvent::Kind::Committed, .url = kUsNews, .httpStatus = 200});
    site::MirrorNavigation(state, table, usOnly, us, {});
    EXPECT_TRUE(us.navigations.empty()) << "the US view was its own counterpart";

    // This view is in the pair but its browser is not created yet, so it must be passed over
    // without a command and without a notice.
    fakes::View creating{RegionUs, false};
    const fakes::Views withoutBrowser{&kr, &creating};
    site::FollowNavigationEvent(state, table, withoutBrowser, kr, {.kind = ViewEvent::Kind::Starting, .url = kKrNews});
    site::MirrorNavigation(state, table, withoutBrowser, kr, {});
    EXPECT_TRUE(creating.navigations.empty());
    EXPECT_TRUE(usOnly.notices.empty());
    EXPECT_TRUE(withoutBrowser.notices.empty());
}

// The start-up schedule: timer 100 opens the US view, timer 101 switches
// following on; each view's home page, the one it opens on by itself, is
// followed by nobody, however late it comes.
TEST(StartupSequence, BothTimerOrders)
{
    const site::SiteTable table({"kr.talvern.com", "us.talvern.com"});
    struct Order {
        const char* name;
        bool enableFirst;
    };
    for (const Order order : {Order{"open US view, then enable", false}, Order{"enable, then open US view", true}}) {
        SCOPED_TRACE(order.name);
        site::PairingState state;
        fakes::View kr{RegionKr}, us{RegionUs};
        fakes::Views views{&kr};
        auto load = [&](fakes::View& view, const std::u16string& url) {
            // The debt is recorded before the load starts, since it is what marks the coming page
            // as the view's own first page and not one to follow.
            site::OweFirstPage(state, view);
            for (const auto kind : {ViewEvent::Kind::Starting, ViewEvent::Kind::Committed}) {
                const ViewEvent event{.kind = kind, .url = url, .cause = NavigationCause::Program, .httpStatus = 200};
                site::FollowNavigationEvent(state, table, views, view, event);
            }
            site::MirrorNavigation(state, table, views, view, {});
        };

        // The Korean home page loads while following is still off. In both orders following is on
        // by the time the US home page loads, so only the debt of the first page keeps that load
        // from moving the Korean view.
        load(kr, table.m_strKrHomeUrl);
        if (order.enableFirst)
            state.EnableMirroring();
        views.pair.Add(us);
        if (!order.enableFirst)
            state.EnableMirroring();
        load(us, table.m_strUsHomeUrl);

        // The Korean view shows its home page already.
        EXPECT_TRUE(kr.navigations.empty());
        // A debt left over here would swallow the first real navigation that follows.
        EXPECT_TRUE(state.m_engine.OwesNothing());
        EXPECT_TRUE(state.m_bMirrorEnabled);
    }
}

} // namespace
