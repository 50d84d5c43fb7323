// The status bar's texts about the two editions: whether following is on,
// how far a page has loaded, and why the other edition did not follow.
#pragma once

#include "site/SiteTable.h"

#include <wx/string.h>

namespace shell {

enum class NotFollowedReason {
    PageFailed,   // its page failed with `httpStatus`, 0 for a network error
    OutsideSite,  // the page shown is outside the site
    FollowingOff, // the user switched following off
    LoopStopped,  // the loop guard stopped a chain of navigations
};

// The edition that did not follow, and why.
struct NotFollowed {
    site::SiteRegion edition;
    NotFollowedReason reason;
    int httpStatus = 0;
    friend bool operator==(const NotFollowed&, const NotFollowed&) = default;
};

wxString NotFollowedText(const NotFollowed& notice);
wxString FollowingText(bool on);
wxString LoadProgressText(int percent);

} // namespace shell
