// The status bar's texts without a display: every reason an edition did not
// follow, for either edition, the few words of every reason a page failed,
// the editions loading, and blocked dialogs.
#include "shell/StatusTexts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using site::NotFollowedReason;

struct NoticeCase {
    site::FollowingNotice notice;
    const wchar_t* text;
};

TEST(StatusTexts, NameTheEditionAndTheReason)
{
    const NoticeCase cases[] = {
        {{site::RegionUs, NotFollowedReason::PageFailed, 404}, L"미국판에 이 페이지가 없습니다 (404)"},
        {{site::RegionKr, NotFollowedReason::PageFailed, 410}, L"한국판에 이 페이지가 없습니다 (410)"},
        {{site::RegionUs, NotFollowedReason::PageFailed, 503}, L"미국판에서 이 페이지를 열지 못했습니다 (503)"},
        {{site::RegionKr, NotFollowedReason::PageFailed, 0, u"Something else"},
         L"한국판에서 이 페이지를 열지 못했습니다 (연결 오류)"},
        {{site::RegionKr, NotFollowedReason::PageFailed, 0, u"Could not connect: Connection refused",
          site::LoadFailure::ConnectionRefused},
         L"한국판에서 이 페이지를 열지 못했습니다 (연결 거부)"},
        {{site::RegionUs, NotFollowedReason::PageFailed, 0, u"", site::LoadFailure::BlockedPort},
         L"미국판에서 이 페이지를 열지 못했습니다 (차단된 포트)"},
        {{site::RegionUs, NotFollowedReason::OutsideSite}, L"사이트 밖의 페이지라 미국판이 따라가지 않았습니다"},
        {{site::RegionKr, NotFollowedReason::FollowingOff}, L"따라가기가 꺼져 있어 한국판이 따라가지 않았습니다"},
        {{site::RegionUs, NotFollowedReason::LoopStopped}, L"서로 되부르는 이동을 멈춰 미국판이 따라가지 않았습니다"},
    };
    for (const NoticeCase& c : cases)
        EXPECT_EQ(shell::NotFollowedText(c.notice), wxString(c.text)) << wxString(c.text).utf8_string();
}

// The engine's English words never reach the user: each cause has its own
// few Korean words, and an error status is named as such whatever the cause.
TEST(StatusTexts, FailureReasonsAreShortKoreanWords)
{
    const struct {
        int httpStatus;
        site::LoadFailure cause;
        const wchar_t* text;
    } cases[] = {
        {0, site::LoadFailure::ConnectionRefused, L"연결 거부"},
        {0, site::LoadFailure::HostNameNotResolved, L"이름을 찾을 수 없음"},
        {0, site::LoadFailure::CertificateIsInvalid, L"인증서를 신뢰할 수 없음"},
        {0, site::LoadFailure::BlockedPort, L"차단된 포트"},
        {0, site::LoadFailure::TimedOut, L"시간 초과"},
        {0, site::LoadFailure::Disconnected, L"연결 끊김"},
        {0, site::LoadFailure::ServerUnreachable, L"서버에 닿을 수 없음"},
        {0, site::LoadFailure::PageProcessEnded, L"페이지 프로세스 끝남"},
        {0, site::LoadFailure::NothingShown, L"빈 페이지"},
        {0, site::LoadFailure::Unknown, L"연결 오류"},
        {404, site::LoadFailure::HttpError, L"HTTP 404"},
        {503, site::LoadFailure::Unknown, L"HTTP 503"},
    };
    for (const auto& [httpStatus, cause, text] : cases)
        EXPECT_EQ(shell::FailureReasonText(httpStatus, cause), wxString(text)) << wxString(text).utf8_string();
}

TEST(StatusTexts, FollowingAndProgress)
{
    EXPECT_EQ(shell::FollowingText(true), wxString(L"따라가기 켬"));
    EXPECT_EQ(shell::FollowingText(false), wxString(L"따라가기 끔"));
}

struct LoadingCase {
    std::vector<shell::EditionLoad> loads;
    const wchar_t* text;
};

// Each loading edition is named, with how far it is or "…" before the engine
// has an estimate; both when both load.
TEST(StatusTexts, LoadingNamesEveryEditionThatLoads)
{
    const LoadingCase cases[] = {
        {{}, L""},
        {{{site::RegionKr, 35}}, L"한국판 불러오는 중 35%"},
        {{{site::RegionUs, std::nullopt}}, L"미국판 불러오는 중 …"},
        {{{site::RegionKr, 0}}, L"한국판 불러오는 중 0%"},
        {{{site::RegionKr, 100}, {site::RegionUs, 12}}, L"한국판 불러오는 중 100% · 미국판 불러오는 중 12%"},
    };
    for (const LoadingCase& c : cases)
        EXPECT_EQ(shell::LoadingText(c.loads), wxString(c.text)) << wxString(c.text).utf8_string();
}

TEST(StatusTexts, BlockedDialogsNameTheEdition)
{
    EXPECT_EQ(shell::DialogsBlockedText(site::RegionKr), wxString(L"한국판 페이지의 대화 상자를 막았습니다"));
    EXPECT_EQ(shell::DialogsBlockedText(site::RegionUs), wxString(L"미국판 페이지의 대화 상자를 막았습니다"));
}

} // namespace
