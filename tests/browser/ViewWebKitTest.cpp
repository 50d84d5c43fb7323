// The browser view on the real WebKit, against the project's test site: the
// home page of each edition, sizing, completions of clicks and failures as
// the mirroring sees them, and closing a view before its page has loaded.
#include "ViewTestHost.h"
#include "browser/FollowingReports.h"
#include "browser/TALVERNView.h"
#include "browser/ViewHost.h"
#include "platform/CertificateTrust.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSite.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/webview.h>
#include <wx/weakref.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_support::RunFor;
using testing_support::RunUntil;
using testing_support::SiteRequest;
using testing_support::TestSite;

using testing_support::ClosedPort;
using testing_support::kEventTimeout;
using testing_support::kLoadTimeout;
using testing_support::kSettle;
using testing_support::Narrow;
using testing_support::U16;

// A completion as it reached the host, before the mirroring acted on it.
struct Completion {
    const site::MirrorView* view;
    bool isSuccess;
    std::string source;
};

// Lets failed expectations print completions in readable form.
std::ostream& operator<<(std::ostream& out, const Completion& completion)
{
    return out << (completion.isSuccess ? "success at " : "failure at ") << completion.source;
}

// The application's side of the views with the real mirroring, every
// completion recorded on the way.
class TestHost final : public ViewTestHost {
public:
    const site::SiteTable& Site() const override { return *table; }
    void MirrorNavigation(const site::MirrorView& view, platform::ICoreWebView2* sender,
                          const platform::ICoreWebView2NavigationCompletedEventArgs* args) override
    {
        // Stays false when a completion comes without arguments, so that counts as a failure.
        bool isSuccess = false;
        if (args)
            args->get_IsSuccess(&isSuccess);
        std::u16string source;
        sender->get_Source(&source);
        completions.push_back({&view, isSuccess, Narrow(source)});
        // Comes after the recording, since the mirroring may navigate the other view. The host
        // passes itself as the directory in which the counterpart is found.
        site::MirrorNavigation(pairing, *table, *this, view, OutcomeOf(args));
    }
    void FollowNavigationEvent(const site::MirrorView& view, const platform::NavigationEvent& event) override
    {
        site::FollowNavigationEvent(pairing, *table, *this, view, event);
    }
    void UserCommandIn(const site::MirrorView& view) override { site::UserCommandIn(pairing, *table, *this, view); }
    // Both registers must drop the view: the base removes it from the ViewPair, which holds plain
    // pointers and would otherwise go on offering a closed view, and the second call removes it
    // from the pairing state.
    void ForgetView(const CTALVERNView& view) override
    {
        ViewTestHost::ForgetView(view);
        site::ForgetView(pairing, view);
    }
    // Empty until SetUpTestSuite has the hosts of the running test site. Site() dereferences it
    // without a check, so no view may be opened earlier.
    std::optional<site::SiteTable> table;
    std::vector<Completion> completions;
};

TestHost& Host()
{
    return static_cast<TestHost&>(*wxTheApp);
}

// Looks among the direct children of the view's window. The result is null while the creation
// chain has not yet made the browser.
wxWebView* WebViewOf(const CTALVERNView& view)
{
    for (wxWindow* child : view.GetWindow()->GetChildren())
        if (auto* webView = wxDynamicCast(child, wxWebView))
            return webView;
    return nullptr;
}

// Empty when the view has no browser.
std::string SourceOf(const CTALVERNView& view)
{
    std::u16string source;
    if (view.Browser())
        view.Browser()->get_Source(&source);
    return Narrow(source);
}

std::string Describe(const wxRect& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
}

// Clicks through the page's own script, so the navigation starts in the page as a user's click
// would start it, not through Navigate. The view must have its browser and the link must be on the
// current page.
void Click(const CTALVERNView& view, const std::string& linkId)
{
    WebViewOf(view)->RunScript("document.getElementById('" + linkId + "').click()");
}

// The site is started once and shared by the tests, while views, pairing and completions are
// cleared after each test. Requests stay recorded, so a test that counts them clears them first.
class ViewWebKit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_site = std::make_unique<TestSite>();
        const site::SiteHosts& hosts = s_site->Hosts();
        // The views load over https, so the certificate has to be trusted for both hosts before
        // the first view opens.
        ASSERT_EQ(platform::TrustCertificateForHosts(s_site->CertificatePath(), {hosts.kr, hosts.us}), "");
        Host().table.emplace(s_site->Hosts());
    }

    static void TearDownTestSuite() { s_site.reset(); }

    void TearDown() override
    {
        Host().manager->CloseDocuments(true);
        // Windows are destroyed from the event loop, not within the close. One top-level window,
        // the parent frame, remains when the views are gone; the pairing is reset after that, as
        // closing views still report to it.
        RunUntil([] { return wxTopLevelWindows.GetCount() == 1; }, 5s);
        Host().pairing = {};
        Host().completions.clear();
    }

    static std::string KrUrl(const std::string& path) { return "https://" + s_site->Hosts().kr + path; }
    static std::string UsUrl(const std::string& path) { return "https://" + s_site->Hosts().us + path; }

    // A new document; its view's initial update has not run yet.
    static CTALVERNView& NewView()
    {
        wxDocument* document = Host().manager->CreateDocument("", wxDOC_NEW);
        return *static_cast<CTALVERNView*>(document->GetFirstView());
    }

    // Keeps the order of arrival. The view pointers are compared, not followed, so entries of
    // closed views do no harm.
    static std::vector<Completion> CompletionsOf(const CTALVERNView& view)
    {
        std::vector<Completion> of;
        for (const Completion& completion : Host().completions)
            if (completion.view == &view)
                of.push_back(completion);
        return of;
    }

    // Waits until `view` has had `count` completions, then a little longer in
    // case more come.
    static void WaitForCompletions(const CTALVERNView& view, std::size_t count)
    {
        // Too few completions are reported as a failure, but the test goes on. The count is a
        // lower limit: the extra time afterwards lets surplus completions arrive, so that exact
        // comparisons by the caller can catch them.
        EXPECT_TRUE(RunUntil([&] { return CompletionsOf(view).size() >= count; }, kLoadTimeout))
            << "only " << CompletionsOf(view).size() << " of " << count << " completions came";
        RunFor(kSettle);
    }

    // The Korean view in the first document and the US view in the second,
    // each opened once the one before has loaded its first page.
    void OpenPair()
    {
        // The order decides the editions: the first view becomes Korean and the one opened beside
        // it US.
        m_kr = &NewView();
        WaitForCompletions(*m_kr, 1);
        m_us = &NewView();
        WaitForCompletions(*m_us, 1);
    }

    // Whether the site has taken the request for `path` on the Korean host, answered or not.
    static bool HasArrived(const std::string& path)
    {
        // Reads the arrivals, not the requests, so that a slow page counts while its answer is
        // still held back.
        const std::vector<SiteRequest> arrivals = s_site->Arrivals();
        return std::ranges::any_of(arrivals, [&](const SiteRequest& request) {
            return request.host == s_site->Hosts().kr && request.path == path;
        });
    }

    static std::vector<SiteRequest> RequestsTo(const std::string& host)
    {
        std::vector<SiteRequest> to;
        for (const SiteRequest& request : s_site->Requests())
            if (request.host == host)
                to.push_back(request);
        return to;
    }

    static std::unique_ptr<TestSite> s_site;
    CTALVERNView* m_kr = nullptr;
    CTALVERNView* m_us = nullptr;
};

std::unique_ptr<TestSite> ViewWebKit::s_site;

MATCHER_P2(IsCompletion, isSuccess, source, "")
{
    return arg.isSuccess == isSuccess && arg.source == source;
}

MATCHER_P2(IsRequest, path, status, "")
{
    return arg.path == path && arg.status == status;
}

TEST_F(ViewWebKit, EachEditionLoadsItsOwnHomePageOnce)
{
    OpenPair();
    EXPECT_EQ(m_kr->m_nRegion, site::RegionKr);
    EXPECT_EQ(m_us->m_nRegion, site::RegionUs);
    const struct {
        const CTALVERNView* view;
        std::string home;
    } cases[] = {{m_kr, KrUrl("/ko-kr/game/")}, {m_us, UsUrl("/en-us/game/")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home);
        // ElementsAre demands exactly one completion, so a home page loaded twice fails as well as
        // one not loaded.
        EXPECT_THAT(CompletionsOf(*c.view), testing::ElementsAre(IsCompletion(true, c.home)))
            << testing::PrintToString(CompletionsOf(*c.view));
        EXPECT_EQ(SourceOf(*c.view), c.home);
    }
}

TEST_F(ViewWebKit, BrowserCoversTheClientAreaAndFollowsResizes)
{
    CTALVERNView& view = NewView();
    WaitForCompletions(view, 1);
    ASSERT_NE(WebViewOf(view), nullptr);
    // Measured anew at each call, because the waits below poll while the layout changes.
    const auto client = [&view] { return wxRect(view.GetWindow()->GetClientSize()); };
    const auto covers = [&] { return WebViewOf(view)->GetRect() == client(); };
    EXPECT_TRUE(RunUntil(covers, kLoadTimeout))
        << "browser " << Describe(WebViewOf(view)->GetRect()) << ", client " << Describe(client());

    auto* frame = wxDynamicCast(view.GetFrame(), wxFrame);
    // The child frame starts at 640 by 480, so the first size grows it in both directions and the
    // second shrinks it.
    for (const wxSize size : {wxSize(900, 650), wxSize(500, 360)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        const wxRect before = client();
        frame->SetSize(size);
        const auto resized = [&] {
            // The browser also covers the old client area before the resize is handled, so
            // covers() alone could pass too early. The area must first differ from the old one and
            // fill the frame.
            return client() != before && client() == wxRect(frame->GetClientSize()) && covers();
        };
        EXPECT_TRUE(RunUntil(resized, kLoadTimeout))
            << "browser " << Describe(WebViewOf(view)->GetRect()) << ", client " << Describe(client())
            << ", frame client " << Describe(wxRect(frame->GetClientSize()));
    }
}

TEST_F(ViewWebKit, LinkClickCompletesOnceAndIsMirroredOnce)
{
    OpenPair();
    // Switched on after both home pages have loaded, so those loads are not mirrored.
    Host().pairing.EnableMirroring();
    struct Case {
        const char* name;
        CTALVERNView* clicked;
        CTALVERNView* other;
        const char* linkId;
        std::string clickedHost;
        std::string clickedPath;
        std::string otherHost;
        std::string otherPath;
    };
    // The second case starts where the first one left the views, with the US view on the news page
    // it was led to. Its link has a query, which must come across unchanged:
    // "/en-us/game/news/1?tab=a" leads to "/ko-kr/game/news/1?tab=a".
    const Case cases[] = {
        {"Korean view", m_kr, m_us, "to-news", s_site->Hosts().kr, "/ko-kr/game/news/", s_site->Hosts().us,
         "/en-us/game/news/"},
        {"US view", m_us, m_kr, "to-article", s_site->Hosts().us, "/en-us/game/news/1?tab=a", s_site->Hosts().kr,
         "/ko-kr/game/news/1?tab=a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the previous case or the opening recorded, so the exact lists below hold this
        // click alone.
        Host().completions.clear();
        s_site->ClearRequests();

        Click(*c.clicked, c.linkId);
        // Waits for the mirrored page and for the engine to settle its account; either alone could
        // come before the other.
        EXPECT_TRUE(RunUntil([&] { return !CompletionsOf(*c.other).empty() && Host().pairing.m_engine.OwesNothing(); },
                             kLoadTimeout));
        // A second completion or request, a page sent back say, would come within this.
        RunFor(kSettle);

        EXPECT_THAT(CompletionsOf(*c.clicked),
                    testing::ElementsAre(IsCompletion(true, "https://" + c.clickedHost + c.clickedPath)))
            << testing::PrintToString(CompletionsOf(*c.clicked));
        EXPECT_THAT(CompletionsOf(*c.other),
                    testing::ElementsAre(IsCompletion(true, "https://" + c.otherHost + c.otherPath)))
            << testing::PrintToString(CompletionsOf(*c.other));
        EXPECT_TRUE(Host().pairing.m_engine.OwesNothing());
        // A page sent back by the mirroring would show as a second request to the clicked host.
        EXPECT_THAT(RequestsTo(c.clickedHost), testing::ElementsAre(IsRequest(c.clickedPath, 200)));
        EXPECT_THAT(RequestsTo(c.otherHost), testing::ElementsAre(IsRequest(c.otherPath, 200)));
    }
}

// A page of the site is followed as its load begins, so that the other
// edition's counterpart loads beside it and stays when the first one fails;
// a page outside the site is not followed at all.
TEST_F(ViewWebKit, AFailedNavigationLeavesTheCounterpartWhereItWent)
{
    OpenPair();
    Host().pairing.EnableMirroring();
    struct Case {
        const char* name;
        CTALVERNView* view;
        std::string target;
        CTALVERNView* other;
        std::string otherHost;
        std::optional<std::string> counterpart;
    };
    // The first target has a path like one of the site's, but another host, so no counterpart is
    // expected. The second is missing on the US host and present on the Korean one, so the
    // counterpart loads although the page itself fails.
    const Case cases[] = {
        {"connection refused outside the site, in the Korean view", m_kr,
         "https://127.0.0.2:" + std::to_string(ClosedPort()) + "/ko-kr/game/", m_us, s_site->Hosts().us, std::nullopt},
        {"not found in the US view", m_us, UsUrl("/en-us/game/kr-only/"), m_kr, s_site->Hosts().kr,
         KrUrl("/ko-kr/game/kr-only/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host().completions.clear();
        s_site->ClearRequests();

        // Ok means that the navigation was accepted; that it failed is learned from the
        // completion.
        ASSERT_EQ(c.view->Browser()->Navigate(U16(c.target)), platform::HResult::Ok);
        WaitForCompletions(*c.view, 1);
        EXPECT_THAT(CompletionsOf(*c.view), testing::ElementsAre(IsCompletion(false, c.target)));
        if (c.counterpart) {
            WaitForCompletions(*c.other, 1);
            EXPECT_THAT(CompletionsOf(*c.other), testing::ElementsAre(IsCompletion(true, *c.counterpart)));
            EXPECT_THAT(RequestsTo(c.otherHost), testing::ElementsAre(IsRequest("/ko-kr/game/kr-only/", 200)));
        } else {
            // The wait for the failed page includes the settling time, in which a request sent by
            // mistake would have arrived.
            EXPECT_THAT(RequestsTo(c.otherHost), testing::IsEmpty());
        }
        EXPECT_TRUE(Host().pairing.m_engine.OwesNothing());
    }
    // The missing page was really asked for.
    EXPECT_THAT(RequestsTo(s_site->Hosts().us), testing::ElementsAre(IsRequest("/en-us/game/kr-only/", 404)));
}

// Runs the new view's initial update, then the calls queued on the
// application one at a time, handling no toolkit events in between, until
// `done`. The creation chain queues each of its steps there.
bool RunQueuedCallsUntil(CTALVERNView& view, const std::function<bool()>& done)
{
    view.ProcessPendingEvents();
    // The limit of 100 calls turns a chain that has stalled into a false result instead of an
    // endless loop. The qualified call goes to the event handler's own version, which takes one
    // queued call, and passes by the application's version, which would work through the pending
    // handlers.
    for (int call = 0; call < 100 && !done(); ++call)
        wxTheApp->wxEvtHandler::ProcessPendingEvents();
    return done();
}

TEST_F(ViewWebKit, ViewClosedBeforeItsPageHasLoadedHearsNothingMore)
{
    // The site holds the slow page back for this long, so the view can be closed while its load is
    // under way.
    constexpr int kSlowMs = 3000;
    struct Stage {
        const char* name;
        // Brings the new view to the point where it is closed.
        std::function<void(CTALVERNView&)> reach;
    };
    const Stage stages[] = {
        {"environment pending",
         [](CTALVERNView& view) {
             view.ProcessPendingEvents();
             // The device is made within the initial update, while the environment arrives by a
             // queued call that has not run yet.
             ASSERT_TRUE(view.m_pCompositionDevice);
             ASSERT_FALSE(view.m_pEnvironment);
         }},
        {"controller pending",
         [](CTALVERNView& view) {
             // Stops as soon as the environment is there, before the queued controller completion
             // can run.
             ASSERT_TRUE(RunQueuedCallsUntil(view, [&] { return bool(view.m_pEnvironment); }));
             ASSERT_FALSE(view.m_pController);
         }},
        {"first page requested",
         [](CTALVERNView& view) { ASSERT_TRUE(RunQueuedCallsUntil(view, [&] { return view.Browser() != nullptr; })); }},
        {"slow page loading",
         [](CTALVERNView& view) {
             // The home page comes first, so this stage enters the close with a completion already
             // heard.
             WaitForCompletions(view, 1);
             const std::string slow = "/ko-kr/game/slow/?ms=" + std::to_string(kSlowMs);
             ASSERT_EQ(view.Browser()->Navigate(U16(KrUrl(slow))), platform::HResult::Ok);
             // A busy browser may not have sent its request yet, so the arrival at the site is
             // awaited too; then the answer is surely still owed when the view closes.
             ASSERT_TRUE(RunUntil([&] { return WebViewOf(view)->IsBusy(); }, kLoadTimeout));
             ASSERT_TRUE(RunUntil([&] { return HasArrived(slow); }, kLoadTimeout)) << "the slow page was not asked for";
         }},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        // The stages share one test, so what TearDown does between tests is done here by hand.
        Host().pairing = {};
        Host().completions.clear();
        s_site->ClearRequests();
        CTALVERNView& view = NewView();
        stage.reach(view);
        // Taken before the close, while the view can still be asked. It turns null when the
        // browser window is destroyed, and is null from the start in the stages that have no
        // browser yet.
        const wxWeakRef<wxWebView> webView(WebViewOf(view));
        // Counts what came before the close; the test is that the number does not grow, not that
        // it is zero.
        const std::size_t heard = Host().completions.size();

        Host().manager->CloseDocuments(true);
        // The view's windows go, and the site answers what it was asked,
        // the slow page too; then anything still to come would come.
        RunUntil([&] { return !webView && wxTopLevelWindows.GetCount() == 1; }, kEventTimeout);
        // Answered requests catch up with arrived ones when the slow page has been served.
        // Checking sooner would miss a completion that its answer sets off.
        EXPECT_TRUE(RunUntil([] { return s_site->Requests().size() >= s_site->Arrivals().size(); }, kLoadTimeout))
            << "the site did not answer every request";
        RunFor(kSettle);

        EXPECT_EQ(Host().completions.size(), heard) << testing::PrintToString(Host().completions);
        EXPECT_FALSE(webView) << "the browser outlived its view";
        // The parent frame remains; a higher count would be a child frame left behind.
        EXPECT_EQ(wxTopLevelWindows.GetCount(), 1u);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Host() casts the application to TestHost, so the factory must create this type.
    return testing_support::RunGuiTests(argc, argv, [] { return new TestHost; });
}
