// The batch comparison of the built program, started as a user would:
// a list with a good page, a failing page and a bad line gives one report
// of all three, progress lines and status 1; a Korean host that refuses or
// is on a blocked port fails its pages at once with the reason and status 1;
// a list of good pages status 0, and an HTML report with both editions'
// pictures and every finding boxed on them, each page's pictures its own
// while the next page loads;
// a missing list, a half command line and a missing display a message and
// status 1 before anything is loaded.
#include "tests/support/ChildProgram.h"
#include "tests/support/TestSite.h"
#include "tests/shell/ReportHtmlReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing_support::ChildProgram;
using testing_support::ReadFile;

constexpr auto kBatchTimeout = 90s;

class CompareBatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_site = std::make_unique<testing_support::TestSite>(); }
    static void TearDownTestSuite() { s_site.reset(); }

    fs::path StderrFile() const { return m_home / "stderr.txt"; }
    fs::path ListFile() const { return m_home / "pages.txt"; }
    fs::path Report() const { return m_home / "report.json"; }

    void WriteList(const std::string& text) const { std::ofstream(ListFile()) << text; }

    std::unique_ptr<ChildProgram> Start(const std::vector<std::string>& arguments,
                                        const std::map<std::string, std::string>& overrides = {}) const
    {
        std::map<std::string, std::string> environment = s_site->ProgramEnvironment(m_home,
                                                                                    m_temporaryHome.ConfigHome());
        for (const auto& [name, value] : overrides)
            environment[name] = value;
        return std::make_unique<ChildProgram>(TALVERN_PROGRAM, arguments, environment, StderrFile());
    }

    std::vector<std::string> BatchArguments() const
    {
        return {"--compare", ListFile().string(), "--report", Report().string()};
    }

    static std::string KrUrl(const std::string& path) { return "https://" + s_site->Hosts().kr + path; }

    static std::unique_ptr<testing_support::TestSite> s_site;
    const testing_support::TemporaryHome m_temporaryHome{"talvern-compare-batch"};
    const fs::path& m_home = m_temporaryHome.Path();
};

std::unique_ptr<testing_support::TestSite> CompareBatchTest::s_site;

// Whether a progress line "[n/TOTAL] TEXT..." is there, whichever n: pairs
// run at once complete in any order.
bool HasProgressLine(const std::string& progress, std::size_t total, const std::string& text)
{
    const std::string end = "/" + std::to_string(total) + "] " + text;
    for (std::size_t at = 0; at < progress.size();) {
        // The line with its end, so that TEXT may end with one.
        const std::size_t next = std::min(progress.find('\n', at), progress.size() - 1) + 1;
        const std::string_view line(progress.data() + at, next - at);
        const std::size_t slash = line.find('/');
        if (line.starts_with('[') && slash != std::string_view::npos && line.substr(slash).starts_with(end))
            return true;
        at = next;
    }
    return false;
}

TEST_F(CompareBatchTest, GoodPageFailingPageAndBadLineGiveOneReportAndStatusOne)
{
    WriteList("# planted differences, a page that is not there, a line of another site\n"
              "/ko-kr/game/compare/planted\n" +
              KrUrl("/ko-kr/game/compare/gone") +
              "\n"
              "https://elsewhere.test/ko-kr/game/\n");
    const auto program = Start(BatchArguments());
    EXPECT_EQ(program->WaitForEnd(kBatchTimeout), "exit status 1");

    const std::string progress = ReadFile(StderrFile());
    EXPECT_NE(progress.find("pages.txt:4: "), std::string::npos) << progress;
    EXPECT_TRUE(HasProgressLine(progress, 2, "/ko-kr/game/compare/planted  11건 발견\n")) << progress;
    EXPECT_TRUE(HasProgressLine(progress, 2, "/ko-kr/game/compare/gone  실패: ")) << progress;

    std::ifstream json(Report());
    const auto report = nlohmann::json::parse(json);
    ASSERT_EQ(report["pages"].size(), 3u);
    // The compared page first, with its untranslated share; those that
    // failed after it in the order of the list.
    EXPECT_EQ(report["pages"][1]["kr_url"], "https://elsewhere.test/ko-kr/game/");
    EXPECT_FALSE(report["pages"][1]["error"].is_null());
    const auto& planted = report["pages"][0];
    EXPECT_EQ(planted["kr_url"], KrUrl("/ko-kr/game/compare/planted"));
    EXPECT_EQ(planted["us_url"], "https://" + s_site->Hosts().us + "/en-us/game/compare/planted");
    EXPECT_TRUE(planted["error"].is_null());
    EXPECT_GT(planted["untranslated"]["percent"].get<double>(), 0.0);
    EXPECT_LT(planted["untranslated"]["percent"].get<double>(), 100.0);
    const std::map<std::string, int> counts = planted["counts"];
    EXPECT_EQ(counts, (std::map<std::string, int>{{"untranslated", 2},
                                                  {"wrong-language", 2},
                                                  {"structure", 1},
                                                  {"no-counterpart", 2},
                                                  {"broken", 3},
                                                  {"page-facts", 1},
                                                  {"counterpart", 0}}));
    EXPECT_FALSE(report["pages"][2]["error"].is_null());

    const std::string csv = ReadFile(fs::path(Report()).replace_extension(".csv"));
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF"));
    EXPECT_NE(csv.find("\"hangul-on-us\""), std::string::npos);
}

TEST_F(CompareBatchTest, ListOfGoodPagesEndsWithStatusZero)
{
    WriteList("/ko-kr/game/compare/planted\n");
    const auto program = Start({"--compare", ListFile().string(), "--report", (m_home / "plain").string()});
    EXPECT_EQ(program->WaitForEnd(kBatchTimeout), "exit status 0") << ReadFile(StderrFile());
    EXPECT_TRUE(fs::exists(m_home / "plain.json"));
    EXPECT_TRUE(fs::exists(m_home / "plain.csv"));
}

// One job goes on to the next page while the last one's pictures are
// encoded: tall and short pages in turn, each page's pictures are of its own
// height, as a picture of the page loaded after it would not be.
TEST_F(CompareBatchTest, EachPagesPicturesAreOfThatPageWhileTheNextOneLoads)
{
    const struct {
        const char* path;
        bool tall; // the home page's spacer makes it over twice as tall as wide
    } pages[] = {
        {"/ko-kr/game/?turn=1", true}, {"/ko-kr/game/news/1", false}, {"/ko-kr/game/?turn=2", true},
        {"/ko-kr/game/news/2", false}, {"/ko-kr/game/?turn=3", true}, {"/ko-kr/game/news/3", false},
    };
    std::string list;
    for (const auto& page : pages)
        list += std::string(page.path) + "\n";
    WriteList(list);
    auto arguments = BatchArguments();
    arguments.insert(arguments.end(), {"--jobs", "1"});
    const auto program = Start(arguments);
    EXPECT_EQ(program->WaitForEnd(kBatchTimeout), "exit status 0") << ReadFile(StderrFile());

    const nlohmann::json report = ReadHtmlReport(fs::path(Report()).replace_extension(".html"));
    ASSERT_TRUE(report.is_object()) << report;
    ASSERT_EQ(report["pages"].size(), std::size(pages));
    for (const auto& page : pages) {
        SCOPED_TRACE(page.path);
        const auto section = std::ranges::find_if(report["pages"], [&](const nlohmann::json& shown) {
            return shown["heading"].get<std::string>().find(KrUrl(page.path) + " ") != std::string::npos;
        });
        ASSERT_NE(section, report["pages"].end());
        ASSERT_EQ((*section)["pictures"].size(), 2u);
        for (const nlohmann::json& picture : (*section)["pictures"]) {
            SCOPED_TRACE(picture["side"].get<std::string>());
            const int width = picture["width"].get<int>();
            const int height = picture["height"].get<int>();
            ASSERT_GT(width, 0);
            if (page.tall)
                EXPECT_GT(height, 2 * width);
            else
                EXPECT_LT(height, width);
        }
    }
}

struct UnreachableHost {
    const char* name;
    std::string krHost;
    const char* reason;
};

// A Korean host that does not answer fails every page at once with its
// reason, never compares the blank view left behind, and ends the run with
// status 1 well within one page's timeout.
TEST_F(CompareBatchTest, TheHtmlReportShowsBothEditionsOfEveryPageWithEachFindingBoxedOnThem)
{
    WriteList("/ko-kr/game/compare/planted\n/ko-kr/game/compare/neutral\n/ko-kr/game/news/1\n");
    const auto program = Start(BatchArguments());
    EXPECT_EQ(program->WaitForEnd(kBatchTimeout), "exit status 0") << ReadFile(StderrFile());

    const nlohmann::json report = ReadHtmlReport(fs::path(Report()).replace_extension(".html"));
    ASSERT_TRUE(report.is_object()) << report;
    EXPECT_EQ(report["outside"], nlohmann::json::array());
    EXPECT_EQ(report["scripts"], 0);
    ASSERT_EQ(report["pages"].size(), 3u);
    std::size_t listed = 0;
    for (const nlohmann::json& page : report["pages"]) {
        SCOPED_TRACE(page["id"].get<std::string>());
        ASSERT_EQ(page["pictures"].size(), 2u);
        std::size_t bytes = 0;
        for (const nlohmann::json& picture : page["pictures"]) {
            EXPECT_TRUE(picture["data"].get<bool>());
            EXPECT_GT(picture["bytes"].get<std::size_t>(), 0u);
            bytes += picture["bytes"].get<std::size_t>();
        }
        EXPECT_LE(bytes, 200u * 1024);
        EXPECT_EQ(page["missing"], nlohmann::json::array());
        listed += page["listed"].get<std::size_t>();
    }
    // The planted pair alone has ten differences with an element.
    EXPECT_GE(listed, 10u);
}

TEST_F(CompareBatchTest, PagesOfAHostThatDoesNotAnswerFailWithTheReason)
{
    const UnreachableHost cases[] = {
        {"refused", "127.0.0.2:" + std::to_string(testing_support::ClosedPort()), "연결 거부"},
        {"blocked port", "127.0.0.2:1", "차단된 포트"},
    };
    // Each page is given 30 s to load; both failing only at that would take twice as long.
    constexpr auto kWithinOnePageTimeout = 30s;
    for (const UnreachableHost& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Report());
        WriteList("/ko-kr/game/\n/ko-kr/game/compare/planted\n");
        const auto program = Start(BatchArguments(), {{"TALVERN_KR_HOST", c.krHost}});
        EXPECT_EQ(program->WaitForEnd(kWithinOnePageTimeout), "exit status 1");

        const std::string expected = std::string("한국판 페이지를 불러오지 못했습니다 (") + c.reason + ")";
        const std::string progress = ReadFile(StderrFile());
        EXPECT_TRUE(HasProgressLine(progress, 2, "/ko-kr/game/  실패: " + expected + "\n")) << progress;
        EXPECT_TRUE(HasProgressLine(progress, 2, "/ko-kr/game/compare/planted  실패: " + expected + "\n")) << progress;
        std::ifstream json(Report());
        const auto report = nlohmann::json::parse(json, nullptr, false);
        ASSERT_TRUE(report.is_object()) << "no report";
        ASSERT_EQ(report["pages"].size(), 2u);
        for (const auto& page : report["pages"]) {
            EXPECT_EQ(page["kr_url"].get<std::string>().find("https://" + c.krHost + "/ko-kr/"), 0u);
            EXPECT_EQ(page["error"], expected);
            EXPECT_TRUE(page["findings"].empty());
        }
    }
}

struct RefusedStart {
    const char* name;
    bool writeList;
    bool withReport;
    bool withDisplay;
    const char* message;
};

TEST_F(CompareBatchTest, RefusedStartsSaySoAndWriteNoReport)
{
    const RefusedStart cases[] = {
        {"missing list", false, true, true, "목록 파일을 읽을 수 없습니다"},
        {"no report named", true, false, true, "--report"},
        {"no display", true, true, false, "디스플레이가 필요합니다"},
    };
    for (const RefusedStart& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(ListFile());
        if (c.writeList)
            WriteList("/ko-kr/game/compare/planted\n");
        std::vector<std::string> arguments = {"--compare", ListFile().string()};
        if (c.withReport)
            arguments.insert(arguments.end(), {"--report", Report().string()});
        std::map<std::string, std::string> overrides;
        if (!c.withDisplay)
            overrides = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
        const auto program = Start(arguments, overrides);
        EXPECT_EQ(program->WaitForEnd(kBatchTimeout), "exit status 1");
        EXPECT_NE(ReadFile(StderrFile()).find(c.message), std::string::npos) << ReadFile(StderrFile());
        EXPECT_FALSE(fs::exists(Report()));
    }
}

} // namespace
