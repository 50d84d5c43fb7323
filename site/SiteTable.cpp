/*
 * Builds the editions' fixed addresses once from the two host names, then answers questions about
 * URLs without changing state. Membership and translation both rest on RootLength, which measures
 * the edition's root at the start of a URL. Translation swaps that prefix and copies the rest
 * untouched.
 */
#include "site/SiteTable.h"

#include <algorithm>

namespace site {

namespace {

constexpr std::u16string_view kScheme = u"https://";
constexpr std::u16string_view kDefaultPort = u":443";
constexpr std::u16string_view kKrLocale = u"/ko-kr/";
constexpr std::u16string_view kUsLocale = u"/en-us/";

std::u16string Concat(std::u16string_view a, std::string_view host, std::u16string_view b)
{
    std::u16string result(a);
    result += Utf16FromAscii(host);
    result += b;
    return result;
}

constexpr char16_t FoldAscii(char16_t c) noexcept
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EqualFoldingAscii(std::u16string_view a, std::u16string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

// Compared as URLs carry it: a written default port is the same as none.
std::u16string_view WithoutDefaultPort(std::u16string_view authority) noexcept
{
    // The colon is part of the suffix, so "host:443" becomes "host" while "host:8443" stays whole.
    if (authority.ends_with(kDefaultPort))
        authority.remove_suffix(kDefaultPort.size());
    return authority;
}

std::u16string NormalAuthority(std::string_view host)
{
    // The view points into a temporary string, which lives until this declaration has copied it.
    std::u16string authority(WithoutDefaultPort(Utf16FromAscii(host)));
    for (char16_t& c : authority)
        c = FoldAscii(c);
    return authority;
}

} // namespace

std::u16string Utf16FromAscii(std::string_view ascii)
{
    // Widens char by char, which is right for ASCII only.
    return {ascii.begin(), ascii.end()};
}

SiteTable::SiteTable(const SiteHosts& hosts)
    : m_strKrHomeUrl(Concat(u"https://", hosts.kr, u"/ko-kr/game/")),
      m_strUsHomeUrl(Concat(u"https://", hosts.us, u"/en-us/game/")),
      m_strKrRootUrl(Concat(u"https://", hosts.kr, u"/ko-kr/")),
      m_strUsRootUrl(Concat(u"https://", hosts.us, u"/en-us/")), m_strKrSitePath(Concat(u"", hosts.kr, u"/ko-kr/")),
      m_strUsSitePath(Concat(u"", hosts.us, u"/en-us/")), m_krAuthority(NormalAuthority(hosts.kr)),
      m_usAuthority(NormalAuthority(hosts.us))
{
}

const std::u16string& SiteTable::HomeUrlFor(std::int32_t region) const
{
    return region == RegionKr ? m_strKrHomeUrl : m_strUsHomeUrl;
}

bool SiteTable::IsInSite(std::u16string_view url) const
{
    return IsInEdition(url, RegionKr) || IsInEdition(url, RegionUs);
}

bool SiteTable::IsInEdition(std::u16string_view url, std::int32_t region) const
{
    return RootLength(url, region) != 0;
}

std::size_t SiteTable::RootLength(std::u16string_view url, std::int32_t region) const
{
    // Once this matches, `url` is at least as long as the scheme, so the substr below cannot
    // throw.
    if (!EqualFoldingAscii(url.substr(0, kScheme.size()), kScheme))
        return 0;
    const std::u16string_view rest = url.substr(kScheme.size());
    const std::size_t authorityEnd = std::min(rest.find_first_of(u"/?#"), rest.size());
    const std::u16string_view authority = WithoutDefaultPort(rest.substr(0, authorityEnd));
    if (!EqualFoldingAscii(authority, region == RegionKr ? m_krAuthority : m_usAuthority))
        return 0;
    const std::u16string_view locale = region == RegionKr ? kKrLocale : kUsLocale;
    // Matched with case and closing slash: "/KO-KR/" and a bare "/ko-kr" are not in the edition.
    if (!rest.substr(authorityEnd).starts_with(locale))
        return 0;
    return kScheme.size() + authorityEnd + locale.size();
}

std::u16string SiteTable::TranslateUrl(std::u16string_view url, std::int32_t fromRegion) const
{
    const std::size_t root = RootLength(url, fromRegion);
    // 0 can only mean no match, as a matched root is never empty.
    if (root == 0)
        return std::u16string(url);
    const bool fromKr = fromRegion == RegionKr;
    std::u16string result(kScheme);
    result.reserve(url.size() + 16);
    // The normalised host is used, so the result has it in lower case and without ":443".
    result += fromKr ? m_usAuthority : m_krAuthority;
    result += fromKr ? kUsLocale : kKrLocale;
    result += url.substr(root);
    return result;
}

bool UrlsDiffer(std::u16string_view a, std::u16string_view b) noexcept
{
    return !EqualFoldingAscii(a, b);
}

} // namespace site
