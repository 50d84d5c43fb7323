// The engine's network process, which both views share, killed as an
// out-of-memory kill would while the application runs with the test site's
// certificate as its extra trusted one: its successor is given that
// certificate again, both tabs come back on their own pages (one that was
// loading on the page it was loading) without the other edition following
// anything, the status bar says so, and following goes on afterwards.
#include "browser/TALVERNView.h"
#include "shell/StatusTexts.h"
#include "shell/TALVERNApp.h"
#include "tests/faults/EngineProcesses.h"
#include "tests/support/AppUnderTest.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/webview.h>

#include <signal.h>

#include <chrono>
#include <string>

namespace {

using namespace app_test;
using namespace faults;
using testing_support::RunFor;
using testing_support::RunUntil;

constexpr char kNetworkProcess[] = "WebKitNetworkProcess";

wxString StatusText()
{
    const auto* frame = dynamic_cast<wxFrame*>(wxGetApp().GetTopWindow());
    return frame && frame->GetStatusBar() ? frame->GetStatusBar()->GetStatusText(0) : wxString();
}

// The one network process there is once the engine has started it, or -1.
pid_t NetworkProcess(pid_t other = -1)
{
    pid_t found = -1;
    RunUntil(
        [&] {
            // The killed one may still be listed until the engine has reaped it.
            auto processes = EngineProcesses(kNetworkProcess);
            std::erase(processes, other);
            found = processes.size() == 1 ? processes.front() : -1;
            return found > 0;
        },
        kLoadTimeout);
    return found;
}

std::string PathOf(const std::string& url)
{
    const auto path = url.find('/', url.find("://") + 3);
    return path == std::string::npos ? "/" : url.substr(path);
}

using NetworkProcessKilled = StartedPair;

TEST_F(NetworkProcessKilled, BothTabsComeBackOnTheirPagesAndTheStatusBarSaysSo)
{
    const struct {
        const char* name;
        // Its successor is killed too as soon as it runs.
        bool twiceAtOnce;
        // The Korean tab is loading a slow page when the process dies.
        bool whileLoading;
        const char* krPage;
    } kills[] = {
        {"while both pages show", false, false, "home"},   {"again, once they are back", false, false, "home"},
        {"twice in a row", true, false, "home"},           {"while the Korean tab loads a page", false, true, "slow"},
        {"again while it loads one", false, true, "slow"},
    };
    const std::string usShown = SourceOf(*m_us);
    for (const auto& kill : kills) {
        SCOPED_TRACE(kill.name);
        if (SourceOf(*m_kr) != KrUrl("/ko-kr/game/")) {
            m_kr->OnGoHome();
            ASSERT_TRUE(WaitForPage(*m_kr, KrUrl("/ko-kr/game/")));
        }
        ASSERT_TRUE(WaitForPage(*m_us, usShown));
        ASSERT_TRUE(RunUntil(NothingOwed, kLoadTimeout));
        const pid_t killed = NetworkProcess();
        ASSERT_GT(killed, 0) << "no network process of the engine found";
        std::string krExpected = KrUrl("/ko-kr/game/");
        Site().ClearRequests();
        if (kill.whileLoading) {
            ASSERT_TRUE(RunScript(*m_kr, "const link = document.getElementById('to-slow');"
                                         "link.search = '?ms=2000'; link.click(); 0"));
            ASSERT_TRUE(RunUntil(
                [&] {
                    return CountRequests(Site().Hosts().kr, "/ko-kr/game/slow/?ms=2000") == 0 &&
                           WebViewOf(*m_kr)->IsBusy();
                },
                kLoadTimeout));
            krExpected = KrUrl("/ko-kr/game/slow/?ms=2000");
        }
        wxGetApp().ShowStatus("");
        Site().ClearRequests();

        const auto bothAskedAgain = [&] {
            return CountRequests(Site().Hosts().kr, PathOf(krExpected)) > 0 &&
                   CountRequests(Site().Hosts().us, PathOf(usShown)) > 0;
        };
        ASSERT_EQ(::kill(killed, SIGKILL), 0);
        if (kill.twiceAtOnce) {
            // Killed while the engine still starts it, WebKit's own process
            // aborts; once it has answered a load it is the engine's.
            const pid_t successor = NetworkProcess(killed);
            ASSERT_GT(successor, 0) << "the engine started no network process again";
            ASSERT_TRUE(RunUntil(bothAskedAgain, kLoadTimeout));
            ASSERT_EQ(::kill(successor, SIGKILL), 0);
            Site().ClearRequests();
        }

        EXPECT_TRUE(RunUntil([] { return StatusText() == shell::NetworkRestartedText(); }, kLoadTimeout))
            << StatusText().utf8_string();
        // Each tab asks for its own page again.
        EXPECT_TRUE(RunUntil(bothAskedAgain, kLoadTimeout));
        // A page lost on its way shows its old page under its address for a moment.
        EXPECT_TRUE(WaitForPageId(*m_kr, kill.krPage)) << PageId(*m_kr);
        EXPECT_TRUE(WaitForPage(*m_kr, krExpected));
        EXPECT_TRUE(WaitForPage(*m_us, usShown));
        EXPECT_EQ(PageId(*m_us), "home");
        WaitForRest();
        std::string followed = PathOf(krExpected);
        followed.replace(0, std::string("/ko-kr/").size(), "/en-us/");
        if (followed != PathOf(usShown)) {
            EXPECT_EQ(CountRequests(Site().Hosts().us, followed), 0u) << "the US tab followed the Korean one's reload";
        }
        EXPECT_TRUE(NothingOwed());
        EXPECT_EQ(StatusText(), shell::NetworkRestartedText());
    }

    // Both editions load pages and follow each other again.
    ASSERT_TRUE(Click(*m_kr, "to-news"));
    EXPECT_TRUE(WaitForPage(*m_kr, KrUrl("/ko-kr/game/news/")));
    EXPECT_TRUE(WaitForPage(*m_us, UsUrl("/en-us/game/news/")));
    // A load a page's process lost on the way to the new network process is
    // loaded again.
    EXPECT_TRUE(WaitForPageId(*m_us, "news")) << PageId(*m_us) << "; " << StatusText().utf8_string();
}

} // namespace
