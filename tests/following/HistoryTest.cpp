// Following around what the user does, in the running application on the
// real WebKit: Back and Forward in either tab keep the two histories alike,
// one click in each tab a moment apart ends on the later one, text typed into
// the following tab is kept, and a page that keeps rewriting its own address
// is followed without being taken for a loop. Judged by the site's request
// log, the pages' own history and the engine's reports.
#include "browser/TALVERNView.h"
#include "shell/TALVERNApp.h"
#include "tests/support/AppUnderTest.h"

#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <optional>
#include <string>

namespace {

using namespace app_test;
using testing_support::RunFor;
using testing_support::RunUntil;

std::string Kr(const std::string& page)
{
    return KrUrl("/ko-kr/game/history/" + page);
}

std::string Us(const std::string& page)
{
    return UsUrl("/en-us/game/history/" + page);
}

site::ViewId IdOf(const CTALVERNView& view)
{
    return reinterpret_cast<site::ViewId>(static_cast<const site::MirrorView*>(&view));
}

const site::FollowingEngine& Engine()
{
    return wxGetApp().m_pairing.m_engine;
}

wxString StatusMessage()
{
    const auto* frame = dynamic_cast<wxFrame*>(wxGetApp().GetTopWindow());
    return frame && frame->GetStatusBar() ? frame->GetStatusBar()->GetStatusText(0) : wxString();
}

struct Depths {
    bool canGoBack;
    bool canGoForward;
    std::string length;
    friend bool operator==(const Depths&, const Depths&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Depths& depths)
    {
        return out << "back " << depths.canGoBack << ", forward " << depths.canGoForward << ", entries "
                   << depths.length;
    }
};

Depths DepthsOf(const CTALVERNView& view)
{
    platform::ICoreWebView2* browser = view.Browser();
    Depths depths{false, false, RunScript(view, "history.length").value_or("?")};
    browser->get_CanGoBack(&depths.canGoBack);
    browser->get_CanGoForward(&depths.canGoForward);
    return depths;
}

class FollowingTheUser : public FollowingPair {
protected:
    void ExpectPair(const std::string& page)
    {
        EXPECT_TRUE(WaitForPage(*m_kr, Kr(page)));
        EXPECT_TRUE(WaitForPage(*m_us, Us(page)));
        EXPECT_TRUE(RunUntil(NothingOwed, kLoadTimeout));
    }
};

TEST_F(FollowingTheUser, BackAndForwardInEitherTabKeepBothHistoriesAlike)
{
    for (const char* page : {"page/1", "page/2", "page/3"}) {
        ClickTo(*m_kr, Kr(page));
        ExpectPair(page);
    }
    const Depths before = DepthsOf(*m_kr);
    ASSERT_EQ(before, DepthsOf(*m_us));
    const struct {
        bool inUs;
        bool back;
        const char* lands;
    } steps[] = {{true, true, "page/2"},   {false, true, "page/1"}, {true, false, "page/2"},
                 {false, false, "page/3"}, {false, true, "page/2"}, {true, true, "page/1"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.inUs ? "US " : "Korean ") + (step.back ? "Back" : "Forward"));
        CTALVERNView& view = step.inUs ? *m_us : *m_kr;
        step.back ? view.OnGoBack() : view.OnGoForward();
        ExpectPair(step.lands);
        EXPECT_EQ(DepthsOf(*m_kr), DepthsOf(*m_us));
        EXPECT_EQ(DepthsOf(*m_kr).length, before.length) << "a step was followed by a new entry";
    }
}

// One click in each tab, the second as soon as the first tab's load has
// begun or once the site has answered it: the later click is the page both
// end on.
TEST_F(FollowingTheUser, OneClickInEachTabAMomentApartEndsOnTheLaterClick)
{
    int round = 0;
    for (const bool afterTheAnswer : {false, true}) {
        for (const bool usFirst : {false, true, false, true}) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << (usFirst ? "US" : "Korean") << " first, "
                                            << (afterTheAnswer ? "after the site answered" : "as the load began"));
            const std::string first = "page/" + std::to_string(round % 4 + 1);
            const std::string later = "page/" + std::to_string(round % 4 + 5);
            ++round;
            CTALVERNView& firstView = usFirst ? *m_us : *m_kr;
            const std::string firstHost = usFirst ? Site().Hosts().us : Site().Hosts().kr;
            const std::string firstPath = (usFirst ? "/en-us/game/history/" : "/ko-kr/game/history/") + first;
            CTALVERNView& laterView = usFirst ? *m_kr : *m_us;
            Site().ClearRequests();
            ClickTo(firstView, usFirst ? Us(first) : Kr(first));
            // A load may begin and end between two looks on a busy machine.
            ASSERT_TRUE(RunUntil(
                [&] {
                    const bool answered = CountRequests(firstHost, firstPath) > 0;
                    return answered || (!afterTheAnswer && WebViewOf(firstView)->IsBusy());
                },
                kLoadTimeout));
            ClickTo(laterView, usFirst ? Kr(later) : Us(later));
            ExpectPair(later);
        }
    }
}

TEST_F(FollowingTheUser, TextTypedIntoTheFollowingTabIsKeptUntilTheUserGoesOn)
{
    ClickTo(*m_us, Us("form/"));
    ExpectPair("form/");
    // Into the page's field with the pointer, and keys typed there, as the
    // user does it.
    const std::optional<std::string> centre = RunScript(
        *m_kr, "(function () { const r = document.getElementById('name').getBoundingClientRect();"
               " return Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2); })()");
    ASSERT_TRUE(centre && centre->find(',') != std::string::npos);
    const wxPoint inPage(std::stoi(*centre), std::stoi(centre->substr(centre->find(',') + 1)));
    wxUIActionSimulator input;
    input.MouseMove(WebViewOf(*m_kr)->ClientToScreen(inPage));
    ASSERT_TRUE(RunUntil(
        [&] { return RunScript(*m_kr, "document.getElementById('name').matches(':hover')") == "true"; }, kLoadTimeout));
    input.MouseClick();
    ASSERT_TRUE(RunUntil([&] { return RunScript(*m_kr, "document.hasFocus() && document.activeElement.id") == "name"; },
                         kLoadTimeout))
        << RunScript(*m_kr, "document.hasFocus() + ' ' + document.activeElement.id").value_or("?");
    input.Text("kim");
    ASSERT_TRUE(
        RunUntil([&] { return RunScript(*m_kr, "document.getElementById('name').value") == "kim"; }, kLoadTimeout));
    ASSERT_TRUE(RunUntil([&] { return Engine().KeepsTypedPage(IdOf(*m_kr)); }, kLoadTimeout))
        << "typing was not reported";

    ClickTo(*m_us, Us("page/1"));
    ASSERT_TRUE(WaitForPage(*m_us, Us("page/1")));
    EXPECT_TRUE(RunUntil([] { return StatusMessage() == wxString(L"한국판에 입력한 내용이 있어 따라가지 않았습니다"); },
                         kLoadTimeout))
        << StatusMessage();
    EXPECT_EQ(SourceOf(*m_kr), Kr("form/"));
    EXPECT_EQ(RunScript(*m_kr, "document.getElementById('name').value"), "kim");
    EXPECT_EQ(CountRequests(Site().Hosts().kr, "/ko-kr/game/history/page/1"), 0u);

    // The user's own next step in the Korean tab gives the text up and is followed.
    ClickTo(*m_kr, Kr("page/2"));
    ExpectPair("page/2");
}

TEST_F(FollowingTheUser, APageRewritingItsOwnAddressIsFollowedAndIsNoLoop)
{
    ClickTo(*m_us, Us("carousel/"));
    ASSERT_TRUE(WaitForPage(*m_us, Us("carousel/")));
    ASSERT_TRUE(RunUntil([&] { return RunScript(*m_us, "document.getElementById('slide').textContent") == "30"; },
                         kLoadTimeout));
    EXPECT_TRUE(RunUntil([&] { return SourceOf(*m_kr) == Kr("carousel/#slide-30"); }, kLoadTimeout)) << SourceOf(*m_kr);
    EXPECT_FALSE(Engine().IsChainStopped());
    EXPECT_EQ(CountRequests(Site().Hosts().kr, "/ko-kr/game/history/carousel/"), 1u);
    EXPECT_FALSE(StatusMessage().Contains(L"되부르는"));
    EXPECT_TRUE(RunUntil(NothingOwed, kLoadTimeout));
}

} // namespace
