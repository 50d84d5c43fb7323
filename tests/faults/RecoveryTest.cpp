// The web process of one view killed while the application runs: that view
// loads the page it showed again, but not twice within a short time, when it
// shows a failure page instead; the other view goes on as it was, and
// mirroring goes on afterwards. And every view's web process runs in the
// sandbox.
#include "browser/TALVERNView.h"
#include "shell/TALVERNApp.h"
#include "tests/faults/EngineProcesses.h"
#include "tests/support/AppUnderTest.h"

#include <gtest/gtest.h>
#include <wx/webview.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

namespace {

using namespace app_test;
using namespace faults;
using testing_support::RunFor;
using testing_support::RunUntil;

std::string Namespace(const std::string& process, const char* kind)
{
    return std::filesystem::read_symlink("/proc/" + process + "/ns/" + kind).string();
}

using Faults = StartedPair;

TEST_F(Faults, EachViewsWebProcessRunsInItsOwnMountAndPidNamespaces)
{
    for (const CTALVERNView* view : {m_kr, m_us}) {
        SCOPED_TRACE(SourceOf(*view));
        const pid_t process = WebProcessOf(*view);
        ASSERT_GT(process, 0) << "no web process of this view found";
        for (const char* kind : {"mnt", "pid"})
            EXPECT_NE(Namespace(std::to_string(process), kind), Namespace("self", kind)) << kind;
    }
}

TEST_F(Faults, KilledPageComesBackOnceAndTheOtherViewGoesOn)
{
    ASSERT_TRUE(Click(*m_kr, "to-news"));
    ASSERT_TRUE(WaitForPage(*m_us, UsUrl("/en-us/game/news/")));
    ASSERT_TRUE(RunUntil(NothingOwed, kLoadTimeout));
    const pid_t usProcess = WebProcessOf(*m_us);
    ASSERT_GT(usProcess, 0);
    const auto completions = std::make_shared<CompletionLog>();
    RecordCompletions(*m_kr, completions);
    RecordCompletions(*m_us, completions);
    std::chrono::steady_clock::time_point lastReload;

    const struct {
        const char* name;
        // Starts the window of automatic reloads afresh, then goes home.
        bool afterTheWindow;
        // A slow page is loading in the Korean view when its process dies.
        bool whileLoading;
        bool reloads;
        const char* shownPath;
    } kills[] = {
        {"idle page", false, false, true, "/ko-kr/game/news/"},
        // Seconds after the reload: the page would only crash again and again.
        {"again soon after", false, false, false, "/ko-kr/game/news/"},
        {"while the next page loads, later", true, true, true, "/ko-kr/game/"},
    };
    for (const auto& kill : kills) {
        SCOPED_TRACE(kill.name);
        if (kill.afterTheWindow) {
            // Real time must pass: no reload for 10 s after the last, and nothing shows when that ends.
            RunFor(std::chrono::duration_cast<std::chrono::milliseconds>(lastReload + 10s -
                                                                         std::chrono::steady_clock::now()));
            m_kr->OnGoHome();
            ASSERT_TRUE(WaitForPage(*m_kr, KrUrl("/ko-kr/game/")));
            ASSERT_TRUE(WaitForPage(*m_us, UsUrl("/en-us/game/")));
            ASSERT_TRUE(RunUntil(NothingOwed, kLoadTimeout));
        }
        const std::string shown = KrUrl(kill.shownPath);
        ASSERT_EQ(SourceOf(*m_kr), shown);
        const std::string usSource = SourceOf(*m_us);
        const auto history = RunScript(*m_kr, "history.length");
        const pid_t krProcess = WebProcessOf(*m_kr);
        ASSERT_GT(krProcess, 0) << "no web process of the Korean view found";
        ASSERT_NE(krProcess, usProcess);
        if (kill.whileLoading) {
            const auto slowAsked = [] { return CountArrivals(Site().Hosts().kr, "/ko-kr/game/slow/?ms=3000"); };
            const std::size_t askedBefore = slowAsked();
            ASSERT_TRUE(RunScript(*m_kr, "const link = document.getElementById('to-slow');"
                                         "link.search = '?ms=3000'; link.click(); 0"));
            ASSERT_TRUE(RunUntil([&] { return WebViewOf(*m_kr)->IsBusy(); }, kLoadTimeout));
            ASSERT_TRUE(RunUntil([&] { return slowAsked() > askedBefore; }, kLoadTimeout))
                << "the slow page was not asked for";
        }
        completions->clear();
        Site().ClearRequests();

        ASSERT_EQ(::kill(krProcess, SIGKILL), 0);
        if (kill.reloads) {
            EXPECT_TRUE(RunUntil([&] { return CountRequests(Site().Hosts().kr, kill.shownPath) > 0; }, kLoadTimeout));
            lastReload = std::chrono::steady_clock::now();
        }
        WaitForPageId(*m_kr, kill.reloads ? (kill.whileLoading ? "home" : "news") : "talvern-page-stopped");
        EXPECT_TRUE(WaitForPage(*m_kr, shown));

        EXPECT_EQ(CountRequests(Site().Hosts().kr, kill.shownPath), kill.reloads ? 1u : 0u);
        EXPECT_EQ(RunScript(*m_kr, "document.body.id || document.body.dataset.page"),
                  kill.reloads ? (kill.whileLoading ? "home" : "news") : "talvern-page-stopped");
        EXPECT_EQ(SourceOf(*m_kr), shown);
        if (kill.reloads) {
            EXPECT_EQ(RunScript(*m_kr, "history.length"), history) << "the page came back as a new history entry";
        } else {
            EXPECT_EQ(RunScript(*m_kr, "document.querySelector('h1').textContent"), "페이지가 작동을 멈췄습니다");
            EXPECT_EQ(RunScript(*m_kr, "document.getElementById('address').textContent"), shown);
            EXPECT_EQ(RunScript(*m_kr, "document.getElementById('reason').textContent"),
                      "이 페이지를 실행하던 프로세스가 예기치 않게 끝났습니다.");
        }
        // Only the navigation cut short completes; bringing a page back is
        // none. The US view followed the click as it began, and the page
        // that came back in its place.
        std::vector<Completion> korean;
        std::copy_if(completions->begin(), completions->end(), std::back_inserter(korean),
                     [&](const Completion& completion) { return completion.view == m_kr; });
        ASSERT_EQ(korean.size(), kill.whileLoading ? 1u : 0u);
        if (kill.whileLoading) {
            EXPECT_FALSE(korean.front().isSuccess);
        }
        std::multiset<std::string> usRequests;
        const auto usAsked = [&] {
            usRequests.clear();
            for (const auto& request : Site().Requests()) {
                if (request.host == Site().Hosts().us)
                    usRequests.insert(request.path);
            }
            return usRequests;
        };
        const std::multiset<std::string> followed = kill.whileLoading
                                                        ? std::multiset<std::string>{"/en-us/game/slow/?ms=3000",
                                                                                     "/en-us/game/"}
                                                        : std::multiset<std::string>{};
        EXPECT_TRUE(RunUntil([&] { return usAsked() == followed; }, kLoadTimeout))
            << testing::PrintToString(usRequests);
        EXPECT_TRUE(WaitForPage(*m_us, usSource));
        const auto processes = EngineProcesses();
        EXPECT_NE(std::find(processes.begin(), processes.end(), usProcess), processes.end())
            << "the US view's web process went too";
    }

    // Mirroring goes on both ways.
    const struct {
        const char* name;
        CTALVERNView* clicked;
        const char* linkId;
        CTALVERNView* other;
        std::string otherUrl;
    } clicks[] = {
        {"US view", m_us, "to-article", m_kr, KrUrl("/ko-kr/game/news/1?tab=a")},
        {"Korean view", m_kr, "to-news", m_us, UsUrl("/en-us/game/news/")},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.name);
        ASSERT_TRUE(Click(*click.clicked, click.linkId));
        EXPECT_TRUE(WaitForPage(*click.other, click.otherUrl));
        EXPECT_TRUE(RunUntil(NothingOwed, kLoadTimeout));
    }
}

} // namespace
