// A picture of the page a browser shows: its whole document as the engine
// draws it, scaled down to a width and encoded, for reports.
#pragma once

#include "platform/WebView2.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

struct CaptureOptions {
    enum class Encoding { Jpeg, Png };

    int width = 480;      // of the picture, in pixels; a narrower page keeps its own
    int maxHeight = 4000; // of the picture: a longer page is cut below that
    int jpegQuality = 70; // 0 to 100
    Encoding encoding = Encoding::Jpeg;
};

struct CapturedPage {
    std::string mimeType; // "image/jpeg" or "image/png"
    std::string bytes;
    int width = 0;
    int height = 0;
    // The document's width in CSS pixels, by which the picture was scaled.
    double documentWidth = 0;
};

// Takes the picture asynchronously; `onCaptured` runs on the main loop with
// nullopt when the engine could not draw the page or the view went away.
void CapturePage(const ICoreWebView2* browser, const CaptureOptions& options,
                 std::function<void(std::optional<CapturedPage>)> onCaptured);

} // namespace platform
