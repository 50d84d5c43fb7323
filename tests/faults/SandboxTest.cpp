// The built program on a machine where bubblewrap cannot make its namespaces
// (a bwrap that fails comes first on PATH): one line on stderr says that the
// pages run without their sandbox, and both editions still load.
#include "tests/support/ChildProgram.h"
#include "tests/support/TestSite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing_support::ChildProgram;
using testing_support::ReadFile;

constexpr auto kLoadTimeout = 30s;
// The closing newline is part of the match, so the message has to end its line there.
constexpr std::string_view kLine = "TALVERN: 웹 페이지를 샌드박스 없이 실행합니다: "
                                   "이 컴퓨터에서는 bubblewrap이 네임스페이스를 만들 수 없습니다.\n";

// The temporary stream closes at the end of its statement, so the text is on disk before the mode
// changes. Without the execute bit the script could not be run from PATH.
void WriteScript(const fs::path& file, const std::string& text)
{
    std::ofstream(file) << text;
    fs::permissions(file, fs::perms::owner_all);
}

bool SiteSaw(const testing_support::TestSite& site, const std::string& host, const std::string& path)
{
    for (const testing_support::SiteRequest& request : site.Requests())
        if (request.host == host && request.path == path)
            return true;
    return false;
}

TEST(Sandbox, WhereBubblewrapFailsOneLineSaysSoAndBothEditionsLoad)
{
    const testing_support::TestSite site;
    const testing_support::TemporaryHome home("talvern-sandbox");
    const fs::path bin = home.Path() / "bin";
    fs::create_directory(bin);
    WriteScript(bin / "bwrap", "#!/bin/sh\nexit 1\n");
    WriteScript(bin / "xdg-dbus-proxy", "#!/bin/sh\nexit 1\n");
    const fs::path stderrFile = home.Path() / "stderr.txt";

    // Only the front of PATH changes, so other tools are still found in the inherited directories.
    const ChildProgram program(TALVERN_PROGRAM, {},
                               {{"HOME", home.Path().string()},
                                {"XDG_CONFIG_HOME", home.ConfigHome().string()},
                                {"PATH", bin.string() + ":" + std::getenv("PATH")},
                                {"TALVERN_KR_HOST", site.Hosts().kr},
                                {"TALVERN_US_HOST", site.Hosts().us},
                                {"TALVERN_EXTRA_CERTIFICATE", site.CertificatePath()}},
                               stderrFile);
    const auto loaded = [&] {
        return SiteSaw(site, site.Hosts().kr, "/ko-kr/game/") && SiteSaw(site, site.Hosts().us, "/en-us/game/");
    };
    // Polls at most 600 times (30 s / 50 ms) and stops as soon as both home pages were requested.
    for (auto waited = 0ms; !loaded() && waited < kLoadTimeout; waited += 50ms)
        std::this_thread::sleep_for(50ms);
    // Not fatal, so stderr is still checked when a page never loads.
    EXPECT_TRUE(loaded()) << "the site saw no request for both homes";

    const std::string errors = ReadFile(stderrFile);
    const auto first = errors.find(kLine);
    // Fatal, because the next search starts from this position.
    ASSERT_NE(first, std::string::npos) << errors;
    // The phrase is also inside kLine, so the search begins just past the first match; being
    // shorter, it catches a differently worded repeat too.
    EXPECT_EQ(errors.find("샌드박스 없이", first + kLine.size()), std::string::npos) << errors;
}

} // namespace
