/*
 * Answers what a page asks of the program around it: new windows, script dialogs, logins, the
 * context menu, history keys and buttons, and downloads. WebKit's signals arrive in static
 * handlers that get the object as self; those that open links or step through history pass through
 * Later, so that the client acts after the signal has returned. A download lives in m_downloads
 * from its start to its finish, is written to a partial file and moved to its final name at the
 * end. After the network process is lost, ResumeAfterNetworkLoss fetches the interrupted downloads
 * and the unanswered page load itself.
 */
#include "platform/PageRequests.h"

#include "platform/DownloadNames.h"
#include "platform/ExternalLaunch.h"
#include "platform/GObjectRef.h"
#include "platform/LostLoadFetch.h"
#include "platform/WebKitBrowser.h"
#include "res/TextTable.h"

#include <wx/app.h>

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

namespace platform {

namespace {

namespace fs = std::filesystem;

// Where a download is written until it is complete.
constexpr char kPartialPattern[] = ".talvern-XXXXXX.part";
// The length of ".part". mkstemps expects the six X directly before a suffix of this length, so
// the pattern and this number have to change together.
constexpr int kPartialSuffixLength = 5;

// The engine gives null for a missing text; an empty string lets the callers compare and append
// without a check.
std::string Text(const char* text)
{
    return text ? text : "";
}

bool IsAttachment(WebKitURIResponse* response)
{
    // An answer that did not come over HTTP may have no headers, and then it is no attachment.
    SoupMessageHeaders* const headers = webkit_uri_response_get_http_headers(response);
    const char* const disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    return disposition && AttachmentFileName(disposition);
}

ScriptDialogKind KindOf(WebKitScriptDialog* dialog)
{
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        return ScriptDialogKind::Alert;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        return ScriptDialogKind::Confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        return ScriptDialogKind::Prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        return ScriptDialogKind::BeforeUnload;
    }
    // Reached for a type outside the cases above. PendingScriptDialog sets no answer for such a
    // dialog and just closes it.
    return ScriptDialogKind::Alert;
}

// A script dialog the page waits on; closed with the answer given, or as
// cancelled when nobody answers.
class PendingScriptDialog {
public:
    // The reference keeps the dialog, and with it the page's waiting script, pending after the
    // signal handler has returned.
    explicit PendingScriptDialog(WebKitScriptDialog* dialog) : m_dialog(webkit_script_dialog_ref(dialog)) {}
    ~PendingScriptDialog()
    {
        webkit_script_dialog_close(m_dialog);
        webkit_script_dialog_unref(m_dialog);
    }
    PendingScriptDialog(const PendingScriptDialog&) = delete;
    PendingScriptDialog& operator=(const PendingScriptDialog&) = delete;

    // Only records the answer in the dialog. The page goes on when the destructor closes it, so
    // whoever answers must also let go of this object.
    void Answer(const ScriptDialogAnswer& answer)
    {
        switch (webkit_script_dialog_get_dialog_type(m_dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            break;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(m_dialog, answer.accepted);
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            // Without a text the page's prompt() gives null, as for Cancel.
            if (answer.accepted)
                webkit_script_dialog_prompt_set_text(m_dialog, answer.text.utf8_str());
            break;
        }
    }

private:
    WebKitScriptDialog* m_dialog;
};

// A login the engine waits on; cancelled when nobody answers.
class PendingLogin {
public:
    explicit PendingLogin(WebKitAuthenticationRequest* request) : m_request(Referenced(request)) {}
    ~PendingLogin()
    {
        if (!m_answered)
            webkit_authentication_request_cancel(m_request.get());
    }
    PendingLogin(const PendingLogin&) = delete;
    PendingLogin& operator=(const PendingLogin&) = delete;

    void Answer(const std::optional<Login>& login)
    {
        // The first answer counts and later ones do nothing. Setting the mark also keeps the
        // destructor from cancelling a login that has been answered.
        if (std::exchange(m_answered, true))
            return;
        if (!login) {
            webkit_authentication_request_cancel(m_request.get());
            return;
        }
        // Kept for this run only: the program has nowhere safe to store a password.
        WebKitCredential* credential = webkit_credential_new(login->user.utf8_str(), login->password.utf8_str(),
                                                             WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
        webkit_authentication_request_authenticate(m_request.get(), credential);
        // The request does not take the credential over, so it is freed here.
        webkit_credential_free(credential);
    }

private:
    GObjectRef<WebKitAuthenticationRequest> m_request;
    bool m_answered = false;
};

// One download of this browser, from its start until it is saved or given up.
struct DownloadState {
    GObjectRef<WebKitDownload> download;
    std::string name;
    fs::path folder;
    fs::path partial;
    std::optional<int> shownPercent;
    bool failed = false;
};

// Signal handlers, the emission hook and the menu actions all hold a plain pointer to this object.
// It can therefore not be copied, and its destructor has to undo each of those connections.
class WebKitPageRequests final : public PageRequests {
public:
    WebKitPageRequests(WebKitWebView* view, PageRequestClient& client);
    ~WebKitPageRequests() override;
    WebKitPageRequests(const WebKitPageRequests&) = delete;
    WebKitPageRequests& operator=(const WebKitPageRequests&) = delete;

    void ResumeAfterNetworkLoss(const ExtraCertificate* trusted, std::optional<std::string> lostLoad,
                                std::function<void(const std::string& uri)> loadAgain) override;

private:
    static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
    static gboolean OnDecidePolicyEmission(GSignalInvocationHint* hint, guint count, const GValue* values,
                                           gpointer self);
    static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
    static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean OnAuthenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer self);
    static gboolean OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                  WebKitHitTestResult* hit, gpointer self);
    static void OnMenuAction(GSimpleAction* action, GVariant* parameter, gpointer self);
    // The mouse's back and forward buttons, which the engine leaves alone,
    // and Alt with Left, Right or Home, which a page would take for scrolling.
    static gboolean OnButtonPress(GtkWidget* view, GdkEventButton* event, gpointer self);
    static gboolean OnKeyPress(GtkWidget* view, GdkEventKey* event, gpointer self);
    // A page load the engine turns into a download ends as failed.
    static gboolean OnDownloadLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error,
                                         gpointer self);
    static void OnDownloadLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void OnDownloadStarted(WebKitWebContext* context, WebKitDownload* download, gpointer self);
    static gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer self);
    static void OnDownloadProgress(WebKitDownload* download, GParamSpec* property, gpointer self);
    static void OnDownloadFailed(WebKitDownload* download, GError* error, gpointer self);
    static void OnDownloadFinished(WebKitDownload* download, gpointer self);

    // Runs `action` from the message loop, after the engine's signal has
    // returned, unless this is gone by then.
    void Later(std::function<void(WebKitPageRequests&)> action);
    void OpenNewWindow(const std::string& uri, bool isUserGesture);
    void OpenLink(const std::string& uri);
    GObjectRef<GSimpleAction> MakeMenuAction(const char* name);
    void AppendMenuItems(WebKitContextMenu* menu, WebKitHitTestResult* hit);
    void EndDownload(WebKitDownload* download);
    // The engine's downloads of this browser that its network process took
    // with it, and one it was about to start.
    std::vector<std::string> TakeLostDownloads();
    void FetchLost(const std::string& uri, const ExtraCertificate* trusted,
                   std::function<void(const LostLoadResult&)> done);

    GObjectRef<WebKitWebView> m_view;
    PageRequestClient& m_client;
    gulong m_decidePolicyHook = 0;
    GObjectRef<GSimpleAction> m_openLink;
    GObjectRef<GSimpleAction> m_openOutside;
    GObjectRef<GSimpleAction> m_goBack;
    GObjectRef<GSimpleAction> m_goForward;
    // Keyed by the engine's pointer, which stays valid because the state holds a reference. An
    // entry and the download's signal connections are removed together.
    std::map<WebKitDownload*, DownloadState> m_downloads;
    std::uint64_t m_documents = 0;
    // A page load the engine took for a download, until its download starts:
    // the network process ends on some answers before it does.
    std::optional<std::string> m_becomingDownload;
    // The load under way was sent here by following, as it started: its end
    // may reach following before the network process's does.
    bool m_loadFollowed = false;
    // The last answer the engine was to save rather than show.
    std::string m_downloadDecidedFor;
    // Keeps OnDownloadLoadFailed from expecting a download that has already started, as the start
    // may be reported before the load's failure.
    std::string m_lastDownloadStarted;
    // The last such load the program fetched itself.
    std::string m_fetchedItself;
    // Loads and downloads lost with a network process, asked for by the
    // program itself.
    std::map<int, std::unique_ptr<LostLoadFetch>> m_lostLoads;
    int m_lastLostLoad = 0;
    // Handed out as weak pointers by Later. They expire with this object, which is how a deferred
    // action learns that it is gone.
    std::shared_ptr<WebKitPageRequests*> m_self = std::make_shared<WebKitPageRequests*>(this);
};

WebKitPageRequests::WebKitPageRequests(WebKitWebView* view, PageRequestClient& client)
    : m_view(Referenced(view)), m_client(client), m_openLink(MakeMenuAction("open-link")),
      m_openOutside(MakeMenuAction("open-link-outside")), m_goBack(MakeMenuAction("go-back")),
      m_goForward(MakeMenuAction("go-forward"))
{
    // A popup without a click must reach "create" to be refused there and
    // reported, instead of being dropped by the engine without a word.
    webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(view), TRUE);
    // wxWidgets answers "create" with the opening view itself, which the
    // engine does not expect of a new window and aborts on: the request is
    // ours alone.
    const guint create = g_signal_lookup("create", WEBKIT_TYPE_WEB_VIEW);
    // Each pass finds and removes one handler, until none is left. This has to come before our own
    // handler is connected, or it would be removed as well.
    while (const gulong handler = g_signal_handler_find(view, G_SIGNAL_MATCH_ID, create, 0, nullptr, nullptr, nullptr))
        g_signal_handler_disconnect(view, handler);
    g_signal_connect(view, "create", G_CALLBACK(&WebKitPageRequests::OnCreate), this);
    // wxWidgets refuses every new-window decision before a handler of ours
    // could see it; a hook runs first and lets the request go on to "create".
    m_decidePolicyHook = g_signal_add_emission_hook(g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW), 0,
                                                    &WebKitPageRequests::OnDecidePolicyEmission, this, nullptr);
    g_signal_connect(view, "decide-policy", G_CALLBACK(&WebKitPageRequests::OnDecidePolicy), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(&WebKitPageRequests::OnScriptDialog), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(&WebKitPageRequests::OnLoadChanged), this);
    g_signal_connect(view, "authenticate", G_CALLBACK(&WebKitPageRequests::OnAuthenticate), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(&WebKitPageRequests::OnContextMenu), this);
    g_signal_connect(view, "button-press-event", G_CALLBACK(&WebKitPageRequests::OnButtonPress), this);
    g_signal_connect(view, "key-press-event", G_CALLBACK(&WebKitPageRequests::OnKeyPress), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(&WebKitPageRequests::OnDownloadLoadFailed), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(&WebKitPageRequests::OnDownloadLoadChanged), this);
    // The context emits this signal for the downloads of all its views, so the handler has to sort
    // out its own.
    g_signal_connect(webkit_web_view_get_context(view), "download-started",
                     G_CALLBACK(&WebKitPageRequests::OnDownloadStarted), this);
}

WebKitPageRequests::~WebKitPageRequests()
{
    // The hook belongs to the signal of the class, not to this view, so disconnecting the view's
    // handlers would leave it in place with a dangling pointer.
    g_signal_remove_emission_hook(g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW), m_decidePolicyHook);
    g_signal_handlers_disconnect_by_data(m_view.get(), this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_context(m_view.get()), this);
    for (GSimpleAction* action : {m_openLink.get(), m_openOutside.get(), m_goBack.get(), m_goForward.get()})
        g_signal_handlers_disconnect_by_data(action, this);
    for (auto& [download, state] : m_downloads) {
        // Disconnected before the cancel, because cancelling makes the engine report a failure and
        // a finish, which would reach an object being destroyed.
        g_signal_handlers_disconnect_by_data(download, this);
        webkit_download_cancel(download);
        if (!state.partial.empty()) {
            std::error_code ignored;
            fs::remove(state.partial, ignored);
        }
    }
}

void WebKitPageRequests::Later(std::function<void(WebKitPageRequests&)> action)
{
    // Holding only a weak pointer, the queued call does not prolong the object's life; when the
    // lock fails the action is dropped without a word.
    wxTheApp->CallAfter([self = std::weak_ptr(m_self), action = std::move(action)] {
        if (const auto requests = self.lock())
            action(**requests);
    });
}

GtkWidget* WebKitPageRequests::OnCreate(WebKitWebView* /*view*/, WebKitNavigationAction* action, gpointer self)
{
    // The address and the gesture are copied out here, since the navigation action is the engine's
    // and the decision is made later.
    const std::string uri = Text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    const bool isUserGesture = webkit_navigation_action_is_user_gesture(action);
    static_cast<WebKitPageRequests*>(self)->Later(
        [uri, isUserGesture](WebKitPageRequests& requests) { requests.OpenNewWindow(uri, isUserGesture); });
    // No window: the page is shown here or elsewhere by the rules above.
    return nullptr;
}

// A window asked for by a script without a click or key is reported and goes nowhere; one the user
// asked for is treated like a link chosen from the menu.
void WebKitPageRequests::OpenNewWindow(const std::string& uri, bool isUserGesture)
{
    if (!isUserGesture) {
        m_client.PopupBlocked(uri);
        return;
    }
    OpenLink(uri);
}

// Decides between this view and the default browser by the client's idea of the site. New windows
// and the menu's open command both come through here, so the rule is the same for both.
void WebKitPageRequests::OpenLink(const std::string& uri)
{
    if (m_client.IsInSite(uri))
        m_client.OpenInView(uri);
    else
        OpenInDefaultBrowser(wxString::FromUTF8(uri));
}

gboolean WebKitPageRequests::OnDecidePolicyEmission(GSignalInvocationHint* /*hint*/, guint count, const GValue* values,
                                                    gpointer self)
{
    // The hook sees the decisions of every web view in the program, so those of other views are
    // passed over. The values are the signal's arguments: the view, the decision and its type.
    // Returning TRUE keeps the hook installed; FALSE would remove it after one emission.
    if (count < 3 || g_value_get_object(&values[0]) != static_cast<WebKitPageRequests*>(self)->m_view.get())
        return TRUE;
    if (static_cast<WebKitPolicyDecisionType>(g_value_get_enum(&values[2])) ==
        WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        webkit_policy_decision_use(WEBKIT_POLICY_DECISION(g_value_get_object(&values[1])));
    return TRUE;
}

// Sorts the answers to requests: what the engine can show and is no attachment goes on undecided,
// an attachment is noted and left to the engine, and a type it cannot show is noted and turned
// into a download. Other kinds of decision are not touched.
gboolean WebKitPageRequests::OnDecidePolicy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer self)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    auto* const responseDecision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIResponse* const response = webkit_response_policy_decision_get_response(responseDecision);
    const bool shown = webkit_response_policy_decision_is_mime_type_supported(responseDecision);
    // The engine saves attachments by itself; what it cannot show is saved
    // instead of dropped.
    if (shown && !IsAttachment(response))
        return FALSE;
    // In a view that merely followed another, a file is neither shown nor saved. Ignoring the
    // answer avoids a second copy of the same download.
    if (static_cast<WebKitPageRequests*>(self)->m_loadFollowed) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Noted before the engine interrupts the load, because OnDownloadLoadFailed compares the
    // failed address with this one to know that a download is coming.
    static_cast<WebKitPageRequests*>(self)->m_downloadDecidedFor = Text(webkit_uri_response_get_uri(response));
    if (shown)
        return FALSE;
    webkit_policy_decision_download(decision);
    return TRUE;
}

// Counted as the engine commits them, so that a dialog is told to belong to a
// new document however late the view hears of the commit.
void WebKitPageRequests::OnLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer self)
{
    if (event == WEBKIT_LOAD_COMMITTED)
        ++static_cast<WebKitPageRequests*>(self)->m_documents;
}

gboolean WebKitPageRequests::OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self)
{
    ScriptDialogRequest request;
    request.kind = KindOf(dialog);
    request.message = wxString::FromUTF8(Text(webkit_script_dialog_get_message(dialog)));
    if (request.kind == ScriptDialogKind::Prompt)
        request.defaultText = wxString::FromUTF8(Text(webkit_script_dialog_prompt_get_default_text(dialog)));
    request.pageUri = Text(webkit_web_view_get_uri(view));
    // The number of pages committed so far. A client can compare it with an earlier request's
    // number to see whether both dialogs came from the same document.
    request.document = static_cast<WebKitPageRequests*>(self)->m_documents;
    // Shared because a std::function must be copyable. Once this handler has returned, the
    // callback alone keeps the dialog open, and dropping it unanswered closes the dialog as
    // cancelled.
    auto pending = std::make_shared<PendingScriptDialog>(dialog);
    static_cast<WebKitPageRequests*>(self)->m_client.AskScriptDialog(
        request, [pending](const ScriptDialogAnswer& answer) mutable {
            pending->Answer(answer);
            // Lets go of the dialog at once, so that the page continues even if the client keeps
            // the callback. The callback may be called only once, as pending is empty afterwards.
            pending.reset();
        });
    return TRUE;
}

gboolean WebKitPageRequests::OnAuthenticate(WebKitWebView* /*view*/, WebKitAuthenticationRequest* request,
                                            gpointer self)
{
    LoginRequest login;
    login.host = Text(webkit_authentication_request_get_host(request));
    // A port of 0 is left out. With port 8080 the host example.com is shown as example.com:8080.
    if (const guint port = webkit_authentication_request_get_port(request))
        login.host += ":" + std::to_string(port);
    login.realm = wxString::FromUTF8(Text(webkit_authentication_request_get_realm(request)));
    login.isRetry = webkit_authentication_request_is_retry(request);
    auto pending = std::make_shared<PendingLogin>(request);
    static_cast<WebKitPageRequests*>(self)->m_client.AskLogin(
        login, [pending](const std::optional<Login>& answer) { pending->Answer(answer); });
    // TRUE tells the engine that the request is taken care of, so it waits until PendingLogin
    // authenticates or cancels.
    return TRUE;
}

GObjectRef<GSimpleAction> WebKitPageRequests::MakeMenuAction(const char* name)
{
    // Each action takes a string, the link's address. Back and forward get an empty one, because
    // the parameter has to match the declared type.
    GObjectRef<GSimpleAction> action(g_simple_action_new(name, G_VARIANT_TYPE_STRING));
    g_signal_connect(action.get(), "activate", G_CALLBACK(&WebKitPageRequests::OnMenuAction), this);
    return action;
}

gboolean WebKitPageRequests::OnContextMenu(WebKitWebView* /*view*/, WebKitContextMenu* menu, GdkEvent* /*event*/,
                                           WebKitHitTestResult* hit, gpointer self)
{
    // The engine's own items are cleared and the menu is built anew for what lies under the
    // pointer. Returning FALSE lets the engine show it; TRUE would suppress it.
    webkit_context_menu_remove_all(menu);
    static_cast<WebKitPageRequests*>(self)->AppendMenuItems(menu, hit);
    return FALSE;
}

void WebKitPageRequests::AppendMenuItems(WebKitContextMenu* menu, WebKitHitTestResult* hit)
{
    const auto append = [menu](WebKitContextMenuItem* item) { webkit_context_menu_append(menu, item); };
    using res::TextId;
    // Stock items are carried out by the engine under the program's label, while command items
    // activate one of our actions and come back through OnMenuAction.
    const auto stock = [](WebKitContextMenuAction action, TextId label) {
        return webkit_context_menu_item_new_from_stock_action_with_label(action, res::Utf8Text(label).c_str());
    };
    const auto command = [](GSimpleAction* action, TextId label, const std::string& uri) {
        return webkit_context_menu_item_new_from_gaction(G_ACTION(action), res::Utf8Text(label).c_str(),
                                                         g_variant_new_string(uri.c_str()));
    };
    if (webkit_hit_test_result_context_is_link(hit)) {
        const std::string link = Text(webkit_hit_test_result_get_link_uri(hit));
        append(command(m_openLink.get(), TextId::OpenLink, link));
        append(command(m_openOutside.get(), TextId::OpenLinkOutside, link));
        append(stock(WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, TextId::CopyLinkAddress));
        append(stock(WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, TextId::SaveLink));
        append(webkit_context_menu_item_new_separator());
    }
    // The actions live as long as this object while the history changes, so their state is set
    // anew for each menu. A disabled action leaves its item in the menu, greyed out.
    g_simple_action_set_enabled(m_goBack.get(), webkit_web_view_can_go_back(m_view.get()));
    g_simple_action_set_enabled(m_goForward.get(), webkit_web_view_can_go_forward(m_view.get()));
    append(command(m_goBack.get(), TextId::GoBack, {}));
    append(command(m_goForward.get(), TextId::GoForward, {}));
    append(stock(WEBKIT_CONTEXT_MENU_ACTION_RELOAD, TextId::Reload));
    const bool selection = webkit_hit_test_result_context_is_selection(hit);
    const bool editable = webkit_hit_test_result_context_is_editable(hit);
    // The separator is added only when at least one item follows it. In an editable field with
    // selected text both Copy and Paste appear.
    if (selection || editable)
        append(webkit_context_menu_item_new_separator());
    if (selection)
        append(stock(WEBKIT_CONTEXT_MENU_ACTION_COPY, TextId::Copy));
    if (editable)
        append(stock(WEBKIT_CONTEXT_MENU_ACTION_PASTE, TextId::Paste));
}

gboolean WebKitPageRequests::OnButtonPress(GtkWidget* /*view*/, GdkEventButton* event, gpointer self)
{
    // X numbers them 8 and 9.
    constexpr guint kBackButton = 8;
    constexpr guint kForwardButton = 9;
    // GDK sends an extra event of another type for a double click. Checking the type makes two
    // quick presses count as two steps, not three.
    if (event->type != GDK_BUTTON_PRESS || (event->button != kBackButton && event->button != kForwardButton))
        return FALSE;
    const bool back = event->button == kBackButton;
    static_cast<WebKitPageRequests*>(self)->Later([back](WebKitPageRequests& requests) {
        if (back)
            requests.m_client.GoBack();
        else
            requests.m_client.GoForward();
    });
    return TRUE;
}

gboolean WebKitPageRequests::OnKeyPress(GtkWidget* /*view*/, GdkEventKey* event, gpointer self)
{
    // The mask drops Caps Lock, Num Lock and the mouse buttons from the state. The comparison is
    // exact, so Ctrl+Alt+Left or Shift+Alt+Left still goes to the page.
    if ((event->state & gtk_accelerator_get_default_mod_mask()) != GDK_MOD1_MASK)
        return FALSE;
    // Set by every case that does not return, so it is not null when the deferred call uses it.
    // The keypad's keys have their own values and are listed beside the others.
    void (PageRequestClient::*step)() = nullptr;
    switch (event->keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        step = &PageRequestClient::GoBack;
        break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        step = &PageRequestClient::GoForward;
        break;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
        step = &PageRequestClient::GoHome;
        break;
    default:
        return FALSE;
    }
    static_cast<WebKitPageRequests*>(self)->Later(
        [step](WebKitPageRequests& requests) { (requests.m_client.*step)(); });
    return TRUE;
}

void WebKitPageRequests::OnMenuAction(GSimpleAction* action, GVariant* parameter, gpointer self)
{
    const std::string uri = parameter ? g_variant_get_string(parameter, nullptr) : "";
    // The action is captured as a plain pointer and only compared. It is one of the four that the
    // object itself holds, so if the object still exists, so does the action.
    static_cast<WebKitPageRequests*>(self)->Later([action, uri](WebKitPageRequests& requests) {
        if (action == requests.m_openLink.get())
            requests.OpenLink(uri);
        else if (action == requests.m_openOutside.get())
            OpenInDefaultBrowser(wxString::FromUTF8(uri));
        else if (action == requests.m_goBack.get())
            requests.m_client.GoBack();
        else if (action == requests.m_goForward.get())
            requests.m_client.GoForward();
    });
}

gboolean WebKitPageRequests::OnDownloadLoadFailed(WebKitWebView* /*view*/, WebKitLoadEvent /*event*/, gchar* uri,
                                                  GError* error, gpointer self)
{
    // Marks a load as about to become a download, so that TakeLostDownloads can rescue it if the
    // network process ends in between. An address whose download has just started, or which the
    // program has fetched itself, is not marked again.
    auto& requests = *static_cast<WebKitPageRequests*>(self);
    // The engine also ends loads with this error when its network process
    // goes while a page's answer is being decided on: only an answer that
    // was to be saved becomes a download.
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) &&
        Text(uri) == requests.m_downloadDecidedFor && Text(uri) != requests.m_lastDownloadStarted &&
        Text(uri) != requests.m_fetchedItself)
        requests.m_becomingDownload = Text(uri);
    // Only observes: FALSE passes the failure on to the other handlers.
    return FALSE;
}

void WebKitPageRequests::OnDownloadLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer self)
{
    auto& requests = *static_cast<WebKitPageRequests*>(self);
    if (event == WEBKIT_LOAD_STARTED) {
        // A new load shows that the one before is over, so a download still expected from it is no
        // longer waited for.
        requests.m_becomingDownload.reset();
        requests.m_loadFollowed = requests.m_client.LoadsFollowedPage();
    }
}

void WebKitPageRequests::OnDownloadStarted(WebKitWebContext* /*context*/, WebKitDownload* download, gpointer self)
{
    auto& requests = *static_cast<WebKitPageRequests*>(self);
    // Every browser shares the context; each takes its own downloads.
    if (webkit_download_get_web_view(download) != requests.m_view.get())
        return;
    requests.m_lastDownloadStarted = Text(webkit_uri_request_get_uri(webkit_download_get_request(download)));
    // From here on the entry in m_downloads stands for this download, so the expectation is
    // settled.
    if (requests.m_becomingDownload == requests.m_lastDownloadStarted)
        requests.m_becomingDownload.reset();
    DownloadState state;
    // This reference keeps the download alive until EndDownload or TakeLostDownloads drops the
    // entry.
    state.download = Referenced(download);
    requests.m_downloads.emplace(download, std::move(state));
    g_signal_connect(download, "decide-destination", G_CALLBACK(&WebKitPageRequests::OnDecideDestination), self);
    g_signal_connect(download, "notify::estimated-progress", G_CALLBACK(&WebKitPageRequests::OnDownloadProgress), self);
    g_signal_connect(download, "failed", G_CALLBACK(&WebKitPageRequests::OnDownloadFailed), self);
    g_signal_connect(download, "finished", G_CALLBACK(&WebKitPageRequests::OnDownloadFinished), self);
}

// Chooses the final name and folder but lets the engine write to a fresh partial file in that
// folder. The final name is taken only in OnDownloadFinished, so an incomplete download does not
// appear under it.
gboolean WebKitPageRequests::OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer self)
{
    auto& requests = *static_cast<WebKitPageRequests*>(self);
    DownloadState& state = requests.m_downloads.at(download);
    state.name = SafeFileName(Text(suggested));
    state.folder = DownloadFolder();
    std::error_code error;
    fs::create_directories(state.folder, error);
    std::string partial = (state.folder / kPartialPattern).string();
    // mkstemps creates the file and writes the chosen characters into the string itself, so
    // partial names the real file afterwards. It is skipped when the folder could not be made.
    const int file = error ? -1 : mkstemps(partial.data(), kPartialSuffixLength);
    if (file < 0) {
        // The engine reports a cancelled download as failed, so the user hears of it through
        // OnDownloadFailed, with the name set above.
        webkit_download_cancel(download);
        return TRUE;
    }
    // Only the reserved name is needed; the engine opens the file by itself.
    close(file);
    state.partial = partial;
    const std::unique_ptr<gchar, decltype(&g_free)> uri(g_filename_to_uri(partial.c_str(), nullptr, nullptr), &g_free);
    // The empty file just made is the download's own.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
    return TRUE;
}

void WebKitPageRequests::OnDownloadProgress(WebKitDownload* download, GParamSpec* /*property*/, gpointer self)
{
    auto& requests = *static_cast<WebKitPageRequests*>(self);
    // The entry must exist: the handlers are disconnected wherever entries are removed, so no
    // signal arrives without one.
    DownloadState& state = requests.m_downloads.at(download);
    // Without a decided destination there is no name yet under which to show progress.
    if (state.name.empty())
        return;
    WebKitURIResponse* const response = webkit_download_get_response(download);
    std::optional<int> percent;
    // Without a known length the percentage stays empty, which tells the client that the size is
    // unknown.
    if (response && webkit_uri_response_get_content_length(response) > 0)
        percent = static_cast<int>(webkit_download_get_estimated_progress(download) * 100);
    // Progress of 0.421 and then 0.428 both give 42, and the second is not reported. With an
    // unknown size every notice is passed on, so the client still sees that the download is
    // moving.
    if (percent == state.shownPercent && percent)
        return;
    state.shownPercent = percent;
    requests.m_client.DownloadProgress(state.name, percent);
}

void WebKitPageRequests::OnDownloadFailed(WebKitDownload* download, GError* /*error*/, gpointer self)
{
    auto& requests = *static_cast<WebKitPageRequests*>(self);
    DownloadState& state = requests.m_downloads.at(download);
    // The entry stays, since the finish that follows still looks it up; the mark keeps that finish
    // from reporting a saved file.
    state.failed = true;
    if (!state.partial.empty()) {
        std::error_code ignored;
        fs::remove(state.partial, ignored);
    }
    // A failure before the destination was decided has no name, so the one SafeFileName gives for
    // an empty suggestion is used.
    requests.m_client.DownloadFailed(state.name.empty() ? SafeFileName({}) : state.name);
}

void WebKitPageRequests::OnDownloadFinished(WebKitDownload* download, gpointer self)
{
    auto& requests = *static_cast<WebKitPageRequests*>(self);
    // Moved out of the map before the entry is erased. The local copy also holds the download's
    // reference until this handler returns, so the engine's object outlives the disconnecting.
    const DownloadState state = std::move(requests.m_downloads.at(download));
    requests.EndDownload(download);
    // A failure is followed by a finish: it has been reported already.
    if (state.failed)
        return;
    // The partial file gets its final name here. If that yields no path, the partial file is
    // removed and the download counts as failed, although all of it had arrived.
    if (const auto saved = MoveToFreeName(state.partial, state.folder, state.name)) {
        requests.m_client.DownloadSaved(*saved);
        return;
    }
    std::error_code ignored;
    fs::remove(state.partial, ignored);
    requests.m_client.DownloadFailed(state.name);
}

void WebKitPageRequests::EndDownload(WebKitDownload* download)
{
    // Disconnected first, because erasing the entry may drop the reference that keeps the download
    // alive.
    g_signal_handlers_disconnect_by_data(download, this);
    m_downloads.erase(download);
}

// Empties the table and returns the addresses to fetch again. Partial files are deleted, since the
// new fetch starts from the beginning.
std::vector<std::string> WebKitPageRequests::TakeLostDownloads()
{
    std::vector<std::string> lost;
    for (auto& [download, state] : m_downloads) {
        lost.push_back(Text(webkit_uri_request_get_uri(webkit_download_get_request(download))));
        // Gone with the process: the engine crashes when asked to cancel it.
        g_signal_handlers_disconnect_by_data(download, this);
        if (!state.partial.empty()) {
            std::error_code ignored;
            fs::remove(state.partial, ignored);
        }
    }
    m_downloads.clear();
    WebKitWebView* const view = m_view.get();
    WebKitWebResource* const main = webkit_web_view_get_main_resource(view);
    WebKitURIResponse* const response = main ? webkit_web_resource_get_response(main) : nullptr;
    // The engine may not yet have said that the page load became a download.
    if (!m_becomingDownload && webkit_web_view_is_loading(view) && response && IsAttachment(response))
        m_becomingDownload = Text(webkit_uri_response_get_uri(response));
    // A load may be both expected and already in the table; it is listed once, so that the file is
    // not fetched twice.
    if (m_becomingDownload && std::ranges::find(lost, *m_becomingDownload) == lost.end())
        lost.push_back(*m_becomingDownload);
    m_becomingDownload.reset();
    return lost;
}

void WebKitPageRequests::FetchLost(const std::string& uri, const ExtraCertificate* trusted,
                                   std::function<void(const LostLoadResult&)> done)
{
    // The number identifies the fetch in the map, as the same address may be fetched more than
    // once at a time.
    const int id = ++m_lastLostLoad;
    WebKitWebView* const view = m_view.get();
    // The fetch names itself like the view does, so that a server choosing its answer by browser
    // sees the same one.
    const std::string userAgent = Text(webkit_settings_get_user_agent(webkit_web_view_get_settings(view)));
    auto finish = [this, id, done = std::move(done)](const LostLoadResult& result) {
        // The fetch that calls this is taken out of the map but stays alive until done has
        // returned, as the extracted node still owns it.
        const auto finished = m_lostLoads.extract(id);
        done(result);
    };
    m_lostLoads.emplace(id,
                        std::make_unique<LostLoadFetch>(uri, userAgent, trusted, DownloadFolder(), std::move(finish)));
}

// Picks up what the ended process left behind, in two parts: first the downloads, then the page.
// The page is loaded again directly when its answer had come or nothing was loading; when no
// answer came, the program fetches the address itself first, to learn whether it is a page or a
// file.
void WebKitPageRequests::ResumeAfterNetworkLoss(const ExtraCertificate* trusted, std::optional<std::string> lostLoad,
                                                std::function<void(const std::string& uri)> loadAgain)
{
    for (const std::string& download : TakeLostDownloads()) {
        // Remembered so that a failed load of the same address is not noted again as a coming
        // download. With several downloads the last address stays.
        m_fetchedItself = download;
        FetchLost(download, trusted, [this, download](const LostLoadResult& result) {
            switch (result.kind) {
            case LostLoadResult::Kind::Saved:
                return m_client.DownloadSaved(result.saved);
            case LostLoadResult::Kind::Failed:
                return m_client.DownloadFailed(result.name);
            case LostLoadResult::Kind::Unanswered:
                // Handed back to the engine, it might end the network process once more.
                return m_client.DownloadFailed(result.name.empty() ? SafeFileName({}) : result.name);
            case LostLoadResult::Kind::Page:
                // No name to fear: the engine's own download path takes it.
                webkit_web_view_download_uri(m_view.get(), download.c_str());
                return;
            }
        });
    }
    WebKitWebView* const view = m_view.get();
    WebKitWebResource* const main = webkit_web_view_get_main_resource(view);
    // True while a load runs whose main resource has no response yet, so it is not known what the
    // address would give.
    const bool unanswered = webkit_web_view_is_loading(view) && !(main && webkit_web_resource_get_response(main));
    // The caller's address wins, because the view may still name another page than the one being
    // loaded.
    const std::string uri = lostLoad ? *lostLoad : Text(webkit_web_view_get_uri(view));
    const bool web = uri.starts_with("https://") || uri.starts_with("http://");
    // An idle view on an https page ends here and is simply loaded again. So does an address that
    // is neither http nor https, which is not fetched by the program. A view without an address is
    // left as it is.
    if (!(lostLoad || unanswered) || !web) {
        if (!uri.empty())
            loadAgain(uri);
        return;
    }
    // The page's answer never came: it may be a file whose name ends the
    // network process.
    WebKitBackForwardListItem* const shown = webkit_back_forward_list_get_current_item(
        webkit_web_view_get_back_forward_list(view));
    // The history's current entry is the page last shown, not the one being loaded. It is empty
    // when the view has not shown a page yet.
    const std::string shownUri = shown ? Text(webkit_back_forward_list_item_get_uri(shown)) : std::string();
    // A page following sent this view to may be the other edition's file,
    // which is that view's to save: this one goes back to its page.
    if (m_loadFollowed && !shownUri.empty()) {
        loadAgain(shownUri);
        return;
    }
    // A page, or still no answer, sends the view to the address once more. A file that was saved
    // or failed is reported, and the view returns to the page it showed before.
    FetchLost(uri, trusted, [this, uri, shownUri, loadAgain = std::move(loadAgain)](const LostLoadResult& result) {
        switch (result.kind) {
        case LostLoadResult::Kind::Page:
        case LostLoadResult::Kind::Unanswered:
            return loadAgain(uri);
        case LostLoadResult::Kind::Saved:
            m_client.DownloadSaved(result.saved);
            break;
        case LostLoadResult::Kind::Failed:
            m_client.DownloadFailed(result.name);
            break;
        }
        // The load that became a file never ends by itself.
        if (shownUri.empty())
            webkit_web_view_stop_loading(m_view.get());
        else
            loadAgain(shownUri);
    });
}

} // namespace

// Gives null when the browser has no native view, so callers have to check the result. The client
// is kept by reference and must outlive the returned object.
std::unique_ptr<PageRequests> ConnectPageRequests(const ICoreWebView2& browser, PageRequestClient& client)
{
    WebKitWebView* const view = NativeWebViewOf(&browser);
    if (!view)
        return nullptr;
    return std::make_unique<WebKitPageRequests>(view, client);
}

fs::path DownloadFolder()
{
    // GLib returns null when the user's folders are not configured; then Downloads in the home
    // folder is used. The folder need not exist, as OnDecideDestination creates it.
    if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD))
        return folder;
    return fs::path(g_get_home_dir()) / "Downloads";
}

} // namespace platform
