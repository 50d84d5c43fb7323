// The URL helpers of the rules and the one UTF-8/UTF-16 conversion.
#include "site/Url.h"

#include <gtest/gtest.h>

namespace {

TEST(Url, PartsOfAnAddress)
{
    // The origin ends in a slash even when the URL has none after its host, and is empty without a
    // host. PathOf keeps the query and fragment, and gives back the whole text when it finds no
    // path.
    const struct {
        std::string_view url;
        std::string_view withoutFragment;
        std::string origin;
        std::string_view path;
    } cases[] = {
        {"https://kr.test:8443/ko-kr/news/3?page=2#top", "https://kr.test:8443/ko-kr/news/3?page=2",
         "https://kr.test:8443/", "/ko-kr/news/3?page=2#top"},
        {"https://kr.test", "https://kr.test", "https://kr.test/", "https://kr.test"},
        {"about:blank", "about:blank", "", "about:blank"},
        {"#only", "", "", "#only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(site::WithoutFragment(c.url), c.withoutFragment);
        EXPECT_EQ(site::OriginOf(c.url), c.origin);
        EXPECT_EQ(site::PathOf(c.url), c.path);
    }
    EXPECT_EQ(site::WithoutFragment(std::u16string_view(u"https://kr.test/a#b")), u"https://kr.test/a");
}

TEST(Url, Utf8AndUtf16AreTheSameText)
{
    // The emoji takes two UTF-16 units but one four-byte UTF-8 sequence, so converting unit by
    // unit would break it.
    for (const std::u16string& text :
         {std::u16string(u"https://kr.test/ko-kr/뉴스?q=탈버른"), std::u16string(u"é😀/"), std::u16string()}) {
        const std::string utf8 = site::Utf8FromUtf16(text);
        EXPECT_EQ(site::Utf16FromUtf8(utf8), text);
    }
    // Fixed bytes are needed as well: a round trip alone would pass if both conversions shared the
    // same mistake.
    EXPECT_EQ(site::Utf8FromUtf16(u"뉴스"), "\xEB\x89\xB4\xEC\x8A\xA4");
}

} // namespace
