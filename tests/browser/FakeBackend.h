// A scripted browser engine for the failure paths a real engine cannot be
// made to take on demand. Completions wait in a queue until the test
// delivers them, as the message loop would, after the starting call returned.
#pragma once

#include "platform/WebView2.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace fake {

using platform::ComRef;
using platform::HResult;

// By default the whole chain succeeds. A test sets the fields of the one step that is to fail;
// they stand in the order in which the chain reaches them.
struct Script {
    bool compositionMissing = false;
    HResult compositionResult = HResult::Ok;
    // What CreateEnvironment itself returns, as opposed to environmentResult, which its completion
    // reports later.
    HResult environmentCall = HResult::Ok;
    HResult environmentResult = HResult::Ok;
    // Makes the completion carry a null environment, whatever environmentResult says.
    bool environmentMissing = false;
    // Reported by the completion, with a null controller on failure; the call that asks for the
    // controller still returns Ok.
    HResult controllerResult = HResult::Ok;
};

// Loads nothing and raises no events: a test that wants a completion invokes the stored handler
// itself.
class WebView final : public platform::ICoreWebView2 {
public:
    HResult Navigate(std::u16string_view uri) override;
    HResult GoBack() override;
    HResult GoForward() override;
    HResult get_Source(std::u16string* uri) const override;
    HResult add_NavigationCompleted(ComRef<platform::NavigationCompletedHandler> handler,
                                    platform::EventRegistrationToken* token) override;

    std::vector<std::u16string> navigations;
    int backs = 0;
    int forwards = 0;
    std::u16string source;
    std::vector<ComRef<platform::NavigationCompletedHandler>> handlers;
};

class Controller final : public platform::ICoreWebView2Controller {
public:
    HResult get_CoreWebView2(ComRef<platform::ICoreWebView2>* webView) const override;
    HResult put_Bounds(platform::Rect bounds) override;
    HResult Close() override;

    ComRef<fake::WebView> webView = platform::MakeRef<fake::WebView>();
    // The rectangles in the order they were set, so the last one is in force.
    std::vector<platform::Rect> bounds;
    int closes = 0;
};

class Backend;

class Environment final : public platform::ICoreWebView2Environment {
public:
    explicit Environment(Backend& backend) : m_backend(backend) {}
    HResult CreateCoreWebView2Controller(wxWindow* parentWindow,
                                         ComRef<platform::ControllerCompletedHandler> handler) override;

private:
    // Not owned: the backend must outlive any use of the environment, whose requests are recorded
    // and queued there.
    Backend& m_backend;
};

class Backend final : public platform::BrowserBackend {
public:
    explicit Backend(Script outcomes);
    ~Backend() override;

    platform::DCompositionCreateDevice2Fn FindCompositionFactory(std::string_view name) override;
    HResult CreateEnvironment(const platform::ICoreWebView2EnvironmentOptions& options,
                              ComRef<platform::EnvironmentCompletedHandler> handler) override;

    // Delivers every queued completion, including those the deliveries queue.
    void DeliverAll();

    Script script;
    std::vector<std::string> factoryLookups;
    int environmentRequests = 0;
    std::u16string targetCompatibleBrowserVersion;
    // Starts as true so that a false seen by a test must have come from the options.
    bool allowSingleSignOn = true;
    std::vector<wxWindow*> controllerParents;
    std::vector<ComRef<Controller>> controllers;
    // Completions not yet delivered. A test can take them from the front one by one to stop the
    // chain between two steps.
    std::deque<std::function<void()>> pending;
};

} // namespace fake
