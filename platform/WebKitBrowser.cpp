#include "platform/WebKitBrowser.h"

#include "platform/CrashRecovery.h"
#include "platform/GObjectRef.h"
#include "platform/MessagePages.h"
#include "platform/NavigationTracker.h"
#include "platform/PageSignals.h"
#include "platform/Utf16.h"

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace {

using namespace std::chrono_literals;

// A page whose process stops again this soon after being loaded again is
// left on the failure page.
constexpr auto kReloadWindow = 10s;
// Long enough for a network process that ended to be replaced and the
// program to have loaded what it lost.
constexpr std::chrono::milliseconds kLostLoadRetry = 3s;

bool IsBlank(const char* uri)
{
    return !uri || !*uri || std::string_view(uri) == "about:blank";
}

// WebKit holds back the loads of a page that is not shown, such as a tab
// behind the active one: with 40 ms a request, a page of 15 images loaded in
// about 390 ms instead of 185. The other edition is to load while the user
// reads the first.
void LoadAtFullSpeedWhileHidden(WebKitWebView* view)
{
    WebKitSettings* const settings = webkit_web_view_get_settings(view);
    WebKitFeatureList* const features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* const feature = webkit_feature_list_get(features, i);
        if (std::string_view(webkit_feature_get_identifier(feature)) == "ResourceLoadScheduling")
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
    webkit_feature_list_unref(features);
}

std::string Text(const char* text)
{
    return text ? text : "";
}

// What a page's process makes of the loads it had running when its network
// process ended: the engine's internal error, code 300 of its own domain.
bool IsLostWithNetworkProcess(const GError& error)
{
    return error.domain == g_quark_from_static_string("WebKitErrorDomain") && error.code == 300;
}

// How the navigation the tracker completes next ended, as far as the layer
// knows when it hands the tracker the event.
struct Ending {
    bool superseded = true;
    int httpStatus = 0;
    std::u16string error;
    WebErrorStatus status = WebErrorStatus::Unknown;
};

class CompletedArgs final : public ICoreWebView2NavigationCompletedEventArgs {
public:
    CompletedArgs(bool isSuccess, Ending ending) : m_isSuccess(isSuccess), m_ending(std::move(ending)) {}

    HResult get_IsSuccess(bool* isSuccess) const override
    {
        if (!isSuccess)
            return HResult::Pointer;
        *isSuccess = m_isSuccess;
        return HResult::Ok;
    }
    HResult get_HttpStatusCode(int* status) const override
    {
        if (!status)
            return HResult::Pointer;
        *status = m_ending.httpStatus;
        return HResult::Ok;
    }
    HResult get_IsSuperseded(bool* superseded) const override
    {
        if (!superseded)
            return HResult::Pointer;
        *superseded = !m_isSuccess && m_ending.superseded;
        return HResult::Ok;
    }
    HResult get_ErrorText(std::u16string* text) const override
    {
        if (!text)
            return HResult::Pointer;
        *text = m_ending.error;
        return HResult::Ok;
    }
    HResult get_WebErrorStatus(WebErrorStatus* status) const override
    {
        if (!status)
            return HResult::Pointer;
        *status = m_isSuccess ? WebErrorStatus::Unknown : m_ending.status;
        return HResult::Ok;
    }

private:
    const bool m_isSuccess;
    const Ending m_ending;
};

class WebKitBrowser final : public ICoreWebView2 {
public:
    explicit WebKitBrowser(wxWebView& window);
    ~WebKitBrowser() override;

    HResult Navigate(std::u16string_view uri) override;
    HResult GoBack() override;
    HResult GoForward() override;
    HResult Reload() override;
    HResult get_Source(std::u16string* uri) const override;
    HResult get_CanGoBack(bool* canGoBack) const override;
    HResult get_CanGoForward(bool* canGoForward) const override;
    HResult get_IsShowingErrorPage(bool* showing) const override;
    HResult get_HistoryEntrySource(int offset, std::u16string* uri) const override;
    HResult GoThroughHistory(int offset) override;
    HResult add_NavigationCompleted(ComRef<NavigationCompletedHandler> handler, EventRegistrationToken* token) override;
    HResult add_NavigationEvent(ComRef<NavigationEventHandler> handler, EventRegistrationToken* token) override;

    bool IsOpen() const { return m_window != nullptr; }
    WebKitWebView* Native() const { return m_native.get(); }
    HResult SetBounds(const Rect& bounds);
    HResult Close();
    void LoadAgainUnreported(const std::string& uri);
    std::optional<std::string> TakeLoadLostWithNetwork() { return std::exchange(m_lostWithNetwork, std::nullopt); }

private:
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error, gpointer self);
    static void OnLoadingChanged(WebKitWebView* view, GParamSpec* property, gpointer self);
    static void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    void OnWindowDestroyed(wxWindowDestroyEvent& event);

    void Detach();
    bool HasPageBehind() const;
    int MainResourceStatus() const;
    // Our own page in place of the failed one, under its address.
    void ShowOwnPage(const char* uri, const std::string& page);
    void FailLoad(const char* uri, const GError& error, WebErrorStatus status);
    // The engine put a blank page in place of the navigation's: a port it
    // does not connect to, or a load it would not make.
    void FailBlankInstead();
    void RecoverStoppedPage(WebKitWebProcessTerminationReason reason);
    // Hands a navigation to the tracker, telling following of one it
    // replaced before that began a load.
    void Request(std::string uri, std::function<void()> start);
    void PostCompletion(bool isSuccess);
    void DeliverCompletion(bool isSuccess, const Ending& ending);
    void PostEvent(NavigationEvent event);

    // Null once closed or once its parent destroyed it.
    wxWebView* m_window;
    GObjectRef<WebKitWebView> m_native;
    NavigationTracker m_tracker;
    PageSignals m_signals;
    Ending m_ending;
    // The address the navigation asked for through the layer went to, while
    // it is under way.
    std::optional<std::string> m_requested;
    // The user's load began in its place; its own load is still to start.
    bool m_requestStillToStart = false;
    // The entry a step through the history asked for went to, until a load
    // starts: a step within the document starts none.
    std::optional<std::string> m_steppedTo;
    // The address the running navigation's load started with, and whether
    // the engine committed a blank page in its place.
    std::string m_startedUri;
    bool m_blankInstead = false;
    // What is shown is one of our own pages.
    bool m_showsOwnPage = false;
    CrashRecovery m_recovery{kReloadWindow};
    // The address of the last load, when the network process took it with it.
    std::optional<std::string> m_lostWithNetwork;
    // A load lost while the engine still had a network process (a page's
    // process not yet through to a new one) is loaded again after a while,
    // unless the program's restart of both editions took it first.
    wxTimer m_lostLoadRetry;
    // The tracker's current navigation brings back a page whose process
    // stopped: it restores what was shown and completes nothing.
    bool m_restoring = false;
    std::vector<std::pair<std::int64_t, ComRef<NavigationCompletedHandler>>> m_handlers;
    std::vector<ComRef<NavigationEventHandler>> m_eventHandlers;
    std::int64_t m_lastToken = 0;
};

WebKitBrowser::WebKitBrowser(wxWebView& window)
    : m_window(&window), m_native(Referenced(WEBKIT_WEB_VIEW(window.GetNativeBackend()))),
      m_tracker([this](bool isSuccess) {
          if (!m_requestStillToStart)
              m_requested.reset();
          if (!std::exchange(m_restoring, false))
              PostCompletion(isSuccess);
      }),
      m_signals(m_native.get(), [this](NavigationEvent event) { PostEvent(std::move(event)); })
{
    // wxWebView loads a blank page as it is created.
    m_tracker.FirstPageRequested();
    LoadAtFullSpeedWhileHidden(m_native.get());
    g_signal_connect(m_native.get(), "load-changed", G_CALLBACK(&WebKitBrowser::OnLoadChanged), this);
    g_signal_connect(m_native.get(), "load-failed", G_CALLBACK(&WebKitBrowser::OnLoadFailed), this);
    g_signal_connect(m_native.get(), "notify::is-loading", G_CALLBACK(&WebKitBrowser::OnLoadingChanged), this);
    g_signal_connect(m_native.get(), "web-process-terminated", G_CALLBACK(&WebKitBrowser::OnWebProcessTerminated),
                     this);
    window.Bind(wxEVT_DESTROY, &WebKitBrowser::OnWindowDestroyed, this);
    m_lostLoadRetry.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (const std::optional<std::string> lost = TakeLoadLostWithNetwork())
            LoadAgainUnreported(*lost);
    });
}

WebKitBrowser::~WebKitBrowser()
{
    Close();
}

HResult WebKitBrowser::Navigate(std::u16string_view uri)
{
    if (!IsOpen())
        return HResult::InvalidState;
    const std::optional<std::string> utf8 = ToUtf8(uri);
    if (!utf8 || utf8->empty())
        return HResult::InvalidArg;
    const wxString target = wxString::FromUTF8(*utf8);
    const char* const current = webkit_web_view_get_uri(m_native.get());
    // WebKit only scrolls for these and starts no load; the document reports
    // the move.
    if (current && IsMoveWithinPage(current, *utf8)) {
        m_window->LoadURL(target);
        return HResult::Ok;
    }
    m_ending = {};
    Request(*utf8, [this, target] { m_window->LoadURL(target); });
    m_requested = *utf8;
    return HResult::Ok;
}

HResult WebKitBrowser::GoBack()
{
    if (!IsOpen())
        return HResult::InvalidState;
    if (HasPageBehind()) {
        m_ending = {};
        Request({}, [this] { m_window->GoBack(); });
    }
    return HResult::Ok;
}

HResult WebKitBrowser::GoForward()
{
    if (!IsOpen())
        return HResult::InvalidState;
    if (m_window->CanGoForward()) {
        m_ending = {};
        Request({}, [this] { m_window->GoForward(); });
    }
    return HResult::Ok;
}

HResult WebKitBrowser::Reload()
{
    if (!IsOpen())
        return HResult::InvalidState;
    m_ending = {};
    Request({}, [this] { m_window->Reload(); });
    return HResult::Ok;
}

HResult WebKitBrowser::get_HistoryEntrySource(int offset, std::u16string* uri) const
{
    if (!uri)
        return HResult::Pointer;
    if (!IsOpen())
        return HResult::InvalidState;
    WebKitBackForwardListItem* const item = webkit_back_forward_list_get_nth_item(
        webkit_web_view_get_back_forward_list(m_native.get()), offset);
    if (!item)
        return HResult::InvalidArg;
    *uri = ToUtf16(webkit_back_forward_list_item_get_uri(item));
    return HResult::Ok;
}

HResult WebKitBrowser::GoThroughHistory(int offset)
{
    if (!IsOpen())
        return HResult::InvalidState;
    WebKitBackForwardListItem* const item = offset == 0
                                                ? nullptr
                                                : webkit_back_forward_list_get_nth_item(
                                                      webkit_web_view_get_back_forward_list(m_native.get()), offset);
    if (!item)
        return HResult::InvalidArg;
    // Held until the step is made: it may wait for a page of the layer's own.
    const std::shared_ptr<WebKitBackForwardListItem> entry = Referenced(item);
    m_ending = {};
    m_steppedTo = webkit_back_forward_list_item_get_uri(item);
    Request(*m_steppedTo, [this, entry] {
        if (IsOpen())
            webkit_web_view_go_to_back_forward_list_item(m_native.get(), entry.get());
    });
    return HResult::Ok;
}

HResult WebKitBrowser::get_Source(std::u16string* uri) const
{
    if (!uri)
        return HResult::Pointer;
    if (!IsOpen())
        return HResult::InvalidState;
    *uri = ToUtf16(webkit_web_view_get_uri(m_native.get()));
    return HResult::Ok;
}

HResult WebKitBrowser::get_CanGoBack(bool* canGoBack) const
{
    if (!canGoBack)
        return HResult::Pointer;
    *canGoBack = IsOpen() && HasPageBehind();
    return HResult::Ok;
}

HResult WebKitBrowser::get_CanGoForward(bool* canGoForward) const
{
    if (!canGoForward)
        return HResult::Pointer;
    *canGoForward = IsOpen() && m_window->CanGoForward();
    return HResult::Ok;
}

HResult WebKitBrowser::get_IsShowingErrorPage(bool* showing) const
{
    if (!showing)
        return HResult::Pointer;
    *showing = IsOpen() && m_showsOwnPage;
    return HResult::Ok;
}

HResult WebKitBrowser::add_NavigationCompleted(ComRef<NavigationCompletedHandler> handler,
                                               EventRegistrationToken* token)
{
    if (!handler || !token)
        return HResult::Pointer;
    if (!IsOpen())
        return HResult::InvalidState;
    token->value = ++m_lastToken;
    m_handlers.emplace_back(token->value, std::move(handler));
    return HResult::Ok;
}

HResult WebKitBrowser::add_NavigationEvent(ComRef<NavigationEventHandler> handler, EventRegistrationToken* token)
{
    if (!handler || !token)
        return HResult::Pointer;
    if (!IsOpen())
        return HResult::InvalidState;
    token->value = ++m_lastToken;
    m_eventHandlers.push_back(std::move(handler));
    return HResult::Ok;
}

HResult WebKitBrowser::SetBounds(const Rect& bounds)
{
    if (!IsOpen())
        return HResult::InvalidState;
    m_window->SetSize(bounds.left, bounds.top, std::max(0, bounds.right - bounds.left),
                      std::max(0, bounds.bottom - bounds.top));
    return HResult::Ok;
}

HResult WebKitBrowser::Close()
{
    if (!IsOpen())
        return HResult::InvalidState;
    wxWebView* const window = m_window;
    Detach();
    window->Destroy();
    return HResult::Ok;
}

void WebKitBrowser::LoadAgainUnreported(const std::string& uri)
{
    if (!IsOpen())
        return;
    m_requested.reset();
    m_tracker.OwnLoadRequested();
    WebKitBackForwardListItem* const shown = webkit_back_forward_list_get_current_item(
        webkit_web_view_get_back_forward_list(m_native.get()));
    if (shown && uri == webkit_back_forward_list_item_get_uri(shown))
        webkit_web_view_reload(m_native.get());
    else
        webkit_web_view_load_uri(m_native.get(), uri.c_str());
}

void WebKitBrowser::OnLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer self)
{
    auto& browser = *static_cast<WebKitBrowser*>(self);
    const auto uri = [&] { return ToUtf16(webkit_web_view_get_uri(browser.m_native.get())); };
    switch (event) {
    case WEBKIT_LOAD_STARTED: {
        browser.m_lostWithNetwork.reset();
        const PageSignals::Decision decision = browser.m_signals.TakeDecision();
        const NavigationTracker::Start start = browser.m_tracker.Started(decision.uri);
        // A request replaced before it could start, starting after all: the
        // next request's load cancels it, and it tells nothing.
        if (start == NavigationTracker::Start::Superseded)
            break;
        const std::optional<PageSignals::Decision> replaced = browser.m_signals.TakeReplacedUserDecision();
        browser.m_ending = {};
        // The engine may fall idle between a request and the start of its
        // load, which the tracker then takes for the page's own; the address
        // the load was decided for tells it is the one asked for.
        const auto decidedFor = [&](const std::optional<std::string>& asked) {
            return asked && !decision.uri.empty() && decision.uri == *asked;
        };
        // The user's click as a request was on its way: this load is the
        // user's, the request's own comes after it.
        const bool usersBeforeRequest = start == NavigationTracker::Start::Requested && browser.m_requested &&
                                        decision.cause == site::NavigationCause::User && !decision.uri.empty() &&
                                        !decidedFor(browser.m_requested);
        browser.m_requestStillToStart = usersBeforeRequest;
        const bool asked = !usersBeforeRequest &&
                           (start == NavigationTracker::Start::Requested || decidedFor(browser.m_requested) ||
                            decidedFor(std::exchange(browser.m_steppedTo, std::nullopt)));
        // The user's navigation that this request's load took the place of
        // before it could start: what the user did is told all the same.
        if (asked && replaced && !decidedFor(replaced->uri)) {
            browser.PostEvent({.kind = NavigationEvent::Kind::Starting,
                               .url = ToUtf16(replaced->uri.c_str()),
                               .cause = site::NavigationCause::User,
                               .historyOffset = replaced->historyOffset,
                               .decidedAt = replaced->at,
                               .sendsData = replaced->sendsData});
        }
        if (start != NavigationTracker::Start::OwnLoad) {
            // The view may still show the address before when its load
            // starts: the load goes where it was decided to go.
            browser.m_startedUri = !decision.uri.empty()          ? decision.uri
                                   : asked && browser.m_requested ? *browser.m_requested
                                                                  : ToUtf8(uri()).value_or(std::string());
            browser.m_blankInstead = false;
            browser.m_showsOwnPage = false;
            browser.PostEvent({.kind = NavigationEvent::Kind::Starting,
                               .url = ToUtf16(browser.m_startedUri.c_str()),
                               .cause = asked ? site::NavigationCause::Program : decision.cause,
                               .historyOffset = decision.historyOffset,
                               .decidedAt = decision.at,
                               .sendsData = decision.sendsData});
        }
        break;
    }
    case WEBKIT_LOAD_COMMITTED: {
        const int historyOffset = browser.m_signals.Committed();
        const bool ownPage = browser.m_tracker.Committed();
        if (ownPage && IsBlank(webkit_web_view_get_uri(browser.m_native.get())) &&
            !IsBlank(browser.m_startedUri.c_str())) {
            browser.m_blankInstead = true;
        } else if (ownPage) {
            browser.PostEvent({.kind = NavigationEvent::Kind::Committed,
                               .url = uri(),
                               .httpStatus = browser.MainResourceStatus(),
                               .historyOffset = historyOffset});
        }
        break;
    }
    case WEBKIT_LOAD_FINISHED: {
        if (std::exchange(browser.m_blankInstead, false))
            browser.FailBlankInstead();
        const int status = browser.MainResourceStatus();
        browser.m_ending = {.superseded = false,
                            .httpStatus = status,
                            .status = status >= 400 ? WebErrorStatus::HttpError : WebErrorStatus::Unknown};
        if (browser.m_tracker.Finished(status)) {
            const char* const shown = webkit_web_view_get_uri(browser.m_native.get());
            browser.ShowOwnPage(shown, HttpErrorPage(shown, status));
        }
        break;
    }
    case WEBKIT_LOAD_REDIRECTED:
        browser.PostEvent({.kind = NavigationEvent::Kind::Redirected, .url = uri()});
        break;
    }
}

gboolean WebKitBrowser::OnLoadFailed(WebKitWebView* /*view*/, WebKitLoadEvent /*event*/, gchar* uri, GError* error,
                                     gpointer self)
{
    auto& browser = *static_cast<WebKitBrowser*>(self);
    if (IsLostWithNetworkProcess(*error)) {
        // To be loaded again once the engine has a network process again.
        browser.m_lostWithNetwork = Text(uri);
        browser.m_lostLoadRetry.StartOnce(static_cast<int>(kLostLoadRetry.count()));
        browser.m_ending = {.superseded = true};
        browser.m_tracker.Failed(true);
        return TRUE;
    }
    // WebKit shows no page for these either.
    const bool quiet = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                       g_error_matches(error, WEBKIT_POLICY_ERROR,
                                       WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    if (quiet) {
        browser.m_ending = {.superseded = true};
        browser.m_tracker.Failed(true);
        return FALSE;
    }
    browser.FailLoad(uri, *error, ErrorStatusOf(*error));
    // Every other failure is either shown by our own page or belongs to a
    // load already given up; WebKit's page would only be one more load.
    return TRUE;
}

void WebKitBrowser::FailLoad(const char* uri, const GError& error, WebErrorStatus status)
{
    m_ending = {.superseded = false, .error = ToUtf16(error.message), .status = status};
    if (m_tracker.Failed(false))
        ShowOwnPage(uri, LoadErrorPage(uri, error));
}

void WebKitBrowser::FailBlankInstead()
{
    const bool blocked = IsBlockedPort(m_startedUri);
    const std::unique_ptr<GError, decltype(&g_error_free)> error(
        blocked ? g_error_new_literal(WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
                                      "Not allowed to use restricted network port")
                : g_error_new_literal(BlankPageErrorDomain(), kBlankPageError,
                                      "A blank page was shown in place of the page asked for"),
        &g_error_free);
    FailLoad(m_startedUri.c_str(), *error, blocked ? WebErrorStatus::BlockedPort : WebErrorStatus::NothingShown);
}

void WebKitBrowser::OnLoadingChanged(WebKitWebView* view, GParamSpec* /*property*/, gpointer self)
{
    if (!webkit_web_view_is_loading(view))
        static_cast<WebKitBrowser*>(self)->m_tracker.Idle();
}

void WebKitBrowser::OnWebProcessTerminated(WebKitWebView* /*view*/, WebKitWebProcessTerminationReason reason,
                                           gpointer self)
{
    auto& browser = *static_cast<WebKitBrowser*>(self);
    // A navigation asked for and still under way is asked for again: the
    // page comes back as the one it was sent to, and completes as that.
    const std::optional<std::string> requested = std::exchange(browser.m_requested, std::nullopt);
    const bool resend = requested && reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API;
    browser.m_ending = {
        .superseded = false, .error = u"The page's process ended.", .status = WebErrorStatus::PageProcessEnded};
    browser.m_restoring = resend;
    browser.m_tracker.ProcessTerminated();
    browser.m_restoring = false;
    if (resend) {
        const wxString target = wxString::FromUTF8(*requested);
        browser.m_ending = {};
        browser.Request(*requested, [&browser, target] { browser.m_window->LoadURL(target); });
        browser.m_requested = requested;
        return;
    }
    // A process ended on request was meant to end: nothing to bring back.
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        browser.RecoverStoppedPage(reason);
}

void WebKitBrowser::OnWindowDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() == m_window)
        Detach();
}

void WebKitBrowser::Detach()
{
    m_signals.Disconnect();
    g_signal_handlers_disconnect_by_data(m_native.get(), this);
    m_native.reset();
    m_window->Unbind(wxEVT_DESTROY, &WebKitBrowser::OnWindowDestroyed, this);
    m_window = nullptr;
}

bool WebKitBrowser::HasPageBehind() const
{
    WebKitBackForwardList* const history = webkit_web_view_get_back_forward_list(m_native.get());
    WebKitBackForwardListItem* const back = webkit_back_forward_list_get_back_item(history);
    // The blank page the browser was created on is no page of the user's.
    return back && (webkit_back_forward_list_get_nth_item(history, -2) ||
                    std::string_view(webkit_back_forward_list_item_get_uri(back)) != "about:blank");
}

int WebKitBrowser::MainResourceStatus() const
{
    WebKitWebResource* const resource = webkit_web_view_get_main_resource(m_native.get());
    WebKitURIResponse* const response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    return response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
}

void WebKitBrowser::ShowOwnPage(const char* uri, const std::string& page)
{
    m_showsOwnPage = true;
    m_tracker.OwnLoadRequested();
    // The failing address stays the page's address.
    webkit_web_view_load_alternate_html(m_native.get(), page.c_str(), uri, uri);
}

void WebKitBrowser::RecoverStoppedPage(WebKitWebProcessTerminationReason reason)
{
    // The page last shown, not one that was still loading.
    WebKitBackForwardListItem* const shown = webkit_back_forward_list_get_current_item(
        webkit_web_view_get_back_forward_list(m_native.get()));
    if (!shown)
        return;
    if (m_recovery.ShouldReload(CrashRecovery::Clock::now())) {
        // Straight back in its place in the history, which a failure page
        // shown first would not leave as it was.
        Request({}, [this] { webkit_web_view_reload(m_native.get()); });
        m_restoring = true;
        return;
    }
    const char* const uri = webkit_back_forward_list_item_get_uri(shown);
    ShowOwnPage(uri, StoppedPage(uri, reason));
}

void WebKitBrowser::Request(std::string uri, std::function<void()> start)
{
    if (const std::optional<std::string> replaced = m_tracker.Requested(std::move(uri), std::move(start)))
        PostEvent({.kind = NavigationEvent::Kind::Dropped, .url = ToUtf16(replaced->c_str())});
}

void WebKitBrowser::PostCompletion(bool isSuccess)
{
    wxTheApp->CallAfter([self = ComRef<WebKitBrowser>(this), isSuccess, ending = m_ending] {
        self->DeliverCompletion(isSuccess, ending);
    });
}

// Through the message loop as completions are, so that the two keep their order.
void WebKitBrowser::PostEvent(NavigationEvent event)
{
    wxTheApp->CallAfter([self = ComRef<WebKitBrowser>(this), event = std::move(event)] {
        const auto handlers = self->m_eventHandlers;
        for (const auto& handler : handlers) {
            if (!self->IsOpen())
                return;
            handler->Invoke(self.Get(), &event);
        }
    });
}

void WebKitBrowser::DeliverCompletion(bool isSuccess, const Ending& ending)
{
    const auto args = MakeRef<CompletedArgs>(isSuccess, ending);
    // A handler may add handlers or close the browser while it runs.
    const auto handlers = m_handlers;
    for (const auto& [token, handler] : handlers) {
        if (!IsOpen())
            return;
        handler->Invoke(this, args.Get());
    }
}

class WebKitController final : public ICoreWebView2Controller {
public:
    explicit WebKitController(ComRef<WebKitBrowser> browser) : m_browser(std::move(browser)) {}
    // The browser does not outlive its controller's last reference.
    ~WebKitController() override { m_browser->Close(); }

    HResult get_CoreWebView2(ComRef<ICoreWebView2>* webView) const override
    {
        if (!webView)
            return HResult::Pointer;
        if (!m_browser->IsOpen())
            return HResult::InvalidState;
        *webView = m_browser;
        return HResult::Ok;
    }

    HResult put_Bounds(Rect bounds) override { return m_browser->SetBounds(bounds); }
    HResult Close() override { return m_browser->Close(); }

private:
    const ComRef<WebKitBrowser> m_browser;
};

} // namespace

ComRef<ICoreWebView2Controller> CreateWebKitController(wxWindow& parent)
{
    wxWebView* const window = wxWebView::New(&parent, wxID_ANY, wxWebViewDefaultURLStr);
    if (!window)
        return nullptr;
    return MakeRef<WebKitController>(MakeRef<WebKitBrowser>(*window));
}

WebKitWebView* NativeWebViewOf(const ICoreWebView2* browser)
{
    const auto* webKit = dynamic_cast<const WebKitBrowser*>(browser);
    return webKit && webKit->IsOpen() ? webKit->Native() : nullptr;
}

std::optional<std::string> MainResponseHeader(const ICoreWebView2* browser, const char* name)
{
    WebKitWebView* const view = NativeWebViewOf(browser);
    WebKitWebResource* const resource = view ? webkit_web_view_get_main_resource(view) : nullptr;
    WebKitURIResponse* const response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    SoupMessageHeaders* const headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    const char* const value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    if (!value)
        return std::nullopt;
    return std::string(value);
}

std::optional<std::string> TakeLoadLostWithNetwork(ICoreWebView2& browser)
{
    auto* webKit = dynamic_cast<WebKitBrowser*>(&browser);
    return webKit ? webKit->TakeLoadLostWithNetwork() : std::nullopt;
}

void LoadAgainUnreported(ICoreWebView2& browser, const std::string& uri)
{
    if (auto* webKit = dynamic_cast<WebKitBrowser*>(&browser))
        webKit->LoadAgainUnreported(uri);
}

} // namespace platform
