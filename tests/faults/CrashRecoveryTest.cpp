// The rule for bringing back a page whose web process stopped: once, and
// not again while that reload is recent.
#include "platform/CrashRecovery.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::CrashRecovery;

struct Stop {
    CrashRecovery::Clock::duration at; // since the first stop
    bool reloads;
};

struct Case {
    const char* name;
    std::vector<Stop> stops;
};

TEST(CrashRecovery, ReloadsAtMostOncePerWindow)
{
    const Case cases[] = {
        {"a single stop", {{0s, true}}},
        {"stopping again at once", {{0s, true}, {1ms, false}}},
        {"stopping again just inside the window", {{0s, true}, {10s - 1ms, false}}},
        {"stopping again once the window is over", {{0s, true}, {10s, true}}},
        {"a page that stops every second",
         {{0s, true}, {1s, false}, {2s, false}, {9s, false}, {10s, true}, {11s, false}}},
        // A stop that is not reloaded does not move the window on.
        {"refused stops in between", {{0s, true}, {6s, false}, {12s, true}, {15s, false}, {22s, true}}},
        {"stops far apart", {{0s, true}, {1min, true}, {2min, true}}},
    };
    const auto start = CrashRecovery::Clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrashRecovery recovery(10s);
        for (const Stop& stop : c.stops)
            EXPECT_EQ(recovery.ShouldReload(start + stop.at), stop.reloads)
                << std::chrono::duration_cast<std::chrono::milliseconds>(stop.at).count() << " ms";
    }
}

} // namespace
