/*
 * Checks how a page of the Korean or US edition is matched with its counterpart in the other, from
 * what the pages say of themselves, from pairs pinned by hand, or by swapping the edition's root
 * in the address. Most checks are tables of rows that build page facts, pass them to the site
 * functions together with one shared site table, and compare the outcome. The same facts feed
 * three questions: where a page's counterpart is, whether its alternates hold up against the page
 * loaded in the other view, and what makes two given pages a pair. Pins and the parsing of Link
 * headers have tests of their own.
 */
#include "site/Counterpart.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using site::CounterpartSource;
using site::RegionKr;
using site::RegionUs;

// The Korean host comes first and the US host second. The expected root swaps depend on this
// order.
const site::SiteTable kTable({"kr.talvern.com", "us.talvern.com"});

// The ids 101 and 7 differ, so the address shows where a result came from. The root swap of this
// page is /en-us/news/101, while page facts in the rows lead to /en-us/news/7.
constexpr const char* kKrNews = "https://kr.talvern.com/ko-kr/news/101";
constexpr const char* kUsNews = "https://us.talvern.com/en-us/news/7";

struct ResolveCase {
    const char* name;
    const char* url;
    // The edition of the view, which need not be that of the URL: one row shows the US page in a
    // Korean view and expects no counterpart.
    site::SiteRegion edition;
    site::CounterpartFacts facts;
    // Empty means no counterpart at all, not even a root swap. The rows expect this where the URL
    // is not a page of the view's edition.
    std::optional<site::Counterpart> expected;
};

// Each entry is an hreflang tag and then its address. Links stay empty, so a result from these
// facts cannot be a switcher.
site::CounterpartFacts Alternates(std::vector<site::PageAlternate> alternates)
{
    return {.alternates = std::move(alternates), .links = {}};
}

// Each entry is address, hreflang, lang and visible text, in that order. The middle two are often
// empty strings, so a value put one place off still compiles but tests another mark.
site::CounterpartFacts Links(std::vector<site::PageLinkFact> links)
{
    return {.alternates = {}, .links = std::move(links)};
}

// The rows fix an order of precedence: alternates, then a switcher link, then the root swap.
// Within a source the more exact mark wins over position: with "en" for news/8 listed before
// "en-US" for news/7, the result is news/7. A candidate must also lie in the other edition. An
// "en-us" alternate on elsewhere.test is passed over, and if nothing else fits, the result falls
// back to /en-us/news/101 by root swap.
const ResolveCase kResolveCases[] = {
    {"no facts: the root swapped, query and fragment kept",
     "https://kr.talvern.com/ko-kr/news/101?a=1#top",
     RegionKr,
     {},
     site::Counterpart{"https://us.talvern.com/en-us/news/101?a=1#top", CounterpartSource::RootSwap}},
    {"us page back to korean by the root",
     kUsNews,
     RegionUs,
     {},
     site::Counterpart{"https://kr.talvern.com/ko-kr/news/7", CounterpartSource::RootSwap}},
    {"page outside both editions", "https://other.test/ko-kr/news/101", RegionKr, Alternates({{"en-us", kUsNews}}),
     std::nullopt},
    {"page of the other edition in this view", kUsNews, RegionKr, {}, std::nullopt},
    {"hreflang en-US", kKrNews, RegionKr, Alternates({{"en-US", kUsNews}}),
     site::Counterpart{kUsNews, CounterpartSource::Alternate}},
    {"hreflang en-us", kKrNews, RegionKr, Alternates({{"en-us", kUsNews}}),
     site::Counterpart{kUsNews, CounterpartSource::Alternate}},
    {"hreflang EN", kKrNews, RegionKr, Alternates({{"EN", kUsNews}}),
     site::Counterpart{kUsNews, CounterpartSource::Alternate}},
    {"hreflang ko", kUsNews, RegionUs, Alternates({{"ko", kKrNews}}),
     site::Counterpart{kKrNews, CounterpartSource::Alternate}},
    {"hreflang ko-KR", kUsNews, RegionUs, Alternates({{"ko-KR", kKrNews}}),
     site::Counterpart{kKrNews, CounterpartSource::Alternate}},
    {"hreflang KO-kr with spaces", kUsNews, RegionUs, Alternates({{" KO-kr ", kKrNews}}),
     site::Counterpart{kKrNews, CounterpartSource::Alternate}},
    {"the page's own alternate and x-default are not the other edition", kKrNews, RegionKr,
     Alternates({{"ko", kKrNews}, {"x-default", kUsNews}}),
     site::Counterpart{"https://us.talvern.com/en-us/news/101", CounterpartSource::RootSwap}},
    {"another english is no US page", kKrNews, RegionKr,
     Alternates({{"en-gb", "https://us.talvern.com/en-gb/news/7"}, {"en-us", kUsNews}}),
     site::Counterpart{kUsNews, CounterpartSource::Alternate}},
    {"the region tag wins over the bare language", kKrNews, RegionKr,
     Alternates({{"en", "https://us.talvern.com/en-us/news/8"}, {"en-US", kUsNews}}),
     site::Counterpart{kUsNews, CounterpartSource::Alternate}},
    {"an alternate outside the site is passed over for the next", kKrNews, RegionKr,
     Alternates({{"en-us", "https://elsewhere.test/en-us/news/7"}, {"en", kUsNews}}),
     site::Counterpart{kUsNews, CounterpartSource::Alternate}},
    {"an alternate outside the site only: root swap", kKrNews, RegionKr,
     Alternates({{"en-us", "https://elsewhere.test/en-us/news/7"}}),
     site::Counterpart{"https://us.talvern.com/en-us/news/101", CounterpartSource::RootSwap}},
    {"an en alternate into the same edition is no counterpart", kKrNews, RegionKr,
     Alternates({{"en", "https://kr.talvern.com/ko-kr/news/7"}}),
     site::Counterpart{"https://us.talvern.com/en-us/news/101", CounterpartSource::RootSwap}},
    {"switcher by hreflang", kKrNews, RegionKr,
     Links({{"https://us.talvern.com/en-us/news/1", "", "", "News"}, {kUsNews, "en", "", "EN"}}),
     site::Counterpart{kUsNews, CounterpartSource::Switcher}},
    {"switcher by lang", kKrNews, RegionKr, Links({{kUsNews, "", "en-US", "Switch"}}),
     site::Counterpart{kUsNews, CounterpartSource::Switcher}},
    {"switcher by its text English", kKrNews, RegionKr, Links({{kUsNews, "", "", "  English\n"}}),
     site::Counterpart{kUsNews, CounterpartSource::Switcher}},
    {"switcher by its text 한국어", kUsNews, RegionUs, Links({{kKrNews, "", "", "한국어"}}),
     site::Counterpart{kKrNews, CounterpartSource::Switcher}},
    {"hreflang marks a switcher before text does", kKrNews, RegionKr,
     Links({{"https://us.talvern.com/en-us/", "", "", "English"}, {kUsNews, "en-us", "", "→"}}),
     site::Counterpart{kUsNews, CounterpartSource::Switcher}},
    {"a link named English outside the other edition is no switcher", kKrNews, RegionKr,
     Links({{"https://elsewhere.test/en-us/news/7", "", "", "English"},
            {"https://kr.talvern.com/ko-kr/news/7", "", "", "English"}}),
     site::Counterpart{"https://us.talvern.com/en-us/news/101", CounterpartSource::RootSwap}},
    {"a link into the other edition without a mark is no switcher", kKrNews, RegionKr,
     Links({{kUsNews, "", "", "Read in the other edition"}}),
     site::Counterpart{"https://us.talvern.com/en-us/news/101", CounterpartSource::RootSwap}},
    {"a switcher to the same language is not the other edition", kUsNews, RegionUs,
     Links({{kKrNews, "", "", "English"}}),
     site::Counterpart{"https://kr.talvern.com/ko-kr/news/7", CounterpartSource::RootSwap}},
    {"alternates before the switcher",
     kKrNews,
     RegionKr,
     {.alternates = {{"en", kUsNews}}, .links = {{"https://us.talvern.com/en-us/", "", "", "English"}}},
     site::Counterpart{kUsNews, CounterpartSource::Alternate}},
};

// GoogleTest accepts only ASCII letters, digits and underscores in the name of a parameterized
// case, and the names must be unique. "hreflang en-US", the row at index 4, becomes
// "hreflang_en_US_4".
std::string CaseName(const testing::TestParamInfo<ResolveCase>& param)
{
    std::string name;
    // The cast matters because isalnum is undefined for negative values other than EOF, and the
    // UTF-8 bytes of "한국어" are negative where char is signed.
    for (const char c : std::string_view(param.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    // The index keeps two names apart even if they come out the same once their punctuation is
    // replaced.
    return name + "_" + std::to_string(param.index);
}

// The fixture has the same name as the function under test and hides it inside the test body, so
// the call there has to be written with site:: in front.
class ResolveCounterpart : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveCounterpart, GivesTheAddressAndItsSource)
{
    const ResolveCase& c = GetParam();
    // The last argument is an empty set of pins, so nothing can override the page's facts. An
    // empty expected value matches only an empty result.
    EXPECT_EQ(site::ResolveCounterpart(kTable, c.url, c.edition, c.facts, {}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResolveCounterpart, testing::ValuesIn(kResolveCases), CaseName);

TEST(PinnedPairs, WinOverThePageAndWorkBothWays)
{
    site::PinnedPairs pinned;
    // The Korean address is pinned with a fragment, yet the way back below expects it without
    // "#top": a pin is of pages, not of places within them.
    pinned.Pin("https://kr.talvern.com/ko-kr/event/spring#top", "https://us.talvern.com/en-us/promo/bloom");
    // These facts offer a valid alternate in either direction, so both lookups would give a news
    // page if the pin did not come first.
    const auto facts = Alternates({{"en-us", kUsNews}, {"ko", kKrNews}});
    // "#news" differs from the pinned "#top" and the pair is still found; the fragment asked with
    // is not carried over to the result. The parentheses around the expected value keep the commas
    // in its braces from splitting the macro's arguments.
    EXPECT_EQ(
        site::ResolveCounterpart(kTable, "https://kr.talvern.com/ko-kr/event/spring#news", RegionKr, facts, pinned),
        (site::Counterpart{"https://us.talvern.com/en-us/promo/bloom", CounterpartSource::Pinned}));
    EXPECT_EQ(site::ResolveCounterpart(kTable, "https://us.talvern.com/en-us/promo/bloom", RegionUs, facts, pinned),
              (site::Counterpart{"https://kr.talvern.com/ko-kr/event/spring", CounterpartSource::Pinned}));
    // The pages are given here in the opposite order to the Pin call, and the pair is still
    // recognised.
    EXPECT_TRUE(
        pinned.IsPinned("https://us.talvern.com/en-us/promo/bloom", "https://kr.talvern.com/ko-kr/event/spring"));
    // The pair is of pages of their editions: the US page in a Korean view is no pinned page.
    EXPECT_EQ(pinned.CounterpartOf("https://us.talvern.com/en-us/promo/bloom", RegionKr), std::nullopt);
}

TEST(PinnedPairs, APageIsInOnePairAndForgettingEitherPageForgetsIt)
{
    site::PinnedPairs pinned;
    pinned.Pin("https://kr.talvern.com/ko-kr/a", "https://us.talvern.com/en-us/b");
    pinned.Pin("https://kr.talvern.com/ko-kr/c", "https://us.talvern.com/en-us/d");
    // Pinning a again, now with e, removes the pair a and b and adds the new one at the end. That
    // is why c and d come first in the expected list.
    pinned.Pin("https://kr.talvern.com/ko-kr/a", "https://us.talvern.com/en-us/e");
    EXPECT_EQ(pinned.Pairs(), (std::vector<site::PinnedPair>{
                                  {"https://kr.talvern.com/ko-kr/c", "https://us.talvern.com/en-us/d"},
                                  {"https://kr.talvern.com/ko-kr/a", "https://us.talvern.com/en-us/e"},
                              }));
    // The page b lost its partner when a was pinned elsewhere, so it must not still lead back to
    // a.
    EXPECT_EQ(pinned.CounterpartOf("https://us.talvern.com/en-us/b", RegionUs), std::nullopt);
    // Forgetting works from the US page and ignores the fragment. The pair goes as a whole, so the
    // next call, with its Korean page c, finds nothing left and returns false. Only a and e
    // remain.
    EXPECT_TRUE(pinned.Forget("https://us.talvern.com/en-us/d#x"));
    EXPECT_FALSE(pinned.Forget("https://kr.talvern.com/ko-kr/c"));
    EXPECT_EQ(pinned.Pairs().size(), 1u);
}

struct LinkHeaderCase {
    const char* name;
    const char* header;
    std::vector<site::PageAlternate> expected;
};

// Parameter names and the rel value match in any case, but the tag is passed on as written:
// "en-US" stays "en-US". A path starting with a slash is resolved against the host of the page
// that sent the header, so </en-us/a> becomes an address on the Korean host although its path is
// that of the US edition. Entries that cannot be used, such as one without a closing bracket, give
// an empty list.
const LinkHeaderCase kLinkHeaderCases[] = {
    {"one quoted alternate",
     R"(<https://us.talvern.com/en-us/guide/beginners>; rel="alternate"; hreflang="en-us")",
     {{"en-us", "https://us.talvern.com/en-us/guide/beginners"}}},
    {"unquoted, other order, upper case",
     R"(<https://us.talvern.com/en-us/a>;HREFLANG=en;REL=Alternate)",
     {{"en", "https://us.talvern.com/en-us/a"}}},
    {"two headers joined, one a preload",
     R"(</style.css>; rel=preload; as=style, <https://us.talvern.com/en-us/a>; rel="alternate"; hreflang="en-US")",
     {{"en-US", "https://us.talvern.com/en-us/a"}}},
    {"a path against the page's origin",
     R"(</en-us/a>; rel="alternate"; hreflang="en")",
     {{"en", "https://kr.talvern.com/en-us/a"}}},
    {"rel with several tokens",
     R"(<https://us.talvern.com/en-us/a>; rel="canonical alternate"; hreflang=en)",
     {{"en", "https://us.talvern.com/en-us/a"}}},
    {"a comma inside a quoted parameter does not end the link",
     R"(<https://us.talvern.com/en-us/a>; title="a, b"; rel=alternate; hreflang=en, <https://x.test/b>; rel=next)",
     {{"en", "https://us.talvern.com/en-us/a"}}},
    {"an alternate without hreflang", R"(<https://us.talvern.com/en-us/a>; rel="alternate")", {}},
    {"no rel", R"(<https://us.talvern.com/en-us/a>; hreflang="en")", {}},
    {"a relative path without a slash is passed over", R"(<a>; rel="alternate"; hreflang="en")", {}},
    {"broken: no closing bracket", R"(<https://us.talvern.com/en-us/a; rel="alternate"; hreflang="en")", {}},
    {"empty", "", {}},
};

TEST(AlternatesFromLinkHeader, ReadsTheAlternatesWithAnHreflang)
{
    // The rows share one test. EXPECT_EQ lets the loop go on after a mismatch, and the name in the
    // message tells which row it was.
    for (const LinkHeaderCase& c : kLinkHeaderCases)
        EXPECT_EQ(site::AlternatesFromLinkHeader(c.header, kKrNews), c.expected) << c.name;
}

struct CheckCase {
    const char* name;
    site::CounterpartFacts facts;
    // The page loaded in the other view, as address, HTTP status, whether the load failed, and its
    // own facts. It is empty where no page is given.
    std::optional<site::LoadedPage> target;
    // Empty covers both an alternate that holds up and one that is not judged.
    std::vector<site::AlternateFault> expected;
};

// Has to be defined before kCheckCases, whose rows copy it: objects at namespace scope in one
// source file are initialised in the order of their definitions.
const site::CounterpartFacts kPointsBack = Alternates({{"ko-kr", kKrNews}, {"en-us", kUsNews}});

// Pointing back needs a Korean tag as well as the right address: "KO" with "#top" added passes,
// while "en" on the very same address does not. A 404 is reported as PageFailed alone, even though
// that page's facts do point back. An address outside the site is a fault without any loaded page,
// but failure and pointing back are judged only when the loaded page is the one the alternate
// names.
const CheckCase kCheckCases[] = {
    {"reciprocal", Alternates({{"en-US", kUsNews}}), site::LoadedPage{kUsNews, 200, false, kPointsBack}, {}},
    {"points back with another tag spelling and a fragment",
     Alternates({{"en", kUsNews}}),
     site::LoadedPage{kUsNews, 200, false, Alternates({{"KO", std::string(kKrNews) + "#top"}})},
     {}},
    {"does not point back",
     Alternates({{"en-us", kUsNews}}),
     site::LoadedPage{kUsNews, 200, false, Alternates({{"ko-kr", "https://kr.talvern.com/ko-kr/news/100"}})},
     {site::AlternateFault::DoesNotPointBack}},
    {"points back with an english tag only",
     Alternates({{"en-us", kUsNews}}),
     site::LoadedPage{kUsNews, 200, false, Alternates({{"en", kKrNews}})},
     {site::AlternateFault::DoesNotPointBack}},
    {"its page answered 404",
     Alternates({{"en-us", kUsNews}}),
     site::LoadedPage{kUsNews, 404, false, kPointsBack},
     {site::AlternateFault::PageFailed}},
    {"its page failed",
     Alternates({{"en-us", kUsNews}}),
     site::LoadedPage{kUsNews, 0, true, {}},
     {site::AlternateFault::PageFailed}},
    {"outside the site, whatever the other view shows",
     Alternates({{"en-us", "https://elsewhere.test/en-us/7"}}),
     std::nullopt,
     {site::AlternateFault::OutsideSite}},
    {"another page than the one shown is not judged",
     Alternates({{"en-us", kUsNews}}),
     site::LoadedPage{"https://us.talvern.com/en-us/news/101", 404, false, {}},
     {}},
    {"alternates of other languages are not checked",
     Alternates({{"ja", "https://elsewhere.test/ja/7"}, {"ko", kKrNews}}),
     std::nullopt,
     {}},
};

class CheckAlternates : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckAlternates, FindsTheFaultsOfTheAlternates)
{
    const CheckCase& c = GetParam();
    std::vector<site::AlternateFault> faults;
    // The page checked is the Korean news page in each row, so the alternates under test are those
    // for the US edition. Only the kind of fault is compared, not the rest of the finding.
    for (const site::AlternateFinding& finding : site::CheckAlternates(kTable, kKrNews, RegionKr, c.facts, c.target))
        faults.push_back(finding.fault);
    EXPECT_EQ(faults, c.expected) << c.name;
}

// No name function is given here, so the cases are told apart by index; the row's name appears in
// the failure message instead.
INSTANTIATE_TEST_SUITE_P(Cases, CheckAlternates, testing::ValuesIn(kCheckCases));

struct PairCase {
    const char* name;
    const char* kr;
    site::CounterpartFacts krFacts;
    const char* us;
    site::CounterpartFacts usFacts;
    // When set, the row's two pages are pinned to each other before the question is asked.
    bool pinnedPair;
    // Empty means the two pages are not counterparts.
    std::optional<CounterpartSource> expected;
};

// One page naming the other is enough, even if that other names a third. When both sides give a
// source, the stronger counts: a switcher on the Korean page and an alternate on the US page give
// Alternate. A page that names a different counterpart rules out the root swap: with an alternate
// to news/9, the pages ko-kr/news/101 and en-us/news/101 are no pair, although their addresses
// swap into each other.
const PairCase kPairCases[] = {
    {"the root swap", "https://kr.talvern.com/ko-kr/news/7", {}, kUsNews, {}, false, CounterpartSource::RootSwap},
    {"the korean page's alternate",
     kKrNews,
     Alternates({{"en-us", kUsNews}}),
     kUsNews,
     {},
     false,
     CounterpartSource::Alternate},
    {"the us page's switcher",
     kKrNews,
     {},
     kUsNews,
     Links({{kKrNews, "", "", "한국어"}}),
     false,
     CounterpartSource::Switcher},
    {"the more trusted of the two sides", kKrNews, Links({{kUsNews, "en", "", ""}}), kUsNews,
     Alternates({{"ko", kKrNews}}), false, CounterpartSource::Alternate},
    {"a pin wins", kKrNews, Alternates({{"en-us", kUsNews}}), kUsNews, {}, true, CounterpartSource::Pinned},
    {"the alternate names another page than the root swap shown",
     kKrNews,
     Alternates({{"en-us", "https://us.talvern.com/en-us/news/9"}}),
     "https://us.talvern.com/en-us/news/101",
     {},
     false,
     std::nullopt},
    {"nothing pairs them", kKrNews, {}, kUsNews, {}, false, std::nullopt},
    {"one page names the other, the other names a third", "https://kr.talvern.com/ko-kr/patch/3",
     Alternates({{"en-us", "https://us.talvern.com/en-us/patch/notes"}}), "https://us.talvern.com/en-us/patch/notes",
     Alternates({{"ko-kr", "https://kr.talvern.com/ko-kr/patch/2"}}), false, CounterpartSource::Alternate},
    {"fragments aside",
     "https://kr.talvern.com/ko-kr/news/101#a",
     Alternates({{"en", kUsNews}}),
     "https://us.talvern.com/en-us/news/7#b",
     {},
     false,
     CounterpartSource::Alternate},
};

TEST(PairSource, TellsHowTwoPagesAreCounterparts)
{
    for (const PairCase& c : kPairCases) {
        // A fresh set for each row. A pin left over from the "a pin wins" row would join the same
        // two pages in "nothing pairs them" and turn its empty result into Pinned.
        site::PinnedPairs pinned;
        if (c.pinnedPair)
            pinned.Pin(c.kr, c.us);
        EXPECT_EQ(site::PairSource(kTable, c.kr, c.krFacts, c.us, c.usFacts, pinned), c.expected) << c.name;
    }
}

} // namespace
