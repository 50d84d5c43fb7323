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
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_support::ChildProgram;
using testing_support::Output;
using testing_support::ReadFile;

constexpr auto kTimeout = 30s;
// Mirroring is switched on 3 s after start.
constexpr auto kMirroringOn = 3500ms;

bool Requested(const testing_support::TestSite& site, const std::string& host, const std::string& path)
{
    const auto requests = site.Requests();
    return std::ranges::any_of(requests, [&](const testing_support::SiteRequest& request) {
        return request.host == host && request.path == path;
    });
}

bool WaitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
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
    const testing_support::TestSite site;
    const testing_support::TemporaryHome home("talvern-quiet-run");
    const auto stderrFile = home.Path() / "stderr.txt";
    ChildProgram program(TALVERN_PROGRAM, {},
                         {{"HOME", home.Path().string()},
                          {"XDG_CONFIG_HOME", home.ConfigHome().string()},
                          {"TALVERN_KR_HOST", site.Hosts().kr},
                          {"TALVERN_US_HOST", site.Hosts().us},
                          {"TALVERN_EXTRA_CERTIFICATE", site.CertificatePath()}},
                         stderrFile);
    const auto started = std::chrono::steady_clock::now();

    std::string window;
    ASSERT_TRUE(WaitFor([&] {
        window = Output("xdotool search --onlyvisible --pid " + std::to_string(program.Pid()) +
                        " --name TALVERN | head -n 1");
        return !window.empty();
    })) << "no main window; stderr: "
        << ReadFile(stderrFile);
    window.erase(window.find('\n'));
    ASSERT_TRUE(WaitFor([&] { return Requested(site, site.Hosts().us, "/en-us/game/"); }));
    std::this_thread::sleep_for(std::max(0ms, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  started + kMirroringOn - std::chrono::steady_clock::now())));

    // Keyboard focus into the US page, then its first article's link.
    Output("xdotool mousemove --window " + window +
           " 800 140 click 1 sleep 0.3 key --delay 60 Tab Tab sleep 0.3 key Return");
    EXPECT_TRUE(WaitFor([&] {
        return Requested(site, site.Hosts().us, "/en-us/game/news/1?tab=a") &&
               Requested(site, site.Hosts().kr, "/ko-kr/game/news/1?tab=a");
    })) << "the link was not followed and mirrored";
    Output("xdotool key ctrl+shift+s sleep 1 key ctrl+shift+s sleep 1");

    // The File menu, first in the menu bar at the window's top left, and
    // Exit, its last item.
    Output("xdotool mousemove --window " + window + " 20 12 click 1 sleep 0.7 key Up sleep 0.3 key Return");
    EXPECT_EQ(program.WaitForExit(kTimeout), std::optional(0));
    EXPECT_EQ(Warnings(ReadFile(stderrFile)), std::vector<std::string>{}) << ReadFile(stderrFile);
}

} // namespace
