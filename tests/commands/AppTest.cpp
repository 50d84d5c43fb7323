/*
 * Drives the running application with simulated mouse and keyboard input and checks the result in
 * the two editions' browser views and in the test site's request log. A click on a page element
 * asks the page for the element's place by script, turns it into a screen position and goes
 * through the same pointer code as clicks on tabs, tools and menus. The request log is shared by
 * all the helpers, so it is cleared before an action whose requests are to be counted.
 * ShowMiddleOfHistory has to run before the command under test, and ExpectOutcome after it, since
 * the expected pages are fixed relative to that starting point.
 */
#include "tests/commands/AppTest.h"

#include "browser/TALVERNView.h"
#include "platform/Framework.h"
#include "shell/MainFrame.h"
#include "shell/TALVERNApp.h"

#include <gtk/gtk.h>
#include <wx/aui/auibook.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/webview.h>

#include <algorithm>
#include <string>

namespace commands_test {

namespace {

using site::RegionKr;
using site::RegionUs;
using testing_support::RunFor;
using testing_support::RunUntil;

// The page the commands start from: the news list lies one step back, the article's tab b one step
// forward.
const std::string kMiddle = "game/news/1?tab=a";

// Lets the display deliver what was just sent and the program handle it.
void Deliver()
{
    testing_support::PaceInput();
}

// Where a widget is on the screen, from the toolkit's own layout.
wxRect ScreenRectOf(GtkWidget* widget)
{
    // The widget's place is found inside its top-level window and added to that window's origin on
    // the screen: a button at 20,10 in a window at 100,50 gives 120,60. The allocation supplies
    // only the size, as its own x and y are not screen coordinates.
    GtkWidget* const top = gtk_widget_get_toplevel(widget);
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y);
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    return {originX + x, originY + y, allocation.width, allocation.height};
}

std::string Host(site::SiteRegion region)
{
    return region == RegionKr ? app_test::Site().Hosts().kr : app_test::Site().Hosts().us;
}

std::string SitePath(site::SiteRegion region, const std::string& path)
{
    // `path` comes without a leading slash: "game/news/" becomes "/en-us/game/news/" for the US
    // edition.
    return (region == RegionKr ? "/ko-kr/" : "/en-us/") + path;
}

std::string PathAfter(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Home:
        return "game/";
    case Outcome::Back:
        return "game/news/";
    case Outcome::Forward:
        return "game/news/1?tab=b";
    case Outcome::Nothing:
        // Nothing leaves the views where they were, so it falls through to the middle page.
        break;
    }
    return kMiddle;
}

} // namespace

void AppTest::SetUp()
{
    const auto showsPage = [](site::SiteRegion region) {
        const CTALVERNView& view = View(region);
        // With an empty path Url gives only the host and the edition's prefix, so any page of that
        // edition will do.
        return Source(view).starts_with(Url(region, "")) && !WebViewOf(view).IsBusy();
    };
    const auto started = [&] {
        // The order matters: the conditions stop at the first that fails, so the views are not
        // looked up until both documents exist.
        return wxDocManager::GetDocumentManager()->GetDocumentsVector().size() == 2 &&
               wxGetApp().Pairing().m_bMirrorEnabled && showsPage(RegionKr) && showsPage(RegionUs);
    };
    ASSERT_TRUE(RunUntil(started, kLoadTimeout)) << "the two editions did not start";
    // Drops what the start of the application or an earlier test requested.
    Site().ClearRequests();
}

testing_support::TestSite& AppTest::Site()
{
    return app_test::Site();
}

CMainFrame& AppTest::MainFrame()
{
    return app_test::MainFrame();
}

CTALVERNView& AppTest::View(site::SiteRegion region)
{
    return *wxGetApp().Views().Of(region);
}

CTALVERNView* AppTest::ActiveView()
{
    // Null when no view is current or the current one is of another class; callers compare it with
    // the view they expect.
    return dynamic_cast<CTALVERNView*>(wxDocManager::GetDocumentManager()->GetCurrentView());
}

wxWebView& AppTest::WebViewOf(const CTALVERNView& view)
{
    return *app_test::WebViewOf(view);
}

std::string AppTest::Source(const CTALVERNView& view)
{
    return app_test::SourceOf(view);
}

std::string AppTest::RunScript(const CTALVERNView& view, const std::string& script)
{
    // A script that fails gives "", the same as one with an empty result. ClickElement depends on
    // this to notice a missing element.
    return app_test::RunScript(view, script).value_or("");
}

std::string AppTest::Url(site::SiteRegion region, const std::string& path)
{
    return "https://" + Host(region) + SitePath(region, path);
}

std::string AppTest::Request(site::SiteRegion region, const std::string& path)
{
    return Host(region) + " " + SitePath(region, path);
}

std::vector<std::string> AppTest::Requests()
{
    std::vector<std::string> requests;
    for (const auto& request : Site().Requests())
        requests.push_back(request.host + " " + request.path);
    return Sorted(std::move(requests));
}

std::vector<std::string> AppTest::Sorted(std::vector<std::string> requests)
{
    std::ranges::sort(requests);
    return requests;
}

bool AppTest::WaitForBoth(const std::string& path)
{
    // A view that shows the page already is not sent there again.
    const bool alreadyThere[2] = {Source(View(RegionUs)) == Url(RegionUs, path),
                                  Source(View(RegionKr)) == Url(RegionKr, path)};
    const auto requested = [&](site::SiteRegion region) {
        // The array is indexed by the region's value, so its entries must stand in the order of
        // the enumerators. It was filled on entry: a view that arrives later still needs its
        // request in the log.
        return alreadyThere[region] || std::ranges::count(Requests(), Request(region, path)) > 0;
    };
    const auto shows = [&](site::SiteRegion region) {
        const CTALVERNView& view = View(region);
        // The address alone is not enough, as a view can show it while the page is still loading.
        return requested(region) && Source(view) == Url(region, path) && !WebViewOf(view).IsBusy();
    };
    // A timeout gives false and no failure here; the caller decides and can add what it was
    // waiting for.
    const bool shown = RunUntil([&] { return shows(RegionKr) && shows(RegionUs); }, kLoadTimeout);
    app_test::WaitForRest();
    return shown;
}

void AppTest::WaitForRequests(std::size_t count)
{
    // The result is dropped on purpose: when too few requests come, the caller's comparison of the
    // log fails and shows which are missing.
    RunUntil([count] { return Site().Requests().size() >= count; }, kLoadTimeout);
    RunFor(kSettle);
}

void AppTest::ClickAt(const wxPoint& screen)
{
    // The move is delivered before the button goes down, so the program already has the pointer
    // over the target when the click arrives.
    m_input.MouseMove(screen);
    Deliver();
    m_input.MouseClick();
    Deliver();
}

void AppTest::ClickTab(const CTALVERNView& view)
{
    // Side by side, each edition's tab is in a group of its own.
    wxAuiTabCtrl* tabs = nullptr;
    int index = 0;
    // Finds the tab strip that holds this frame. Looking only in the active strip would miss the
    // other edition's tab when the two are side by side.
    ASSERT_TRUE(MainFrame().GetNotebook()->FindTab(view.GetFrame(), &tabs, &index)) << "the view's document has no tab";
    const wxAuiNotebookPageArray& pages = tabs->GetPages();
    for (std::size_t i = 0; i < pages.GetCount(); ++i) {
        const wxAuiNotebookPage& page = pages.Item(i);
        if (page.window == view.GetFrame()) {
            // The middle of the tab in the strip's own coordinates, then on the screen: a tab at
            // 10,2 of 80 by 20 is clicked at 50,12 within the strip.
            ClickAt(tabs->ClientToScreen(page.rect.GetPosition() + page.rect.GetSize() / 2));
            ASSERT_EQ(ActiveView(), &view) << "clicking its tab did not activate the view";
            return;
        }
    }
    FAIL() << "the view's document has no tab";
}

void AppTest::ClickIntoPage(const CTALVERNView& view)
{
    const wxRect page = WebViewOf(view).GetScreenRect();
    // Three quarters across and half way down: a page of 800 by 600 at 100,50 is clicked at
    // 700,350. The pages must have no link or field there.
    ClickAt({page.x + page.width * 3 / 4, page.y + page.height / 2});
}

void AppTest::ClickElement(const CTALVERNView& view, const std::string& id)
{
    // Scrolling comes first because the rectangle is relative to the visible part of the page. An
    // element at 100,40 of 50 by 20 gives "125,50"; for an unknown id the script throws and the
    // result has no comma.
    const std::string centre = RunScript(view, "(function () { const e = document.getElementById('" + id +
                                                   "'); e.scrollIntoView({block: 'center'});"
                                                   " const r = e.getBoundingClientRect();"
                                                   " return Math.round(r.left + r.width / 2) + ','"
                                                   " + Math.round(r.top + r.height / 2); })()");
    const auto comma = centre.find(',');
    ASSERT_NE(comma, std::string::npos) << "no element #" << id << " in " << Source(view);
    const wxPoint inPage(std::stoi(centre.substr(0, comma)), std::stoi(centre.substr(comma + 1)));
    ClickAt(WebViewOf(view).ClientToScreen(inPage));
}

void AppTest::ClickTool(int command)
{
    const wxToolBar* const toolBar = MainFrame().GetToolBar();
    ASSERT_TRUE(toolBar);
    const int position = toolBar->GetToolPos(command);
    ASSERT_NE(position, wxNOT_FOUND) << "no tool for command " << command;
    // The tool's position in the wxWidgets toolbar serves as the index of the GTK item, whose
    // widget gives the place on the screen.
    GtkToolItem* const item = gtk_toolbar_get_nth_item(toolBar->GTKGetToolbar(), position);
    ASSERT_TRUE(item);
    const wxRect tool = ScreenRectOf(GTK_WIDGET(item));
    ClickAt({tool.x + tool.width / 2, tool.y + tool.height / 2});
}

void AppTest::ClickMenuBarItem(const wxString& label)
{
    // While a document is open its child frame's menu bar is the one shown.
    const wxMenuBar* const menuBar = MainFrame().GetMenuBar();
    ASSERT_TRUE(menuBar);
    const int position = menuBar->FindMenu(label);
    ASSERT_NE(position, wxNOT_FOUND) << "no menu bar item " << label.utf8_string();
    // The menu's owner is the GTK item in the bar that opens it, so its rectangle is that of the
    // label.
    const wxRect item = ScreenRectOf(menuBar->GetMenu(position)->m_owner);
    ClickAt({item.x + item.width / 2, item.y + item.height / 2});
}

bool AppTest::MenuBarIsActive()
{
    const wxMenuBar* const menuBar = MainFrame().GetMenuBar();
    GtkWidget* const shell = gtk_widget_get_parent(menuBar->GetMenu(0)->m_owner);
    // Either sign is enough: an open menu holds a GTK grab, while an item can stay selected in the
    // bar with no menu open.
    return gtk_grab_get_current() != nullptr || gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(shell)) != nullptr;
}

void AppTest::FollowLink(const CTALVERNView& view, const std::string& id, const std::string& path)
{
    // Must come before the click, or a request left from an earlier step could pass for this
    // one's.
    Site().ClearRequests();
    ClickElement(view, id);
    ASSERT_TRUE(WaitForBoth(path)) << "after #" << id << " the editions show " << Source(View(RegionKr)) << " and "
                                   << Source(View(RegionUs));
}

void AppTest::PressKey(int keyCode, int modifiers)
{
    m_input.Char(keyCode, modifiers);
    Deliver();
}

void AppTest::TypeText(const std::string& text)
{
    m_input.Text(text.c_str());
    Deliver();
}

void AppTest::EnsureNumLock()
{
    // The key toggles, so it is pressed only when the lock is off.
    if (!platform::IsLockKeyOn(platform::LockKey::Num))
        PressKey(WXK_NUMLOCK);
    ASSERT_TRUE(RunUntil([] { return platform::IsLockKeyOn(platform::LockKey::Num); }, kEventTimeout))
        << "Num Lock does not switch on";
}

void AppTest::ShowMiddleOfHistory()
{
    const CTALVERNView& kr = View(RegionKr);
    if (ActiveView() != &kr) {
        ASSERT_NO_FATAL_FAILURE(ClickTab(kr));
    }
    // The address alone does not prove the position: the article reached by a link has nothing
    // ahead of it. The forward check tells the two apart.
    const bool there = Source(kr) == Url(RegionKr, kMiddle) && WebViewOf(kr).CanGoForward() &&
                       Source(View(RegionUs)) == Url(RegionUs, kMiddle);
    if (!there) {
        // Builds news list, tab a, tab b, then steps back once, which leaves tab a with a page on
        // either side.
        ASSERT_NO_FATAL_FAILURE(FollowLink(kr, "to-news", "game/news/"));
        ASSERT_NO_FATAL_FAILURE(FollowLink(kr, "to-article", kMiddle));
        ASSERT_NO_FATAL_FAILURE(FollowLink(kr, "to-tab-b", "game/news/1?tab=b"));
        Site().ClearRequests();
        ClickIntoPage(kr);
        PressKey('b');
        ASSERT_TRUE(WaitForBoth(kMiddle)) << "B did not go back to tab a";
        ASSERT_TRUE(WebViewOf(kr).CanGoForward());
    }
    // Done even when the history was right already, since the focus may be elsewhere. The log is
    // cleared last so that it starts empty for the command.
    ClickIntoPage(kr);
    Site().ClearRequests();
}

void AppTest::ExpectOutcome(Outcome outcome)
{
    const std::string path = PathAfter(outcome);
    if (outcome == Outcome::Nothing) {
        // Nothing is to happen: a request the command set off would come within this.
        RunFor(kSettle);
        EXPECT_EQ(Requests(), std::vector<std::string>{});
    } else {
        // For Back this expects one request for "game/news/" from each edition; the settling time
        // lets a surplus one show up.
        WaitForRequests(2);
        // The Korean view moves first; the US view is sent to the same page.
        EXPECT_EQ(Requests(), Sorted({Request(RegionKr, path), Request(RegionUs, path)}));
    }
    // For Nothing the path is the middle page, so these lines also prove that neither view moved.
    EXPECT_EQ(Source(View(RegionKr)), Url(RegionKr, path));
    EXPECT_EQ(Source(View(RegionUs)), Url(RegionUs, path));
}

} // namespace commands_test
