#include "shell/TALVERNApp.h"

#include "browser/FollowingReports.h"
#include "browser/TALVERNView.h"
#include "compare/BatchLimits.h"
#include "compare/BatchList.h"
#include "crawl/Frontier.h"
#include "platform/CertificateTrust.h"
#include "platform/ExternalLaunch.h"
#include "platform/Framework.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"
#include "res/CommandIds.h"
#include "res/Resources.h"
#include "res/Text.h"
#include "shell/AboutDlg.h"
#include "shell/ChildFrame.h"
#include "shell/CommandLine.h"
#include "shell/CompareDock.h"
#include "shell/MainFrame.h"
#include "shell/PageDialogWindows.h"
#include "shell/UnattendedPageDialogs.h"
#include "shell/Settings.h"
#include "shell/TALVERNDoc.h"
#include "shell/Workspace.h"
#include "site/PagePair.h"

#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/persist/toplevel.h>
#include <wx/statusbr.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>
#include <string_view>
#include <system_error>

namespace {

// The framework's standard commands under the program's IDs, handed to the
// document manager's own handlers.
struct StandardCommand {
    int command;
    int framework;
};
constexpr StandardCommand kStandardCommands[] = {
    {res::ID_FILE_NEW, wxID_NEW},
    {res::ID_FILE_OPEN, wxID_OPEN},
    {res::ID_FILE_CLOSE, wxID_CLOSE},
    {res::ID_FILE_PRINT_SETUP, wxID_PRINT_SETUP},
};

// What the program's own lines on stderr begin with.
constexpr std::string_view kMessagePrefix = "TALVERN: ";

class DocManager final : public wxDocManager {
public:
    wxFileHistory* OnCreateFileHistory() override { return new wxFileHistory(4); }
};

} // namespace

wxBEGIN_EVENT_TABLE(CTALVERNApp, wxApp)
    EVT_MENU(res::ID_FILE_NEW, CTALVERNApp::OnStandardCommand)
    EVT_MENU(res::ID_FILE_OPEN, CTALVERNApp::OnStandardCommand)
    EVT_MENU(res::ID_FILE_CLOSE, CTALVERNApp::OnStandardCommand)
    EVT_MENU(res::ID_FILE_PRINT_SETUP, CTALVERNApp::OnStandardCommand)
    EVT_MENU(res::ID_WINDOW_NEW, CTALVERNApp::OnWindowNew)
    EVT_MENU(res::ID_APP_ABOUT, CTALVERNApp::OnAppAbout)
    EVT_MENU(res::ID_WINDOW_OPEN_DOWNLOADS, CTALVERNApp::OnOpenDownloads)
wxEND_EVENT_TABLE()

bool CTALVERNApp::OnInit()
{
    platform::UseProgramLanguage(res::FrameworkCatalogue());
    platform::InitCommonControls();
    platform::InitComApartment();
    if (!wxApp::OnInit())
        return false;
    if (!m_compareList.empty() || m_crawl)
        RunUnattended();
    res::LoadResources();
    if (!platform::InitOle()) {
        platform::ShowMessageBox(res::LoadString(res::IDP_OLE_INIT_FAILED).value_or(wxString()));
        return false;
    }
    platform::EnableControlContainer();
    platform::EnableTaskbarInteraction();
    platform::SetRestartFlags(0x3F);
    platform::SetApplicationId("TALVERN.AppID.NoVersion");

    settings::InstallStore();
    const auto hosts = settings::ReadSiteHosts(*wxConfigBase::Get());
    if (const auto* problem = std::get_if<std::string>(&hosts)) {
        RefuseSetting(*problem);
        return false;
    }
    m_site.emplace(std::get<site::SiteHosts>(hosts));
    m_pairing.m_pinned = settings::ReadPinnedPairs(*wxConfigBase::Get(), *m_site);
    m_heldMovesTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { site::FollowHeldMoves(m_pairing, *m_site, *this); });
    if (const char* certificate = std::getenv("TALVERN_EXTRA_CERTIFICATE")) {
        const auto& [kr, us] = std::get<site::SiteHosts>(hosts);
        auto extra = platform::ExtraCertificate::Read(certificate, {kr, us});
        if (const auto* problem = std::get_if<std::string>(&extra)) {
            RefuseSetting(std::string(kMessagePrefix) + "TALVERN_EXTRA_CERTIFICATE \"" + certificate + "\"" +
                          res::Utf8Text(res::TextId::CannotBeUsed) + *problem);
            return false;
        }
        m_extraCertificate = std::get<platform::ExtraCertificate>(std::move(extra));
        m_extraCertificate->GiveToEngine();
    }
    m_networkWatch = std::make_unique<platform::NetworkProcessWatch>([this] { OnNetworkProcessEnded(); });

    if (!m_compareList.empty() && !ReadBatchList())
        return false;
    if (m_crawl && !PrepareCrawl())
        return false;

    if (!m_batchList && !m_crawlRun) {
        m_pageDialogs = std::make_unique<CPageDialogWindows>();
        // The tabs open where the last run left them.
        const settings::SessionPages session = settings::ReadSessionPages(*wxConfigBase::Get(), *m_site);
        if (!session.kr.empty())
            m_firstPages[site::RegionKr] = session.kr;
        if (!session.us.empty())
            m_firstPages[site::RegionUs] = session.us;
    }

    m_docManager = std::make_unique<DocManager>();
    m_docManager->FileHistoryLoad(*wxConfigBase::Get());
    new wxDocTemplate(m_docManager.get(), "TALVERN", "*.*", "", "", "TALVERN.Document", "TALVERN.Document",
                      CLASSINFO(CTALVERNDoc), CLASSINFO(CTALVERNView));

    m_mainFrame = new CMainFrame;
    if (!m_mainFrame->LoadFrame(m_docManager.get())) {
        m_mainFrame = nullptr;
        return false;
    }
    SetTopWindow(m_mainFrame);
    platform::EnableWebProcessSandbox(m_sandboxTrial);

    if (!ProcessCommandLine()) {
        // As by the close box: the start-up timer may have opened a document
        // during the error box, and wxWidgets' clean-up cannot delete a main
        // frame that still holds tabs.
        m_mainFrame->Close(true);
        return false;
    }
    // The first view's initial update and browser creation, posted by the
    // document, run now rather than after the window's first paint: the
    // engine starts the page's process while the bars are made and the
    // window is shown.
    ProcessPendingEvents();
    if (!m_mainFrame->CreateBars()) {
        m_mainFrame->Close(true);
        return false;
    }

    wxPersistentRegisterAndRestore(m_mainFrame.get(), "MainFrame");
    m_mainFrame->Show();
    m_mainFrame->Update();
    if (m_batchList)
        StartBatchComparison();
    if (m_crawlRun)
        StartCrawl();
    // A batch run's pages are the list's, not the user's.
    m_keepsSession = !m_batchList && !m_crawlRun;
    return true;
}

int CTALVERNApp::OnRun()
{
    const int status = wxApp::OnRun();
    return m_batchStatus.value_or(status);
}

// A setting the start cannot go on with, told on stderr and, unless the run
// is a batch no one watches, in a box the user closes; the settings file is
// left as it was.
void CTALVERNApp::RefuseSetting(std::string_view message) const
{
    std::cerr << message << '\n';
    if (!m_compareList.empty() || m_crawl)
        return;
    // The box's caption names the program already.
    if (message.starts_with(kMessagePrefix))
        message.remove_prefix(kMessagePrefix.size());
    platform::ShowErrorBox(res::Text(res::TextId::SettingRefusedCaption),
                           wxString::FromUTF8(message.data(), message.size()) +
                               res::Text(res::TextId::SettingRefusedEnd));
}

// The list of --compare, read before any window opens; a list that cannot
// be read ends the start-up with a message.
bool CTALVERNApp::ReadBatchList()
{
    wxString text;
    wxFFile file;
    if (!wxFileName::FileExists(m_compareList) || !file.Open(m_compareList, "rb") || !file.ReadAll(&text, wxConvUTF8)) {
        std::cerr << res::Utf8Text(res::TextId::BatchListUnreadable) << m_compareList.utf8_string() << '\n';
        return false;
    }
    m_batchList = compare::ParseBatchList(text.utf8_string(), *m_site);
    auto report = OpenBatchRun();
    if (!report)
        return false;
    m_batchReport = std::move(*report);
    return true;
}

// What a batch and a crawl both check before any window opens: the
// recycling settings and the report of --report.
std::optional<BatchReport> CTALVERNApp::OpenBatchRun()
{
    const auto batchSettings = settings::ReadBatchSettings(*wxConfigBase::Get());
    if (const auto* refusal = std::get_if<std::string>(&batchSettings)) {
        RefuseSetting(*refusal);
        return std::nullopt;
    }
    m_batchSettings = std::get<compare::BatchSettings>(batchSettings);
    m_batchSettings.jobs = m_jobs;
    auto report = OpenBatchReport(m_compareReport.utf8_string(), m_resume);
    if (const auto* refusal = std::get_if<std::string>(&report)) {
        std::cerr << *refusal << '\n';
        return std::nullopt;
    }
    return std::move(std::get<BatchReport>(report));
}

// The report and, with --resume, the crawl's record beside it are checked
// before any window opens, as a batch's list is.
bool CTALVERNApp::PrepareCrawl()
{
    auto report = OpenBatchRun();
    if (!report)
        return false;
    BatchReport opened = std::move(*report);
    std::optional<crawl::ResumedCrawl> resumed;
    if (m_resume) {
        auto earlier = CCrawlRun::ReadEarlierRecord(opened.files);
        if (const auto* refusal = std::get_if<std::string>(&earlier)) {
            std::cerr << *refusal << '\n';
            return false;
        }
        resumed = std::move(std::get<std::optional<crawl::ResumedCrawl>>(earlier));
    }
    const platform::ExtraCertificate* trusted = m_extraCertificate ? &*m_extraCertificate : nullptr;
    m_crawlRun = std::make_unique<CCrawlRun>(
        *m_site, trusted, m_maxVisits, m_pairing.m_pinned, std::move(opened), std::move(resumed),
        [this](std::unique_ptr<compare::PageSource> source, BatchReport batchReport) {
            RunCrawlBatch(std::move(source), std::move(batchReport));
        });
    return true;
}

void CTALVERNApp::StartCrawl()
{
    // A stop while robots.txt and the sitemaps are read ends the run with
    // the record written so far.
    m_stopSignals.emplace([this](int signal) {
        if (m_crawlRun->Started()) {
            m_mainFrame->CompareDock().StopBatch(signal);
            return;
        }
        m_batchStatus = 128 + signal;
        m_mainFrame->Close(true);
    });
    m_crawlRun->Begin();
}

// No window of the program's waits for an answer in a batch run: it may run
// on a display no one sees.
void CTALVERNApp::RunUnattended()
{
    // wxWidgets takes the log target and deletes it at its end.
    delete wxLog::SetActiveTarget(new wxLogStderr(nullptr, wxConvUTF8));
    m_messagesToStderr.emplace();
    m_pageDialogs = std::make_unique<CUnattendedPageDialogs>();
}

void CTALVERNApp::OnAssertFailure(const wxChar* file, int line, const wxChar* function, const wxChar* condition,
                                  const wxChar* message)
{
    if (!m_messagesToStderr) {
        wxApp::OnAssertFailure(file, line, function, condition, message);
        return;
    }
    std::cerr << "TALVERN: wxWidgets assertion \"" << wxString(condition).utf8_string() << "\" failed in "
              << wxString(function).utf8_string() << " (" << wxString(file).utf8_string() << ":" << line
              << "): " << wxString(message).utf8_string() << std::endl;
}

void CTALVERNApp::StartBatchComparison()
{
    // Once the start-up schedule is through, the batch drives both views
    // itself: a mirrored navigation would cancel one of its own.
    m_stopSignals.emplace([this](int signal) { m_mainFrame->CompareDock().StopBatch(signal); });
    m_mainFrame->CompareDock().RunBatch(
        std::make_unique<compare::ListPageSource>(std::move(*m_batchList)), m_compareList.utf8_string(),
        std::move(*m_batchReport), m_batchSettings, [this] { return m_pairing.HandOverOnceStarted(); },
        [this](int status) {
            m_batchStatus = status;
            m_mainFrame->Close(true);
        });
}

// The crawl's pages go through the batch runner as a list's do.
void CTALVERNApp::RunCrawlBatch(std::unique_ptr<compare::PageSource> source, BatchReport report)
{
    m_mainFrame->CompareDock().RunBatch(
        std::move(source), "crawl", std::move(report), m_batchSettings,
        [this] { return m_pairing.HandOverOnceStarted(); },
        [this](int status) {
            const int crawlStatus = m_crawlRun->Finished();
            // A signal's status stands; otherwise the crawl's own decides.
            m_batchStatus = status >= 128 ? status : crawlStatus;
            m_mainFrame->Close(true);
        });
}

int CTALVERNApp::OnExit()
{
    // Questions still open or waiting are given up while the engine still runs.
    m_questions.clear();
    m_stopSignals.reset();
    if (m_pageDialogs)
        m_pageDialogs->GiveUpAll();
    m_networkWatch.reset();
    if (m_docManager) {
        m_docManager->FileHistorySave(*wxConfigBase::Get());
        settings::SaveStore(*wxConfigBase::Get());
    }
    platform::ExitOle();
    return wxApp::OnExit();
}

void CTALVERNApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    shell::DescribeCommandLine(parser);
}

bool CTALVERNApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    // The table is the whole command line: wxWidgets' own switches are not in it.
    if (parser.GetParamCount() > 0)
        m_fileToOpen = parser.GetParam(0);
    parser.Found("compare", &m_compareList);
    parser.Found("report", &m_compareReport);
    m_resume = parser.Found("resume");
    m_crawl = parser.Found("crawl");
    m_jobs = compare::DefaultJobCount(std::thread::hardware_concurrency());
    if (wxString jobs; parser.Found("jobs", &jobs)) {
        const auto count = compare::ParseJobCount(jobs.utf8_string());
        if (!count) {
            std::cerr << res::Utf8Text(res::TextId::JobsRefused) << jobs.utf8_string() << '\n';
            return false;
        }
        m_jobs = *count;
    }
    if (m_crawl && !m_compareList.empty()) {
        std::cerr << res::Utf8Text(res::TextId::CrawlWithCompare) << '\n';
        return false;
    }
    if (m_crawl && m_compareReport.empty()) {
        std::cerr << res::Utf8Text(res::TextId::CrawlWithoutReport) << '\n';
        return false;
    }
    if (!m_crawl && m_compareList.empty() != m_compareReport.empty()) {
        std::cerr << res::Utf8Text(res::TextId::CompareWithoutReport) << '\n';
        return false;
    }
    if (m_resume && m_compareList.empty() && !m_crawl) {
        std::cerr << res::Utf8Text(res::TextId::ResumeWithoutCompare) << '\n';
        return false;
    }
    if (wxString max; parser.Found("max", &max)) {
        if (!m_crawl) {
            std::cerr << res::Utf8Text(res::TextId::MaxWithoutCrawl) << '\n';
            return false;
        }
        const std::optional<std::size_t> visits = crawl::ParseVisitBound(max.utf8_string());
        if (!visits) {
            std::cerr << res::Utf8Text(res::TextId::MaxRefused) << max.utf8_string() << '\n';
            return false;
        }
        m_maxVisits = *visits;
    }
    if (parser.Found("jobs") && m_compareList.empty() && !m_crawl) {
        std::cerr << res::Utf8Text(res::TextId::JobsWithoutCompare) << '\n';
        return false;
    }
    return true;
}

bool CTALVERNApp::ProcessCommandLine()
{
    const wxDocument* document = m_fileToOpen.empty() ? m_docManager->CreateDocument("", wxDOC_NEW)
                                                      : m_docManager->CreateDocument(m_fileToOpen, wxDOC_SILENT);
    if (document)
        return true;
    // The framework's own report of what failed, shown before the program ends.
    wxLog::FlushActive();
    return false;
}

void CTALVERNApp::MirrorNavigation(const site::MirrorView& view, platform::ICoreWebView2* /*sender*/,
                                   const platform::ICoreWebView2NavigationCompletedEventArgs* args)
{
    const site::NavigationOutcome outcome = OutcomeOf(args);
    site::MirrorNavigation(m_pairing, *m_site, *this, view, outcome);
    // A failed page is told of, naming its own edition, until that view
    // moves on, whatever following made of it.
    if (outcome.kind == site::CompletionKind::Failed) {
        m_notice = site::FollowingNotice{.edition = view.Region(),
                                         .reason = site::NotFollowedReason::PageFailed,
                                         .httpStatus = outcome.httpStatus,
                                         .error = outcome.error,
                                         .cause = outcome.cause};
        m_noticeView = &view;
    }
    if (m_mainFrame)
        m_mainFrame->OnPageCompleted(outcome);
}

CTALVERNView* CTALVERNApp::ActiveView() const
{
    return dynamic_cast<CTALVERNView*>(m_docManager->GetCurrentView());
}

void CTALVERNApp::SetFollowing(bool on)
{
    m_notice.reset();
    m_noticeView = nullptr;
    site::SetFollowing(m_pairing, *m_site, *this, on, ActiveView());
}

void CTALVERNApp::EnableFollowingAtStartup()
{
    m_pairing.EnableMirroring();
    if (m_mainFrame)
        m_mainFrame->OnViewsChanged();
}

void CTALVERNApp::ReopenMissingEditions()
{
    if (!m_mainFrame)
        return;
    for (const site::SiteRegion region : {site::RegionKr, site::RegionUs}) {
        if (m_views.Of(region))
            continue;
        const site::SiteRegion otherRegion = region == site::RegionKr ? site::RegionUs : site::RegionKr;
        const CTALVERNView* const other = m_views.CounterpartOf(region);
        const std::u16string shown = other ? other->CurrentUrl() : std::u16string();
        m_firstPages[region] = Following() && m_site->IsInSite(shown) ? m_site->TranslateUrl(shown, otherRegion)
                                                                      : m_site->HomeUrlFor(region);
        // The first view of a run is the Korean one.
        if (region == site::RegionKr)
            m_pairing.m_bFirstView = true;
        m_docManager->CreateDocument("", wxDOC_NEW);
    }
}

void CTALVERNApp::RememberSession() const
{
    if (!m_keepsSession)
        return;
    const CTALVERNView* const kr = m_views.Korean();
    const CTALVERNView* const us = m_views.Us();
    settings::WriteSessionPages(
        *wxConfigBase::Get(), *m_site,
        {.kr = kr ? kr->CurrentUrl() : std::u16string(), .us = us ? us->CurrentUrl() : std::u16string()});
}

void CTALVERNApp::PlaceView(CTALVERNView& view)
{
    if (!m_mainFrame)
        return;
    m_mainFrame->GetWorkspace().PlaceView(view);
    m_mainFrame->OnViewsChanged();
}

std::u16string CTALVERNApp::FirstPageFor(const CTALVERNView& view)
{
    site::OweFirstPage(m_pairing, view);
    const auto reopened = m_firstPages.find(view.Region());
    if (reopened == m_firstPages.end())
        return m_site->HomeUrlFor(view.Region());
    std::u16string url = std::move(reopened->second);
    m_firstPages.erase(reopened);
    return url;
}

void CTALVERNApp::PageScrolled(const CTALVERNView& view, const std::string& place)
{
    ++m_scrollsHandled;
    if (!m_mainFrame || !m_mainFrame->GetWorkspace().ScrollTogether())
        return;
    CTALVERNView* const counterpart = m_views.CounterpartOf(view.Region());
    if (counterpart && site::PagesCorrespond(*m_site, view.CurrentUrl(), view.Region(), counterpart->CurrentUrl()))
        counterpart->ScrollTo(place);
}

void CTALVERNApp::FollowNavigationEvent(const site::MirrorView& view, const platform::NavigationEvent& event)
{
    // A notice stands until the next navigation; a failure until its own
    // view's next one.
    if (event.kind == platform::NavigationEvent::Kind::Starting && (!m_noticeView || m_noticeView == &view)) {
        m_notice.reset();
        m_noticeView = nullptr;
    }
    if (event.kind == platform::NavigationEvent::Kind::Starting &&
        (view.Region() != m_counterpartSentEdition || event.cause == site::NavigationCause::User))
        m_counterpartShown.reset();
    site::FollowNavigationEvent(m_pairing, *m_site, *this, view, event);
    if (event.kind == platform::NavigationEvent::Kind::SameDocument && m_mainFrame)
        m_mainFrame->OnPageMovedWithinDocument();
}

void CTALVERNApp::UserCommandIn(const site::MirrorView& view)
{
    site::UserCommandIn(m_pairing, *m_site, *this, view);
}

void CTALVERNApp::ViewChoseEdition(CTALVERNView& view)
{
    m_views.Add(view);
}

void CTALVERNApp::ForgetView(const CTALVERNView& view)
{
    m_views.Remove(view);
    if (m_noticeView == &view) {
        m_notice.reset();
        m_noticeView = nullptr;
    }
    site::ForgetView(m_pairing, view);
}

void CTALVERNApp::ReportFollowing(const site::FollowingNotice& notice) const
{
    m_notice = notice;
    m_noticeView = nullptr;
}

void CTALVERNApp::ReportCounterpart(site::SiteRegion edition, site::CounterpartSource source) const
{
    m_counterpartShown = source;
    m_counterpartSentEdition = edition;
}

std::optional<site::PinnedPair> CTALVERNApp::ShownPages() const
{
    const CTALVERNView* const kr = m_views.Of(site::RegionKr);
    const CTALVERNView* const us = m_views.Of(site::RegionUs);
    if (!kr || !us || !m_site->IsInEdition(kr->CurrentUrl(), site::RegionKr) ||
        !m_site->IsInEdition(us->CurrentUrl(), site::RegionUs))
        return std::nullopt;
    return site::PinnedPair{site::Utf8FromUtf16(kr->CurrentUrl()), site::Utf8FromUtf16(us->CurrentUrl())};
}

bool CTALVERNApp::CanPinShownPages() const
{
    const std::optional<site::PinnedPair> shown = ShownPages();
    return shown && !m_pairing.m_pinned.IsPinned(shown->kr, shown->us);
}

bool CTALVERNApp::ShownPagesArePinned() const
{
    const std::optional<site::PinnedPair> shown = ShownPages();
    return shown && (m_pairing.m_pinned.CounterpartOf(shown->kr, site::RegionKr) ||
                     m_pairing.m_pinned.CounterpartOf(shown->us, site::RegionUs));
}

void CTALVERNApp::PinShownPages()
{
    if (const std::optional<site::PinnedPair> shown = ShownPages()) {
        m_pairing.m_pinned.Pin(shown->kr, shown->us);
        settings::WritePinnedPairs(*wxConfigBase::Get(), m_pairing.m_pinned);
    }
}

void CTALVERNApp::ForgetShownPair()
{
    if (const std::optional<site::PinnedPair> shown = ShownPages()) {
        m_pairing.m_pinned.Forget(shown->kr);
        m_pairing.m_pinned.Forget(shown->us);
        settings::WritePinnedPairs(*wxConfigBase::Get(), m_pairing.m_pinned);
    }
}

void CTALVERNApp::CallBackLater(site::FollowClock::duration delay) const
{
    if (!m_heldMovesTimer.IsRunning()) {
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(delay).count();
        m_heldMovesTimer.StartOnce(static_cast<int>(std::max<long long>(milliseconds, 1)));
    }
}

wxFrame* CTALVERNApp::CreateChildFrame(wxDocument* document, wxView* view)
{
    return m_mainFrame ? new CChildFrame(document, view, m_mainFrame) : nullptr;
}

site::MirrorView* CTALVERNApp::ViewOf(site::SiteRegion edition) const
{
    return m_views.Of(edition);
}

void CTALVERNApp::OnStandardCommand(wxCommandEvent& event)
{
    for (const StandardCommand& standard : kStandardCommands) {
        if (standard.command == event.GetId()) {
            wxCommandEvent forwarded(wxEVT_MENU, standard.framework);
            m_docManager->ProcessEvent(forwarded);
            return;
        }
    }
}

void CTALVERNApp::OnWindowNew(wxCommandEvent&)
{
    wxDocument* const document = m_docManager->GetCurrentDocument();
    // Its tab is the selected one from the start, so no change of tab tells
    // the document manager that the new view is the active one.
    if (wxView* const view = document ? document->GetDocumentTemplate()->CreateView(document) : nullptr)
        view->Activate(true);
}

void CTALVERNApp::OnAppAbout(wxCommandEvent&)
{
    CAboutDlg about(m_mainFrame);
    about.ShowModal();
}

void CTALVERNApp::DialogsBlocked(site::SiteRegion region)
{
    ShowStatus(shell::DialogsBlockedText(region));
}

// A page that keeps reporting the same thing redraws nothing.
void CTALVERNApp::ShowStatus(const wxString& text)
{
    wxStatusBar* const bar = m_mainFrame ? m_mainFrame->GetStatusBar() : nullptr;
    if (bar && bar->GetStatusText(0) != text)
        bar->SetStatusText(text, 0);
}

void CTALVERNApp::OnNetworkProcessEnded()
{
    if (m_extraCertificate)
        m_extraCertificate->GiveToEngine();
    if (!m_mainFrame)
        return;
    // Each tab goes back to its own page as the program's navigation, which
    // the other edition does not follow.
    const shell::Workspace& workspace = m_mainFrame->GetWorkspace();
    const platform::ExtraCertificate* trusted = m_extraCertificate ? &*m_extraCertificate : nullptr;
    for (const site::SiteRegion region : {site::RegionKr, site::RegionUs}) {
        for (CTALVERNView* view : workspace.ViewsOf(region))
            view->ResumeAfterNetworkLoss(trusted);
    }
    // What failed with the old process is no reason any more.
    m_notice.reset();
    m_mainFrame->ShowActivity();
    ShowStatus(shell::NetworkRestartedText());
}

void CTALVERNApp::AskInTurn(std::function<void(QuestionDone)> ask)
{
    m_questions.push_back(std::move(ask));
    if (!m_openQuestion && m_questions.size() == 1)
        CallAfter(&CTALVERNApp::AskNextQuestion);
}

void CTALVERNApp::AskNextQuestion()
{
    if (m_openQuestion || m_questions.empty())
        return;
    const auto ask = std::move(m_questions.front());
    m_questions.pop_front();
    const std::uint64_t question = ++m_questionsAsked;
    m_openQuestion = question;
    ask([this, question] { QuestionAnswered(question); });
}

void CTALVERNApp::QuestionAnswered(std::uint64_t question)
{
    if (m_openQuestion != question)
        return;
    m_openQuestion.reset();
    if (!m_questions.empty())
        CallAfter(&CTALVERNApp::AskNextQuestion);
}

void CTALVERNApp::OnOpenDownloads(wxCommandEvent&)
{
    const std::filesystem::path folder = platform::DownloadFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    platform::OpenFolder(wxString::FromUTF8(folder.string()));
}
