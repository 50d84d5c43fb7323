// The compare pane in the main window: docked at the bottom or on the right,
// moved there by a drag of its caption or by its place commands, shown and
// hidden by its command; its place, size and whether it is shown remembered in
// the settings store; refreshed whenever both views have loaded corresponding
// pages; and the saving of its findings as a report.
#pragma once

#include "shell/CompareBatch.h"
#include "platform/DockedPanes.h"
#include "shell/CompareController.h"
#include "shell/ComparePanePlace.h"
#include "site/ViewPair.h"

#include <memory>

class CComparePane;
class CTALVERNView;
class wxFrame;

class CCompareDock {
public:
    // The frame's client area `documents` becomes the centre of the pane
    // layout; the dock lays out the frame from then on.
    CCompareDock(wxFrame& frame, wxWindow& documentsArea, const site::ViewPair<CTALVERNView>& views,
                 const site::SiteTable& table);
    ~CCompareDock();
    // Pages of a pair the user pinned are compared as counterparts.
    void SetPinnedPairs(const site::PinnedPairs& pinned) { m_controller->SetPinnedPairs(&pinned); }

    // A view's browser finished a navigation.
    void OnPageCompleted(const site::NavigationOutcome& outcome);
    // A view's page moved within its document, which raises no completion.
    void OnPageMovedWithinDocument();

    // Runs the batch comparison of the source's pages in views of its own;
    // `ready` tells when the start-up schedule lets it begin.
    void RunBatch(std::unique_ptr<compare::PageSource> source, std::string listName, BatchReport report,
                  compare::BatchSettings settings, CCompareBatch::ReadyTest ready, CCompareBatch::DoneHandler onDone);
    // Stops the batch that runs, if one does, keeping its report so far.
    void StopBatch(int signal);
    // The start-up schedule went on: a batch waiting for it may begin.
    void BatchViewsChanged();

    bool IsShown();
    wxAuiManager& Manager() { return m_manager; }
    void Show(bool show);
    shell::PaneSide Side();
    // Docks the pane along that edge and shows it.
    void MoveTo(shell::PaneSide side);

    // Writes the current findings to `jsonPath` and, beside it, the same
    // path ending in ".csv"; false with nothing half-written left on failure.
    bool SaveReport(const wxString& jsonPath) const;

    CComparePane& Pane() const { return *m_pane; }
    CompareController& Controller() const { return *m_controller; }
    // The browsers of the pair's Korean and US view with their last outcomes,
    // either browser null when missing.
    std::pair<ViewPage, ViewPage> Browsers() const;

private:
    void OnToggle(wxCommandEvent& event);
    void OnUpdateToggle(wxUpdateUIEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnUpdateSave(wxUpdateUIEvent& event);
    void OnMoveTo(wxCommandEvent& event);
    void OnUpdateMoveTo(wxUpdateUIEvent& event);
    void OnPaneClose(wxAuiManagerEvent& event);
    // The size the shown pane has now becomes the one it is laid out with
    // along its edge, the next time as well.
    void RememberSize();
    // Writes the pane's layout to the settings store if it changed.
    void SaveLayout();
    void CompareShownPair();

    wxFrame& m_frame;
    platform::DockedPanes m_manager;
    std::string m_savedLayout;
    const site::ViewPair<CTALVERNView>& m_views;
    const site::SiteTable& m_table;
    std::unique_ptr<CompareController> m_controller;
    CComparePane* m_pane = nullptr; // owned by the frame
    std::unique_ptr<CCompareBatch> m_batch;
};
