/*
 * Checks that a Retry-After value becomes a wait between zero and the longest allowed, or no value
 * when it cannot be read.
 */
#include "crawl/RetryAfter.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

struct RetryCase {
    const char* header;
    std::optional<std::chrono::seconds> wait;
};

TEST(RetryAfter, SecondsOrAnHttpDateWithinTheLongestWait)
{
    // Sun, 06 Nov 1994 08:49:37 GMT
    constexpr std::time_t kNow = 784111777;
    // Dates count from kNow: 08:50:07 is 30 s ahead, and 08:49:00, 37 s past, gives zero.
    const RetryCase cases[] = {
        {"3", 3s},
        {" 0 ", 0s},
        {"100000", crawl::kLongestRetryWait},
        {"Sun, 06 Nov 1994 08:50:07 GMT", 30s},
        {"Sun, 06 Nov 1994 08:49:00 GMT", 0s},
        {"Mon, 07 Nov 1994 08:49:37 GMT", crawl::kLongestRetryWait},
        {"Sun, 06 Nov 1994 08:50:07 PST", std::nullopt},
        {"-5", std::nullopt},
        {"soon", std::nullopt},
        {"", std::nullopt},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(crawl::RetryAfterWait(c.header, kNow), c.wait);
    }
}

} // namespace
