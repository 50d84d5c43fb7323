/*
 * Sorts typed text into an edition's page, an outside web address or nothing that can be opened.
 * ReadTypedAddress trims the text and then tests its forms in order: a path, an http or https
 * address, another scheme, a bare host. Forms that name a host end in ReadWebAddress, which asks
 * the SiteTable about the editions. The order matters, since each test relies on the earlier ones
 * having failed.
 */
#include "site/TypedAddress.h"

#include <algorithm>

namespace site {

namespace {

constexpr std::u16string_view kHttps = u"https://";
constexpr std::u16string_view kHttp = u"http://";

bool IsSpace(char16_t c)
{
    // Includes U+3000, the full-width space of East Asian input methods.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c == u'\u3000';
}

std::u16string_view Trimmed(std::u16string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && !UrlsDiffer(text.substr(0, prefix.size()), prefix);
}

// "scheme:" at the start, as RFC 3986 spells a scheme.
bool HasScheme(std::u16string_view text)
{
    // "mailto:x" has a scheme; "localhost:8080/a" does not, because a digit follows the colon.
    const std::size_t colon = text.find(u':');
    if (colon == 0 || colon == std::u16string_view::npos)
        return false;
    const auto isSchemeChar = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
               c == u'-' || c == u'.';
    };
    const std::u16string_view scheme = text.substr(0, colon);
    const bool letterFirst = (scheme[0] >= u'a' && scheme[0] <= u'z') || (scheme[0] >= u'A' && scheme[0] <= u'Z');
    // "host:port/..." is an address without a scheme.
    const bool portFollows = colon + 1 < text.size() && text[colon + 1] >= u'0' && text[colon + 1] <= u'9';
    return letterFirst && !portFollows && std::ranges::all_of(scheme, isSchemeChar);
}

// "." and ".." segments, written plainly or percent-encoded: the browser
// would resolve them, out of an edition's root too.
bool HasDotSegment(std::u16string_view path)
{
    // Dots in the query or fragment are not path segments, so these are cut off first.
    path = path.substr(0, std::min(path.find_first_of(u"?#"), path.size()));
    while (!path.empty()) {
        const std::size_t end = std::min(path.find(u'/'), path.size());
        std::u16string segment(path.substr(0, end));
        for (char16_t& c : segment)
            c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
        // Folding above lets "%2E" match too, so ".%2E" becomes "..". Each replacement shortens
        // the segment, so the loop ends.
        for (std::size_t at; (at = segment.find(u"%2e")) != std::u16string::npos;)
            segment.replace(at, 3, u".");
        if (segment == u"." || segment == u"..")
            return true;
        // The last segment has no slash after it; the clamp keeps remove_prefix within the text.
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return false;
}

// `scheme` ("https://" or "http://") and what follows it; a page of an
// edition is opened over https.
TypedAddress ReadWebAddress(const SiteTable& table, std::u16string_view scheme, std::u16string_view rest)
{
    if (rest.empty() || rest.front() == u'/' || rest.front() == u'?' || rest.front() == u'#')
        return NotAnAddress{};
    const std::size_t pathStart = std::min(rest.find_first_of(u"/?#"), rest.size());
    if (HasDotSegment(rest.substr(pathStart)))
        return NotAnAddress{};
    // Editions are tested over https whatever was typed, so an http address of an edition page
    // comes back as https. An outside address keeps the scheme passed in.
    std::u16string secure = std::u16string(kHttps) + std::u16string(rest);
    for (const SiteRegion edition : {RegionKr, RegionUs}) {
        if (table.IsInEdition(secure, edition))
            return EditionPage{edition, std::move(secure)};
    }
    return OutsideAddress{std::u16string(scheme) + std::u16string(rest)};
}

} // namespace

TypedAddress ReadTypedAddress(const SiteTable& table, std::u16string_view typed)
{
    const std::u16string_view text = Trimmed(typed);
    if (text.empty() || std::ranges::any_of(text, IsSpace))
        return NotAnAddress{};
    if (text.front() == u'/') {
        // "//host/path" names a host, so it must be caught before the text is read as a path.
        if (text.starts_with(u"//"))
            return ReadWebAddress(table, kHttps, text.substr(2));
        if (HasDotSegment(text))
            return NotAnAddress{};
        for (const SiteRegion edition : {RegionKr, RegionUs}) {
            const std::u16string& root = edition == RegionKr ? table.m_strKrRootUrl : table.m_strUsRootUrl;
            // The root's own path, "/ko-kr/", from where its authority ends.
            const std::u16string_view locale = std::u16string_view(root).substr(root.find(u'/', kHttps.size()));
            // "/ko-kr" without its slash is accepted as the root: min(7, 6) leaves nothing to
            // append. "/ko-kr/game" appends "game".
            if (text.starts_with(locale) || text == locale.substr(0, locale.size() - 1))
                return EditionPage{edition, root + std::u16string(text.substr(std::min(locale.size(), text.size())))};
        }
        return NotAnAddress{};
    }
    for (const std::u16string_view scheme : {kHttps, kHttp}) {
        if (StartsWithFolded(text, scheme))
            return ReadWebAddress(table, scheme, text.substr(scheme.size()));
    }
    // Comes after the http and https test, since those would count as schemes here as well.
    if (HasScheme(text))
        return NotAnAddress{};
    // "host/path": an address without its scheme, when the host has a dot,
    // a port or is bracketed.
    const std::u16string_view host = text.substr(0, text.find_first_of(u"/?#"));
    // Turns away single words: "news" is no address, while "kr.example.com/ko-kr/" goes on as
    // https.
    if (host.find_first_of(u".:[") == std::u16string_view::npos)
        return NotAnAddress{};
    return ReadWebAddress(table, kHttps, text);
}

} // namespace site
