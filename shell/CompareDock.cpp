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

constexpr const char* kPaneName = "compare";

bool WriteWhole(const wxString& path, const std::string& content)
{
    const wxString partial = path + ".part";
    {
        wxFFile file(partial, "wb");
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
    : m_frame(frame), m_manager(&frame), m_views(views)
{
    m_manager.AddPane(&documentsArea, wxAuiPaneInfo().Name("documents").CenterPane().PaneBorder(false));
    m_controller = std::make_unique<CompareController>(table, [this](const ComparedPair& pair) {
        m_pane->ShowPair(pair);
        if (m_batch)
            m_batch->OnResult(pair);
    });
    m_controller->SetSameInBoth(settings::ReadSameInBoth(*wxConfigBase::Get()));
    m_pane = new CComparePane(&frame, *m_controller);

    wxAuiPaneInfo info;
    info.Name(kPaneName)
        .Caption(res::Text(res::TextId::ComparePaneCaption))
        .Bottom()
        .BestSize(-1, 260)
        .MinSize(-1, 120)
        .FloatingSize(700, 400)
        .TopDockable(false)
        .LeftDockable(false)
        .CloseButton(true)
        .Hide();
    const std::string layout = settings::ReadComparePaneLayout(*wxConfigBase::Get());
    if (!layout.empty())
        m_manager.LoadPaneInfo(wxString::FromUTF8(layout), info);
    info.Name(kPaneName);
    m_manager.AddPane(m_pane, info);
    m_manager.Update();

    m_frame.Bind(wxEVT_MENU, &CCompareDock::OnToggle, this, res::ID_VIEW_COMPARE);
    m_frame.Bind(wxEVT_UPDATE_UI, &CCompareDock::OnUpdateToggle, this, res::ID_VIEW_COMPARE);
    m_frame.Bind(wxEVT_MENU, &CCompareDock::OnSave, this, res::ID_FILE_SAVE_COMPARE);
    m_frame.Bind(wxEVT_UPDATE_UI, &CCompareDock::OnUpdateSave, this, res::ID_FILE_SAVE_COMPARE);
    m_frame.Bind(wxEVT_AUI_PANE_CLOSE, &CCompareDock::OnPaneClose, this);
}

CCompareDock::~CCompareDock()
{
    m_manager.UnInit();
}

std::pair<ViewPage, ViewPage> CCompareDock::Browsers() const
{
    const auto pageOf = [](const CTALVERNView* view) {
        return view && view->Browser() ? ViewPage{view->Browser(), view->LastOutcome()} : ViewPage{};
    };
    return {pageOf(m_views.Korean()), pageOf(m_views.Us())};
}

void CCompareDock::OnPageCompleted(platform::ICoreWebView2* sender, const site::NavigationOutcome& outcome)
{
    if (m_batch)
        m_batch->OnPageCompleted(sender, outcome);
    else if (outcome.kind != site::CompletionKind::Superseded)
        CompareShownPair();
}

void CCompareDock::OnPageMovedWithinDocument()
{
    CompareShownPair();
}

void CCompareDock::CompareShownPair()
{
    if (!IsShown() || m_batch)
        return;
    const auto [kr, us] = Browsers();
    m_controller->Compare(kr, us);
}

void CCompareDock::RunBatch(compare::BatchList list, std::string listName, BatchReport report,
                            CCompareBatch::ReadyTest ready, CCompareBatch::DoneHandler onDone)
{
    m_batch = std::make_unique<CCompareBatch>(
        *m_controller, [this] { return Browsers(); }, std::move(ready), std::move(list), std::move(listName),
        std::move(report), std::move(onDone));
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
    return m_manager.GetPane(kPaneName).IsShown();
}

void CCompareDock::Show(bool show)
{
    m_manager.GetPane(kPaneName).Show(show);
    m_manager.Update();
    SaveLayout();
    if (show)
        CompareShownPair();
}

void CCompareDock::SaveLayout()
{
    wxAuiPaneInfo& info = m_manager.GetPane(kPaneName);
    settings::WriteComparePaneLayout(*wxConfigBase::Get(), std::string(m_manager.SavePaneInfo(info).utf8_str()));
}

void CCompareDock::OnToggle(wxCommandEvent&)
{
    Show(!IsShown());
}

void CCompareDock::OnUpdateToggle(wxUpdateUIEvent& event)
{
    event.Check(IsShown());
}

void CCompareDock::OnPaneClose(wxAuiManagerEvent& event)
{
    event.Skip();
    if (event.GetPane() && event.GetPane()->name == kPaneName) {
        m_frame.CallAfter([this] { SaveLayout(); });
    }
}

bool CCompareDock::SaveReport(const wxString& jsonPath) const
{
    const ComparedPair& pair = m_controller->Current();
    const std::vector<compare::PageReport> pages = {{pair.krUrl, pair.usUrl, pair.error, pair.findings}};
    wxFileName csvPath(jsonPath);
    csvPath.SetExt("csv");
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
    if (!path.HasExt())
        path.SetExt("json");
    if (!SaveReport(path.GetFullPath()))
        platform::ShowMessageBox(res::Text(res::TextId::SaveCompareFailed) + path.GetFullPath());
}

void CCompareDock::OnUpdateSave(wxUpdateUIEvent& event)
{
    event.Enable(!m_controller->Current().krUrl.empty());
}
