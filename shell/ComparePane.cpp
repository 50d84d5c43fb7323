/*
 * Lists the findings of one compared pair under group headings, and turns a selected row into its
 * full text and an outline on the pages. ShowPair takes over the pair's findings and Fill rebuilds
 * the list from them; each row carries its finding's index, which OnSelected uses to find it
 * again. The rows and m_findings must therefore change together, with a Fill after each new set.
 * The selection is held as a copy of the finding, not as an index, so that it can be found again
 * after a rebuild.
 */
#include "shell/ComparePane.h"

#include "compare/UntranslatedShare.h"

#include "res/Text.h"
#include "shell/AllowListDialog.h"
#include "shell/Settings.h"
#include "shell/StatusTexts.h"

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treelist.h>

#include <algorithm>

namespace {

using compare::Finding;

// The finding a list item stands for, by index into the pane's findings.
class FindingData final : public wxClientData {
public:
    explicit FindingData(std::size_t index) : m_index(index) {}
    std::size_t Index() const { return m_index; }

private:
    std::size_t m_index;
};

// The findings and addresses are UTF-8, which a plain conversion to wxString would read in the
// locale's encoding. Bytes that are not valid UTF-8 come out as an empty string.
wxString U8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// The pane lays out the list and the detail area side by side while it is
// this many times wider than high, as along the bottom edge; else stacked.
constexpr int kSideBySideRatio = 2;

// How the list and the detail area share the pane along its layout.
constexpr int kListProportion = 3;
constexpr int kDetailProportion = 2;

// The first column takes this share of the list's width, but room for a
// group's heading where the list is narrow, up to the larger share; the
// editions' two columns share the rest.
constexpr double kWhatColumnShare = 0.34;
constexpr double kWhatColumnLargestShare = 0.55;
constexpr int kHeadingWidth = 240;

} // namespace

CComparePane::CComparePane(wxWindow* parent, CompareController& controller)
    : wxPanel(parent, wxID_ANY), m_controller(controller)
{
    m_summary = new wxStaticText(this, wxID_ANY, res::Text(res::TextId::CompareWaiting), wxDefaultPosition,
                                 wxDefaultSize, wxST_ELLIPSIZE_MIDDLE);
    m_showAgreeing = new wxCheckBox(this, wxID_ANY, res::Text(res::TextId::ShowAgreeing));
    m_showAgreeing->SetValue(settings::ReadShowAgreeing(*wxConfigBase::Get()));
    auto* allowList = new wxButton(this, wxID_ANY, res::Text(res::TextId::AllowListButton));
    m_list = new wxTreeListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTL_SINGLE);
    m_list->AppendColumn(res::Text(res::TextId::FindingColumn));
    m_list->AppendColumn(shell::EditionText(site::RegionKr));
    m_list->AppendColumn(shell::EditionText(site::RegionUs));
    // A text cut short says so; the detail area has it whole.
    for (unsigned column = 0; column < m_list->GetColumnCount(); ++column)
        m_list->GetDataView()->GetColumn(column)->GetRenderer()->EnableEllipsize(wxELLIPSIZE_END);
    m_detail = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    ShowDetail(std::nullopt);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_summary, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    top->Add(m_showAgreeing, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 6);
    top->Add(allowList, 0, wxALL, 2);
    m_body = new wxBoxSizer(wxHORIZONTAL);
    // At 3 to 2, a body 1000 pixels long in its direction gives the list 600 and the detail area
    // 400.
    m_body->Add(m_list, kListProportion, wxEXPAND);
    m_body->Add(m_detail, kDetailProportion, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 0, wxEXPAND);
    sizer->Add(m_body, 1, wxEXPAND);
    SetSizer(sizer);

    // The handlers are bound last because they use what is built above: OnSize needs m_body, and
    // OnListSize needs the three columns.
    m_list->Bind(wxEVT_TREELIST_SELECTION_CHANGED, &CComparePane::OnSelected, this);
    m_showAgreeing->Bind(wxEVT_CHECKBOX, &CComparePane::OnToggleAgreeing, this);
    allowList->Bind(wxEVT_BUTTON, &CComparePane::OnEditAllowList, this);
    Bind(wxEVT_SIZE, &CComparePane::OnSize, this);
    m_list->Bind(wxEVT_SIZE, &CComparePane::OnListSize, this);
}

void CComparePane::ShowPair(const ComparedPair& pair)
{
    // A page that moved to another address of its own keeps its document, and the outline with it.
    if ((pair.krUrl != m_krUrl || pair.usUrl != m_usUrl) && m_selected) {
        // Dropped before Fill runs, so that a finding of the former pair cannot match an equal one
        // of the new pair. When the same pair comes again, the selection stays and Fill looks for
        // it.
        m_selected.reset();
        m_controller.ClearHighlight();
    }
    m_krUrl = pair.krUrl;
    m_usUrl = pair.usUrl;
    m_findings = pair.findings;
    if (!pair.error.empty()) {
        m_summary->SetLabel(res::Text(res::TextId::NotComparedSummary) + U8(pair.error));
    } else {
        // Counted from the findings and not from the rows, so the number does not change with the
        // checkbox for agreeing rows.
        int total = 0;
        for (const compare::FindingKind kind : compare::kAllKinds)
            total += compare::FlaggedCount(m_findings, kind);
        const wxString checking = pair.linksChecked ? wxString() : res::Text(res::TextId::LinksBeingChecked);
        // The share is left out of the summary both when the pair has none and when it has one
        // that yields no percentage.
        const std::optional<double> percent = pair.share ? pair.share->Percent() : std::nullopt;
        const wxString share = percent ? wxString::Format(res::Text(res::TextId::UntranslatedShareSummary),
                                                          U8(compare::PercentText(*percent)))
                                       : wxString();
        // The addresses go in as arguments, never as part of the format, so a "%20" in one of them
        // is not taken for a placeholder.
        m_summary->SetLabel(wxString::Format(res::Text(res::TextId::ComparedSummary), U8(pair.krUrl), U8(pair.usUrl),
                                             total, share + checking));
    }
    Fill();
}

void CComparePane::ShowAgreeing(bool show)
{
    // SetValue raises no checkbox event, so a call from OnToggleAgreeing does not come back here,
    // and a call from elsewhere still brings the box into line.
    m_showAgreeing->SetValue(show);
    settings::WriteShowAgreeing(*wxConfigBase::Get(), show);
    Fill();
}

void CComparePane::Fill()
{
    // Held frozen while the rows are replaced, so that the list is not redrawn for each one; a
    // return added before Thaw would leave it frozen.
    m_list->Freeze();
    m_list->DeleteAllItems();
    std::optional<compare::FindingRow> kept;
    for (const compare::FindingGroup& group : compare::GroupFindings(m_findings, m_showAgreeing->GetValue())) {
        const wxTreeListItem heading = m_list->AppendItem(m_list->GetRootItem(), U8(group.heading));
        for (const compare::FindingRow& row : group.rows) {
            // The list owns the FindingData and deletes it with its item, so DeleteAllItems above
            // also frees the indices of the former findings.
            const wxTreeListItem item = m_list->AppendItem(heading, U8(row.what), wxWithImages::NO_IMAGE,
                                                           wxWithImages::NO_IMAGE, new FindingData(row.finding));
            m_list->SetItemText(item, kKrColumn, U8(row.kr));
            m_list->SetItemText(item, kUsColumn, U8(row.us));
            // Compared by value, as the index may have shifted: a finding at 5 is at 3 once two
            // before it are gone. Of several equal findings the first one listed is selected, and
            // `kept` takes the row with its new index.
            if (!kept && m_selected && m_findings[row.finding] == *m_selected) {
                m_list->Select(item);
                kept = row;
            }
        }
        m_list->Expand(heading);
    }
    m_list->Thaw();
    // Reached when the finding is gone from the pair, or when it agrees in both editions and such
    // rows have just been hidden.
    if (m_selected && !kept) {
        m_selected.reset();
        m_controller.ClearHighlight();
    }
    ShowDetail(kept);
    Layout();
}

void CComparePane::ShowDetail(const std::optional<compare::FindingRow>& row)
{
    m_detail->Freeze();
    m_detail->Clear();
    // The index is checked against the present findings, so a row that no longer fits them gives
    // the hint and not a read past the end.
    if (!row || row->finding >= m_findings.size()) {
        m_detail->SetDefaultStyle(wxTextAttr(GetForegroundColour()));
        m_detail->AppendText(res::Text(res::TextId::DetailHint));
    } else {
        // The whole texts, where the list's columns may show them cut short.
        const Finding& finding = m_findings[row->finding];
        wxFont bold = m_detail->GetFont();
        bold.MakeBold();
        const wxTextAttr heading(wxNullColour, wxNullColour, bold);
        // Names the plain font outright: a default style takes what it leaves unset from the style
        // before it, so the text would otherwise stay bold after a heading.
        const wxTextAttr body(wxNullColour, wxNullColour, m_detail->GetFont());
        m_detail->SetDefaultStyle(heading);
        m_detail->AppendText(U8(row->what));
        for (const auto& [region, side] :
             {std::pair{site::RegionKr, &finding.kr}, std::pair{site::RegionUs, &finding.us}}) {
            // A finding with text in one edition only shows that edition's line and no empty label
            // for the other.
            if (side->text.empty())
                continue;
            m_detail->SetDefaultStyle(heading);
            m_detail->AppendText("\n" + shell::EditionText(region) + ": ");
            m_detail->SetDefaultStyle(body);
            m_detail->AppendText(U8(side->text));
        }
    }
    // Appending leaves a long text scrolled to its end, so the view goes back to the first line.
    m_detail->ShowPosition(0);
    m_detail->Thaw();
}

void CComparePane::OnSelected(wxTreeListEvent& event)
{
    // Group headings are added without data, so the cast gives null for them. They bring up the
    // hint, while m_selected and its outline stay as they are.
    const auto* data = dynamic_cast<FindingData*>(m_list->GetItemData(event.GetItem()));
    if (!data || data->Index() >= m_findings.size()) {
        ShowDetail(std::nullopt);
        return;
    }
    m_selected = m_findings[data->Index()];
    ShowDetail(compare::RowOf(*m_selected, data->Index()));
    m_controller.Highlight(*m_selected);
}

void CComparePane::OnToggleAgreeing(wxCommandEvent& event)
{
    ShowAgreeing(event.IsChecked());
}

void CComparePane::OnEditAllowList(wxCommandEvent&)
{
    CAllowListDialog dialog(this, m_controller.SameInBoth());
    if (dialog.ShowModal() == wxID_OK)
        m_controller.SetSameInBoth(dialog.Names());
}

void CComparePane::OnSize(wxSizeEvent& event)
{
    // This handler runs before the window's own size handling, which lays out the sizer once the
    // event is skipped, so a new orientation takes effect in the same resize.
    event.Skip();
    const wxSize size = event.GetSize();
    // 900 by 260 is side by side, as 900 exceeds 520; 460 by 800 is stacked, and so is a width of
    // exactly twice the height.
    const int orientation = size.x > kSideBySideRatio * size.y ? wxHORIZONTAL : wxVERTICAL;
    if (m_body->GetOrientation() != orientation)
        m_body->SetOrientation(orientation);
}

void CComparePane::OnListSize(wxSizeEvent& event)
{
    event.Skip();
    // Narrower than the list by its scroll bar, so that it needs no horizontal one.
    const int columns = std::max(event.GetSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list) - 4, 90);
    // For 1000 pixels the share of 340 exceeds the heading's 240 and is taken, leaving 330 for
    // each edition. For 579 the share is 196, so the heading's 240 is taken and 169 are left for
    // each. For 279 the larger share caps the column at 153, with 63 for each.
    const int what = std::max(static_cast<int>(columns * kWhatColumnShare),
                              std::min(static_cast<int>(columns * kWhatColumnLargestShare), kHeadingWidth));
    m_list->SetColumnWidth(kWhatColumn, what);
    m_list->SetColumnWidth(kKrColumn, (columns - what) / 2);
    m_list->SetColumnWidth(kUsColumn, (columns - what) / 2);
}
