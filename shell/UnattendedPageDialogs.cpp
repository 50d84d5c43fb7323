/*
 * Settles script dialogs and login requests without a window: the outcome is written as a line on
 * stderr and the reply callback runs before the call returns.
 */
#include "shell/UnattendedPageDialogs.h"

#include "res/Text.h"
#include "shell/PageDialogWindows.h"

#include <iostream>

namespace {

struct UnattendedAnswer {
    platform::ScriptDialogKind kind;
    res::TextId done; // what was done in the user's place
    // Goes back in the reply next to an empty string, so a prompt never yields any text.
    bool accepted;
};

constexpr UnattendedAnswer kAnswers[] = {
    {platform::ScriptDialogKind::Alert, res::TextId::AlertClosedUnasked, true},
    {platform::ScriptDialogKind::Confirm, res::TextId::ConfirmCancelledUnasked, false},
    {platform::ScriptDialogKind::Prompt, res::TextId::PromptCancelledUnasked, false},
    {platform::ScriptDialogKind::BeforeUnload, res::TextId::LeftUnasked, true},
};

void Tell(const PageAsker& asker, const wxString& done, const wxString& text)
{
    wxString line = L"TALVERN: " + EditionName(asker.region) + L"(" + asker.host + L") " + done;
    if (!text.empty())
        line += L": " + text;
    // Line feeds in a page's message become spaces, so that one question stays on one line of
    // output.
    line.Replace("\n", " ");
    std::cerr << line.utf8_string() << std::endl;
}

} // namespace

void CUnattendedPageDialogs::AskScript(wxWindow*, const PageAsker& asker, const platform::ScriptDialogRequest& request,
                                       bool /*offerToBlock*/, ScriptReplied replied)
{
    for (const UnattendedAnswer& row : kAnswers) {
        if (row.kind == request.kind) {
            // A question about leaving the page is reported without its message; Tell then omits
            // the colon too.
            Tell(asker, res::Text(row.done),
                 request.kind == platform::ScriptDialogKind::BeforeUnload ? wxString() : request.message);
            replied({.answer = {row.accepted, wxString()}});
            return;
        }
    }
    // A kind without a row still gets a reply, a default-built one, but nothing is written to
    // stderr.
    replied({});
}

void CUnattendedPageDialogs::AskLogin(wxWindow*, const PageAsker& asker, const platform::LoginRequest& request,
                                      LoginReplied replied)
{
    Tell(asker, res::Text(res::TextId::LoginCancelledUnasked), request.realm);
    replied(std::nullopt);
}
