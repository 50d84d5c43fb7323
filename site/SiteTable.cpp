#include "site/SiteTable.h"

namespace site {

namespace {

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

} // namespace

std::u16string Utf16FromAscii(std::string_view ascii)
{
    return {ascii.begin(), ascii.end()};
}

SiteTable::SiteTable(const SiteHosts& hosts)
    : m_strKrHomeUrl(Concat(u"https://", hosts.kr, u"/ko-kr/game/")),
      m_strUsHomeUrl(Concat(u"https://", hosts.us, u"/en-us/game/")),
      m_strKrRootUrl(Concat(u"https://", hosts.kr, u"/ko-kr/")),
      m_strUsRootUrl(Concat(u"https://", hosts.us, u"/en-us/")),
      m_strKrSitePath(Concat(u"", hosts.kr, u"/ko-kr/")),
      m_strUsSitePath(Concat(u"", hosts.us, u"/en-us/"))
{
}

const std::u16string& SiteTable::HomeUrlFor(std::int32_t region) const
{
    return region == RegionKr ? m_strKrHomeUrl : m_strUsHomeUrl;
}

bool SiteTable::IsInSite(std::u16string_view url) const
{
    return url.find(m_strKrRootUrl) != std::u16string_view::npos
        || url.find(m_strUsRootUrl) != std::u16string_view::npos;
}

std::u16string SiteTable::TranslateUrl(std::u16string_view url, std::int32_t fromRegion) const
{
    return fromRegion == RegionKr ? ReplaceAll(url, m_strKrSitePath, m_strUsSitePath)
                                  : ReplaceAll(url, m_strUsSitePath, m_strKrSitePath);
}

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to)
{
    std::u16string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t hit; !from.empty() && (hit = text.find(from, start)) != std::u16string_view::npos;
         start = hit + from.size()) {
        result.append(text.substr(start, hit - start));
        result.append(to);
    }
    result.append(text.substr(start));
    return result;
}

bool UrlsDiffer(std::u16string_view a, std::u16string_view b) noexcept
{
    if (a.size() != b.size())
        return true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return true;
    }
    return false;
}

} // namespace site
