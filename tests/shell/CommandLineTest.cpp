// The built program started as a user would start it, with a fresh home:
// --help (the program's own Korean text, not the parser's) and --version
// answer on stdout and end with status 0, without a display; any other start
// without a display ends with status 1 and a Korean message naming DISPLAY;
// a start-up that fails (a file that does not exist, a refused host) ends
// the process with status 1 after its error box and leaves no settings
// file; a file that exists opens as the first document, the Korean one; a
// normal run prints no toolkit warning.
#include "tests/support/ChildProgram.h"
#include "tests/support/TestSite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing_support::ChildProgram;
using testing_support::Output;
using testing_support::ReadFile;

constexpr auto kExitTimeout = 30s;
// A user reading the error box, for longer than the half second after which
// the US document opens.
constexpr auto kReadingTime = 1500ms;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class CommandLineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_site = std::make_unique<testing_support::TestSite>(); }
    static void TearDownTestSuite() { s_site.reset(); }

    fs::path ConfigHome() const { return m_temporaryHome.ConfigHome(); }
    fs::path StderrFile() const { return m_home / "stderr.txt"; }
    fs::path StdoutFile() const { return m_home / "stdout.txt"; }

    std::unique_ptr<ChildProgram> Start(const std::vector<std::string>& arguments,
                                        const std::map<std::string, std::string>& overrides = {}) const
    {
        std::map<std::string, std::string> environment{
            {"HOME", m_home.string()},
            {"XDG_CONFIG_HOME", ConfigHome().string()},
            {"TALVERN_KR_HOST", s_site->Hosts().kr},
            {"TALVERN_US_HOST", s_site->Hosts().us},
            {"TALVERN_EXTRA_CERTIFICATE", s_site->CertificatePath()},
        };
        for (const auto& [name, value] : overrides)
            environment[name] = value;
        return std::make_unique<ChildProgram>(TALVERN_PROGRAM, arguments, environment, StderrFile(), StdoutFile());
    }

    static std::unique_ptr<testing_support::TestSite> s_site;
    const testing_support::TemporaryHome m_temporaryHome{"talvern-command-line"};
    const fs::path& m_home = m_temporaryHome.Path();
};

std::unique_ptr<testing_support::TestSite> CommandLineTest::s_site;

struct InformationOption {
    const char* argument;
    std::vector<std::string> shown;  // what stdout holds, each somewhere in it
    std::vector<std::string> absent; // what it never holds
};

// The parser's own usage would name values "<str>" and could head it "Usage".
const InformationOption kInformationOptions[] = {
    {"--help",
     {"사용법: talvern [-h] [--version] [--compare=<목록 파일>] [--report=<보고서 파일>] [--resume] [--jobs=<수>] "
      "[<파일>]\n",
      "  -h, --help ", "  --compare=<목록 파일> ", "  --report=<보고서 파일> ", "  --resume ", "  --jobs=<수> ",
      "  --version ", "TALVERN_KR_HOST", "TALVERN_US_HOST", "TALVERN_EXTRA_CERTIFICATE", "환경 변수"},
     {"<str>", "Usage", "usage"}},
    {"-h", {"사용법: talvern"}, {"<str>", "Usage"}},
    {"--version", {"TALVERN " TALVERN_VERSION "\n"}, {}},
};

TEST_F(CommandLineTest, InformationOptionsAnswerOnStdoutWithoutADisplay)
{
    for (const InformationOption& option : kInformationOptions) {
        SCOPED_TRACE(option.argument);
        const auto program = Start({option.argument}, {{"DISPLAY", ""}});
        EXPECT_EQ(program->WaitForExit(kExitTimeout), std::optional(0)) << ReadFile(StderrFile());
        const std::string shown = ReadFile(StdoutFile());
        for (const std::string& text : option.shown)
            EXPECT_NE(shown.find(text), std::string::npos) << text << " not in: " << shown;
        for (const std::string& text : option.absent)
            EXPECT_EQ(shown.find(text), std::string::npos) << text << " in: " << shown;
        EXPECT_EQ(ReadFile(StderrFile()), "");
        EXPECT_TRUE(fs::is_empty(ConfigHome()));
    }
}

struct StartWithoutDisplay {
    const char* name;
    std::vector<std::string> arguments;
    const char* advice; // how the message says to run it
};

// Every start that opens a window says why it cannot, in Korean, before the
// toolkit's own English words would.
TEST_F(CommandLineTest, StartWithoutADisplaySaysSoAndEndsWithStatusOne)
{
    const StartWithoutDisplay starts[] = {
        {"plain start", {}, "DISPLAY=:0 talvern"},
        {"with a file", {(m_home / "saved.talvern").string()}, "DISPLAY=:0 talvern"},
        {"batch",
         {"--compare", (m_home / "list.txt").string(), "--report", (m_home / "out.json").string()},
         "xvfb-run talvern --compare"},
    };
    for (const StartWithoutDisplay& start : starts) {
        SCOPED_TRACE(start.name);
        const auto program = Start(start.arguments, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
        EXPECT_EQ(program->WaitForExit(kExitTimeout), std::optional(1));
        const std::string message = ReadFile(StderrFile());
        EXPECT_NE(message.find("TALVERN: 창을 열 디스플레이가 없습니다. 환경 변수 DISPLAY"), std::string::npos)
            << message;
        EXPECT_NE(message.find(start.advice), std::string::npos) << message;
        EXPECT_EQ(message.find("GTK"), std::string::npos) << message;
        EXPECT_EQ(ReadFile(StdoutFile()), "");
        EXPECT_TRUE(fs::is_empty(ConfigHome()));
    }
}

struct FailedStart {
    const char* name;
    bool missingFile;        // a file name that does not exist on the command line
    const char* krHost;      // instead of the test site's Korean host
    const char* errorWindow; // the error box, found by its caption
    const char* stderrNames; // what the message on stderr must name
};

constexpr FailedStart kFailedStarts[] = {
    {"missing file", true, nullptr, "^TALVERN 오류$", nullptr},
    {"refused Korean host", false, "https://x", "^TALVERN 설정 오류$", "TALVERN_KR_HOST"},
};

TEST_F(CommandLineTest, FailedStartEndsWithStatusOneAndNoSettingsFile)
{
    for (const FailedStart& start : kFailedStarts) {
        SCOPED_TRACE(start.name);
        std::vector<std::string> arguments;
        if (start.missingFile)
            arguments.push_back((m_home / "no-such-file.talvern").string());
        std::map<std::string, std::string> overrides;
        if (start.krHost)
            overrides["TALVERN_KR_HOST"] = start.krHost;
        const auto program = Start(arguments, overrides);

        if (start.errorWindow) {
            const std::vector<std::string> windows = Lines(Output(
                std::string("timeout 30 xdotool search --sync --onlyvisible --name '") + start.errorWindow + "'"));
            ASSERT_EQ(windows.size(), 1u) << "no error box";
            // Real time must pass: the box stays up past the half second at
            // which the US document would open. Then Return on its OK button,
            // again if the box was not ready for keys.
            std::this_thread::sleep_for(kReadingTime);
            const auto deadline = std::chrono::steady_clock::now() + kExitTimeout;
            do
                Output("xdotool windowfocus --sync " + windows[0] + " key Return");
            while (program->WaitForEnd(1s).empty() && std::chrono::steady_clock::now() < deadline);
        }
        EXPECT_EQ(program->WaitForEnd(kExitTimeout), "exit status 1");
        if (start.stderrNames) {
            const std::string message = ReadFile(StderrFile());
            EXPECT_NE(message.find(start.stderrNames), std::string::npos) << message;
        }
        EXPECT_TRUE(fs::is_empty(ConfigHome()));
    }
}

TEST_F(CommandLineTest, ExistingFileOpensAsTheKoreanDocument)
{
    const fs::path file = m_home / "saved.talvern";
    std::ofstream(file) << "not read";
    const auto program = Start({file.string()});

    // Every caption the main window shows with a document, in order, until
    // the US document of the start-up schedule is the active one.
    const std::string suffix = " - TALVERN";
    std::vector<std::string> captions;
    const auto deadline = std::chrono::steady_clock::now() + kExitTimeout;
    while ((captions.empty() || captions.back() != "Talvern - TALVERN") &&
           std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(program->WaitForEnd(0ms), "") << ReadFile(StderrFile());
        for (const std::string& window : Lines(Output("xdotool search --pid " + std::to_string(program->Pid())))) {
            const std::vector<std::string> name = Lines(Output("xdotool getwindowname " + window + " 2>/dev/null"));
            const std::string caption = name.empty() ? std::string() : name[0];
            if (caption.ends_with(suffix) && (captions.empty() || captions.back() != caption))
                captions.push_back(caption);
        }
    }
    ASSERT_FALSE(captions.empty()) << "no main window with a document";
    EXPECT_EQ(captions.front(), "탈버른 - TALVERN");
    EXPECT_EQ(captions.back(), "Talvern - TALVERN");
}

} // namespace
