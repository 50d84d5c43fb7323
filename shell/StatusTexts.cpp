#include "shell/StatusTexts.h"

#include "res/CommandIds.h"
#include "res/StringTable.h"

namespace shell {

namespace {

wxString Text(int id)
{
    return res::LoadString(id).value_or(wxString());
}

bool IsMissingPage(int httpStatus)
{
    return httpStatus == 404 || httpStatus == 410;
}

} // namespace

wxString NotFollowedText(const site::FollowingNotice& notice)
{
    const wxString edition = Text(notice.edition == site::RegionKr ? res::IDS_EDITION_KR : res::IDS_EDITION_US);
    switch (notice.reason) {
    case site::NotFollowedReason::PageFailed:
        if (notice.httpStatus == 0)
            return wxString::Format(Text(res::IDS_NOT_FOLLOWED_NETWORK_ERROR), edition);
        return wxString::Format(Text(IsMissingPage(notice.httpStatus) ? res::IDS_NOT_FOLLOWED_MISSING
                                                                      : res::IDS_NOT_FOLLOWED_HTTP_ERROR),
                                edition, notice.httpStatus);
    case site::NotFollowedReason::OutsideSite:
        return wxString::Format(Text(res::IDS_NOT_FOLLOWED_OUTSIDE), edition);
    case site::NotFollowedReason::FollowingOff:
        return wxString::Format(Text(res::IDS_NOT_FOLLOWED_OFF), edition);
    case site::NotFollowedReason::LoopStopped:
        return wxString::Format(Text(res::IDS_NOT_FOLLOWED_LOOP), edition);
    }
    return {};
}

wxString FollowingText(bool on)
{
    return Text(on ? res::IDS_FOLLOWING_ON : res::IDS_FOLLOWING_OFF);
}

wxString LoadProgressText(int percent)
{
    return wxString::Format(Text(res::IDS_LOAD_PROGRESS), percent);
}

} // namespace shell

namespace shell {

wxString NetworkRestartedText()
{
    return L"브라우저 네트워크 프로세스가 다시 시작되어 두 판을 다시 불러왔습니다";
}

} // namespace shell
