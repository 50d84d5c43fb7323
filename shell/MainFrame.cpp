#include "shell/MainFrame.h"

#include "browser/TALVERNView.h"
#include "platform/Framework.h"
#include "platform/TabGroups.h"
#include "res/CommandIds.h"
#include "res/Resources.h"
#include "res/Text.h"
#include "shell/CompareDock.h"
#include "shell/TALVERNApp.h"
#include "shell/StatusTexts.h"
#include "shell/VisualStyle.h"
#include "shell/Workspace.h"
#include "platform/ExternalLaunch.h"
#include "platform/MessageBox.h"
#include "site/TypedAddress.h"
#include "site/Url.h"

#include <wx/aui/auibook.h>
#include <wx/config.h>
#include <wx/textctrl.h>
#include <wx/textentry.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <optional>

namespace {

constexpr long kFrameStyle = wxDEFAULT_FRAME_STYLE;
constexpr int kIndicatorCount = 3;

// The status bar: the message pane, the active view's address, which editions
// are loading, whether following is on, then the lock-key indicators. The
// message pane takes most of the room, so that notices fit at the window's
// first size; the loading pane holds both editions at once.
enum StatusPane : int { PaneMessage, PaneAddress, PaneProgress, PaneFollowing, PaneFirstIndicator };
constexpr int kPaneCount = PaneFirstIndicator + kIndicatorCount;
constexpr int kPaneWidths[kPaneCount] = {-2, -1, 340, 90, 48, 48, 48};
// In front of the title of a tab whose page is loading.
constexpr wchar_t kLoadingMark[] = L"↻ ";

struct Indicator {
    res::StringId text;
    platform::LockKey key;
};
constexpr Indicator kIndicators[kIndicatorCount] = {
    {res::ID_INDICATOR_CAPS, platform::LockKey::Caps},
    {res::ID_INDICATOR_NUM, platform::LockKey::Num},
    {res::ID_INDICATOR_SCRL, platform::LockKey::Scroll},
};

struct ToolTip {
    int command;
    res::TextId text;
};
constexpr ToolTip kToolTips[] = {
    {res::ID_NAV_HOME, res::TextId::GoHome},
    {res::ID_NAV_BACK, res::TextId::GoBack},
    {res::ID_NAV_FORWARD, res::TextId::GoForward},
};

constexpr int kWorkspaceTools[] = {res::ID_VIEW_SIDE_BY_SIDE, res::ID_VIEW_SCROLL_TOGETHER, res::ID_VIEW_FOLLOW};
// Keys of the window as a whole, which the frame's own text fields leave to it.
constexpr int kWindowCommands[] = {res::ID_APP_EXIT, res::ID_EDIT_ADDRESS, res::ID_NAV_RELOAD};
// After Home, Back and Forward and a separator.
constexpr int kAddressFieldPosition = 4;
constexpr int kAddressFieldWidth = 520;

// Following is between these two tabs, the first of each edition.
bool IsPaired(const CTALVERNView& view)
{
    return wxGetApp().Views().Of(view.Region()) == &view;
}

wxString Text(int id)
{
    return res::LoadString(id).value_or(wxString());
}

} // namespace

wxBEGIN_EVENT_TABLE(CMainFrame, CMainFrameBase)
    EVT_MENU_RANGE(res::ID_VIEW_APPLOOK_WIN_2000, res::ID_VIEW_APPLOOK_WINDOWS_7, CMainFrame::OnVisualStyle)
    EVT_UPDATE_UI_RANGE(res::ID_VIEW_APPLOOK_WIN_2000, res::ID_VIEW_APPLOOK_WINDOWS_7, CMainFrame::OnUpdateVisualStyle)
    EVT_TIMER(res::IDT_OPEN_US_VIEW, CMainFrame::OnTimer)
    EVT_TIMER(res::IDT_ENABLE_MIRRORING, CMainFrame::OnTimer)
    EVT_IDLE(CMainFrame::OnIdle)
    EVT_MENU(res::ID_VIEW_TOOLBAR, CMainFrame::OnToggleBar)
    EVT_MENU(res::ID_VIEW_STATUS_BAR, CMainFrame::OnToggleBar)
    EVT_UPDATE_UI(res::ID_VIEW_TOOLBAR, CMainFrame::OnUpdateToggleBar)
    EVT_UPDATE_UI(res::ID_VIEW_STATUS_BAR, CMainFrame::OnUpdateToggleBar)
    EVT_MENU(res::ID_APP_EXIT, CMainFrame::OnExit)
    EVT_CHAR_HOOK(CMainFrame::OnCharHook)
    EVT_MENU(res::ID_VIEW_SIDE_BY_SIDE, CMainFrame::OnWorkspaceCommand)
    EVT_MENU(res::ID_VIEW_SCROLL_TOGETHER, CMainFrame::OnWorkspaceCommand)
    EVT_MENU(res::ID_VIEW_FOLLOW, CMainFrame::OnWorkspaceCommand)
    EVT_MENU(res::ID_WINDOW_REOPEN_PAIR, CMainFrame::OnWorkspaceCommand)
    EVT_MENU(res::ID_WINDOW_PIN_PAIR, CMainFrame::OnWorkspaceCommand)
    EVT_MENU(res::ID_WINDOW_FORGET_PAIR, CMainFrame::OnWorkspaceCommand)
    EVT_UPDATE_UI(res::ID_WINDOW_PIN_PAIR, CMainFrame::OnUpdateWorkspaceCommand)
    EVT_UPDATE_UI(res::ID_WINDOW_FORGET_PAIR, CMainFrame::OnUpdateWorkspaceCommand)
    EVT_UPDATE_UI(res::ID_VIEW_SIDE_BY_SIDE, CMainFrame::OnUpdateWorkspaceCommand)
    EVT_UPDATE_UI(res::ID_VIEW_SCROLL_TOGETHER, CMainFrame::OnUpdateWorkspaceCommand)
    EVT_UPDATE_UI(res::ID_VIEW_FOLLOW, CMainFrame::OnUpdateWorkspaceCommand)
    EVT_MENU(res::ID_NEXT_PANE, CMainFrame::OnNextPane)
    EVT_MENU(res::ID_PREV_PANE, CMainFrame::OnNextPane)
    EVT_MENU(res::ID_EDIT_ADDRESS, CMainFrame::OnEditAddress)
    EVT_TEXT_ENTER(res::ID_ADDRESS_FIELD, CMainFrame::OnAddressEntered)
wxEND_EVENT_TABLE()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

wxAuiMDIClientWindow* CMainFrame::OnCreateClient()
{
    m_tabGroups = new platform::TabGroups(this);
    m_pClientWindow = m_tabGroups;
    return m_pClientWindow;
}

bool CMainFrame::LoadFrame(wxDocManager* manager)
{
    if (!Create(manager, nullptr, wxID_ANY, Text(res::IDS_MAINFRAME_TITLE), wxDefaultPosition, wxSize(1280, 860),
                kFrameStyle)) {
        return false;
    }
    if (!OnCreate()) {
        Destroy();
        return false;
    }
    return true;
}

bool CMainFrame::OnCreate()
{
    SetIcons(res::AppIcons());
    SetMenuBar(res::LoadMenuBar(res::IDR_MAINFRAME));

    // Tabs along the top that can be dragged into side-by-side groups, a close
    // button on the active tab, the window list at the edge of the strip, each
    // tab in its own colour.
    wxAuiNotebook* notebook = GetNotebook();
    notebook->SetWindowStyleFlag(
        (notebook->GetWindowStyleFlag() & ~(wxAUI_NB_CLOSE_BUTTON | wxAUI_NB_CLOSE_ON_ALL_TABS)) | wxAUI_NB_TOP |
        wxAUI_NB_TAB_MOVE | wxAUI_NB_TAB_SPLIT | wxAUI_NB_CLOSE_ON_ACTIVE_TAB | wxAUI_NB_WINDOWLIST_BUTTON |
        wxAUI_NB_SCROLL_BUTTONS);
    shell::ApplyVisualStyle(*this, shell::VisualStyleFor(0, 0));
    m_workspace = std::make_unique<shell::Workspace>(*m_tabGroups, *wxConfigBase::Get(), wxGetApp().Views());
    // Ahead of the document manager's own handler, bound when the frame was
    // made: a page's question open must not hold up the end of the program.
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseWindow, this);

    SetWindowMenu(nullptr);
    m_openUsViewTimer.SetOwner(this, res::IDT_OPEN_US_VIEW);
    m_enableMirroringTimer.SetOwner(this, res::IDT_ENABLE_MIRRORING);
    m_openUsViewTimer.StartOnce(500);
    m_enableMirroringTimer.StartOnce(3000);
    return true;
}

bool CMainFrame::CreateBars()
{
    if (!CreateToolBarFromResource() || !CreateStatusBarWithIndicators())
        return false;
    m_compareDock = std::make_unique<CCompareDock>(*this, *GetClientWindow(), wxGetApp().Views(), *wxGetApp().m_site);
    m_compareDock->SetPinnedPairs(wxGetApp().m_pairing.m_pinned);
    return true;
}

bool CMainFrame::CreateToolBarFromResource()
{
    m_wndToolBar = res::LoadToolBar(*this);
    if (!m_wndToolBar)
        return false;
    // The buttons have no prompts of their own: their tips are the texts of
    // the same commands in the document menu.
    for (const auto [command, text] : kToolTips)
        m_wndToolBar->SetToolShortHelp(command, res::Text(text));
    for (const int command : kWorkspaceTools)
        m_wndToolBar->SetToolShortHelp(command, res::ToolTipFor(command));
    m_addressField = new wxTextCtrl(m_wndToolBar, res::ID_ADDRESS_FIELD, wxString(), wxDefaultPosition,
                                    wxSize(kAddressFieldWidth, -1), wxTE_PROCESS_ENTER);
    m_addressField->SetToolTip(res::Text(res::TextId::AddressFieldTip));
    m_addressField->Bind(wxEVT_KEY_DOWN, &CMainFrame::OnAddressKey, this);
    m_wndToolBar->InsertSeparator(kAddressFieldPosition - 1);
    m_wndToolBar->InsertControl(kAddressFieldPosition, m_addressField);
    return m_wndToolBar->Realize();
}

bool CMainFrame::CreateStatusBarWithIndicators()
{
    m_wndStatusBar = CreateStatusBar(kPaneCount, wxSTB_DEFAULT_STYLE, wxID_ANY);
    if (!m_wndStatusBar)
        return false;
    m_wndStatusBar->SetStatusWidths(kPaneCount, kPaneWidths);
    SetStatusBarPane(PaneMessage);
    m_wndStatusBar->SetStatusText(Text(res::AFX_IDS_IDLEMESSAGE), PaneMessage);
    return true;
}

void CMainFrame::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (m_wndStatusBar) {
        for (int i = 0; i < kIndicatorCount; ++i) {
            const wxString text = platform::IsLockKeyOn(kIndicators[i].key) ? Text(kIndicators[i].text) : "";
            if (m_wndStatusBar->GetStatusText(PaneFirstIndicator + i) != text)
                m_wndStatusBar->SetStatusText(text, PaneFirstIndicator + i);
        }
        ShowActivity();
    }
    MarkLoadingTabs();
    UpdateTopLevelCommands();
    // The caption names the active document first, then the program.
    const wxString appTitle = Text(res::AFX_IDS_APP_TITLE);
    const wxAuiMDIChildFrame* child = GetActiveChild();
    const wxString caption = child ? child->GetTitle() + " - " + appTitle : appTitle;
    if (GetTitle() != caption)
        SetTitle(caption);
}

void CMainFrame::OnPageCompleted(const site::NavigationOutcome& outcome)
{
    if (m_compareDock)
        m_compareDock->OnPageCompleted(outcome);
}

void CMainFrame::OnViewsChanged()
{
    if (m_compareDock)
        m_compareDock->BatchViewsChanged();
}

void CMainFrame::OnPageMovedWithinDocument()
{
    if (m_compareDock)
        m_compareDock->OnPageMovedWithinDocument();
}

void CMainFrame::OnTimer(wxTimerEvent& event)
{
    CTALVERNApp& app = wxGetApp();
    switch (event.GetId()) {
    case res::IDT_ENABLE_MIRRORING:
        app.EnableFollowingAtStartup();
        break;
    case res::IDT_OPEN_US_VIEW: {
        wxCommandEvent newDocument(wxEVT_MENU, res::ID_FILE_NEW);
        ProcessWindowEvent(newDocument);
        break;
    }
    }
}

void CMainFrame::OnVisualStyle(wxCommandEvent& event)
{
    CTALVERNApp& app = wxGetApp();
    app.m_nVisualStyle = static_cast<unsigned>(event.GetId());
    m_office2007Id = shell::NextOffice2007Id(event.GetId(), m_office2007Id);
    shell::ApplyVisualStyle(*this, shell::VisualStyleFor(event.GetId(), m_office2007Id));
}

void CMainFrame::OnUpdateVisualStyle(wxUpdateUIEvent& event)
{
    event.Check(static_cast<unsigned>(event.GetId()) == wxGetApp().m_nVisualStyle);
}

void CMainFrame::OnToggleBar(wxCommandEvent& event)
{
    wxWindow* bar = event.GetId() == res::ID_VIEW_TOOLBAR ? static_cast<wxWindow*>(m_wndToolBar) : m_wndStatusBar;
    bar->Show(!bar->IsShown());
    SendSizeEvent();
}

void CMainFrame::OnUpdateToggleBar(wxUpdateUIEvent& event)
{
    const wxWindow* bar = event.GetId() == res::ID_VIEW_TOOLBAR ? static_cast<wxWindow*>(m_wndToolBar) : m_wndStatusBar;
    event.Check(bar && bar->IsShown());
}

void CMainFrame::OnExit(wxCommandEvent&)
{
    Close();
}

void CMainFrame::OnCloseWindow(wxCloseEvent& event)
{
    wxGetApp().RememberSession();
    wxGetApp().Dialogs().GiveUpAll();
    event.Skip();
}

// Key-downs of the main window's own message loop: the active view's key
// test first, then the accelerator table. Keys typed into the page itself
// never arrive here; text fields of the frame keep their keys.
void CMainFrame::OnCharHook(wxKeyEvent& event)
{
    auto* focus = dynamic_cast<wxWindow*>(event.GetEventObject());
    const auto command = res::AcceleratorCommand(event.GetModifiers(), event.GetKeyCode());
    const bool windowKey = command && std::ranges::find(kWindowCommands, *command) != std::end(kWindowCommands);
    if (dynamic_cast<wxTextEntry*>(focus) && !windowKey) {
        event.Skip();
        return;
    }
    // Ctrl+Shift+F pauses following: the view's own F, whatever the
    // modifiers, would take it for Forward.
    const bool workspaceKey = command && std::ranges::find(kWorkspaceTools, *command) != std::end(kWorkspaceTools);
    auto* view = dynamic_cast<CTALVERNView*>(m_docManager->GetCurrentView());
    if (!workspaceKey && view && view->Contains(focus) && view->PreTranslateKeyDown(event))
        return;
    if (command) {
        wxCommandEvent accelerated(wxEVT_MENU, *command);
        accelerated.SetEventObject(this);
        ProcessWindowEvent(accelerated);
        return;
    }
    event.Skip();
}

void CMainFrame::OnWorkspaceCommand(wxCommandEvent& event)
{
    CTALVERNApp& app = wxGetApp();
    switch (event.GetId()) {
    case res::ID_VIEW_SIDE_BY_SIDE:
        return m_workspace->SetSideBySide(!m_workspace->SideBySide());
    case res::ID_VIEW_SCROLL_TOGETHER:
        return m_workspace->SetScrollTogether(!m_workspace->ScrollTogether());
    case res::ID_VIEW_FOLLOW:
        return app.SetFollowing(!app.Following());
    case res::ID_WINDOW_REOPEN_PAIR:
        return app.ReopenMissingEditions();
    case res::ID_WINDOW_PIN_PAIR:
        return app.PinShownPages();
    case res::ID_WINDOW_FORGET_PAIR:
        return app.ForgetShownPair();
    }
}

void CMainFrame::OnUpdateWorkspaceCommand(wxUpdateUIEvent& event)
{
    switch (event.GetId()) {
    case res::ID_VIEW_SIDE_BY_SIDE:
        return event.Check(m_workspace->SideBySide());
    case res::ID_VIEW_SCROLL_TOGETHER:
        return event.Check(m_workspace->ScrollTogether());
    case res::ID_VIEW_FOLLOW:
        return event.Check(wxGetApp().Following());
    case res::ID_WINDOW_PIN_PAIR:
        return event.Enable(wxGetApp().CanPinShownPages());
    case res::ID_WINDOW_FORGET_PAIR:
        return event.Enable(wxGetApp().ShownPagesArePinned());
    }
}

void CMainFrame::OnEditAddress(wxCommandEvent&)
{
    if (!m_addressField)
        return;
    if (!m_wndToolBar->IsShown()) {
        m_wndToolBar->Show();
        SendSizeEvent();
    }
    m_addressField->SetFocus();
    m_addressField->SelectAll();
}

// Enter: a page of either edition opens in that edition's tab, which comes to
// the front, and the other edition follows it there; anything else is refused
// in so many words, an address elsewhere with the offer of the default browser.
void CMainFrame::OnAddressEntered(wxCommandEvent&)
{
    const CTALVERNApp& app = wxGetApp();
    const wxString typed = m_addressField->GetValue();
    const site::TypedAddress address = site::ReadTypedAddress(*app.m_site, site::Utf16FromUtf8(typed.utf8_string()));
    if (const auto* page = std::get_if<site::EditionPage>(&address)) {
        CTALVERNView* const view = app.Views().Of(page->edition);
        if (!view) {
            platform::ShowMessageBox(
                wxString::Format(res::Text(res::TextId::AddressNoTabOfEdition), shell::EditionText(page->edition)));
            return;
        }
        view->ShowInFront();
        view->OpenPage(page->url);
        view->FocusBrowser();
        ShowActiveAddress();
    } else if (const auto* outside = std::get_if<site::OutsideAddress>(&address)) {
        const wxString url = wxString::FromUTF8(site::Utf8FromUtf16(outside->url));
        if (platform::AskYesNo(wxString::Format(res::Text(res::TextId::AddressOutsideQuestion), url)))
            platform::OpenInDefaultBrowser(url);
    } else {
        platform::ShowMessageBox(wxString::Format(res::Text(res::TextId::AddressNotOpenable), typed));
    }
}

// Escape gives up what was typed and goes back to the page.
void CMainFrame::OnAddressKey(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    if (auto* view = dynamic_cast<CTALVERNView*>(m_docManager->GetCurrentView()))
        view->FocusBrowser();
    ShowActiveAddress();
}

void CMainFrame::ShowActiveAddress()
{
    if (!m_addressField || m_addressField->HasFocus())
        return;
    const auto* view = dynamic_cast<CTALVERNView*>(m_docManager->GetCurrentView());
    const wxString address = view ? wxString::FromUTF8(view->Activity().address) : wxString();
    if (m_addressField->GetValue() != address)
        m_addressField->ChangeValue(address);
}

// Only side by side are there panes to move between.
void CMainFrame::OnNextPane(wxCommandEvent& event)
{
    m_workspace->FocusNextGroup(event.GetId() == res::ID_PREV_PANE);
}

// The message pane keeps a notice until the next navigation; the other panes
// follow the active view.
void CMainFrame::ShowActivity()
{
    const CTALVERNApp& app = wxGetApp();
    const wxString notice = app.Notice()             ? shell::NotFollowedText(*app.Notice())
                            : app.CounterpartShown() ? shell::CounterpartText(*app.CounterpartShown())
                                                     : wxString();
    if (notice != m_shownNotice) {
        m_shownNotice = notice;
        m_wndStatusBar->SetStatusText(notice.empty() ? Text(res::AFX_IDS_IDLEMESSAGE) : notice, PaneMessage);
    }
    const auto* view = dynamic_cast<CTALVERNView*>(m_docManager->GetCurrentView());
    const platform::PageActivity activity = view ? view->Activity() : platform::PageActivity{};
    const wxString texts[] = {
        wxString::FromUTF8(activity.linkUnderPointer.empty() ? activity.address : activity.linkUnderPointer),
        shell::LoadingText(LoadingEditions()),
        view && !IsPaired(*view) ? res::Text(res::TextId::UnpairedTab) : shell::FollowingText(app.Following()),
    };
    for (int pane = PaneAddress; pane <= PaneFollowing; ++pane) {
        if (m_wndStatusBar->GetStatusText(pane) != texts[pane - PaneAddress])
            m_wndStatusBar->SetStatusText(texts[pane - PaneAddress], pane);
    }
    ShowActiveAddress();
}

// Every edition with a tab loading, shown or not: the first such tab of each.
std::vector<shell::EditionLoad> CMainFrame::LoadingEditions() const
{
    std::vector<shell::EditionLoad> loads;
    for (const site::SiteRegion edition : {site::RegionKr, site::RegionUs}) {
        for (const CTALVERNView* view : m_workspace->ViewsOf(edition)) {
            const platform::PageActivity activity = view->Activity();
            if (!activity.loading)
                continue;
            loads.push_back(
                {edition, activity.progressPercent > 0 ? std::optional(activity.progressPercent) : std::nullopt});
            break;
        }
    }
    return loads;
}

// A loading tab is marked; with more than one tab of an edition, so are the
// two that follow each other.
void CMainFrame::MarkLoadingTabs()
{
    const bool furtherTabs = m_workspace->ViewsOf(site::RegionKr).size() > 1 ||
                             m_workspace->ViewsOf(site::RegionUs).size() > 1;
    for (std::size_t i = 0; i < m_tabGroups->GetPageCount(); ++i) {
        wxWindow* const page = m_tabGroups->GetPage(i);
        const CTALVERNView* view = m_workspace->PlacedViewOf(page);
        if (!view)
            continue;
        const wxString pairMark = furtherTabs && IsPaired(*view) ? res::Text(res::TextId::PairedTabMark) : wxString();
        const wxString title = (view->Activity().loading ? wxString(kLoadingMark) : wxString()) + pairMark +
                               page->GetLabel();
        if (m_tabGroups->GetPageText(i) != title)
            m_tabGroups->SetPageText(i, title);
    }
}

// Commands at the top of the document menu bar have no menu to update:
// they are asked the same as the toolbar's buttons.
void CMainFrame::UpdateTopLevelCommands()
{
    wxAuiMDIChildFrame* const child = GetActiveChild();
    wxMenuBar* const bar = child ? child->GetMenuBar() : nullptr;
    if (!bar)
        return;
    for (const res::TopLevelCommand& command : res::TopLevelCommands(res::IDR_TALVERNTYPE)) {
        wxUpdateUIEvent update(command.command);
        update.SetEventObject(this);
        ProcessWindowEvent(update);
        const bool enabled = !update.GetSetEnabled() || update.GetEnabled();
        if (bar->IsEnabledTop(command.position) != enabled)
            bar->EnableTop(command.position, enabled);
    }
}
