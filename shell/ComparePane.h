// The compare pane: the findings of the pair on show, grouped by kind with
// their counts, in Korean, each with its Korean and US side in columns; by
// default only where the editions differ. The selected finding's full texts
// show wrapped beside or below the list, and its elements are shown in both
// pages; the allow-list of names the same in both is edited from here.
#pragma once

#include "shell/CompareController.h"
#include "compare/FindingRows.h"

#include <wx/panel.h>

#include <optional>

class wxBoxSizer;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;
class wxTreeListCtrl;
class wxTreeListEvent;

class CComparePane final : public wxPanel {
public:
    // The list's columns.
    enum Column : unsigned { kWhatColumn, kKrColumn, kUsColumn };

    CComparePane(wxWindow* parent, CompareController& controller);

    void ShowPair(const ComparedPair& pair);
    // Whether the rows where the editions agree are listed too; the choice
    // is kept in the settings store.
    void ShowAgreeing(bool show);

    wxTreeListCtrl* List() const { return m_list; }
    wxStaticText* Summary() const { return m_summary; }
    wxCheckBox* AgreeingToggle() const { return m_showAgreeing; }
    wxTextCtrl* Detail() const { return m_detail; }

private:
    // Lists the findings anew, keeping the selected one selected if it is
    // still listed and taking its outline off the pages if not.
    void Fill();
    void ShowDetail(const std::optional<compare::FindingRow>& row);
    void OnSelected(wxTreeListEvent& event);
    void OnToggleAgreeing(wxCommandEvent& event);
    void OnEditAllowList(wxCommandEvent& event);
    // Side by side while the pane is wide, stacked while it is tall.
    void OnSize(wxSizeEvent& event);
    // The columns share the list's width.
    void OnListSize(wxSizeEvent& event);

    CompareController& m_controller;
    wxStaticText* m_summary = nullptr;
    wxCheckBox* m_showAgreeing = nullptr;
    wxTreeListCtrl* m_list = nullptr;
    wxTextCtrl* m_detail = nullptr;
    wxBoxSizer* m_body = nullptr;
    std::string m_krUrl;
    std::string m_usUrl;
    std::vector<compare::Finding> m_findings; // the list's item data are indices into these
    std::optional<compare::Finding> m_selected;
};
