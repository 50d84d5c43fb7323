/*
 * Turns the text of a Retry-After header into a wait between zero and the longest one allowed. The
 * text is tried as a plain number of seconds first and as an HTTP date second, and a date is
 * measured against the arrival time the caller passes in. Text that fits neither form gives no
 * value, which is different from a wait of zero.
 */
#include "crawl/RetryAfter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string>

namespace crawl {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "Sun, 06 Nov 1994 08:49:37 GMT", the one date form HTTP senders use.
std::optional<std::time_t> HttpDate(std::string_view text)
{
    const std::string date(text);
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    char month[4] = {};
    char zone[4] = {};
    // Seven fields are expected because the weekday is read but not stored. The widths of 3 leave
    // room for the closing null in the 4-byte buffers.
    if (std::sscanf(date.c_str(), "%*3s, %2d %3s %4d %2d:%2d:%2d %3s", &day, month, &year, &hour, &minute, &second,
                    zone) != 7 ||
        std::string_view(zone) != "GMT")
        return std::nullopt;
    const auto found = std::find(kMonths.begin(), kMonths.end(), std::string_view(month));
    if (found == kMonths.end())
        return std::nullopt;
    std::tm parts{};
    parts.tm_mday = day;
    // The tm structure counts months from 0 and years from 1900, so Nov 1994 is stored as 10 and
    // 94.
    parts.tm_mon = static_cast<int>(found - kMonths.begin());
    parts.tm_year = year - 1900;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // Reads the parts as UTC, where mktime would apply the machine's own time zone.
    return timegm(&parts);
}

} // namespace

std::optional<std::chrono::seconds> RetryAfterWait(std::string_view header, std::time_t now)
{
    while (!header.empty() && header.front() == ' ')
        header.remove_prefix(1);
    while (!header.empty() && header.back() == ' ')
        header.remove_suffix(1);
    if (header.empty())
        return std::nullopt;
    long long seconds = 0;
    const auto [end, error] = std::from_chars(header.data(), header.data() + header.size(), seconds);
    // "300" gives 120 seconds. "-5", or a number too large to hold, falls through to the date
    // reading, which fails and gives nothing.
    if (error == std::errc() && end == header.data() + header.size() && seconds >= 0)
        return std::min(std::chrono::seconds(seconds), kLongestRetryWait);
    const std::optional<std::time_t> date = HttpDate(header);
    if (!date)
        return std::nullopt;
    // A date already past gives a wait of 0, not a negative one.
    return std::clamp(std::chrono::seconds(*date - now), std::chrono::seconds(0), kLongestRetryWait);
}

} // namespace crawl
