// Which look each View-menu command selects, without a display.
#include "res/CommandIds.h"
#include "shell/VisualStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>

using namespace res;
using shell::VisualStyle;
using shell::VisualStyleFor;

namespace {

// The commands 211 to 214 are left out: they show the current Office 2007 colour, so they would
// repeat a look listed here and fail the pairwise test.
constexpr std::array kDistinctLooks{
    ID_VIEW_APPLOOK_WIN_2000,      ID_VIEW_APPLOOK_OFF_XP,         ID_VIEW_APPLOOK_WIN_XP,
    ID_VIEW_APPLOOK_OFF_2003,      ID_VIEW_APPLOOK_VS_2005,        ID_VIEW_APPLOOK_VS_2008,
    ID_VIEW_APPLOOK_OFF_2007_BLUE, ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_OFF_2007_SILVER,
    ID_VIEW_APPLOOK_OFF_2007_AQUA, ID_VIEW_APPLOOK_WINDOWS_7,
};

// Sums the differences of the three channels, from 0 for equal colours to 765 for black against
// white. (10, 20, 30) and (13, 18, 30) are 3 + 2 + 0 = 5 apart.
int Distance(const wxColour& a, const wxColour& b)
{
    return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) + std::abs(a.Blue() - b.Blue());
}

// How far apart two looks are where a user sees them: the largest difference
// of any one surface.
int VisibleDistance(const VisualStyle& a, const VisualStyle& b)
{
    // Only these four backgrounds count: looks that differ just in their tab borders, tabs or
    // status text are 0 apart.
    const std::array distances{
        Distance(a.frameBackground, b.frameBackground),
        Distance(a.tabStrip, b.tabStrip),
        Distance(a.toolBarBackground, b.toolBarBackground),
        Distance(a.statusBarBackground, b.statusBarBackground),
    };
    return *std::max_element(distances.begin(), distances.end());
}

TEST(VisualStyleTable, EachCommandSelectsItsLook)
{
    struct Case {
        int command;
        int currentOffice2007;
        std::string look;
    };
    // For 211 to 214 the second value decides: 212 gives black while black is current, but blue
    // when that value is Office XP, which is no Office 2007 colour. A command that names its
    // colour ignores the second value, and the last two rows expect the fallback to Windows 2000.
    const Case cases[] = {
        {ID_VIEW_APPLOOK_WIN_2000, 0, "Windows 2000"},
        {ID_VIEW_APPLOOK_OFF_XP, 0, "Office XP"},
        {ID_VIEW_APPLOOK_WIN_XP, 0, "Windows XP"},
        {ID_VIEW_APPLOOK_OFF_2003, 0, "Office 2003"},
        {ID_VIEW_APPLOOK_VS_2005, 0, "Visual Studio 2005"},
        {ID_VIEW_APPLOOK_VS_2008, 0, "Visual Studio 2008"},
        {211, 0, "Office 2007 blue"},
        {212, ID_VIEW_APPLOOK_OFF_2007_BLACK, "Office 2007 black"},
        {213, ID_VIEW_APPLOOK_OFF_2007_SILVER, "Office 2007 silver"},
        {214, ID_VIEW_APPLOOK_OFF_2007_AQUA, "Office 2007 aqua"},
        {212, ID_VIEW_APPLOOK_OFF_XP, "Office 2007 blue"},
        {ID_VIEW_APPLOOK_OFF_2007_BLUE, ID_VIEW_APPLOOK_OFF_2007_BLACK, "Office 2007 blue"},
        {ID_VIEW_APPLOOK_OFF_2007_BLACK, 0, "Office 2007 black"},
        {ID_VIEW_APPLOOK_OFF_2007_SILVER, 0, "Office 2007 silver"},
        {ID_VIEW_APPLOOK_OFF_2007_AQUA, 0, "Office 2007 aqua"},
        {ID_VIEW_APPLOOK_WINDOWS_7, 0, "Windows 7"},
        {0, 0, "Windows 2000"},
        {ID_NAV_HOME, 0, "Windows 2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << ", Office 2007 colour " << c.currentOffice2007);
        EXPECT_EQ(VisualStyleFor(c.command, c.currentOffice2007).name, c.look);
    }
}

TEST(VisualStyleTable, EveryLookHasEveryColour)
{
    // Steps through each integer between the two ids, so a look is checked only if its id lies in
    // this range.
    for (int command = ID_VIEW_APPLOOK_WIN_2000; command <= ID_VIEW_APPLOOK_WINDOWS_7; ++command) {
        const VisualStyle& style = VisualStyleFor(command, 0);
        SCOPED_TRACE(style.name);
        for (const wxColour& colour :
             {style.frameBackground, style.tabStrip, style.tabBorder, style.activeTab, style.inactiveTab,
              style.toolBarBackground, style.statusBarBackground, style.statusBarText})
            EXPECT_TRUE(colour.IsOk());
        // Exactly 200 fails. Black on white gives 765, the grey (128, 128, 128) on white 3 * 127 =
        // 381.
        EXPECT_GT(Distance(style.statusBarBackground, style.statusBarText), 200) << "status text must be legible";
    }
}

TEST(VisualStyleTable, DistinctLooksDifferVisiblyPairwise)
{
    for (std::size_t i = 0; i < kDistinctLooks.size(); ++i) {
        // Starting at i + 1 compares each pair once and no look with itself: 11 looks make 55
        // pairs.
        for (std::size_t j = i + 1; j < kDistinctLooks.size(); ++j) {
            const VisualStyle& a = VisualStyleFor(kDistinctLooks[i], 0);
            const VisualStyle& b = VisualStyleFor(kDistinctLooks[j], 0);
            // One surface is enough: a shift of 8 in each channel gives 8 + 8 + 8 = 24 and passes.
            EXPECT_GE(VisibleDistance(a, b), 24) << a.name << " and " << b.name << " look alike";
        }
    }
}

TEST(VisualStyleTable, OfficeCommandsWithoutColourKeepTheLastChosenOne)
{
    // A run of menu choices and the look that each one shows.
    struct Step {
        int command;
        std::string look;
    };
    const Step steps[] = {
        {213, "Office 2007 blue"},
        {ID_VIEW_APPLOOK_OFF_2007_SILVER, "Office 2007 silver"},
        {ID_VIEW_APPLOOK_OFF_XP, "Office XP"},
        {211, "Office 2007 silver"},
        {ID_VIEW_APPLOOK_OFF_2007_BLACK, "Office 2007 black"},
        {ID_VIEW_APPLOOK_WINDOWS_7, "Windows 7"},
        {214, "Office 2007 black"},
    };
    int office2007 = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "command " << step.command);
        // The remembered colour is updated before the look is asked for, so a colour command shows
        // its own choice. Silver from the second step outlasts Office XP and is what 211 shows,
        // until black replaces it.
        office2007 = shell::NextOffice2007Id(step.command, office2007);
        EXPECT_EQ(VisualStyleFor(step.command, office2007).name, step.look);
    }
}

} // namespace
