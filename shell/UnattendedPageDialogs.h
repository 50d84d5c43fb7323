// What a page asks of the user while no one watches the program (a batch
// comparison): answered at once as a user who wants the page to go on
// would, and each question written on stderr instead of shown.
#pragma once

#include "browser/PageDialogs.h"

class CUnattendedPageDialogs final : public PageDialogs {
public:
    // Alerts are closed, confirmations and prompts cancelled, leaving a
    // page allowed.
    void AskScript(wxWindow* parent, const PageAsker& asker, const platform::ScriptDialogRequest& request,
                   bool offerToBlock, ScriptReplied replied) override;
    // Cancelled: the run has no name and password to give.
    void AskLogin(wxWindow* parent, const PageAsker& asker, const platform::LoginRequest& request,
                  LoginReplied replied) override;
    // Nothing is ever left open.
    void GiveUpAll() override {}
};
