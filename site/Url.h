// The helpers of the URL rules, on UTF-16 addresses as the site table keeps
// them and on UTF-8 ones as pages and reports give them, and the one
// conversion between the two.
#pragma once

#include <string>
#include <string_view>

namespace site {

// `url` without its fragment ("#..."), if any.
std::u16string_view WithoutFragment(std::u16string_view url) noexcept;
std::string_view WithoutFragment(std::string_view url) noexcept;

// "https://host:port/" of a URL; empty when it has no scheme.
std::string OriginOf(std::string_view url);

// "/ko-kr/news/3" of "https://host/ko-kr/news/3"; the URL itself when it has
// no path.
std::string_view PathOf(std::string_view url) noexcept;

std::u16string Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);

} // namespace site
