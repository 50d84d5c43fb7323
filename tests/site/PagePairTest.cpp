/*
 * Checks when two views can be said to show the same page, and how a fragment is cut off.
 * PagesCorrespond takes a URL, the edition of the view showing it and the URL in the other view;
 * the pages correspond when the first translates into the second, fragments and letter case aside.
 * Queries do count.
 */
#include "site/PagePair.h"

#include <gtest/gtest.h>

namespace {

using site::RegionKr;
using site::RegionUs;

const site::SiteTable kTable({"kr.talvern.com", "us.talvern.com"});

struct PairCase {
    const char16_t* url;
    site::SiteRegion region;
    const char16_t* other;
    bool correspond;
};

TEST(PagePair, CorrespondWhenTheyTranslateIntoEachOtherFragmentsAside)
{
    // Equal text is not enough: a Korean page paired with itself is false because its counterpart
    // is the US address, and a page outside the site has no counterpart, not even itself.
    const PairCase cases[] = {
        {u"https://kr.talvern.com/ko-kr/game/", RegionKr, u"https://us.talvern.com/en-us/game/", true},
        {u"https://us.talvern.com/en-us/game/news/", RegionUs, u"https://kr.talvern.com/ko-kr/game/news/", true},
        {u"https://kr.talvern.com/ko-kr/game/a#s2", RegionKr, u"https://us.talvern.com/en-us/game/a", true},
        {u"https://kr.talvern.com/ko-kr/game/a", RegionKr, u"https://us.talvern.com/en-us/game/a#top", true},
        {u"https://kr.talvern.com/ko-kr/game/a?x=1", RegionKr, u"https://us.talvern.com/en-us/game/a?x=1", true},
        {u"https://kr.talvern.com/ko-kr/game/A", RegionKr, u"https://us.talvern.com/en-us/game/a", true},
        {u"https://kr.talvern.com/ko-kr/game/a", RegionKr, u"https://us.talvern.com/en-us/game/b", false},
        {u"https://kr.talvern.com/ko-kr/game/a?x=1", RegionKr, u"https://us.talvern.com/en-us/game/a?x=2", false},
        {u"https://kr.talvern.com/ko-kr/game/", RegionKr, u"https://kr.talvern.com/ko-kr/game/", false},
        {u"https://elsewhere.example/", RegionKr, u"https://elsewhere.example/", false},
        {u"https://kr.talvern.com/ko-kr/game/", RegionKr, u"", false},
        {u"", RegionKr, u"", false},
    };
    // The failure message narrows one UTF-16 unit to one char, which keeps the text readable only
    // while the table stays ASCII.
    for (const PairCase& c : cases)
        EXPECT_EQ(site::PagesCorrespond(kTable, c.url, c.region, c.other), c.correspond)
            << std::string(c.url, c.url + std::char_traits<char16_t>::length(c.url)) << " / "
            << std::string(c.other, c.other + std::char_traits<char16_t>::length(c.other));
}

TEST(PagePair, FragmentIsEverythingFromTheFirstHash)
{
    EXPECT_EQ(site::WithoutFragment(u"https://a/b#c#d"), u"https://a/b");
    EXPECT_EQ(site::WithoutFragment(u"https://a/b"), u"https://a/b");
    // A URL that is nothing but a fragment leaves an empty string.
    EXPECT_EQ(site::WithoutFragment(u"#x"), u"");
}

} // namespace
