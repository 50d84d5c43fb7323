/*
 * Asks the user a page's script questions and logins in windows that do not block, and hands the
 * answers back through callbacks. A constructor picks the texts and makes the input controls, then
 * Build lays them out and binds the events. The buttons, the close box, GiveUp and the destructor
 * all end in Reply, which takes the stored callback out before calling it, so a later path finds
 * nothing left to do. CPageDialogWindows keeps weak references to the open windows to be able to
 * cancel them together.
 */
#include "shell/PageDialogWindows.h"

#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "res/Text.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <utility>

namespace {

// Wrap width of the message in pixels; Build derives the least window width from it.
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
        return Who(asker) + res::Text(res::TextId::PageMessageHeading);
    case platform::ScriptDialogKind::Confirm:
        return Who(asker) + res::Text(res::TextId::PageConfirmHeading);
    case platform::ScriptDialogKind::Prompt:
        return Who(asker) + res::Text(res::TextId::PagePromptHeading);
    case platform::ScriptDialogKind::BeforeUnload:
        return Who(asker) + res::Text(res::TextId::PageLeaveHeading);
    }
    return Who(asker);
}

} // namespace

wxString EditionName(site::SiteRegion region)
{
    // A missing string resource gives an empty name, not a failure.
    return res::LoadString(region == site::RegionKr ? res::IDS_EDITION_KR : res::IDS_EDITION_US).value_or(wxString());
}

CPageDialog::CPageDialog(wxWindow* parent, const PageAsker& asker, const platform::ScriptDialogRequest& request,
                         bool offerToBlock, PageDialogs::ScriptReplied replied)
    : wxDialog(parent, wxID_ANY, Caption(asker)), m_scriptReplied(std::move(replied))
{
    using Kind = platform::ScriptDialogKind;
    // The page's own text for leaving is not shown, as browsers do: it is
    // the page's, not a question of the program's.
    const wxString message = request.kind == Kind::BeforeUnload ? res::Text(res::TextId::LeaveWarning)
                                                                : request.message;
    const wxString ok = res::Text(request.kind == Kind::BeforeUnload ? res::TextId::Leave : res::TextId::Ok);
    // An empty label tells Build to leave out the second button, so an alert offers only OK.
    const wxString cancel = request.kind == Kind::Alert          ? wxString()
                            : request.kind == Kind::BeforeUnload ? res::Text(res::TextId::Stay)
                                                                 : res::Text(res::TextId::Cancel);
    // The controls must exist before Build runs, as it places just those whose pointers are set;
    // being made before the buttons, they also come first in the Tab order.
    if (request.kind == Kind::Prompt) {
        m_answer = new wxTextCtrl(this, wxID_ANY, request.defaultText);
        m_answer->SetName("page-dialog-answer");
    }
    if (offerToBlock) {
        m_blockFurther = new wxCheckBox(this, wxID_ANY, res::Text(res::TextId::BlockFurtherDialogs));
        m_blockFurther->SetName("page-dialog-block");
    }
    Build(Heading(asker, request.kind), message, ok, cancel);
}

CPageDialog::CPageDialog(wxWindow* parent, const PageAsker& asker, const platform::LoginRequest& request,
                         PageDialogs::LoginReplied replied)
    : wxDialog(parent, wxID_ANY, Caption(asker)), m_loginReplied(std::move(replied))
{
    wxString message = res::Text(res::TextId::LoginRealm) + request.realm;
    if (request.isRetry)
        message += res::Text(res::TextId::LoginRetry);
    // Nothing is offered to keep the password: the program has nowhere safe for it.
    message += res::Text(res::TextId::LoginRemembered);
    // m_user and m_password are made wherever m_loginReplied is set, so Build tests only m_user
    // and Reply reads both with no null check.
    m_user = new wxTextCtrl(this, wxID_ANY);
    m_user->SetName("page-dialog-user");
    m_password = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    m_password->SetName("page-dialog-password");
    Build(Who(asker) + res::Text(res::TextId::LoginHeading), message, res::Text(res::TextId::LogIn),
          res::Text(res::TextId::Cancel));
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
    if (m_user) {
        auto* fields = new wxFlexGridSizer(2, 8, 8);
        // Column 1, the one with the inputs, takes the spare width; the labels keep theirs.
        fields->AddGrowableCol(1);
        fields->Add(new wxStaticText(this, wxID_ANY, res::Text(res::TextId::UserName)),
                    wxSizerFlags().CenterVertical());
        fields->Add(m_user, wxSizerFlags().Expand());
        fields->Add(new wxStaticText(this, wxID_ANY, res::Text(res::TextId::Password)),
                    wxSizerFlags().CenterVertical());
        fields->Add(m_password, wxSizerFlags().Expand());
        sizer->Add(fields, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 12));
    }
    if (m_blockFurther)
        sizer->Add(m_blockFurther, wxSizerFlags().Border(wxLEFT | wxRIGHT, 12));
    auto* buttons = new wxStdDialogButtonSizer;
    auto* okButton = new wxButton(this, wxID_OK, ok);
    okButton->SetDefault();
    buttons->AddButton(okButton);
    if (!cancel.empty())
        buttons->AddButton(new wxButton(this, wxID_CANCEL, cancel));
    buttons->Realize();
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 12));
    SetSizerAndFit(sizer);
    // 24 is the 12-pixel border on both sides of the message: 420 + 24 = 444. The height, -1, is
    // left open.
    SetMinSize(wxSize(kTextWidth + 24, -1));
    Fit();
    CentreOnParent();
    if (m_answer)
        m_answer->SetFocus();
    else if (m_user)
        m_user->SetFocus();
    else
        okButton->SetFocus();
    // Bound handlers run before wxDialog's own, which would close the window with no reply sent.
    // The cancel id is bound even for an alert, which has no such button.
    Bind(wxEVT_BUTTON, &CPageDialog::OnButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CPageDialog::OnButton, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CPageDialog::OnCloseWindow, this);
}

CPageDialog::~CPageDialog()
{
    // Does nothing if a reply has gone out already. The child controls still exist here, as the
    // base class destroys them later, so Reply may read the check box.
    Reply(false);
}

void CPageDialog::GiveUp()
{
    Reply(false);
    Destroy();
}

// Escape and an alert's close box arrive here as one of the two buttons.
void CPageDialog::OnButton(wxCommandEvent& event)
{
    Reply(event.GetId() == wxID_OK);
    Destroy();
}

void CPageDialog::OnCloseWindow(wxCloseEvent&)
{
    GiveUp();
}

void CPageDialog::Reply(bool accepted)
{
    // Emptying the member first keeps the reply to one: if the callback leads back here, or the
    // destructor runs later, this test fails.
    if (auto replied = std::exchange(m_scriptReplied, nullptr)) {
        ScriptDialogReply reply;
        reply.answer.accepted = accepted;
        if (accepted && m_answer)
            reply.answer.text = m_answer->GetValue();
        // Read for a refusal too, so a ticked box counts whichever way the dialog ends.
        reply.blockFurther = m_blockFurther && m_blockFurther->IsChecked();
        Hide();
        replied(reply);
    }
    if (auto replied = std::exchange(m_loginReplied, nullptr)) {
        Hide();
        replied(accepted ? std::optional<platform::Login>({m_user->GetValue(), m_password->GetValue()}) : std::nullopt);
    }
}

void CPageDialogWindows::AskScript(wxWindow* parent, const PageAsker& asker,
                                   const platform::ScriptDialogRequest& request, bool offerToBlock,
                                   ScriptReplied replied)
{
    Open(new CPageDialog(parent, asker, request, offerToBlock, std::move(replied)));
}

void CPageDialogWindows::AskLogin(wxWindow* parent, const PageAsker& asker, const platform::LoginRequest& request,
                                  LoginReplied replied)
{
    Open(new CPageDialog(parent, asker, request, std::move(replied)));
}

void CPageDialogWindows::Open(CPageDialog* dialog)
{
    // Destroy deletes a window only later, so the references to closed dialogs clear themselves
    // over time and are dropped here.
    std::erase_if(m_open, [](const wxWeakRef<CPageDialog>& open) { return !open; });
    m_open.emplace_back(dialog);
    dialog->Show();
    dialog->Raise();
}

void CPageDialogWindows::GiveUpAll()
{
    // The list is moved out first: a reply may open a new question, which then joins the fresh
    // m_open and does not disturb this loop. The check skips a window that went during an earlier
    // reply.
    for (const wxWeakRef<CPageDialog>& open : std::exchange(m_open, {}))
        if (open)
            open->GiveUp();
}
