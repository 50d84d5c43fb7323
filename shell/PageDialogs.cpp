/*
 * Asks the user a page's script questions and logins in modal dialogs and returns the answers
 * straight to the caller. AskScript and AskLogin put a dialog on the stack, block in ShowModal and
 * read the controls while the dialog still lives. A constructor chooses the texts and makes the
 * inputs, and Build, called last, arranges them and adds the buttons. wxDialog's own handling of
 * the OK and cancel ids ends the modal loop, so no handlers are bound.
 */
#include "shell/PageDialogs.h"

#include "res/CommandIds.h"
#include "res/StringTable.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// In pixels: the message wraps here, and the window may not get narrower than this plus its
// borders.
constexpr int kTextWidth = 420;

wxString Caption(const PageAsker& asker)
{
    return EditionName(asker.region) + L" - " + asker.host;
}

// "한국판(127.0.0.2:8443)".
wxString Who(const PageAsker& asker)
{
    return EditionName(asker.region) + L"(" + asker.host + L")";
}

wxString Heading(const PageAsker& asker, platform::ScriptDialogKind kind)
{
    switch (kind) {
    case platform::ScriptDialogKind::Alert:
        return Who(asker) + L" 페이지의 메시지";
    case platform::ScriptDialogKind::Confirm:
        return Who(asker) + L" 페이지의 확인 요청";
    case platform::ScriptDialogKind::Prompt:
        return Who(asker) + L" 페이지의 입력 요청";
    case platform::ScriptDialogKind::BeforeUnload:
        return Who(asker) + L" 페이지에서 나가시겠습니까?";
    }
    // Reached only for a kind outside the four cases; the heading then names just the asker.
    return Who(asker);
}

} // namespace

wxString EditionName(site::SiteRegion region)
{
    // A region other than RegionKr gets the US name, and a string that cannot be loaded gives an
    // empty one.
    return res::LoadString(region == site::RegionKr ? res::IDS_EDITION_KR : res::IDS_EDITION_US).value_or(wxString());
}

CPageDialog::CPageDialog(wxWindow* parent, const PageAsker& asker, const platform::ScriptDialogRequest& request)
    : wxDialog(parent, wxID_ANY, Caption(asker))
{
    using Kind = platform::ScriptDialogKind;
    // The page's own text for leaving is not shown, as browsers do: it is
    // the page's, not a question of the program's.
    const wxString message = request.kind == Kind::BeforeUnload ? wxString(L"입력한 내용이 저장되지 않을 수 있습니다.")
                                                                 : request.message;
    const wxString ok = request.kind == Kind::BeforeUnload ? L"나가기" : L"확인";
    // Build makes a cancel button only for a label that is not empty, so the blank one here leaves
    // an alert with OK alone.
    const wxString cancel = request.kind == Kind::Alert          ? wxString()
                            : request.kind == Kind::BeforeUnload ? wxString(L"머무르기")
                                                                 : wxString(L"취소");
    // m_answer stays null for the other kinds, and that is how Build and Answer know there is no
    // input.
    if (request.kind == Kind::Prompt) {
        m_answer = new wxTextCtrl(this, wxID_ANY, request.defaultText);
        m_answer->SetName("page-dialog-answer");
    }
    Build(Heading(asker, request.kind), message, ok, cancel);
}

CPageDialog::CPageDialog(wxWindow* parent, const PageAsker& asker, const platform::LoginRequest& request)
    : wxDialog(parent, wxID_ANY, Caption(asker))
{
    wxString message = wxString(L"영역: ") + request.realm;
    // The added texts bring their own line breaks, so with a one-line realm a retry shows three
    // lines where a first try shows two.
    if (request.isRetry)
        message += wxString(L"\n사용자 이름이나 비밀번호가 맞지 않습니다. 다시 입력하십시오.");
    // Nothing is offered to keep the password: the program has nowhere safe for it.
    message += wxString(L"\n입력한 비밀번호는 프로그램을 끝낼 때까지만 기억합니다.");
    m_user = new wxTextCtrl(this, wxID_ANY);
    m_user->SetName("page-dialog-user");
    m_password = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    m_password->SetName("page-dialog-password");
    Build(Who(asker) + L" 페이지에 로그인", message, L"로그인", L"취소");
}

void CPageDialog::Build(const wxString& heading, const wxString& message, const wxString& ok, const wxString& cancel)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* headingText = new wxStaticText(this, wxID_ANY, heading);
    headingText->SetName("page-dialog-heading");
    headingText->SetFont(headingText->GetFont().Bold());
    sizer->Add(headingText, wxSizerFlags().Border(wxALL, 12));
    auto* messageText = new wxStaticText(this, wxID_ANY, message);
    messageText->SetName("page-dialog-message");
    messageText->Wrap(kTextWidth);
    sizer->Add(messageText, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxBOTTOM, 12));
    if (m_answer)
        sizer->Add(m_answer, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 12));
    // m_password is made wherever m_user is, so one test covers both.
    if (m_user) {
        auto* fields = new wxFlexGridSizer(2, 8, 8);
        fields->AddGrowableCol(1);
        fields->Add(new wxStaticText(this, wxID_ANY, L"사용자 이름"), wxSizerFlags().CenterVertical());
        fields->Add(m_user, wxSizerFlags().Expand());
        fields->Add(new wxStaticText(this, wxID_ANY, L"비밀번호"), wxSizerFlags().CenterVertical());
        fields->Add(m_password, wxSizerFlags().Expand());
        sizer->Add(fields, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 12));
    }
    auto* buttons = new wxStdDialogButtonSizer;
    auto* okButton = new wxButton(this, wxID_OK, ok);
    okButton->SetDefault();
    buttons->AddButton(okButton);
    if (!cancel.empty())
        buttons->AddButton(new wxButton(this, wxID_CANCEL, cancel));
    buttons->Realize();
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 12));
    SetSizerAndFit(sizer);
    // At least 444 wide: 420 for the text and 12 on each side; -1 sets no least height.
    SetMinSize(wxSize(kTextWidth + 24, -1));
    Fit();
    CentreOnParent();
    // The first input takes the focus so that typing can start at once; with none, OK gets it.
    if (m_answer)
        m_answer->SetFocus();
    else if (m_user)
        m_user->SetFocus();
    else
        okButton->SetFocus();
}

wxString CPageDialog::Answer() const
{
    // Empty for a dialog that has no input as well as for an input left empty.
    return m_answer ? m_answer->GetValue() : wxString();
}

platform::Login CPageDialog::LoginAnswer() const
{
    return {m_user ? m_user->GetValue() : wxString(), m_password ? m_password->GetValue() : wxString()};
}

platform::ScriptDialogAnswer CPageDialogs::AskScript(wxWindow* parent, const PageAsker& asker,
                                                     const platform::ScriptDialogRequest& request)
{
    CPageDialog dialog(parent, asker, request);
    const bool accepted = dialog.ShowModal() == wxID_OK;
    // A refused prompt returns empty text, so what was typed before cancelling is dropped.
    return {accepted, accepted ? dialog.Answer() : wxString()};
}

std::optional<platform::Login> CPageDialogs::AskLogin(wxWindow* parent, const PageAsker& asker,
                                                      const platform::LoginRequest& request)
{
    CPageDialog dialog(parent, asker, request);
    // nullopt means cancelled, which differs from an accepted login whose two fields are blank.
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.LoginAnswer();
}
