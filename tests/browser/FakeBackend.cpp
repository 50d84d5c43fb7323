/*
 * Plays the browser engine by recording calls and answering from the script. CreateEnvironment and
 * CreateCoreWebView2Controller return at once and put their completions in the backend's queue,
 * and DeliverAll runs them in order. A delivered environment lets the view ask for a controller,
 * which queues the next completion, so one DeliverAll can carry the chain to its end.
 */
#include "FakeBackend.h"

namespace fake {

namespace {

// CreateDevice is handed out as a plain function pointer and cannot carry a Backend, so it finds
// the script here. The constructor sets this and the destructor clears it, which allows one
// backend at a time.
Backend* g_installed = nullptr;

class Device final : public platform::IDCompositionDevice {};

HResult CreateDevice(void*, ComRef<platform::IDCompositionDevice>* device)
{
    if (platform::Failed(g_installed->script.compositionResult))
        return g_installed->script.compositionResult;
    *device = platform::MakeRef<Device>();
    return HResult::Ok;
}

} // namespace

HResult WebView::Navigate(std::u16string_view uri)
{
    navigations.emplace_back(uri);
    source = uri;
    return HResult::Ok;
}

HResult WebView::GoBack()
{
    ++backs;
    return HResult::Ok;
}

HResult WebView::GoForward()
{
    ++forwards;
    return HResult::Ok;
}

HResult WebView::get_Source(std::u16string* uri) const
{
    *uri = source;
    return HResult::Ok;
}

HResult WebView::add_NavigationCompleted(ComRef<platform::NavigationCompletedHandler> handler,
                                         platform::EventRegistrationToken* token)
{
    handlers.push_back(std::move(handler));
    // The token is the number of handlers so far, so the first one gets 1.
    token->value = static_cast<std::int64_t>(handlers.size());
    return HResult::Ok;
}

HResult Controller::get_CoreWebView2(ComRef<platform::ICoreWebView2>* result) const
{
    *result = webView;
    return HResult::Ok;
}

HResult Controller::put_Bounds(platform::Rect rect)
{
    bounds.push_back(rect);
    return HResult::Ok;
}

HResult Controller::Close()
{
    ++closes;
    return HResult::Ok;
}

HResult Environment::CreateCoreWebView2Controller(wxWindow* parentWindow,
                                                  ComRef<platform::ControllerCompletedHandler> handler)
{
    m_backend.controllerParents.push_back(parentWindow);
    auto controller = platform::MakeRef<Controller>();
    // Recorded even when the script makes the creation fail, so a test can count the request and
    // see that the controller was left alone.
    m_backend.controllers.push_back(controller);
    const HResult result = m_backend.script.controllerResult;
    m_backend.pending.push_back([handler, controller, result] {
        handler->Invoke(result, platform::Succeeded(result) ? controller.Get() : nullptr);
    });
    return HResult::Ok;
}

Backend::Backend(Script outcomes) : script(outcomes)
{
    g_installed = this;
    platform::InstallBrowserBackend(this);
}

Backend::~Backend()
{
    platform::InstallBrowserBackend(nullptr);
    g_installed = nullptr;
}

platform::DCompositionCreateDevice2Fn Backend::FindCompositionFactory(std::string_view name)
{
    factoryLookups.emplace_back(name);
    return script.compositionMissing ? nullptr : &CreateDevice;
}

HResult Backend::CreateEnvironment(const platform::ICoreWebView2EnvironmentOptions& options,
                                   ComRef<platform::EnvironmentCompletedHandler> handler)
{
    ++environmentRequests;
    options.get_TargetCompatibleBrowserVersion(&targetCompatibleBrowserVersion);
    options.get_AllowSingleSignOnUsingOSPrimaryAccount(&allowSingleSignOn);
    // A failure of the call itself queues nothing, so the handler is not invoked. The request and
    // its options have been recorded by then.
    if (platform::Failed(script.environmentCall))
        return script.environmentCall;
    ComRef<platform::ICoreWebView2Environment> environment;
    if (!script.environmentMissing)
        environment = platform::MakeRef<Environment>(*this);
    const HResult result = script.environmentResult;
    pending.push_back([handler, environment, result] { handler->Invoke(result, environment.Get()); });
    return HResult::Ok;
}

void Backend::DeliverAll()
{
    while (!pending.empty()) {
        // The entry leaves the queue before it runs, because running it may queue another.
        const auto deliver = std::move(pending.front());
        pending.pop_front();
        deliver();
    }
}

} // namespace fake
