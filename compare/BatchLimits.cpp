/*
 * Parses the numbers and waits a batch is given, and shares out request slots per host. Ask only
 * queues; Grant walks the queue, takes slots for what fits and hands each handler a Lease, whose
 * release gives them back. Neither a release nor a hold running out starts anything by itself, so
 * Grant has to be called again after a release and at the time it returned. No mutex guards the
 * shared State, so a limiter and its leases belong on one thread.
 */
#include "compare/BatchLimits.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <deque>
#include <utility>
#include <vector>

namespace compare {

// Integer division turns 0 or 1 core into 0, which the clamp lifts to 1; 6 cores give 3 and 16
// give 4.
int DefaultJobCount(unsigned cores)
{
    return std::clamp(static_cast<int>(cores / 2), 1, kMaxJobs);
}

std::optional<long> ParseCount(std::string_view text, long least)
{
    // Nine digits stay below the 2147483647 that a 32-bit long holds, so from_chars cannot
    // overflow and its result needs no check. Signs and spaces are refused, but leading zeros
    // pass: "007" is 7.
    if (text.empty() || text.size() > 9 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < least)
        return std::nullopt;
    return value;
}

std::optional<int> ParseJobCount(std::string_view text)
{
    const auto count = ParseCount(text, 1);
    if (!count || *count > kMaxJobs)
        return std::nullopt;
    return static_cast<int>(*count);
}

namespace {

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// "Sun, 06 Nov 1994 08:49:37 GMT", the one date form senders must use.
std::optional<std::chrono::system_clock::time_point> HttpDate(std::string_view text)
{
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The length is tested first because substr and the fixed offsets below count on 29
    // characters.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT")
        return std::nullopt;
    const auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        const auto value = ParseCount(text.substr(at, length), 0);
        return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
    };
    const auto day = number(5, 2), year = number(12, 4), hour = number(17, 2), minute = number(20, 2),
               second = number(23, 2);
    const auto month = std::ranges::find(kMonths, text.substr(8, 3)) - std::begin(kMonths);
    if (!day || !year || !hour || !minute || !second || month == 12 || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':')
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(month + 1)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // Second 60 is let through for a leap second and rolls over: 23:59:60 becomes the next
    // midnight. The weekday is not checked.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    return std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
           std::chrono::seconds(*second);
}

} // namespace

std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view value, std::chrono::system_clock::time_point now)
{
    value = Trimmed(value);
    if (const auto seconds = ParseCount(value, 0))
        return std::chrono::seconds(*seconds);
    const auto date = HttpDate(value);
    if (!date)
        return std::nullopt;
    // Rounded up so that the wait does not end before the date: 1.2 seconds left give 2.
    return std::max(std::chrono::seconds(0), std::chrono::ceil<std::chrono::seconds>(*date - now));
}

bool AsksToWait(int httpStatus)
{
    return httpStatus == 429 || httpStatus == 503;
}

std::chrono::seconds HostWait(std::string_view retryAfter, std::chrono::system_clock::time_point now)
{
    // A missing or unreadable header gives 2 seconds, "300" is cut to 120, and "0" stays no wait.
    return std::min(ParseRetryAfter(retryAfter, now).value_or(kWaitWithoutRetryAfter), kLongestWait);
}

// Owned by the limiter and seen only weakly by leases, which may therefore outlive it. A host's
// entry in either map stays once made.
struct HostLimiter::Lease::State {
    struct Request {
        std::map<std::string, int> slots;
        Granted granted;
    };
    int perHost = 1;
    std::map<std::string, int> inFlight;
    std::map<std::string, Clock::time_point> heldUntil;
    std::deque<Request> waiting;
};

HostLimiter::Lease::Lease(std::weak_ptr<State> state, std::map<std::string, int> slots)
    : m_state(std::move(state)), m_slots(std::move(slots))
{
}

HostLimiter::Lease::Lease(Lease&& other) noexcept
    : m_state(std::move(other.m_state)), m_slots(std::exchange(other.m_slots, {}))
{
}

HostLimiter::Lease& HostLimiter::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        Release();
        m_state = std::move(other.m_state);
        m_slots = std::exchange(other.m_slots, {});
    }
    return *this;
}

HostLimiter::Lease::~Lease()
{
    Release();
}

// Emptying both members keeps a second call, or the destructor afterwards, from taking the same
// slots off twice.
void HostLimiter::Lease::Release()
{
    if (const auto state = m_state.lock()) {
        for (const auto& [host, count] : m_slots)
            state->inFlight[host] -= count;
    }
    m_slots.clear();
    m_state.reset();
}

HostLimiter::HostLimiter(int slotsPerHost) : m_state(std::make_shared<Lease::State>())
{
    m_state->perHost = std::max(1, slotsPerHost);
}

HostLimiter::~HostLimiter() = default;

void HostLimiter::Ask(std::map<std::string, int> slots, Granted granted)
{
    // A count above perHost could never fit and would wait forever, so 5 with a limit of 2 becomes
    // 2.
    for (auto& [host, count] : slots)
        count = std::clamp(count, 1, m_state->perHost);
    m_state->waiting.push_back({std::move(slots), std::move(granted)});
}

void HostLimiter::HoldBack(const std::string& host, Clock::time_point until)
{
    Clock::time_point& held = m_state->heldUntil[host];
    held = std::max(held, until);
}

std::optional<HostLimiter::Clock::time_point> HostLimiter::Grant(Clock::time_point now)
{
    Lease::State& state = *m_state;
    std::vector<std::pair<Lease, Granted>> grants;
    std::optional<Clock::time_point> wake;
    for (auto request = state.waiting.begin(); request != state.waiting.end();) {
        bool fits = true;
        for (const auto& [host, count] : request->slots) {
            // A miss does not end the loop: the remaining hosts are still looked at, so that wake
            // is the earliest end of the holds met. A hold ending exactly at now is over.
            if (const auto held = state.heldUntil.find(host); held != state.heldUntil.end() && held->second > now) {
                wake = wake ? std::min(*wake, held->second) : held->second;
                fits = false;
            } else if (state.inFlight[host] + count > state.perHost) {
                fits = false;
            }
        }
        if (!fits) {
            ++request;
            continue;
        }
        // Taken at once, so that later requests in this pass count them: with a limit of 2 and 1
        // in flight, a request for 1 fits and the next one waits.
        for (const auto& [host, count] : request->slots)
            state.inFlight[host] += count;
        grants.emplace_back(Lease(m_state, request->slots), std::move(request->granted));
        request = state.waiting.erase(request);
    }
    // Handlers run once the queue is consistent: they may ask again or give back.
    for (auto& [lease, granted] : grants)
        granted(std::move(lease));
    return wake;
}

int HostLimiter::InFlight(const std::string& host) const
{
    const auto found = m_state->inFlight.find(host);
    return found == m_state->inFlight.end() ? 0 : found->second;
}

std::size_t HostLimiter::Waiting() const
{
    return m_state->waiting.size();
}

} // namespace compare
