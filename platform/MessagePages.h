// The program's own pages in place of the engine's, in Korean: why a page
// could not be loaded or stopped working, the page's address, and the
// engine's own words below, in Korean too where the program knows them.
#pragma once

#include "platform/WebView2.h"

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace platform {

// The error of a page that the program itself shows blank in place of the
// one asked for.
inline constexpr int kBlankPageError = 1;
GQuark BlankPageErrorDomain();

// A load that failed in the network or in the engine.
std::string LoadErrorPage(const char* uri, const GError& error);
// The engine's words of the error, in Korean: one line for a failure the
// program knows, naming the page's host where the engine named it; else a
// line saying these are the engine's words, and the words.
std::vector<std::string> EngineErrorLines(const char* uri, const GError& error);
// What the user is told of the failure, in short.
WebErrorStatus ErrorStatusOf(const GError& error);
// A page the server answered with an error status (400 and up).
std::string HttpErrorPage(const char* uri, int status);
// A page whose web process ended.
std::string StoppedPage(const char* uri, WebKitWebProcessTerminationReason reason);

} // namespace platform
