// The compare pane: the findings of the pair on show, grouped by kind with
// their counts, in Korean. Selecting a finding shows its elements in both
// pages; the allow-list of names the same in both is edited from here.
#pragma once

#include "shell/CompareController.h"

#include <wx/panel.h>

class wxStaticText;
class wxTreeCtrl;
class wxTreeEvent;

class CComparePane final : public wxPanel {
public:
    CComparePane(wxWindow* parent, CompareController& controller);

    void ShowPair(const ComparedPair& pair);

    // The Korean text of a kind, of a finding's line in the list, and of a
    // group's heading with its count.
    static wxString KindText(compare::FindingKind kind);
    static wxString FindingText(const compare::Finding& finding);

    wxTreeCtrl* List() const { return m_list; }
    wxStaticText* Summary() const { return m_summary; }

private:
    void OnSelected(wxTreeEvent& event);
    void OnEditAllowList(wxCommandEvent& event);

    CompareController& m_controller;
    wxStaticText* m_summary = nullptr;
    wxTreeCtrl* m_list = nullptr;
    std::vector<compare::Finding> m_findings; // in the order of the list's item data
};
