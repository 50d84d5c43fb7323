// A batch comparison: each page of a list and its US counterpart loaded in
// the two views, compared, and checked; progress on stderr, the report of
// all pages so far written again after each page.
#pragma once

#include "browser/ReportPictures.h"
#include "compare/BatchList.h"
#include "compare/Report.h"
#include "compare/ReportFile.h"
#include "shell/CompareController.h"

#include <wx/timer.h>

#include <functional>
#include <map>
#include <string>
#include <variant>

// The report a batch writes, and the pages of an earlier run's report that a
// resumed run keeps.
struct BatchReport {
    compare::ReportFiles files;
    std::vector<compare::PageReport> kept;
};

// The report of --report PATH checked before any page is loaded: its folder
// there and writable (made when only it is missing), and with `resume` the
// report already there read back, or the message that refuses it. A report
// that is not one of ours is never overwritten.
std::variant<BatchReport, std::string> OpenBatchReport(const std::string& path, bool resume);

class CCompareBatch {
public:
    // How the run ended: 0 when every line was a page and every page was
    // compared, 128 and the signal's number when a signal stopped it, else 1.
    using DoneHandler = std::function<void(int status)>;
    using BrowsersOf = std::function<std::pair<ViewPage, ViewPage>()>;
    using ReadyTest = std::function<bool()>;

    // A page that has not loaded in both views after this long has failed.
    static constexpr int kPageTimeoutMs = 30000;

    CCompareBatch(CompareController& controller, BrowsersOf browsers, ReadyTest ready, compare::BatchList list,
                  std::string listName, BatchReport report, DoneHandler onDone);

    // Begins once both browsers exist and `ready` says the views are the
    // batch's to drive, told by ViewsChanged.
    void Start();
    // A view's browser came, or the start-up schedule went on.
    void ViewsChanged();
    void OnPageCompleted(platform::ICoreWebView2* sender, const site::NavigationOutcome& outcome);
    void OnResult(const ComparedPair& pair);
    // Ends the run where it stands: the report keeps the pages finished so
    // far and says it is not complete.
    void Stop(int signal);

private:
    enum class Stage { WaitingForViews, Loading, Comparing, Done };

    void OnTimer(wxTimerEvent& event);
    void LoadNext();
    void OnBothLoaded();
    void Record(compare::PageReport report);
    void Finish();
    void SkipKeptPages();
    bool WriteReport(compare::ReportStatus status);

    CompareController& m_controller;
    BrowsersOf m_browsers;
    ReadyTest m_ready;
    compare::BatchList m_list;
    std::string m_listName;
    compare::ReportFiles m_files;
    DoneHandler m_onDone;

    Stage m_stage = Stage::WaitingForViews;
    std::size_t m_next = 0; // index of the page being loaded or compared
    platform::ICoreWebView2* m_kr = nullptr;
    platform::ICoreWebView2* m_us = nullptr;
    // How each page's navigation ended, once it has.
    std::optional<site::NavigationOutcome> m_krLoaded;
    std::optional<site::NavigationOutcome> m_usLoaded;
    std::vector<compare::PageReport> m_reports;
    // Korean URLs of compared pages the report already holds, each with how
    // many lines of the list it stands for.
    std::map<std::string, int> m_kept;
    bool m_anyFailed = false;
    wxTimer m_timer;
    ReportPictures m_pictures;
};
