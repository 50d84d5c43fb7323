// Following in the running application, on the real WebKit, against the test
// site's following pages: pages that send each other on, a slow Korean
// edition under quick clicks, a redirect out of the root, a share link, a
// self-refreshing page, a single-page route with Back, a history-mode
// router's routes with Back, a fragment move, a web process that dies while
// a followed page loads, and a US view left alone. Judged by the site's request log and the pages' own reports.
#include "browser/TALVERNView.h"
#include "res/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/TALVERNApp.h"
#include "tests/faults/EngineProcesses.h"
#include "tests/support/AppUnderTest.h"

#include <gtest/gtest.h>
#include <wx/webview.h>

#include <signal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace app_test;
using testing_support::RunUntil;

constexpr auto kQuiet = 2s;
const std::string kPages = "game/following/";

std::string Kr(const std::string& page)
{
    return KrUrl("/ko-kr/" + kPages + page);
}

std::string Us(const std::string& page)
{
    return UsUrl("/en-us/" + kPages + page);
}

// Waits until the site has heard nothing for a while.
void WaitUntilQuiet()
{
    std::size_t seen = Site().Requests().size();
    auto lastChange = std::chrono::steady_clock::now();
    RunUntil(
        [&] {
            const std::size_t now = Site().Requests().size();
            if (now != seen) {
                seen = now;
                lastChange = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - lastChange >= kQuiet;
        },
        60s);
}

// The answers on `host` whose path starts with `prefix`, in order.
std::vector<std::string> RequestsTo(const std::string& host, const std::string& prefix)
{
    std::vector<std::string> paths;
    for (const testing_support::SiteRequest& request : Site().Requests())
        if (request.host == host && request.path.starts_with(prefix))
            paths.push_back(request.path);
    return paths;
}

// What the page at `host` reported, in order, without the reports' numbers.
std::vector<std::string> ReportsFrom(const std::string& host, const std::string& locale)
{
    std::vector<std::string> reports;
    for (std::string path : RequestsTo(host, "/" + locale + "/" + kPages + "report?"))
        reports.push_back(path.substr(path.find('?') + 1, path.rfind("&n=") - path.find('?') - 1));
    return reports;
}

std::string KrPath(const std::string& page)
{
    return "/ko-kr/" + kPages + page;
}

std::string UsPath(const std::string& page)
{
    return "/en-us/" + kPages + page;
}

class Following : public FollowingPair {
protected:
    // The site has heard nothing for a while, too: the pages of the test
    // before may still be asking for theirs.
    void SetUp() override
    {
        FollowingPair::SetUp();
        if (HasFatalFailure())
            return;
        WaitUntilQuiet();
        ASSERT_TRUE(NothingOwed());
        Site().ClearRequests();
    }

    // Both views show `page` of their edition and load nothing.
    void ExpectPair(const std::string& page)
    {
        EXPECT_TRUE(WaitForPage(*m_kr, Kr(page)));
        EXPECT_TRUE(WaitForPage(*m_us, Us(page)));
    }
};

TEST_F(Following, PagesSendingEachOtherOnAreFollowedOnlyAFewTimes)
{
    for (const std::string kind : {"script", "meta"}) {
        SCOPED_TRACE(kind);
        Site().ClearRequests();
        ClickTo(*m_kr, Kr("ping/" + kind + "/a"));
        WaitUntilQuiet();
        const auto kr = RequestsTo(Site().Hosts().kr, KrPath("ping/"));
        const auto us = RequestsTo(Site().Hosts().us, UsPath("ping/"));
        std::cout << kind << " ping-pong: " << kr.size() << " Korean and " << us.size() << " US requests\n";
        // The click, then at most four hops of each page before the guard stops.
        EXPECT_LE(kr.size(), 6u);
        EXPECT_LE(us.size(), 6u);
        EXPECT_TRUE(wxGetApp().m_pairing.m_engine.IsChainStopped());
        EXPECT_TRUE(NothingOwed());

        // The next click is followed again.
        ClickTo(*m_us, UsUrl("/en-us/game/news/"));
        EXPECT_TRUE(WaitForPage(*m_kr, KrUrl("/ko-kr/game/news/")));
        EXPECT_FALSE(wxGetApp().m_pairing.m_engine.IsChainStopped());
        WaitUntilQuiet();
    }
}

TEST_F(Following, TheLastOfQuickClicksWinsInBothViewsWhileTheKoreanEditionIsSlow)
{
    for (const int clicks : {2, 5}) {
        SCOPED_TRACE(clicks);
        ClickTo(*m_us, Us("list/?krms=3000"));
        ExpectPair("list/?krms=3000");
        Site().ClearRequests();
        for (int n = 1; n <= clicks; ++n) {
            const std::string page = "slow/" + std::to_string(n) + "?krms=3000";
            ClickTo(*m_us, Us(page));
            // The next click comes once the US page is in and its slow
            // Korean counterpart is on its way.
            ASSERT_TRUE(RunUntil(
                [&] {
                    return CountRequests(Site().Hosts().us, UsPath(page)) == 1 &&
                           CountArrivals(Site().Hosts().kr, KrPath(page)) == 1;
                },
                kLoadTimeout))
                << "the US page, or the Korean one's request, did not come";
        }
        const std::string last = "slow/" + std::to_string(clicks) + "?krms=3000";
        ExpectPair(last);
        WaitUntilQuiet();
        EXPECT_EQ(SourceOf(*m_us), Us(last));
        EXPECT_EQ(SourceOf(*m_kr), Kr(last));
        // No US page asked for twice: the US view was never sent back.
        const auto us = RequestsTo(Site().Hosts().us, UsPath("slow/"));
        EXPECT_EQ(us.size(), static_cast<std::size_t>(clicks)) << testing::PrintToString(us);
        EXPECT_EQ(CountRequests(Site().Hosts().kr, KrPath(last)), 1u);
        EXPECT_TRUE(NothingOwed());
    }
}

TEST_F(Following, AFollowedPageRedirectedOutOfTheRootOwesNothingAndTheNextClickIsFollowed)
{
    ClickTo(*m_us, Us("away/"));
    EXPECT_TRUE(WaitForPage(*m_kr, KrUrl("/en-us/" + kPages + "landed/")));
    EXPECT_TRUE(RunUntil(NothingOwed, kLoadTimeout));
    ClickTo(*m_us, UsUrl("/en-us/game/news/1?tab=a"));
    EXPECT_TRUE(WaitForPage(*m_kr, KrUrl("/ko-kr/game/news/1?tab=a")));
}

TEST_F(Following, AShareLinkToAnotherSiteIsNotFollowedWhateverItsQueryCarries)
{
    ClickTo(*m_us, Us("share/"));
    ExpectPair("share/");
    Site().ClearRequests();
    ASSERT_TRUE(Click(*m_us, "share"));
    const std::string shared = "/en-us/" + kPages + "shared";
    ASSERT_TRUE(RunUntil([&] { return SourceOf(*m_us).starts_with(KrUrl(shared)); }, kLoadTimeout));
    WaitUntilQuiet();
    EXPECT_EQ(SourceOf(*m_kr), Kr("share/"));
    EXPECT_EQ(RequestsTo(Site().Hosts().kr, shared).size(), 1u) << "the Korean view was sent to the other site";
}

TEST_F(Following, ASelfRefreshingPageDoesNotReloadItsCounterpart)
{
    ClickTo(*m_us, Us("refresh/"));
    ExpectPair("refresh/");
    EXPECT_TRUE(RunUntil([] { return CountRequests(Site().Hosts().us, UsPath("refresh/")) >= 3; }, kLoadTimeout));
    EXPECT_EQ(CountRequests(Site().Hosts().kr, KrPath("refresh/")), 1u);
    ClickTo(*m_us, UsUrl("/en-us/game/news/"));
    EXPECT_TRUE(WaitForPage(*m_kr, KrUrl("/ko-kr/game/news/")));
}

TEST_F(Following, ASinglePageRouteAndBackAreFollowedWithinTheDocument)
{
    ClickTo(*m_us, Us("spa/"));
    ExpectPair("spa/");
    ASSERT_TRUE(RunUntil([&] { return ReportsFrom(Site().Hosts().kr, "ko-kr").size() == 1; }, kLoadTimeout));
    ASSERT_TRUE(Click(*m_us, "route-1"));
    ASSERT_TRUE(RunUntil([&] { return SourceOf(*m_kr) == Kr("spa/route-1"); }, kLoadTimeout));
    ASSERT_TRUE(Click(*m_us, "route-2"));
    ASSERT_TRUE(RunUntil([&] { return SourceOf(*m_kr) == Kr("spa/route-2"); }, kLoadTimeout));
    m_us->OnGoBack();
    ASSERT_TRUE(RunUntil([&] { return SourceOf(*m_kr) == Kr("spa/route-1"); }, kLoadTimeout));
    WaitUntilQuiet();
    EXPECT_EQ(SourceOf(*m_us), Us("spa/route-1"));
    // The Korean page rendered each route itself, in the one document it loaded.
    EXPECT_EQ(ReportsFrom(Site().Hosts().kr, "ko-kr"),
              (std::vector<std::string>{"spa=start", "spa=route-1", "spa=route-2", "spa=route-1"}));
    EXPECT_EQ(RequestsTo(Site().Hosts().kr, KrPath("spa/")).size(), 1u);
    EXPECT_TRUE(NothingOwed());
}

TEST_F(Following, AFragmentMoveIsFollowedAsAMove)
{
    ClickTo(*m_us, Us("fragment/"));
    ExpectPair("fragment/");
    ASSERT_TRUE(Click(*m_us, "to-part"));
    ASSERT_TRUE(RunUntil([&] { return SourceOf(*m_kr) == Kr("fragment/#part"); }, kLoadTimeout));
    EXPECT_TRUE(
        RunUntil([&] { return RunScript(*m_kr, "location.hash + (scrollY > 1000)") == "#parttrue"; }, kLoadTimeout))
        << "the Korean page is not at the part";
    WaitUntilQuiet();
    EXPECT_EQ(RequestsTo(Site().Hosts().kr, KrPath("fragment/")).size(), 1u);
    EXPECT_TRUE(NothingOwed());
}

TEST_F(Following, ARoutersCounterpartIsMovedWithItsOwnStateForEachRoute)
{
    ClickTo(*m_us, Us("router/"));
    ExpectPair("router/");
    // The Korean router's last render: the route its state named, and the
    // one its address shows.
    const auto renderedInKorean = [&](const std::string& route) {
        return RunUntil(
            [&] {
                const std::vector<std::string> reports = ReportsFrom(Site().Hosts().kr, "ko-kr");
                return !reports.empty() && reports.back() == "router=" + route + "/" + route;
            },
            kLoadTimeout);
    };
    ASSERT_TRUE(renderedInKorean("start"));
    for (const std::string route : {"view-1", "view-2"}) {
        ASSERT_TRUE(Click(*m_us, route));
        ASSERT_TRUE(RunUntil([&] { return SourceOf(*m_kr) == Kr("router/" + route); }, kLoadTimeout));
        EXPECT_TRUE(renderedInKorean(route));
    }
    m_us->OnGoBack();
    ASSERT_TRUE(RunUntil([&] { return SourceOf(*m_kr) == Kr("router/view-1"); }, kLoadTimeout));
    EXPECT_TRUE(renderedInKorean("view-1"));
    WaitUntilQuiet();
    EXPECT_EQ(SourceOf(*m_us), Us("router/view-1"));
    // Each render named the route it was at, in the one document loaded.
    for (const std::string& report : ReportsFrom(Site().Hosts().kr, "ko-kr")) {
        const std::string rendered = report.substr(report.find('=') + 1);
        EXPECT_EQ(rendered.substr(0, rendered.find('/')), rendered.substr(rendered.find('/') + 1)) << report;
    }
    EXPECT_EQ(RequestsTo(Site().Hosts().kr, KrPath("router/")).size(), 1u);
    EXPECT_TRUE(NothingOwed());
}

TEST_F(Following, AWebProcessThatDiesWhileAFollowedPageLoadsComesBackOnThatPage)
{
    const pid_t koreanProcess = faults::WebProcessOf(*m_kr);
    ASSERT_GT(koreanProcess, 0);
    ClickTo(*m_us, UsUrl("/en-us/game/news/2?tab=a"));
    ASSERT_TRUE(WaitForPage(*m_kr, KrUrl("/ko-kr/game/news/2?tab=a")));
    // The US page commits at once; its Korean counterpart answers late.
    ClickTo(*m_us, Us("slow/1?krms=3000"));
    ASSERT_TRUE(
        RunUntil([&] { return CountRequests(Site().Hosts().kr, KrPath("slow/1?krms=3000")) == 1; }, kLoadTimeout));
    ASSERT_EQ(::kill(koreanProcess, SIGKILL), 0);
    // Asked for again, in a new web process.
    EXPECT_TRUE(
        RunUntil([&] { return CountRequests(Site().Hosts().kr, KrPath("slow/1?krms=3000")) == 2; }, kLoadTimeout));
    EXPECT_TRUE(WaitForPage(*m_kr, Kr("slow/1?krms=3000")));
    EXPECT_TRUE(
        RunUntil([&] { return RunScript(*m_kr, "document.body.dataset.page") == "following-slow-1"; }, kLoadTimeout));
    EXPECT_TRUE(RunUntil(NothingOwed, kLoadTimeout));
    EXPECT_EQ(SourceOf(*m_us), Us("slow/1?krms=3000"));
}

// Last: it closes the pair. A US view alone is nobody's counterpart.
TEST_F(Following, ALoneUsViewIsNotItsOwnCounterpart)
{
    ASSERT_TRUE(wxDocManager::GetDocumentManager()->CloseDocuments(true));
    ASSERT_TRUE(RunUntil([] { return Documents().empty(); }, kLoadTimeout));
    wxCommandEvent newDocument(wxEVT_MENU, res::ID_FILE_NEW);
    MainFrame().ProcessWindowEvent(newDocument);
    ASSERT_TRUE(
        RunUntil([] { return Documents().size() == 1 && ViewOf(Documents()[0]) && ViewOf(Documents()[0])->Browser(); },
                 kLoadTimeout));
    CTALVERNView& us = *ViewOf(Documents()[0]);
    ASSERT_EQ(us.m_nRegion, site::RegionUs);
    ASSERT_TRUE(WaitForPage(us, UsUrl("/en-us/game/")));
    ClickTo(us, UsUrl("/en-us/game/news/"));
    ASSERT_TRUE(WaitForPage(us, UsUrl("/en-us/game/news/")));
    WaitUntilQuiet();
    EXPECT_EQ(SourceOf(us), UsUrl("/en-us/game/news/"));
    EXPECT_TRUE(RequestsTo(Site().Hosts().kr, "/").empty());
}

} // namespace
