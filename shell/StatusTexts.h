// The status bar's texts about the two editions: whether following is on,
// how far a page has loaded, why the other edition did not follow, and why
// a page failed.
#pragma once

#include "site/FollowingNotice.h"

#include <wx/string.h>

namespace shell {

// "한국판", "미국판".
wxString EditionText(site::SiteRegion region);
wxString NotFollowedText(const site::FollowingNotice& notice);
// Why a page failed, in a few words: "연결 거부", "HTTP 404".
wxString FailureReasonText(int httpStatus, platform::WebErrorStatus cause);
wxString FollowingText(bool on);
wxString LoadProgressText(int percent);

} // namespace shell
