/*
 * Compares page pairs in a pool of jobs, each with two hidden views, and rewrites the report as
 * results come in. Pump gives free jobs a page; Begin waits for host slots and navigates,
 * OnBothLoaded compares, OnResult takes pictures, and Record files the result and pumps again. The
 * jobs share the host limiter, the known link statuses and the results. Answers that arrive late
 * are recognised by an attempt or view number that has moved on. Start comes first, but no page
 * loads until ViewsChanged finds the ready test true.
 */
#include "shell/CompareBatch.h"

#include "browser/FollowingReports.h"
#include "platform/PageRequests.h"
#include "platform/ProcessMemory.h"
#include "platform/WebKitBrowser.h"
#include "res/TextTable.h"
#include "shell/UnattendedPageDialogs.h"
#include "site/Url.h"

#include <wx/app.h>
#include <wx/window.h>

#include <filesystem>
#include <iostream>
#include <utility>

namespace {

using platform::ComRef;
using res::TextId;
using res::Utf8Text;

// Each text is pieced together around the path, so the word order can differ between problems. The
// bare path at the end answers a value outside the enumeration.
std::string FolderRefusalText(const compare::FolderRefusal& refusal)
{
    const std::string path = compare::Utf8Path(refusal.path);
    switch (refusal.problem) {
    case compare::FolderProblem::Missing:
        return Utf8Text(TextId::FolderStart) + path + Utf8Text(TextId::FolderMissing);
    case compare::FolderProblem::NotAFolder:
        return path + Utf8Text(TextId::FolderIsAFile);
    case compare::FolderProblem::NotWritable:
        return Utf8Text(TextId::FolderStart) + path + Utf8Text(TextId::FolderNotWritable);
    case compare::FolderProblem::ReportIsAFolder:
        return path + Utf8Text(TextId::ReportIsAFolder);
    }
    return path;
}

std::string ExistingReportText(compare::ExistingReportProblem problem)
{
    switch (problem) {
    case compare::ExistingReportProblem::Unreadable:
        return Utf8Text(TextId::ReportUnreadable);
    case compare::ExistingReportProblem::NotJson:
        return Utf8Text(TextId::ReportNotJson);
    case compare::ExistingReportProblem::OtherFormat:
        return Utf8Text(TextId::ReportOtherFormat);
    case compare::ExistingReportProblem::NewerVersion:
        return Utf8Text(TextId::ReportNewerVersion);
    }
    return {};
}

} // namespace

// Gives the report to write into, or the message that says why the run can't begin. The folder is
// prepared first, with or without resume, so a folder that can't be used is found before any page
// is loaded.
std::variant<BatchReport, std::string> OpenBatchReport(const std::string& path, bool resume)
{
    BatchReport report{compare::ReportFilesFor(path), {}};
    const std::string refused = "TALVERN: " + Utf8Text(TextId::ReportCannotBeWritten) +
                                compare::Utf8Path(report.files.json) + " - ";
    if (const auto refusal = compare::PrepareReportFolder(report.files))
        return refused + FolderRefusalText(*refusal);
    if (!resume)
        return report;
    auto existing = compare::ReadExistingReport(report.files);
    // An existing report that can't be taken over ends the resume here, before anything is written
    // in its place.
    if (const auto* problem = std::get_if<compare::ExistingReportProblem>(&existing)) {
        return Utf8Text(TextId::ResumeReportStart) + compare::Utf8Path(report.files.json) +
               Utf8Text(TextId::ResumeReportIs) + ExistingReportText(*problem) + Utf8Text(TextId::ResumeReportKept);
    }
    report.kept = std::move(std::get<std::vector<compare::PageReport>>(existing));
    return report;
}

namespace {

// "host" or "host:port" of an address; "" when it has none.
std::string HostOf(const std::string& uri)
{
    const std::string origin = site::OriginOf(uri);
    // Only the scheme and the three characters of "://" are cut off, so a port in the origin
    // stays.
    const std::size_t scheme = origin.find("://");
    return scheme == std::string::npos ? std::string() : origin.substr(scheme + 3);
}

// What the pages of a batch's view ask: answered as no one watches the run,
// each question on stderr; the views go nowhere but where the batch sends
// them.
class BatchPageRequests final : public platform::PageRequestClient {
public:
    BatchPageRequests(const site::SiteTable& table, site::SiteRegion region) : m_table(table), m_region(region) {}

    bool IsInSite(const std::string& uri) const override { return m_table.IsInSite(site::Utf16FromUtf8(uri)); }
    void OpenInView(const std::string&) override {}
    void GoBack() override {}
    void GoForward() override {}
    void GoHome() override {}
    void PopupBlocked(const std::string&) override {}
    bool LoadsFollowedPage() const override { return false; }
    void DownloadProgress(const std::string&, std::optional<int>) override {}
    void DownloadSaved(const std::filesystem::path&) override {}
    void DownloadFailed(const std::string&) override {}

    // Answered from the message loop: the engine takes no answer while it
    // is still raising the dialog.
    void AskScriptDialog(const platform::ScriptDialogRequest& request,
                         std::function<void(const platform::ScriptDialogAnswer&)> answer) override
    {
        m_dialogs.AskScript(nullptr, {m_region, wxString::FromUTF8(HostOf(request.pageUri))}, request, false,
                            [answer = std::move(answer)](const ScriptDialogReply& reply) {
                                wxTheApp->CallAfter([answer, reply] { answer(reply.answer); });
                            });
    }
    void AskLogin(const platform::LoginRequest& request,
                  std::function<void(const std::optional<platform::Login>&)> answer) override
    {
        m_dialogs.AskLogin(nullptr, {m_region, wxString::FromUTF8(request.host)}, request,
                           [answer = std::move(answer)](const std::optional<platform::Login>& login) {
                               wxTheApp->CallAfter([answer, login] { answer(login); });
                           });
    }

private:
    const site::SiteTable& m_table;
    site::SiteRegion m_region;
    CUnattendedPageDialogs m_dialogs;
};

} // namespace

// One worker: a pair of views and the page it is on. In each array index 0 is the KR side and 1
// the US side. Callbacks keep references to the job, so it is held by unique_ptr and must not move
// in memory.
struct CCompareBatch::Job {
    ComRef<platform::ICoreWebView2Controller> controllers[2];
    ComRef<platform::ICoreWebView2> browsers[2];
    std::unique_ptr<BatchPageRequests> askers[2];
    std::unique_ptr<platform::PageRequests> requests[2];
    std::unique_ptr<CompareController> comparison;
    // Taken from this job's views, so made and dropped with them.
    std::unique_ptr<ReportPictures> pictures;
    // The last page's pictures are still being encoded; the next page's
    // snapshots wait for them, so a job holds one page's pixels at a time.
    bool encoding = false;
    // The next page's picture taking, held back until the encoding ends. It checks the attempt
    // again when it runs, because the page may have timed out while it waited.
    std::function<void()> afterEncoding;
    // Set from Begin until Record or a retry moves it out, so whatever needs the page's addresses
    // must run before those.
    std::optional<QueuedPage> page;
    Stage stage = Stage::Free;
    // Bumped with each load of a page, and with each new pair of views: what
    // answers for an older one is dropped.
    int attempt = 0;
    int views = 0;
    std::optional<site::NavigationOutcome> loaded[2];
    // Held only while the two pages load and let go before the comparison, whose link checks ask
    // the same limiter for slots of their own.
    compare::HostLimiter::Lease loadSlots;
    std::vector<compare::HostLimiter::Lease> checkSlots;
    int pagesOnViews = 0;
    // Acted on only when the job has another page to load, so no views are made that nothing would
    // use.
    bool recycleDue = false;
    wxTimer timer;
};

// Takes what an earlier run left and wires the timers and the source, but loads nothing. The
// picture store is built from m_files, so m_files has to be declared before m_spool: members are
// initialised in the order of their declaration.
CCompareBatch::CCompareBatch(wxWindow& parent, const site::SiteTable& table, std::vector<std::string> sameInBoth,
                             compare::BatchSettings settings, std::unique_ptr<compare::PageSource> source,
                             std::string listName, BatchReport report, ReadyTest ready, DoneHandler onDone)
    : m_parent(parent), m_table(table), m_sameInBoth(std::move(sameInBoth)), m_settings(settings),
      m_source(std::move(source)), m_ready(std::move(ready)), m_listName(std::move(listName)),
      m_files(std::move(report.files)), m_onDone(std::move(onDone)), m_spool(m_files.pictures)
{
    // Pages that failed before are tried again, so only compared ones stay.
    for (compare::PageReport& page : report.kept) {
        // With keepsFailed the failed pages stay too. Reports queue under their KR address, so an
        // address listed twice uses one kept report for each time it comes up.
        if (page.error.empty() || report.keepsFailed)
            m_kept[page.krUrl].push_back(std::move(page));
    }
    m_wakeTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Pump(); });
    m_writeTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (!m_done)
            WriteReport(compare::ReportStatus::Partial, false);
    });
    // A wake-up before the views exist can be ignored, because ViewsChanged pumps once it has made
    // them.
    m_source->SetWakeUp([this] {
        if (m_started && !m_done)
            Pump();
    });
}

CCompareBatch::~CCompareBatch()
{
    // The views are closed and the jobs dropped before the window that the controllers were
    // created in is destroyed. That window is null when the batch never got as far as making
    // views.
    for (const auto& job : m_jobs)
        CloseViews(*job);
    m_jobs.clear();
    if (m_viewsParent)
        m_viewsParent->Destroy();
}

void CCompareBatch::Start()
{
    // A line that can't be used enters the report as a failed page, and so also makes the exit
    // status 1.
    for (const compare::BadLine& bad : m_source->BadLines()) {
        std::cerr << m_listName << ":" << bad.line << ": " << Utf8Text(TextId::NotKrUrl) << bad.text << '\n';
        m_badLines.push_back({bad.text, "", Utf8Text(TextId::NotKrUrlLine) + std::to_string(bad.line), {}});
        m_anyFailed = true;
    }
    std::size_t kept = 0;
    for (const auto& [url, pages] : m_kept)
        kept += pages.size();
    if (kept > 0)
        std::cerr << "TALVERN: " << Utf8Text(TextId::KeptPagesStart) << kept << Utf8Text(TextId::KeptPagesEnd) << '\n';
    // An earlier run's pictures stay for the pages this one keeps.
    m_spool.KeepOnly(Pages());
    // Written before any page is loaded, so that a report exists from the start. It also sets the
    // times from which WriteWhenDue measures.
    WriteReport(compare::ReportStatus::Partial, true);
    ViewsChanged();
}

// May be called any number of times: it does nothing until the ready test is true, and nothing
// again once the batch has started or ended.
void CCompareBatch::ViewsChanged()
{
    if (m_started || m_done || !m_ready())
        return;
    m_started = true;
    // The views are the batch's own and never shown: the workspace's stay
    // as they are, and nothing of the batch is drawn.
    m_viewsParent = new wxWindow(&m_parent, wxID_ANY, wxDefaultPosition, wxSize(1280, 900));
    m_viewsParent->Hide();
    // A setting of zero or less still gives one job, without which the run would never end.
    for (int i = 0; i < std::max(1, m_settings.jobs); ++i) {
        auto job = std::make_unique<Job>();
        // The raw pointer stays good when the unique_ptr moves into m_jobs, and the timer is part
        // of the job, so it can't outlive it.
        job->timer.Bind(wxEVT_TIMER, [this, job = job.get()](wxTimerEvent&) { OnTimeout(*job); });
        MakeViews(*job);
        m_jobs.push_back(std::move(job));
    }
    Pump();
}

void CCompareBatch::MakeViews(Job& job)
{
    // Both numbers move on before the new callbacks copy them, which shuts out whatever still
    // answers for the former views.
    ++job.attempt;
    ++job.views;
    job.pagesOnViews = 0;
    job.recycleDue = false;
    job.comparison = std::make_unique<CompareController>(m_table,
                                                         [this, &job, views = job.views](const ComparedPair& pair) {
                                                             if (views == job.views)
                                                                 OnResult(job, pair);
                                                         });
    job.comparison->SetSameInBoth(m_sameInBoth);
    job.comparison->SetLinkCheckFilter([this](const std::string& target) { return m_source->MayRequest(target); });
    job.pictures = std::make_unique<ReportPictures>();
    job.comparison->ShareKnownStatuses(m_knownLinks);
    job.comparison->SetLinkCheckGate(
        [this, &job](const std::string& origin, std::size_t targets, std::function<void(int)> start) {
            // Called when a comparison wants to check links on one origin. It asks for a slot per
            // target up to the worker limit, so 3 targets ask for at most 3, and the checks start
            // with that number once granted. If the page is over by then, the checks don't start
            // and the lease goes with the callback.
            const int attempt = job.attempt;
            const int wanted = static_cast<int>(std::min<std::size_t>(targets, PageExtractor::kLinkCheckWorkers));
            m_limiter.Ask({{origin, wanted}}, [&job, attempt, wanted, start = std::move(start)](auto lease) {
                if (attempt != job.attempt)
                    return;
                job.checkSlots.push_back(std::move(lease));
                start(wanted);
            });
            // Asking alone only queues the request; it is this call that lets the limiter hand out
            // what is free now.
            Grant();
        });
    for (int side = 0; side < 2; ++side) {
        job.controllers[side] = platform::CreateWebKitController(*m_viewsParent);
        // The side's browser stays null, which Begin notices when the page's turn comes.
        if (!job.controllers[side])
            continue;
        job.controllers[side]->get_CoreWebView2(&job.browsers[side]);
        job.controllers[side]->put_Bounds({0, 0, 1280, 900});
        job.askers[side] = std::make_unique<BatchPageRequests>(m_table, side == 0 ? site::RegionKr : site::RegionUs);
        job.requests[side] = platform::ConnectPageRequests(*job.browsers[side], *job.askers[side]);
        platform::EventRegistrationToken token;
        job.browsers[side]->add_NavigationCompleted(
            platform::MakeCallback<platform::ICoreWebView2*, platform::ICoreWebView2NavigationCompletedEventArgs*>(
                [this, &job, side, views = job.views](platform::ICoreWebView2*,
                                                      platform::ICoreWebView2NavigationCompletedEventArgs* args) {
                    if (views == job.views)
                        OnPageCompleted(job, side, OutcomeOf(args));
                    return platform::HResult::Ok;
                }),
            &token);
    }
}

// Closing the views ends their web processes as the engine's own choice,
// not as a crash: nothing of it reaches the run's report or its user.
void CCompareBatch::CloseViews(Job& job)
{
    ++job.attempt;
    ++job.views;
    // What works on the browsers goes before the browsers themselves.
    job.comparison.reset();
    job.pictures.reset();
    for (int side = 0; side < 2; ++side) {
        // The connection was made with a reference to the asker, so it is dropped first.
        job.requests[side].reset();
        job.askers[side].reset();
        job.browsers[side].Reset();
        if (job.controllers[side])
            job.controllers[side]->Close();
        job.controllers[side].Reset();
    }
}

std::optional<CCompareBatch::QueuedPage> CCompareBatch::TakePage()
{
    // A page to be loaded again goes before new ones. It keeps its order number and its count of
    // loads.
    if (!m_retries.empty()) {
        QueuedPage page = std::move(m_retries.front());
        m_retries.pop_front();
        return page;
    }
    while (auto next = m_source->Next()) {
        // The order number is given at hand-out, so a result is filed by its place in the source
        // and not by when it finished.
        QueuedPage page{m_handedOut++, std::move(*next), 0};
        const auto kept = m_kept.find(page.page.krUrl);
        if (kept == m_kept.end())
            return page;
        // A page kept from the earlier run is finished without a load. Moving its report from
        // m_kept to m_results keeps Pages from listing it twice, and the source is told of it as
        // of a page just compared.
        compare::PageReport report = std::move(kept->second.front());
        kept->second.pop_front();
        if (kept->second.empty())
            m_kept.erase(kept);
        m_source->Completed(page.page, report);
        m_results.emplace(page.order, std::move(report));
        ++m_finishedCount;
    }
    return std::nullopt;
}

// Gives each free job a page and ends the run when nothing is left. It is called after whatever
// may free a job or bring a page, and calls made before the start or after the end do nothing.
void CCompareBatch::Pump()
{
    if (m_done || !m_started)
        return;
    bool busy = false;
    for (const auto& job : m_jobs) {
        if (job->stage == Stage::Free) {
            // The page is taken before the views are renewed, so a job with nothing to do keeps
            // its old ones.
            auto page = TakePage();
            if (page && job->recycleDue) {
                CloseViews(*job);
                MakeViews(*job);
                ++m_recycled;
            }
            if (page)
                Begin(*job, std::move(*page));
        }
        busy = busy || job->stage != Stage::Free;
    }
    // Idle jobs alone don't end the run: the source may have no page now and still find more, in
    // which case its wake-up pumps again. Pictures still being encoded also hold the end back, as
    // their pages aren't in the report yet.
    if (!busy && m_retries.empty() && m_source->Exhausted() && m_picturesPending == 0) {
        Finish();
        return;
    }
    Grant();
}

// Queues the page for its hosts' slots; the navigation starts in the callback, once the limiter
// grants them. The caller has to see that Grant runs afterwards, as Pump does.
void CCompareBatch::Begin(Job& job, QueuedPage page)
{
    ++job.attempt;
    job.stage = Stage::WaitingForSlots;
    job.loaded[0].reset();
    job.loaded[1].reset();
    ++page.loads;
    job.page = std::move(page);
    const std::string origins[2] = {site::OriginOf(job.page->page.krUrl), site::OriginOf(job.page->page.usUrl)};
    // Both sides are asked for in one request. Two different origins need one slot each; when both
    // addresses share an origin, it needs two.
    std::map<std::string, int> slots;
    for (const std::string& origin : origins)
        ++slots[origin];
    m_limiter.Ask(std::move(slots), [this, &job, attempt = job.attempt](compare::HostLimiter::Lease lease) {
        if (attempt != job.attempt)
            return;
        job.loadSlots = std::move(lease);
        // The engine made no browser for these views: the page fails, and
        // the job tries new views with its next page.
        if (!job.browsers[0] || !job.browsers[1]) {
            job.stage = Stage::Loading;
            job.recycleDue = true;
            Record(job, {job.page->page.krUrl, job.page->page.usUrl, Utf8Text(TextId::BatchNoViews), {}});
            return;
        }
        job.stage = Stage::Loading;
        // Started only now, so the time spent waiting for slots doesn't count against the page.
        job.timer.StartOnce(kPageTimeoutMs);
        job.browsers[0]->Navigate(site::Utf16FromUtf8(job.page->page.krUrl));
        job.browsers[1]->Navigate(site::Utf16FromUtf8(job.page->page.usUrl));
    });
}

void CCompareBatch::Grant()
{
    if (const auto wake = m_limiter.Grant(std::chrono::steady_clock::now())) {
        // Rounded up, and at least 1 ms: a wait of 2.3 ms becomes 3. Rounding down would wake the
        // batch before the limiter has anything to give.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wake - std::chrono::steady_clock::now());
        m_wakeTimer.StartOnce(static_cast<int>(std::max<long>(1, wait.count())));
    }
}

// The first completion of each browser after its Navigate that is not
// superseded is the page's: each navigation completes once, and one that
// ends by another's start is not the page's end.
void CCompareBatch::OnPageCompleted(Job& job, int side, const site::NavigationOutcome& outcome)
{
    if (job.stage != Stage::Loading || outcome.kind == site::CompletionKind::Superseded || job.loaded[side])
        return;
    job.loaded[side] = outcome;
    if (job.loaded[0] && job.loaded[1])
        OnBothLoaded(job);
}

// A host that asks to be left alone for a while gets its wait, and the page
// is loaded again after it rather than reported.
void CCompareBatch::OnBothLoaded(Job& job)
{
    job.loadSlots.Release();
    std::optional<std::chrono::seconds> wait;
    for (int side = 0; side < 2; ++side) {
        const int status = job.loaded[side]->httpStatus;
        // On its last allowed load a page is no longer sent back, and the answer it got goes to
        // the comparison like any other.
        if (!compare::AsksToWait(status) || job.page->loads >= compare::kMaxLoads)
            continue;
        const auto header = platform::MainResponseHeader(job.browsers[side].Get(), "Retry-After");
        const std::chrono::seconds hostWait = compare::HostWait(header.value_or(""), std::chrono::system_clock::now());
        const std::string origin = site::OriginOf(side == 0 ? job.page->page.krUrl : job.page->page.usUrl);
        m_limiter.HoldBack(origin, std::chrono::steady_clock::now() + hostWait);
        // The longer of the two waits counts: 30 s on one side and 60 s on the other make 60 s.
        wait = std::max(wait.value_or(hostWait), hostWait);
    }
    if (wait) {
        job.timer.Stop();
        // Moving the attempt on drops whatever is still to come from this load. The job is free in
        // the meantime and can take another page.
        ++job.attempt;
        job.stage = Stage::Free;
        m_retries.push_front(std::move(*job.page));
        job.page.reset();
        m_wakeTimer.StartOnce(static_cast<int>(std::chrono::milliseconds(*wait).count()) + 1);
        // This may hand the same page straight back to the job. It then waits in the limiter,
        // because its host is held back, and its timeout isn't running.
        Pump();
        return;
    }
    job.stage = Stage::Comparing;
    job.comparison->Compare({job.browsers[0].Get(), *job.loaded[0]}, {job.browsers[1].Get(), *job.loaded[1]}, true);
}

// The controller tells a failed page from one it can read: either way the
// page's result comes back here.
void CCompareBatch::OnResult(Job& job, const ComparedPair& pair)
{
    // A pair with no error whose links aren't checked yet is an interim result; the final one
    // comes through here again.
    if (job.stage != Stage::Comparing || (!pair.linksChecked && pair.error.empty()))
        return;
    // The page's timer still runs while the snapshots are taken: snapshots
    // that come after it gave up on the page, or after a stop, are dropped.
    // The page is recorded once both are in, and its views go on to the next
    // while its pictures are encoded and written.
    const auto take = [this, &job, attempt = job.attempt, pair] {
        if (m_done || job.stage != Stage::Comparing || job.attempt != attempt)
            return;
        // Shared by the two callbacks below: the second fills in the report when the snapshots are
        // there, and the first adds the encoded pictures later, when the job may be on another
        // page.
        auto spooled = std::make_shared<compare::PageReport>();
        const std::size_t order = job.page->order;
        job.pictures->Take(
            job.browsers[0].Get(), job.browsers[1].Get(), pair.findings,
            [this, &job, alive = std::weak_ptr(m_alive), spooled, order](compare::PagePictures pictures) {
                // Encoding can outlast the batch, so this is asked before any member is touched.
                if (!alive.lock())
                    return;
                spooled->pictures = std::move(pictures);
                StorePictures(*spooled);
                m_unpictured.erase(order);
                if (!m_done)
                    WriteWhenDue();
                job.encoding = false;
                if (const auto next = std::exchange(job.afterEncoding, nullptr))
                    next();
                if (--m_picturesPending > 0)
                    return;
                // The last pictures to arrive carry on what waited for them: the end of a stopped
                // run, or Pump, which may now finish.
                if (m_stopSignal)
                    EndStopped();
                else
                    Pump();
            },
            [this, &job, attempt, pair, spooled, order] {
                if (m_done || job.stage != Stage::Comparing || job.attempt != attempt)
                    return false;
                compare::PageReport report{job.page->page.krUrl, job.page->page.usUrl, pair.error, pair.findings,
                                           pair.share};
                *spooled = report;
                // Marked before the page is recorded, since Record may write the report at once
                // and would otherwise list the page without its pictures.
                m_unpictured.insert(order);
                ++m_picturesPending;
                job.encoding = true;
                if (m_source->Reads())
                    ReadPair(job, pair, std::move(report));
                else
                    Record(job, std::move(report));
                return true;
            });
    };
    if (job.encoding)
        job.afterEncoding = take;
    else
        take();
}

namespace {

bool LoadedPage(const std::optional<site::NavigationOutcome>& loaded)
{
    // An error page such as a 404 can complete as a successful navigation, so the status is looked
    // at as well.
    return loaded && loaded->kind == site::CompletionKind::Succeeded && loaded->httpStatus < 400;
}

compare::PageReading ReadingOf(const site::CounterpartFacts& facts)
{
    compare::PageReading reading{true, {}, facts};
    for (const site::PageLinkFact& link : facts.links)
        reading.links.push_back(link.href);
    return reading;
}

} // namespace

void CCompareBatch::ReadPair(Job& job, const ComparedPair& pair, compare::PageReport report)
{
    const bool loaded[2] = {LoadedPage(job.loaded[0]), LoadedPage(job.loaded[1])};
    // The pair's own facts serve when the comparison worked, or when both sides loaded or both
    // failed. If just one side loaded, that page is read by itself, so its links and facts still
    // reach the source.
    if (pair.error.empty() || loaded[0] == loaded[1]) {
        m_source->Read(job.page->page, Reading(job, &pair, std::nullopt));
        Record(job, std::move(report));
        return;
    }
    const int side = loaded[0] ? 0 : 1;
    job.comparison->ReadPage(
        job.browsers[side].Get(), side == 0,
        [this, &job, attempt = job.attempt, pair, report = std::move(report)](auto extract) mutable {
            // The page's timer runs on during this read; if it fires first, the page is already
            // recorded as timed out.
            if (attempt != job.attempt)
                return;
            std::optional<compare::PageExtract> read;
            if (auto* page = std::get_if<compare::PageExtract>(&extract))
                read = std::move(*page);
            // The source reads before Record, which takes the page out of the job.
            m_source->Read(job.page->page, Reading(job, &pair, read));
            Record(job, std::move(report));
        });
}

compare::PairReading CCompareBatch::Reading(const Job& job, const ComparedPair* pair,
                                            const std::optional<compare::PageExtract>& oneSide) const
{
    const site::CounterpartFacts* facts[2] = {pair ? &pair->krFacts : nullptr, pair ? &pair->usFacts : nullptr};
    std::optional<compare::PageReading> sides[2];
    for (int side = 0; side < 2; ++side) {
        // A side that never completed stays without a reading, while one that failed gets an empty
        // reading. After a timeout a loaded side has no facts from the comparison, but its Link
        // header is still read.
        if (!job.loaded[side])
            continue;
        if (!LoadedPage(job.loaded[side]))
            sides[side] = compare::PageReading{};
        else if (oneSide)
            sides[side] = ReadingOf(compare::CounterpartFactsOf(*oneSide));
        else
            sides[side] = ReadingOf(facts[side] ? *facts[side] : site::CounterpartFacts{});
        // The alternates a page's response names in its Link header count as its head's do.
        if (sides[side]->loaded) {
            const std::string& url = side == 0 ? job.page->page.krUrl : job.page->page.usUrl;
            if (const auto header = platform::MainResponseHeader(job.browsers[side].Get(), "Link")) {
                for (site::PageAlternate& alternate : site::AlternatesFromLinkHeader(*header, url))
                    sides[side]->facts.alternates.push_back(std::move(alternate));
            }
        }
    }
    return {sides[0], sides[1]};
}

// A page stuck past its time may have a web process stuck with it: the job
// goes on with new views.
void CCompareBatch::OnTimeout(Job& job)
{
    if (job.stage != Stage::Loading && job.stage != Stage::Comparing)
        return;
    job.recycleDue = true;
    // Whatever did load before the timeout is still passed on, and this has to happen before
    // Record takes the page away.
    if (m_source->Reads())
        m_source->Read(job.page->page, Reading(job, nullptr, std::nullopt));
    Record(job, {job.page->page.krUrl, job.page->page.usUrl, Utf8Text(TextId::TimedOut), {}});
}

// The one way a loaded page ends, whether compared, failed or timed out. It frees the job first,
// then files the result, and pumps last so that the job can go on to its next page.
void CCompareBatch::Record(Job& job, compare::PageReport report)
{
    job.timer.Stop();
    ++job.attempt;
    job.loadSlots.Release();
    job.checkSlots.clear();
    job.stage = Stage::Free;
    const QueuedPage page = std::move(*job.page);
    job.page.reset();
    if (++job.pagesOnViews >= m_settings.recyclePages)
        job.recycleDue = true;

    ++m_finishedCount;
    int flagged = 0;
    for (const compare::FindingKind kind : compare::kAllKinds)
        flagged += compare::FlaggedCount(report.findings, kind);
    // The source may know of fewer pages than are finished, so the total is never shown below the
    // count: 12 finished of 10 known reads [12/12].
    std::cerr << "[" << m_finishedCount << "/" << std::max(m_source->KnownCount(), m_finishedCount) << "] "
              << site::PathOf(report.krUrl) << "  ";
    if (report.error.empty())
        std::cerr << flagged << res::Utf8Text(res::TextId::BatchFindings) << '\n';
    else
        std::cerr << res::Utf8Text(res::TextId::BatchFailed) << report.error << '\n';
    m_anyFailed = m_anyFailed || !report.error.empty();
    m_source->Completed(page.page, report);
    m_results.emplace(page.order, std::move(report));
    CheckMemory();
    ++m_pagesSinceHtml;
    // A page whose pictures are still being encoded is written once they are.
    if (!m_unpictured.contains(page.order))
        WriteWhenDue();
    Pump();
}

void CCompareBatch::StorePictures(const compare::PageReport& report)
{
    // Said once for the run, however many pages' pictures can't be stored.
    if (!m_spool.Store(report) && !m_spoolFailed) {
        m_spoolFailed = true;
        std::cerr << "TALVERN: " << Utf8Text(TextId::ReportPicturesNotWritten) << compare::Utf8Path(m_files.pictures)
                  << '\n';
    }
}

// The tree is looked at every second while it is near its ceiling, less
// often while far below: it grows by a few MiB a page, and reading its PSS
// takes tens of milliseconds of this thread.
void CCompareBatch::CheckMemory()
{
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextMemoryLook)
        return;
    const std::size_t ceilingKiB = m_settings.memoryCeilingMiB * 1024;
    const std::size_t rssKiB = platform::OwnTreeRssKiB();
    // RSS counts memory shared between processes once for each of them, while PSS divides it among
    // them, so PSS is never the larger. A tree whose RSS is within the ceiling needs no second,
    // slower look.
    const std::size_t treeKiB = rssKiB > ceilingKiB ? platform::OwnTreePssKiB() : rssKiB;
    // With a ceiling of 4000 MiB, a tree above 2000 MiB is looked at again after 1 s and a smaller
    // one after 5 s.
    m_nextMemoryLook = now + (treeKiB > ceilingKiB / 2 ? std::chrono::seconds(1) : std::chrono::seconds(5));
    if (treeKiB <= ceilingKiB)
        return;
    // Views that haven't loaded a page since they were made are left alone, as renewing them would
    // free little. The others are replaced when their job takes its next page.
    for (const auto& job : m_jobs) {
        if (job->pagesOnViews > 0)
            job->recycleDue = true;
    }
}

void CCompareBatch::WriteWhenDue()
{
    const auto now = std::chrono::steady_clock::now();
    // HTML is due after enough pages or enough time, but not before ten times its last duration
    // has passed: one that took 3 s is at least 30 s apart from the next.
    const bool htmlDue = (m_pagesSinceHtml >= kHtmlEveryPages || now - m_lastHtml >= kHtmlEvery) &&
                         now - m_lastHtml >= 10 * m_lastHtmlTook;
    // Slow data writes are spaced by fifty times their duration, so one of 0.4 s leaves 20 s until
    // the next. Quick ones aren't held back, and a due HTML write takes the data files along
    // regardless.
    const auto spacing = 50 * m_lastWriteTook;
    if (!htmlDue && m_lastWriteTook > kQuickWrite && now - m_lastWrite < spacing) {
        // Pages the run holds reach the JSON once the spacing is over, even
        // when no other page finishes before then.
        if (!m_writeTimer.IsRunning()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_lastWrite + spacing - now);
            m_writeTimer.StartOnce(static_cast<int>(std::max<long>(1, wait.count())));
        }
        return;
    }
    WriteReport(compare::ReportStatus::Partial, htmlDue);
}

// The report's pages as they stand: bad lines, then results, then kept pages the source hasn't
// handed out. Pages whose pictures are pending are left out until these are stored.
std::vector<compare::PageReport> CCompareBatch::Pages() const
{
    std::vector<compare::PageReport> pages = m_badLines;
    pages.reserve(pages.size() + m_results.size());
    for (const auto& [order, report] : m_results) {
        if (!m_unpictured.contains(order))
            pages.push_back(report);
    }
    for (const auto& [url, kept] : m_kept)
        pages.insert(pages.end(), kept.begin(), kept.end());
    return pages;
}

bool CCompareBatch::WriteReport(compare::ReportStatus status, bool withHtml)
{
    // This write covers what the delayed one was waiting to save.
    m_writeTimer.Stop();
    const std::vector<compare::PageReport> pages = Pages();
    // Laid out once for the HTML and the data files alike; timed with the
    // data files, which every write makes.
    const auto layoutStart = std::chrono::steady_clock::now();
    const compare::ReportLayout layout = compare::LayOutReport(pages);
    const auto layoutTook = std::chrono::steady_clock::now() - layoutStart;
    bool written = true;
    if (withHtml) {
        const auto start = std::chrono::steady_clock::now();
        // Pictures are loaded from the store page by page as the HTML asks for them, so the list
        // itself needn't hold them.
        written = compare::WriteReportHtml(m_files, pages, layout, status,
                                           [this, &pages](std::size_t page) { return m_spool.Load(pages[page]); });
        m_lastHtml = std::chrono::steady_clock::now();
        m_lastHtmlTook = m_lastHtml - start;
        m_pagesSinceHtml = 0;
    }
    const auto start = std::chrono::steady_clock::now();
    // The data files are written even when the HTML failed, which is why the call stands before
    // the test.
    written = compare::WriteReportData(m_files, pages, layout, status) && written;
    if (!written)
        std::cerr << "TALVERN: " << Utf8Text(TextId::ReportCannotBeWritten) << compare::Utf8Path(m_files.json) << '\n';
    m_lastWrite = std::chrono::steady_clock::now();
    m_lastWriteTook = m_lastWrite - start + layoutTook;
    if (m_lastWriteTook > kQuickWrite)
        platform::ReturnFreedMemory();
    return written;
}

// Ends the run early with a partial report. Setting m_done first keeps Pump from handing out more
// pages; if pictures are pending, the last of them to arrive calls EndStopped instead.
void CCompareBatch::Stop(int signal)
{
    if (m_done)
        return;
    m_done = true;
    m_wakeTimer.Stop();
    for (const auto& job : m_jobs)
        job->timer.Stop();
    m_writeTimer.Stop();
    m_stopSignal = signal;
    // Pictures being encoded are waited for: they take milliseconds, and the
    // report then shows every page it lists as finished.
    if (m_picturesPending == 0)
        EndStopped();
}

void CCompareBatch::EndStopped()
{
    WriteReport(compare::ReportStatus::Partial, true);
    std::cerr << "TALVERN: " << Utf8Text(TextId::SignalStart) << *m_stopSignal << Utf8Text(TextId::SignalStopped)
              << compare::Utf8Path(m_files.json) << '\n';
    // The shell's convention for an end by signal: 130 for SIGINT, which is 2, and 143 for
    // SIGTERM, which is 15.
    m_onDone(128 + *m_stopSignal);
}

void CCompareBatch::Finish()
{
    m_done = true;
    m_wakeTimer.Stop();
    const bool written = WriteReport(compare::ReportStatus::Complete, true);
    // Done after the last write, so the store ends up with pictures only for pages that the final
    // report lists.
    m_spool.KeepOnly(Pages());
    if (m_recycled > 0)
        std::cerr << "TALVERN: " << Utf8Text(TextId::BatchViewsRenewedStart) << m_recycled
                  << Utf8Text(TextId::BatchViewsRenewedEnd) << '\n';
    if (written)
        std::cerr << compare::Utf8Path(m_files.json) << ", " << compare::Utf8Path(m_files.csv) << '\n';
    // 0 needs both a written report and a run without a failed page or bad line.
    m_onDone(written && !m_anyFailed ? 0 : 1);
}
