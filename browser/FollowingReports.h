// How the browser layer's completion of a view's navigation reads to
// following: the one place where its arguments are decoded.
#pragma once

#include "platform/WebView2.h"
#include "site/NavigationMirror.h"

// How a completed navigation ended; a failure when `args` is absent or unreadable.
site::NavigationOutcome OutcomeOf(const platform::ICoreWebView2NavigationCompletedEventArgs* args);
