// One embedded browser: a wxWebView child of the view's window behind the
// layer's controller and browser objects.
#pragma once

#include "platform/WebView2.h"

namespace platform {

// A browser in `parent`, showing nothing until it is first told to navigate;
// nullptr when the engine cannot make one.
ComRef<ICoreWebView2Controller> CreateWebKitController(wxWindow& parent);

} // namespace platform
