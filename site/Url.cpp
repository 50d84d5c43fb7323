/*
 * Cuts URLs apart by searching for separators, without validating them, and converts text between
 * UTF-8 and UTF-16. The functions that return a view allocate nothing and point into the caller's
 * text, so the result must not outlive it. OriginOf and PathOf look for the same slash, the first
 * after "://": the origin ends with it and the path begins with it.
 */
#include "site/Url.h"

#include "res/Utf8.h"

namespace site {

std::u16string_view WithoutFragment(std::u16string_view url) noexcept
{
    // Without a '#', find gives npos and substr takes the whole text.
    return url.substr(0, url.find(u'#'));
}

std::string_view WithoutFragment(std::string_view url) noexcept
{
    return url.substr(0, url.find('#'));
}

std::string OriginOf(std::string_view url)
{
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    const std::size_t slash = url.find('/', scheme + 3);
    return slash == std::string_view::npos ? std::string(url) + "/" : std::string(url.substr(0, slash + 1));
}

std::string_view PathOf(std::string_view url) noexcept
{
    const std::size_t scheme = url.find("://");
    const std::size_t slash = scheme == std::string_view::npos ? std::string_view::npos : url.find('/', scheme + 3);
    return slash == std::string_view::npos ? url : url.substr(slash);
}

std::u16string Utf16FromUtf8(std::string_view text)
{
    std::u16string result;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shift leaves the payload bits of the lead byte: 0xE2 has length 3, the mask is 0x0F
        // and the point starts as 2.
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (point >= 0x10000) {
            // U+1F600 becomes 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give the pair
            // D83D DE00.
            point -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (point >> 10));
            result += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        } else {
            result += static_cast<char16_t>(point);
        }
    }
    return result;
}

std::string Utf8FromUtf16(std::u16string_view text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t point = text[i];
        if (point >= 0xD800 && point < 0xDC00 && i + 1 < text.size())
            point = 0x10000 + ((point - 0xD800) << 10) + (text[++i] - 0xDC00);
        res::AppendUtf8(result, point);
    }
    return result;
}

} // namespace site
