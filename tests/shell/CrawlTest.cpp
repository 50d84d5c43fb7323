// The whole-site crawl of the built program against the test site: exactly
// the pages that exist in one edition only, each with how it was found, and
// no page robots.txt excludes ever asked for; --max bounds the pages
// visited; a resumed crawl asks for none of the pages it finished again;
// wrong command lines are refused with a Korean message and status 1.
#include "tests/support/ChildProgram.h"
#include "tests/support/TestSite.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing_support::ChildProgram;
using testing_support::ReadFile;

// A whole crawl of the test site loads some fifty pairs, a few of them slow on purpose.
constexpr auto kCrawlTimeout = 400s;

class CrawlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_site = std::make_unique<testing_support::TestSite>(); }
    static void TearDownTestSuite() { s_site.reset(); }

    fs::path StderrFile() const { return m_home / "stderr.txt"; }
    fs::path Report() const { return m_home / "site.json"; }
    fs::path Record() const { return m_home / "site.crawl.json"; }

    std::unique_ptr<ChildProgram> Start(const std::vector<std::string>& arguments) const
    {
        return std::make_unique<ChildProgram>(
            TALVERN_PROGRAM, arguments, s_site->ProgramEnvironment(m_home, m_temporaryHome.ConfigHome()), StderrFile());
    }

    std::vector<std::string> Crawl(std::vector<std::string> more = {}) const
    {
        std::vector<std::string> arguments = {"--crawl", "--report", Report().string(), "--jobs", "4"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    nlohmann::json ReadRecord() const
    {
        std::ifstream file(Record());
        return nlohmann::json::parse(file, nullptr, false);
    }

    // "https://127.0.0.2:PORT/ko-kr/x" as "/ko-kr/x".
    static std::string PathOf(const std::string& url)
    {
        const auto start = url.find('/', url.find("://") + 3);
        return start == std::string::npos ? "/" : url.substr(start);
    }

    static std::string KrUrl(const std::string& path) { return "https://" + s_site->Hosts().kr + path; }
    static std::string UsUrl(const std::string& path) { return "https://" + s_site->Hosts().us + path; }

    static std::unique_ptr<testing_support::TestSite> s_site;
    const testing_support::TemporaryHome m_temporaryHome{"talvern-crawl"};
    const fs::path& m_home = m_temporaryHome.Path();
};

std::unique_ptr<testing_support::TestSite> CrawlTest::s_site;

struct OneEditionPage {
    std::string edition;
    std::string path;
    std::string foundBy;
};

// Every page of the test site that the other edition lacks: the pages of
// one edition only, the link targets of one edition's compare page, and the
// pair of pages only the user can pin (which no page names as a pair).
const std::vector<OneEditionPage> kOneEditionPages = {
    {"ko-kr", "/ko-kr/game/kr-only/", "link"},
    {"en-us", "/en-us/game/us-only/", "link"},
    {"ko-kr", "/ko-kr/game/compare/events", "link"},
    {"en-us", "/en-us/game/compare/shop", "link"},
    {"ko-kr", "/ko-kr/game/pairs/kr-notice/", "sitemap"},
    {"ko-kr", "/ko-kr/game/pairs/faq/", "sitemap"},
    {"en-us", "/en-us/game/pairs/help/", "sitemap"},
};

TEST_F(CrawlTest, CrawlListsExactlyThePagesOfOneEditionOnlyAndKeepsToRobotsTxt)
{
    s_site->ClearRequests();
    const auto program = Start(Crawl());
    EXPECT_EQ(program->WaitForEnd(kCrawlTimeout), "exit status 1") << ReadFile(StderrFile());

    const nlohmann::json record = ReadRecord();
    ASSERT_TRUE(record.is_object()) << "no crawl record";
    EXPECT_EQ(record["status"], "complete");
    std::map<std::string, OneEditionPage> found;
    for (const auto& page : record["one_edition_only"]) {
        const std::string path = PathOf(page["url"]);
        found[path] = {page["edition"], path, page["found_by"]};
        EXPECT_FALSE(page["found_by"] == "link" && page["found_from"].is_null()) << path;
    }
    std::set<std::string> expected;
    for (const OneEditionPage& page : kOneEditionPages) {
        expected.insert(page.path);
        SCOPED_TRACE(page.path);
        ASSERT_TRUE(found.contains(page.path)) << "not listed";
        EXPECT_EQ(found[page.path].edition, page.edition);
    }
    std::set<std::string> listed;
    for (const auto& [path, page] : found)
        listed.insert(path);
    EXPECT_EQ(listed, expected);

    // Pages whose counterpart has another address, found through the page.
    std::map<std::string, std::string> pairs;
    for (const auto& page : record["pages"]) {
        if (page["result"] == "paired")
            pairs[PathOf(page["url"])] = PathOf(page["counterpart"]);
    }
    EXPECT_EQ(pairs["/ko-kr/game/pairs/news/101"], "/en-us/game/pairs/news/7");
    EXPECT_EQ(pairs["/ko-kr/game/pairs/guide/chobo"], "/en-us/game/pairs/guide/beginners");
    EXPECT_EQ(pairs["/ko-kr/game/pairs/event/bom"], "/en-us/game/pairs/event/spring");
    EXPECT_EQ(pairs["/ko-kr/game/"], "/en-us/game/");

    EXPECT_EQ(record["robots_excluded"],
              nlohmann::json({KrUrl("/ko-kr/game/pairs/private/"), UsUrl("/en-us/game/pairs/private/")}));
    std::size_t robots = 0;
    for (const testing_support::SiteRequest& request : s_site->Arrivals()) {
        EXPECT_EQ(request.path.find("/pairs/private/"), std::string::npos) << request.host << request.path;
        robots += request.path == "/robots.txt" ? 1 : 0;
    }
    EXPECT_EQ(robots, 2u);

    const std::string progress = ReadFile(StderrFile());
    EXPECT_NE(progress.find("[1/"), std::string::npos) << progress;
    EXPECT_NE(progress.find("한쪽 판에만 있는 페이지 7개, 탐색 기록: " + Record().string()), std::string::npos)
        << progress;
    std::ifstream json(Report());
    const auto report = nlohmann::json::parse(json, nullptr, false);
    ASSERT_TRUE(report.is_object()) << "no report";
    EXPECT_GE(report["pages"].size(), record["pages"].size());
}

TEST_F(CrawlTest, TheBoundStopsTheCrawlAndAResumedCrawlLoadsNothingItFinished)
{
    s_site->ClearRequests();
    const auto first = Start(Crawl({"--max", "4"}));
    const std::string ended = first->WaitForEnd(kCrawlTimeout);
    EXPECT_TRUE(ended == "exit status 0" || ended == "exit status 1") << ended << ReadFile(StderrFile());
    const nlohmann::json bounded = ReadRecord();
    ASSERT_TRUE(bounded.is_object()) << "no crawl record";
    ASSERT_EQ(bounded["pages"].size(), 4u);
    EXPECT_EQ(bounded["status"], "complete");
    EXPECT_FALSE(bounded["queued"].empty());

    // What the first run finished, both pages of each pair.
    std::set<std::string> finished;
    for (const auto& page : bounded["pages"]) {
        if (page["result"] == "failed")
            continue;
        for (const char* key : {"url", "counterpart"}) {
            if (!page[key].is_null())
                finished.insert(PathOf(page[key]));
        }
    }
    ASSERT_FALSE(finished.empty());

    s_site->ClearRequests();
    const auto resumed = Start(Crawl({"--resume", "--max", "8"}));
    const std::string resumedEnd = resumed->WaitForEnd(kCrawlTimeout);
    EXPECT_TRUE(resumedEnd == "exit status 0" || resumedEnd == "exit status 1") << resumedEnd << ReadFile(StderrFile());
    EXPECT_NE(ReadFile(StderrFile()).find("탐색 기록에서 끝난 페이지 "), std::string::npos) << ReadFile(StderrFile());
    // Link checks may ask for a finished page's head; no page is loaded
    // again, but for the homes that the window's own two tabs open at start.
    std::map<std::string, int> loads;
    for (const testing_support::SiteRequest& request : s_site->Arrivals()) {
        if (request.method == "GET" && finished.contains(request.path))
            ++loads[request.path];
    }
    for (const auto& [path, count] : loads) {
        const bool home = path == "/ko-kr/game/" || path == "/en-us/game/";
        EXPECT_LE(count, home ? 1 : 0) << path << " loaded again";
    }
    const nlohmann::json record = ReadRecord();
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["pages"].size(), 8u);
    // The first run's finished pages are kept as they were.
    std::vector<nlohmann::json> kept;
    for (const auto& page : bounded["pages"]) {
        if (page["result"] != "failed")
            kept.push_back(page);
    }
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(record["pages"][i], kept[i]);
}

struct RefusedCrawl {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

TEST_F(CrawlTest, WrongCommandLinesAreRefusedInKoreanWithStatusOne)
{
    const std::string report = (m_home / "refused.json").string();
    const RefusedCrawl cases[] = {
        {"no report", {"--crawl"}, "--crawl과 --report는 함께 주어야 합니다"},
        {"with a list",
         {"--crawl", "--compare", "list.txt", "--report", report},
         "--crawl과 --compare는 함께 쓸 수 없습니다"},
        {"bound without a crawl", {"--max", "3"}, "--max는 --crawl과 함께 주어야 합니다"},
        {"bound of zero", {"--crawl", "--report", report, "--max", "0"}, "--max의 값은 1 이상의 정수여야 합니다: 0"},
        {"bound not a number",
         {"--crawl", "--report", report, "--max", "many"},
         "--max의 값은 1 이상의 정수여야 합니다: many"},
        {"jobs not a number", {"--crawl", "--report", report, "--jobs", "x"}, "--jobs의 값은"},
    };
    for (const RefusedCrawl& c : cases) {
        SCOPED_TRACE(c.name);
        const auto program = Start(c.arguments);
        EXPECT_EQ(program->WaitForEnd(60s), "exit status 1");
        EXPECT_NE(ReadFile(StderrFile()).find(c.message), std::string::npos) << ReadFile(StderrFile());
        EXPECT_FALSE(fs::exists(report));
    }
    // A record beside the report that is not a crawl's is never overwritten.
    std::ofstream(m_home / "refused.crawl.json") << "{\"format\": \"something else\"}";
    const auto program = Start({"--crawl", "--resume", "--report", report});
    EXPECT_EQ(program->WaitForEnd(60s), "exit status 1");
    EXPECT_NE(ReadFile(StderrFile()).find("탐색 기록(talvern-crawl)이 아닙니다"), std::string::npos)
        << ReadFile(StderrFile());
    EXPECT_EQ(ReadFile(m_home / "refused.crawl.json"), "{\"format\": \"something else\"}");
}

} // namespace
