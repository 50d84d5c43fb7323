// The built program run as a user runs it, against the test site: start-up
// with the two editions side by side, a link followed in the active edition
// and mirrored into the other, all tabs in one group and side by side again,
// and Exit from the File menu. It prints nothing on stderr but the notice of a
// missing accessibility bus, which the engine's web processes give on a
// display without a session bus.
#include "tests/support/ChildProgram.h"
#include "tests/support/TestSite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_support::ChildProgram;
using testing_support::Output;
using testing_support::ReadFile;

constexpr auto kTimeout = 30s;

bool WaitFor(const std::function<bool()>& done)
{
    return testing_support::PollUntil(done, kTimeout);
}

std::size_t VisibleProgramWindows()
{
    // Menus are windows of their own, without the process's id on them.
    const std::string windows = Output("xdotool search --onlyvisible --classname talvern");
    return std::ranges::count(windows, '\n');
}

// Lines of the toolkit's and the libraries' warnings and criticals.
std::vector<std::string> Warnings(const std::string& stderrText)
{
    std::vector<std::string> warnings;
    std::istringstream lines(stderrText);
    for (std::string line; std::getline(lines, line);) {
        const bool isWarning = line.find("WARNING **") != std::string::npos ||
                               line.find("CRITICAL **") != std::string::npos;
        const bool isAccessibilityBus = line.find("WebKitWebProcess") != std::string::npos &&
                                        line.find("a11y bus") != std::string::npos;
        if (isWarning && !isAccessibilityBus)
            warnings.push_back(line);
    }
    return warnings;
}

TEST(QuietRun, StartFollowAndExitPrintNoWarning)
{
    const testing_support::TestSite site(0, {"--subresources", "1"});
    const testing_support::TemporaryHome home("talvern-quiet-run");
    const auto stderrFile = home.Path() / "stderr.txt";
    ChildProgram program(TALVERN_PROGRAM, {},
                         {{"HOME", home.Path().string()},
                          {"XDG_CONFIG_HOME", home.ConfigHome().string()},
                          {"TALVERN_KR_HOST", site.Hosts().kr},
                          {"TALVERN_US_HOST", site.Hosts().us},
                          {"TALVERN_EXTRA_CERTIFICATE", site.CertificatePath()}},
                         stderrFile);

    std::string window;
    ASSERT_TRUE(WaitFor([&] {
        window = Output("xdotool search --onlyvisible --pid " + std::to_string(program.Pid()) +
                        " --name TALVERN | head -n 1");
        return !window.empty();
    })) << "no main window; stderr: "
        << ReadFile(stderrFile);
    window.erase(window.find('\n'));
    const std::string& kr = site.Hosts().kr;
    const std::string& us = site.Hosts().us;
    const auto usLoads = [&] { return site.CountRequestsFrom(us, "/en-us/game/load/done"); };
    ASSERT_TRUE(WaitFor([&] { return usLoads() > 0; }));

    // Keyboard focus into the loaded US page, then its first article's link.
    // Following is switched on a few seconds after start: until the Korean
    // edition follows, the US tab goes home (H) and the link is taken again.
    const auto followLink = [&] {
        const std::size_t loads = usLoads();
        Output("xdotool mousemove --window " + window + " 800 140 click 1 key --delay 60 Tab Tab Return");
        return WaitFor([&] { return usLoads() > loads; });
    };
    ASSERT_TRUE(followLink()) << "the link was not followed";
    while (site.CountRequestsFrom(kr, "/ko-kr/game/news/1?tab=a") == 0) {
        const std::size_t loads = usLoads();
        Output("xdotool key h");
        ASSERT_TRUE(WaitFor([&] { return usLoads() > loads; }));
        ASSERT_TRUE(followLink()) << "the link was not followed";
    }
    EXPECT_GT(site.CountRequestsFrom(us, "/en-us/game/news/1?tab=a"), 0U);

    // All tabs in one group, then side by side again, each remembered at once.
    const auto settingsFile = home.ConfigHome() / "TALVERN.conf";
    for (const char* sideBySide : {"SideBySide=0", "SideBySide=1"}) {
        Output("xdotool key ctrl+shift+s");
        EXPECT_TRUE(WaitFor([&] { return ReadFile(settingsFile).find(sideBySide) != std::string::npos; }))
            << sideBySide;
    }

    // The File menu, first in the menu bar at the window's top left, and
    // Exit, its last item, once the menu is up.
    const std::size_t windows = VisibleProgramWindows();
    Output("xdotool mousemove --window " + window + " 20 12 click 1");
    ASSERT_TRUE(WaitFor([&] { return VisibleProgramWindows() > windows; }));
    Output("xdotool key Up Return");
    EXPECT_EQ(program.WaitForExit(kTimeout), std::optional(0));
    EXPECT_EQ(Warnings(ReadFile(stderrFile)), std::vector<std::string>{}) << ReadFile(stderrFile);
}

} // namespace
