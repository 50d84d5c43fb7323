#include "shell/ComparePane.h"

#include "shell/AllowListDialog.h"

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
    static const std::pair<const char*, const wchar_t*> kTexts[] = {
        {"missing-kr", L"한국판에 없음"},       {"missing-us", L"미국판에 없음"},
        {"equal", L"두 판이 같음"},             {"wrong-language-kr", L"한국판 언어가 잘못됨"},
        {"wrong-language-us", L"미국판 언어가 잘못됨"}, {"ok", L"문제 없음"},
    };
    wxString text;
    for (const wxString& part : wxSplit(U8(problem), ',')) {
        wxString shown = part;
        for (const auto& [name, korean] : kTexts) {
            if (part == name)
                shown = korean;
        }
        text += (text.empty() ? "" : ", ") + shown;
    }
    return text;
}

wxString BrokenText(const Finding& f)
{
    const wxString edition = f.kr.text.empty() ? L"미국판" : L"한국판";
    if (f.problem == "image-failed")
        return edition + L" 이미지를 불러오지 못함: " + U8(f.subject);
    if (f.problem == "request-failed")
        return edition + L" 링크에 요청할 수 없음: " + U8(f.subject);
    return edition + L" 링크가 HTTP " + U8(f.problem.substr(5)) + L" 응답: " + U8(f.subject);
}

} // namespace

CComparePane::CComparePane(wxWindow* parent, CompareController& controller)
    : wxPanel(parent, wxID_ANY), m_controller(controller)
{
    m_summary = new wxStaticText(this, wxID_ANY, L"두 판이 대응하는 페이지를 모두 불러오면 비교합니다.");
    auto* allowList = new wxButton(this, wxID_ANY, L"허용 목록(&L)...");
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
        return L"번역되지 않은 텍스트 후보";
    case FindingKind::WrongLanguage:
        return L"잘못된 언어";
    case FindingKind::Structure:
        return L"구조";
    case FindingKind::MissingCounterpart:
        return L"대응 페이지가 없는 링크";
    case FindingKind::Broken:
        return L"깨진 부분";
    case FindingKind::PageFacts:
        return L"페이지 정보";
    }
    return {};
}

wxString CComparePane::FindingText(const Finding& f)
{
    switch (f.kind) {
    case FindingKind::Untranslated:
        return Quoted(f.kr.text);
    case FindingKind::WrongLanguage:
        return f.problem == "latin-on-kr" ? L"한국판의 영어 텍스트: " + Quoted(f.kr.text)
                                          : L"미국판의 한글 텍스트: " + Quoted(f.us.text);
    case FindingKind::Structure:
        return wxString(f.flagged ? L"\u2260 " : L"= ") + U8(f.subject) + L": 한국판 " + U8(f.kr.text) + L", 미국판 "
               + U8(f.us.text);
    case FindingKind::MissingCounterpart:
        return f.kr.path.empty() ? L"미국판 링크 " + U8(f.us.text) + L"에 대응하는 한국판 링크 없음"
                                 : L"한국판 링크 " + U8(f.kr.text) + L"에 대응하는 미국판 링크 없음";
    case FindingKind::Broken:
        return BrokenText(f);
    case FindingKind::PageFacts:
        return wxString(f.flagged ? L"\u2260 " : L"= ") + U8(f.subject) + L": 한국판 " + Quoted(f.kr.text)
               + L", 미국판 " + Quoted(f.us.text) + L" \u2014 " + ProblemText(f.problem);
    }
    return {};
}

void CComparePane::ShowPair(const ComparedPair& pair)
{
    m_findings = pair.findings;
    m_list->Freeze();
    m_list->DeleteChildren(m_list->GetRootItem());
    if (!pair.error.empty()) {
        m_summary->SetLabel(L"비교하지 않았습니다: " + U8(pair.error));
    } else {
        int total = 0;
        for (const compare::FindingKind kind : compare::kAllKinds)
            total += compare::FlaggedCount(m_findings, kind);
        m_summary->SetLabel(wxString::Format(L"%s \u2194 %s: 발견 %d건%s", U8(pair.krUrl), U8(pair.usUrl), total,
                                             pair.linksChecked ? L"" : L" (링크 확인 중...)"));
        for (const compare::FindingKind kind : compare::kAllKinds) {
            const wxTreeItemId group = m_list->AppendItem(
                m_list->GetRootItem(), wxString::Format(L"%s (%d)", KindText(kind), compare::FlaggedCount(m_findings, kind)));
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
