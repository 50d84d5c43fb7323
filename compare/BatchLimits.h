// The limits a batch comparison keeps to: how many jobs it runs, how many
// requests it has in flight to each host over all of them, and how long a
// host that answered 429 or 503 is left alone.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace compare {

inline constexpr int kMaxJobs = 4;

// Half the cores, at least one and at most kMaxJobs.
int DefaultJobCount(unsigned cores);

// The value of --jobs: a whole number from 1 to kMaxJobs and nothing else.
std::optional<int> ParseJobCount(std::string_view text);

// A whole number of at least `least` written in decimal digits alone, for
// the batch's settings.
std::optional<long> ParseCount(std::string_view text, long least);

// How long a Retry-After value asks to wait from `now`: delta-seconds or an
// HTTP date; a date already past is no wait. Nothing for any other text.
std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view value, std::chrono::system_clock::time_point now);

// How a batch shares the machine: how many pairs of views run at once, and
// when a pair's views are made anew to give their engine's memory back.
struct BatchSettings {
    int jobs = 1;
    // A job's views are replaced after this many pages...
    int recyclePages = 100;
    // ...and every job's, as each finishes its page, while the whole process
    // tree's proportional set size is above this.
    std::size_t memoryCeilingMiB = 1536;
};

// A page or file is asked for at most this many times while its host asks to wait.
inline constexpr int kMaxLoads = 6;
// The longest a host's Retry-After is taken at, and the wait when it names none.
inline constexpr std::chrono::seconds kLongestWait{120};
inline constexpr std::chrono::seconds kWaitWithoutRetryAfter{2};

// Whether an answer's status asks to come back later: 429 or 503.
bool AsksToWait(int httpStatus);
// How long to leave a host alone that asked to wait, from its Retry-After
// header (empty when it sent none), within the limits above.
std::chrono::seconds HostWait(std::string_view retryAfter, std::chrono::system_clock::time_point now);

// Slots of requests in flight, per host. A request for some slots on some
// hosts is granted all at once or waits, so that jobs that each need both
// editions' hosts never hold one while waiting for the other; a host held
// back grants nothing until its time has come.
class HostLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // What a granted request holds: given back when the lease goes.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        void Release();

    private:
        friend class HostLimiter;
        struct State;
        Lease(std::weak_ptr<State> state, std::map<std::string, int> slots);
        std::weak_ptr<State> m_state;
        std::map<std::string, int> m_slots;
    };

    using Granted = std::function<void(Lease lease)>;

    explicit HostLimiter(int slotsPerHost);
    ~HostLimiter();
    HostLimiter(const HostLimiter&) = delete;
    HostLimiter& operator=(const HostLimiter&) = delete;

    // Asks for `slots` (each host's count at most slotsPerHost); `granted`
    // runs from a later Grant, never from inside this call. Requests are
    // granted in the order asked among those that fit.
    void Ask(std::map<std::string, int> slots, Granted granted);
    // No slot of `host` is granted before `until`.
    void HoldBack(const std::string& host, Clock::time_point until);
    // Grants what fits now and runs those requests' handlers; returns when
    // a held-back host with requests waiting for it is free again.
    std::optional<Clock::time_point> Grant(Clock::time_point now);

    int InFlight(const std::string& host) const;
    std::size_t Waiting() const;

private:
    std::shared_ptr<Lease::State> m_state;
};

} // namespace compare
