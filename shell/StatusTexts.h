// The status bar's texts about the two editions: whether following is on,
// how far a page has loaded, why the other edition did not follow, and that
// the engine's network process was started again.
#pragma once

#include "site/FollowingNotice.h"

#include <wx/string.h>

namespace shell {

wxString NotFollowedText(const site::FollowingNotice& notice);
wxString FollowingText(bool on);
wxString LoadProgressText(int percent);
wxString NetworkRestartedText();

} // namespace shell
