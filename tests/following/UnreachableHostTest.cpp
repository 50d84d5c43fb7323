// The running application with a Korean host that does not answer: a port
// nothing listens on ("refused") or one the engine never connects to
// ("blocked"), named in TALVERN_TEST_UNREACHABLE. The Korean tab shows the
// program's error page under the page's address with the engine's words in
// Korean, the status bar names the edition and the reason, Home brings the
// same failure again, and the compare pane says why it did not compare
// instead of reading the page.
#include "browser/TALVERNView.h"
#include "shell/CompareDock.h"
#include "shell/ComparePane.h"
#include "shell/MainFrame.h"
#include "tests/support/AppUnderTest.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/treelist.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace app_test;
using testing_support::RunUntil;

struct Unreachable {
    std::string krHost;
    const wchar_t* reason;
    // The engine's words on the error page, in Korean.
    const char* engineWords;
};

Unreachable& Host()
{
    static Unreachable host;
    return host;
}

// Points the program's Korean host away from the site before the
// application starts.
class KoreanHostAway final : public ::testing::Environment {
public:
    void SetUp() override { setenv("TALVERN_KR_HOST", Host().krHost.c_str(), 1); }
};

wxString MessagePane()
{
    return MainFrame().GetStatusBar()->GetStatusText(0);
}

CTALVERNView* ViewOfEdition(site::SiteRegion region)
{
    for (const wxDocument* document : Documents()) {
        CTALVERNView* const view = ViewOf(document);
        if (view && view->Browser() && view->Region() == region)
            return view;
    }
    return nullptr;
}

bool ShowsErrorPage(const CTALVERNView& view)
{
    bool showing = false;
    return view.Browser() && platform::Succeeded(view.Browser()->get_IsShowingErrorPage(&showing)) && showing;
}

TEST(UnreachableKoreanHost, TheTabTheStatusBarAndThePaneNameTheFailure)
{
    const std::string krHome = "https://" + Host().krHost + "/ko-kr/game/";
    CTALVERNView* kr = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            kr = ViewOfEdition(site::RegionKr);
            const CTALVERNView* const us = ViewOfEdition(site::RegionUs);
            return kr && us && ShowsErrorPage(*kr) && SourceOf(*us) == UsUrl("/en-us/game/");
        },
        kLoadTimeout));
    EXPECT_EQ(SourceOf(*kr), krHome) << "the Korean tab is not on its page's address";
    // The completion comes through the message loop after the page is shown.
    EXPECT_TRUE(RunUntil([&] { return kr->LastOutcome().kind == site::CompletionKind::Failed; }, kLoadTimeout));

    // Told in the program's language whatever language the engine's network process wrote in.
    EXPECT_EQ(RunScript(*kr, "document.getElementById('engine-message').innerText"), Host().engineWords);

    const wxString failure = wxString(L"한국판에서 이 페이지를 열지 못했습니다 (") + Host().reason + ")";
    EXPECT_TRUE(RunUntil([&] { return MessagePane() == failure; }, kLoadTimeout)) << MessagePane().utf8_string();

    CCompareDock& dock = MainFrame().CompareDock();
    dock.Show(true);
    const wxString notCompared = wxString(L"비교하지 않았습니다: 한국판 페이지를 불러오지 못했습니다 (") +
                                 Host().reason + ")";
    const auto paneSaysSo = [&] { return dock.Pane().Summary()->GetLabel() == notCompared; };
    EXPECT_TRUE(RunUntil(paneSaysSo, kLoadTimeout)) << dock.Pane().Summary()->GetLabel().utf8_string();
    EXPECT_FALSE(dock.Pane().List()->GetFirstChild(dock.Pane().List()->GetRootItem()).IsOk());

    // Home fails the same way: no page outside the site, no blank view.
    const auto completions = std::make_shared<CompletionLog>();
    RecordCompletions(*kr, completions);
    kr->OnGoHome();
    ASSERT_TRUE(RunUntil([&] { return !completions->empty(); }, kLoadTimeout));
    EXPECT_FALSE(completions->front().isSuccess);
    EXPECT_EQ(completions->front().source, krHome);
    EXPECT_TRUE(RunUntil([&] { return ShowsErrorPage(*kr); }, kLoadTimeout));
    EXPECT_TRUE(RunUntil([&] { return MessagePane() == failure; }, kLoadTimeout)) << MessagePane().utf8_string();
    // The US tab may still be on its way to its first page.
    EXPECT_TRUE(RunUntil(paneSaysSo, kLoadTimeout)) << dock.Pane().Summary()->GetLabel().utf8_string();
    EXPECT_TRUE(dock.Controller().Current().findings.empty());
}

} // namespace

int main(int argc, char** argv)
{
    const char* const way = std::getenv("TALVERN_TEST_UNREACHABLE");
    const bool blocked = way && std::strcmp(way, "blocked") == 0;
    Host() = blocked ? Unreachable{"127.0.0.2:1", L"차단된 포트", "제한된 네트워크 포트는 쓸 수 없습니다"}
                     : Unreachable{"127.0.0.2:" + std::to_string(testing_support::ClosedPort()), L"연결 거부",
                                   "연결할 수 없습니다: 연결이 거부되었습니다"};
    // Set up before the application, which the next environments make.
    ::testing::AddGlobalTestEnvironment(new KoreanHostAway);
    return RunAppTests(argc, argv);
}
