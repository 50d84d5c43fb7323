#include "shell/StatusTexts.h"

#include "res/CommandIds.h"
#include "res/StringTable.h"

namespace shell {

namespace {

wxString Text(int id)
{
    return res::LoadString(id).value_or(wxString());
}

wxString EditionText(site::SiteRegion edition)
{
    return Text(edition == site::RegionKr ? res::IDS_EDITION_KR : res::IDS_EDITION_US);
}

bool IsMissingPage(int httpStatus)
{
    return httpStatus == 404 || httpStatus == 410;
}

} // namespace

wxString NotFollowedText(const site::FollowingNotice& notice)
{
    const wxString edition = EditionText(notice.edition);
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
    case site::NotFollowedReason::UnsentInput:
        return wxString::Format(Text(res::IDS_NOT_FOLLOWED_TYPED), edition);
    }
    return {};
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
