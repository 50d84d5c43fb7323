// The real application run inside a fault test program, once per process,
// against the test site with a fresh home; and what the tests look at: the
// views, their pages and completions, and the engine's processes.
#pragma once

#include "platform/WebView2.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSite.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CTALVERNView;
class wxDocument;
class wxWebView;

namespace faults {

using namespace std::chrono_literals;

inline constexpr auto kLoadTimeout = 30s;
// Long enough for a mirrored navigation, or a reload, to show up.
inline constexpr auto kSettle = 2s;

testing_support::TestSite& Site();
std::string KrUrl(const std::string& path);
std::string UsUrl(const std::string& path);
// How many answers the site gave for `path` (with query) on `host`.
std::size_t CountRequests(const std::string& host, const std::string& path);

std::vector<wxDocument*> Documents();
CTALVERNView* FirstViewOf(const wxDocument* document);
wxWebView* WebViewOf(const CTALVERNView& view);
std::string SourceOf(const CTALVERNView& view);
// The script's result, or nothing when it could not run.
std::optional<std::string> RunScript(const CTALVERNView& view, const std::string& script);
// Follows the link with that id in the view's page, as a click does.
bool Click(const CTALVERNView& view, const std::string& linkId);
// Waits until the view's browser shows `url` and is loading nothing.
bool WaitForPage(const CTALVERNView& view, const std::string& url);

// Neither hold of the mirroring is set.
bool HoldsClear();

struct ViewPair {
    CTALVERNView* kr = nullptr;
    CTALVERNView* us = nullptr;
};
// Waits for the start-up schedule: the Korean and the US document on their
// home pages, and mirroring on.
std::optional<ViewPair> WaitForStartup();

// A test that begins once the start-up schedule has finished.
class StartedPair : public ::testing::Test {
protected:
    void SetUp() override;

    CTALVERNView* m_kr = nullptr;
    CTALVERNView* m_us = nullptr;
};

// A completion as a view's browser reported it, after the view had acted on it.
struct Completion {
    const CTALVERNView* view;
    bool isSuccess;
    std::string source;
};
using CompletionLog = std::vector<Completion>;
// Every later completion of `view`'s browser goes into `log` while the log
// lives.
void RecordCompletions(const CTALVERNView& view, const std::shared_ptr<CompletionLog>& log);

// The engine's processes started by this one (through the sandbox too)
// whose program is named `program`.
std::vector<pid_t> EngineProcesses(const std::string& program = "WebKitWebProcess");
// Resident memory of a process in KiB; 0 once it is gone.
long ResidentKiB(pid_t pid);
// The web process that runs `view`'s page: the one that works while that
// page runs a busy script. -1 when none can be told apart.
pid_t WebProcessOf(const CTALVERNView& view);

} // namespace faults
