/*
 * Shows the names one a line in a multiline editor and reads them back on demand. OK stores them
 * through the settings before the dialog closes; Cancel writes nothing, though Names still answers
 * from the editor.
 */
#include "shell/AllowListDialog.h"

#include "res/Text.h"
#include "shell/Settings.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CAllowListDialog::CAllowListDialog(wxWindow* parent, const std::vector<std::string>& names)
    : wxDialog(parent, wxID_ANY, res::Text(res::TextId::AllowListTitle), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    wxString text;
    for (const std::string& name : names)
        text += wxString::FromUTF8(name) + "\n";
    auto* hint = new wxStaticText(this, wxID_ANY, res::Text(res::TextId::AllowListHint));
    m_editor = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, wxSize(360, 160), wxTE_MULTILINE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(hint, 0, wxALL, 8);
    sizer->Add(m_editor, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &CAllowListDialog::OnOk, this, wxID_OK);
}

std::vector<std::string> CAllowListDialog::Names() const
{
    std::vector<std::string> names;
    // The null escape character keeps a backslash in a name as typed; wxSplit's default would
    // treat it as an escape.
    for (wxString line : wxSplit(m_editor->GetValue(), '\n', '\0')) {
        line.Trim(true).Trim(false);
        if (!line.empty())
            names.emplace_back(line.utf8_str());
    }
    return names;
}

void CAllowListDialog::OnOk(wxCommandEvent& event)
{
    settings::WriteSameInBoth(*wxConfigBase::Get(), Names());
    // Skipping lets wxDialog's own OK handling run and close the dialog.
    event.Skip();
}
