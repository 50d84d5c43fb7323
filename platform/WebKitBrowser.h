// One embedded browser: a wxWebView child of the view's window behind the
// layer's controller and browser objects.
#pragma once

#include "platform/WebView2.h"

#include <optional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace platform {

// A browser in `parent`, showing nothing until it is first told to navigate;
// nullptr when the engine cannot make one.
ComRef<ICoreWebView2Controller> CreateWebKitController(wxWindow& parent);

// The engine's own view behind a browser of this layer, for the parts of
// platform/ that speak to WebKit directly; nullptr for another backend's
// browser or once the browser is closed.
WebKitWebView* NativeWebViewOf(const ICoreWebView2* browser);

// The header `name` of the response to the main resource of the page the
// browser shows; nothing without such a response or header.
std::optional<std::string> MainResponseHeader(const ICoreWebView2* browser, const char* name);

// The address of the browser's last load when the engine's network process
// ended under it, once; nothing otherwise.
std::optional<std::string> TakeLoadLostWithNetwork(ICoreWebView2& browser);

// Loads `uri` once more after the engine lost its load: the page shown is
// reloaded in its place in the history, another one loaded anew. The layer's
// own load, no navigation: nothing completes and nothing is reported, so
// following sees nothing.
void LoadAgainUnreported(ICoreWebView2& browser, const std::string& uri);

} // namespace platform
