/*
 * Hosts one edition's web page in a document view and connects the browser's events, the user's
 * commands and the page's questions to ViewHost. Start-up is a chain of callbacks: OnInitialUpdate
 * picks the edition, StartBrowser asks for an environment, that brings a controller, and
 * AttachBrowser wires the page up. Wherever the chain ends, the view has to be placed by that
 * step. Callbacks that can outlive the view hold m_self weakly and check it first, and members
 * that need the page test m_pWebView, which is empty until the chain has finished.
 */
#include "browser/TALVERNView.h"

#include "browser/FollowingReports.h"
#include "browser/PageDialogs.h"
#include "browser/ViewHost.h"
#include "platform/Framework.h"
#include "platform/MessageBox.h"
#include "platform/WebKitBrowser.h"
#include "res/CommandIds.h"
#include "res/Text.h"
#include "site/SiteTable.h"

#include <wx/app.h>
#include <wx/aui/tabmdi.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/print.h>

#include <chrono>

using platform::ComRef;
using platform::HResult;

namespace {

const wxString kCompositionFailed = "Attempting to create WebView using DComp Visual is not supported.\r\n"
                                    "DComp device creation failed.\r\n"
                                    "Current OS may not support DComp.\r\n"
                                    "Create with Windowless DComp Visual Failed";
const wxString kEnvironmentFailed = "Failed to create webview environment";
// Long enough for a print server on this machine or the network to list its
// printers.
constexpr std::chrono::seconds kPrinterSearchLimit{3};

// One key and the command it stands for; several keys may share a command.
struct ViewKey {
    int keyCode;
    int command;
};
constexpr ViewKey kViewKeys[] = {
    {'H', res::ID_NAV_HOME},    {WXK_NUMPAD8, res::ID_NAV_HOME},    {WXK_NUMPAD2, res::ID_NAV_BACK},
    {'F', res::ID_NAV_FORWARD}, {WXK_NUMPAD6, res::ID_NAV_FORWARD},
};

// `text` as a JavaScript string literal.
std::string JavaScriptString(const std::string& text)
{
    std::string literal = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            literal += "\\u00";
            literal += kHex[(c >> 4) & 0xf];
            literal += kHex[c & 0xf];
        } else {
            literal += c;
        }
    }
    // Line and paragraph separators end a line in older engines.
    for (const auto& [raw, escaped] : {std::pair{"\xe2\x80\xa8", "\\u2028"}, std::pair{"\xe2\x80\xa9", "\\u2029"}}) {
        // Each separator is three bytes long in UTF-8, hence the 3. The loop ends because the
        // escaped form does not contain the raw bytes.
        for (std::size_t at; (at = literal.find(raw)) != std::string::npos;)
            literal.replace(at, 3, escaped);
    }
    return literal + "\"";
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CTALVERNView, wxView);

wxBEGIN_EVENT_TABLE(CTALVERNView, wxView)
    EVT_MENU(res::ID_NAV_HOME, CTALVERNView::OnCommand)
    EVT_MENU(res::ID_NAV_BACK, CTALVERNView::OnCommand)
    EVT_MENU(res::ID_NAV_FORWARD, CTALVERNView::OnCommand)
    EVT_MENU(res::ID_NAV_RELOAD, CTALVERNView::OnCommand)
    EVT_MENU(res::ID_FILE_PRINT, CTALVERNView::OnFilePrint)
    EVT_UPDATE_UI(res::ID_NAV_BACK, CTALVERNView::OnUpdateHistoryCommand)
    EVT_UPDATE_UI(res::ID_NAV_FORWARD, CTALVERNView::OnUpdateHistoryCommand)
wxEND_EVENT_TABLE()

template <class... Args>
auto CTALVERNView::WhileAlive(HResult (CTALVERNView::*handler)(Args...))
{
    // The member function is called only while the view still exists; a later event is answered
    // with Ok. The shared object holds a pointer to the view, which is why the locked value is
    // dereferenced twice.
    return platform::MakeCallback<Args...>([self = std::weak_ptr(m_self), handler](Args... args) {
        const auto view = self.lock();
        return view ? ((*view)->*handler)(args...) : HResult::Ok;
    });
}

bool CTALVERNView::OnCreate(wxDocument* document, long flags)
{
    if (!wxView::OnCreate(document, flags))
        return false;
    // Without a frame there is nothing to show the view in, and creation is reported as failed.
    wxFrame* frame = ViewHost::Get().CreateChildFrame(document, this);
    if (!frame)
        return false;
    SetFrame(frame);
    m_window = new wxWindow(frame, wxID_ANY);
    m_window->Bind(wxEVT_SIZE, &CTALVERNView::OnSize, this);
    frame->Show();
    // Put off to the event loop, so that the framework has finished creating the document before
    // the edition and its title are chosen.
    CallAfter(&CTALVERNView::OnInitialUpdate);
    return true;
}

bool CTALVERNView::OnClose(bool deleteWindow)
{
    // When the framework refuses the close, the view must stay as it is, so nothing is taken down
    // before this check.
    if (!wxView::OnClose(deleteWindow))
        return false;
    // The host drops the view before its frame is destroyed, so that it is not left holding a view
    // that is going away.
    ViewHost::Get().ForgetView(*this);
    m_followingWorld.reset();
    Activate(false);
    if (deleteWindow && GetFrame()) {
        GetFrame()->Destroy();
        SetFrame(nullptr);
    }
    return true;
}

void CTALVERNView::OnInitialUpdate()
{
    site::PairingState& pairing = ViewHost::Get().Pairing();
    wxString title;
    // The flag is shared through the pairing state and used up here: the first view becomes the
    // Korean edition, and views made while it is cleared become the US one.
    if (pairing.m_bFirstView) {
        pairing.m_bFirstView = false;
        m_nRegion = site::RegionKr;
        title = res::Text(res::TextId::KrViewTitle);
    } else {
        m_nRegion = site::RegionUs;
        title = "Talvern";
    }
    // Every frame of the document shows the new title, and it stays: the
    // framework's own naming of a new document has already run.
    GetDocument()->SetTitle(title);
    GetDocument()->OnChangeFilename(true);
    // Told only now, when m_nRegion has its value.
    ViewHost::Get().ViewChoseEdition(*this);
    // The browser first: placing a further view beside the first splits the
    // tab groups, which would hold up the start of its page by as long. The
    // view is placed once its browser is there, or once none is coming.
    if (!StartBrowser())
        ViewHost::Get().PlaceView(*this);
}

// True means that the environment was requested and a callback will follow, which then has to
// place the view. On false no callback is expected, and the caller places the view itself.
bool CTALVERNView::StartBrowser()
{
    // Closes and releases an earlier browser first, so that a second start does not leave two of
    // them in the same window.
    if (m_pController) {
        m_pController->Close();
        m_pController.Reset();
        m_pWebView.Reset();
    }
    m_pEnvironment.Reset();
    m_pCompositionDevice.Reset();

    // A missing entry point and a failing device creation are treated alike: one message, and no
    // browser.
    const platform::DCompositionCreateDevice2Fn createDevice = platform::FindDCompositionCreateDevice2();
    if (!createDevice || platform::Failed(createDevice(nullptr, &m_pCompositionDevice))) {
        platform::ShowMessageBox(kCompositionFailed);
        return false;
    }

    auto options = platform::MakeRef<platform::ICoreWebView2EnvironmentOptions>();
    options->put_TargetCompatibleBrowserVersion(u"97.0.1072.54");
    options->put_AllowSingleSignOnUsingOSPrimaryAccount(false);
    const HResult result = platform::CreateCoreWebView2EnvironmentWithOptions(
        nullptr, nullptr, options.Get(), WhileAlive(&CTALVERNView::OnEnvironmentCreated));
    // FileNotFound is the one failure passed over without a message here; it still makes the
    // function return false.
    if (platform::Failed(result) && result != HResult::FileNotFound)
        platform::ShowMessageBox(kEnvironmentFailed);
    return platform::Succeeded(result);
}

HResult CTALVERNView::OnEnvironmentCreated(HResult, platform::ICoreWebView2Environment* environment)
{
    // A failed creation that brings no environment ends the chain here.
    if (!environment) {
        // OnInitialUpdate left the placing to this chain, so a step that ends it early must do it,
        // or the view would remain unplaced.
        ViewHost::Get().PlaceView(*this);
        return HResult::Ok;
    }
    m_pEnvironment = ComRef(environment);

    // A controller that arrives after this view is gone is closed at once.
    auto onController = platform::MakeCallback<HResult, platform::ICoreWebView2Controller*>(
        [self = std::weak_ptr(m_self)](HResult result, platform::ICoreWebView2Controller* controller) {
            if (const auto view = self.lock())
                return (*view)->OnControllerCreated(result, controller);
            if (controller)
                controller->Close();
            return HResult::Ok;
        });
    // A request refused outright ends the chain too, so the view is placed here instead of in
    // OnControllerCreated.
    const HResult result = m_pEnvironment->CreateCoreWebView2Controller(m_window, std::move(onController));
    if (platform::Failed(result))
        ViewHost::Get().PlaceView(*this);
    return result;
}

HResult CTALVERNView::OnControllerCreated(HResult result, platform::ICoreWebView2Controller* controller)
{
    // AttachBrowser may return early without a usable browser; the view is placed after it in
    // either case.
    AttachBrowser(result, controller);
    ViewHost::Get().PlaceView(*this);
    return HResult::Ok;
}

// Builds what depends on the page in order: the controller first, then the web view obtained from
// it, then the helpers that are given that web view. A failure at either of the first two leaves
// the view without a page, and the other members cope with that.
void CTALVERNView::AttachBrowser(HResult result, platform::ICoreWebView2Controller* controller)
{
    if (result != HResult::Ok || !controller)
        return;
    m_pController = ComRef(controller);
    m_pController->get_CoreWebView2(&m_pWebView);
    if (!m_pWebView)
        return;
    // Has to be in the list before ResizeBrowser runs below, which looks for it there to set its
    // bounds.
    m_components.push_back(std::make_unique<ViewComponent>(*this, m_pCompositionDevice));
    // Waking the idle loop lets idle-time handlers run after the page's status has changed, even
    // when no other event is due.
    m_pageStatus = std::make_unique<platform::PageStatus>(m_pWebView.Get(), [] { wxWakeUpIdle(); });
    m_scroller = std::make_unique<platform::PageScroller>(m_pWebView.Get(),
                                                          [self = std::weak_ptr(m_self)](std::string place) {
                                                              if (const auto view = self.lock())
                                                                  ViewHost::Get().PageScrolled(**view, place);
                                                          });
    m_pWebView->Navigate(ViewHost::Get().FirstPageFor(*this));
    // The token is not kept, as the handlers are not unregistered here; WhileAlive makes them do
    // nothing once the view is gone.
    platform::EventRegistrationToken token;
    m_pWebView->add_NavigationCompleted(WhileAlive(&CTALVERNView::OnNavigationCompleted), &token);
    m_pWebView->add_NavigationEvent(WhileAlive(&CTALVERNView::OnNavigationEvent), &token);
    m_followingWorld = std::make_unique<platform::ScriptWorld>(m_pWebView.Get(), "talvern-following");
    // The window may have had its size events before there was a component to resize, so the size
    // is applied once by hand.
    ResizeBrowser();
    m_pageRequests = platform::ConnectPageRequests(*m_pWebView, *this);
    platform::WatchBrowserFocus(*m_window, [self = std::weak_ptr(m_self)] {
        if (const auto view = self.lock())
            (*view)->OnBrowserFocus();
    });
}

// In a split layout a click into the other group's page does not reach the
// framework: make this view's document the active one, and leave the focus
// in the page so that typing goes on.
void CTALVERNView::OnBrowserFocus()
{
    auto* frame = wxDynamicCast(GetFrame(), wxFrame);
    // Already being the current view ends this at once, which also covers the focus event that
    // giving the focus back below may cause.
    if (!frame || GetDocumentManager()->GetCurrentView() == this)
        return;
    // Read before the frame is raised and the view activated, since both can move the focus.
    wxWindow* focus = wxWindow::FindFocus();
    frame->Raise();
    Activate(true);
    // The focus is given back only if it was inside this view; any other window's focus is left
    // alone.
    if (focus && Contains(focus))
        focus->SetFocus();
}

HResult CTALVERNView::OnNavigationCompleted(platform::ICoreWebView2* sender,
                                            platform::ICoreWebView2NavigationCompletedEventArgs* args)
{
    m_loading = false;
    // A superseded navigation ends in the one that took its place.
    if (site::NavigationOutcome outcome = OutcomeOf(args); outcome.kind != site::CompletionKind::Superseded)
        m_lastOutcome = std::move(outcome);
    // The host is told of superseded navigations as well, and only after this view's own loading
    // flag and outcome are up to date.
    ViewHost::Get().MirrorNavigation(*this, sender, args);
    return HResult::Ok;
}

HResult CTALVERNView::OnNavigationEvent(platform::ICoreWebView2*, const platform::NavigationEvent* event)
{
    if (!event)
        return HResult::Ok;
    // The facts follow the page: a commit empties them, so those of the old page are not taken for
    // the new one's, and PageRead fills them in. Other kinds leave them untouched.
    if (event->kind == platform::NavigationEvent::Kind::Starting)
        m_loading = true;
    else if (event->kind == platform::NavigationEvent::Kind::Committed)
        m_pageFacts = {};
    else if (event->kind == platform::NavigationEvent::Kind::PageRead)
        m_pageFacts = event->facts;
    ViewHost::Get().FollowNavigationEvent(*this, *event);
    return HResult::Ok;
}

// Empty while there is no browser.
std::u16string CTALVERNView::CurrentUrl() const
{
    std::u16string url;
    if (m_pWebView)
        m_pWebView->get_Source(&url);
    return url;
}

// Moves the page without reporting a user command to the host, unlike OpenPage.
void CTALVERNView::Navigate(std::u16string_view url) const
{
    if (m_pWebView)
        m_pWebView->Navigate(url);
}

// A fragment is the browser's own move; a route is the page's, so its own
// listeners see it as they see Back and Forward. The page has no state of
// its own for a route it has not been to: the entry gets none, and the
// page's router writes its own for it as it takes the popstate.
void CTALVERNView::MoveWithinDocument(std::u16string_view url, bool addsEntry)
{
    std::u16string current;
    if (!m_pWebView || platform::Failed(m_pWebView->get_Source(&current)))
        return;
    // Cuts the address at its fragment: "/a#x" and "/a#y" both give "/a" and count as one
    // document. Without a "#", find returns npos and the whole address is kept.
    const auto document = [](std::u16string_view address) { return address.substr(0, address.find(u'#')); };
    // Without the script world a route cannot be set from a script, so an ordinary navigation
    // takes its place.
    if (document(current) == document(url) || !m_followingWorld) {
        m_pWebView->Navigate(url);
        return;
    }
    // The converter works on bytes, so the length is given as two for each UTF-16 unit.
    const wxString address(reinterpret_cast<const char*>(url.data()), wxMBConvUTF16(), url.size() * sizeof(char16_t));
    const std::string route = JavaScriptString(address.utf8_string());
    // For the route "/b" with a new entry the script begins history.pushState(null, '', "/b"). The
    // route goes in as an escaped literal, so a quote or backslash in the address cannot end the
    // string early. The closing 0 is the value the script evaluates to.
    m_followingWorld->Evaluate(std::string("history.") + (addsEntry ? "pushState" : "replaceState") + "(null, '', " +
                                   route + "); dispatchEvent(new PopStateEvent('popstate', {state: null})); 0",
                               [](std::optional<std::string>) {});
}

// Moves only when the entry at that offset exists and holds the expected address. On a mismatch it
// returns false with the history untouched, so the caller can reach the page another way.
bool CTALVERNView::GoThroughHistoryTo(int offset, std::u16string_view url)
{
    std::u16string entry;
    if (!m_pWebView || platform::Failed(m_pWebView->get_HistoryEntrySource(offset, &entry)) ||
        site::UrlsDiffer(entry, url))
        return false;
    return platform::Succeeded(m_pWebView->GoThroughHistory(offset));
}

void CTALVERNView::OnSize(wxSizeEvent& event)
{
    // Lets the event go on to other handlers, which a bound handler would otherwise stop.
    event.Skip();
    ResizeBrowser();
}

void CTALVERNView::ResizeBrowser()
{
    // Gives the whole client area to the first ViewComponent and stops there. Before a browser is
    // attached the list is empty and nothing happens.
    const wxSize client = m_window->GetClientSize();
    for (const auto& component : m_components) {
        if (auto* viewComponent = dynamic_cast<ViewComponent*>(component.get())) {
            viewComponent->m_bounds = {0, 0, client.x, client.y};
            viewComponent->ApplyBounds();
            return;
        }
    }
}

void CTALVERNView::OnGoHome()
{
    // The host hears of the user's command before the browser starts to move, so the navigation
    // events that follow come after it. The Back, Forward, Reload and OpenPage functions keep the
    // same order.
    ViewHost::Get().UserCommandIn(*this);
    if (m_pWebView)
        m_pWebView->Navigate(ViewHost::Get().Site().HomeUrlFor(m_nRegion));
}

void CTALVERNView::OnGoBack()
{
    ViewHost::Get().UserCommandIn(*this);
    if (m_pWebView)
        m_pWebView->GoBack();
}

void CTALVERNView::OnGoForward()
{
    ViewHost::Get().UserCommandIn(*this);
    if (m_pWebView)
        m_pWebView->GoForward();
}

void CTALVERNView::OnReload()
{
    ViewHost::Get().UserCommandIn(*this);
    if (m_pWebView)
        m_pWebView->Reload();
}

// For an address the user chose: reported to the host as a command, then loaded.
void CTALVERNView::OpenPage(std::u16string_view url)
{
    ViewHost::Get().UserCommandIn(*this);
    if (m_pWebView)
        m_pWebView->Navigate(url);
}

platform::PageActivity CTALVERNView::Activity() const
{
    // Before the browser is attached there is no status to ask, and a default activity is
    // returned.
    return m_pageStatus ? m_pageStatus->Activity() : platform::PageActivity{};
}

void CTALVERNView::ScrollTo(const std::string& place)
{
    if (m_scroller)
        m_scroller->ScrollTo(place);
}

void CTALVERNView::FocusBrowser()
{
    // The first child window gets the focus and the loop ends; the view's own window takes it only
    // when it has no child.
    for (wxWindow* child : m_window->GetChildren()) {
        child->SetFocus();
        return;
    }
    m_window->SetFocus();
}

// Home always goes somewhere; Back and Forward only where there is history.
void CTALVERNView::OnUpdateHistoryCommand(wxUpdateUIEvent& event)
{
    // Stays false without a browser, which disables both commands. The event table routes just
    // Back and Forward here, so the else branch is Forward.
    bool can = false;
    if (m_pWebView) {
        if (event.GetId() == res::ID_NAV_BACK)
            m_pWebView->get_CanGoBack(&can);
        else
            m_pWebView->get_CanGoForward(&can);
    }
    event.Enable(can);
}

// Matches by key code alone and runs the command directly instead of posting it: the 2 of the
// number pad gives ID_NAV_BACK and so OnGoBack. True tells the caller that the key has been used.
bool CTALVERNView::PreTranslateKeyDown(const wxKeyEvent& key)
{
    for (const ViewKey& viewKey : kViewKeys) {
        if (viewKey.keyCode == key.GetKeyCode()) {
            wxCommandEvent command(wxEVT_MENU, viewKey.command);
            OnCommand(command);
            return true;
        }
    }
    return false;
}

bool CTALVERNView::Contains(const wxWindow* window) const
{
    // Walks up through the parents starting with the window itself, so m_window contains itself; a
    // null window gives false.
    for (; window; window = window->GetParent()) {
        if (window == m_window)
            return true;
    }
    return false;
}

// The framework's print path without a print dialog; the view draws nothing.
// With no printer to print on, the framework's message says so at once.
void CTALVERNView::OnFilePrint(wxCommandEvent&)
{
    // Owned here, since the printer is only lent the printout.
    const std::unique_ptr<wxPrintout> printout(OnCreatePrintout());
    wxPrinter printer;
    // The printer check comes first, and Print is not tried when it fails. Print can also return
    // false because the user cancelled, so only wxPRINTER_ERROR counts as a failure.
    const bool failed = !platform::IsPrinterAvailable(kPrinterSearchLimit) ||
                        (!printer.Print(GetFrame(), printout.get(), false) &&
                         wxPrinter::GetLastError() == wxPRINTER_ERROR);
    if (failed)
        printer.ReportError(GetFrame(), printout.get(),
                            _("There was a problem printing.\nPerhaps your current printer is not set correctly?"));
}

void CTALVERNView::OnCommand(wxCommandEvent& event)
{
    // Shared by the menu and the view keys; an id that is not listed is ignored.
    switch (event.GetId()) {
    case res::ID_NAV_HOME:
        return OnGoHome();
    case res::ID_NAV_BACK:
        return OnGoBack();
    case res::ID_NAV_FORWARD:
        return OnGoForward();
    case res::ID_NAV_RELOAD:
        return OnReload();
    }
}

void CTALVERNView::ShowInFront()
{
    // A frame of another kind, or none after the close, is left alone.
    if (auto* frame = dynamic_cast<wxAuiMDIChildFrame*>(GetFrame()))
        frame->Activate();
}

bool CTALVERNView::IsInSite(const std::string& uri) const
{
    return ViewHost::Get().Site().IsInSite(site::Utf16FromAscii(uri));
}

void CTALVERNView::OpenInView(const std::string& uri)
{
    // Loaded without UserCommandIn, so the host is not told of a user command.
    if (m_pWebView)
        m_pWebView->Navigate(site::Utf16FromAscii(uri));
}

bool CTALVERNView::LoadsFollowedPage() const
{
    return site::LoadsFollowedPage(ViewHost::Get().Pairing(), *this);
}

void CTALVERNView::PopupBlocked(const std::string& uri)
{
    ViewHost::Get().ShowStatus(res::Text(res::TextId::PopupBlocked) + wxString::FromUTF8(uri));
}

void CTALVERNView::ResumeAfterNetworkLoss(const platform::ExtraCertificate* trusted)
{
    if (!m_pageRequests || !m_pWebView)
        return;
    // The lost load is taken from the web view and passed on with a callback for loading it again.
    // That callback may run later, so it checks anew that both the view and its browser are still
    // there.
    m_pageRequests->ResumeAfterNetworkLoss(trusted, platform::TakeLoadLostWithNetwork(*m_pWebView),
                                           [self = std::weak_ptr(m_self)](const std::string& uri) {
                                               const auto view = self.lock();
                                               if (view && (*view)->m_pWebView)
                                                   platform::LoadAgainUnreported(*(*view)->m_pWebView, uri);
                                           });
}

void CTALVERNView::DownloadProgress(const std::string& name, std::optional<int> percent)
{
    wxString text = res::Text(res::TextId::Downloading) + wxString::FromUTF8(name);
    // The number is added only when progress is known; 40 gives " (40%)" after the name.
    if (percent)
        text += wxString::Format(" (%d%%)", *percent);
    ViewHost::Get().ShowStatus(text);
}

void CTALVERNView::DownloadSaved(const std::filesystem::path& file)
{
    ViewHost::Get().ShowStatus(res::Text(res::TextId::DownloadSaved) + wxString::FromUTF8(file.string()));
}

void CTALVERNView::DownloadFailed(const std::string& name)
{
    ViewHost::Get().ShowStatus(res::Text(res::TextId::DownloadFailed) + wxString::FromUTF8(name));
}

PageAsker CTALVERNView::AskerFor(const std::string& host) const
{
    return {m_nRegion, wxString::FromUTF8(host)};
}

namespace {

// "host" or "host:port" of an address; "" when it has none.
std::string HostOf(const std::string& uri)
{
    // The host begins after the three characters of "://" and runs to the next "/", "?" or "#", or
    // to the end. With "://" at 5 and a "/" at 20, it is the 12 characters from 8.
    const auto start = uri.find("://");
    if (start == std::string::npos)
        return {};
    const auto end = uri.find_first_of("/?#", start + 3);
    return uri.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

} // namespace

// The page's question waits its turn; by then this view may be gone, and an
// answer it never gets leaves the page's dialog cancelled. A document that
// the user has silenced is answered at once, as a cancel.
void CTALVERNView::AskScriptDialog(const platform::ScriptDialogRequest& request,
                                   std::function<void(const platform::ScriptDialogAnswer&)> answer)
{
    using Verdict = ScriptDialogGuard::Verdict;
    // The question on leaving a page goes round the guard: it is not counted towards a burst, is
    // shown even for a silenced document and never offers the block.
    const bool leaving = request.kind == platform::ScriptDialogKind::BeforeUnload;
    const ScriptDialogGuard::Decision decision = leaving ? ScriptDialogGuard::Decision{Verdict::Ask, 0}
                                                         : m_dialogGuard.OnDialog(std::chrono::steady_clock::now(),
                                                                                  request.document);
    // Answered from the message loop, as every answer is: the engine takes
    // no answer while it is still raising the dialog.
    if (decision.verdict == Verdict::AnswerAtOnce) {
        // An empty answer stands for cancel.
        wxTheApp->CallAfter([answer = std::move(answer)] { answer({}); });
        ViewHost::Get().DialogsBlocked(m_nRegion);
        return;
    }
    // The request is captured as a copy, because the question may be put after the caller's
    // reference has ended.
    ViewHost::Get().AskInTurn([self = std::weak_ptr(m_self), request, decision,
                               answer = std::move(answer)](const ViewHost::QuestionDone& done) {
        const auto view = self.lock();
        if (!view) {
            // Reports the turn as finished even though nothing was asked, so that the questions
            // behind it can go on.
            done();
            return;
        }
        (*view)->ShowInFront();
        ViewHost::Get().Dialogs().AskScript((*view)->GetFrame(), (*view)->AskerFor(HostOf(request.pageUri)), request,
                                            decision.verdict == Verdict::AskOfferingBlock,
                                            [self, decision, answer, done](const ScriptDialogReply& reply) {
                                                // The block is set before the answer lets the page
                                                // run on, so that its next dialog already meets it.
                                                // If the view has gone in the meantime only the
                                                // block is skipped; the answer and the end of the
                                                // turn still follow.
                                                if (const auto asking = self.lock(); asking && reply.blockFurther)
                                                    (*asking)->m_dialogGuard.Block(decision.document);
                                                answer(reply.answer);
                                                done();
                                            });
    });
}

void CTALVERNView::AskLogin(const platform::LoginRequest& request,
                            std::function<void(const std::optional<platform::Login>&)> answer)
{
    // Takes its turn in the same queue as script dialogs, but without the guard, so a login is
    // never answered by itself. The request names its host, and no address has to be taken apart.
    ViewHost::Get().AskInTurn(
        [self = std::weak_ptr(m_self), request, answer = std::move(answer)](const ViewHost::QuestionDone& done) {
            const auto view = self.lock();
            if (!view) {
                // With the view gone the login is not asked, and the turn passes on.
                done();
                return;
            }
            (*view)->ShowInFront();
            ViewHost::Get().Dialogs().AskLogin((*view)->GetFrame(), (*view)->AskerFor(request.host), request,
                                               [answer, done](const std::optional<platform::Login>& login) {
                                                   // The answer goes out before the turn ends, so this
                                                   // login is settled before the next question is put.
                                                   answer(login);
                                                   done();
                                               });
        });
}
