// Documents closed at awkward moments of the running application: the US
// document while its browser is still being created by the start-up
// schedule, and the Korean document while a mirrored navigation is loading
// in it. Nothing of a closed view is touched afterwards and the other view
// goes on.
#include "browser/TALVERNView.h"
#include "res/CommandIds.h"
#include "shell/TALVERNApp.h"
#include "tests/support/AppUnderTest.h"

#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/webview.h>
#include <wx/weakref.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace app_test;
using testing_support::RunFor;
using testing_support::RunUntil;

// Every browser window of the application.
std::size_t CountWebViews(const wxWindow& window)
{
    std::size_t count = window.IsKindOf(wxCLASSINFO(wxWebView)) ? 1 : 0;
    for (const wxWindow* child : window.GetChildren())
        count += CountWebViews(*child);
    return count;
}

std::size_t CountWebViews()
{
    return CountWebViews(*wxGetApp().GetTopWindow());
}

// Runs first, while the start-up schedule is still to come.
TEST(Closing, UsDocumentClosedWhileItsBrowserIsBeingCreated)
{
    ASSERT_EQ(Documents().size(), 1u) << "the start-up schedule ran too early for this test";
    wxWindow& frame = *wxGetApp().GetTopWindow();
    bool closed = false;
    bool handling = false;
    frame.Bind(
        wxEVT_TIMER,
        [&](wxTimerEvent& event) {
            if (handling || closed) {
                event.Skip();
                return;
            }
            // The frame's own handling first: it opens the US document.
            handling = true;
            wxTimerEvent again(event);
            frame.ProcessWindowEvent(again);
            handling = false;
            const auto documents = Documents();
            ASSERT_EQ(documents.size(), 2u);
            CTALVERNView& view = *ViewOf(documents[1]);
            // The view's initial update starts the browser's creation.
            view.ProcessPendingEvents();
            EXPECT_TRUE(view.m_pCompositionDevice);
            EXPECT_FALSE(view.m_pController);
            closed = wxDocManager::GetDocumentManager()->CloseDocument(documents[1], true);
        },
        res::IDT_OPEN_US_VIEW);

    ASSERT_TRUE(RunUntil([&] { return closed; }, kLoadTimeout));
    // Past the start-up schedule, with time for the creation to finish.
    ASSERT_TRUE(RunUntil([] { return wxGetApp().m_pairing.m_bMirrorEnabled; }, kLoadTimeout));
    RunFor(kSettle);

    const auto documents = Documents();
    ASSERT_EQ(documents.size(), 1u);
    CTALVERNView& korean = *ViewOf(documents[0]);
    EXPECT_EQ(korean.m_nRegion, site::RegionKr);
    EXPECT_EQ(CountWebViews(), 1u) << "a browser was made for the closed view";
    ASSERT_TRUE(WaitForPage(korean, KrUrl("/ko-kr/game/")));
    // With no US document there is nothing to mirror to.
    Site().ClearRequests();
    ASSERT_TRUE(Click(korean, "to-news"));
    EXPECT_TRUE(WaitForPage(korean, KrUrl("/ko-kr/game/news/")));
    WaitForRest();
    EXPECT_EQ(CountRequests(Site().Hosts().us, "/en-us/game/news/"), 0u);
}

TEST(Closing, KoreanDocumentClosedWhileAMirroredNavigationLoadsInIt)
{
    constexpr int kSlowMs = 2000;
    ASSERT_EQ(Documents().size(), 1u);
    ASSERT_TRUE(wxDocManager::GetDocumentManager()->CreateDocument("", wxDOC_NEW));
    const auto documents = Documents();
    ASSERT_EQ(documents.size(), 2u);
    CTALVERNView& korean = *ViewOf(documents[0]);
    ASSERT_TRUE(RunUntil([&] { return ViewOf(documents[1])->Browser(); }, kLoadTimeout));
    CTALVERNView& us = *ViewOf(documents[1]);
    ASSERT_EQ(us.m_nRegion, site::RegionUs);
    // The home page the US view opens on moves no other view.
    ASSERT_TRUE(WaitForPage(us, UsUrl("/en-us/game/")));
    ASSERT_TRUE(RunUntil(NothingOwed, kLoadTimeout));
    EXPECT_EQ(SourceOf(korean), KrUrl("/ko-kr/game/news/"));

    ASSERT_TRUE(RunScript(us, "const link = document.getElementById('to-slow');"
                              "link.search = '?ms=" +
                                  std::to_string(kSlowMs) + "'; link.click(); 0"));
    const std::string usSlow = UsUrl("/en-us/game/slow/?ms=" + std::to_string(kSlowMs));
    // The mirrored navigation is under way in the Korean view, sent as the
    // US one began.
    ASSERT_TRUE(RunUntil([&] { return WebViewOf(korean)->IsBusy() && !NothingOwed(); }, kLoadTimeout));
    const wxWeakRef<wxWebView> koreanWebView(WebViewOf(korean));
    ASSERT_TRUE(wxDocManager::GetDocumentManager()->CloseDocument(documents[0], true));
    RunUntil([&] { return !koreanWebView; }, kLoadTimeout);
    ASSERT_TRUE(WaitForPage(us, usSlow));

    EXPECT_FALSE(koreanWebView) << "the browser outlived its view";
    ASSERT_EQ(Documents(), std::vector<wxDocument*>{documents[1]});
    EXPECT_EQ(SourceOf(us), usSlow);
    EXPECT_EQ(RunScript(us, "document.body.dataset.page"), "slow");
    // The US document is the first one now, and a view is never its own
    // counterpart: what was owed is gone with the Korean view, and the US
    // view's own pages stay its own.
    EXPECT_TRUE(RunUntil(NothingOwed, kLoadTimeout));
    ASSERT_TRUE(Click(us, "to-article"));
    ASSERT_TRUE(WaitForPage(us, UsUrl("/en-us/game/news/1?tab=a")));
    WaitForRest();
    EXPECT_EQ(SourceOf(us), UsUrl("/en-us/game/news/1?tab=a"));
    EXPECT_EQ(CountRequests(Site().Hosts().kr, "/ko-kr/game/news/1?tab=a"), 0u);
}

} // namespace
