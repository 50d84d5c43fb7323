// The program's own dialogs for what a page asks of the user: the script
// dialogs (alert, confirm, prompt, leaving the page) and HTTP logins, in
// Korean, each naming the edition and the host that ask.
#pragma once

#include "browser/PageDialogs.h"

#include <wx/dialog.h>

class wxTextCtrl;

// One question; the texts are chosen when it is made.
class CPageDialog final : public wxDialog {
public:
    CPageDialog(wxWindow* parent, const PageAsker& asker, const platform::ScriptDialogRequest& request);
    CPageDialog(wxWindow* parent, const PageAsker& asker, const platform::LoginRequest& request);

    wxString Answer() const;
    platform::Login LoginAnswer() const;

private:
    void Build(const wxString& heading, const wxString& message, const wxString& ok, const wxString& cancel);

    wxTextCtrl* m_answer = nullptr;
    wxTextCtrl* m_user = nullptr;
    wxTextCtrl* m_password = nullptr;
};

class CPageDialogs final : public PageDialogs {
public:
    platform::ScriptDialogAnswer AskScript(wxWindow* parent, const PageAsker& asker,
                                           const platform::ScriptDialogRequest& request) override;
    std::optional<platform::Login> AskLogin(wxWindow* parent, const PageAsker& asker,
                                            const platform::LoginRequest& request) override;
};

// "한국판" or "미국판".
wxString EditionName(site::SiteRegion region);
