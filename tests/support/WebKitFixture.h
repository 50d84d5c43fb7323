// The fixture of the browser-level tests: the test site, its certificate
// trusted for its two hosts, and a frame that holds the browsers of the
// real WebKit a test makes through the browser layer.
#pragma once

#include "platform/WebView2.h"
#include "tests/support/TestSite.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class WebKitFixture : public ::testing::Test {
protected:
    // A browser of the layer and how many navigations it has completed.
    struct Browser {
        platform::ComRef<platform::ICoreWebView2Controller> controller;
        platform::ComRef<platform::ICoreWebView2> view;
        int completions = 0;
    };

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // Releases the browsers, then destroys the frame and waits until it is gone.
    void TearDown() override;

    // Shows the frame the browsers go into.
    void OpenFrame(const wxSize& size);
    // A browser in the frame at `bounds`, its completions counted.
    Browser& AddBrowser(const platform::Rect& bounds);

    static TestSite& Site() { return *s_site; }
    // Waits until the site has taken the request for `path` on the Korean
    // host, answered or not; or until it has answered it.
    static ::testing::AssertionResult WaitForKrArrival(const std::string& path);
    static ::testing::AssertionResult WaitForKrAnswer(const std::string& path);
    static std::string KrUrl(const std::string& path) { return "https://" + s_site->Hosts().kr + path; }
    static std::string UsUrl(const std::string& path) { return "https://" + s_site->Hosts().us + path; }

    wxWeakRef<wxFrame> m_frame;
    // A deque, so that a browser's counter stays where its handler counts.
    std::deque<Browser> m_browsers;

private:
    static std::unique_ptr<TestSite> s_site;
};

} // namespace testing_support
