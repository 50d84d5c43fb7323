/*
 * Walks the text line by line, completes each usable line to a full Korean URL and pairs it with
 * the US URL the site table translates it to; unusable lines are kept apart with their line
 * number.
 */
#include "compare/BatchList.h"

#include "site/SiteTable.h"
#include "site/Url.h"

#include <algorithm>

namespace compare {
namespace {

std::string_view Trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsUrlText(std::string_view text)
{
    return std::ranges::all_of(text, [](char c) { return c > ' ' && static_cast<unsigned char>(c) < 0x7F; });
}

} // namespace

BatchList ParseBatchList(std::string_view text, const site::SiteTable& table)
{
    BatchList list;
    const std::string krRoot = site::Utf8FromUtf16(table.m_strKrRootUrl);
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        // The last line needs its own case: npos + 1 wraps to 0 and would read the same text
        // forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (line.empty() || line.front() == '#')
            continue;
        std::string url;
        // krRoot replaces the seven characters dropped here, so it has to end in a slash itself.
        if (line.starts_with("/ko-kr/"))
            url = krRoot + std::string(line.substr(7));
        else if (line.starts_with(krRoot))
            url = std::string(line);
        if (url.empty() || !IsUrlText(url)) {
            list.badLines.push_back({number, std::string(line)});
            continue;
        }
        // Widening byte by byte is right only because IsUrlText has let nothing but ASCII through.
        const std::u16string wide(url.begin(), url.end());
        list.pages.push_back({number, url, site::Utf8FromUtf16(table.TranslateUrl(wide, site::RegionKr))});
    }
    return list;
}

} // namespace compare
