// What the browser layer reports of a view's navigations, in the terms
// following takes them in: the one place where the layer's completions and
// events become the site's.
#pragma once

#include "platform/WebView2.h"
#include "site/NavigationMirror.h"

// How a completed navigation ended; a failure when `args` is absent or unreadable.
site::NavigationOutcome OutcomeOf(const platform::ICoreWebView2NavigationCompletedEventArgs* args);

site::ViewEvent ViewEventOf(const platform::NavigationEvent& event);
