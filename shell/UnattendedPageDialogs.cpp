#include "shell/UnattendedPageDialogs.h"

#include "shell/PageDialogWindows.h"

#include <iostream>

namespace {

struct UnattendedAnswer {
    platform::ScriptDialogKind kind;
    const wchar_t* done; // what was done in the user's place
    bool accepted;
};

constexpr UnattendedAnswer kAnswers[] = {
    {platform::ScriptDialogKind::Alert, L"페이지의 메시지 창을 띄우지 않고 닫았습니다", true},
    {platform::ScriptDialogKind::Confirm, L"페이지의 확인 요청을 묻지 않고 취소했습니다", false},
    {platform::ScriptDialogKind::Prompt, L"페이지의 입력 요청을 묻지 않고 취소했습니다", false},
    {platform::ScriptDialogKind::BeforeUnload, L"페이지에서 묻지 않고 나갔습니다", true},
};

void Tell(const PageAsker& asker, const wxString& done, const wxString& text)
{
    wxString line = L"TALVERN: " + EditionName(asker.region) + L"(" + asker.host + L") " + done;
    if (!text.empty())
        line += L": " + text;
    line.Replace("\n", " ");
    std::cerr << line.utf8_string() << std::endl;
}

} // namespace

void CUnattendedPageDialogs::AskScript(wxWindow*, const PageAsker& asker, const platform::ScriptDialogRequest& request,
                                       bool /*offerToBlock*/, ScriptReplied replied)
{
    for (const UnattendedAnswer& row : kAnswers) {
        if (row.kind == request.kind) {
            Tell(asker, row.done,
                 request.kind == platform::ScriptDialogKind::BeforeUnload ? wxString() : request.message);
            replied({.answer = {row.accepted, wxString()}});
            return;
        }
    }
    replied({});
}

void CUnattendedPageDialogs::AskLogin(wxWindow*, const PageAsker& asker, const platform::LoginRequest& request,
                                      LoginReplied replied)
{
    Tell(asker, L"페이지의 로그인 요청을 묻지 않고 취소했습니다", request.realm);
    replied(std::nullopt);
}
