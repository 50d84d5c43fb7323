/*
 * Turns status values of loading, following and pairing into the short texts shown to the user.
 * Many string-table entries are patterns, filled in by wxString::Format with such things as the
 * edition's name. FailureReasonText puts a failure into words, for NotFollowedText among others.
 * Nothing here keeps state, so the functions can be called in any order.
 */
#include "shell/StatusTexts.h"

#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "res/Text.h"

namespace shell {

namespace {

wxString Text(int id)
{
    // A string that cannot be loaded becomes an empty text, so callers need no check.
    return res::LoadString(id).value_or(wxString());
}

struct CauseText {
    site::LoadFailure cause;
    res::TextId text;
};

// A cause without a row here gets the CauseOther text, so a new LoadFailure value needs a row to
// be named.
constexpr CauseText kCauseTexts[] = {
    {site::LoadFailure::ConnectionRefused, res::TextId::CauseConnectionRefused},
    {site::LoadFailure::HostNameNotResolved, res::TextId::CauseHostNameNotResolved},
    {site::LoadFailure::CertificateIsInvalid, res::TextId::CauseCertificateIsInvalid},
    {site::LoadFailure::BlockedPort, res::TextId::CauseBlockedPort},
    {site::LoadFailure::TimedOut, res::TextId::TimedOut},
    {site::LoadFailure::Disconnected, res::TextId::CauseDisconnected},
    {site::LoadFailure::ServerUnreachable, res::TextId::CauseServerUnreachable},
    {site::LoadFailure::PageProcessEnded, res::TextId::CausePageProcessEnded},
    {site::LoadFailure::NothingShown, res::TextId::CauseNothingShown},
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
        // With status 0 there is no HTTP error to quote, so the cause is named instead.
        if (notice.httpStatus == 0)
            return wxString::Format(Text(res::IDS_NOT_FOLLOWED_NETWORK_ERROR), edition,
                                    FailureReasonText(0, notice.cause));
        // For example, 404 and 410 take the missing-page text and 503 the HTTP error text; both
        // patterns get the edition and the number.
        return wxString::Format(
            Text(IsMissingPage(notice.httpStatus) ? res::IDS_NOT_FOLLOWED_MISSING : res::IDS_NOT_FOLLOWED_HTTP_ERROR),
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

wxString CounterpartText(site::CounterpartSource source)
{
    switch (source) {
    case site::CounterpartSource::Pinned:
        return res::Text(res::TextId::CounterpartPinned);
    case site::CounterpartSource::Alternate:
        return res::Text(res::TextId::CounterpartAlternate);
    case site::CounterpartSource::Switcher:
        return res::Text(res::TextId::CounterpartSwitcher);
    // The root swap gets no remark: the break leads to the empty text.
    case site::CounterpartSource::RootSwap:
        break;
    }
    return {};
}

wxString FailureReasonText(int httpStatus, site::LoadFailure cause)
{
    // A status of 400 or more wins over the cause: 503 gives "HTTP 503", while 0 or 200 goes on to
    // the table.
    if (httpStatus >= 400)
        return wxString::Format("HTTP %d", httpStatus);
    for (const CauseText& known : kCauseTexts) {
        if (known.cause == cause)
            return res::Text(known.text);
    }
    return res::Text(res::TextId::CauseOther);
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
        // Without a percentage an ellipsis is shown; 0 still shows as "0%". Two loads, one at 40
        // and one unknown, are joined by the middle dot in the order given.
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
    return res::Text(res::TextId::NetworkRestarted);
}

} // namespace shell
