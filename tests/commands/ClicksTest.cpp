// Home, Back and Forward clicked on the toolbar and on the top-level items of
// the document menu bar: each click runs its command in the active view at
// once, and no menu stays open after it.
#include "browser/TALVERNView.h"
#include "res/CommandIds.h"
#include "tests/commands/AppTest.h"

#include <ostream>

namespace commands_test {
namespace {

using site::RegionKr;
using site::RegionUs;

struct ClickCase {
    const char* name;
    int tool;            // the toolbar button's command, or 0
    const wchar_t* item; // the menu bar item's text, or nullptr
    Outcome outcome;
};

std::ostream& operator<<(std::ostream& out, const ClickCase& click)
{
    return out << click.name;
}

class ClickTable : public AppTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTable, RunsItsCommandAtOnce)
{
    const ClickCase& click = GetParam();
    ASSERT_NO_FATAL_FAILURE(ShowMiddleOfHistory());
    if (click.tool)
        ClickTool(click.tool);
    else
        ClickMenuBarItem(click.item);
    ExpectOutcome(click.outcome);
    EXPECT_FALSE(MenuBarIsActive()) << "the menu bar is still open";
}

const ClickCase kClickCases[] = {
    {"ToolbarHome", res::ID_NAV_HOME, nullptr, Outcome::Home},
    {"ToolbarBack", res::ID_NAV_BACK, nullptr, Outcome::Back},
    {"ToolbarForward", res::ID_NAV_FORWARD, nullptr, Outcome::Forward},
    {"MenuHome", 0, L"홈", Outcome::Home},
    {"MenuBack", 0, L"이전", Outcome::Back},
    {"MenuForward", 0, L"다음", Outcome::Forward},
};

INSTANTIATE_TEST_SUITE_P(Clicks, ClickTable, testing::ValuesIn(kClickCases),
                         [](const testing::TestParamInfo<ClickCase>& test) { return std::string(test.param.name); });

class Commands : public AppTest {};

// The commands go to the active view, whichever edition it shows.
TEST_F(Commands, GoToTheActiveView)
{
    const CTALVERNView& us = View(RegionUs);
    ASSERT_NO_FATAL_FAILURE(ClickTab(us));
    ASSERT_NO_FATAL_FAILURE(FollowLink(us, "to-news", "game/news/"));
    Site().ClearRequests();
    ClickTool(res::ID_NAV_HOME);
    WaitForRequests(2);
    EXPECT_EQ(Requests(), Sorted({Request(RegionUs, "game/"), Request(RegionKr, "game/")}));

    ASSERT_NO_FATAL_FAILURE(FollowLink(us, "to-news", "game/news/"));
    Site().ClearRequests();
    ClickMenuBarItem(L"이전");
    WaitForRequests(2);
    EXPECT_EQ(Requests(), Sorted({Request(RegionUs, "game/"), Request(RegionKr, "game/")}));
}

} // namespace
} // namespace commands_test
