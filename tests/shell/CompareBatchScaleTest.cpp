// Batch runs of the built program over the generated documentation site:
// any number of jobs gives the same report; a host never has more than four
// requests in flight; views made anew for their page count or for the
// memory ceiling lose and fail no page; a page answered 503 or 429 with
// Retry-After is loaded again and reported once; a run stopped and resumed
// with two jobs ends with the whole report; bad --jobs values, --jobs
// without --compare and bad recycling settings are refused before anything
// loads.
#include "tests/support/ChildProgram.h"
#include "tests/support/TestSite.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing_support::ChildProgram;
using testing_support::ReadFile;

constexpr auto kRunTimeout = 240s;
constexpr int kPages = 36;
constexpr int kPerHost = 4;

// The Korean paths of the generated site's first `pages` pairs, as its
// generator lists them.
std::vector<std::string> SitePaths(int pages)
{
    std::istringstream lines(testing_support::Output(std::string(TALVERN_PYTHON3) + " " + TALVERN_DOCSITE +
                                                     " --pages " + std::to_string(pages)));
    std::vector<std::string> paths;
    for (std::string line; std::getline(lines, line);)
        paths.push_back(line);
    return paths;
}

class CompareBatchScaleTest : public ::testing::Test {
protected:
    struct Run {
        std::string end;
        std::string progress;
        nlohmann::json report;
    };

    static void SetUpTestSuite()
    {
        s_spans = fs::temp_directory_path() / ("talvern-scale-spans-" + std::to_string(getpid()) + ".log");
        s_site = std::make_unique<testing_support::TestSite>(
            0, std::vector<std::string>{"--docs-pages", std::to_string(kPages), "--spans", s_spans.string()});
    }
    static void TearDownTestSuite()
    {
        s_site.reset();
        fs::remove(s_spans);
    }

    fs::path StderrFile() const { return m_home / "stderr.txt"; }
    fs::path ListFile() const { return m_home / "pages.txt"; }
    fs::path Report() const { return m_home / "report.json"; }

    void WriteList(const std::vector<std::string>& paths) const
    {
        std::ofstream list(ListFile());
        for (const std::string& path : paths)
            list << path << '\n';
    }

    void WriteSettings(const std::string& compareSection) const
    {
        fs::create_directories(m_temporaryHome.ConfigHome());
        std::ofstream(m_temporaryHome.ConfigHome() / "TALVERN.conf") << "[Compare]\n" << compareSection;
    }

    std::unique_ptr<ChildProgram> Start(const std::vector<std::string>& extra,
                                        const testing_support::TestSite& site = *s_site) const
    {
        std::vector<std::string> arguments = {"--compare", ListFile().string(), "--report", Report().string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return std::make_unique<ChildProgram>(
            TALVERN_PROGRAM, arguments, site.ProgramEnvironment(m_home, m_temporaryHome.ConfigHome()), StderrFile());
    }

    Run RunToEnd(const std::vector<std::string>& extra, const testing_support::TestSite& site = *s_site) const
    {
        fs::remove(Report());
        const auto program = Start(extra, site);
        Run run{program->WaitForEnd(kRunTimeout), ReadFile(StderrFile()), {}};
        std::ifstream json(Report());
        run.report = nlohmann::json::parse(json, nullptr, false);
        return run;
    }

    // Every page of the list once in the report, compared, in the report's
    // order: least translated first, pages with the same share in the
    // list's order, whichever job finished them first.
    static void ExpectEveryPageComparedInReportOrder(const nlohmann::json& report,
                                                     const std::vector<std::string>& paths,
                                                     const testing_support::TestSite& site = *s_site)
    {
        ASSERT_TRUE(report.is_object()) << "no report";
        EXPECT_EQ(report["complete"], true);
        ASSERT_EQ(report["pages"].size(), paths.size());
        std::map<std::string, std::size_t> placeInList;
        for (std::size_t i = 0; i < paths.size(); ++i)
            placeInList["https://" + site.Hosts().kr + paths[i]] = i;
        std::optional<std::pair<double, std::size_t>> previous;
        std::set<std::size_t> seen;
        for (const nlohmann::json& page : report["pages"]) {
            const auto place = placeInList.find(page["kr_url"].get<std::string>());
            ASSERT_NE(place, placeInList.end()) << page;
            EXPECT_TRUE(page["error"].is_null()) << page;
            EXPECT_TRUE(seen.insert(place->second).second) << page;
            // A page without letters has no share and comes after those with one.
            const nlohmann::json& share = page["untranslated"]["percent"];
            const double percent = share.is_number() ? share.get<double>() : -1;
            if (previous) {
                EXPECT_TRUE(percent < previous->first ||
                            (percent == previous->first && place->second > previous->second))
                    << page;
            }
            previous = {percent, place->second};
        }
    }

    static std::unique_ptr<testing_support::TestSite> s_site;
    static fs::path s_spans;
    const testing_support::TemporaryHome m_temporaryHome{"talvern-compare-scale"};
    const fs::path& m_home = m_temporaryHome.Path();
};

std::unique_ptr<testing_support::TestSite> CompareBatchScaleTest::s_site;
fs::path CompareBatchScaleTest::s_spans;

// The pages of each progress line "[n/N] PATH  ...", in the order printed.
std::vector<std::string> ProgressPaths(const std::string& progress)
{
    std::vector<std::string> paths;
    std::istringstream lines(progress);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t close = line.find("] ");
        if (!line.starts_with('[') || close == std::string::npos)
            continue;
        paths.push_back(line.substr(close + 2, line.find("  ", close) - close - 2));
    }
    return paths;
}

// The counts n of the progress lines, in the order printed.
std::vector<int> ProgressCounts(const std::string& progress)
{
    std::vector<int> counts;
    std::istringstream lines(progress);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with('[') && line.find('/') != std::string::npos)
            counts.push_back(std::stoi(line.substr(1, line.find('/') - 1)));
    }
    return counts;
}

struct Span {
    std::string host;
    std::string method;
    std::string path;
    int status = 0;
    double start = 0;
    double end = 0;
};

// The server's spans log: each request with its answer's status, when it
// arrived and when its answer was sent, in the order answered.
std::vector<Span> ReadSpans(const fs::path& spans)
{
    std::vector<Span> read;
    std::istringstream lines(ReadFile(spans));
    for (std::string line; std::getline(lines, line);) {
        const auto span = nlohmann::json::parse(line);
        read.push_back({span["host"], span["method"], span["path"], span["status"], span["start"], span["end"]});
    }
    return read;
}

// The statuses of the page loads (GET) of each Korean page, in the order
// they arrived; link checks ask with HEAD.
std::map<std::string, std::vector<int>> KoreanLoads(const fs::path& spans, const std::string& krHost)
{
    std::vector<Span> all = ReadSpans(spans);
    std::ranges::sort(all, {}, &Span::start);
    std::map<std::string, std::vector<int>> loads;
    for (const Span& span : all) {
        if (span.host == krHost && span.method == "GET" && span.path.starts_with("/ko-kr/docs/"))
            loads[span.path].push_back(span.status);
    }
    return loads;
}

// The most requests each host had in flight at once, by the server's own
// times of arrival and answer.
std::map<std::string, int> MostInFlight(const fs::path& spans)
{
    std::vector<std::tuple<double, int, std::string>> events;
    for (const Span& span : ReadSpans(spans)) {
        events.emplace_back(span.start, 1, span.host);
        events.emplace_back(span.end, -1, span.host);
    }
    // At the same instant an answer's end comes before another's start.
    std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : std::get<1>(a) < std::get<1>(b);
    });
    std::map<std::string, int> now;
    std::map<std::string, int> most;
    for (const auto& [time, change, host] : events)
        most[host] = std::max(most[host], now[host] += change);
    return most;
}

TEST_F(CompareBatchScaleTest, AnyNumberOfJobsGivesTheSameReportWithinFourRequestsPerHost)
{
    const std::vector<std::string> paths = SitePaths(kPages);
    ASSERT_EQ(paths.size(), static_cast<std::size_t>(kPages));
    WriteList(paths);
    std::optional<nlohmann::json> first;
    for (const char* jobs : {"1", "2", "4"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        std::ofstream(s_spans, std::ios::trunc).close();
        const Run run = RunToEnd({"--jobs", jobs});
        EXPECT_EQ(run.end, "exit status 0") << run.progress;
        ExpectEveryPageComparedInReportOrder(run.report, paths);

        std::vector<std::string> printed = ProgressPaths(run.progress);
        std::vector<int> counts = ProgressCounts(run.progress);
        std::vector<int> expectedCounts(kPages);
        std::iota(expectedCounts.begin(), expectedCounts.end(), 1);
        EXPECT_EQ(counts, expectedCounts) << run.progress;
        std::sort(printed.begin(), printed.end());
        std::vector<std::string> sorted = paths;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(printed, sorted) << run.progress;

        for (const auto& [host, most] : MostInFlight(s_spans))
            EXPECT_LE(most, kPerHost) << host;
        if (!first)
            first = run.report["pages"];
        else
            EXPECT_EQ(run.report["pages"], *first);
    }
}

// Views made anew every few pages, or after every page while the process
// tree is above a ceiling it can never get under: each page still compared
// once, none failed, and the run says how often it made its views anew.
TEST_F(CompareBatchScaleTest, ViewsMadeAnewLoseAndFailNoPage)
{
    const std::vector<std::string> paths = SitePaths(12);
    WriteList(paths);
    const struct {
        const char* name;
        std::string settings;
        const char* jobs;
        int leastRenewed;
    } cases[] = {
        {"every 3 pages", "BatchRecyclePages=3\n", "1", 3},
        {"every 2 pages, two jobs", "BatchRecyclePages=2\n", "2", 4},
        {"above a ceiling of 1 MiB", "BatchMemoryCeilingMiB=1\n", "2", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.settings);
        const Run run = RunToEnd({"--jobs", c.jobs});
        EXPECT_EQ(run.end, "exit status 0") << run.progress;
        ExpectEveryPageComparedInReportOrder(run.report, paths);
        EXPECT_EQ(ProgressPaths(run.progress).size(), paths.size()) << run.progress;
        const std::string renewed = "페이지 보기를 ";
        const std::size_t at = run.progress.find(renewed);
        ASSERT_NE(at, std::string::npos) << run.progress;
        EXPECT_GE(std::stoi(run.progress.substr(at + renewed.size())), c.leastRenewed) << run.progress;
        EXPECT_EQ(run.progress.find("실패"), std::string::npos) << run.progress;
    }
}

// Every fourth Korean page answers its first load 503 or 429 with
// Retry-After: 1; the page is loaded again after the wait and reported once,
// compared.
TEST_F(CompareBatchScaleTest, APageOfABusyHostIsLoadedAgainAfterItsWaitAndReportedOnce)
{
    constexpr int kBusyPages = 12;
    const fs::path spans = m_home / "busy-spans.log";
    const testing_support::TestSite busySite(
        0, {"--docs-pages", std::to_string(kBusyPages), "--docs-busy", "4", "--spans", spans.string()});
    const std::vector<std::string> paths = SitePaths(kBusyPages);
    WriteList(paths);
    const Run run = RunToEnd({"--jobs", "2"}, busySite);
    EXPECT_EQ(run.end, "exit status 0") << run.progress;
    ExpectEveryPageComparedInReportOrder(run.report, paths, busySite);
    EXPECT_EQ(ProgressPaths(run.progress).size(), paths.size()) << run.progress;

    const auto loads = KoreanLoads(spans, busySite.Hosts().kr);
    for (int page = 0; page < kBusyPages; page += 4) {
        SCOPED_TRACE(paths[page]);
        const std::vector<int> busyThenLoaded = {page / 4 % 2 == 0 ? 503 : 429, 200};
        EXPECT_EQ(loads.at(paths[page]), busyThenLoaded);
    }
}

// A run of two jobs stopped part-way keeps its finished pages; resumed, it
// loads only the others and ends with every page, in the report's order.
TEST_F(CompareBatchScaleTest, ARunOfTwoJobsStoppedAndResumedEndsWithTheWholeReport)
{
    const std::vector<std::string> paths = SitePaths(kPages);
    WriteList(paths);
    fs::remove(Report());
    const auto stopped = Start({"--jobs", "2"});
    ASSERT_TRUE(testing_support::PollUntil(
        [&] {
            std::ifstream json(Report());
            const auto report = nlohmann::json::parse(json, nullptr, false);
            return report.is_object() && report["pages"].size() >= 5;
        },
        kRunTimeout));
    ASSERT_EQ(kill(stopped->Pid(), SIGTERM), 0);
    EXPECT_EQ(stopped->WaitForEnd(kRunTimeout), "exit status 143");
    std::ifstream partialFile(Report());
    const auto partial = nlohmann::json::parse(partialFile, nullptr, false);
    ASSERT_TRUE(partial.is_object());
    EXPECT_EQ(partial["complete"], false);
    const std::size_t kept = partial["pages"].size();
    ASSERT_LT(kept, paths.size());

    std::ofstream(s_spans, std::ios::trunc).close();
    const auto resumed = Start({"--jobs", "2", "--resume"});
    EXPECT_EQ(resumed->WaitForEnd(kRunTimeout), "exit status 0") << ReadFile(StderrFile());
    std::ifstream finishedFile(Report());
    const auto finished = nlohmann::json::parse(finishedFile, nullptr, false);
    ExpectEveryPageComparedInReportOrder(finished, paths);
    const std::set<std::string> keptPages = [&] {
        std::set<std::string> urls;
        for (const auto& page : partial["pages"])
            urls.insert(page["kr_url"]);
        return urls;
    }();
    const auto loads = KoreanLoads(s_spans, s_site->Hosts().kr);
    for (const std::string& path : paths) {
        const bool wasKept = keptPages.contains("https://" + s_site->Hosts().kr + path);
        EXPECT_EQ(loads.contains(path), !wasKept) << path;
    }
}

TEST_F(CompareBatchScaleTest, BadJobCountsAndRecyclingSettingsAreRefusedBeforeAnythingLoads)
{
    WriteList(SitePaths(2));
    for (const char* jobs : {"0", "5", "two", "-1", "1.5", ""}) {
        SCOPED_TRACE(std::string("--jobs=") + jobs);
        s_site->ClearRequests();
        const Run run = RunToEnd({std::string("--jobs=") + jobs});
        EXPECT_EQ(run.end, "exit status 1");
        EXPECT_NE(run.progress.find("TALVERN: --jobs의 값은 1에서 4까지의 정수여야 합니다: " + std::string(jobs)),
                  std::string::npos)
            << run.progress;
        EXPECT_FALSE(fs::exists(Report()));
        EXPECT_EQ(s_site->CountRequestsFrom(s_site->Hosts().kr, "/ko-kr/docs/"), 0u);
    }
    {
        SCOPED_TRACE("--jobs without --compare");
        const auto alone = std::make_unique<ChildProgram>(
            TALVERN_PROGRAM, std::vector<std::string>{"--jobs", "2"},
            std::map<std::string, std::string>{{"HOME", m_home.string()},
                                               {"XDG_CONFIG_HOME", m_temporaryHome.ConfigHome().string()}},
            StderrFile());
        EXPECT_EQ(alone->WaitForEnd(30s), "exit status 1");
        EXPECT_NE(ReadFile(StderrFile()).find("TALVERN: --jobs는 --compare, --report와 함께 주어야 합니다."),
                  std::string::npos)
            << ReadFile(StderrFile());
    }
    const struct {
        std::string settings;
        std::string said;
    } settingCases[] = {
        {"BatchRecyclePages=0\n", "설정 Compare/BatchRecyclePages의 값 \"0\"은(는) 쓸 수 없습니다."},
        {"BatchMemoryCeilingMiB=lots\n", "설정 Compare/BatchMemoryCeilingMiB의 값 \"lots\"은(는) 쓸 수 없습니다."},
    };
    for (const auto& c : settingCases) {
        SCOPED_TRACE(c.settings);
        WriteSettings(c.settings);
        s_site->ClearRequests();
        const Run run = RunToEnd({"--jobs", "1"});
        EXPECT_EQ(run.end, "exit status 1");
        EXPECT_NE(run.progress.find(c.said), std::string::npos) << run.progress;
        EXPECT_EQ(s_site->CountRequestsFrom(s_site->Hosts().kr, "/ko-kr/docs/"), 0u);
        EXPECT_EQ(ReadFile(m_temporaryHome.ConfigHome() / "TALVERN.conf"), "[Compare]\n" + c.settings);
    }
}

} // namespace
