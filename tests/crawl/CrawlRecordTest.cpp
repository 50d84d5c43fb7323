/*
 * Checks how a crawl judges its pages, writes them to a JSON record, and picks up from that record
 * later. One sample record serves two tests. In the first it is written and parsed back; in the
 * second, Resume splits it into finished pages and pages to visit, and Restore loads both into a
 * Frontier, which must then refuse what is done and hand out what is left. Reports of an earlier
 * run are filtered by the same finished pages.
 */
#include "crawl/CrawlRecord.h"

#include <gtest/gtest.h>

namespace {

using crawl::FoundBy;
using crawl::PageLoad;
using crawl::Verdict;
using crawl::VisitedPage;

const site::SiteTable kTable({"kr.test:8443", "us.test:8443"});

struct JudgeCase {
    const char* name;
    PageLoad found;
    // Empty means there was no counterpart to load, which is not the same as one that failed,
    // though Judge treats both alike.
    std::optional<PageLoad> counterpart;
    crawl::PairLoads loads;
};

TEST(CrawlRecord, APageIsOfOneEditionOnlyWhenItLoadsAndItsCounterpartDoesNot)
{
    const PageLoad loaded{true};
    const PageLoad notFound{false};
    const JudgeCase cases[] = {
        {"both load", loaded, loaded, crawl::PairLoads::Both},
        {"counterpart answers an error", loaded, notFound, crawl::PairLoads::FoundOnly},
        {"no counterpart", loaded, std::nullopt, crawl::PairLoads::FoundOnly},
        {"a dead link to a page of the other edition", notFound, loaded, crawl::PairLoads::CounterpartOnly},
        {"both fail", notFound, notFound, crawl::PairLoads::Neither},
        {"the page fails and has no counterpart", notFound, std::nullopt, crawl::PairLoads::Neither},
    };
    for (const JudgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(crawl::Judge(c.found, c.counterpart), c.loads);
    }
}

TEST(CrawlRecord, CounterpartsSwapTheEditionsRoot)
{
    // How the page was found is left empty, since only its URL and region matter here.
    EXPECT_EQ(crawl::CounterpartOf(kTable, {"https://kr.test:8443/ko-kr/game/news/1?tab=a", site::RegionKr, {}}),
              "https://us.test:8443/en-us/game/news/1?tab=a");
    EXPECT_EQ(crawl::CounterpartOf(kTable, {"https://us.test:8443/en-us/game/", site::RegionUs, {}}),
              "https://kr.test:8443/ko-kr/game/");
    // The Korean locale in the path is not enough: a page outside the site has no counterpart.
    EXPECT_EQ(crawl::CounterpartOf(kTable, {"https://elsewhere.test/ko-kr/", site::RegionKr, {}}), std::nullopt);
}

// Four visited pages covering three verdicts, one page still queued, and one address that is not
// to be taken up. The resume test relies on this order and these counts. The Korean error text
// makes the round trip cover non-ASCII characters.
crawl::CrawlRecord ARecord()
{
    return {
        {
            {{"https://kr.test:8443/ko-kr/game/", site::RegionKr, {FoundBy::Home, ""}},
             "https://us.test:8443/en-us/game/",
             Verdict::Paired,
             ""},
            {{"https://kr.test:8443/ko-kr/kr-only/",
              site::RegionKr,
              {FoundBy::Link, "https://kr.test:8443/ko-kr/game/"}},
             "https://us.test:8443/en-us/kr-only/",
             Verdict::OneEdition,
             "HTTP 404"},
            {{"https://us.test:8443/en-us/us-only/",
              site::RegionUs,
              {FoundBy::Sitemap, "https://us.test:8443/sitemap.xml"}},
             "https://kr.test:8443/ko-kr/us-only/",
             Verdict::OneEdition,
             "HTTP 404"},
            {{"https://kr.test:8443/ko-kr/slow/", site::RegionKr, {FoundBy::Link, "https://kr.test:8443/ko-kr/game/"}},
             "https://us.test:8443/en-us/slow/",
             Verdict::Failed,
             "시간 초과"},
        },
        {{"https://kr.test:8443/ko-kr/news/", site::RegionKr, {FoundBy::Link, "https://kr.test:8443/ko-kr/game/"}}},
        {"https://kr.test:8443/ko-kr/private/"},
    };
}

TEST(CrawlRecord, ReadsBackWhatItWroteAndNothingElse)
{
    const crawl::CrawlRecord record = ARecord();
    const std::string json = crawl::CrawlRecordJson(record, compare::ReportStatus::Partial);
    // The status is written to the file but is not part of the record, so a partial record still
    // compares equal.
    EXPECT_EQ(crawl::ParseCrawlRecord(json), record);
    EXPECT_NE(json.find("\"one_edition_only\""), std::string::npos);
    EXPECT_NE(json.find("\"status\": \"partial\""), std::string::npos);
    for (const char* other : {"", "{}", "[]", "{\"format\": \"talvern-report\", \"version\": 1}", "not json"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(crawl::ParseCrawlRecord(other), std::nullopt);
    }
    std::string unknownResult = json;
    // The 8 is the length of "paired" with its quotes. One unknown verdict makes the whole record
    // unreadable, so the page is not silently dropped.
    unknownResult.replace(unknownResult.find("\"paired\""), 8, "\"maybe\"");
    EXPECT_EQ(crawl::ParseCrawlRecord(unknownResult), std::nullopt);
    EXPECT_EQ(crawl::CrawlRecordPath(compare::ReportFilesFor("/tmp/out/site.json")), "/tmp/out/site.crawl.json");
}

TEST(CrawlRecord, AResumedRunKeepsWhatItFinishedAndVisitsFailedPagesFirst)
{
    const crawl::ResumedCrawl resumed = crawl::Resume(ARecord());
    ASSERT_EQ(resumed.finished.size(), 3u);
    EXPECT_EQ(resumed.finished[2].page.url, "https://us.test:8443/en-us/us-only/");
    std::vector<std::string> toVisit;
    for (const crawl::FoundPage& page : resumed.toVisit)
        toVisit.push_back(page.url);
    // The failed page counts as unfinished and goes ahead of the page that was only queued.
    EXPECT_EQ(toVisit,
              (std::vector<std::string>{"https://kr.test:8443/ko-kr/slow/", "https://kr.test:8443/ko-kr/news/"}));

    crawl::Frontier frontier(kTable, 4);
    crawl::Restore(frontier, resumed);
    // Three visits are spent already: one is left, the failed page's.
    EXPECT_EQ(frontier.Visits(), 3u);
    // Refused in turn: the counterpart of a finished Korean page, the counterpart of a finished US
    // page, and the address from the record's last list. A finished visit therefore closes both of
    // its addresses.
    for (const char* url : {"https://us.test:8443/en-us/game/", "https://kr.test:8443/ko-kr/us-only/",
                            "https://kr.test:8443/ko-kr/private/"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(frontier.Add(url, {FoundBy::Link, ""}));
    }
    const auto next = frontier.Next();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->url, "https://kr.test:8443/ko-kr/slow/");
    // The page keeps the discovery from the record, so its origin survives the restart.
    EXPECT_EQ(next->found, (crawl::Discovery{FoundBy::Link, "https://kr.test:8443/ko-kr/game/"}));
    // The bound of four ends the crawl here, not an empty queue: the news page is still waiting.
    EXPECT_FALSE(frontier.Next());

    const std::vector<compare::PageReport> reports = {
        {"https://kr.test:8443/ko-kr/game/", "https://us.test:8443/en-us/game/", "", {}},
        {"https://kr.test:8443/ko-kr/us-only/", "https://us.test:8443/en-us/us-only/", "HTTP 404", {}},
        {"https://kr.test:8443/ko-kr/slow/", "https://us.test:8443/en-us/slow/", "시간 초과", {}},
    };
    // Three pages are finished but only two of them have a report here. The slow page's report is
    // dropped because it will be visited again. The us-only report is kept although its finished
    // page is the US address, so a match on either side is enough.
    const auto kept = crawl::KeptReports(reports, resumed.finished);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].krUrl, "https://kr.test:8443/ko-kr/us-only/");
}

} // namespace
