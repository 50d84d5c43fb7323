/*
 * Feeds completed navigations of fake views to MirrorNavigation and checks which navigations it
 * issues and what becomes of the two hold flags. A success on a site page with both holds clear
 * sends the counterpart to the translated page and sets both holds; the next completion, normally
 * the counterpart's own, then only clears them. The tests set a browser's source, make the call,
 * and read the result from the browsers' navigation lists and the shared PairingState. Fixed
 * sequences come first, then the two start-up orders, then random interleavings.
 */
#include "MirrorFakes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using site::RegionKr;
using site::RegionUs;

// The first two are the same page in both editions, so each is the exact translation of the other.
// The third has a Korean locale in its path but a foreign host.
const std::u16string kKrNews = u"https://kr.talvern.com/ko-kr/game/news/?page=2#top";
const std::u16string kUsNews = u"https://us.talvern.com/en-us/game/news/?page=2#top";
const std::u16string kOutside = u"https://elsewhere.test/ko-kr/";

// The usual pair: the Korean document first, the US document second, both
// browsers created, mirroring on.
class Mirroring : public testing::Test {
protected:
    // Order matters: a US view's counterpart is looked up in the first document, a Korean view's
    // in the second. The lists hold plain addresses, so the views must outlive their use.
    Mirroring() { documents.documents = {{&kr}, {&us}}; state.EnableMirroring(); }

    // Plays the end of a navigation. The URL travels through the browser's source, so it is set
    // before the call. The fakes only record a mirrored navigation and do not complete it, so a
    // test must play the echo itself. The view needs a browser, which is dereferenced here.
    void Complete(fakes::View& view, const std::u16string& url, bool success = true)
    {
        view.browser->source = url;
        const auto args = platform::MakeRef<fakes::Args>(success);
        site::MirrorNavigation(state, table, documents, view, view.browser.Get(), args.Get());
    }
    void Holds(bool expected) const
    {
        EXPECT_EQ(state.m_bHoldKr, expected);
        EXPECT_EQ(state.m_bHoldUs, expected);
    }

    const site::SiteTable table{{"kr.talvern.com", "us.talvern.com"}};
    site::PairingState state;
    fakes::View kr{RegionKr};
    fakes::View us{RegionUs};
    fakes::Documents documents;
};

TEST_F(Mirroring, KoreanPageIsMirroredOnceAndTheEchoOnlyReleasesTheHolds)
{
    Complete(kr, kKrNews);
    EXPECT_EQ(us.browser->navigations, std::vector{kUsNews});
    Holds(true);

    // The US view now reports the page it was sent to. Without the holds this would count as a new
    // page and go back to the Korean view, and the two would keep navigating each other.
    Complete(us, kUsNews);
    Holds(false);
    EXPECT_TRUE(kr.browser->navigations.empty());
    EXPECT_EQ(us.browser->navigations.size(), 1u);
}

TEST_F(Mirroring, UsPageIsMirroredIntoTheFirstDocument)
{
    Complete(us, kUsNews);
    EXPECT_EQ(kr.browser->navigations, std::vector{kKrNews});
    Holds(true);
}

TEST_F(Mirroring, FailuresAndMissingArgumentsReleaseHeldPairs)
{
    // The holds are set again before each call, because the call before has just cleared them. If
    // a failed echo left them set, the next real page would be taken for the echo and not
    // mirrored.
    for (fakes::View* view : {&kr, &us}) {
        state.m_bHoldKr = state.m_bHoldUs = true;
        Complete(*view, kKrNews, false);
        Holds(false);

        state.m_bHoldKr = state.m_bHoldUs = true;
        site::MirrorNavigation(state, table, documents, *view, view->browser.Get(), nullptr);
        Holds(false);

        state.m_bHoldKr = state.m_bHoldUs = true;
        const auto unreadable = platform::MakeRef<fakes::Args>(true, platform::HResult::Fail);
        site::MirrorNavigation(state, table, documents, *view, view->browser.Get(), unreadable.Get());
        Holds(false);
    }
    EXPECT_TRUE(kr.browser->navigations.empty());
    EXPECT_TRUE(us.browser->navigations.empty());
}

TEST_F(Mirroring, PagesOutsideTheSiteAndUnreadableUrlsChangeNothing)
{
    // Unlike a failure, a success elsewhere leaves the holds as they were, whether clear or set,
    // so both starting states are tried.
    for (const bool held : {false, true}) {
        state.m_bHoldKr = state.m_bHoldUs = held;
        Complete(kr, kOutside);
        Holds(held);
        kr.browser->sourceUnreadable = true;
        Complete(kr, kKrNews);
        // The browser is used again in the next round, where the outside page must be readable for
        // its own check to mean anything.
        kr.browser->sourceUnreadable = false;
        Holds(held);
    }
    EXPECT_TRUE(us.browser->navigations.empty());
}

TEST_F(Mirroring, KoreanViewOnAUsPageSetsTheHoldsWithoutNavigating)
{
    // Translating a US page from the Korean side changes nothing, so there is nowhere to navigate,
    // yet the holds are set. The next US completion is then taken as the echo, though it is a
    // different page.
    Complete(kr, kUsNews);
    EXPECT_TRUE(us.browser->navigations.empty());
    Holds(true);
    Complete(us, u"https://us.talvern.com/en-us/game/");
    Holds(false);
    EXPECT_TRUE(kr.browser->navigations.empty());
}

TEST_F(Mirroring, SecondCompletionBeforeTheEchoIsAbsorbedAndTheEchoComesBack)
{
    // The first completion sends the US view to the news and sets the holds. The second, on the
    // form page, finds them set, clears them and is not mirrored. The late US echo then looks like
    // a new page, so the Korean view is sent back to the news.
    Complete(kr, kKrNews);
    Complete(kr, u"https://kr.talvern.com/ko-kr/game/form/");
    Holds(false);
    Complete(us, kUsNews);
    EXPECT_EQ(kr.browser->navigations, std::vector{kKrNews});
    Holds(true);
}

TEST_F(Mirroring, LaterViewsOfTheUsDocumentMirrorToTheFirstDocument)
{
    fakes::View third{RegionUs};
    documents.documents[1].push_back(&third);
    Complete(third, kUsNews);
    EXPECT_EQ(kr.browser->navigations, std::vector{kKrNews});
    EXPECT_TRUE(us.browser->navigations.empty());
}

TEST_F(Mirroring, UsViewIsItsOwnCounterpartOnceTheKoreanDocumentIsClosed)
{
    // The counterpart is found by position, not by region: the US document is now the first, so
    // its view is sent to the Korean page itself.
    documents.documents = {{&us}};
    Complete(us, kUsNews);
    EXPECT_EQ(us.browser->navigations, std::vector{kKrNews});
}

TEST_F(Mirroring, MissingCounterpartOrBrowserMirrorsNothingAndKeepsTheHolds)
{
    documents.documents = {{&kr}};
    Complete(kr, kKrNews);
    Holds(false);

    // The second argument leaves the view without a browser. The holds must stay clear, since no
    // echo would come to release them.
    fakes::View creating{RegionUs, false};
    documents.documents = {{&kr}, {&creating}};
    Complete(kr, kKrNews);
    Holds(false);

    fakes::View koreanWithoutBrowser{RegionKr, false};
    documents.documents = {{&koreanWithoutBrowser}, {&us}};
    Complete(us, kUsNews);
    Holds(false);
    EXPECT_TRUE(us.browser->navigations.empty());
}

TEST_F(Mirroring, NothingHappensBeforeMirroringIsSwitchedOn)
{
    // Undoes the switch-on made by the fixture. The start-up hold covers the US side only, and
    // even a failure or missing arguments must not release it yet.
    state = {};
    state.HoldUsForStartup();
    Complete(kr, kKrNews);
    Complete(us, kUsNews, false);
    site::MirrorNavigation(state, table, documents, us, us.browser.Get(), nullptr);
    EXPECT_FALSE(state.m_bHoldKr);
    EXPECT_TRUE(state.m_bHoldUs);
    EXPECT_TRUE(kr.browser->navigations.empty());
    EXPECT_TRUE(us.browser->navigations.empty());
}

// The start-up schedule: timer 100 holds the US view and opens it, timer 101
// switches mirroring on; the US home page completes after its view opens.
TEST(StartupSequence, BothTimerOrders)
{
    const site::SiteTable table({"kr.talvern.com", "us.talvern.com"});
    struct Order {
        const char* name;
        bool enableFirst;
        bool koreanSentHome;
    };
    for (const Order order : {Order{"open US view, then enable", false, true},
                              Order{"enable, then open US view", true, false}}) {
        SCOPED_TRACE(order.name);
        site::PairingState state;
        fakes::View kr{RegionKr}, us{RegionUs};
        fakes::Documents documents;
        documents.documents = {{&kr}};
        auto complete = [&](fakes::View& view, const std::u16string& url) {
            view.browser->source = url;
            const auto args = platform::MakeRef<fakes::Args>(true);
            site::MirrorNavigation(state, table, documents, view, view.browser.Get(), args.Get());
        };

        complete(kr, table.m_strKrHomeUrl);
        if (order.enableFirst)
            state.EnableMirroring();
        state.HoldUsForStartup();
        documents.documents.push_back({&us});
        if (!order.enableFirst)
            state.EnableMirroring();
        // With the view opened first, switching on has already cleared the start-up hold, so this
        // page is mirrored and the Korean view is sent home. With mirroring on first, the hold is
        // still set, and this completion only releases it.
        complete(us, table.m_strUsHomeUrl);

        EXPECT_EQ(!kr.browser->navigations.empty(), order.koreanSentHome);
        // A mirrored home page leaves the pair held until the Korean echo.
        EXPECT_EQ(state.m_bHoldKr, order.koreanSentHome);
        EXPECT_EQ(state.m_bHoldUs, order.koreanSentHome);
        EXPECT_TRUE(state.m_bMirrorEnabled);
    }
}

// Random interleavings of completions in three views: every navigation the
// mirroring issues comes from one in-site success with both holds clear, goes
// to the counterpart, and carries the translated page.
TEST(MirroringProperty, EveryMirroredNavigationHasExactlyOneCause)
{
    const site::SiteTable table({"kr.talvern.com", "us.talvern.com"});
    const std::u16string urls[] = {kKrNews, kUsNews, kOutside, u"https://kr.talvern.com/ko-kr/game/",
                                   u"https://us.talvern.com/en-us/"};
    // A fixed seed and plain remainders give the same sequence on every run and library, so a
    // failure can be repeated.
    std::mt19937 random(20261218);

    for (int run = 0; run < 200; ++run) {
        site::PairingState state;
        fakes::View kr{RegionKr}, us{RegionUs}, third{RegionUs};
        fakes::Documents documents;
        documents.documents = {{&kr}, {&us, &third}};
        fakes::View* views[] = {&kr, &us, &third};

        for (int step = 0; step < 60; ++step) {
            // The first five steps run with mirroring off and must issue nothing.
            if (step == 5)
                state.EnableMirroring();
            fakes::View& view = *views[random() % 3];
            const bool success = random() % 4 != 0;
            view.browser->source = urls[random() % std::size(urls)];

            // Copied before the call, which changes the flags; the cause of a navigation must be
            // judged by the state it met.
            const site::PairingState before = state;
            std::size_t issuedBefore = 0;
            for (const fakes::View* v : views)
                issuedBefore += v->browser->navigations.size();

            const auto args = platform::MakeRef<fakes::Args>(success);
            site::MirrorNavigation(state, table, documents, view, view.browser.Get(), args.Get());

            std::size_t issued = 0;
            for (const fakes::View* v : views)
                issued += v->browser->navigations.size();
            ASSERT_LE(issued - issuedBefore, 1u);
            // Only issued navigations are examined; a missing one is left to the fixed sequences
            // above.
            if (issued == issuedBefore)
                continue;

            ASSERT_TRUE(success && before.m_bMirrorEnabled && table.IsInSite(view.browser->source));
            ASSERT_FALSE(before.m_bHoldKr || before.m_bHoldUs) << "mirrored back while held";
            ASSERT_TRUE(state.m_bHoldKr && state.m_bHoldUs);
            // Both US views answer to the Korean one, but a Korean page goes to the first US view
            // only, not to the third view.
            fakes::View& counterpart = view.region == RegionKr ? us : kr;
            ASSERT_FALSE(counterpart.browser->navigations.empty());
            EXPECT_EQ(counterpart.browser->navigations.back(), table.TranslateUrl(view.browser->source, view.region));
        }
    }
}

} // namespace
