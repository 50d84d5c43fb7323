// A picture of the page a browser shows: its whole document as the engine
// draws it, scaled down to a width and encoded, for reports. The snapshot is
// taken on the main loop; scaling and encoding are pure pixel work on a copy
// and run on a worker thread.
#pragma once

#include "platform/WebView2.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// The top of a page as the engine drew it, copied out of its surface.
struct PageSnapshot {
    std::vector<unsigned char> pixels; // premultiplied ARGB32 rows, native byte order
    int width = 0;
    int height = 0;           // the rows kept: a longer document is cut below them
    double documentWidth = 0; // in CSS pixels
};

// Takes the snapshot asynchronously, keeping only the rows that a picture
// taken with `largest` shows; `onTaken` runs on the main loop with nullopt
// when the engine could not draw the page or the view went away.
void SnapshotPage(const ICoreWebView2* browser, const CaptureOptions& largest,
                  std::function<void(std::optional<PageSnapshot>)> onTaken);

// Scales and encodes a snapshot; touches nothing but its pixels, so it may
// run on any thread.
std::optional<CapturedPage> EncodeSnapshot(const PageSnapshot& snapshot, const CaptureOptions& options);

// Runs `work` on a worker thread, then `onDone` on the main loop. `work`
// must not touch a window, a view or the engine.
void RunOffMainLoop(std::function<void()> work, std::function<void()> onDone);

// Snapshot and encoding in one: `onCaptured` runs on the main loop.
void CapturePage(const ICoreWebView2* browser, const CaptureOptions& options,
                 std::function<void(std::optional<CapturedPage>)> onCaptured);

} // namespace platform
