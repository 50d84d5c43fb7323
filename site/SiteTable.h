// The two editions of the site and the rules on their URLs. Every URL is
// UTF-16 text. A URL belongs to an edition when it starts with that edition's
// root: scheme https, the edition's host as authority (letters in any case,
// the default port written or not) and the edition's locale segment as the
// start of its path.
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
    // Whether `url` is a page of either edition.
    bool IsInSite(std::u16string_view url) const;
    // Whether `url` is a page of the edition `region`.
    bool IsInEdition(std::u16string_view url, std::int32_t region) const;
    // A page of the edition `fromRegion` as the same page of the other one:
    // the root swapped, the rest of the path, the query and the fragment kept
    // as they are. Any other URL comes back unchanged.
    std::u16string TranslateUrl(std::u16string_view url, std::int32_t fromRegion) const;

    const std::u16string m_strKrHomeUrl;
    const std::u16string m_strUsHomeUrl;
    const std::u16string m_strKrRootUrl;
    const std::u16string m_strUsRootUrl;
    const std::u16string m_strKrSitePath;
    const std::u16string m_strUsSitePath;

private:
    // The length of the edition's root at the start of `url`, 0 when it does
    // not start with it.
    std::size_t RootLength(std::u16string_view url, std::int32_t region) const;

    // The hosts as URLs carry them: ASCII letters in lower case, no default port.
    const std::u16string m_krAuthority;
    const std::u16string m_usAuthority;
};

// True unless the two are equal once A-Z are folded to a-z; no other
// character is folded.
bool UrlsDiffer(std::u16string_view a, std::u16string_view b) noexcept;

std::u16string Utf16FromAscii(std::string_view ascii);

} // namespace site
