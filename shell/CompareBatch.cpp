#include "shell/CompareBatch.h"

#include "res/TextTable.h"
#include "site/Url.h"

#include <filesystem>
#include <iostream>

namespace {

using res::TextId;
using res::Utf8Text;

std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string FolderRefusalText(const compare::FolderRefusal& refusal)
{
    const std::string path = Utf8(refusal.path);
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

std::variant<BatchReport, std::string> OpenBatchReport(const std::string& path, bool resume)
{
    BatchReport report{compare::ReportFilesFor(path), {}};
    const std::string refused = "TALVERN: " + Utf8Text(TextId::ReportCannotBeWritten) + Utf8(report.files.json) + " - ";
    if (const auto refusal = compare::PrepareReportFolder(report.files))
        return refused + FolderRefusalText(*refusal);
    if (!resume)
        return report;
    auto existing = compare::ReadExistingReport(report.files);
    if (const auto* problem = std::get_if<compare::ExistingReportProblem>(&existing)) {
        return Utf8Text(TextId::ResumeReportStart) + Utf8(report.files.json) + Utf8Text(TextId::ResumeReportIs) +
               ExistingReportText(*problem) + Utf8Text(TextId::ResumeReportKept);
    }
    report.kept = std::move(std::get<std::vector<compare::PageReport>>(existing));
    return report;
}

CCompareBatch::CCompareBatch(CompareController& controller, BrowsersOf browsers, ReadyTest ready,
                             compare::BatchList list, std::string listName, BatchReport report, DoneHandler onDone)
    : m_controller(controller), m_browsers(std::move(browsers)), m_ready(std::move(ready)), m_list(std::move(list)),
      m_listName(std::move(listName)), m_files(std::move(report.files)), m_onDone(std::move(onDone))
{
    // Pages that failed before are tried again, so only compared ones stay.
    for (compare::PageReport& page : report.kept) {
        if (!page.error.empty())
            continue;
        ++m_kept[page.krUrl];
        m_reports.push_back(std::move(page));
    }
    m_timer.Bind(wxEVT_TIMER, &CCompareBatch::OnTimer, this);
}

void CCompareBatch::Start()
{
    for (const compare::BadLine& bad : m_list.badLines) {
        std::cerr << m_listName << ":" << bad.line << ": " << Utf8Text(TextId::NotKrUrl) << bad.text << '\n';
        m_reports.push_back({bad.text, "", Utf8Text(TextId::NotKrUrlLine) + std::to_string(bad.line), {}});
        m_anyFailed = true;
    }
    if (!m_kept.empty()) {
        std::cerr << "TALVERN: " << Utf8Text(TextId::KeptPagesStart) << m_reports.size()
                  << Utf8Text(TextId::KeptPagesEnd) << '\n';
    }
    WriteReport(compare::ReportStatus::Partial);
    ViewsChanged();
}

void CCompareBatch::ViewsChanged()
{
    if (m_stage != Stage::WaitingForViews)
        return;
    const auto [kr, us] = m_browsers();
    if (!kr.browser || !us.browser || !m_ready())
        return;
    m_kr = kr.browser;
    m_us = us.browser;
    LoadNext();
}

void CCompareBatch::OnTimer(wxTimerEvent&)
{
    switch (m_stage) {
    case Stage::Loading:
    case Stage::Comparing: {
        const compare::BatchPage& page = m_list.pages[m_next];
        Record({page.krUrl, page.usUrl, Utf8Text(TextId::TimedOut), {}});
        break;
    }
    case Stage::WaitingForViews:
    case Stage::Done:
        break;
    }
}

void CCompareBatch::LoadNext()
{
    SkipKeptPages();
    if (m_next >= m_list.pages.size()) {
        Finish();
        return;
    }
    const compare::BatchPage& page = m_list.pages[m_next];
    m_stage = Stage::Loading;
    m_krLoaded.reset();
    m_usLoaded.reset();
    m_timer.StartOnce(kPageTimeoutMs);
    m_kr->Navigate(site::Utf16FromUtf8(page.krUrl));
    m_us->Navigate(site::Utf16FromUtf8(page.usUrl));
}

// The first completion of each browser after its Navigate that is not
// superseded is the page's: each navigation completes once, and one that
// ends by another's start is not the page's end.
void CCompareBatch::OnPageCompleted(platform::ICoreWebView2* sender, const site::NavigationOutcome& outcome)
{
    if (m_stage != Stage::Loading || outcome.kind == site::CompletionKind::Superseded)
        return;
    if (sender == m_kr && !m_krLoaded)
        m_krLoaded = outcome;
    else if (sender == m_us && !m_usLoaded)
        m_usLoaded = outcome;
    if (m_krLoaded && m_usLoaded)
        OnBothLoaded();
}

// The controller tells a failed page from one it can read: either way the
// page's result comes back through OnResult.
void CCompareBatch::OnBothLoaded()
{
    m_stage = Stage::Comparing;
    m_controller.Compare({m_kr, *m_krLoaded}, {m_us, *m_usLoaded}, true);
}

void CCompareBatch::OnResult(const ComparedPair& pair)
{
    if (m_stage != Stage::Comparing || (!pair.linksChecked && pair.error.empty()))
        return;
    const compare::BatchPage& page = m_list.pages[m_next];
    // The page's timer still runs while the pictures are taken: a page whose
    // pictures come after it gave up on the page has been recorded already.
    m_pictures.Take(m_kr, m_us, pair.findings,
                    [this, next = m_next,
                     report = compare::PageReport{page.krUrl, page.usUrl, pair.error, pair.findings, pair.share}](
                        compare::PagePictures pictures) mutable {
                        if (m_stage != Stage::Comparing || m_next != next)
                            return;
                        report.pictures = std::move(pictures);
                        Record(std::move(report));
                    });
}

void CCompareBatch::Record(compare::PageReport report)
{
    m_timer.Stop();
    int flagged = 0;
    for (const compare::FindingKind kind : compare::kAllKinds)
        flagged += compare::FlaggedCount(report.findings, kind);
    std::cerr << "[" << m_next + 1 << "/" << m_list.pages.size() << "] " << site::PathOf(report.krUrl) << "  ";
    if (report.error.empty())
        std::cerr << flagged << res::Utf8Text(res::TextId::BatchFindings) << '\n';
    else
        std::cerr << res::Utf8Text(res::TextId::BatchFailed) << report.error << '\n';
    m_anyFailed = m_anyFailed || !report.error.empty();
    m_reports.push_back(std::move(report));
    ++m_next;
    WriteReport(compare::ReportStatus::Partial);
    LoadNext();
}

void CCompareBatch::SkipKeptPages()
{
    while (m_next < m_list.pages.size()) {
        const auto kept = m_kept.find(m_list.pages[m_next].krUrl);
        if (kept == m_kept.end() || kept->second == 0)
            return;
        --kept->second;
        ++m_next;
    }
}

bool CCompareBatch::WriteReport(compare::ReportStatus status)
{
    const bool written = compare::WriteReport(m_files, m_reports, status);
    if (!written)
        std::cerr << "TALVERN: " << Utf8Text(TextId::ReportCannotBeWritten) << Utf8(m_files.json) << '\n';
    return written;
}

void CCompareBatch::Stop(int signal)
{
    if (m_stage == Stage::Done)
        return;
    m_stage = Stage::Done;
    m_timer.Stop();
    WriteReport(compare::ReportStatus::Partial);
    std::cerr << "TALVERN: " << Utf8Text(TextId::SignalStart) << signal << Utf8Text(TextId::SignalStopped)
              << Utf8(m_files.json) << '\n';
    m_onDone(128 + signal);
}

void CCompareBatch::Finish()
{
    m_stage = Stage::Done;
    m_timer.Stop();
    const bool written = WriteReport(compare::ReportStatus::Complete);
    if (written)
        std::cerr << Utf8(m_files.json) << ", " << Utf8(m_files.csv) << '\n';
    m_onDone(written && !m_anyFailed ? 0 : 1);
}
