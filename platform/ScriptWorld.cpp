/*
 * Runs the program's own scripts in a named script world of one WebKit view and passes their
 * results and messages back as JSON. The work sits in a shared State: Evaluate, AddUserScript and
 * AddMessageHandler register things on it, and Detach takes them all back, whether the view goes
 * first or the ScriptWorld does. WebKit's callbacks turn values into JSON at once, then queue the
 * handler on the wxWidgets loop. State's weak pointers are checked again there, because the view
 * may have gone in between.
 */
#include "platform/ScriptWorld.h"

#include "platform/GObjectRef.h"
#include "platform/WebKitBrowser.h"

#include <wx/app.h>

#include <webkit2/webkit2.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

namespace {

// "null" for undefined, as JSON has no undefined.
std::string JsonOf(JSCValue* value)
{
    const std::unique_ptr<char, decltype(&g_free)> json(jsc_value_to_json(value, 0), &g_free);
    return json ? std::string(json.get()) : std::string("null");
}

} // namespace

// Shared so that a callback arriving after the ScriptWorld has gone finds an expired weak pointer.
// The view's signals carry a raw State pointer instead, so Detach must disconnect them before the
// State dies.
struct ScriptWorld::State {
    // The signal's user data is the address of this object. It is therefore held by unique_ptr, so
    // that growth of the `channels` vector does not move it.
    struct Channel {
        std::string name;
        MessageHandler onMessage;
        std::weak_ptr<State> state;
        gulong signal = 0;
    };

    // Handed to WebKit as a raw pointer when a call starts and taken back by OnEvaluated, which
    // frees it.
    struct PendingCall {
        std::weak_ptr<State> state;
        GObjectRef<GCancellable> cancellable;
        ResultHandler onResult;
    };

    explicit State(std::string worldName) : world(std::move(worldName)) {}

    void Attach(WebKitWebView* native);
    void Detach();
    static void OnViewParentChanged(GtkWidget* widget, GParamSpec* property, gpointer self);
    static void OnViewDestroyed(GtkWidget* widget, gpointer self);
    static void OnEvaluated(GObject* source, GAsyncResult* result, gpointer call);
    static void OnMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* message, gpointer channel);

    const std::string world;
    // Both null once detached.
    GObjectRef<WebKitWebView> view;
    GObjectRef<WebKitUserContentManager> manager;
    std::vector<GCancellable*> pending; // owned by their calls
    std::vector<std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)>> scripts;
    std::vector<std::unique_ptr<Channel>> channels;
};

void ScriptWorld::State::Attach(WebKitWebView* native)
{
    view = Referenced(native);
    manager = Referenced(webkit_web_view_get_user_content_manager(native));
    // wxWidgets takes the view out of its container when it destroys the
    // browser's window: that, not "destroy", is when it goes.
    g_signal_connect(native, "notify::parent", G_CALLBACK(&State::OnViewParentChanged), this);
    g_signal_connect(native, "destroy", G_CALLBACK(&State::OnViewDestroyed), this);
}

// Reached from the view losing its parent, from its "destroy" signal and from the ScriptWorld's
// destructor. Whichever comes first does the work; the later ones find `view` null and return.
void ScriptWorld::State::Detach()
{
    if (!view)
        return;
    // The list is emptied before the first cancel, so nothing that runs as a result of cancelling
    // can change the vector being walked.
    for (GCancellable* cancellable : std::exchange(pending, {}))
        g_cancellable_cancel(cancellable);
    for (const auto& channel : channels) {
        // Disconnected while the channel still exists, since the signal's data points at it; the
        // channels are freed after the loop.
        g_signal_handler_disconnect(manager.get(), channel->signal);
        webkit_user_content_manager_unregister_script_message_handler_in_world(manager.get(), channel->name.c_str(),
                                                                               world.c_str());
    }
    channels.clear();
    for (const auto& script : scripts)
        webkit_user_content_manager_remove_script(manager.get(), script.get());
    scripts.clear();
    // Drops both view signals by their shared data pointer. The references go last because the
    // steps above need the manager, and a null `view` is what marks the world as detached.
    g_signal_handlers_disconnect_by_data(view.get(), this);
    manager.reset();
    view.reset();
}

void ScriptWorld::State::OnViewParentChanged(GtkWidget* widget, GParamSpec* /*property*/, gpointer self)
{
    // The property also changes when the view is put into a container; a null parent is the case
    // that counts.
    if (!gtk_widget_get_parent(widget))
        static_cast<State*>(self)->Detach();
}

void ScriptWorld::State::OnViewDestroyed(GtkWidget* /*widget*/, gpointer self)
{
    static_cast<State*>(self)->Detach();
}

void ScriptWorld::State::OnEvaluated(GObject* source, GAsyncResult* result, gpointer data)
{
    // Owns the call from the first line on, so every return below frees it.
    const std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
    GError* error = nullptr;
    const GObjectRef<JSCValue> value = Adopt(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error));
    // A call can finish just before it is cancelled and then carries no error. The cancellable's
    // own flag catches that case, so its handler stays silent too.
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
                           g_cancellable_is_cancelled(call->cancellable.get());
    g_clear_error(&error);
    const std::shared_ptr<State> state = call->state.lock();
    if (!state || cancelled)
        return;
    // The cancellable may go with this call, so its pointer must leave the list; otherwise a later
    // Detach would cancel a dead object. Cancelled calls need no such step, as Detach has already
    // emptied the list.
    std::erase(state->pending, call->cancellable.get());
    std::optional<std::string> json;
    if (value)
        json = JsonOf(value.get());
    wxTheApp->CallAfter([weak = call->state, onResult = std::move(call->onResult), json = std::move(json)] {
        // The world may have been detached between queueing and running, so the check is made a
        // second time.
        const std::shared_ptr<State> alive = weak.lock();
        if (alive && alive->view && onResult)
            onResult(json);
    });
}

void ScriptWorld::State::OnMessage(WebKitUserContentManager* /*manager*/, WebKitJavascriptResult* message,
                                   gpointer data)
{
    const auto& channel = *static_cast<const Channel*>(data);
    std::string json = JsonOf(webkit_javascript_result_get_js_value(message));
    // The handler may close the browser or drop this world: not while WebKit
    // is still emitting.
    wxTheApp->CallAfter([weak = channel.state, name = channel.name, json = std::move(json)]() mutable {
        const std::shared_ptr<State> alive = weak.lock();
        if (!alive || !alive->view)
            return;
        // Looked up again by name: the channel that received the message may have been freed
        // since, so the queued call carries a copy of its name and no pointer to it.
        const auto found = std::ranges::find(alive->channels, name, [](const auto& open) { return open->name; });
        if (found != alive->channels.end())
            (*found)->onMessage(std::move(json));
    });
}

ScriptWorld::ScriptWorld(const ICoreWebView2* browser, std::string worldName)
    : m_state(std::make_shared<State>(std::move(worldName)))
{
    if (WebKitWebView* const native = NativeWebViewOf(browser))
        m_state->Attach(native);
}

ScriptWorld::~ScriptWorld()
{
    m_state->Detach();
}

bool ScriptWorld::IsAttached() const
{
    return m_state->view != nullptr;
}

// When detached, this returns without ever calling `onResult`, so a caller must not wait for it.
void ScriptWorld::Evaluate(const std::string& code, ResultHandler onResult)
{
    if (!IsAttached())
        return;
    auto call = std::make_unique<State::PendingCall>(
        State::PendingCall{m_state, Adopt(g_cancellable_new()), std::move(onResult)});
    m_state->pending.push_back(call->cancellable.get());
    // Read out beforehand: release() empties `call`, and the order in which arguments are
    // evaluated is not fixed.
    GCancellable* const cancellable = call->cancellable.get();
    webkit_web_view_evaluate_javascript(m_state->view.get(), code.data(), static_cast<gssize>(code.size()),
                                        m_state->world.c_str(), nullptr, cancellable, &State::OnEvaluated,
                                        call.release());
}

void ScriptWorld::AddUserScript(const std::string& source, RunAt at)
{
    if (!IsAttached())
        return;
    // Kept so that Detach can remove exactly this script from the manager. The two null lists at
    // the end leave the script unrestricted by page address.
    auto& script = m_state->scripts.emplace_back(
        webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         at == RunAt::DocumentStart ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                                                                    : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
                                         m_state->world.c_str(), nullptr, nullptr),
        &webkit_user_script_unref);
    webkit_user_content_manager_add_script(m_state->manager.get(), script.get());
}

bool ScriptWorld::AddMessageHandler(const std::string& name, MessageHandler onMessage)
{
    if (!IsAttached())
        return false;
    auto channel = std::make_unique<State::Channel>(State::Channel{name, std::move(onMessage), m_state});
    // The signal's detail selects one handler name: "talvernScrolled" gives
    // "script-message-received::talvernScrolled".
    const std::string signal = "script-message-received::" + name;
    // Connected before the name is registered, so that no message can arrive with nobody
    // listening.
    channel->signal = g_signal_connect(m_state->manager.get(), signal.c_str(), G_CALLBACK(&State::OnMessage),
                                       channel.get());
    if (!webkit_user_content_manager_register_script_message_handler_in_world(m_state->manager.get(), name.c_str(),
                                                                              m_state->world.c_str())) {
        // `channel` is freed on return, so the signal that points at it has to go first.
        g_signal_handler_disconnect(m_state->manager.get(), channel->signal);
        return false;
    }
    m_state->channels.push_back(std::move(channel));
    return true;
}

} // namespace platform
