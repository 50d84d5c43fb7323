#include "platform/PageSignals.h"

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

void PageSignals::OnUriChanged(WebKitWebView* view, void* /*property*/, void* self)
{
    auto& signals = *static_cast<PageSignals*>(self);
    // A load reports its own address when it commits.
    if (webkit_web_view_is_loading(view))
        return;
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || signals.m_address == uri)
        return;
    WebKitBackForwardList* const history = webkit_web_view_get_back_forward_list(view);
    // A new entry follows the one shown before; going back or forward lands
    // on an entry that was there already.
    WebKitBackForwardListItem* const current = webkit_back_forward_list_get_current_item(history);
    const bool addsEntry = current != signals.m_currentItem && current != signals.m_forwardItem &&
                           webkit_back_forward_list_get_back_item(history) == signals.m_currentItem;
    signals.NoteAddress();
    signals.m_sink({.kind = NavigationEvent::Kind::SameDocument, .uri = ToUtf16(uri), .addsHistoryEntry = addsEntry});
}

} // namespace platform
