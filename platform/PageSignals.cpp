/*
 * Turns the signals of one WebKit view, and the messages of a script injected into its documents,
 * into events for a sink. The constructor connects the handlers and adds the scripts. A navigation
 * decision is only stored, for the caller to take when a load starts, while input, reads and moves
 * go on to the sink, a move waiting if the view does not show its address yet. The length of a
 * history step is found by looking up the current entry in a copy of the list made earlier, so the
 * lookup has to come before NoteHistory renews that copy.
 */
#include "platform/PageSignals.h"

#include "platform/Utf16.h"
#include "site/Url.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <utility>

namespace platform {

namespace {

// The document script, the registration of the message handler and its removal must all name the
// same world: a handler registered for one world cannot be seen by scripts in another.
constexpr const char* kWorld = "talvern-signals";
// Also spelled out in kDocumentScript as webkit.messageHandlers.talvernSignals, so the two have to
// change together.
constexpr const char* kChannel = "talvernSignals";

// The page's own history calls raise no event that the layer's world could
// hear: in the page's world they raise one that says only that the address
// may have changed. Asking the document from the program instead would count
// as the user's gesture in the page, which may then ask before it is left or
// open windows.
constexpr const char* kHistoryCallScript = R"js((() => {
  for (const name of ['pushState', 'replaceState']) {
    const call = History.prototype[name];
    History.prototype[name] = {[name](...args) {
      try {
        return call.apply(this, args);
      } finally {
        dispatchEvent(new Event('talvern-history'));
      }
    }}[name];
  }
})();)js";

// Runs in the layer's world at the start of every document of the main
// frame. Events are the document's, so the world hears those of the page's
// own scripts too; it judges by the address alone, which no event can
// change, and trusted input events come only from the user.
constexpr const char* kDocumentScript = R"js((() => {
  let shown = location.href;
  let typed = false;
  const post = message => webkit.messageHandlers.talvernSignals.postMessage(message);
  const addressChanged = () => {
    if (location.href === shown)
      return;
    shown = location.href;
    post({kind: 'moved', href: shown});
  };
  for (const name of ['popstate', 'hashchange', 'talvern-history'])
    addEventListener(name, addressChanged, true);
  addEventListener('input', event => {
    const field = event.composedPath()[0];
    if (typed || !event.isTrusted || !(field instanceof HTMLInputElement ||
        field instanceof HTMLTextAreaElement || field.isContentEditable))
      return;
    typed = true;
    post({kind: 'typed', href: location.href});
  }, true);
  // What the document says of its counterparts in the other edition: its
  // alternate links, and the links that may be its language switcher.
  addEventListener('DOMContentLoaded', () => {
    const alternates = [];
    for (const link of document.querySelectorAll('link[rel~="alternate" i][hreflang]'))
      alternates.push({hreflang: link.hreflang, href: link.href});
    const links = [];
    for (const a of document.querySelectorAll('a[href]')) {
      const text = a.textContent.trim();
      if (a.hreflang || a.lang || text.length <= 40)
        links.push({href: a.href, hreflang: a.hreflang, lang: a.lang, text});
      if (links.length === 500)
        break;
    }
    post({kind: 'read', href: location.href, alternates, links});
  }, {once: true});
})();)js";

// Gives an empty string when `object` is no object or the property is missing or not a string, so
// callers cannot tell a missing value from an empty one.
std::string StringProperty(JSCValue* object, const char* name)
{
    if (!jsc_value_is_object(object))
        return {};
    JSCValue* const value = jsc_value_object_get_property(object, name);
    std::string text;
    if (jsc_value_is_string(value)) {
        // The text is a new allocation that the caller frees, hence the copy into `text` before
        // g_free. The property value is likewise a reference of our own and is released below
        // whatever its type.
        char* const utf8 = jsc_value_to_string(value);
        text = utf8;
        g_free(utf8);
    }
    g_object_unref(value);
    return text;
}

// Each element of the array `name` of `object`.
template <typename Each>
void ForEachElement(JSCValue* object, const char* name, Each each)
{
    if (!jsc_value_is_object(object))
        return;
    JSCValue* const array = jsc_value_object_get_property(object, name);
    if (jsc_value_is_array(array)) {
        JSCValue* const length = jsc_value_object_get_property(array, "length");
        const std::int32_t count = jsc_value_to_int32(length);
        g_object_unref(length);
        for (std::int32_t index = 0; index < count; ++index) {
            JSCValue* const element = jsc_value_object_get_property_at_index(array, static_cast<guint>(index));
            // The element is lent for this call only and released right after it, so `each` must
            // copy what it wants to keep.
            each(element);
            g_object_unref(element);
        }
    }
    g_object_unref(array);
}

// The property names are those the document script posts with the kind "read". An absent array
// leaves its list empty. The braces fill the fields by position, so their order must follow the
// declarations in site.
site::CounterpartFacts FactsOf(JSCValue* message)
{
    site::CounterpartFacts facts;
    ForEachElement(message, "alternates", [&](JSCValue* alternate) {
        facts.alternates.push_back({StringProperty(alternate, "hreflang"), StringProperty(alternate, "href")});
    });
    ForEachElement(message, "links", [&](JSCValue* link) {
        facts.links.push_back({StringProperty(link, "href"), StringProperty(link, "hreflang"),
                               StringProperty(link, "lang"), StringProperty(link, "text")});
    });
    return facts;
}

} // namespace

// The view is kept as a plain pointer without a reference, so it must stay alive until Disconnect
// has run. The two scripts are owned here, because Disconnect needs the same objects again to
// remove them from the manager.
PageSignals::PageSignals(WebKitWebView* view, Sink sink)
    : m_view(view), m_sink(std::move(sink)),
      m_historyCalls(webkit_user_script_new(kHistoryCallScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
                     &webkit_user_script_unref),
      m_script(webkit_user_script_new_for_world(kDocumentScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr),
               &webkit_user_script_unref)
{
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(&PageSignals::OnDecidePolicy), this);
    g_signal_connect(m_view, "notify::uri", G_CALLBACK(&PageSignals::OnUriChanged), this);
    g_signal_connect(m_view, "button-press-event", G_CALLBACK(&PageSignals::OnInput), this);
    g_signal_connect(m_view, "key-press-event", G_CALLBACK(&PageSignals::OnInput), this);
    WebKitUserContentManager* const manager = webkit_web_view_get_user_content_manager(m_view);
    // Connected before the handler is registered, so that no message can arrive while nobody
    // listens. The channel name is the detail of the signal, which limits the callback to messages
    // of this channel.
    g_signal_connect(manager, (std::string("script-message-received::") + kChannel).c_str(),
                     G_CALLBACK(&PageSignals::OnScriptMessage), this);
    webkit_user_content_manager_register_script_message_handler_in_world(manager, kChannel, kWorld);
    // This script is made without a world and so runs in the page's own. Only there does replacing
    // the functions of History.prototype affect the calls made by the page's scripts.
    webkit_user_content_manager_add_script(manager, m_historyCalls.get());
    webkit_user_content_manager_add_script(manager, m_script.get());
    // Gives the first commit or move a history to be compared with.
    NoteHistory();
}

PageSignals::~PageSignals()
{
    Disconnect();
}

// May be called more than once: the null m_view marks the work as done, and the destructor's call
// then returns at once. The pointer is cleared last because the steps before it still need the
// view. Committed uses m_view without checking it, so it must not be called afterwards.
void PageSignals::Disconnect()
{
    if (!m_view)
        return;
    WebKitUserContentManager* const manager = webkit_web_view_get_user_content_manager(m_view);
    webkit_user_content_manager_remove_script(manager, m_historyCalls.get());
    webkit_user_content_manager_remove_script(manager, m_script.get());
    webkit_user_content_manager_unregister_script_message_handler_in_world(manager, kChannel, kWorld);
    // Finds the handlers by their user data, `this`. The manager and the view are separate
    // objects, so each needs its own call.
    g_signal_handlers_disconnect_by_data(manager, this);
    g_signal_handlers_disconnect_by_data(m_view, this);
    m_history.clear();
    m_view = nullptr;
}

// Leaves a default decision behind, so one decision serves one load: a second call without a new
// decision gives the cause Page and an empty address.
PageSignals::Decision PageSignals::TakeDecision()
{
    return std::exchange(m_decision, Decision{});
}

std::optional<PageSignals::Decision> PageSignals::TakeReplacedUserDecision()
{
    return std::exchange(m_replacedUserDecision, std::nullopt);
}

int PageSignals::Committed()
{
    // Reads the response of the document just committed, and has to run before that document's
    // "read" message, which ReportRead compares with m_committedUri.
    NoteLinkHeader();
    // A move still waiting for its address came from the document this load replaced. If it were
    // kept, a later change to that address would report it.
    m_movedTo.reset();
    m_replacedUserDecision.reset();
    // Must precede NoteHistory, which makes the current entry the new origin and would turn every
    // step into 0. With A, B, C noted and C current (index 2), a step back to A finds index 0 and
    // gives 0 - 2 = -2. A new entry is not found and counts as 0.
    const int steps = StepsToCurrentEntry().value_or(0);
    NoteHistory();
    return steps;
}

void PageSignals::NoteLinkHeader()
{
    const char* const uri = webkit_web_view_get_uri(m_view);
    // Each link of this chain may be null, for instance when there is no response to ask, and then
    // no header is read.
    WebKitWebResource* const resource = webkit_web_view_get_main_resource(m_view);
    WebKitURIResponse* const response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    SoupMessageHeaders* const headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    const char* const link = headers ? soup_message_headers_get_list(headers, "Link") : nullptr;
    m_committedUri = uri ? uri : "";
    // Assigned in every case, so that a page without a Link header does not inherit the alternates
    // of the page before it.
    m_linkAlternates = link && uri ? site::AlternatesFromLinkHeader(link, uri) : std::vector<site::PageAlternate>{};
}

void PageSignals::NoteHistory()
{
    WebKitBackForwardList* const list = webkit_web_view_get_back_forward_list(m_view);
    const auto held = [](WebKitBackForwardListItem* item) {
        return std::shared_ptr<WebKitBackForwardListItem>(WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(item)),
                                                          &g_object_unref);
    };
    m_history.clear();
    // Offsets count from the current entry, which is 0, with earlier ones negative. With two
    // entries behind the current one the loop stops at first = -2, the copy then starts with the
    // oldest entry, and m_currentIndex becomes 2. An empty list leaves no entries and index 0.
    int first = 0;
    while (webkit_back_forward_list_get_nth_item(list, first - 1))
        --first;
    for (int offset = first; WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, offset);
         ++offset)
        m_history.push_back(held(item));
    m_currentIndex = static_cast<std::size_t>(-first);
}

std::optional<int> PageSignals::StepsToCurrentEntry() const
{
    WebKitBackForwardListItem* const current = webkit_back_forward_list_get_current_item(
        webkit_web_view_get_back_forward_list(m_view));
    // Compares the entries themselves and not their addresses, so two entries showing the same
    // page stay distinct. The copy holds no null entries, so a missing current entry also ends in
    // nullopt.
    for (std::size_t index = 0; index < m_history.size(); ++index) {
        if (m_history[index].get() == current)
            return static_cast<int>(index) - static_cast<int>(m_currentIndex);
    }
    return std::nullopt;
}

// In the history as last seen: the engine may have moved its current entry
// to the step's target already.
int PageSignals::StepsToNearestEntry(const char* uri) const
{
    // Signed, because current - distance runs below zero before the search ends.
    const auto current = static_cast<std::ptrdiff_t>(m_currentIndex);
    const auto size = static_cast<std::ptrdiff_t>(m_history.size());
    // Searches outwards until both sides are past the ends. With X, Y, X noted and the middle one
    // current, a search for X tries index 0 before index 2 and gives -1. Distance starts at 1, so
    // the current entry is never a match and 0 can only mean that none was found.
    for (std::ptrdiff_t distance = 1; current - distance >= 0 || current + distance < size; ++distance) {
        for (const std::ptrdiff_t index : {current - distance, current + distance}) {
            if (index >= 0 && index < size &&
                g_strcmp0(webkit_back_forward_list_item_get_uri(m_history[index].get()), uri) == 0)
                return static_cast<int>(index - current);
        }
    }
    return 0;
}

int PageSignals::OnDecidePolicy(WebKitWebView* /*view*/, void* decision, int type, void* self)
{
    // Decisions about a response or a new window leave m_decision as it was.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    WebKitNavigationAction* const action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    // A redirect belongs to the navigation it redirects.
    if (webkit_navigation_action_is_redirect(action))
        return FALSE;
    const WebKitNavigationType navigation = webkit_navigation_action_get_navigation_type(action);
    // Any one of these is enough: a link click or a form submission counts as the user's even
    // without the gesture flag.
    const bool byUser = webkit_navigation_action_is_user_gesture(action) ||
                        navigation == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
                        navigation == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
                        navigation == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
    WebKitURIRequest* const request = webkit_navigation_action_get_request(action);
    const char* const uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    auto& signals = *static_cast<PageSignals*>(self);
    // Has to run before m_decision is overwritten. If the user's decision for /a has not been
    // taken when one for /b arrives, /a is kept here and /b becomes the current one. A repeated
    // decision for the same address replaces nothing, and a decision already taken has the cause
    // Page and is passed over.
    if (signals.m_decision.cause == site::NavigationCause::User && signals.m_decision.uri != (uri ? uri : ""))
        signals.m_replacedUserDecision = signals.m_decision;
    const char* const method = request ? webkit_uri_request_get_http_method(request) : nullptr;
    // The step is matched by address, against the history as last noted. A request without a
    // method counts as sending no data.
    signals.m_decision = {
        .cause = byUser ? site::NavigationCause::User : site::NavigationCause::Page,
        .uri = uri ? uri : "",
        .at = std::chrono::steady_clock::now(),
        .historyOffset = navigation == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD ? signals.StepsToNearestEntry(uri) : 0,
        .sendsData = method && g_strcmp0(method, "GET") != 0 && g_strcmp0(method, "HEAD") != 0};
    // The decision itself stays with the handlers after this one.
    return FALSE;
}

int PageSignals::OnInput(void* /*widget*/, void* /*event*/, void* self)
{
    // FALSE lets the click or key go on to the view's other handlers.
    static_cast<PageSignals*>(self)->m_sink({.kind = NavigationEvent::Kind::UserInput});
    return FALSE;
}

// A move the document told of shows once the view has its address.
void PageSignals::OnUriChanged(WebKitWebView* view, void* /*property*/, void* self)
{
    auto& signals = *static_cast<PageSignals*>(self);
    // The address is taken out of m_movedTo before the call, because ReportMove resets that member
    // and a reference into it would dangle.
    if (signals.m_movedTo && signals.m_movedTo == webkit_web_view_get_uri(view))
        signals.ReportMove(*std::exchange(signals.m_movedTo, std::nullopt));
}

void PageSignals::OnScriptMessage(void* /*manager*/, void* message, void* self)
{
    auto& signals = *static_cast<PageSignals*>(self);
    // Borrowed from the message, so it is not released here.
    JSCValue* const value = webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(message));
    const std::string kind = StringProperty(value, "kind");
    const std::string href = StringProperty(value, "href");
    // The kinds are those kDocumentScript posts; a message of another kind is dropped.
    if (kind == "moved")
        signals.ReportMove(href);
    else if (kind == "typed")
        signals.m_sink({.kind = NavigationEvent::Kind::InputTyped, .url = ToUtf16(href.c_str())});
    else if (kind == "read")
        signals.ReportRead(href, FactsOf(value));
}

// Adds the header's alternates only if the document still has the address it was committed at,
// fragments aside. A document committed at /p that reports from /p#x gets them; one that has moved
// itself to /q by then does not.
void PageSignals::ReportRead(const std::string& href, site::CounterpartFacts facts)
{
    // The Link header came with the response the document committed from.
    if (site::WithoutFragment(std::string_view(href)) == site::WithoutFragment(std::string_view(m_committedUri)))
        facts.alternates.insert(facts.alternates.end(), m_linkAlternates.begin(), m_linkAlternates.end());
    m_sink({.kind = NavigationEvent::Kind::PageRead, .url = ToUtf16(href.c_str()), .facts = std::move(facts)});
}

// Reached from the script's message, and again from OnUriChanged for a move that had to wait.
void PageSignals::ReportMove(const std::string& href)
{
    if (!m_view)
        return;
    // The document may tell of its move before the view has taken it in,
    // and the view may have moved on to a load or a later move meanwhile:
    // then the address the document reported is not the page shown.
    m_movedTo.reset();
    const char* const uri = webkit_web_view_get_uri(m_view);
    if (!uri)
        return;
    // OnUriChanged resumes the move when the view takes this address. Only the latest waiting move
    // is kept.
    if (href != uri) {
        m_movedTo = href;
        return;
    }
    // A click on a link to a part of the page decides a navigation that
    // starts no load.
    if (m_decision.uri == href)
        m_decision = {};
    // The move has used up this decision as well; left in place, it could be credited to a later
    // load.
    if (m_replacedUserDecision && m_replacedUserDecision->uri == href)
        m_replacedUserDecision.reset();
    // Looked up before the copy is renewed, as in Committed, but here a missing entry has a
    // meaning of its own. After pushState the current entry is not in the copy, so the move adds
    // an entry with offset 0; one step back within the document gives -1 and adds none.
    const std::optional<int> steps = StepsToCurrentEntry();
    NoteHistory();
    m_sink({.kind = NavigationEvent::Kind::SameDocument,
            .url = ToUtf16(uri),
            .addsHistoryEntry = !steps,
            .historyOffset = steps.value_or(0),
            .decidedAt = std::chrono::steady_clock::now()});
}

} // namespace platform
