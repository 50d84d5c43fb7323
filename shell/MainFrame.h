// The main window: tabbed documents, toolbar, status bar, the application
// looks, and the start-up schedule that opens the US edition and then
// switches mirroring on.
#pragma once

#include <wx/frame.h>
#include <wx/aui/tabmdi.h>
#include <wx/docmdi.h>
#include <wx/docview.h>
#include <wx/timer.h>

#include <memory>

class CCompareDock;

using CMainFrameBase = wxDocParentFrameAny<wxAuiMDIParentFrame>;

class CMainFrame final : public CMainFrameBase {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Creates the window from resource set 128 and runs OnCreate; on failure
    // the frame destroys itself and false is returned.
    bool LoadFrame(wxDocManager* manager);

    // A view finished a navigation: the compare pane may have a new pair.
    void OnPageCompleted();
    CCompareDock& CompareDock() const { return *m_compareDock; }

private:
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
    void OnCharHook(wxKeyEvent& event);

    wxToolBar* m_wndToolBar = nullptr;
    wxStatusBar* m_wndStatusBar = nullptr;
    wxTimer m_openUsViewTimer;
    wxTimer m_enableMirroringTimer;
    // The Office 2007 colour that IDs 211-214 keep.
    int m_office2007Id = 0;
    std::unique_ptr<CCompareDock> m_compareDock;

    wxDECLARE_EVENT_TABLE();
};
