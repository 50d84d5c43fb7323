/*
 * Gives browser tests one site per suite and a new frame with its own browsers per test. The
 * suite's set-up starts the site and has its certificate trusted before the first test runs. A
 * test calls OpenFrame before AddBrowser, which places its browser in that frame. Waiting goes
 * through RunUntil, which keeps the message loop running so that pages can load meanwhile.
 */
#include "tests/support/WebKitFixture.h"

#include "platform/CertificateTrust.h"
#include "platform/WebKitBrowser.h"
#include "tests/support/GuiTestSupport.h"

namespace testing_support {

namespace {

::testing::AssertionResult WaitForRequest(const std::function<std::vector<SiteRequest>()>& requests,
                                          const std::string& host, const std::string& path, const char* what)
{
    // Fetches the list again at each check, since the log grows while the loop runs. The path must
    // match exactly, query included.
    const auto heard = [&] {
        for (const SiteRequest& request : requests())
            if (request.host == host && request.path == path)
                return true;
        return false;
    };
    if (RunUntil(heard, kLoadTimeout))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the site has not " << what << " " << host << path;
}

} // namespace

std::unique_ptr<TestSite> WebKitFixture::s_site;

::testing::AssertionResult WebKitFixture::WaitForKrArrival(const std::string& path)
{
    return WaitForRequest([] { return s_site->Arrivals(); }, s_site->Hosts().kr, path, "taken");
}

::testing::AssertionResult WebKitFixture::WaitForKrAnswer(const std::string& path)
{
    return WaitForRequest([] { return s_site->Requests(); }, s_site->Hosts().kr, path, "answered");
}

void WebKitFixture::SetUpTestSuite()
{
    s_site = std::make_unique<TestSite>();
    ASSERT_EQ(platform::TrustCertificateForHosts(s_site->CertificatePath(), {s_site->Hosts().kr, s_site->Hosts().us}),
              "");
}

void WebKitFixture::TearDownTestSuite()
{
    // Stops the server now; a static object would otherwise live until the program exits.
    s_site.reset();
}

void WebKitFixture::TearDown()
{
    m_browsers.clear();
    if (m_frame) {
        m_frame->Destroy();
        // Destroy may leave the deletion to the message loop, so the loop has to run; the weak
        // reference turns null once the frame is gone.
        RunUntil([this] { return !m_frame; }, kEventTimeout);
    }
}

void WebKitFixture::OpenFrame(const wxSize& size)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    m_frame = new wxFrame(nullptr, wxID_ANY, test ? test->test_suite_name() : "", wxDefaultPosition, size);
    m_frame->Show();
}

WebKitFixture::Browser& WebKitFixture::AddBrowser(const platform::Rect& bounds)
{
    Browser& browser = m_browsers.emplace_back();
    browser.controller = platform::CreateWebKitController(*m_frame);
    EXPECT_TRUE(browser.controller);
    // EXPECT_TRUE records the failure but carries on, so this return keeps the null controller
    // from being used below.
    if (!browser.controller)
        return browser;
    EXPECT_EQ(browser.controller->get_CoreWebView2(&browser.view), platform::HResult::Ok);
    browser.controller->put_Bounds(bounds);
    platform::EventRegistrationToken token;
    browser.view->add_NavigationCompleted(
        platform::MakeCallback<platform::ICoreWebView2*, platform::ICoreWebView2NavigationCompletedEventArgs*>(
            [&browser](platform::ICoreWebView2*, platform::ICoreWebView2NavigationCompletedEventArgs*) {
                // The event's arguments are not looked at, so this counts completions whatever
                // their outcome.
                ++browser.completions;
                return platform::HResult::Ok;
            }),
        &token);
    return browser;
}

} // namespace testing_support
