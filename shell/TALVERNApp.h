// The application: the site table, the pairing state and the chosen look
// for the whole run, the one document template, and start-up.
#pragma once

#include "browser/PageDialogs.h"
#include "browser/ViewHost.h"
#include "compare/BatchList.h"
#include "platform/MessageBox.h"
#include "platform/CertificateTrust.h"
#include "platform/NetworkProcessWatch.h"
#include "platform/Sandbox.h"
#include "platform/StopSignals.h"
#include "shell/CompareBatch.h"
#include "shell/CrawlRun.h"
#include "shell/MainFrame.h"
#include "shell/StatusTexts.h"
#include "site/NavigationMirror.h"
#include "site/ViewPair.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <map>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <cstddef>
#include <cstdint>

class CTALVERNApp final : public wxApp, public ViewHost, private site::ViewDirectory {
public:
    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    int OnRun() override;
    void OnAssertFailure(const wxChar* file, int line, const wxChar* function, const wxChar* condition,
                         const wxChar* message) override;

    const site::SiteTable& Site() const override { return *m_site; }
    site::PairingState& Pairing() override { return m_pairing; }
    void MirrorNavigation(const site::MirrorView& view, platform::ICoreWebView2* sender,
                          const platform::ICoreWebView2NavigationCompletedEventArgs* args) override;
    void FollowNavigationEvent(const site::MirrorView& view, const platform::NavigationEvent& event) override;
    void UserCommandIn(const site::MirrorView& view) override;
    void ViewChoseEdition(CTALVERNView& view) override;
    void ForgetView(const CTALVERNView& view) override;
    wxFrame* CreateChildFrame(wxDocument* document, wxView* view) override;
    void PlaceView(CTALVERNView& view) override;
    std::u16string FirstPageFor(const CTALVERNView& view) override;
    void PageScrolled(const CTALVERNView& view, const std::string& place) override;
    // How many scrolls of the user's the program has decided on, whether it
    // scrolled the counterpart or left it alone.
    std::size_t ScrollsHandled() const { return m_scrollsHandled; }

    // Following as the user last chose it: on at every start.
    bool Following() const { return m_pairing.m_engine.IsFollowing(); }
    // The Korean and the US view that follow each other, compare and scroll
    // together.
    const site::ViewPair<CTALVERNView>& Views() const { return m_views; }
    // Turning it on brings the counterpart of the active view to its page.
    void SetFollowing(bool on);
    // The main frame's start-up timer: mirroring on, unless the user has
    // paused following already.
    void EnableFollowingAtStartup();
    // Opens a tab for each edition that has none.
    void ReopenMissingEditions();
    // The pages both editions' tabs show, for the next run to open again.
    void RememberSession() const;
    // Why the other edition did not follow the last navigation, if it did not.
    const std::optional<site::FollowingNotice>& Notice() const { return m_notice; }
    // Where following found the page it last sent the other edition to.
    std::optional<site::CounterpartSource> CounterpartShown() const { return m_counterpartShown; }
    // The two tabs that follow each other show pages of their editions, and
    // whether either page is in a pair the user pinned.
    bool CanPinShownPages() const;
    bool ShownPagesArePinned() const;
    // Keeps the two pages shown as each other's counterpart, this run and
    // the next; or forgets the pairs they are in.
    void PinShownPages();
    void ForgetShownPair();
    void ShowStatus(const wxString& text) override;
    PageDialogs& Dialogs() override { return *m_pageDialogs; }
    void DialogsBlocked(site::SiteRegion region) override;
    void AskInTurn(std::function<void(QuestionDone)> ask) override;

    // Filled once the hosts are known, before any view exists.
    std::optional<site::SiteTable> m_site;
    site::PairingState m_pairing;
    unsigned m_nVisualStyle = 0;
    // The program's own dialogs unless a test answers in their place.
    std::unique_ptr<PageDialogs> m_pageDialogs;

private:
    site::MirrorView* ViewOf(site::SiteRegion edition) const override;
    void ReportFollowing(const site::FollowingNotice& notice) const override;
    void CallBackLater(site::FollowClock::duration delay) const override;
    void ReportCounterpart(site::SiteRegion edition, site::CounterpartSource source) const override;
    // The pages the Korean and the US tab show, when both show one of their edition.
    std::optional<site::PinnedPair> ShownPages() const;
    bool ProcessCommandLine();
    // The view of the active tab; null when no tab is active.
    CTALVERNView* ActiveView() const;
    void RefuseSetting(std::string_view message) const;
    bool ReadBatchList();
    bool PrepareCrawl();
    std::optional<BatchReport> OpenBatchRun();
    void StartCrawl();
    void RunCrawlBatch(std::unique_ptr<compare::PageSource> source, BatchReport report);
    void RunUnattended();
    void StartBatchComparison();

    void OnStandardCommand(wxCommandEvent& event);
    void OnWindowNew(wxCommandEvent& event);
    void OnAppAbout(wxCommandEvent& event);
    void OnOpenDownloads(wxCommandEvent& event);
    void AskNextQuestion();
    void QuestionAnswered(std::uint64_t question);
    // Gives a new network process what the old one had and loads the pages
    // of both editions again.
    void OnNetworkProcessEnded();

    // Bubblewrap's trial run goes on from the application's making, while the
    // toolkit starts and the frame is built; its answer is needed before the
    // first page's process starts.
    platform::SandboxTrial m_sandboxTrial;
    std::unique_ptr<wxDocManager> m_docManager;
    site::ViewPair<CTALVERNView> m_views;
    // Cleared as the window goes: the engine may still report while the
    // program ends.
    wxWeakRef<CMainFrame> m_mainFrame;
    wxString m_fileToOpen;
    // Set by following as it reports, which changes no state of the pairing.
    mutable std::optional<site::FollowingNotice> m_notice;
    // Until the followed edition's next navigation, or the user's in the edition sent there.
    mutable std::optional<site::CounterpartSource> m_counterpartShown;
    mutable site::SiteRegion m_counterpartSentEdition = site::RegionUs;
    // Calls following back for the moves it held.
    mutable wxTimer m_heldMovesTimer;
    // The view whose failed page the notice tells of; null for following's own.
    mutable const site::MirrorView* m_noticeView = nullptr;
    // Pages that reopened editions, and at start the last run's, open first
    // instead of their home page.
    std::map<site::SiteRegion, std::u16string> m_firstPages;
    // --compare LIST --report OUT [--resume], and the status the batch ended with.
    wxString m_compareList;
    wxString m_compareReport;
    bool m_resume = false;
    // --jobs N, and the settings' recycling of the batch's views.
    int m_jobs = 1;
    compare::BatchSettings m_batchSettings;
    std::optional<compare::BatchList> m_batchList;
    std::optional<BatchReport> m_batchReport;
    std::optional<int> m_batchStatus;
    // --crawl --report OUT [--max N] [--resume], until its pages go to the batch.
    bool m_crawl = false;
    std::size_t m_maxVisits = 0;
    std::unique_ptr<CCrawlRun> m_crawlRun;
    // A batch run has no one to answer a window: its messages go to stderr,
    // and SIGINT and SIGTERM end it with its report so far.
    std::optional<platform::MessageBoxToStderr> m_messagesToStderr;
    std::optional<platform::StopSignals> m_stopSignals;
    // Questions waiting for the one open, which is numbered so that its
    // answer is taken once.
    std::deque<std::function<void(QuestionDone)>> m_questions;
    std::optional<std::uint64_t> m_openQuestion;
    std::uint64_t m_questionsAsked = 0;
    // TALVERN_EXTRA_CERTIFICATE, once read.
    std::optional<platform::ExtraCertificate> m_extraCertificate;
    std::unique_ptr<platform::NetworkProcessWatch> m_networkWatch;
    std::size_t m_scrollsHandled = 0;
    // Started as the user's window, whose tabs' pages the next run opens.
    bool m_keepsSession = false;

    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CTALVERNApp);
