// Tests of the running application driven only through the display's input:
// mouse clicks at the screen positions of tabs, toolbar buttons, menu bar
// items and page elements, and keys with the keyboard focus in a page.
#pragma once

#include "site/SiteTable.h"
#include "tests/support/AppUnderTest.h"

#include <wx/gdicmn.h>
#include <wx/uiaction.h>

#include <chrono>
#include <string>
#include <vector>

class CMainFrame;
class CTALVERNView;
class wxWebView;

namespace commands_test {

using namespace std::chrono_literals;

using testing_support::kEventTimeout;
using testing_support::kLoadTimeout;
// Long enough for any navigation that a key or a click starts to show up.
constexpr auto kSettle = 1500ms;

// What a command did in the Korean view, seen from the middle of its history.
enum class Outcome { Home, Back, Forward, Nothing };

class AppTest : public testing::Test {
protected:
    // Waits until both editions show a page of the site and mirroring is on,
    // then clears the request log.
    void SetUp() override;

    static testing_support::TestSite& Site();
    static CMainFrame& MainFrame();
    static CTALVERNView& View(site::SiteRegion region);
    static CTALVERNView* ActiveView();
    // The view's browser window: the only child of the view's window.
    static wxWebView& WebViewOf(const CTALVERNView& view);
    // The page the view's browser shows; "" while it has none.
    static std::string Source(const CTALVERNView& view);
    static std::string RunScript(const CTALVERNView& view, const std::string& script);

    // The address of a page of one edition: Url(RegionKr, "game/news/").
    static std::string Url(site::SiteRegion region, const std::string& path);
    // A request as the site's log shows it: "127.0.0.2:PORT /ko-kr/game/".
    static std::string Request(site::SiteRegion region, const std::string& path);
    // Host and path of every request since the log was last cleared, sorted:
    // the two editions' requests leave together, in either order.
    static std::vector<std::string> Requests();
    // `requests` sorted, to be compared with Requests().
    static std::vector<std::string> Sorted(std::vector<std::string> requests);

    // Until both editions have requested and finished loading `path`.
    static bool WaitForBoth(const std::string& path);
    // Until the log holds `count` requests, then kSettle longer for any more.
    static void WaitForRequests(std::size_t count);

    void ClickAt(const wxPoint& screen);
    // The tab of the view's document, which makes it the active view.
    void ClickTab(const CTALVERNView& view);
    // An empty spot of the page, which leaves the keyboard focus in the page.
    void ClickIntoPage(const CTALVERNView& view);
    // The middle of the element with this id, scrolled into view first.
    void ClickElement(const CTALVERNView& view, const std::string& id);
    void ClickTool(int command);
    void ClickMenuBarItem(const wxString& label);
    // Whether the menu bar still holds the pointer and keyboard, as it does
    // while one of its menus is open.
    static bool MenuBarIsActive();

    // Follows the link in `view`'s page and waits until both editions show
    // `path`.
    void FollowLink(const CTALVERNView& view, const std::string& id, const std::string& path);

    void PressKey(int keyCode, int modifiers = wxMOD_NONE);
    void TypeText(const std::string& text);
    // Switches Num Lock on if it is off, so that keypad keys give digits.
    void EnsureNumLock();

    // The Korean view active with the keyboard focus in its page, on the
    // first article's tab a, the news list behind it and tab b ahead of it;
    // the US view on the same page; the request log cleared.
    void ShowMiddleOfHistory();
    // Checks that the Korean view did `outcome` from the middle of its
    // history and that the US view followed.
    static void ExpectOutcome(Outcome outcome);

    wxUIActionSimulator m_input;
};

} // namespace commands_test
