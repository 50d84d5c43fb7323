// The batch's limits without a display: the --jobs value and its default,
// the settings' counts, Retry-After in both its forms, and the per-host
// slots that several jobs share.
#include "compare/BatchLimits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using compare::HostLimiter;

TEST(BatchLimitsTest, JobCountIsAWholeNumberFromOneToFour)
{
    // The text has to be a number from its first character to its last: a leading space, a sign or
    // trailing letters give no value, not the digits that could be read. The twenty-digit row is
    // too large for an int and must also give none, not a wrapped or clamped count.
    const struct {
        const char* text;
        std::optional<int> jobs;
    } cases[] = {
        {"1", 1},
        {"4", 4},
        {"0", std::nullopt},
        {"5", std::nullopt},
        {"-1", std::nullopt},
        {"2.5", std::nullopt},
        {"", std::nullopt},
        {" 2", std::nullopt},
        {"2x", std::nullopt},
        {"+2", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compare::ParseJobCount(c.text), c.jobs) << c.text;
}

TEST(BatchLimitsTest, DefaultJobCountIsHalfTheCoresWithinOneToFour)
{
    // Half is rounded down and then held within the range: 7 cores give 3, while 15 would give 7
    // and is cut to 4. One core halves to 0 and is raised to 1, as is 0, which the standard
    // library reports when the core count is unknown.
    const std::pair<unsigned, int> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {7, 3}, {8, 4}, {15, 4}, {64, 4}};
    for (const auto& [cores, jobs] : cases)
        EXPECT_EQ(compare::DefaultJobCount(cores), jobs) << cores;
}

TEST(BatchLimitsTest, SettingCountsHaveALeastValue)
{
    EXPECT_EQ(compare::ParseCount("100", 1), 100);
    EXPECT_EQ(compare::ParseCount("1", 1), 1);
    EXPECT_EQ(compare::ParseCount("0", 1), std::nullopt);
    // Reading must not stop at the letter and return 1.
    EXPECT_EQ(compare::ParseCount("1e3", 1), std::nullopt);
    EXPECT_EQ(compare::ParseCount("많이", 1), std::nullopt);
}

TEST(BatchLimitsTest, RetryAfterIsSecondsOrAnHttpDate)
{
    // 2026-12-19 12:00:00 UTC.
    const auto now = std::chrono::sys_days(std::chrono::year(2026) / 12 / 19) + 12h;
    // The current time is passed in, so the date rows don't depend on the clock. A date is turned
    // into the wait from noon: 12:00:30 gives 30s, the next day's noon 86400s, and 11:59:00,
    // already past, gives 0s instead of a negative wait. 31 Feb has the right form but is no real
    // day, so it gives no value.
    const struct {
        const char* value;
        std::optional<std::chrono::seconds> wait;
    } cases[] = {
        {"0", 0s},
        {"120", 120s},
        {" 5 ", 5s},
        {"Sat, 19 Dec 2026 12:00:30 GMT", 30s},
        {"Sat, 19 Dec 2026 11:59:00 GMT", 0s},
        {"Sun, 20 Dec 2026 12:00:00 GMT", 86400s},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"soon", std::nullopt},
        {"", std::nullopt},
        {"Sat, 19 Foo 2026 12:00:30 GMT", std::nullopt},
        {"Sat, 31 Feb 2026 12:00:30 GMT", std::nullopt},
        {"Sat, 19 Dec 2026 12:00:30 UTC", std::nullopt},
        {"Saturday, 19-Dec-26 12:00:30 GMT", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compare::ParseRetryAfter(c.value, now), c.wait) << c.value;
}

// Records the order of grants and keeps the leases until told.
struct Grants {
    std::vector<std::string> order;
    // Destroying a lease returns its slots, so a granted request counts as in flight as long as
    // its lease stays here. The tests declare the limiter before their Grants, so that these
    // leases are destroyed while it still exists.
    std::vector<HostLimiter::Lease> leases;

    HostLimiter::Granted Named(std::string name)
    {
        // The name is copied because the handler runs in a later Grant, after Named has returned.
        // The Grants object is held by pointer and must stay in place until then.
        return [this, name](HostLimiter::Lease lease) {
            order.push_back(name);
            leases.push_back(std::move(lease));
        };
    }
};

TEST(BatchLimitsTest, NoHostHasMoreSlotsTakenThanItsLimit)
{
    HostLimiter limiter(4);
    Grants grants;
    for (int i = 0; i < 6; ++i)
        limiter.Ask({{"kr", 1}, {"us", 1}}, grants.Named("load" + std::to_string(i)));
    EXPECT_TRUE(grants.order.empty()) << "granted from inside Ask";
    limiter.Grant(HostLimiter::Clock::now());
    EXPECT_EQ(grants.order.size(), 4u);
    EXPECT_EQ(limiter.InFlight("kr"), 4);
    EXPECT_EQ(limiter.InFlight("us"), 4);
    EXPECT_EQ(limiter.Waiting(), 2u);

    // This lease held one slot on each host, which makes room for exactly one more request. The
    // earliest one waiting, load4, gets it.
    grants.leases.front().Release();
    limiter.Grant(HostLimiter::Clock::now());
    EXPECT_EQ(grants.order.size(), 5u);
    EXPECT_EQ(grants.order.back(), "load4");
    EXPECT_EQ(limiter.InFlight("kr"), 4);
}

// Jobs each needing one slot on both hosts never hold one while waiting for
// the other, so a full host keeps nothing of the other one taken.
TEST(BatchLimitsTest, ARequestOnTwoHostsIsGrantedWholeOrNotAtAll)
{
    HostLimiter limiter(2);
    Grants grants;
    // The first request fills "us", so "load" has to wait. "kr checks" asked later but needs both
    // "kr" slots, and it gets them only because "load" reserved none.
    limiter.Ask({{"us", 2}}, grants.Named("checks"));
    limiter.Ask({{"kr", 1}, {"us", 1}}, grants.Named("load"));
    limiter.Ask({{"kr", 2}}, grants.Named("kr checks"));
    limiter.Grant(HostLimiter::Clock::now());
    EXPECT_EQ(grants.order, (std::vector<std::string>{"checks", "kr checks"}));
    EXPECT_EQ(limiter.InFlight("kr"), 2);

    grants.leases.clear();
    // Returning slots grants nothing by itself: "load" could now run, but it waits for the next
    // Grant.
    EXPECT_EQ(limiter.InFlight("us"), 0);
    limiter.Grant(HostLimiter::Clock::now());
    EXPECT_EQ(grants.order.back(), "load");
    EXPECT_EQ(limiter.InFlight("kr"), 1);
    EXPECT_EQ(limiter.InFlight("us"), 1);
}

TEST(BatchLimitsTest, AHeldBackHostGrantsNothingUntilItsTime)
{
    HostLimiter limiter(4);
    Grants grants;
    const auto now = HostLimiter::Clock::now();
    limiter.HoldBack("kr", now + 2s);
    limiter.Ask({{"kr", 1}, {"us", 1}}, grants.Named("load"));
    limiter.Ask({{"us", 1}}, grants.Named("us checks"));
    // Grant returns the time at which a held-back request is worth trying again, or no value once
    // none is held back. Times are passed in, so the test needs no sleeping.
    EXPECT_EQ(limiter.Grant(now), now + 2s);
    EXPECT_EQ(grants.order, (std::vector<std::string>{"us checks"}));
    EXPECT_EQ(limiter.InFlight("us"), 1) << "the held request took a slot of the other host";

    EXPECT_EQ(limiter.Grant(now + 1s), now + 2s);
    EXPECT_EQ(grants.order.size(), 1u);
    // The limit is inclusive: at exactly two seconds the host is open again.
    EXPECT_EQ(limiter.Grant(now + 2s), std::nullopt);
    EXPECT_EQ(grants.order.back(), "load");
}

TEST(BatchLimitsTest, ALeaseGivesItsSlotsBackOnceWhenMovedOrDestroyed)
{
    HostLimiter limiter(4);
    Grants grants;
    limiter.Ask({{"kr", 3}}, grants.Named("a"));
    limiter.Grant(HostLimiter::Clock::now());
    HostLimiter::Lease moved = std::move(grants.leases.front());
    // Only the moved-from lease is destroyed here, so the three slots stay taken.
    grants.leases.clear();
    EXPECT_EQ(limiter.InFlight("kr"), 3);
    moved.Release();
    // A second release must change nothing; counted twice, it would leave -3 in flight.
    moved.Release();
    EXPECT_EQ(limiter.InFlight("kr"), 0);

    // More than the limit is asked as the limit, so that it can ever be granted.
    limiter.Ask({{"kr", 9}}, grants.Named("b"));
    limiter.Grant(HostLimiter::Clock::now());
    EXPECT_EQ(limiter.InFlight("kr"), 4);
}

TEST(BatchLimitsTest, AHandlerMayAskAgainWhileGrantsRun)
{
    HostLimiter limiter(1);
    std::vector<std::string> order;
    HostLimiter::Lease kept;
    limiter.Ask({{"kr", 1}}, [&](HostLimiter::Lease lease) {
        order.push_back("first");
        lease.Release();
        // The slot is already free again, yet this request waits for the next Grant, so a handler
        // that keeps asking can't keep one Grant running forever.
        limiter.Ask({{"kr", 1}}, [&](HostLimiter::Lease second) {
            order.push_back("second");
            // Without this move the lease would end with the handler and the final count would be
            // 0.
            kept = std::move(second);
        });
    });
    limiter.Grant(HostLimiter::Clock::now());
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));
    limiter.Grant(HostLimiter::Clock::now());
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(limiter.InFlight("kr"), 1);
}

} // namespace
