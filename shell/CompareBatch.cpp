#include "shell/CompareBatch.h"

#include <wx/ffile.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstdlib>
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

bool WriteFile(const wxString& path, const std::string& content)
{
    wxFFile file(path, "wb");
    return file.IsOpened() && file.Write(content.data(), content.size()) && file.Close();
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

CCompareBatch::CCompareBatch(CompareController& controller, BrowsersOf browsers, ReadyTest ready,
                             compare::BatchList list, std::string listName, std::string reportPath,
                             DoneHandler onDone)
    : m_controller(controller), m_browsers(std::move(browsers)), m_ready(std::move(ready)), m_list(std::move(list)),
      m_listName(std::move(listName)), m_reportPath(std::move(reportPath)), m_onDone(std::move(onDone))
{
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
    LoadNext();
}

void CCompareBatch::Finish()
{
    m_stage = Stage::Done;
    m_timer.Stop();
    wxFileName json(wxString::FromUTF8(m_reportPath));
    if (json.GetExt().Lower() != "json")
        json.SetFullName(json.GetFullName() + ".json");
    wxFileName csv(json);
    csv.SetExt("csv");
    const bool written = WriteFile(json.GetFullPath(), compare::ReportJson(m_reports))
                         && WriteFile(csv.GetFullPath(), compare::ReportCsv(m_reports));
    if (!written)
        std::cerr << "TALVERN: " << Korean(L"보고서를 쓸 수 없습니다: ") << json.GetFullPath().utf8_string() << '\n';
    else
        std::cerr << json.GetFullPath().utf8_string() << ", " << csv.GetFullPath().utf8_string() << '\n';
    m_onDone(written && !m_anyFailed ? 0 : 1);
}
