// The report of a batch comparison as the built program writes it, started
// as a user would on a display no one watches: a report folder that cannot
// be written, or a report of another program to resume, ends the run before
// anything is loaded; a page's questions are answered without a window; a
// run stopped after some pages leaves a report that reads and says it is
// partial, and --resume finishes it without loading those pages again, the
// HTML report showing the pictures taken of them before.
#include "tests/support/ChildProgram.h"
#include "tests/support/TestSite.h"
#include "tests/shell/ReportHtmlReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing_support::ChildProgram;
using testing_support::ReadFile;

// Long enough for a loaded machine; a run that waits for a click never ends.
constexpr auto kRunTimeout = 120s;
constexpr auto kPollInterval = 50ms;

// procfs lets no one make a file in it, the superuser included.
const fs::path kUnwritableFolder = "/proc";

class CompareBatchReportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_site = std::make_unique<testing_support::TestSite>(); }
    static void TearDownTestSuite() { s_site.reset(); }

    fs::path StderrFile() const { return m_home / "stderr.txt"; }
    fs::path ListFile() const { return m_home / "pages.txt"; }
    fs::path Report() const { return m_home / "report.json"; }

    void WriteList(const std::vector<std::string>& paths) const
    {
        std::ofstream list(ListFile());
        for (const std::string& path : paths)
            list << path << '\n';
    }

    std::unique_ptr<ChildProgram> Start(const fs::path& report, bool resume = false) const
    {
        // One pair at a time: a run stopped once two pages are in its report
        // has those two and no more.
        std::vector<std::string> arguments = {"--compare", ListFile().string(), "--report", report.string(), "--jobs",
                                              "1"};
        if (resume)
            arguments.push_back("--resume");
        return std::make_unique<ChildProgram>(
            TALVERN_PROGRAM, arguments, s_site->ProgramEnvironment(m_home, m_temporaryHome.ConfigHome()), StderrFile());
    }

    // The report as it is on disk now: nothing while there is none; a file
    // that does not parse fails the test, as the report is replaced whole.
    nlohmann::json ReportNow() const
    {
        if (!fs::exists(Report()))
            return nullptr;
        const std::string text = ReadFile(Report());
        const auto report = nlohmann::json::parse(text, nullptr, false);
        EXPECT_FALSE(report.is_discarded()) << "a report that does not read: " << text;
        return report;
    }

    // Waits until the report holds `count` pages, or the run has ended.
    void WaitForPagesInReport(std::size_t count, ChildProgram& program) const
    {
        const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            const nlohmann::json report = ReportNow();
            if (report.is_object() && report["pages"].size() >= count)
                return;
            if (!program.WaitForEnd(kPollInterval).empty())
                FAIL() << "the run ended first: " << ReadFile(StderrFile());
        }
        FAIL() << "the report never held " << count << " pages: " << ReadFile(StderrFile());
    }

    // Requests of the site since the last clear for exactly `path`.
    static std::size_t RequestsFor(const std::string& path)
    {
        std::size_t count = 0;
        for (const testing_support::SiteRequest& request : s_site->Requests())
            count += request.path == path;
        return count;
    }

    // The same for a Korean page and its US counterpart.
    static std::size_t RequestsForPair(const std::string& koreanPath)
    {
        return RequestsFor(koreanPath) + RequestsFor("/en-us/" + koreanPath.substr(std::string("/ko-kr/").size()));
    }

    static std::unique_ptr<testing_support::TestSite> s_site;
    const testing_support::TemporaryHome m_temporaryHome{"talvern-compare-report"};
    const fs::path& m_home = m_temporaryHome.Path();
};

std::unique_ptr<testing_support::TestSite> CompareBatchReportTest::s_site;

TEST_F(CompareBatchReportTest, AReportThatCannotBeWrittenOrIsNotOursEndsTheRunBeforeAnythingLoads)
{
    const std::string page = "/ko-kr/game/news/1";
    const struct {
        const char* name;
        fs::path report;
        const char* existing; // content of a file already at the report's place
        bool resume;
        const char* reason; // what the message on stderr says besides the path
    } cases[] = {
        {"missing folder and parent", m_home / "no" / "such" / "r.json", nullptr, false, "상위 폴더도 없습니다"},
        {"unwritable folder", kUnwritableFolder / "r.json", nullptr, false, "파일을 만들 수 없습니다"},
        {"resuming another program's JSON", m_home / "other.json", R"({"format": "other", "pages": []})", true,
         "TALVERN의 비교 보고서(talvern-compare)가 아닙니다"},
        {"resuming a file that is no JSON", m_home / "notes.json", "my notes\n", true, "JSON 파일이 아닙니다"},
    };
    WriteList({page});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.existing)
            std::ofstream(c.report) << c.existing;
        s_site->ClearRequests();
        const auto program = Start(c.report, c.resume);
        EXPECT_EQ(program->WaitForEnd(kRunTimeout), "exit status 1");
        const std::string message = ReadFile(StderrFile());
        EXPECT_NE(message.find(c.report.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(RequestsForPair(page), 0u);
        if (c.existing)
            EXPECT_EQ(ReadFile(c.report), c.existing);
        else
            EXPECT_FALSE(fs::exists(c.report.parent_path()) && fs::exists(c.report));
    }
    EXPECT_FALSE(fs::exists(m_home / "no"));
}

TEST_F(CompareBatchReportTest, APagesQuestionsAreAnsweredWithoutAWindowAndTheRunGoesOn)
{
    WriteList({"/ko-kr/game/requests/dialog/?kind=alert", "/ko-kr/game/requests/dialog/?kind=confirm",
               "/ko-kr/game/requests/dialog/?kind=prompt", "/ko-kr/game/requests/login/", "/ko-kr/game/news/2"});
    s_site->ClearRequests();
    const auto program = Start(Report());
    EXPECT_FALSE(program->WaitForEnd(kRunTimeout).empty()) << ReadFile(StderrFile());

    const nlohmann::json report = ReportNow();
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["complete"], true);
    EXPECT_EQ(report["pages"].size(), 5u);
    const std::string said = ReadFile(StderrFile());
    for (const char* told : {"메시지 창을 띄우지 않고 닫았습니다: alert from ko-kr",
                             "확인 요청을 묻지 않고 취소했습니다: confirm from en-us",
                             "입력 요청을 묻지 않고 취소했습니다: prompt from ko-kr",
                             "로그인 요청을 묻지 않고 취소했습니다: TALVERN test", "[5/5] /ko-kr/game/news/2"})
        EXPECT_NE(said.find(told), std::string::npos) << told << " not in: " << said;
    // Each page saw the answer a user who wants the page to go on gives.
    for (const char* answered :
         {"/ko-kr/game/requests/answered?kind=alert&value=ok", "/ko-kr/game/requests/answered?kind=confirm&value=false",
          "/ko-kr/game/requests/answered?kind=prompt&value=null"})
        EXPECT_EQ(RequestsForPair(answered), 2u) << answered;
}

TEST_F(CompareBatchReportTest, AStoppedRunLeavesAPartialReportThatResumeFinishesWithoutLoadingItsPagesAgain)
{
    // The third page answers slowly, so that the run is still on it when stopped.
    const std::vector<std::string> pages = {"/ko-kr/game/news/1", "/ko-kr/game/news/2", "/ko-kr/game/slow/?ms=4000",
                                            "/ko-kr/game/news/3", "/ko-kr/game/compare/planted"};
    const struct {
        const char* name;
        int signal;
        const char* end;
    } cases[] = {
        {"Ctrl+C", SIGINT, "exit status 130"},
        {"kill", SIGTERM, "exit status 143"},
        {"kill -9", SIGKILL, "signal 9"},
    };
    WriteList(pages);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Report());
        const auto stopped = Start(Report());
        WaitForPagesInReport(2, *stopped);
        ASSERT_EQ(kill(stopped->Pid(), c.signal), 0);
        EXPECT_EQ(stopped->WaitForEnd(kRunTimeout), c.end) << ReadFile(StderrFile());

        const nlohmann::json partial = ReportNow();
        ASSERT_TRUE(partial.is_object());
        EXPECT_EQ(partial["format"], "talvern-compare");
        EXPECT_EQ(partial["version"], 2);
        EXPECT_EQ(partial["complete"], false);
        ASSERT_EQ(partial["pages"].size(), 2u);
        EXPECT_TRUE(ReadFile(fs::path(Report()).replace_extension(".csv")).starts_with("\xEF\xBB\xBF\"한국판 주소\""));
        // A stop waits for the pictures still being encoded: the HTML report
        // of a stopped run reads, with both pictures of every page it lists.
        if (c.signal != SIGKILL) {
            const nlohmann::json html = ReadHtmlReport(fs::path(Report()).replace_extension(".html"));
            ASSERT_TRUE(html.is_object()) << html;
            ASSERT_EQ(html["pages"].size(), partial["pages"].size());
            for (const nlohmann::json& page : html["pages"]) {
                SCOPED_TRACE(page["id"].get<std::string>());
                ASSERT_EQ(page["pictures"].size(), 2u);
                for (const nlohmann::json& picture : page["pictures"])
                    EXPECT_GT(picture["bytes"].get<std::size_t>(), 0u);
            }
        }

        s_site->ClearRequests();
        const auto resumed = Start(Report(), true);
        EXPECT_EQ(resumed->WaitForEnd(kRunTimeout), "exit status 0") << ReadFile(StderrFile());
        const std::string progress = ReadFile(StderrFile());
        EXPECT_EQ(progress.find("[1/5]"), std::string::npos) << progress;
        EXPECT_NE(progress.find("[3/5] /ko-kr/game/slow/?ms=4000"), std::string::npos) << progress;
        EXPECT_NE(progress.find("[5/5] /ko-kr/game/compare/planted"), std::string::npos) << progress;
        EXPECT_EQ(RequestsForPair(pages[0]), 0u);
        EXPECT_EQ(RequestsForPair(pages[1]), 0u);
        EXPECT_EQ(RequestsForPair(pages[3]), 2u);

        const nlohmann::json finished = ReportNow();
        ASSERT_TRUE(finished.is_object());
        EXPECT_EQ(finished["complete"], true);
        ASSERT_EQ(finished["pages"].size(), 5u);
        // Pages come least translated first, and texts found on most of them
        // leave their lists for the site-wide section: pages are matched by
        // address, and kept ones keep what was found on them.
        std::map<std::string, nlohmann::json> byUrl;
        for (const nlohmann::json& page : finished["pages"])
            byUrl[page["kr_url"].get<std::string>()] = page;
        for (const std::string& page : pages) {
            const auto found = byUrl.find("https://" + s_site->Hosts().kr + page);
            ASSERT_NE(found, byUrl.end()) << page;
            EXPECT_TRUE(found->second["error"].is_null()) << found->second;
            EXPECT_TRUE(found->second["untranslated"].is_object()) << found->second;
        }
        for (const nlohmann::json& kept : partial["pages"])
            EXPECT_EQ(byUrl.at(kept["kr_url"].get<std::string>())["untranslated"], kept["untranslated"]);

        // Kept pages show the pictures the stopped run took of them.
        const nlohmann::json html = ReadHtmlReport(fs::path(Report()).replace_extension(".html"));
        ASSERT_TRUE(html.is_object()) << html;
        ASSERT_EQ(html["pages"].size(), 5u);
        for (const nlohmann::json& page : html["pages"]) {
            SCOPED_TRACE(page["id"].get<std::string>());
            ASSERT_EQ(page["pictures"].size(), 2u);
            for (const nlohmann::json& picture : page["pictures"])
                EXPECT_GT(picture["bytes"].get<std::size_t>(), 0u);
        }
    }
}

} // namespace
