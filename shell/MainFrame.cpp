#include "shell/MainFrame.h"

#include "browser/TALVERNView.h"
#include "platform/Framework.h"
#include "res/CommandIds.h"
#include "res/Resources.h"
#include "shell/CompareDock.h"
#include "shell/TALVERNApp.h"
#include "shell/VisualStyle.h"

#include <wx/aui/auibook.h>
#include <wx/textentry.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

namespace {

constexpr long kFrameStyle = wxDEFAULT_FRAME_STYLE;
constexpr int kIndicatorCount = 3;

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
    const wchar_t* text;
};
constexpr ToolTip kToolTips[] = {
    {res::ID_NAV_HOME, L"홈"},
    {res::ID_NAV_BACK, L"이전"},
    {res::ID_NAV_FORWARD, L"다음"},
};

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
wxEND_EVENT_TABLE()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

bool CMainFrame::LoadFrame(wxDocManager* manager)
{
    if (!Create(manager, nullptr, wxID_ANY, Text(res::IDS_MAINFRAME_TITLE), wxDefaultPosition,
                wxSize(1280, 860), kFrameStyle)) {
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
    notebook->SetWindowStyleFlag((notebook->GetWindowStyleFlag() & ~(wxAUI_NB_CLOSE_BUTTON | wxAUI_NB_CLOSE_ON_ALL_TABS))
                                 | wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_TAB_SPLIT | wxAUI_NB_CLOSE_ON_ACTIVE_TAB
                                 | wxAUI_NB_WINDOWLIST_BUTTON | wxAUI_NB_SCROLL_BUTTONS);
    shell::ApplyVisualStyle(*this, shell::VisualStyleFor(0, 0));

    if (!CreateToolBarFromResource() || !CreateStatusBarWithIndicators())
        return false;
    m_compareDock = std::make_unique<CCompareDock>(*this, *GetClientWindow(), *m_docManager, *wxGetApp().m_site);

    SetWindowMenu(nullptr);
    m_openUsViewTimer.SetOwner(this, res::IDT_OPEN_US_VIEW);
    m_enableMirroringTimer.SetOwner(this, res::IDT_ENABLE_MIRRORING);
    m_openUsViewTimer.StartOnce(500);
    m_enableMirroringTimer.StartOnce(3000);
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
        m_wndToolBar->SetToolShortHelp(command, wxString(text));
    return true;
}

bool CMainFrame::CreateStatusBarWithIndicators()
{
    m_wndStatusBar = CreateStatusBar(1 + kIndicatorCount, wxSTB_DEFAULT_STYLE, wxID_ANY);
    if (!m_wndStatusBar)
        return false;
    const int widths[1 + kIndicatorCount] = {-1, 48, 48, 48};
    m_wndStatusBar->SetStatusWidths(1 + kIndicatorCount, widths);
    SetStatusBarPane(0);
    m_wndStatusBar->SetStatusText(Text(res::AFX_IDS_IDLEMESSAGE), 0);
    return true;
}

void CMainFrame::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (m_wndStatusBar) {
        for (int i = 0; i < kIndicatorCount; ++i) {
            const wxString text = platform::IsLockKeyOn(kIndicators[i].key) ? Text(kIndicators[i].text) : "";
            if (m_wndStatusBar->GetStatusText(i + 1) != text)
                m_wndStatusBar->SetStatusText(text, i + 1);
        }
    }
    // The caption names the active document first, then the program.
    const wxString appTitle = Text(res::AFX_IDS_APP_TITLE);
    const wxAuiMDIChildFrame* child = GetActiveChild();
    const wxString caption = child ? child->GetTitle() + " - " + appTitle : appTitle;
    if (GetTitle() != caption)
        SetTitle(caption);
}

void CMainFrame::OnPageCompleted()
{
    if (m_compareDock)
        m_compareDock->OnPageCompleted();
}

void CMainFrame::OnTimer(wxTimerEvent& event)
{
    CTALVERNApp& app = wxGetApp();
    switch (event.GetId()) {
    case res::IDT_ENABLE_MIRRORING:
        app.Pairing().EnableMirroring();
        break;
    case res::IDT_OPEN_US_VIEW: {
        app.Pairing().HoldUsForStartup();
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

// Key-downs of the main window's own message loop: the active view's key
// test first, then the accelerator table. Keys typed into the page itself
// never arrive here; text fields of the frame keep their keys.
void CMainFrame::OnCharHook(wxKeyEvent& event)
{
    auto* focus = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (dynamic_cast<wxTextEntry*>(focus)) {
        event.Skip();
        return;
    }
    auto* view = dynamic_cast<CTALVERNView*>(m_docManager->GetCurrentView());
    if (view && view->Contains(focus) && view->PreTranslateKeyDown(event))
        return;
    if (const auto command = res::AcceleratorCommand(event.GetModifiers(), event.GetKeyCode())) {
        wxCommandEvent accelerated(wxEVT_MENU, *command);
        accelerated.SetEventObject(this);
        ProcessWindowEvent(accelerated);
        return;
    }
    event.Skip();
}
