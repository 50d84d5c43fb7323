#include "shell/CompareBatch.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>

namespace {

constexpr int kReadyPollMs = 100;

std::u16string Utf16(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// "/ko-kr/news/3" of "https://host/ko-kr/news/3".
std::string PathOf(const std::string& url)
{
    const std::size_t scheme = url.find("://");
    const std::size_t slash = scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
    return slash == std::string::npos ? url : url.substr(slash);
}

std::string Korean(const wchar_t* text)
{
    return wxString(text).utf8_string();
}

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
        return Korean(L"폴더 ") + path + Korean(L"도, 그것을 만들 상위 폴더도 없습니다");
    case compare::FolderProblem::NotAFolder:
        return path + Korean(L"은(는) 폴더가 아니라 파일입니다");
    case compare::FolderProblem::NotWritable:
        return Korean(L"폴더 ") + path + Korean(L"에 파일을 만들 수 없습니다 (쓰기 권한 없음)");
    case compare::FolderProblem::ReportIsAFolder:
        return path + Korean(L"은(는) 파일이 아니라 폴더입니다");
    }
    return path;
}

std::string ExistingReportText(compare::ExistingReportProblem problem)
{
    switch (problem) {
    case compare::ExistingReportProblem::Unreadable:
        return Korean(L"읽을 수 없습니다");
    case compare::ExistingReportProblem::NotJson:
        return Korean(L"JSON 파일이 아닙니다");
    case compare::ExistingReportProblem::OtherFormat:
        return Korean(L"TALVERN의 비교 보고서(talvern-compare-1)가 아닙니다");
    }
    return {};
}

} // namespace

bool RefuseBatchWithoutDisplay(int argc, char** argv)
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    const bool batch = std::any_of(argv + 1, argv + argc, [](const char* argument) {
        return std::string_view(argument) == "--compare" || std::string_view(argument).starts_with("--compare=");
    });
    if (!batch || set("DISPLAY") || set("WAYLAND_DISPLAY"))
        return false;
    std::cerr << Korean(L"TALVERN: --compare는 두 판의 페이지를 화면에 불러와 비교하므로 디스플레이가 필요합니다. "
                        L"서버에서는 Xvfb 안에서 실행하십시오 (예: xvfb-run talvern --compare 목록 --report 보고서).")
              << '\n';
    return true;
}

std::variant<BatchReport, std::string> OpenBatchReport(const std::string& path, bool resume)
{
    BatchReport report{compare::ReportFilesFor(path), {}};
    const std::string refused = Korean(L"TALVERN: 보고서를 쓸 수 없습니다: ") + Utf8(report.files.json) + " - ";
    if (const auto refusal = compare::PrepareReportFolder(report.files))
        return refused + FolderRefusalText(*refusal);
    if (!resume)
        return report;
    auto existing = compare::ReadExistingReport(report.files);
    if (const auto* problem = std::get_if<compare::ExistingReportProblem>(&existing)) {
        return Korean(L"TALVERN: --resume: 보고서 ") + Utf8(report.files.json) + Korean(L"은(는) ")
               + ExistingReportText(*problem) + Korean(L". 덮어쓰지 않고 끝냅니다.");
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
        std::cerr << m_listName << ":" << bad.line << ": " << Korean(L"사이트의 한국판 URL이 아닙니다: ") << bad.text
                  << '\n';
        m_reports.push_back({bad.text, "", Korean(L"사이트의 한국판 URL이 아닌 줄 ") + std::to_string(bad.line), {}});
        m_anyFailed = true;
    }
    if (!m_kept.empty()) {
        std::cerr << "TALVERN: " << Korean(L"보고서에 이미 비교된 페이지 ") << m_reports.size()
                  << Korean(L"개는 다시 불러오지 않습니다") << '\n';
    }
    WriteReport(compare::ReportStatus::Partial);
    m_timer.Start(kReadyPollMs);
}

void CCompareBatch::OnTimer(wxTimerEvent&)
{
    switch (m_stage) {
    case Stage::WaitingForViews: {
        const auto [kr, us] = m_browsers();
        if (kr.browser && us.browser && m_ready()) {
            m_timer.Stop();
            m_kr = kr.browser;
            m_us = us.browser;
            LoadNext();
        }
        break;
    }
    case Stage::Loading:
    case Stage::Comparing: {
        const compare::BatchPage& page = m_list.pages[m_next];
        Record({page.krUrl, page.usUrl, Korean(L"시간 초과"), {}});
        break;
    }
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
    m_kr->Navigate(Utf16(page.krUrl));
    m_us->Navigate(Utf16(page.usUrl));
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
    Record({page.krUrl, page.usUrl, pair.error, pair.findings});
}

void CCompareBatch::Record(compare::PageReport report)
{
    m_timer.Stop();
    int flagged = 0;
    for (const compare::FindingKind kind : compare::kAllKinds)
        flagged += compare::FlaggedCount(report.findings, kind);
    std::cerr << "[" << m_next + 1 << "/" << m_list.pages.size() << "] " << PathOf(report.krUrl) << "  ";
    if (report.error.empty())
        std::cerr << flagged << (flagged == 1 ? " finding" : " findings") << '\n';
    else
        std::cerr << "failed: " << report.error << '\n';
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
        std::cerr << "TALVERN: " << Korean(L"보고서를 쓸 수 없습니다: ") << Utf8(m_files.json) << '\n';
    return written;
}

void CCompareBatch::Stop(int signal)
{
    if (m_stage == Stage::Done)
        return;
    m_stage = Stage::Done;
    m_timer.Stop();
    WriteReport(compare::ReportStatus::Partial);
    std::cerr << "TALVERN: " << Korean(L"신호 ") << signal
              << Korean(L"을(를) 받아 멈췄습니다. 보고서에는 끝난 페이지만 있고 \"complete\": false입니다: ")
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
