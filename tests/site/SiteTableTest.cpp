/*
 * Fixes the rules for recognising a page of the site and turning it into its counterpart in the
 * other edition. A SiteTable builds its home, root and path strings from two hosts. IsInSite and
 * IsInEdition compare a URL with the roots, TranslateUrl swaps one root for the other and leaves
 * the rest alone, and UrlsDiffer compares two URLs with ASCII case folded. A URL that cannot be
 * translated comes back unchanged, so a caller can tell through UrlsDiffer that there is nowhere
 * to go.
 */
#include "site/SiteTable.h"

#include <gtest/gtest.h>

namespace {

using site::RegionKr;
using site::RegionUs;

const site::SiteTable kTable({"kr.talvern.com", "us.talvern.com"});

TEST(SiteTable, FillsTheSixStringsFromTheHosts)
{
    const site::SiteTable table({"127.0.0.2:8443", "127.0.0.3:8443"});
    EXPECT_EQ(table.m_strKrHomeUrl, u"https://127.0.0.2:8443/ko-kr/game/");
    EXPECT_EQ(table.m_strUsHomeUrl, u"https://127.0.0.3:8443/en-us/game/");
    EXPECT_EQ(table.m_strKrRootUrl, u"https://127.0.0.2:8443/ko-kr/");
    EXPECT_EQ(table.m_strUsRootUrl, u"https://127.0.0.3:8443/en-us/");
    EXPECT_EQ(table.m_strKrSitePath, u"127.0.0.2:8443/ko-kr/");
    EXPECT_EQ(table.m_strUsSitePath, u"127.0.0.3:8443/en-us/");
}

TEST(SiteTable, HomeUrlIsKoreanOnlyForRegionOne)
{
    EXPECT_EQ(kTable.HomeUrlFor(RegionKr), u"https://kr.talvern.com/ko-kr/game/");
    // Any value other than the Korean one falls to the US home page, including numbers that are no
    // edition at all.
    for (const std::int32_t region : {std::int32_t{RegionUs}, 2, -1})
        EXPECT_EQ(kTable.HomeUrlFor(region), u"https://us.talvern.com/en-us/game/") << region;
}

struct UrlCase {
    // Becomes the test's name once other characters are replaced by underscores, so two names must
    // differ in more than punctuation.
    const char* name;
    std::u16string url;
    bool inSite;
    // The edition of the view that reports the URL, which need not be the edition the URL belongs
    // to. When they disagree, the URL stays as it is.
    std::int32_t from;
    // Equal to url where nothing is to be translated.
    std::u16string translated;
};

const UrlCase kUrlCases[] = {
    {"korean page with query and fragment", u"https://kr.talvern.com/ko-kr/game/news/1?tab=a#top", true, RegionKr,
     u"https://us.talvern.com/en-us/game/news/1?tab=a#top"},
    {"us page back to korean", u"https://us.talvern.com/en-us/game/news/", true, RegionUs,
     u"https://kr.talvern.com/ko-kr/game/news/"},
    {"us url reported by the korean view", u"https://us.talvern.com/en-us/game/", true, RegionKr,
     u"https://us.talvern.com/en-us/game/"},
    {"korean url reported by the us view", u"https://kr.talvern.com/ko-kr/", true, RegionUs,
     u"https://kr.talvern.com/ko-kr/"},
    // A share link of another site is not the site because a site URL is in its query.
    {"root inside a query parameter of another site", u"https://other.test/?next=https://kr.talvern.com/ko-kr/x", false,
     RegionKr, u"https://other.test/?next=https://kr.talvern.com/ko-kr/x"},
    {"root of the other edition in the query kept as it is",
     u"https://kr.talvern.com/ko-kr/share?u=https://kr.talvern.com/ko-kr/news/1#kr.talvern.com/ko-kr/", true, RegionKr,
     u"https://us.talvern.com/en-us/share?u=https://kr.talvern.com/ko-kr/news/1#kr.talvern.com/ko-kr/"},
    {"upper-case scheme and host", u"HTTPS://KR.Talvern.COM/ko-kr/game/", true, RegionKr,
     u"https://us.talvern.com/en-us/game/"},
    {"upper-case locale is another path", u"https://kr.talvern.com/KO-KR/game/", false, RegionKr,
     u"https://kr.talvern.com/KO-KR/game/"},
    {"default port written", u"https://kr.talvern.com:443/ko-kr/game/?a=1", true, RegionKr,
     u"https://us.talvern.com/en-us/game/?a=1"},
    {"another port", u"https://kr.talvern.com:8443/ko-kr/game/", false, RegionKr,
     u"https://kr.talvern.com:8443/ko-kr/game/"},
    {"user information before the host", u"https://kr.talvern.com@evil.test/ko-kr/", false, RegionKr,
     u"https://kr.talvern.com@evil.test/ko-kr/"},
    {"host as the start of a longer host", u"https://kr.talvern.com.evil.test/ko-kr/", false, RegionKr,
     u"https://kr.talvern.com.evil.test/ko-kr/"},
    {"plain http", u"http://kr.talvern.com/ko-kr/game/", false, RegionKr, u"http://kr.talvern.com/ko-kr/game/"},
    {"host without locale", u"https://kr.talvern.com/", false, RegionKr, u"https://kr.talvern.com/"},
    {"locale without its slash", u"https://kr.talvern.com/ko-kr", false, RegionKr, u"https://kr.talvern.com/ko-kr"},
    {"locale of the other edition on this host", u"https://kr.talvern.com/en-us/game/", false, RegionKr,
     u"https://kr.talvern.com/en-us/game/"},
    {"locale further down the path", u"https://kr.talvern.com/x/ko-kr/game/", false, RegionKr,
     u"https://kr.talvern.com/x/ko-kr/game/"},
    {"empty", u"", false, RegionUs, u""},
    {"non-ascii path kept", u"https://kr.talvern.com/ko-kr/게임/소식", true, RegionKr,
     u"https://us.talvern.com/en-us/게임/소식"},
};

// GoogleTest finds this through the argument's namespace and prints the case's name instead of its
// raw bytes.
void PrintTo(const UrlCase& c, std::ostream* out)
{
    *out << c.name;
}

class UrlRules : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlRules, InSiteAndTranslation)
{
    const UrlCase& c = GetParam();
    EXPECT_EQ(kTable.IsInSite(c.url), c.inSite);
    const std::u16string translated = kTable.TranslateUrl(c.url, c.from);
    EXPECT_EQ(translated, c.translated);
    // The right side compares exactly while UrlsDiffer folds case. They agree as long as no row
    // has a translation that differs from its URL in case alone.
    EXPECT_EQ(site::UrlsDiffer(c.url, translated), c.url != c.translated);
}

INSTANTIATE_TEST_SUITE_P(Cases, UrlRules, testing::ValuesIn(kUrlCases), [](const auto& test) {
    std::string name;
    // Parameter names may hold only letters, digits and underscores, so "plain http" becomes
    // "plain_http". The cast is needed because isalnum is undefined for negative char values.
    for (const char* p = test.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(SiteTable, TranslationRoundTripsAPageOfEitherEdition)
{
    for (const std::u16string url :
         {u"https://kr.talvern.com/ko-kr/game/news/1?tab=a", u"https://kr.talvern.com/ko-kr/"}) {
        // The inner call goes from Korean to US and the outer one back, so each call is told the
        // edition of the URL it receives.
        EXPECT_EQ(kTable.TranslateUrl(kTable.TranslateUrl(url, RegionKr), RegionUs), url);
    }
}

// A host configured with the default port matches the URLs the engine
// reports without it, and the other way round.
TEST(SiteTable, DefaultPortOnEitherSide)
{
    // Port 443 is the https default, so it is ignored when matching, whichever side writes it.
    const site::SiteTable withPort({"kr.talvern.com:443", "US.talvern.com:443"});
    EXPECT_TRUE(withPort.IsInEdition(u"https://kr.talvern.com/ko-kr/game/", RegionKr));
    EXPECT_TRUE(withPort.IsInEdition(u"https://us.talvern.com:443/en-us/", RegionUs));
    // "4430" begins with "443", so cutting off a textual prefix would wrongly take this for the
    // default port.
    EXPECT_FALSE(withPort.IsInEdition(u"https://kr.talvern.com:4430/ko-kr/", RegionKr));
    // The translated address is built from the normalised host: "US.talvern.com:443" comes out as
    // "us.talvern.com". The home URL checked below keeps the port as configured.
    EXPECT_EQ(withPort.TranslateUrl(u"https://kr.talvern.com/ko-kr/a?b#c", RegionKr),
              u"https://us.talvern.com/en-us/a?b#c");
    EXPECT_EQ(withPort.m_strKrHomeUrl, u"https://kr.talvern.com:443/ko-kr/game/");

    // The colons inside the brackets belong to the address, so only what follows the closing
    // bracket is read as a port.
    const site::SiteTable ipv6({"[::1]:443", "[::2]"});
    EXPECT_TRUE(ipv6.IsInEdition(u"https://[::1]/ko-kr/", RegionKr));
    EXPECT_TRUE(ipv6.IsInEdition(u"https://[::2]:443/en-us/", RegionUs));
    EXPECT_EQ(ipv6.TranslateUrl(u"https://[::2]/en-us/x", RegionUs), u"https://[::1]/ko-kr/x");
}

TEST(SiteTable, EditionOfAUrlIsTheOneWhoseRootItStartsWith)
{
    EXPECT_TRUE(kTable.IsInEdition(u"https://kr.talvern.com/ko-kr/", RegionKr));
    EXPECT_FALSE(kTable.IsInEdition(u"https://kr.talvern.com/ko-kr/", RegionUs));
    // Host and locale have to belong together: the US host with the Korean locale is in neither
    // edition.
    EXPECT_FALSE(kTable.IsInEdition(u"https://us.talvern.com/ko-kr/", RegionKr));
    EXPECT_TRUE(kTable.IsInEdition(u"https://us.talvern.com/en-us/", RegionUs));
}

struct DifferCase {
    std::u16string a;
    std::u16string b;
    bool differ;
};

TEST(UrlsDiffer, FoldsOnlyAsciiLetters)
{
    const DifferCase cases[] = {
        {u"https://A.b/ko-kr/", u"https://a.B/ko-kr/", false},
        {u"https://a/É", u"https://a/é", true}, // non-ASCII case is a difference
        {u"https://a/Ä", u"https://a/Ä", false},
        {u"https://a/[", u"https://a/{", true}, // '[' and '{' are 0x20 apart but not letters
        {u"https://a/@", u"https://a/`", true},
        {u"https://a/", u"https://a", true},
        {u"", u"", false},
    };
    for (const DifferCase& c : cases) {
        EXPECT_EQ(site::UrlsDiffer(c.a, c.b), c.differ);
        // The comparison must give the same answer with the arguments swapped.
        EXPECT_EQ(site::UrlsDiffer(c.b, c.a), c.differ);
    }
}

} // namespace
