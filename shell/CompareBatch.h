// A batch comparison: each page of a page source and its US counterpart
// loaded in a pair of views of the run's own, compared, and checked;
// progress on stderr, the report's JSON and CSV of all pages so far written
// again after each page, its HTML now and then, the pages' pictures waiting
// on disk for it.
#pragma once

#include "browser/ReportPictures.h"
#include "compare/BatchLimits.h"
#include "compare/BatchList.h"
#include "compare/PageSource.h"
#include "compare/PictureSpool.h"
#include "compare/Report.h"
#include "compare/ReportFile.h"
#include "shell/CompareController.h"

#include <wx/timer.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

// The report a batch writes, and the pages of an earlier run's report that a
// resumed run keeps.
struct BatchReport {
    compare::ReportFiles files;
    std::vector<compare::PageReport> kept;
    // Failed pages are kept too: the source has chosen what to keep.
    bool keepsFailed = false;
};

// The report of --report PATH checked before any page is loaded: its folder
// there and writable (made when only it is missing), and with `resume` the
// report already there read back, or the message that refuses it. A report
// that is not one of ours is never overwritten.
std::variant<BatchReport, std::string> OpenBatchReport(const std::string& path, bool resume);

// Runs the pages of a source through `settings.jobs` pairs of views of its
// own, hidden in `parent`, each with its own comparison; at most
// kRequestsPerHost requests (page loads and link checks) are in flight to
// a host over all jobs, and a host that answers 429 or 503 is waited for as
// its Retry-After asks, its page loaded again. Each page's line is printed
// as it completes; the report lists pages in the order the source gave them.
class CCompareBatch {
public:
    // How the run ended: 0 when every line was a page and every page was
    // compared, 128 and the signal's number when a signal stopped it, else 1.
    using DoneHandler = std::function<void(int status)>;
    using ReadyTest = std::function<bool()>;

    // A page that has not loaded in both views after this long has failed.
    static constexpr int kPageTimeoutMs = 30000;
    static constexpr int kRequestsPerHost = 4;
    // The HTML report reads every page's pictures back: it is written again
    // after this many pages or this long, whichever comes first, at the start
    // and at the end of the run.
    static constexpr std::size_t kHtmlEveryPages = 100;
    static constexpr std::chrono::minutes kHtmlEvery{5};

    CCompareBatch(wxWindow& parent, const site::SiteTable& table, std::vector<std::string> sameInBoth,
                  compare::BatchSettings settings, std::unique_ptr<compare::PageSource> source, std::string listName,
                  BatchReport report, ReadyTest ready, DoneHandler onDone);
    ~CCompareBatch();
    CCompareBatch(const CCompareBatch&) = delete;
    CCompareBatch& operator=(const CCompareBatch&) = delete;

    // Begins once `ready` says the start-up schedule is through, told by
    // ViewsChanged.
    void Start();
    // The start-up schedule went on.
    void ViewsChanged();
    // Ends the run where it stands: the report keeps the pages finished so
    // far and says it is not complete.
    void Stop(int signal);

private:
    enum class Stage { Free, WaitingForSlots, Loading, Comparing };
    struct Job;
    struct QueuedPage {
        std::size_t order = 0;
        compare::BatchPage page;
        int loads = 0;
    };

    void MakeViews(Job& job);
    void CloseViews(Job& job);
    // Gives every free job a page, and ends the run when none is left.
    void Pump();
    std::optional<QueuedPage> TakePage();
    void Begin(Job& job, QueuedPage page);
    void Grant();
    void OnPageCompleted(Job& job, int side, const site::NavigationOutcome& outcome);
    void OnBothLoaded(Job& job);
    void OnResult(Job& job, const ComparedPair& pair);
    // A source that reads gets what the pages said; of a pair not compared,
    // the one page that loaded is read first.
    void ReadPair(Job& job, const ComparedPair& pair, compare::PageReport report);
    compare::PairReading Reading(const Job& job, const ComparedPair* pair,
                                 const std::optional<compare::PageExtract>& oneSide) const;
    void OnTimeout(Job& job);
    void Record(Job& job, compare::PageReport report);
    void StorePictures(const compare::PageReport& report);
    // The report written and the run ended once a stop has no pictures left
    // to wait for.
    void EndStopped();
    void CheckMemory();
    void Finish();
    // Every page finished or kept so far, in the report's order.
    std::vector<compare::PageReport> Pages() const;
    bool WriteReport(compare::ReportStatus status, bool withHtml);
    // After a page and its pictures: the JSON and CSV are written again
    // while writing them is quick; once it takes longer than kQuickWrite (a
    // report of some thousand pages), only as often as keeps writing them
    // under a fiftieth of the run, and a little later when no page comes.
    // The HTML when due.
    static constexpr std::chrono::milliseconds kQuickWrite{50};
    void WriteWhenDue();

    wxWindow& m_parent;
    const site::SiteTable& m_table;
    std::vector<std::string> m_sameInBoth;
    compare::BatchSettings m_settings;
    std::unique_ptr<compare::PageSource> m_source;
    ReadyTest m_ready;
    std::string m_listName;
    compare::ReportFiles m_files;
    DoneHandler m_onDone;

    bool m_started = false;
    bool m_done = false;
    compare::HostLimiter m_limiter{kRequestsPerHost};
    const std::shared_ptr<CompareController::KnownStatuses> m_knownLinks =
        std::make_shared<CompareController::KnownStatuses>();
    wxWindow* m_viewsParent = nullptr; // owned by m_parent
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::deque<QueuedPage> m_retries;
    std::size_t m_handedOut = 0;
    std::size_t m_finishedCount = 0;
    std::vector<compare::PageReport> m_badLines;
    std::map<std::size_t, compare::PageReport> m_results;
    // Compared pages of the resumed report not yet met in the source, by
    // Korean URL: the report keeps them until they are.
    std::map<std::string, std::deque<compare::PageReport>> m_kept;
    bool m_anyFailed = false;
    int m_recycled = 0;
    wxTimer m_wakeTimer;
    // Writes a report that was left unwritten after a page for its spacing.
    wxTimer m_writeTimer;
    std::chrono::steady_clock::time_point m_nextMemoryLook;
    std::chrono::steady_clock::time_point m_lastWrite;
    std::chrono::steady_clock::duration m_lastWriteTook{};
    compare::PictureSpool m_spool;
    bool m_spoolFailed = false;
    // Pages recorded whose pictures are still being encoded: the run ends,
    // and a stopped run's report is written, once there are none.
    int m_picturesPending = 0;
    // Pages recorded whose pictures are not on disk yet are left out of the
    // report until they are: a run killed meanwhile does them again.
    std::set<std::size_t> m_unpictured;
    std::optional<int> m_stopSignal;
    // What encodes still under way when the run is gone find expired.
    const std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::size_t m_pagesSinceHtml = 0;
    std::chrono::steady_clock::time_point m_lastHtml;
    std::chrono::steady_clock::duration m_lastHtmlTook{};
};
