// The main window: tabbed documents, toolbar, status bar, the application
// looks, and the start-up schedule that opens the US edition and then
// switches mirroring on.
#pragma once

#include "shell/StatusTexts.h"
#include "site/FollowingEngine.h"
#include "site/FollowingNotice.h"

#include <wx/frame.h>
#include <wx/aui/tabmdi.h>
#include <wx/docmdi.h>
#include <wx/docview.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

class CCompareDock;
class wxTextCtrl;
namespace platform {
class ICoreWebView2;
class TabGroups;
} // namespace platform
namespace shell {
class Workspace;
}

using CMainFrameBase = wxDocParentFrameAny<wxAuiMDIParentFrame>;

class CMainFrame final : public CMainFrameBase {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Creates the window with its title and size and runs OnCreate (icons,
    // menu bar, tab strip, workspace and the start-up timers); false when
    // either fails, and a frame whose OnCreate failed destroys itself.
    bool LoadFrame(wxDocManager* manager);
    // The toolbar, the status bar and the compare pane, made once the first
    // view's browser has been asked for, while its page's process starts;
    // false when one of them cannot be made.
    bool CreateBars();

    shell::Workspace& GetWorkspace() { return *m_workspace; }
    const shell::Workspace& GetWorkspace() const { return *m_workspace; }

    // A view's browser finished a navigation: the compare pane may have a new pair.
    void OnPageCompleted(const site::NavigationOutcome& outcome);
    // A view's page moved to another address without a load (a history route
    // or a fragment): so may the compare pane's pair.
    void OnPageMovedWithinDocument();
    // A view's browser came, or the start-up schedule went on: a batch run
    // waiting for its views may begin.
    void OnViewsChanged();
    CCompareDock& CompareDock() const { return *m_compareDock; }
    // The status bar as the application and the active view stand now.
    void ShowActivity();

private:
    wxAuiMDIClientWindow* OnCreateClient() override;
    bool OnCreate();
    bool CreateToolBarFromResource();
    bool CreateStatusBarWithIndicators();

    void OnVisualStyle(wxCommandEvent& event);
    void OnUpdateVisualStyle(wxUpdateUIEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnToggleBar(wxCommandEvent& event);
    void OnUpdateToggleBar(wxUpdateUIEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnWorkspaceCommand(wxCommandEvent& event);
    void OnUpdateWorkspaceCommand(wxUpdateUIEvent& event);
    void OnNextPane(wxCommandEvent& event);
    void OnEditAddress(wxCommandEvent& event);
    void OnAddressEntered(wxCommandEvent& event);
    void OnAddressKey(wxKeyEvent& event);
    // The address field shows the active tab's page, unless the user is
    // typing into it.
    void ShowActiveAddress();
    std::vector<shell::EditionLoad> LoadingEditions() const;
    void MarkLoadingTabs();
    void UpdateTopLevelCommands();

    wxToolBar* m_wndToolBar = nullptr;
    wxTextCtrl* m_addressField = nullptr; // owned by the toolbar
    wxStatusBar* m_wndStatusBar = nullptr;
    wxTimer m_openUsViewTimer;
    wxTimer m_enableMirroringTimer;
    // The Office 2007 colour that IDs 211-214 keep.
    int m_office2007Id = 0;
    std::unique_ptr<CCompareDock> m_compareDock;
    platform::TabGroups* m_tabGroups = nullptr; // the client window, owned by the frame
    std::unique_ptr<shell::Workspace> m_workspace;
    // The notice last put into the message pane, so that menu prompts shown
    // there meanwhile are left alone.
    wxString m_shownNotice;

    wxDECLARE_EVENT_TABLE();
};
