// The real application run inside a test program, once per process: the test
// site, a fresh home, and ways to look at the documents, views and pages.
#pragma once

#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSite.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

class CMainFrame;
class CTALVERNView;
class wxDocument;
class wxWebView;

namespace shell_test {

using namespace std::chrono_literals;

inline constexpr auto kLoadTimeout = 30s;
// Long enough for a mirrored navigation, and one bouncing back, to show up.
inline constexpr auto kSettle = 2s;

// The test site of this run.
testing_support::TestSite& Site();
// When the application object was made, just before its start-up ran.
std::chrono::steady_clock::time_point AppStarted();

std::vector<wxDocument*> Documents();
// The view at `index` of `document`, or nullptr.
CTALVERNView* ViewOf(const wxDocument* document, std::size_t index = 0);
CMainFrame& MainFrame();

// The browser window of `view`: the only child of the view's window.
wxWebView* WebViewOf(const CTALVERNView& view);
std::string KrUrl(const std::string& path);
std::string UsUrl(const std::string& path);
// Runs `script` in the view's page and waits for its result.
std::string RunScript(const CTALVERNView& view, const std::string& script);
// Waits until the view's browser has finished loading `url`.
::testing::AssertionResult WaitForPage(const CTALVERNView& view, const std::string& url);

// How many answers the site gave for `path` (with query) on `host`.
std::size_t CountRequests(const std::string& host, const std::string& path);

} // namespace shell_test
