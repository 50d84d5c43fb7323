/*
 * Turns WebKit's notify::uri signal into a posted onMove call. The signal handler gets a raw State
 * pointer, takes a weak reference from it and posts the rest to the message loop. A call still
 * queued when the watch is destroyed finds nothing to lock and does nothing.
 */
#include "platform/AddressWatch.h"

#include "platform/WebKitBrowser.h"

#include <wx/app.h>

#include <webkit2/webkit2.h>

namespace platform {

struct AddressWatch::State {
    std::function<void()> onMove;
    WebKitWebView* view = nullptr; // referenced while watched
    gulong signal = 0;

    // A full navigation changes the address too, while its load runs; its
    // completion is reported on its own.
    static void OnUriChanged(WebKitWebView* view, GParamSpec*, gpointer data)
    {
        if (webkit_web_view_is_loading(view))
            return;
        const std::weak_ptr<State> state = static_cast<State*>(data)->self;
        wxTheApp->CallAfter([state] {
            const auto alive = state.lock();
            // Asked again because a load may have started since the signal. The locked pointer
            // keeps the callback alive even if onMove destroys the watch.
            if (alive && alive->view && !webkit_web_view_is_loading(alive->view))
                alive->onMove();
        });
    }

    std::weak_ptr<State> self;
};

AddressWatch::AddressWatch(const ICoreWebView2* browser, std::function<void()> onMove)
    : m_state(std::make_shared<State>())
{
    m_state->self = m_state;
    m_state->onMove = std::move(onMove);
    if (WebKitWebView* view = NativeWebViewOf(browser)) {
        m_state->view = static_cast<WebKitWebView*>(g_object_ref(view));
        m_state->signal = g_signal_connect(view, "notify::uri", G_CALLBACK(&State::OnUriChanged), m_state.get());
    }
}

AddressWatch::~AddressWatch()
{
    if (m_state->view) {
        // The view may outlive this object, and its handler would then use a dangling State.
        g_signal_handler_disconnect(m_state->view, m_state->signal);
        g_object_unref(m_state->view);
        m_state->view = nullptr;
    }
}

} // namespace platform
