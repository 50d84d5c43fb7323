// A crawl over a small made-up site of two editions: every page found once,
// one-edition pages and no false ones, counterparts named by the page
// loaded in place of the root swap, the bound, robots.txt, and a resumed
// crawl that loads nothing it finished.
#include "crawl/CrawlSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using crawl::FoundBy;
using crawl::Verdict;

const site::SiteTable kTable({"kr.test", "us.test"});

std::string Kr(const std::string& path)
{
    return "https://kr.test/ko-kr/" + path;
}
std::string Us(const std::string& path)
{
    return "https://us.test/en-us/" + path;
}

struct FakePage {
    std::vector<std::string> links;
    site::CounterpartFacts facts;
};

// The homes link news and the one-edition pages; news/101 in Korean is
// news/7 in US, which each says in its head; a page links to one that does
// not exist in either edition.
const std::map<std::string, FakePage> kSite = {
    {Kr("game/"),
     {{Kr("game/news/"), Kr("game/kr-only/"), Kr("game/us-only/"), Kr("game/gone/"), "https://elsewhere.test/"}, {}}},
    {Us("game/"), {{Us("game/news/"), Us("game/us-only/"), Us("game/gone/")}, {}}},
    {Kr("game/news/"), {{Kr("game/news/101"), Kr("game/")}, {}}},
    {Us("game/news/"), {{Us("game/news/7")}, {}}},
    {Kr("game/news/101"), {{}, {{{"en-US", Us("game/news/7")}}, {}}}},
    {Us("game/news/7"), {{}, {{{"ko-KR", Kr("game/news/101")}}, {}}}},
    {Kr("game/kr-only/"), {{Kr("game/kr-only/more")}, {}}},
    {Kr("game/kr-only/more"), {{}, {}}},
    {Us("game/us-only/"), {{}, {}}},
    {Kr("game/private/"), {{}, {}}},
    {Us("game/private/"), {{}, {}}},
};

class CrawlSourceTest : public ::testing::Test {
protected:
    ~CrawlSourceTest() override { fs::remove_all(m_folder); }

    fs::path RecordPath() const { return m_folder / "site.crawl.json"; }

    crawl::CrawlSource MakeSource(std::size_t maxVisits = 0) const
    {
        return crawl::CrawlSource(kTable, maxVisits, {}, RecordPath());
    }

    compare::PageReading Load(const std::string& url)
    {
        m_loaded.push_back(url);
        const auto page = kSite.find(url);
        if (page == kSite.end())
            return {};
        return {true, page->second.links, page->second.facts};
    }

    // Runs the crawl as the batch runner would, one page at a time.
    void Run(crawl::CrawlSource& source)
    {
        while (const auto page = source.Next()) {
            const compare::PairReading reading{Load(page->krUrl), Load(page->usUrl)};
            source.Read(*page, reading);
            const bool both = reading.kr->loaded && reading.us->loaded;
            source.Completed(*page, {page->krUrl, page->usUrl, both ? "" : "HTTP 404", {}});
        }
    }

    std::map<std::string, Verdict> Verdicts(const crawl::CrawlSource& source) const
    {
        std::map<std::string, Verdict> verdicts;
        for (const crawl::VisitedPage& page : source.Visited())
            verdicts[page.page.url] = page.verdict;
        return verdicts;
    }

    const fs::path m_folder = [] {
        const fs::path folder = fs::temp_directory_path() / ("talvern-crawl-source-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        return folder;
    }();
    std::vector<std::string> m_loaded;
};

TEST_F(CrawlSourceTest, EveryPageIsVisitedOnceAndOnlyOneEditionPagesAreSaidToBe)
{
    crawl::CrawlSource source = MakeSource();
    source.AddHomes();
    Run(source);
    EXPECT_TRUE(source.Exhausted());
    const std::map<std::string, Verdict> expected = {
        {Kr("game/"), Verdict::Paired},
        {Kr("game/news/"), Verdict::Paired},
        {Kr("game/kr-only/"), Verdict::OneEdition},
        {Kr("game/gone/"), Verdict::Failed},
        {Us("game/us-only/"), Verdict::OneEdition},
        {Kr("game/news/101"), Verdict::Paired},
        {Kr("game/kr-only/more"), Verdict::OneEdition},
    };
    EXPECT_EQ(Verdicts(source), expected);
    for (const crawl::VisitedPage& page : source.Visited()) {
        if (page.page.url == Kr("game/news/101")) {
            EXPECT_EQ(page.counterpart, Us("game/news/7"));
        }
        if (page.page.url == Kr("game/kr-only/more")) {
            EXPECT_EQ(page.page.found, (crawl::Discovery{FoundBy::Link, Kr("game/kr-only/")}));
        }
        // The Korean home's dead link is how the US page came to be loaded.
        if (page.page.url == Us("game/us-only/")) {
            EXPECT_EQ(page.page.found, (crawl::Discovery{FoundBy::Counterpart, Kr("game/us-only/")}));
        }
    }
    // Each address once, but for news/101: loaded first beside its root
    // swap, then beside the counterpart it names.
    std::map<std::string, int> loads;
    for (const std::string& url : m_loaded)
        ++loads[url];
    EXPECT_EQ(loads[Kr("game/news/101")], 2);
    loads.erase(Kr("game/news/101"));
    for (const auto& [url, count] : loads)
        EXPECT_EQ(count, 1) << url;

    std::ifstream file(RecordPath());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("\"status\": \"complete\""), std::string::npos);
    const auto record = crawl::ParseCrawlRecord(text.str());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->visited, source.Visited());
}

TEST_F(CrawlSourceTest, SitemapPagesAreFoundBySitemapAndRobotsKeepPagesAndCounterpartsUnloaded)
{
    crawl::CrawlSource source = MakeSource();
    source.Pages().SetRobots("https://us.test",
                             crawl::RobotsRules::Parse("User-agent: *\nDisallow: /en-us/game/private/\n"));
    source.AddSitemapPages("https://kr.test/sitemap.xml", {Kr("game/private/"), Kr("game/us-only/#x")});
    source.AddSitemapPages("https://us.test/sitemap.xml", {Us("game/private/")});
    Run(source);
    // The Korean sitemap's dead link is how the US page came to be loaded.
    EXPECT_EQ(Verdicts(source), (std::map<std::string, Verdict>{{Kr("game/private/"), Verdict::Excluded},
                                                                {Us("game/us-only/"), Verdict::OneEdition}}));
    EXPECT_EQ(source.Visited()[0].page.found, (crawl::Discovery{FoundBy::Sitemap, "https://kr.test/sitemap.xml"}));
    EXPECT_EQ(source.Visited()[1].page.found, (crawl::Discovery{FoundBy::Counterpart, Kr("game/us-only/")}));
    for (const std::string& url : m_loaded)
        EXPECT_EQ(url.find("/private/"), std::string::npos) << url;
    EXPECT_EQ(source.Pages().Excluded(), (std::vector<std::string>{Us("game/private/")}));
}

TEST_F(CrawlSourceTest, TheBoundStopsTheVisitsAndAResumedCrawlLoadsNothingItFinished)
{
    std::set<std::string> firstRun;
    {
        crawl::CrawlSource source = MakeSource(3);
        source.AddHomes();
        Run(source);
        EXPECT_EQ(source.Visited().size(), 3u);
        EXPECT_TRUE(source.Exhausted());
        firstRun.insert(m_loaded.begin(), m_loaded.end());
    }
    std::ifstream file(RecordPath());
    std::stringstream text;
    text << file.rdbuf();
    const auto record = crawl::ParseCrawlRecord(text.str());
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->queued.empty());

    m_loaded.clear();
    crawl::CrawlSource resumed = MakeSource();
    resumed.Resume(crawl::Resume(*record));
    resumed.AddHomes();
    Run(resumed);
    for (const std::string& url : m_loaded)
        EXPECT_FALSE(firstRun.contains(url)) << url << " loaded again";
    EXPECT_EQ(resumed.Visited().size(), 7u);
}

} // namespace
