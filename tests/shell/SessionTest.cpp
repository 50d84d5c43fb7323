// Runs of the built program one after another with the same settings file:
// a page opened through the address field (Ctrl+L, typed, Enter), followed
// by the other edition, is where both tabs open in the next run, ended with
// Ctrl+Q; not with [Session] Restore=0, and not for a page outside its
// edition.
#include "tests/support/ChildProgram.h"
#include "tests/support/TestSite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using testing_support::ChildProgram;
using testing_support::Output;
using testing_support::ReadFile;

// Drives the built program from outside with xdotool and judges it by what the test site was asked
// for and what the settings file holds. Start launches the program and stores its window id,
// WaitForFirstPages waits until both editions report their page loaded, and Quit ends the run.
// Start has to come first, since the other steps type into m_window. The home lives as long as the
// fixture, so settings saved by one run are read by the next.
constexpr auto kTimeout = 30s;

bool WaitFor(const std::function<bool()>& done)
{
    return testing_support::PollUntil(done, kTimeout);
}

class Session : public testing::Test {
protected:
    std::size_t Count(const std::string& host, const std::string& prefix) const
    {
        return m_site.CountRequestsFrom(host, prefix);
    }
    // Matches the whole path with its query, where Count takes a prefix: "/ko-kr/game/" here does
    // not count "/ko-kr/game/news/3".
    std::size_t CountExact(const std::string& host, const std::string& path) const
    {
        return m_site.CountRequests(host, path);
    }
    std::size_t KrLoads() const { return Count(m_site.Hosts().kr, "/ko-kr/game/load/done"); }

    std::filesystem::path SettingsFile() const { return m_home.ConfigHome() / "TALVERN.conf"; }

    // Starts the program and waits for its window, with the keyboard in it.
    void Start()
    {
        // Counts must cover this run alone: the first run loads both homes, and the second is
        // checked for not loading them.
        m_site.ClearRequests();
        m_program.emplace(TALVERN_PROGRAM, std::vector<std::string>{},
                          std::map<std::string, std::string>{{"HOME", m_home.Path().string()},
                                                             {"XDG_CONFIG_HOME", m_home.ConfigHome().string()},
                                                             {"TALVERN_KR_HOST", m_site.Hosts().kr},
                                                             {"TALVERN_US_HOST", m_site.Hosts().us},
                                                             {"TALVERN_EXTRA_CERTIFICATE", m_site.CertificatePath()}},
                          m_home.Path() / "stderr.txt");
        // The search prints nothing until the window is visible, so an empty answer means to ask
        // again.
        ASSERT_TRUE(WaitFor([&] {
            m_window = Output("xdotool search --onlyvisible --pid " + std::to_string(m_program->Pid()) +
                              " --name TALVERN | head -n 1");
            return !m_window.empty();
        })) << ReadFile(m_home.Path() / "stderr.txt");
        // The id is put in the middle of later shell commands, where its line end would cut the
        // command in two.
        m_window.erase(m_window.find('\n'));
    }

    // Both editions have loaded their first page.
    void WaitForFirstPages(const std::string& krPage, const std::string& usPage)
    {
        // The query carries the page's path percent-encoded, so "%2Fko-kr%2Fgame%2F" stands for
        // /ko-kr/game/. The match is exact, or waiting for the home would also accept an article
        // below it.
        ASSERT_TRUE(WaitFor([&] {
            return CountExact(m_site.Hosts().kr, "/ko-kr/game/load/done?page=" + krPage) > 0 &&
                   CountExact(m_site.Hosts().us, "/en-us/game/load/done?page=" + usPage) > 0;
        })) << "the first pages did not load";
    }

    void Quit()
    {
        // The click puts the focus in the page before the shortcut is sent.
        Output("xdotool mousemove --window " + m_window + " 300 400 click 1 key ctrl+q");
        EXPECT_EQ(m_program->WaitForExit(kTimeout), std::optional(0));
        m_program.reset();
    }

    // Members are destroyed in reverse order: the program goes before the home and the site it was
    // started with.
    testing_support::TestSite m_site{0, {"--subresources", "1"}};
    const testing_support::TemporaryHome m_home{"talvern-session"};
    std::optional<ChildProgram> m_program;
    std::string m_window;
};

TEST_F(Session, BothTabsOpenWhereTheLastRunLeftThem)
{
    const std::string& kr = m_site.Hosts().kr;
    const std::string& us = m_site.Hosts().us;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitForFirstPages("%2Fko-kr%2Fgame%2F", "%2Fen-us%2Fgame%2F"));
    // Following is switched on a few seconds after start: the page is typed
    // again until the US edition follows.
    while (Count(us, "/en-us/game/news/3") == 0) {
        // Taken before typing, so that only a load finished afterwards ends the wait below.
        const std::size_t loads = KrLoads();
        Output("xdotool mousemove --window " + m_window +
               " 300 400 click 1 key ctrl+l type --delay 20 /ko-kr/game/news/3");
        // A command of its own, because xdotool's type takes the rest of its arguments as text.
        Output("xdotool key Return");
        ASSERT_TRUE(WaitFor([&] { return KrLoads() > loads; })) << "the typed page did not load";
    }
    // The loop ends once the US article is requested; this waits until it has loaded, before the
    // program is told to quit.
    ASSERT_TRUE(WaitFor([&] { return CountExact(us, "/en-us/game/load/done?page=%2Fen-us%2Fgame%2Fnews%2F3") > 0; }));
    ASSERT_NO_FATAL_FAILURE(Quit());
    const std::string settings = ReadFile(SettingsFile());
    EXPECT_NE(settings.find("Kr=https://" + kr + "/ko-kr/game/news/3"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Us=https://" + us + "/en-us/game/news/3"), std::string::npos) << settings;

    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitForFirstPages("%2Fko-kr%2Fgame%2Fnews%2F3", "%2Fen-us%2Fgame%2Fnews%2F3"));
    // Needs the exact count: as a prefix, the home's path would also match the restored article
    // and its load report.
    EXPECT_EQ(CountExact(kr, "/ko-kr/game/"), 0u) << "the Korean home was loaded";
    EXPECT_EQ(CountExact(us, "/en-us/game/"), 0u) << "the US home was loaded";
    ASSERT_NO_FATAL_FAILURE(Quit());

    struct Case {
        const char* name;
        std::string session;
        std::string krPage;
        std::string usPage;
    };
    // The first case has valid addresses and only Restore=0 against them. In the second, Kr holds
    // a US address, so the Korean tab falls back to its home while the US tab still opens news/2:
    // each entry is judged by itself.
    const Case cases[] = {
        {"switched off",
         "[Session]\nRestore=0\nKr=https://" + kr + "/ko-kr/game/news/3\nUs=https://" + us + "/en-us/game/news/3\n",
         "%2Fko-kr%2Fgame%2F", "%2Fen-us%2Fgame%2F"},
        {"a page outside its edition",
         "[Session]\nKr=https://" + us + "/en-us/game/news/3\nUs=https://" + us + "/en-us/game/news/2\n",
         "%2Fko-kr%2Fgame%2F", "%2Fen-us%2Fgame%2Fnews%2F2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream replaces the file the last run left and closes at the end of the
        // statement, so the text is on disk before Start.
        std::ofstream(SettingsFile()) << c.session;
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(WaitForFirstPages(c.krPage, c.usPage));
        ASSERT_NO_FATAL_FAILURE(Quit());
    }
}

} // namespace
