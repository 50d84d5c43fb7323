#include "site/HostSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace site {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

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
               return part.size() <= 3 && ParseDecimal(part, 255).has_value();
           });
}

bool IsIpv6(std::string_view text)
{
    const std::size_t gap = text.find("::");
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
    return valid && (compressed ? groups < 8 : groups == 8);
}

bool IsDnsName(std::string_view text)
{
    if (text.empty() || text.size() > 253)
        return false;
    const auto labels = Split(text, '.');
    const bool valid = std::all_of(labels.begin(), labels.end(), [](std::string_view label) {
        return !label.empty() && label.size() <= 63 && label.front() != '-' && label.back() != '-'
            && std::all_of(label.begin(), label.end(), [](char c) { return IsAlnum(c) || c == '-'; });
    });
    // An all-numeric name is an IPv4 literal or nothing.
    const bool numeric = std::all_of(labels.back().begin(), labels.back().end(), IsDigit);
    return valid && !numeric;
}

std::string HostProblem(std::string_view host)
{
    if (host.empty())
        return "호스트 이름이 비어 있습니다";
    if (host.front() == '[') {
        if (host.back() != ']' || !IsIpv6(host.substr(1, host.size() - 2)))
            return "대괄호로 묶은 IPv6 주소가 올바르지 않습니다";
        return {};
    }
    if (IsIpv4(host) || IsDnsName(host))
        return {};
    return "DNS 이름도, IPv4 주소도, 대괄호로 묶은 IPv6 주소도 아닙니다";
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
        return "값이 비어 있습니다";
    if (value.find("://") != std::string_view::npos)
        return "https:// 같은 스킴은 붙일 수 없습니다";
    if (std::any_of(value.begin(), value.end(), [](unsigned char c) { return c <= ' ' || c >= 0x7F; }))
        return "공백, 제어 문자, ASCII가 아닌 문자는 쓸 수 없습니다";
    if (value.find_first_of("/?#@\\") != std::string_view::npos)
        return "경로 없이 호스트와, 필요하면 포트만 적어야 합니다";

    std::string_view host = value;
    const std::size_t colon = value.rfind(':');
    const std::size_t bracket = value.rfind(']');
    if (colon != std::string_view::npos && (value.front() != '[' || (bracket != std::string_view::npos && colon > bracket))) {
        host = value.substr(0, colon);
        const auto port = ParseDecimal(value.substr(colon + 1), 65535);
        if (!port || *port == 0)
            return "포트는 1부터 65535까지의 숫자여야 합니다";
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
    auto choose = [](const std::string& fallback, const char* fallbackName, const std::optional<std::string>& store,
                     const char* storeName, const std::optional<std::string>& env, const char* envName) {
        if (env)
            return Choice{*env, envName};
        if (store)
            return Choice{*store, storeName};
        return Choice{fallback, fallbackName};
    };
    const Choice kr = choose(defaults.kr, "빌드에 넣은 TALVERN_KR_HOST", source.storeKr, "설정 Site/KrHost",
                             source.envKr, "환경 변수 TALVERN_KR_HOST");
    const Choice us = choose(defaults.us, "빌드에 넣은 TALVERN_US_HOST", source.storeUs, "설정 Site/UsHost",
                             source.envUs, "환경 변수 TALVERN_US_HOST");

    for (const Choice* choice : {&kr, &us}) {
        if (const std::string problem = HostValueProblem(choice->value); !problem.empty())
            return "TALVERN: " + choice->setting + "의 값 \"" + choice->value + "\"은(는) 쓸 수 없습니다: " + problem
                + ".";
    }
    if (Lowercase(kr.value) == Lowercase(us.value))
        return "TALVERN: " + kr.setting + "와(과) " + us.setting + "의 값이 모두 \"" + kr.value
            + "\"입니다. 두 판은 서로 다른 호스트를 써야 합니다.";
    return SiteHosts{kr.value, us.value};
}

} // namespace site
