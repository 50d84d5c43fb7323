// The view's keys, typed with the keyboard focus in a page: its own key test
// (H, F and the keypad's 8, 2 and 6 whatever the modifiers), then the main
// window's accelerator table (B without modifiers, and ten entries that reach
// no handler). What they do is seen in the test site's request log and in the
// pages both views show.
#include "browser/TALVERNView.h"
#include "tests/commands/AppTest.h"

#include <wx/webview.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace commands_test {
namespace {

using site::RegionKr;
using site::RegionUs;

class ViewKeys : public AppTest {};

// Home in either view returns it to its own home page, and the other view
// follows.
TEST_F(ViewKeys, HIsHomeInEitherViewAndIsMirrored)
{
    for (const site::SiteRegion region : {RegionKr, RegionUs}) {
        const site::SiteRegion other = region == RegionKr ? RegionUs : RegionKr;
        SCOPED_TRACE(region == RegionKr ? "Korean view" : "US view");
        const CTALVERNView& view = View(region);
        ASSERT_NO_FATAL_FAILURE(ClickTab(view));
        ASSERT_NO_FATAL_FAILURE(FollowLink(view, "to-news", "game/news/"));
        Site().ClearRequests();
        ClickIntoPage(view);
        PressKey('h');
        WaitForRequests(2);
        EXPECT_EQ(Requests(), Sorted({Request(region, "game/"), Request(other, "game/")}));
        EXPECT_EQ(Source(View(RegionKr)), Url(RegionKr, "game/"));
        EXPECT_EQ(Source(View(RegionUs)), Url(RegionUs, "game/"));
    }
}

// The other view steps back or forward in its own history to the page that
// Back or Forward reached, so that both can go on stepping alike.
TEST_F(ViewKeys, BackAndForwardStepThroughTheOtherViewsHistoryToo)
{
    const CTALVERNView& kr = View(RegionKr);
    const CTALVERNView& us = View(RegionUs);
    ASSERT_NO_FATAL_FAILURE(ClickTab(kr));
    ASSERT_NO_FATAL_FAILURE(FollowLink(kr, "to-news", "game/news/"));
    ASSERT_NO_FATAL_FAILURE(FollowLink(kr, "to-article", "game/news/1?tab=a"));
    Site().ClearRequests();

    ClickIntoPage(kr);
    PressKey('b');
    WaitForRequests(2);
    EXPECT_EQ(Requests(), Sorted({Request(RegionKr, "game/news/"), Request(RegionUs, "game/news/")}));
    EXPECT_EQ(Source(us), Url(RegionUs, "game/news/"));
    EXPECT_TRUE(WebViewOf(kr).CanGoForward());
    EXPECT_TRUE(testing_support::RunUntil([&] { return WebViewOf(us).CanGoForward(); }, kLoadTimeout))
        << "the US view was sent to the page instead of going back";

    Site().ClearRequests();
    PressKey('f');
    WaitForRequests(2);
    EXPECT_EQ(Requests(), Sorted({Request(RegionKr, "game/news/1?tab=a"), Request(RegionUs, "game/news/1?tab=a")}));
    EXPECT_EQ(Source(us), Url(RegionUs, "game/news/1?tab=a"));
    EXPECT_FALSE(WebViewOf(kr).CanGoForward());
    EXPECT_FALSE(WebViewOf(us).CanGoForward());
}

struct KeyCase {
    const char* name;
    int keyCode;
    int modifiers;
    Outcome outcome;
    // Typed by xdotool: the toolkit's simulator sends its Alt as a key that
    // the virtual display's keyboard does not take for Alt.
    const char* xdotoolKeys = nullptr;
};

std::ostream& operator<<(std::ostream& out, const KeyCase& key)
{
    return out << key.name;
}

class KeyTable : public AppTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, DoesWhatItsRowSays)
{
    const KeyCase& key = GetParam();
    ASSERT_NO_FATAL_FAILURE(ShowMiddleOfHistory());
    ASSERT_NO_FATAL_FAILURE(EnsureNumLock());
    if (key.xdotoolKeys) {
        ASSERT_EQ(std::system((std::string("xdotool key ") + key.xdotoolKeys).c_str()), 0);
    } else {
        PressKey(key.keyCode, key.modifiers);
    }
    ExpectOutcome(key.outcome);
}

// Letters are sent as the lower-case key; Shift and Ctrl come with them.
const KeyCase kKeyCases[] = {
    // The view's own key test.
    {"H", 'h', wxMOD_NONE, Outcome::Home},
    {"ShiftH", 'h', wxMOD_SHIFT, Outcome::Home},
    {"CtrlH", 'h', wxMOD_CONTROL, Outcome::Home},
    {"Numpad8", WXK_NUMPAD8, wxMOD_NONE, Outcome::Home},
    {"F", 'f', wxMOD_NONE, Outcome::Forward},
    {"ShiftF", 'f', wxMOD_SHIFT, Outcome::Forward},
    {"CtrlF", 'f', wxMOD_CONTROL, Outcome::Forward},
    {"Numpad6", WXK_NUMPAD6, wxMOD_NONE, Outcome::Forward},
    {"Numpad2", WXK_NUMPAD2, wxMOD_NONE, Outcome::Back},
    // B goes back only through the accelerator table, without modifiers.
    {"B", 'b', wxMOD_NONE, Outcome::Back},
    {"ShiftB", 'b', wxMOD_SHIFT, Outcome::Nothing},
    {"CtrlB", 'b', wxMOD_CONTROL, Outcome::Nothing},
    // The keys of web browsers, beside the program's own.
    {"AltLeft", WXK_LEFT, wxMOD_ALT, Outcome::Back, "alt+Left"},
    {"AltRight", WXK_RIGHT, wxMOD_ALT, Outcome::Forward, "alt+Right"},
    {"AltHome", WXK_HOME, wxMOD_ALT, Outcome::Home, "alt+Home"},
    {"Left", WXK_LEFT, wxMOD_NONE, Outcome::Nothing},
    // The accelerator entries that reach no handler.
    {"CtrlZ", 'z', wxMOD_CONTROL, Outcome::Nothing},
    {"CtrlX", 'x', wxMOD_CONTROL, Outcome::Nothing},
    {"CtrlC", 'c', wxMOD_CONTROL, Outcome::Nothing},
    {"CtrlV", 'v', wxMOD_CONTROL, Outcome::Nothing},
    {"AltBackspace", WXK_BACK, wxMOD_ALT, Outcome::Nothing},
    {"ShiftDelete", WXK_DELETE, wxMOD_SHIFT, Outcome::Nothing},
    {"CtrlInsert", WXK_INSERT, wxMOD_CONTROL, Outcome::Nothing},
    {"ShiftInsert", WXK_INSERT, wxMOD_SHIFT, Outcome::Nothing},
    {"F6", WXK_F6, wxMOD_NONE, Outcome::Nothing},
    {"ShiftF6", WXK_F6, wxMOD_SHIFT, Outcome::Nothing},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& test) { return std::string(test.param.name); });

} // namespace
} // namespace commands_test
