// The program's own dialogs for what a page asks of the user: the script
// dialogs (alert, confirm, prompt, leaving the page) and HTTP logins, in
// Korean, each naming the edition and the host that ask. They leave the main
// window usable, so that the user can always go elsewhere or end the program.
#pragma once

#include "browser/PageDialogs.h"

#include <wx/dialog.h>
#include <wx/weakref.h>

#include <vector>

class wxCheckBox;
class wxTextCtrl;

// One question, made on the heap and gone once answered; the texts are
// chosen when it is made. Whoever asked is replied to exactly once.
class CPageDialog final : public wxDialog {
public:
    CPageDialog(wxWindow* parent, const PageAsker& asker, const platform::ScriptDialogRequest& request,
                bool offerToBlock, PageDialogs::ScriptReplied replied);
    CPageDialog(wxWindow* parent, const PageAsker& asker, const platform::LoginRequest& request,
                PageDialogs::LoginReplied replied);
    // Replies as cancelled when nobody answered: the window went with its tab.
    ~CPageDialog() override;

    // Replies as cancelled and goes.
    void GiveUp();

private:
    void Build(const wxString& heading, const wxString& message, const wxString& ok, const wxString& cancel);
    void OnButton(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void Reply(bool accepted);

    wxTextCtrl* m_answer = nullptr;
    wxTextCtrl* m_user = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxCheckBox* m_blockFurther = nullptr;
    PageDialogs::ScriptReplied m_scriptReplied;
    PageDialogs::LoginReplied m_loginReplied;
};

class CPageDialogWindows final : public PageDialogs {
public:
    void AskScript(wxWindow* parent, const PageAsker& asker, const platform::ScriptDialogRequest& request,
                   bool offerToBlock, ScriptReplied replied) override;
    void AskLogin(wxWindow* parent, const PageAsker& asker, const platform::LoginRequest& request,
                  LoginReplied replied) override;
    void GiveUpAll() override;

private:
    void Open(CPageDialog* dialog);

    // The questions shown; a reference clears itself when its window goes.
    std::vector<wxWeakRef<CPageDialog>> m_open;
};

// "한국판" or "미국판".
wxString EditionName(site::SiteRegion region);
