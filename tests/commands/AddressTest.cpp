// The toolbar's address field and the keys of the window as a whole: what is
// typed there opens in its edition's tab and is followed, what cannot be
// opened is refused in a message, the field shows the active tab's page;
// reloading and the mouse's back and forward buttons; a further tab of an
// edition, which neither moves the pair nor is followed.
#include "browser/TALVERNView.h"
#include "platform/ExternalLaunch.h"
#include "platform/MessageBox.h"
#include "res/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/TALVERNApp.h"
#include "tests/commands/AppTest.h"

#include <wx/aui/auibook.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <cstdlib>

namespace commands_test {
namespace {

using site::RegionKr;
using site::RegionUs;
using testing_support::RunFor;
using testing_support::RunUntil;

class AddressField : public AppTest {
protected:
    static wxTextCtrl& Field()
    {
        // Looked up by id on each call, so the lambdas in the tests can poll it without capturing
        // anything.
        auto* field = dynamic_cast<wxTextCtrl*>(MainFrame().FindWindow(res::ID_ADDRESS_FIELD));
        EXPECT_TRUE(field) << "no address field";
        return *field;
    }

    // Ctrl+L from the page, then the text and Enter, as a user types them.
    void TypeAddress(const std::string& text)
    {
        // The click takes the keyboard out of the field, where an earlier address may have left
        // it, so that Ctrl+L is tried from the page.
        ClickIntoPage(*ActiveView());
        PressKey('l', wxMOD_CONTROL);
        // Text sent before the field has the focus would go to the page as key presses. A failed
        // assertion leaves only this function, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(RunUntil([] { return Field().HasFocus(); }, kEventTimeout)) << "Ctrl+L left the field alone";
        TypeText(text);
        PressKey(WXK_RETURN);
    }
};

TEST_F(AddressField, APageOfEitherEditionOpensInItsTabAndTheOtherFollows)
{
    struct Case {
        const char* name;
        std::string typed;
        site::SiteRegion opensIn;
        std::string path;
    };
    // A full address and a bare path with the edition's prefix are both accepted.
    // "/en-us/game/news/3?tab=a" must open in the US tab and send both editions to
    // "game/news/3?tab=a".
    const Case cases[] = {
        {"Korean address", Url(RegionKr, "game/news/2?tab=a"), RegionKr, "game/news/2?tab=a"},
        {"US path", "/en-us/game/news/3?tab=a", RegionUs, "game/news/3?tab=a"},
        {"Korean path from the US tab", "/ko-kr/game/news/", RegionKr, "game/news/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the tab that must not open the address: for the Korean address the
        // US tab is clicked first. Without this the check of the active view could pass with no
        // tab switched.
        const site::SiteRegion other = c.opensIn == RegionKr ? RegionUs : RegionKr;
        ASSERT_NO_FATAL_FAILURE(ClickTab(View(other)));
        // Cleared after the tab click and before the typing, so that the log holds only what the
        // address set off.
        Site().ClearRequests();
        ASSERT_NO_FATAL_FAILURE(TypeAddress(c.typed));
        WaitForRequests(2);
        // The wait goes on after the second request, so a page loaded twice would show here as a
        // third entry.
        EXPECT_EQ(Requests(), Sorted({Request(RegionKr, c.path), Request(RegionUs, c.path)}));
        EXPECT_EQ(ActiveView(), &View(c.opensIn)) << "the edition's tab did not come to the front";
        EXPECT_TRUE(WaitForBoth(c.path));
        EXPECT_TRUE(RunUntil([&] { return Field().GetValue().utf8_string() == Url(c.opensIn, c.path); }, kEventTimeout))
            << Field().GetValue();
    }
}

TEST_F(AddressField, FollowsTheActiveTab)
{
    // The Korean tab comes twice because the first click may find it active already; the last step
    // then proves that the field also changes back.
    for (const site::SiteRegion region : {RegionKr, RegionUs, RegionKr}) {
        ASSERT_NO_FATAL_FAILURE(ClickTab(View(region)));
        EXPECT_TRUE(RunUntil([&] { return Field().GetValue().utf8_string() == Source(View(region)); }, kEventTimeout))
            << Field().GetValue();
    }
}

TEST_F(AddressField, WhatIsNotAPageOfTheSiteIsRefusedAndAnAddressElsewhereMayGoToTheDefaultBrowser)
{
    struct Case {
        const char* typed;
        bool answerYes;
        bool opensOutside;
    };
    // The first two cases differ only in the answer, which decides whether the address leaves the
    // program. The others answer yes as well and must still launch nothing. "/game/news/1" is a
    // path of the site's form but lacks the prefix of an edition.
    const Case cases[] = {
        {"https://example.com/elsewhere", true, true},
        {"https://example.com/elsewhere", false, false},
        {"asdf", true, false},
        {"javascript:alert(1)", true, false},
        {"/game/news/1", true, false},
    };
    // Taken once for all five cases, since none of them may move the page.
    const std::string shownBefore = Source(*ActiveView());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both captures are made anew for each case, so front() below is this case's own message
        // or launch.
        platform::MessageBoxCapture messages;
        messages.answerYes = c.answerYes;
        const platform::ExternalLaunchCapture launches;
        Site().ClearRequests();
        ASSERT_NO_FATAL_FAILURE(TypeAddress(c.typed));
        ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty(); }, kEventTimeout)) << "nothing was said";
        EXPECT_NE(messages.Messages().front().Find(wxString::FromUTF8(c.typed)), wxNOT_FOUND)
            << messages.Messages().front();
        // Has to stop the case on a mismatch, because front() of an empty list is undefined.
        ASSERT_EQ(launches.Launches().size(), c.opensOutside ? 1u : 0u);
        if (c.opensOutside) {
            EXPECT_EQ(launches.Launches().front().target, c.typed);
        }
        // That nothing is loaded cannot be waited for as an event, so the test gives a stray
        // request a fixed time to arrive before it looks.
        RunFor(kSettle);
        EXPECT_EQ(Requests(), std::vector<std::string>{});
        EXPECT_EQ(Source(*ActiveView()), shownBefore);
    }
}

// The keys of the window work from a field of the page too, and the field's
// letters stay the page's.
TEST_F(AddressField, CtrlLReachesItFromAFieldOfThePage)
{
    const CTALVERNView& kr = View(RegionKr);
    ASSERT_NO_FATAL_FAILURE(ClickTab(kr));
    ASSERT_NO_FATAL_FAILURE(FollowLink(kr, "to-form", "game/form/"));
    ClickElement(kr, "field");
    TypeText("hbf");
    // In the page itself B steps back, as ShowMiddleOfHistory uses it. All three letters arriving
    // in the value shows that a field of the page keeps them from acting as commands.
    EXPECT_EQ(RunScript(kr, "document.getElementById('field').value"), "hbf");
    PressKey('l', wxMOD_CONTROL);
    EXPECT_TRUE(RunUntil([] { return Field().HasFocus(); }, kEventTimeout));
    PressKey(WXK_ESCAPE);
    EXPECT_TRUE(RunUntil([] { return !Field().HasFocus(); }, kEventTimeout)) << "Escape left the keyboard in the field";
    // Away from the typed text, which keeps the tab from following.
    ASSERT_NO_FATAL_FAILURE(FollowLink(kr, "to-home", "game/"));
}

class WindowKeys : public AppTest {};

TEST_F(WindowKeys, F5AndCtrlRLoadTheActivePageAgain)
{
    const CTALVERNView& us = View(RegionUs);
    ASSERT_NO_FATAL_FAILURE(ClickTab(us));
    ASSERT_NO_FATAL_FAILURE(FollowLink(us, "to-news", "game/news/"));
    struct Key {
        int code;
        int modifiers;
    };
    // Both keys must do the same, each from a cleared log and with the focus in the page.
    for (const Key key : {Key{WXK_F5, wxMOD_NONE}, Key{'r', wxMOD_CONTROL}}) {
        Site().ClearRequests();
        ClickIntoPage(us);
        PressKey(key.code, key.modifiers);
        // Fatal on a timeout, since the next line takes the front of the list.
        ASSERT_TRUE(RunUntil([] { return !Requests().empty(); }, kLoadTimeout)) << "nothing was loaded again";
        EXPECT_EQ(Requests().front(), Request(RegionUs, "game/news/"));
        // Both views show this page already, and WaitForBoth counts such a view as having
        // requested it. What is left to wait for is that neither is still loading.
        EXPECT_TRUE(WaitForBoth("game/news/"));
    }
}

// X's buttons 8 and 9, which the toolkit's simulator cannot press.
TEST_F(WindowKeys, TheMousesBackAndForwardButtonsStepBothTabs)
{
    struct Button {
        const char* click;
        Outcome outcome;
    };
    for (const Button button :
         {Button{"xdotool click 8", Outcome::Back}, Button{"xdotool click 9", Outcome::Forward}}) {
        SCOPED_TRACE(button.click);
        // Needed before each button: it puts one page behind and one ahead, and rebuilds that
        // history once the first button has moved the views. It also leaves the pointer over the
        // Korean page, which is where xdotool clicks, as it is given no position.
        ASSERT_NO_FATAL_FAILURE(ShowMiddleOfHistory());
        // A result other than 0 means that xdotool was not found or failed, so no button was
        // pressed and the outcome would say nothing.
        ASSERT_EQ(std::system(button.click), 0);
        ExpectOutcome(button.outcome);
    }
}

class FurtherTab : public AppTest {};

// 창 → 새 창 from the US tab: a second US tab on its home page, which moves
// neither tab of the pair, is not followed and follows nothing; the pair's
// tabs are marked while it is open.
TEST_F(FurtherTab, MovesNoTabAndIsNotFollowed)
{
    const CTALVERNView& kr = View(RegionKr);
    const CTALVERNView& us = View(RegionUs);
    ASSERT_NO_FATAL_FAILURE(ClickTab(kr));
    // Takes the pair away from the home page. The further tab opens on that page, so a pair that
    // was wrongly moved along would be seen to change.
    ASSERT_NO_FATAL_FAILURE(FollowLink(kr, "to-article", "game/news/1?tab=a"));
    ASSERT_NO_FATAL_FAILURE(ClickTab(us));
    Site().ClearRequests();

    // Sent to the main window as the menu would send it, without opening the menu. The US tab was
    // made active just before, so the command applies to that edition.
    wxCommandEvent newWindow(wxEVT_MENU, res::ID_WINDOW_NEW);
    MainFrame().ProcessWindowEvent(newWindow);
    CTALVERNView* further = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            // The further tab is a second view of the same document, so it is found as the view
            // that is not `us`. The search is repeated until its home page has finished loading.
            for (wxObject* view : us.GetDocument()->GetViews()) {
                if (view != &us)
                    further = dynamic_cast<CTALVERNView*>(view);
            }
            return further && Source(*further) == Url(RegionUs, "game/") && !WebViewOf(*further).IsBusy();
        },
        kLoadTimeout))
        << "no further tab on the US home page";
    EXPECT_EQ(further->Region(), RegionUs);
    RunFor(kSettle);
    // Exactly one request, the new tab's own; a Korean one would mean that the other edition had
    // followed.
    EXPECT_EQ(Requests(), std::vector<std::string>{Request(RegionUs, "game/")});
    EXPECT_EQ(Source(kr), Url(RegionKr, "game/news/1?tab=a"));
    EXPECT_EQ(Source(us), Url(RegionUs, "game/news/1?tab=a"));
    EXPECT_TRUE(RunUntil([&] { return ActiveView() == further; }, kEventTimeout))
        << "the new tab is not the active view";
    // Panes count from 0, so this is the fourth. The text says that the tab has no pair.
    EXPECT_TRUE(RunUntil([&] { return MainFrame().GetStatusBar()->GetStatusText(3) == L"짝 없는 탭"; }, kEventTimeout))
        << MainFrame().GetStatusBar()->GetStatusText(3);
    // A tab belongs to the view's child frame, not to the view, so its title is looked up through
    // the frame.
    const auto tabTitle = [](const CTALVERNView& view) {
        wxAuiNotebook& tabs = *MainFrame().GetNotebook();
        return tabs.GetPageText(static_cast<std::size_t>(tabs.GetPageIndex(view.GetFrame())));
    };
    EXPECT_TRUE(
        RunUntil([&] { return tabTitle(kr).StartsWith(L"⇄ ") && tabTitle(us).StartsWith(L"⇄ "); }, kEventTimeout))
        << "the pair's tabs are not marked: " << tabTitle(kr) << ", " << tabTitle(us);
    EXPECT_FALSE(tabTitle(*further).StartsWith(L"⇄ ")) << tabTitle(*further);

    Site().ClearRequests();
    // Clicked by script because FollowLink would wait for both editions, and here the other one
    // must stay. The closing 0 gives the script a plain result.
    RunScript(*further, "document.getElementById('to-news').click(); 0");
    ASSERT_TRUE(RunUntil([&] { return Source(*further) == Url(RegionUs, "game/news/"); }, kLoadTimeout));
    RunFor(kSettle);
    EXPECT_EQ(Requests(), std::vector<std::string>{Request(RegionUs, "game/news/")});
    EXPECT_EQ(Source(kr), Url(RegionKr, "game/news/1?tab=a"));

    // The pair goes on following each other.
    ASSERT_NO_FATAL_FAILURE(ClickTab(kr));
    ASSERT_NO_FATAL_FAILURE(FollowLink(kr, "to-home", "game/"));
    EXPECT_EQ(Source(us), Url(RegionUs, "game/"));
    // Checks the other direction: the further tab stays on its news list while the pair moves to
    // the home page.
    EXPECT_EQ(Source(*further), Url(RegionUs, "game/news/"));

    // The application goes on running for the next test, and SetUp counts documents, not views, so
    // a tab left open would not be noticed there. The wait ends when the US document is back to
    // its one view.
    ASSERT_TRUE(further->GetFrame()->Close(true));
    ASSERT_TRUE(RunUntil([&] { return us.GetDocument()->GetViews().size() == 1; }, kEventTimeout));
}

} // namespace
} // namespace commands_test
