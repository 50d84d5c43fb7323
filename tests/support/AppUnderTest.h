// The program's real application run inside a test program, once per
// process: the test site and a fresh home named in the environment before
// the application object is made and its start-up runs, the main window
// closed as by its close box after the last test; and ways to look at the
// documents, views and pages of that run.
#pragma once

#include "platform/WebView2.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSite.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CMainFrame;
class CTALVERNView;
class wxDocument;
class wxWebView;

namespace app_test {

using namespace std::chrono_literals;

using testing_support::kEventTimeout;
using testing_support::kLoadTimeout;
// Long enough for a mirrored navigation, one bouncing back, or a reload to
// show up.
inline constexpr auto kSettle = 2s;

// A test program's main: starts the test site, sets up the home and the
// environment, and runs the tests around the program's application object.
// The site listens on `sitePort`, or on a free port when it is 0. Returns the
// test program's status.
int RunAppTests(int argc, char** argv, int sitePort = 0);

// The test site of this run.
testing_support::TestSite& Site();
// When the application object was made, just before its start-up ran.
std::chrono::steady_clock::time_point AppStarted();
// `host` as the engine shows it in addresses and sends it in the Host
// header: without the default port.
std::string ShownHost(std::string_view host);
// The addresses of `path` on either host, as the engine shows them.
std::string KrUrl(const std::string& path);
std::string UsUrl(const std::string& path);
// How many answers the site gave for `path` (with query) on `host`.
std::size_t CountRequests(const std::string& host, const std::string& path);
// How many requests for `path` on `host` the site has taken, answered or not.
std::size_t CountArrivals(const std::string& host, const std::string& path);

std::vector<wxDocument*> Documents();
// The view at `index` of `document`, or nullptr.
CTALVERNView* ViewOf(const wxDocument* document, std::size_t index = 0);
CMainFrame& MainFrame();
// The view's browser window, or nullptr while it has none.
wxWebView* WebViewOf(const CTALVERNView& view);
// The page the view's browser shows; "" while it has none.
std::string SourceOf(const CTALVERNView& view);
// Whether the engine loads anything in the view. wxWidgets' busy flag is no
// guide: it is set as a navigation is decided, and stays set when the
// navigation gives way before it loads anything.
bool IsLoading(const CTALVERNView& view);
// Every view's page, whether wxWidgets and the engine say it loads, and what
// following says it owes: for a test's failure message.
std::string ViewsState();
// The script's result, or nothing when it could not run.
std::optional<std::string> RunScript(const CTALVERNView& view, const std::string& script);
// Follows the link with that id in the view's page, as a click does.
bool Click(const CTALVERNView& view, const std::string& linkId);
// Goes to `url` as a click on a link of the view's page does: a user's
// navigation.
void ClickTo(const CTALVERNView& view, const std::string& url);
// The id of the view's page (its body's id or data-page); "(no page)" while
// none answers.
std::string PageId(const CTALVERNView& view);
// Waits until the view's page is the one with `id`.
bool WaitForPageId(const CTALVERNView& view, const std::string& id);
// Waits until the view's browser shows `url` and is loading nothing.
::testing::AssertionResult WaitForPage(const CTALVERNView& view, const std::string& url);
// Waits until the view's page has drawn a frame since the call, as it does
// after its window was moved, sized or shown.
::testing::AssertionResult WaitUntilDrawn(const CTALVERNView& view);

// No view owes a navigation following sent it on.
bool NothingOwed();
// Waits until no view loads anything and no view owes a navigation: what a
// test started has ended, and so has everything following sent on from it.
// Following decides as a page commits, so a navigation it sent is owed (and
// in the site's log once it is no longer owed).
::testing::AssertionResult WaitForRest();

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

// A test of following: the start-up schedule waited for once per test
// program, later tests finding the pair where the test before left it; then
// both views on the news page whatever that test left, nothing owed, and the
// site's log cleared.
class FollowingPair : public ::testing::Test {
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

} // namespace app_test
