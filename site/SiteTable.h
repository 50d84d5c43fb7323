// The two editions of the site and the text rules on their URLs. Every URL
// is UTF-16 text; every rule is plain substring work, case-sensitive except
// where UrlsDiffer says otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace site {

// The edition a view shows. Tests compare with the two values only.
enum SiteRegion : std::int32_t {
    RegionUs = 0,
    RegionKr = 1,
};

struct SiteHosts {
    std::string kr; // "host" or "host:port"
    std::string us;
    friend bool operator==(const SiteHosts&, const SiteHosts&) = default;
};

class SiteTable {
public:
    explicit SiteTable(const SiteHosts& hosts);

    const std::u16string& HomeUrlFor(std::int32_t region) const;
    bool IsInSite(std::u16string_view url) const;
    std::u16string TranslateUrl(std::u16string_view url, std::int32_t fromRegion) const;

    const std::u16string m_strKrHomeUrl;
    const std::u16string m_strUsHomeUrl;
    const std::u16string m_strKrRootUrl;
    const std::u16string m_strUsRootUrl;
    const std::u16string m_strKrSitePath;
    const std::u16string m_strUsSitePath;
};

// True unless the two are equal once A-Z are folded to a-z; no other
// character is folded.
bool UrlsDiffer(std::u16string_view a, std::u16string_view b) noexcept;

// Every non-overlapping occurrence of `from`, scanned left to right, replaced
// by `to`; replaced text is not scanned again.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to);

std::u16string Utf16FromAscii(std::string_view ascii);

} // namespace site
