// The event orders WebKit was seen to produce, and the completions each must
// give: one per top-level navigation, none for the layer's own loads.
#include "platform/NavigationTracker.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::NavigationTracker;

// One letter per input: n Navigate, s started, c committed, f failed, q quiet failure
// (cancelled), F finished (200), 4 finished (404), i idle, t web process
// terminated; x, y or z after n is the address asked for, after s the one
// the load was decided for. An own load is asked for where the tracker says so (error pages),
// and the blank first page before the script unless the script starts with '!'.
struct Script {
    const char* name;
    const char* events;
    // The results in the order they must arrive, true for a page that loaded and false for a
    // navigation that failed or was replaced.
    std::vector<bool> completions;
    int navigationsStarted; // requests handed to the engine
};

// GoogleTest finds this by the type of its argument and uses it to describe the parameter, in
// place of a dump of the struct's bytes.
void PrintTo(const Script& script, std::ostream* out)
{
    *out << script.name << ": " << script.events;
}

// Turns a script into calls on a real tracker and collects what comes back. The tracker's callback
// holds this object's address, so a recorder must stay where it was made.
class Recorder {
public:
    Recorder() : m_tracker([this](bool isSuccess) { completions.push_back(isSuccess); }) {}

    void Play(std::string_view events)
    {
        // The mark itself is then read by the loop like any other character, but no case matches
        // it and nothing happens.
        if (!events.starts_with('!'))
            m_tracker.FirstPageRequested();
        for (std::size_t i = 0; i < events.size(); ++i) {
            const char event = events[i];
            const bool addressed = i + 1 < events.size() &&
                                   std::string_view("xyz").find(events[i + 1]) != std::string_view::npos;
            const std::string address = addressed ? "https://site/" + std::string(1, events[++i]) : "";
            switch (event) {
            case 'n':
                // Counts when the tracker runs the callback, not when the request is made. A
                // request that is held back and then replaced would never be counted.
                m_tracker.Requested(address, [this] { ++started; });
                break;
            case 's':
                m_tracker.Started(address);
                break;
            case 'c':
                m_tracker.Committed();
                break;
            case 'f':
                // A true result asks for an error page. Announcing it at once makes the tracker
                // treat the next start and finish as its own load, which completes nothing.
                if (m_tracker.Failed(false))
                    m_tracker.OwnLoadRequested();
                break;
            case 'q':
                // The result is not used: after a cancellation no error page is loaded.
                m_tracker.Failed(true);
                break;
            case 'F':
                m_tracker.Finished(200);
                break;
            case '4':
                m_tracker.Finished(404);
                break;
            case 'i':
                m_tracker.Idle();
                break;
            case 't':
                m_tracker.ProcessTerminated();
                break;
            }
        }
    }

    // Declared before the tracker, and so built before it and destroyed after it, because the
    // tracker's callback writes here.
    std::vector<bool> completions;
    int started = 0;

private:
    NavigationTracker m_tracker;
};

// Most scripts begin with sF, the blank first page, which must give no completion. In
// "sFnsfnFsFsF" the first request starts and fails, giving false, and an error page is asked for.
// The second n is held. The next F is the failed load's own finish, sF is the error page, and only
// then does the held request start; the last sF gives true. That makes {false, true} and two
// requests started.
const Script kScripts[] = {
    {"a page loads", "sFnsF", {true}, 1},
    {"the blank first page is still loading when the first request comes", "nsiFsF", {true}, 1},
    {"a request replaced while the blank first page loads", "nsnFsF", {false, true}, 2},
    {"an http error status", "sFns4", {false}, 1},
    {"a refused connection, its finish and our error page", "sFnsifFsiF", {false}, 1},
    {"a request while our error page is still to start waits for it", "sFnsfnFsFsF", {false, true}, 2},
    {"a running load replaced by a new request", "sFnsnqFsF", {false, true}, 2},
    {"a running load replaced before its cancellation is seen", "sFnsnsqFF", {false, true}, 2},
    {"a committed load replaced, whose end never comes", "sFnscnscF", {false, true}, 2},
    {"a replaced load's end before the new page commits", "sFnscnsqFcF", {false, true}, 2},
    {"a request replaced before it started", "sFnnisF", {false, true}, 2},
    {"a request replaced before it started, whose load starts after all", "sFnxnysxqFsyF", {false, true}, 2},
    {"a request replaced before it started, whose load commits after all", "sFnxnysxcqFsycF", {false, true}, 2},
    {"the older of two replaced requests starts after all", "sFnxnynzsxqFszF", {false, false, true}, 3},
    {"a load decided for the address asked for is the request's", "sFnxnysyF", {false, true}, 2},
    {"a move within the page completes nothing", "sFnsFni", {true}, 2},
    {"a move within the page that ends a running load", "sFnsniF", {false}, 2},
    {"a load the page started itself", "sFnsFsF", {true, true}, 1},
    {"a cancellation ends the navigation without a page", "sFnsqFsF", {false, true}, 1},
    {"the web process dies while loading", "sFnst", {false}, 1},
    {"the web process dies while idle", "sFnsFt", {true}, 1},
    {"events after a terminated process start afresh", "sFnstnsF", {false, true}, 2},
    {"no first page: requests start at once", "!nsF", {true}, 1},
};

class NavigationTrackerTest : public ::testing::TestWithParam<Script> {};

TEST_P(NavigationTrackerTest, GivesOneCompletionPerNavigation)
{
    Recorder recorder;
    recorder.Play(GetParam().events);
    // Comparing the whole list catches a completion too many or in the wrong order as well as a
    // missing one.
    EXPECT_EQ(recorder.completions, GetParam().completions);
    EXPECT_EQ(recorder.started, GetParam().navigationsStarted);
}

// Test names may hold only letters, digits and underscores, so "a page loads" becomes
// a_page_loads. They must also be unique: two scripts whose names differ only in punctuation would
// clash.
INSTANTIATE_TEST_SUITE_P(WebKitEventOrders, NavigationTrackerTest, ::testing::ValuesIn(kScripts), [](const auto& test) {
    std::string name;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // have.
    for (const char c : std::string_view(test.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// What a new request names as replaced before its load began: only a
// request of a known address that had not started.
TEST(NavigationTrackerReplaced, NamesOnlyAnUnstartedRequestOfAKnownAddress)
{
    const struct {
        const char* name;
        std::string first;
        bool startedFirst;
        std::optional<std::string> replaced;
    } cases[] = {
        {"not started", "https://site/x", false, "https://site/x"},
        {"started", "https://site/x", true, std::nullopt},
        {"a step whose address is not known", "", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavigationTracker tracker([](bool) {});
        tracker.Requested(c.first, [] {});
        if (c.startedFirst)
            tracker.Started(c.first);
        // The second request replaces the first and returns its address only if that load had not
        // started. The empty address gives nullopt and not an empty string, as there is nothing to
        // recognise a late start by.
        EXPECT_EQ(tracker.Requested("https://site/y", [] {}), c.replaced);
    }
}

// The callback must run inside Requested itself, with no start or finish of the blank page before
// it. This is the difference from the own load in the next test.
TEST(NavigationTrackerHold, TheBlankFirstPageHoldsNoRequest)
{
    std::vector<std::string> started;
    NavigationTracker tracker([](bool) {});
    tracker.FirstPageRequested();
    tracker.Requested({}, [&] { started.push_back("first"); });
    EXPECT_EQ(started, std::vector<std::string>{"first"});
}

// Only the latest request is kept while an own load is under way: the second takes the place of
// the first, whose callback never runs. The start reported here belongs to the own load and must
// not release anything; its finish does, even with status 0.
TEST(NavigationTrackerHold, StartsAHeldRequestOnlyWhenTheOwnLoadHasFinished)
{
    std::vector<std::string> started;
    NavigationTracker tracker([](bool) {});
    tracker.OwnLoadRequested();
    tracker.Requested({}, [&] { started.push_back("first"); });
    tracker.Requested({}, [&] { started.push_back("second"); });
    tracker.Started();
    EXPECT_TRUE(started.empty());
    tracker.Finished(0);
    EXPECT_EQ(started, std::vector<std::string>{"second"});
}

// The target must have a fragment, and everything before it, the query included, must equal the
// current address. The same fragment again still counts as a move, but going from #x to the
// address without a fragment is a load.
TEST(IsMoveWithinPage, OnlyAnotherFragmentOfTheSamePage)
{
    const struct {
        const char* current;
        const char* target;
        bool within;
    } cases[] = {
        {"https://h/a/", "https://h/a/#x", true},          {"https://h/a/#x", "https://h/a/#y", true},
        {"https://h/a/#x", "https://h/a/#x", true},        {"https://h/a/#x", "https://h/a/", false},
        {"https://h/a/", "https://h/a/", false},           {"https://h/a/", "https://h/b/#x", false},
        {"https://h/a/?q=1", "https://h/a/?q=2#x", false},
    };
    for (const auto& [current, target, within] : cases)
        EXPECT_EQ(platform::IsMoveWithinPage(current, target), within) << current << " -> " << target;
}

// The port is looked for only in the authority, after any user name and password and after the
// closing bracket of an IPv6 address. That is why [::1] alone has no port 1, and a ":1" in the
// path or the query does not count. The port must be digits throughout, so "1x" is no port, and
// 443 is explicit but not on the list.
TEST(IsBlockedPort, OnlyAnExplicitPortOfTheBadList)
{
    const struct {
        const char* uri;
        bool blocked;
    } cases[] = {
        {"https://127.0.0.9:1/ko-kr/", true},
        {"https://h:6000", true},
        {"https://h:10080/?a=b:1", true},
        {"https://[::1]:25/", true},
        {"https://user:pw@h:22/", true},
        {"https://h:443/", false},
        {"https://h/a:1/", false},
        {"https://h/?port=:1", false},
        {"https://[::1]/", false},
        {"https://h:1x/", false},
        {"about:blank", false},
    };
    for (const auto& [uri, blocked] : cases)
        EXPECT_EQ(platform::IsBlockedPort(uri), blocked) << uri;
}

} // namespace
