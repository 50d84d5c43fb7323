// The status bar's texts without a display: every reason an edition did not
// follow, for either edition, the editions loading, and blocked dialogs.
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
