// The status bar's texts about the two editions: whether following is on,
// how far a page has loaded, and why the other edition did not follow.
#pragma once

#include "site/FollowingNotice.h"

#include <wx/string.h>

namespace shell {

wxString NotFollowedText(const site::FollowingNotice& notice);
wxString FollowingText(bool on);
wxString LoadProgressText(int percent);

} // namespace shell
