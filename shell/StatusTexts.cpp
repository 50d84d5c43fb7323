#include "shell/StatusTexts.h"

#include "res/CommandIds.h"
#include "res/StringTable.h"

namespace shell {

namespace {

wxString Text(int id)
{
    return res::LoadString(id).value_or(wxString());
}

struct CauseText {
    site::LoadFailure cause;
    const wchar_t* text;
};

constexpr CauseText kCauseTexts[] = {
    {site::LoadFailure::ConnectionRefused, L"연결 거부"},
    {site::LoadFailure::HostNameNotResolved, L"이름을 찾을 수 없음"},
    {site::LoadFailure::CertificateIsInvalid, L"인증서를 신뢰할 수 없음"},
    {site::LoadFailure::BlockedPort, L"차단된 포트"},
    {site::LoadFailure::TimedOut, L"시간 초과"},
    {site::LoadFailure::Disconnected, L"연결 끊김"},
    {site::LoadFailure::ServerUnreachable, L"서버에 닿을 수 없음"},
    {site::LoadFailure::PageProcessEnded, L"페이지 프로세스 끝남"},
    {site::LoadFailure::NothingShown, L"빈 페이지"},
};

bool IsMissingPage(int httpStatus)
{
    return httpStatus == 404 || httpStatus == 410;
}

} // namespace

wxString EditionText(site::SiteRegion region)
{
    return Text(region == site::RegionKr ? res::IDS_EDITION_KR : res::IDS_EDITION_US);
}

wxString NotFollowedText(const site::FollowingNotice& notice)
{
    const wxString edition = EditionText(notice.edition);
    switch (notice.reason) {
    case site::NotFollowedReason::PageFailed:
        if (notice.httpStatus == 0)
            return wxString::Format(Text(res::IDS_NOT_FOLLOWED_NETWORK_ERROR), edition,
                                    FailureReasonText(0, notice.cause));
        return wxString::Format(Text(IsMissingPage(notice.httpStatus) ? res::IDS_NOT_FOLLOWED_MISSING
                                                                      : res::IDS_NOT_FOLLOWED_HTTP_ERROR),
                                edition, notice.httpStatus);
    case site::NotFollowedReason::OutsideSite:
        return wxString::Format(Text(res::IDS_NOT_FOLLOWED_OUTSIDE), edition);
    case site::NotFollowedReason::FollowingOff:
        return wxString::Format(Text(res::IDS_NOT_FOLLOWED_OFF), edition);
    case site::NotFollowedReason::LoopStopped:
        return wxString::Format(Text(res::IDS_NOT_FOLLOWED_LOOP), edition);
    case site::NotFollowedReason::UnsentInput:
        return wxString::Format(Text(res::IDS_NOT_FOLLOWED_TYPED), edition);
    }
    return {};
}

wxString FailureReasonText(int httpStatus, site::LoadFailure cause)
{
    if (httpStatus >= 400)
        return wxString::Format("HTTP %d", httpStatus);
    for (const CauseText& known : kCauseTexts) {
        if (known.cause == cause)
            return known.text;
    }
    return L"연결 오류";
}

wxString FollowingText(bool on)
{
    return Text(on ? res::IDS_FOLLOWING_ON : res::IDS_FOLLOWING_OFF);
}

wxString LoadingText(std::span<const EditionLoad> loads)
{
    wxString text;
    for (const EditionLoad& load : loads) {
        if (!text.empty())
            text += L" · ";
        const wxString howFar = load.percent ? wxString::Format("%d%%", *load.percent) : wxString(L"…");
        text += wxString::Format(Text(res::IDS_LOAD_PROGRESS), EditionText(load.edition), howFar);
    }
    return text;
}

wxString DialogsBlockedText(site::SiteRegion edition)
{
    return wxString::Format(Text(res::IDS_DIALOGS_BLOCKED), EditionText(edition));
}

} // namespace shell

namespace shell {

wxString NetworkRestartedText()
{
    return L"브라우저 네트워크 프로세스가 다시 시작되어 두 판을 다시 불러왔습니다";
}

} // namespace shell
