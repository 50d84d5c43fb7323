// The status bar's texts about the two editions: whether following is on,
// which edition is loading and how far, why the other edition did not
// follow, why a page failed, that a page's dialogs are no longer shown, and
// that the engine's network process was started again.
#pragma once

#include "site/FollowingNotice.h"

#include <wx/string.h>

#include <optional>
#include <span>

namespace shell {

// "한국판", "미국판".
wxString EditionText(site::SiteRegion region);
wxString NotFollowedText(const site::FollowingNotice& notice);
// Why a page failed, in a few words: "연결 거부", "HTTP 404".
wxString FailureReasonText(int httpStatus, site::LoadFailure cause);
wxString FollowingText(bool on);
// Where following found the other edition's page; empty for the root swap.
wxString CounterpartText(site::CounterpartSource source);

// A load running in a tab of `edition`; `percent` is nothing until the engine
// has an estimate.
struct EditionLoad {
    site::SiteRegion edition = site::RegionKr;
    std::optional<int> percent;
};
// "한국판 불러오는 중 35% · 미국판 불러오는 중 …"; empty while nothing loads.
wxString LoadingText(std::span<const EditionLoad> loads);
wxString DialogsBlockedText(site::SiteRegion edition);
wxString NetworkRestartedText();

} // namespace shell
