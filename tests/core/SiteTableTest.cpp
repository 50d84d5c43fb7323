/*
 * Checks the strings a SiteTable builds from two hosts, and the URL rules that rest on them: which
 * URLs are in the site, how a page is translated to the other edition, and when two URLs differ.
 * One list of URLs feeds a parameterised test that puts each through all three rules. The rows
 * show that URLs are matched as plain text and not parsed. ReplaceAll and UrlsDiffer also get
 * tests of their own for their edge cases.
 */
#include "site/SiteTable.h"

#include <gtest/gtest.h>

namespace {

using site::RegionKr;
using site::RegionUs;

const site::SiteTable kTable({"kr.talvern.com", "us.talvern.com"});

TEST(SiteTable, FillsTheSixStringsFromTheHosts)
{
    // The hosts carry ports, which must come through unchanged. Home is the root plus game/, and
    // the site path is the root without its scheme.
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
    // Unknown region values fall back to the US home page and are not refused.
    for (const std::int32_t region : {std::int32_t{RegionUs}, 2, -1})
        EXPECT_EQ(kTable.HomeUrlFor(region), u"https://us.talvern.com/en-us/game/") << region;
}

struct UrlCase {
    const char* name;
    std::u16string url;
    bool inSite;
    // The region of the view that reported the URL, not of the URL itself. It sets the direction:
    // a US page reported by the Korean view holds nothing to replace and stays as it is.
    std::int32_t from;
    std::u16string translated;
};

// The two answers are independent. Being in the site needs a root URL with its lower-case https
// scheme somewhere in the text, while translation swaps the site path, which has no scheme. So the
// plain http page is outside the site and still translated, and an upper-case host matches
// neither.
const UrlCase kUrlCases[] = {
    {"korean page with query and fragment", u"https://kr.talvern.com/ko-kr/game/news/1?tab=a#top", true, RegionKr,
     u"https://us.talvern.com/en-us/game/news/1?tab=a#top"},
    {"us page back to korean", u"https://us.talvern.com/en-us/game/news/", true, RegionUs,
     u"https://kr.talvern.com/ko-kr/game/news/"},
    {"us url reported by the korean view", u"https://us.talvern.com/en-us/game/", true, RegionKr,
     u"https://us.talvern.com/en-us/game/"},
    {"korean url reported by the us view", u"https://kr.talvern.com/ko-kr/", true, RegionUs,
     u"https://kr.talvern.com/ko-kr/"},
    {"root inside a query parameter of another site", u"https://other.test/?next=https://kr.talvern.com/ko-kr/x",
     true, RegionKr, u"https://other.test/?next=https://us.talvern.com/en-us/x"},
    {"upper-case scheme", u"HTTPS://kr.talvern.com/ko-kr/game/", false, RegionKr,
     u"HTTPS://us.talvern.com/en-us/game/"},
    {"upper-case host", u"https://KR.talvern.com/ko-kr/game/", false, RegionKr,
     u"https://KR.talvern.com/ko-kr/game/"},
    {"plain http", u"http://kr.talvern.com/ko-kr/game/", false, RegionKr, u"http://us.talvern.com/en-us/game/"},
    {"host without locale", u"https://kr.talvern.com/", false, RegionKr, u"https://kr.talvern.com/"},
    {"locale of the other edition on this host", u"https://kr.talvern.com/en-us/game/", false, RegionKr,
     u"https://kr.talvern.com/en-us/game/"},
    {"two occurrences", u"https://kr.talvern.com/ko-kr/a?b=kr.talvern.com/ko-kr/c", true, RegionKr,
     u"https://us.talvern.com/en-us/a?b=us.talvern.com/en-us/c"},
    {"empty", u"", false, RegionUs, u""},
    {"non-ascii path kept", u"https://kr.talvern.com/ko-kr/게임/소식", true, RegionKr,
     u"https://us.talvern.com/en-us/게임/소식"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of UrlCase.
// Failures then show the case's name in place of its raw bytes.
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
    // Plain inequality is enough as the expected value, because no row's translation differs from
    // its URL in letter case alone.
    EXPECT_EQ(site::UrlsDiffer(c.url, translated), c.url != c.translated);
}

// GoogleTest wants unique test names without spaces or dashes, so "upper-case host" becomes
// upper_case_host. Two case names that differ only in punctuation would clash. The cast matters
// because isalnum is undefined for negative values.
INSTANTIATE_TEST_SUITE_P(Cases, UrlRules, testing::ValuesIn(kUrlCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(SiteTable, TranslationRoundTripsAPageOfEitherEdition)
{
    for (const std::u16string url : {u"https://kr.talvern.com/ko-kr/game/news/1?tab=a",
                                     u"https://kr.talvern.com/ko-kr/"}) {
        EXPECT_EQ(kTable.TranslateUrl(kTable.TranslateUrl(url, RegionKr), RegionUs), url);
    }
}

TEST(ReplaceAll, ReplacedTextIsNotScannedAgainAndOccurrencesDoNotOverlap)
{
    EXPECT_EQ(site::ReplaceAll(u"aaaa", u"aa", u"b"), u"bb");
    // Matches are taken from the left, so the third a is left over.
    EXPECT_EQ(site::ReplaceAll(u"aaa", u"aa", u"b"), u"ba");
    // The replacement contains the pattern; scanning it again would never end. An empty pattern,
    // in the next line, returns the text unchanged.
    EXPECT_EQ(site::ReplaceAll(u"xax", u"a", u"aa"), u"xaax");
    EXPECT_EQ(site::ReplaceAll(u"abc", u"", u"z"), u"abc");
}

struct DifferCase {
    std::u16string a;
    std::u16string b;
    bool differ;
};

TEST(UrlsDiffer, FoldsOnlyAsciiLetters)
{
    // '@' comes just before 'A' and '[' just after 'Z', so these rows pin both ends of the range
    // that is folded.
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
        // The answer must not depend on the order of the arguments.
        EXPECT_EQ(site::UrlsDiffer(c.b, c.a), c.differ);
    }
}

} // namespace
