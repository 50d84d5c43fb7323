/*
 * Checks what is reported about how a Korean and a US page were paired: where the pair came from,
 * and which of the alternates the pages declare are at fault. The loaded pages are built by hand,
 * so the outcome depends only on the addresses, alternates and HTTP status a test gives them.
 */
#include "compare/CounterpartFindings.h"

#include <gtest/gtest.h>

namespace {

using compare::Finding;
using compare::FindingKind;
using site::CounterpartSource;

const site::SiteTable kTable({"kr.talvern.com", "us.talvern.com"});

// The paths after the locale differ, so swapping host and locale in one address does not give the
// other.
constexpr const char* kKr = "https://kr.talvern.com/ko-kr/patch/3";
constexpr const char* kUs = "https://us.talvern.com/en-us/patch/notes";

site::LoadedPage Page(const char* url, std::vector<site::PageAlternate> alternates, int status = 200)
{
    return {
        .url = url, .httpStatus = status, .failed = false, .facts = {.alternates = std::move(alternates), .links = {}}};
}

TEST(CounterpartFindings, NameTheSourceAndEachAlternateThatFailsOnTheSideThatGivesIt)
{
    const site::LoadedPage kr = Page(kKr, {{"en-us", kUs}, {"en", "https://elsewhere.test/en-us/patch/3"}});
    const site::LoadedPage us = Page(kUs, {{"ko-kr", "https://kr.talvern.com/ko-kr/patch/2"}});
    // The source row comes first and is not flagged. kUs is not reciprocal because its own ko-kr
    // alternate names patch/2, not patch/3.
    EXPECT_EQ(
        compare::CounterpartFindings(kTable, kr, us, CounterpartSource::Alternate),
        (std::vector<Finding>{
            {FindingKind::Counterpart, "source", "alternate", false, {kKr, {}}, {kUs, {}}},
            {FindingKind::Counterpart, kUs, "not-reciprocal", true, {"en-us", {}}, {}},
            {FindingKind::Counterpart, "https://elsewhere.test/en-us/patch/3", "outside-site", true, {"en", {}}, {}},
            // The US page's alternate leads to another Korean page than the one shown: not judged.
        }));
}

TEST(CounterpartFindings, SayNothingOfARootSwapPairWithoutAlternates)
{
    // For a root swap not even the source row is listed.
    EXPECT_EQ(compare::CounterpartFindings(kTable, Page("https://kr.talvern.com/ko-kr/shop/", {}),
                                           Page("https://us.talvern.com/en-us/shop/", {}), CounterpartSource::RootSwap),
              std::vector<Finding>{});
}

TEST(CounterpartFindings, AnAlternateToAFailedPageIsFlagged)
{
    // Page leaves failed at false, so the status 404 alone makes the US page count as failed.
    const std::vector<Finding> findings = compare::CounterpartFindings(
        kTable, Page(kKr, {{"en-us", kUs}}), Page(kUs, {}, 404), CounterpartSource::Alternate);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[1].problem, "page-failed");
    EXPECT_EQ(findings[1].kr.text, "en-us");
    // Two findings but a count of one, as the source row is not flagged.
    EXPECT_EQ(compare::FlaggedCount(findings, FindingKind::Counterpart), 1);
    EXPECT_EQ(compare::KindName(FindingKind::Counterpart), "counterpart");
}

} // namespace
