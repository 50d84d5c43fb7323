// A batch comparison: each page of a list and its US counterpart loaded in
// the two views, compared, and checked; progress on stderr, one report for
// all pages at the end.
#pragma once

#include "compare/BatchList.h"
#include "compare/Report.h"
#include "shell/CompareController.h"

#include <wx/timer.h>

#include <functional>
#include <string>

// For a command line that asks for a batch comparison while there is no
// display to load its pages in: says so on stderr and returns true.
bool RefuseBatchWithoutDisplay(int argc, char** argv);

class CCompareBatch {
public:
    // How the run ended: 0 when every line was a page and every page was
    // compared, else 1.
    using DoneHandler = std::function<void(int status)>;
    using BrowsersOf = std::function<std::pair<ViewPage, ViewPage>()>;
    using ReadyTest = std::function<bool()>;

    // A page that has not loaded in both views after this long has failed.
    static constexpr int kPageTimeoutMs = 30000;

    CCompareBatch(CompareController& controller, BrowsersOf browsers, ReadyTest ready, compare::BatchList list,
                  std::string listName, std::string reportPath, DoneHandler onDone);

    // Begins once both browsers exist and `ready` says the views are the
    // batch's to drive.
    void Start();
    void OnPageCompleted(platform::ICoreWebView2* sender, const site::NavigationOutcome& outcome);
    void OnResult(const ComparedPair& pair);

private:
    enum class Stage { WaitingForViews, Loading, Comparing, Done };

    void OnTimer(wxTimerEvent& event);
    void LoadNext();
    void OnBothLoaded();
    void Record(compare::PageReport report);
    void Finish();

    CompareController& m_controller;
    BrowsersOf m_browsers;
    ReadyTest m_ready;
    compare::BatchList m_list;
    std::string m_listName;
    std::string m_reportPath;
    DoneHandler m_onDone;

    Stage m_stage = Stage::WaitingForViews;
    std::size_t m_next = 0; // index of the page being loaded or compared
    platform::ICoreWebView2* m_kr = nullptr;
    platform::ICoreWebView2* m_us = nullptr;
    // How each page's navigation ended, once it has.
    std::optional<site::NavigationOutcome> m_krLoaded;
    std::optional<site::NavigationOutcome> m_usLoaded;
    std::vector<compare::PageReport> m_reports;
    bool m_anyFailed = false;
    wxTimer m_timer;
};
