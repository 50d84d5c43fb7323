/*
 * Provides the browser layer's backend on top of WebKit: an environment, the controllers made from
 * it and a display device. Creation follows the asynchronous pattern of the interfaces it
 * implements. A bad argument or missing requirement is returned at once and the handler is not
 * called; otherwise Ok is returned and the handler runs later from the event loop with the real
 * outcome.
 */
#include "platform/WebKitBackend.h"

#include "platform/GObjectRef.h"
#include "platform/WebKitBrowser.h"

#include <wx/app.h>
#include <wx/webview.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <gdk/gdk.h>

#include <memory>

namespace platform {

namespace {

// The display connection the browser renders to.
class DisplayDevice final : public IDCompositionDevice {
public:
    explicit DisplayDevice(GdkDisplay* display) : m_display(Referenced(display)) {}

private:
    GObjectRef<GdkDisplay> m_display;
};

// On either failure `*device` is left untouched, so callers should look at the result before using
// it.
HResult CreateDisplayDevice(void* /*renderingDevice*/, ComRef<IDCompositionDevice>* device)
{
    if (!device)
        return HResult::Pointer;
    GdkDisplay* const display = gdk_display_get_default();
    if (!display)
        return HResult::Fail;
    *device = MakeRef<DisplayDevice>(display);
    return HResult::Ok;
}

// All views share WebKit's default context: one cookie jar, one network process.
class WebKitEnvironment final : public ICoreWebView2Environment {
public:
    HResult CreateCoreWebView2Controller(wxWindow* parentWindow, ComRef<ControllerCompletedHandler> handler) override
    {
        if (!parentWindow || !handler)
            return HResult::Pointer;
        // The captured reference keeps the environment alive until the call has run. The parent is
        // held weakly, as it may be destroyed while the call waits.
        wxTheApp->CallAfter([self = ComRef<WebKitEnvironment>(this), parent = wxWeakRef<wxWindow>(parentWindow),
                             handler = std::move(handler)] {
            wxWindow* const window = parent.get();
            // The handler is still told, with Abort and no controller, so a caller waiting for an
            // answer gets one.
            if (!window || window->IsBeingDeleted()) {
                handler->Invoke(HResult::Abort, nullptr);
                return;
            }
            // Held here during the handler's call, which gets a plain pointer; it is null when
            // creation failed and the result is then Fail.
            const ComRef<ICoreWebView2Controller> controller = CreateWebKitController(*window);
            handler->Invoke(controller ? HResult::Ok : HResult::Fail, controller.Get());
        });
        return HResult::Ok;
    }
};

class WebKitBackend final : public BrowserBackend {
public:
    DCompositionCreateDevice2Fn FindCompositionFactory(std::string_view name) override
    {
        // Any other name gives null, which tells the caller that there is no such factory.
        return name == "DCompositionCreateDevice2" ? &CreateDisplayDevice : nullptr;
    }

    // WebKit has no version to pin and no system sign-on, so the options
    // change nothing here.
    HResult CreateEnvironment(const ICoreWebView2EnvironmentOptions& /*options*/,
                              ComRef<EnvironmentCompletedHandler> handler) override
    {
        if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault))
            return HResult::FileNotFound;
        if (!wxTheApp)
            return HResult::Fail;
        // The queued call owns the new environment, which therefore lives at least until the
        // handler returns.
        wxTheApp->CallAfter([handler = std::move(handler), environment = MakeRef<WebKitEnvironment>()] {
            handler->Invoke(HResult::Ok, environment.Get());
        });
        return HResult::Ok;
    }
};

} // namespace

BrowserBackend& WebKitBrowserBackend()
{
    // Created on the first call and shared by all callers until the program ends.
    static WebKitBackend backend;
    return backend;
}

} // namespace platform
