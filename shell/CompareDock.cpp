/*
 * Keeps the compare pane docked in the frame and ties it to its commands, the settings store and
 * the comparison. A finished navigation, a move within a document or showing the pane leads to
 * CompareShownPair, which passes both views' pages to the controller; the controller answers
 * through a callback that gives the pane its pair. Changes of place and visibility are made on the
 * pane's info, take effect with the manager's Update and end in SaveLayout. A batch, once made,
 * takes over from the comparison of the shown pair.
 */
#include "shell/CompareDock.h"

#include "browser/TALVERNView.h"
#include "compare/Report.h"
#include "platform/MessageBox.h"
#include "res/CommandIds.h"
#include "res/Text.h"
#include "shell/ComparePane.h"
#include "shell/Settings.h"

#include <wx/config.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>

namespace {

using shell::ComparePanePlace;
using shell::PaneSide;

// Built from pointer and length, as a string_view promises no terminating null. The manager finds
// the pane by this name, and PlaceFromLayout accepts only a layout that carries it.
const wxString kPaneName(shell::kComparePaneName.data(), shell::kComparePaneName.size());

// The place commands, each with the edge it docks the pane on.
constexpr std::pair<int, PaneSide> kPlaceCommands[] = {
    {res::ID_VIEW_COMPARE_BOTTOM, PaneSide::Bottom},
    {res::ID_VIEW_COMPARE_RIGHT, PaneSide::Right},
};

// A docked pane may take up to half the frame's width or height.
constexpr double kDockShareOfFrame = 0.5;

// Bottom is the fallback here and in Side(), so the two stay each other's inverse for both values
// of PaneSide.
int DirectionOf(PaneSide side)
{
    return side == PaneSide::Right ? wxAUI_DOCK_RIGHT : wxAUI_DOCK_BOTTOM;
}

bool WriteWhole(const wxString& path, const std::string& content)
{
    // The content goes to a neighbouring file first and replaces `path` by a rename, so a failed
    // write leaves an earlier report at `path` as it was.
    const wxString partial = path + ".part";
    {
        wxFFile file(partial, "wb");
        // Close belongs to the test: buffered bytes may reach the disk only then, so a full disk
        // can show up after Write has succeeded.
        if (!file.IsOpened() || !file.Write(content.data(), content.size()) || !file.Close()) {
            wxRemoveFile(partial);
            return false;
        }
    }
    return wxRenameFile(partial, path, true);
}

} // namespace

CCompareDock::CCompareDock(wxFrame& frame, wxWindow& documentsArea, const site::ViewPair<CTALVERNView>& views,
                           const site::SiteTable& table)
    : m_frame(frame), m_manager(frame, [this] { SaveLayout(); }), m_views(views), m_table(table)
{
    m_manager.SetDockSizeConstraint(kDockShareOfFrame, kDockShareOfFrame);
    m_manager.AddPane(&documentsArea, wxAuiPaneInfo().Name("documents").CenterPane().PaneBorder(false));
    // The callback reads m_pane when it runs, not here, so the controller can be made before the
    // pane, whose constructor needs it.
    m_controller = std::make_unique<CompareController>(table,
                                                       [this](const ComparedPair& pair) { m_pane->ShowPair(pair); });
    m_controller->SetSameInBoth(settings::ReadSameInBoth(*wxConfigBase::Get()));
    m_pane = new CComparePane(&frame, *m_controller);

    // Only the place, size and shown state come back from the saved layout:
    // what else an older run saved, floating included, is not taken up.
    const ComparePanePlace place = shell::PlaceFromLayout(settings::ReadComparePaneLayout(*wxConfigBase::Get()));
    wxAuiPaneInfo info;
    info.Name(kPaneName)
        .Caption(res::Text(res::TextId::ComparePaneCaption))
        .Direction(DirectionOf(place.side))
        .BestSize(place.width, place.height)
        .MinSize(ComparePanePlace::kMinWidth, ComparePanePlace::kMinHeight)
        .FloatingSize(700, 400)
        .TopDockable(false)
        .LeftDockable(false)
        .CloseButton(true)
        .Show(place.shown);
    m_manager.AddPane(m_pane, info);
    m_manager.Update();
    // Starts as the text in the store, so that the first SaveLayout writes only if the pane's
    // layout differs from what is stored.
    m_savedLayout = settings::ReadComparePaneLayout(*wxConfigBase::Get());

    m_frame.Bind(wxEVT_MENU, &CCompareDock::OnToggle, this, res::ID_VIEW_COMPARE);
    m_frame.Bind(wxEVT_UPDATE_UI, &CCompareDock::OnUpdateToggle, this, res::ID_VIEW_COMPARE);
    for (const auto& [command, side] : kPlaceCommands) {
        m_frame.Bind(wxEVT_MENU, &CCompareDock::OnMoveTo, this, command);
        m_frame.Bind(wxEVT_UPDATE_UI, &CCompareDock::OnUpdateMoveTo, this, command);
    }
    m_frame.Bind(wxEVT_MENU, &CCompareDock::OnSave, this, res::ID_FILE_SAVE_COMPARE);
    m_frame.Bind(wxEVT_UPDATE_UI, &CCompareDock::OnUpdateSave, this, res::ID_FILE_SAVE_COMPARE);
    m_frame.Bind(wxEVT_AUI_PANE_CLOSE, &CCompareDock::OnPaneClose, this);
}

CCompareDock::~CCompareDock()
{
    // wxAUI hooks itself into the frame's event handling and has to be taken out before either of
    // them is destroyed.
    m_manager.UnInit();
}

std::pair<ViewPage, ViewPage> CCompareDock::Browsers() const
{
    // A missing view, or one that has no browser, gives an empty ViewPage, so the result has two
    // entries in any case, Korean first.
    const auto pageOf = [](const CTALVERNView* view) {
        return view && view->Browser() ? ViewPage{view->Browser(), view->LastOutcome(), view->PageFacts()} : ViewPage{};
    };
    return {pageOf(m_views.Korean()), pageOf(m_views.Us())};
}

void CCompareDock::OnPageCompleted(const site::NavigationOutcome& outcome)
{
    // Outcomes of other kinds go on to the comparison, which receives the view's last outcome
    // along with its browser.
    if (outcome.kind != site::CompletionKind::Superseded)
        CompareShownPair();
}

void CCompareDock::OnPageMovedWithinDocument()
{
    CompareShownPair();
}

void CCompareDock::CompareShownPair()
{
    // Nothing is lost while the pane is hidden, as Show(true) asks again. m_batch is not reset in
    // this class, so from the first RunBatch on the shown pair is no longer compared.
    if (!IsShown() || m_batch)
        return;
    // A page still on its way is compared once it has come, as its completion
    // asks again: until then it would be compared unread, or as the page before.
    const auto loading = [](const CTALVERNView* view) { return view && view->IsLoading(); };
    if (loading(m_views.Korean()) || loading(m_views.Us()))
        return;
    const auto [kr, us] = Browsers();
    m_controller->Compare(kr, us);
}

void CCompareDock::RunBatch(std::unique_ptr<compare::PageSource> source, std::string listName, BatchReport report,
                            compare::BatchSettings settings, CCompareBatch::ReadyTest ready,
                            CCompareBatch::DoneHandler onDone)
{
    // Stored before it starts, so that a StopBatch or BatchViewsChanged arriving while Start runs
    // finds it. A batch from an earlier call is destroyed by the assignment.
    m_batch = std::make_unique<CCompareBatch>(m_frame, m_table, m_controller->SameInBoth(), settings, std::move(source),
                                              std::move(listName), std::move(report), std::move(ready),
                                              std::move(onDone));
    m_batch->Start();
}

void CCompareDock::StopBatch(int signal)
{
    if (m_batch)
        m_batch->Stop(signal);
}

void CCompareDock::BatchViewsChanged()
{
    if (m_batch)
        m_batch->ViewsChanged();
}

bool CCompareDock::IsShown()
{
    // Looked up by name each time: the manager keeps its pane infos in an array, where adding a
    // pane may move them and leave a kept reference dangling.
    return m_manager.GetPane(kPaneName).IsShown();
}

void CCompareDock::Show(bool show)
{
    // Has to come before the pane is hidden, since RememberSize skips a hidden pane and a size the
    // user dragged would be lost.
    RememberSize();
    m_manager.GetPane(kPaneName).Show(show);
    m_manager.Update();
    SaveLayout();
    if (show)
        CompareShownPair();
}

PaneSide CCompareDock::Side()
{
    return m_manager.GetPane(kPaneName).dock_direction == wxAUI_DOCK_RIGHT ? PaneSide::Right : PaneSide::Bottom;
}

void CCompareDock::MoveTo(PaneSide side)
{
    RememberSize();
    // Layer, row and position go back to 0, so that numbers left by an earlier drag do not decide
    // where on the new edge the pane lands.
    m_manager.GetPane(kPaneName).Direction(DirectionOf(side)).Layer(0).Row(0).Position(0);
    Show(true);
}

void CCompareDock::RememberSize()
{
    // Only the dimension across the edge is recorded, as the frame sets the other one. A pane of
    // 460 by 900 docked right sets best_size.x to 460 and leaves best_size.y alone.
    wxAuiPaneInfo& info = m_manager.GetPane(kPaneName);
    if (!info.IsShown() || info.IsFloating())
        return;
    const wxSize size = m_pane->GetSize();
    if (Side() == PaneSide::Right)
        info.best_size.x = size.x;
    else
        info.best_size.y = size.y;
}

void CCompareDock::SaveLayout()
{
    wxAuiPaneInfo& info = m_manager.GetPane(kPaneName);
    // A floating pane is being dragged: its place is written once it docks.
    if (info.IsFloating())
        return;
    // SavePaneInfo writes best_size as bestw and besth, the fields PlaceFromLayout reads back, so
    // the current size must be in the info first.
    RememberSize();
    std::string layout(m_manager.SavePaneInfo(info).utf8_str());
    if (layout == m_savedLayout)
        return;
    settings::WriteComparePaneLayout(*wxConfigBase::Get(), layout);
    m_savedLayout = std::move(layout);
}

void CCompareDock::OnToggle(wxCommandEvent&)
{
    Show(!IsShown());
}

void CCompareDock::OnUpdateToggle(wxUpdateUIEvent& event)
{
    event.Check(IsShown());
}

void CCompareDock::OnMoveTo(wxCommandEvent& event)
{
    for (const auto& [command, side] : kPlaceCommands) {
        if (command == event.GetId())
            MoveTo(side);
    }
}

void CCompareDock::OnUpdateMoveTo(wxUpdateUIEvent& event)
{
    for (const auto& [command, side] : kPlaceCommands) {
        if (command == event.GetId())
            event.Check(side == Side());
    }
}

void CCompareDock::OnPaneClose(wxAuiManagerEvent& event)
{
    event.Skip();
    if (event.GetPane() && event.GetPane()->name == kPaneName) {
        // The event arrives before the manager hides the pane, so saving at once would store it as
        // shown. CallAfter saves when the close is done.
        m_frame.CallAfter([this] { SaveLayout(); });
    }
}

bool CCompareDock::SaveReport(const wxString& jsonPath) const
{
    const ComparedPair& pair = m_controller->Current();
    // A list of one page, so that the pair on show goes through the same report writers as a list
    // of many.
    const std::vector<compare::PageReport> pages = {{pair.krUrl, pair.usUrl, pair.error, pair.findings, pair.share}};
    wxFileName csvPath(jsonPath);
    csvPath.SetExt("csv");
    // The CSV is tried only once the JSON is in place; if the CSV then fails, the result is false
    // and the new JSON stays.
    return WriteWhole(jsonPath, compare::ReportJson(pages, compare::ReportStatus::Complete)) &&
           WriteWhole(csvPath.GetFullPath(), compare::ReportCsv(pages));
}

void CCompareDock::OnSave(wxCommandEvent&)
{
    wxFileDialog dialog(&m_frame, res::Text(res::TextId::SaveCompareTitle), wxString(), "compare.json",
                        res::Text(res::TextId::SaveCompareWildcard), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxFileName path(dialog.GetPath());
    // A name typed as "pair" becomes "pair.json", and SaveReport puts "pair.csv" beside it.
    if (!path.HasExt())
        path.SetExt("json");
    if (!SaveReport(path.GetFullPath()))
        platform::ShowMessageBox(res::Text(res::TextId::SaveCompareFailed) + path.GetFullPath());
}

void CCompareDock::OnUpdateSave(wxUpdateUIEvent& event)
{
    event.Enable(!m_controller->Current().krUrl.empty());
}
