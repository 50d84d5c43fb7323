#include "platform/PageSignals.h"

#include <wx/app.h>

#include <webkit2/webkit2.h>

#include <utility>

namespace platform {

namespace {

std::u16string ToUtf16(const char* text)
{
    glong length = 0;
    gunichar2* const utf16 = g_utf8_to_utf16(text ? text : "", -1, nullptr, &length, nullptr);
    std::u16string result;
    if (utf16)
        result.assign(reinterpret_cast<const char16_t*>(utf16), static_cast<std::size_t>(length));
    g_free(utf16);
    return result;
}

} // namespace

PageSignals::PageSignals(WebKitWebView* view, Sink sink) : m_view(view), m_sink(std::move(sink))
{
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(&PageSignals::OnDecidePolicy), this);
    g_signal_connect(m_view, "notify::uri", G_CALLBACK(&PageSignals::OnUriChanged), this);
    g_signal_connect(m_view, "button-press-event", G_CALLBACK(&PageSignals::OnInput), this);
    g_signal_connect(m_view, "key-press-event", G_CALLBACK(&PageSignals::OnInput), this);
    NoteAddress();
}

PageSignals::~PageSignals()
{
    Disconnect();
}

void PageSignals::Disconnect()
{
    if (m_view)
        g_signal_handlers_disconnect_by_data(m_view, this);
    m_view = nullptr;
}

NavigationEvent::Initiator PageSignals::TakeInitiator()
{
    return std::exchange(m_initiator, NavigationEvent::Initiator::Page);
}

void PageSignals::NoteAddress()
{
    const char* uri = webkit_web_view_get_uri(m_view);
    m_address = uri ? uri : "";
    WebKitBackForwardList* const history = webkit_web_view_get_back_forward_list(m_view);
    m_currentItem = webkit_back_forward_list_get_current_item(history);
    m_forwardItem = webkit_back_forward_list_get_forward_item(history);
}

int PageSignals::OnDecidePolicy(WebKitWebView* /*view*/, void* decision, int type, void* self)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    WebKitNavigationAction* const action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    // A redirect belongs to the navigation it redirects.
    if (webkit_navigation_action_is_redirect(action))
        return FALSE;
    const WebKitNavigationType navigation = webkit_navigation_action_get_navigation_type(action);
    const bool byUser = webkit_navigation_action_is_user_gesture(action) ||
                        navigation == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
                        navigation == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
                        navigation == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
    static_cast<PageSignals*>(self)->m_initiator =
        byUser ? NavigationEvent::Initiator::User : NavigationEvent::Initiator::Page;
    // The decision itself stays with the handlers after this one.
    return FALSE;
}

int PageSignals::OnInput(void* /*widget*/, void* /*event*/, void* self)
{
    static_cast<PageSignals*>(self)->m_sink({.kind = NavigationEvent::Kind::UserInput});
    return FALSE;
}

void PageSignals::LoadStarted()
{
    m_changedWhileLoading.reset();
    ++m_loads;
    m_loadRunning = true;
}

void PageSignals::LoadEnded()
{
    m_loadRunning = false;
}

void PageSignals::MovedWithinDocument(const std::string& uri)
{
    m_changedWhileLoading.reset();
    m_address = uri;
    m_sink({.kind = NavigationEvent::Kind::SameDocument, .uri = ToUtf16(uri.c_str()), .addsHistoryEntry = true});
}

void PageSignals::LoadingStopped()
{
    const std::optional<std::uint64_t> changed = std::exchange(m_changedWhileLoading, std::nullopt);
    if (changed && *changed == m_loads && !m_loadRunning)
        ReportLater();
}

// A load changes the address as it is asked for, started, redirected and
// committed, and the engine says it is loading meanwhile; but it says so too
// while the layer moves to a fragment or through the history within the
// document. A change is a move when no load starts with it; it is reported
// once the history has taken it in.
void PageSignals::OnUriChanged(WebKitWebView* view, void* /*property*/, void* self)
{
    auto& signals = *static_cast<PageSignals*>(self);
    if (signals.m_loadRunning)
        return;
    if (webkit_web_view_is_loading(view)) {
        signals.m_changedWhileLoading = signals.m_loads;
        return;
    }
    signals.ReportLater();
}

void PageSignals::ReportLater()
{
    wxTheApp->CallAfter([weak = std::weak_ptr(m_self), loads = m_loads] {
        if (const auto alive = weak.lock())
            (*alive)->ReportMove(loads);
    });
}

void PageSignals::ReportMove(std::uint64_t loadsBefore)
{
    if (!m_view || m_loadRunning || m_loads != loadsBefore)
        return;
    const char* uri = webkit_web_view_get_uri(m_view);
    if (!uri || m_address == uri)
        return;
    // A new entry follows the one shown before; going back or forward lands
    // on an entry that was there already.
    WebKitBackForwardList* const history = webkit_web_view_get_back_forward_list(m_view);
    WebKitBackForwardListItem* const current = webkit_back_forward_list_get_current_item(history);
    const bool addsEntry = current != m_currentItem && current != m_forwardItem &&
                           webkit_back_forward_list_get_back_item(history) == m_currentItem;
    NoteAddress();
    m_sink({.kind = NavigationEvent::Kind::SameDocument, .uri = ToUtf16(uri), .addsHistoryEntry = addsEntry});
}

} // namespace platform
