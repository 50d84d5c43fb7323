// The address field's reading of what was typed or pasted: which edition's
// tab a page opens in, and what is refused.
#include "site/TypedAddress.h"
#include "site/Url.h"

#include <gtest/gtest.h>

namespace {

using site::EditionPage;
using site::NotAnAddress;
using site::OutsideAddress;
using site::RegionKr;
using site::RegionUs;

// The US host has a port of its own, so the same name without the port is a different host, and
// the tests below count it as outside.
const site::SiteTable kTable({"kr.talvern.com", "us.talvern.com:8443"});

struct Case {
    const char16_t* typed;
    site::TypedAddress read;
};

TEST(TypedAddress, PagesOfEitherEditionOpenInTheirOwnTab)
{
    const Case cases[] = {
        {u"https://kr.talvern.com/ko-kr/game/news/3",
         EditionPage{RegionKr, u"https://kr.talvern.com/ko-kr/game/news/3"}},
        {u"  https://us.talvern.com:8443/en-us/game/?q=1#top \n",
         EditionPage{RegionUs, u"https://us.talvern.com:8443/en-us/game/?q=1#top"}},
        {u"HTTPS://KR.talvern.com/ko-kr/", EditionPage{RegionKr, u"https://KR.talvern.com/ko-kr/"}},
        // The site is served over https.
        {u"http://kr.talvern.com/ko-kr/game/", EditionPage{RegionKr, u"https://kr.talvern.com/ko-kr/game/"}},
        {u"kr.talvern.com/ko-kr/game/news/", EditionPage{RegionKr, u"https://kr.talvern.com/ko-kr/game/news/"}},
        {u"us.talvern.com:8443/en-us/game/", EditionPage{RegionUs, u"https://us.talvern.com:8443/en-us/game/"}},
        {u"/ko-kr/game/news/3", EditionPage{RegionKr, u"https://kr.talvern.com/ko-kr/game/news/3"}},
        {u"/en-us/game/news/3?tab=a", EditionPage{RegionUs, u"https://us.talvern.com:8443/en-us/game/news/3?tab=a"}},
        {u"/ko-kr", EditionPage{RegionKr, u"https://kr.talvern.com/ko-kr/"}},
        {u"/뉴스", NotAnAddress{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(site::ReadTypedAddress(kTable, c.typed), c.read) << site::Utf8FromUtf16(c.typed);
}

TEST(TypedAddress, WebAddressesOutsideTheEditionsAreToldApart)
{
    // Outside the editions the address is kept as typed: http stays http, and "example.com" gains
    // a scheme but no slash.
    const Case cases[] = {
        {u"https://example.com/page", OutsideAddress{u"https://example.com/page"}},
        {u"http://example.com/", OutsideAddress{u"http://example.com/"}},
        {u"example.com", OutsideAddress{u"https://example.com"}},
        // The site's hosts outside the editions' roots, or on the other host.
        {u"https://kr.talvern.com/ja-jp/game/", OutsideAddress{u"https://kr.talvern.com/ja-jp/game/"}},
        {u"https://us.talvern.com:8443/ko-kr/game/", OutsideAddress{u"https://us.talvern.com:8443/ko-kr/game/"}},
        {u"https://us.talvern.com/en-us/game/", OutsideAddress{u"https://us.talvern.com/en-us/game/"}},
        {u"https://kr.talvern.com.evil.test/ko-kr/", OutsideAddress{u"https://kr.talvern.com.evil.test/ko-kr/"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(site::ReadTypedAddress(kTable, c.typed), c.read) << site::Utf8FromUtf16(c.typed);
}

TEST(TypedAddress, WhatCannotBeOpenedIsRefused)
{
    // "asdf" has no dot and is not taken for a host, unlike "example.com". Schemes other than http
    // and https are refused, as are an empty host and a blank inside the text. Dot segments are
    // refused too, even written as "%2E%2e", because "/ko-kr/../admin/" would resolve to a page
    // outside the edition's root.
    for (const char16_t* typed :
         {u"", u"   ", u"asdf", u"news 3", u"/game/news/3", u"javascript:alert(1)", u"file:///etc/passwd",
          u"data:text/html,x", u"https://", u"https:///ko-kr/", u"/ko-kr/../admin/", u"/ko-kr/%2E%2e/admin",
          u"https://kr.talvern.com/ko-kr/./../x", u"kr.talvern.com/ko-kr/game/ news"}) {
        EXPECT_EQ(site::ReadTypedAddress(kTable, typed), site::TypedAddress{NotAnAddress{}})
            << site::Utf8FromUtf16(typed);
    }
}

} // namespace
