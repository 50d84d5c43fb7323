// The browser layer's engine in the program: WebKitGTK through wxWebView.
#pragma once

#include "platform/WebView2.h"

namespace platform {

// Made on first use and kept for the rest of the run.
BrowserBackend& WebKitBrowserBackend();

} // namespace platform
