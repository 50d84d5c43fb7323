/*
 * Pulls the addresses out of a sitemap with a small forward scan over its tags, without building a
 * document tree. The root element decides whether entries are pages or further sitemaps, and only
 * a location inside such an entry is taken. Each tag found gives the position where the next
 * search starts, so the text is walked from front to back. Text that breaks off midway still
 * yields the locations read before the break.
 */
#include "crawl/Sitemap.h"

#include "res/Utf8.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace crawl {

namespace {

struct Tag {
    // Dropping the prefix lets "sm:loc" and "loc" be treated alike.
    std::string name; // without its namespace prefix
    bool closing = false;
    std::size_t end = 0; // just past ">"
};

// The next element tag at or after `from`, skipping declarations, comments
// and processing instructions.
std::optional<Tag> NextTag(std::string_view xml, std::size_t from)
{
    while (true) {
        const auto open = xml.find('<', from);
        if (open == std::string_view::npos)
            return std::nullopt;
        // Comments are skipped to their own end mark, since a ">" or a tag inside one must not be
        // taken for markup.
        if (xml.substr(open, 4) == "<!--") {
            const auto close = xml.find("-->", open);
            if (close == std::string_view::npos)
                return std::nullopt;
            from = close + 3;
            continue;
        }
        const auto close = xml.find('>', open);
        if (close == std::string_view::npos)
            return std::nullopt;
        // Reading one past "<" stays in range, because a ">" was found after it.
        if (xml[open + 1] == '?' || xml[open + 1] == '!') {
            from = close + 1;
            continue;
        }
        Tag tag;
        tag.closing = xml[open + 1] == '/';
        std::size_t name = open + (tag.closing ? 2 : 1);
        std::size_t nameEnd = name;
        // The name ends at a space, a slash or the closing bracket, so attributes are not part of
        // it.
        while (nameEnd < close && !std::isspace(static_cast<unsigned char>(xml[nameEnd])) && xml[nameEnd] != '/')
            ++nameEnd;
        std::string_view full = xml.substr(name, nameEnd - name);
        if (const auto colon = full.find(':'); colon != std::string_view::npos)
            full.remove_prefix(colon + 1);
        tag.name = std::string(full);
        tag.end = close + 1;
        return tag;
    }
}

// The text between <loc> and </loc>: trimmed, references read, CDATA kept as written.
std::string LocationText(std::string_view text)
{
    std::string out;
    // The index has no step in the loop head because each branch moves it by a different length:
    // past a CDATA section, one character, or a whole reference.
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, 9) == "<![CDATA[") {
            const auto end = text.find("]]>", i);
            // A CDATA section without an end mark runs to the end of the text. References inside
            // one are not read, so "&amp;" stays as it is there.
            const std::size_t stop = end == std::string_view::npos ? text.size() : end;
            out.append(text.substr(i + 9, stop - i - 9));
            i = end == std::string_view::npos ? text.size() : end + 3;
            continue;
        }
        const auto semicolon = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
        // An "&" with no ";" after it is kept as a plain character, as is any character that
        // starts no reference.
        if (semicolon == std::string_view::npos) {
            out += text[i++];
            continue;
        }
        const std::string_view name = text.substr(i + 1, semicolon - i - 1);
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            // Both number forms are read: "&#38;" in decimal and "&#x26;" in hexadecimal each give
            // "&".
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            unsigned long code = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code,
                                                      hex ? 16 : 10);
            // The whole reference must be digits and lie within Unicode's range; otherwise it is
            // copied as written, as an unknown name is.
            if (error == std::errc() && end == digits.data() + digits.size() && code <= 0x10FFFF)
                res::AppendUtf8(out, static_cast<char32_t>(code));
            else
                out.append(text.substr(i, semicolon - i + 1));
        } else
            out.append(text.substr(i, semicolon - i + 1));
        i = semicolon + 1;
    }
    // Trimming comes last, so that blanks from references or CDATA are removed too. Text of blanks
    // only gives an empty string.
    const auto first = out.find_first_not_of(" \t\r\n");
    const auto last = out.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

} // namespace

Sitemap ParseSitemap(std::string_view xml)
{
    Sitemap sitemap;
    // Declarations and comments before the root are passed over by NextTag. Without an opening
    // root tag of a known name, the result has no locations.
    const std::optional<Tag> root = NextTag(xml, 0);
    if (!root || root->closing)
        return sitemap;
    if (root->name == "urlset")
        sitemap.kind = Sitemap::Kind::Pages;
    else if (root->name == "sitemapindex")
        sitemap.kind = Sitemap::Kind::Index;
    else
        return sitemap;
    // A <loc> counts within an entry of the root's kind only.
    const std::string entry = sitemap.kind == Sitemap::Kind::Pages ? "url" : "sitemap";
    bool inEntry = false;
    for (std::optional<Tag> tag = NextTag(xml, root->end); tag; tag = NextTag(xml, tag->end)) {
        if (tag->name == entry) {
            // Set by the opening tag and cleared by the closing one, so a location between two
            // entries is ignored.
            inEntry = !tag->closing;
        } else if (tag->name == "loc" && !tag->closing && inEntry) {
            // The text runs to the next closing tag of any name. If there is none the scan stops
            // and keeps what it has gathered.
            const auto close = xml.find("</", tag->end);
            if (close == std::string_view::npos)
                break;
            // Empty locations are dropped, but repeated ones are kept; the frontier takes each
            // address once when they are added there.
            std::string location = LocationText(xml.substr(tag->end, close - tag->end));
            if (!location.empty())
                sitemap.locations.push_back(std::move(location));
        }
    }
    return sitemap;
}

} // namespace crawl
