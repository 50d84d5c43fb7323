#include "shell/ComparePane.h"

#include "res/Text.h"
#include "shell/AllowListDialog.h"
#include "shell/StatusTexts.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

namespace {

using compare::Finding;
using compare::FindingKind;

// The finding a list item stands for, by index into the pane's findings.
class FindingData final : public wxTreeItemData {
public:
    explicit FindingData(std::size_t index) : m_index(index) {}
    std::size_t Index() const { return m_index; }

private:
    std::size_t m_index;
};

wxString U8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

wxString Quoted(const std::string& text)
{
    return L"\u201C" + U8(text) + L"\u201D";
}

wxString ProblemText(const std::string& problem)
{
    using res::TextId;
    static constexpr std::pair<const char*, TextId> kTexts[] = {
        {"missing-kr", TextId::ProblemMissingKr},
        {"missing-us", TextId::ProblemMissingUs},
        {"equal", TextId::ProblemEqual},
        {"wrong-language-kr", TextId::ProblemWrongLanguageKr},
        {"wrong-language-us", TextId::ProblemWrongLanguageUs},
        {"ok", TextId::ProblemOk},
    };
    wxString text;
    for (const wxString& part : wxSplit(U8(problem), ',')) {
        wxString shown = part;
        for (const auto& [name, korean] : kTexts) {
            if (part == name)
                shown = res::Text(korean);
        }
        text += (text.empty() ? "" : ", ") + shown;
    }
    return text;
}

// "= 대응 페이지: 페이지의 hreflang", or "≠ 한국판 hreflang en-us https://… — 사이트 밖을 가리킴".
wxString CounterpartRowText(const Finding& f)
{
    using site::CounterpartSource;
    if (!f.flagged) {
        for (const CounterpartSource source :
             {CounterpartSource::Pinned, CounterpartSource::Alternate, CounterpartSource::Switcher}) {
            if (f.problem == site::SourceName(source))
                return L"= " + shell::CounterpartText(source);
        }
        return L"= " + res::Text(res::TextId::KindCounterpart);
    }
    using res::TextId;
    const TextId reason = f.problem == site::FaultName(site::AlternateFault::OutsideSite) ? TextId::AlternateOutsideSite
                          : f.problem == site::FaultName(site::AlternateFault::DoesNotPointBack)
                              ? TextId::AlternateNotReciprocal
                              : TextId::AlternatePageFailed;
    const bool fromKr = !f.kr.text.empty();
    return L"\u2260 " + shell::EditionText(fromKr ? site::RegionKr : site::RegionUs) + L" hreflang " +
           U8(fromKr ? f.kr.text : f.us.text) + L" " + U8(f.subject) + L" \u2014 " + res::Text(reason);
}

wxString BrokenText(const Finding& f)
{
    const wxString edition = shell::EditionText(f.kr.text.empty() ? site::RegionUs : site::RegionKr);
    if (f.problem == "image-failed")
        return edition + res::Text(res::TextId::ImageFailed) + U8(f.subject);
    if (f.problem == "request-failed")
        return edition + res::Text(res::TextId::LinkRequestFailed) + U8(f.subject);
    return edition + res::Text(res::TextId::LinkHttpStatus) + U8(f.problem.substr(5)) +
           res::Text(res::TextId::LinkHttpStatusEnd) + U8(f.subject);
}

} // namespace

CComparePane::CComparePane(wxWindow* parent, CompareController& controller)
    : wxPanel(parent, wxID_ANY), m_controller(controller)
{
    m_summary = new wxStaticText(this, wxID_ANY, res::Text(res::TextId::CompareWaiting));
    auto* allowList = new wxButton(this, wxID_ANY, res::Text(res::TextId::AllowListButton));
    m_list = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_SINGLE | wxTR_NO_LINES | wxTR_FULL_ROW_HIGHLIGHT);
    m_list->AddRoot(wxString());

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_summary, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    top->Add(allowList, 0, wxALL, 2);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 0, wxEXPAND);
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);

    m_list->Bind(wxEVT_TREE_SEL_CHANGED, &CComparePane::OnSelected, this);
    allowList->Bind(wxEVT_BUTTON, &CComparePane::OnEditAllowList, this);
}

wxString CComparePane::KindText(FindingKind kind)
{
    switch (kind) {
    case FindingKind::Untranslated:
        return res::Text(res::TextId::KindUntranslated);
    case FindingKind::WrongLanguage:
        return res::Text(res::TextId::KindWrongLanguage);
    case FindingKind::Structure:
        return res::Text(res::TextId::KindStructure);
    case FindingKind::MissingCounterpart:
        return res::Text(res::TextId::KindMissingCounterpart);
    case FindingKind::Broken:
        return res::Text(res::TextId::KindBroken);
    case FindingKind::PageFacts:
        return res::Text(res::TextId::KindPageFacts);
    case FindingKind::Counterpart:
        return res::Text(res::TextId::KindCounterpart);
    }
    return {};
}

wxString CComparePane::FindingText(const Finding& f)
{
    using res::TextId;
    switch (f.kind) {
    case FindingKind::Untranslated:
        return Quoted(f.kr.text);
    case FindingKind::WrongLanguage:
        return f.problem == "latin-on-kr" ? res::Text(TextId::LatinOnKr) + Quoted(f.kr.text)
                                          : res::Text(TextId::HangulOnUs) + Quoted(f.us.text);
    case FindingKind::Structure:
        return wxString(f.flagged ? L"\u2260 " : L"= ") + U8(f.subject) + res::Text(TextId::FactKrValue) +
               U8(f.kr.text) + res::Text(TextId::FactUsValue) + U8(f.us.text);
    case FindingKind::MissingCounterpart:
        return f.kr.path.empty() ? res::Text(TextId::UsLinkStart) + U8(f.us.text) + res::Text(TextId::UsLinkWithoutKr)
                                 : res::Text(TextId::KrLinkStart) + U8(f.kr.text) + res::Text(TextId::KrLinkWithoutUs);
    case FindingKind::Broken:
        return BrokenText(f);
    case FindingKind::PageFacts:
        return wxString(f.flagged ? L"\u2260 " : L"= ") + U8(f.subject) + res::Text(TextId::FactKrValue) +
               Quoted(f.kr.text) + res::Text(TextId::FactUsValue) + Quoted(f.us.text) + L" \u2014 " +
               ProblemText(f.problem);
    case FindingKind::Counterpart:
        return CounterpartRowText(f);
    }
    return {};
}

void CComparePane::ShowPair(const ComparedPair& pair)
{
    m_findings = pair.findings;
    m_list->Freeze();
    m_list->DeleteChildren(m_list->GetRootItem());
    if (!pair.error.empty()) {
        m_summary->SetLabel(res::Text(res::TextId::NotComparedSummary) + U8(pair.error));
    } else {
        int total = 0;
        for (const compare::FindingKind kind : compare::kAllKinds)
            total += compare::FlaggedCount(m_findings, kind);
        const wxString checking = pair.linksChecked ? wxString() : res::Text(res::TextId::LinksBeingChecked);
        m_summary->SetLabel(
            wxString::Format(res::Text(res::TextId::ComparedSummary), U8(pair.krUrl), U8(pair.usUrl), total, checking));
        for (const compare::FindingKind kind : compare::kAllKinds) {
            const wxTreeItemId group = m_list->AppendItem(
                m_list->GetRootItem(),
                wxString::Format(L"%s (%d)", KindText(kind), compare::FlaggedCount(m_findings, kind)));
            for (std::size_t i = 0; i < m_findings.size(); ++i) {
                if (m_findings[i].kind == kind)
                    m_list->AppendItem(group, FindingText(m_findings[i]), -1, -1, new FindingData(i));
            }
            if (compare::FlaggedCount(m_findings, kind) > 0 || kind == compare::FindingKind::Structure)
                m_list->Expand(group);
        }
    }
    m_list->Thaw();
    Layout();
}

void CComparePane::OnSelected(wxTreeEvent& event)
{
    const auto* data = dynamic_cast<FindingData*>(m_list->GetItemData(event.GetItem()));
    if (data && data->Index() < m_findings.size())
        m_controller.Highlight(m_findings[data->Index()]);
}

void CComparePane::OnEditAllowList(wxCommandEvent&)
{
    CAllowListDialog dialog(this, m_controller.SameInBoth());
    if (dialog.ShowModal() == wxID_OK)
        m_controller.SetSameInBoth(dialog.Names());
}
