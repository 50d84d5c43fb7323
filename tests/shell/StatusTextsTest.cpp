// The status bar's texts about following, without a display: every reason an
// edition did not follow, for either edition.
#include "shell/StatusTexts.h"

#include <gtest/gtest.h>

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
        {{site::RegionKr, NotFollowedReason::PageFailed, 0, u"Connection refused"},
         L"한국판에서 이 페이지를 열지 못했습니다 (연결 오류)"},
        {{site::RegionUs, NotFollowedReason::OutsideSite}, L"사이트 밖의 페이지라 미국판이 따라가지 않았습니다"},
        {{site::RegionKr, NotFollowedReason::FollowingOff}, L"따라가기가 꺼져 있어 한국판이 따라가지 않았습니다"},
        {{site::RegionUs, NotFollowedReason::LoopStopped}, L"서로 되부르는 이동을 멈춰 미국판이 따라가지 않았습니다"},
    };
    for (const NoticeCase& c : cases)
        EXPECT_EQ(shell::NotFollowedText(c.notice), wxString(c.text)) << wxString(c.text).utf8_string();
}

TEST(StatusTexts, FollowingAndProgress)
{
    EXPECT_EQ(shell::FollowingText(true), wxString(L"따라가기 켬"));
    EXPECT_EQ(shell::FollowingText(false), wxString(L"따라가기 끔"));
    EXPECT_EQ(shell::LoadProgressText(45), wxString(L"불러오는 중 45%"));
}

} // namespace
