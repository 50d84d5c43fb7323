/*
 * Drives the running application for tests of what pages ask, open and download. SetUp waits for
 * the two start-up documents, keeps their views and swaps the application's page dialogs for an
 * object that records each question and replies from a queue; TearDown puts the real dialogs back.
 * ShowInBoth navigates the Korean view alone and then waits until both views show the same path,
 * so it depends on the US view following. Clicks use the real pointer, at coordinates that a
 * script run in the page reports.
 */
#include "tests/pages/PageTestSupport.h"

#include "browser/TALVERNView.h"
#include "platform/WebKitBrowser.h"
#include "shell/MainFrame.h"
#include "shell/PageDialogWindows.h"
#include "shell/TALVERNApp.h"

#include <wx/aui/tabmdi.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <webkit2/webkit2.h>

namespace pages_test {

namespace {

using testing_support::RunUntil;

std::string SitePath(site::SiteRegion region, const std::string& path)
{
    return (region == site::RegionKr ? "/ko-kr/" : "/en-us/") + path;
}

std::string Host(site::SiteRegion region)
{
    return region == site::RegionKr ? app_test::Site().Hosts().kr : app_test::Site().Hosts().us;
}

} // namespace

void AnsweringDialogs::AskScript(wxWindow*, const PageAsker& asker, const platform::ScriptDialogRequest& request,
                                 bool offerToBlock, ScriptReplied replied)
{
    questions.push_back({request, asker, ViewInFront(), offerToBlock});
    // Without a queued answer, a prompt gets false with no text and each other kind gets true. A
    // queued answer replaces only this part, so blockWhenOffered still counts.
    ScriptDialogReply reply{{request.kind != platform::ScriptDialogKind::Prompt, {}}, offerToBlock && blockWhenOffered};
    // Only a front entry of the matching type is taken. A login answer in front stays there and
    // the default is used, so `answers` must follow the order in which scripts and logins ask.
    if (!answers.empty() && std::holds_alternative<platform::ScriptDialogAnswer>(answers.front())) {
        reply.answer = std::get<platform::ScriptDialogAnswer>(answers.front());
        answers.pop_front();
    }
    replied(reply);
}

void AnsweringDialogs::AskLogin(wxWindow*, const PageAsker& asker, const platform::LoginRequest& request,
                                LoginReplied replied)
{
    questions.push_back({request, asker, ViewInFront()});
    std::optional<platform::Login> login;
    // When set, loginFor decides even if it returns nothing, and the queue is left untouched. An
    // empty login in the queue is an answer too: it is removed and cancels the request.
    if (loginFor) {
        login = loginFor(asker, request);
    } else if (!answers.empty() && std::holds_alternative<std::optional<platform::Login>>(answers.front())) {
        login = std::get<std::optional<platform::Login>>(answers.front());
        answers.pop_front();
    }
    replied(login);
}

void PageRequestsTest::SetUp()
{
    // Once, for the first test: the start-up schedule has run.
    const auto started = [] {
        const auto documents = app_test::Documents();
        // The size is tested first, so the indexing that follows never reaches past the list.
        return documents.size() == 2 && wxGetApp().m_pairing.m_bMirrorEnabled &&
               app_test::ViewOf(documents[0])->Browser() && app_test::ViewOf(documents[1])->Browser();
    };
    ASSERT_TRUE(RunUntil(started, app_test::kLoadTimeout)) << "the start-up schedule did not finish";
    m_kr = app_test::ViewOf(app_test::Documents()[0]);
    m_us = app_test::ViewOf(app_test::Documents()[1]);
    auto dialogs = std::make_unique<AnsweringDialogs>();
    // The application takes ownership on the next line; this plain pointer is valid only until
    // m_pageDialogs is replaced.
    m_dialogs = dialogs.get();
    wxGetApp().m_pageDialogs = std::move(dialogs);
    ASSERT_NO_FATAL_FAILURE(ShowInBoth("game/"));
}

void PageRequestsTest::TearDown()
{
    // The assignment destroys the test's dialogs, so m_dialogs must not be used after it.
    wxGetApp().m_pageDialogs = std::make_unique<CPageDialogWindows>();
    m_dialogs = nullptr;
}

std::string PageRequestsTest::Url(site::SiteRegion region, const std::string& path)
{
    return "https://" + Host(region) + SitePath(region, path);
}

bool PageRequestsTest::WaitForBoth(const std::string& path) const
{
    const auto shows = [&](const CTALVERNView& view) {
        WebKitWebView* const native = platform::NativeWebViewOf(view.Browser());
        // The address must match in full, query included, and the load must have ended, since the
        // address can change before the page is ready for scripts and clicks.
        return native && !webkit_web_view_is_loading(native) && app_test::SourceOf(view) == Url(view.Region(), path);
    };
    return RunUntil([&] { return shows(*m_kr) && shows(*m_us) && app_test::NothingOwed(); }, app_test::kLoadTimeout);
}

void PageRequestsTest::ShowInBoth(const std::string& path)
{
    ShowInFront(*m_kr);
    // No load is started when both views are already there. If only the US view differs, the
    // Korean one is still the one navigated, to its own address again.
    if (app_test::SourceOf(*m_kr) != Url(site::RegionKr, path) ||
        app_test::SourceOf(*m_us) != Url(site::RegionUs, path))
        m_kr->Browser()->Navigate(site::Utf16FromAscii(Url(site::RegionKr, path)));
    ASSERT_TRUE(WaitForBoth(path)) << "the editions show " << app_test::SourceOf(*m_kr) << " and "
                                   << app_test::SourceOf(*m_us);
    // Everything following sent on from these pages has ended.
    app_test::WaitForRest();
    app_test::Site().ClearRequests();
}

void PageRequestsTest::ShowInFront(CTALVERNView& view)
{
    view.ShowInFront();
    RunUntil([&] { return ViewInFront() == view.Region(); }, app_test::kEventTimeout);
}

void PageRequestsTest::Click(CTALVERNView& view, const std::string& id, int button)
{
    ShowInFront(view);
    std::string centre;
    RunUntil(
        [&] {
            // An empty string means no such element yet, or no script result, and the poll goes
            // on. Scrolling first brings the centre into the visible part. A box at left 100, top
            // 40, 50 wide and 20 high gives "125,50".
            centre = app_test::RunScript(view, "(function () { const e = document.getElementById('" + id +
                                                   "'); if (!e) return ''; e.scrollIntoView({block: 'center'});"
                                                   " const r = e.getBoundingClientRect();"
                                                   " return Math.round(r.left + r.width / 2) + ','"
                                                   " + Math.round(r.top + r.height / 2); })()")
                         .value_or("");
            return !centre.empty();
        },
        app_test::kLoadTimeout);
    const auto comma = centre.find(',');
    ASSERT_NE(comma, std::string::npos) << "no element #" << id << " in " << app_test::SourceOf(view);
    const wxPoint inPage(std::stoi(centre.substr(0, comma)), std::stoi(centre.substr(comma + 1)));
    wxUIActionSimulator input;
    // The rectangle is relative to the visible page area, so its numbers serve as client
    // coordinates of the web view.
    input.MouseMove(app_test::WebViewOf(view)->ClientToScreen(inPage));
    testing_support::PaceInput();
    input.MouseClick(button);
    testing_support::PaceInput();
}

std::string PageRequestsTest::PageText(const CTALVERNView& view, const std::string& id)
{
    return app_test::RunScript(view, "(function () { const e = document.getElementById('" + id +
                                         "'); return e ? e.textContent : '(none)'; })()")
        .value_or("(no page)");
}

wxString PageRequestsTest::StatusText()
{
    const auto* frame = dynamic_cast<wxFrame*>(wxGetApp().GetTopWindow());
    return frame && frame->GetStatusBar() ? frame->GetStatusBar()->GetStatusText(0) : wxString();
}

std::optional<site::SiteRegion> ViewInFront()
{
    const auto* view = dynamic_cast<CTALVERNView*>(wxDocManager::GetDocumentManager()->GetCurrentView());
    // A view can be the current one while its window is hidden; that counts as none in front.
    if (!view || !view->GetWindow()->IsShownOnScreen())
        return std::nullopt;
    return view->Region();
}

std::size_t PageRequestsTest::CountRequests(site::SiteRegion region, const std::string& path)
{
    return app_test::CountRequests(Host(region), SitePath(region, path));
}

} // namespace pages_test
