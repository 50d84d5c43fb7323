// One embedded browser: a wxWebView child of the view's window behind the
// layer's controller and browser objects.
#pragma once

#include "platform/WebView2.h"

typedef struct _WebKitWebView WebKitWebView;

namespace platform {

// A browser in `parent`, showing nothing until it is first told to navigate;
// nullptr when the engine cannot make one.
ComRef<ICoreWebView2Controller> CreateWebKitController(wxWindow& parent);

// The engine's own view behind a browser of this layer, for the parts of
// platform/ that speak to WebKit directly; nullptr for another backend's
// browser or once the browser is closed.
WebKitWebView* NativeWebViewOf(const ICoreWebView2* browser);

} // namespace platform
