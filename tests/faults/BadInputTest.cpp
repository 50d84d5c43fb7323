// The built program started with bad input: every refused form of a host,
// given in the environment or in the settings file, an extra certificate
// that cannot be read, and a command-line file that is missing or is a
// directory. Each start ends with status 1 and a message (on stderr naming
// the setting and its value and in the program's Korean box, which the test
// closes, or the framework's error box in Korean), and nothing is written to
// the settings store; a batch run says it on stderr only. A command line the
// program does not take ends it with status 2 and a message naming what is
// wrong, without a display.
#include "tests/support/ChildProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing_support::ChildProgram;
using testing_support::CloseBoxWithReturn;
using testing_support::Output;
using testing_support::ReadFile;

constexpr auto kExitTimeout = 30s;
// The box a refused setting ends the start with, by its title.
constexpr const char* kSettingBox = "^TALVERN 설정 오류$";

std::vector<std::string> Listing(const fs::path& directory)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory))
        names.push_back(fs::relative(entry.path(), directory).string());
    return names;
}

class BadInput : public ::testing::Test {
protected:
    fs::path ConfigHome() const { return m_temporaryHome.ConfigHome(); }
    fs::path SettingsFile() const { return ConfigHome() / "TALVERN.conf"; }
    fs::path StderrFile() const { return m_home / "stderr.txt"; }

    std::unique_ptr<ChildProgram> Start(const std::vector<std::string>& arguments,
                                        std::map<std::string, std::string> environment = {}) const
    {
        environment["HOME"] = m_home.string();
        environment["XDG_CONFIG_HOME"] = ConfigHome().string();
        return std::make_unique<ChildProgram>(TALVERN_PROGRAM, arguments, environment, StderrFile());
    }

    const testing_support::TemporaryHome m_temporaryHome{"talvern-bad-input"};
    const fs::path& m_home = m_temporaryHome.Path();
};

struct HostCase {
    const char* name;
    const char* kr;
    const char* us;
    // The refused side, whose setting and value the message names; both
    // sides when the two are the same.
    enum Side { Kr, Us, Both } refused;
};

constexpr HostCase kHostCases[] = {
    {"empty", "", "us.example", HostCase::Kr},
    {"scheme", "https://kr.example", "us.example", HostCase::Kr},
    {"path", "kr.example/ko-kr/game/", "us.example", HostCase::Kr},
    {"space", "kr example", "us.example", HostCase::Kr},
    {"port 0", "kr.example:0", "us.example", HostCase::Kr},
    {"port 65536", "kr.example", "us.example:65536", HostCase::Us},
    {"both the same but for case", "site.example", "SITE.example", HostCase::Both},
    {"unclosed IPv6 bracket", "[::1", "us.example", HostCase::Kr},
    {"IPv6 group too long", "kr.example", "[2001:db8::fffff]", HostCase::Us},
    {"IPv6 without brackets", "::1", "us.example", HostCase::Kr},
};

TEST_F(BadInput, EveryRefusedHostEndsTheStartAndWritesNothing)
{
    struct Where {
        const char* name;
        bool inEnvironment;
        const char* krSetting;
        const char* usSetting;
    };
    const Where places[] = {
        {"environment", true, "환경 변수 TALVERN_KR_HOST", "환경 변수 TALVERN_US_HOST"},
        {"settings file", false, "설정 Site/KrHost", "설정 Site/UsHost"},
    };
    for (const Where& where : places) {
        for (const HostCase& host : kHostCases) {
            SCOPED_TRACE(testing::Message() << host.name << " in the " << where.name);
            fs::remove_all(ConfigHome());
            fs::create_directory(ConfigHome());
            std::map<std::string, std::string> environment;
            std::string settings;
            if (where.inEnvironment) {
                environment = {{"TALVERN_KR_HOST", host.kr}, {"TALVERN_US_HOST", host.us}};
            } else {
                settings = std::string("[Site]\nKrHost=") + host.kr + "\nUsHost=" + host.us + "\n";
                std::ofstream(SettingsFile(), std::ios::binary) << settings;
            }

            const auto program = Start({}, environment);
            EXPECT_FALSE(CloseBoxWithReturn(*program, kSettingBox, kExitTimeout).empty()) << "no box";
            EXPECT_EQ(program->WaitForExit(kExitTimeout), std::optional(1));

            const std::string message = ReadFile(StderrFile());
            std::vector<std::string> named;
            if (host.refused != HostCase::Us)
                named.insert(named.end(), {where.krSetting, std::string("\"") + host.kr + "\""});
            if (host.refused != HostCase::Kr)
                named.push_back(where.usSetting);
            if (host.refused == HostCase::Us)
                named.push_back(std::string("\"") + host.us + "\"");
            for (const std::string& name : named)
                EXPECT_NE(message.find(name), std::string::npos) << name << " not in: " << message;
            if (where.inEnvironment) {
                EXPECT_TRUE(fs::is_empty(ConfigHome())) << testing::PrintToString(Listing(ConfigHome()));
            } else {
                EXPECT_EQ(ReadFile(SettingsFile()), settings);
                EXPECT_EQ(Listing(ConfigHome()), std::vector<std::string>{"TALVERN.conf"});
            }
        }
    }
}

TEST_F(BadInput, ExtraCertificateThatCannotBeReadEndsTheStartAfterTheBox)
{
    const fs::path notPem = m_home / "not-a-certificate.pem";
    std::ofstream(notPem) << "not a certificate\n";
    const struct {
        const char* name;
        fs::path file;
    } files[] = {
        {"missing file", m_home / "no-such-certificate.pem"},
        {"not PEM", notPem},
        {"directory", m_home},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const auto program = Start({}, {{"TALVERN_EXTRA_CERTIFICATE", file.file.string()}});
        EXPECT_FALSE(CloseBoxWithReturn(*program, kSettingBox, kExitTimeout).empty()) << "no box";
        EXPECT_EQ(program->WaitForExit(kExitTimeout), std::optional(1));
        const std::string message = ReadFile(StderrFile());
        EXPECT_NE(message.find("TALVERN_EXTRA_CERTIFICATE \"" + file.file.string() + "\""), std::string::npos)
            << message;
        EXPECT_TRUE(fs::is_empty(ConfigHome())) << testing::PrintToString(Listing(ConfigHome()));
    }
}

// No one may be there to close a box: the batch ends by itself.
TEST_F(BadInput, BatchWithARefusedSettingEndsWithoutABox)
{
    const auto program = Start(
        {"--compare", (m_home / "list.txt").string(), "--report", (m_home / "out.json").string()},
        {{"TALVERN_KR_HOST", "https://kr.example"}});
    EXPECT_EQ(program->WaitForExit(kExitTimeout), std::optional(1));
    const std::string message = ReadFile(StderrFile());
    EXPECT_NE(message.find("환경 변수 TALVERN_KR_HOST의 값 \"https://kr.example\""), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(m_home / "out.json"));
    EXPECT_TRUE(fs::is_empty(ConfigHome())) << testing::PrintToString(Listing(ConfigHome()));
}

TEST_F(BadInput, CommandLineFileThatCannotBeOpenedEndsTheStartAfterTheErrorBox)
{
    const struct {
        const char* name;
        fs::path file;
    } files[] = {
        {"missing file", m_home / "no-such-file.talvern"},
        {"directory", m_home},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const auto program = Start({file.file.string()});

        // The framework's error box, the only window shown.
        const std::string window = Output("timeout 30 xdotool search --sync --onlyvisible --pid " +
                                          std::to_string(program->Pid()) + " --name . | head -n 1");
        ASSERT_FALSE(window.empty()) << "no error box";
        EXPECT_EQ(Output("xdotool getwindowname " + window), "TALVERN 오류\n");
        Output("xdotool windowfocus --sync " + window.substr(0, window.find('\n')) + " key Return");

        EXPECT_EQ(program->WaitForExit(kExitTimeout), std::optional(1));
        EXPECT_TRUE(fs::is_empty(ConfigHome())) << testing::PrintToString(Listing(ConfigHome()));
    }
}

struct UsageCase {
    std::vector<std::string> arguments;
    const char* named; // what the message names
};

const UsageCase kUsageCases[] = {
    {{"--bogus"}, "알 수 없는 긴 옵션 'bogus'"},
    {{"-x"}, "알 수 없는 옵션 'x'"},
    {{"--help=yes"}, "'help'"},
    {{"first.talvern", "second.talvern"}, "필요 없는 인수 'second.talvern'"},
};

TEST_F(BadInput, CommandLineTheProgramDoesNotTakeEndsWithStatusTwo)
{
    for (const UsageCase& usage : kUsageCases) {
        SCOPED_TRACE(testing::PrintToString(usage.arguments));
        const auto program = Start(usage.arguments, {{"DISPLAY", ""}});
        EXPECT_EQ(program->WaitForExit(kExitTimeout), std::optional(2));
        const std::string message = ReadFile(StderrFile());
        EXPECT_NE(message.find(usage.named), std::string::npos) << message;
        EXPECT_NE(message.find("talvern --help"), std::string::npos) << message;
        EXPECT_TRUE(fs::is_empty(ConfigHome())) << testing::PrintToString(Listing(ConfigHome()));
    }
}

} // namespace
