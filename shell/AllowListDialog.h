// The small dialog that edits the names written the same in both editions,
// one a line; they are kept in the settings store.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxTextCtrl;

class CAllowListDialog final : public wxDialog {
public:
    CAllowListDialog(wxWindow* parent, const std::vector<std::string>& names);

    // The names as edited, trimmed, without empty lines; also written to the
    // settings store when the dialog was confirmed.
    std::vector<std::string> Names() const;

    wxTextCtrl* Editor() const { return m_editor; }

private:
    void OnOk(wxCommandEvent& event);

    wxTextCtrl* m_editor = nullptr;
};
