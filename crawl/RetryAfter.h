// The wait a 429 or 503 answer asks for in its Retry-After header: a number
// of seconds, or an HTTP date; none asked for when the header is missing or
// unreadable, and never longer than the crawl is willing to wait.
#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string_view>

namespace crawl {

inline constexpr std::chrono::seconds kLongestRetryWait{120};
// The wait after a 429 or 503 that names none.
inline constexpr std::chrono::seconds kDefaultRetryWait{5};
// A page that keeps answering 429 or 503 is given up after this many tries.
inline constexpr int kMaxTries = 4;

// `now` is the time the answer arrived, for a header that is a date.
std::optional<std::chrono::seconds> RetryAfterWait(std::string_view header, std::time_t now);

// Whether an answer with this status asks the crawl to come back later.
constexpr bool AsksToWait(int httpStatus)
{
    return httpStatus == 429 || httpStatus == 503;
}

} // namespace crawl
