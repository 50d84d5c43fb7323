/*
 * Decides which host, with an optional port, each of the two editions uses, and refuses a pair
 * that cannot work. For each edition one value is picked from environment, store or default, then
 * checked as a whole value, then as a bare host. Every check reports through a string that is
 * empty when the value is accepted, so a problem text must never be empty. The first problem found
 * ends the work, and the caller gets a message instead of hosts.
 */
#include "site/HostSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "res/TextTable.h"

namespace site {

namespace {

using res::TextId;
using res::Utf8Text;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c)
{
    // The cast matters: a negative char passed to isxdigit is undefined behaviour.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
bool IsAlnum(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Empty pieces are kept, so "a..b" gives three parts and empty text gives one empty part. The
// result therefore has at least one element, which IsDnsName relies on when it calls back().
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::optional<unsigned> ParseDecimal(std::string_view digits, unsigned max)
{
    // Five digits at most keeps the value under 100000, so from_chars cannot overflow and its
    // result needs no check. Leading zeros pass: "00080" is 80.
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), IsDigit))
        return std::nullopt;
    unsigned value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value <= max ? std::optional(value) : std::nullopt;
}

bool IsIpv4(std::string_view text)
{
    const auto parts = Split(text, '.');
    return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](std::string_view part) {
               // ParseDecimal alone would let "0001" through, hence the separate length limit.
               return part.size() <= 3 && ParseDecimal(part, 255).has_value();
           });
}

bool IsIpv6(std::string_view text)
{
    const std::size_t gap = text.find("::");
    // Searching from gap + 1 rather than gap + 2 also catches ":::", where the two matches
    // overlap.
    if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos)
        return false;
    const bool compressed = gap != std::string_view::npos;
    int groups = 0;
    auto countGroups = [&groups](std::string_view half, bool mayEndInIpv4) {
        if (half.empty())
            return true;
        const auto parts = Split(half, ':');
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string_view part = parts[i];
            if (mayEndInIpv4 && i + 1 == parts.size() && IsIpv4(part)) {
                groups += 2;
                continue;
            }
            if (part.empty() || part.size() > 4 || !std::all_of(part.begin(), part.end(), IsHexDigit))
                return false;
            ++groups;
        }
        return true;
    };
    const bool valid = compressed ? countGroups(text.substr(0, gap), false) && countGroups(text.substr(gap + 2), true)
                                  : countGroups(text, true);
    // The "::" has to stand for at least one group, so seven written groups are the most beside
    // it. Without it exactly eight are needed, which also refuses empty text.
    return valid && (compressed ? groups < 8 : groups == 8);
}

bool IsDnsName(std::string_view text)
{
    if (text.empty() || text.size() > 253)
        return false;
    const auto labels = Split(text, '.');
    const bool valid = std::all_of(labels.begin(), labels.end(), [](std::string_view label) {
        return !label.empty() && label.size() <= 63 && label.front() != '-' && label.back() != '-' &&
               std::all_of(label.begin(), label.end(), [](char c) { return IsAlnum(c) || c == '-'; });
    });
    // An all-numeric name is an IPv4 literal or nothing.
    const bool numeric = std::all_of(labels.back().begin(), labels.back().end(), IsDigit);
    return valid && !numeric;
}

std::string HostProblem(std::string_view host)
{
    if (host.empty())
        return Utf8Text(TextId::HostNameEmpty);
    if (host.front() == '[') {
        // A lone "[" fails the first test, so size() - 2 is never computed for a single character.
        if (host.back() != ']' || !IsIpv6(host.substr(1, host.size() - 2)))
            return Utf8Text(TextId::BadBracketedIpv6);
        return {};
    }
    if (IsIpv4(host) || IsDnsName(host))
        return {};
    return Utf8Text(TextId::NotAHostName);
}

std::string Lowercase(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

} // namespace

std::string HostValueProblem(std::string_view value)
{
    if (value.empty())
        return Utf8Text(TextId::HostValueEmpty);
    // Must precede the path check, since "://" contains slashes and would otherwise get the less
    // exact message.
    if (value.find("://") != std::string_view::npos)
        return Utf8Text(TextId::HostValueHasScheme);
    if (std::any_of(value.begin(), value.end(), [](unsigned char c) { return c <= ' ' || c >= 0x7F; }))
        return Utf8Text(TextId::HostValueBadCharacter);
    if (value.find_first_of("/?#@\\") != std::string_view::npos)
        return Utf8Text(TextId::HostValueHasPath);

    std::string_view host = value;
    const std::size_t colon = value.rfind(':');
    const std::size_t bracket = value.rfind(']');
    // Inside brackets colons belong to the address. In "[::1]" the last colon (2) is before the
    // bracket (4), so there is no port; in "[::1]:8080" it is at 5 and starts one.
    if (colon != std::string_view::npos &&
        (value.front() != '[' || (bracket != std::string_view::npos && colon > bracket))) {
        host = value.substr(0, colon);
        const auto port = ParseDecimal(value.substr(colon + 1), 65535);
        if (!port || *port == 0)
            return Utf8Text(TextId::BadPort);
    }
    return HostProblem(host);
}

SiteHosts DefaultHosts()
{
    return {TALVERN_DEFAULT_KR_HOST, TALVERN_DEFAULT_US_HOST};
}

std::variant<SiteHosts, std::string> ResolveHosts(const SiteHosts& defaults, const HostSource& source)
{
    struct Choice {
        std::string value;
        std::string setting;
    };
    auto choose = [](const std::string& fallback, TextId fallbackName, const std::optional<std::string>& store,
                     TextId storeName, const std::optional<std::string>& env, TextId envName) {
        // A value that is present but empty still wins, and is then refused rather than replaced
        // by the next source.
        if (env)
            return Choice{*env, Utf8Text(envName)};
        if (store)
            return Choice{*store, Utf8Text(storeName)};
        return Choice{fallback, Utf8Text(fallbackName)};
    };
    const Choice kr = choose(defaults.kr, TextId::BuiltInKrHost, source.storeKr, TextId::StoredKrHost, source.envKr,
                             TextId::EnvironmentKrHost);
    const Choice us = choose(defaults.us, TextId::BuiltInUsHost, source.storeUs, TextId::StoredUsHost, source.envUs,
                             TextId::EnvironmentUsHost);

    for (const Choice* choice : {&kr, &us}) {
        if (const std::string problem = HostValueProblem(choice->value); !problem.empty())
            return "TALVERN: " + choice->setting + Utf8Text(TextId::SettingValueStart) + choice->value + "\"" +
                   Utf8Text(TextId::CannotBeUsed) + problem + ".";
    }
    // Case is ignored but the port counts, so one name on ports 8080 and 8081 passes as two hosts.
    if (Lowercase(kr.value) == Lowercase(us.value))
        return "TALVERN: " + kr.setting + Utf8Text(TextId::SettingsAnd) + us.setting +
               Utf8Text(TextId::SettingsSameValue) + kr.value + Utf8Text(TextId::HostsMustDiffer);
    return SiteHosts{kr.value, us.value};
}

} // namespace site
