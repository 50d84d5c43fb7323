// What the user is told when one edition did not follow the other: which
// edition stayed where it was, and why.
#pragma once

#include "site/PageEvents.h"
#include "site/SiteTable.h"

#include <string>

namespace site {

enum class NotFollowedReason {
    // A page of the pair failed in that edition: the other edition's view
    // keeps the page it has, and the failure is never followed.
    PageFailed,
    // The page is not a page of the site in its edition (or a followed page
    // was redirected out of it).
    OutsideSite,
    // The user switched following off.
    FollowingOff,
    // Pages kept sending each other on by themselves; following stopped
    // that chain until the next user action.
    LoopStopped,
    // The user typed into that edition's page and has not sent it.
    UnsentInput,
};

struct FollowingNotice {
    // The edition whose view did not follow; for PageFailed, whose page failed.
    SiteRegion edition = RegionKr;
    NotFollowedReason reason = NotFollowedReason::PageFailed;
    // PageFailed: the HTTP status (400 and up), or 0 with `error` naming the
    // network error.
    int httpStatus = 0;
    std::u16string error;
    LoadFailure cause = LoadFailure::Unknown;
    friend bool operator==(const FollowingNotice&, const FollowingNotice&) = default;
};

} // namespace site
