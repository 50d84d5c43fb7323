/*
 * Turns a web view's document into an encoded picture in two steps. SnapshotPage asks the engine
 * for a cairo surface and copies its upper rows on the main loop; EncodeSnapshot then works on
 * that copy alone, which lets CapturePage run it on a worker through RunOffMainLoop. KeptRows
 * serves both steps, so the rows copied and the rows encoded follow from the same rule. A failure
 * at any step reaches the callback as nullopt.
 */
#include "platform/PageCapture.h"

#include "platform/GObjectRef.h"
#include "platform/WebKitBrowser.h"

#include <wx/app.h>

#include <gdk/gdk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace platform {

namespace {

struct SurfaceFree {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// The engine's task holds the view until the snapshot is answered.
struct PendingSnapshot {
    CaptureOptions largest;
    std::function<void(std::optional<PageSnapshot>)> onTaken;
};

// Counts the source rows that fit into maxHeight once scaled. A page 960 wide and 20000 high with
// width 480 and maxHeight 4000 has scale 0.5 and keeps 8000 rows. A source narrower than
// options.width has scale 1. Both widths must be above zero, because the scale is a divisor.
int KeptRows(int sourceWidth, int sourceHeight, const CaptureOptions& options)
{
    const double scale = static_cast<double>(std::min(options.width, sourceWidth)) / sourceWidth;
    return std::min(sourceHeight, static_cast<int>(std::ceil(options.maxHeight / scale)));
}

std::optional<PageSnapshot> Copied(cairo_surface_t* surface, const CaptureOptions& largest)
{
    // The copy below counts four bytes to a pixel, which holds for this format.
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return std::nullopt;
    // Cairo requires a flush before the pixels are read directly, so that pending drawing has
    // reached them.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    if (width <= 0 || height <= 0)
        return std::nullopt;
    double deviceScale = 1;
    double ignored = 1;
    // The surface counts device pixels: 1920 of them at a device scale of 2 are a document 960 CSS
    // pixels wide.
    cairo_surface_get_device_scale(surface, &deviceScale, &ignored);
    PageSnapshot snapshot{{}, width, KeptRows(width, height, largest), width / deviceScale};
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* const data = cairo_image_surface_get_data(surface);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    snapshot.pixels.resize(row * snapshot.height);
    // The surface's rows may be padded to its stride. Copying them one by one packs them, and
    // EncodeSnapshot relies on that when it gives width * 4 as the stride.
    for (int y = 0; y < snapshot.height; ++y)
        std::memcpy(snapshot.pixels.data() + row * y, data + static_cast<std::size_t>(stride) * y, row);
    return snapshot;
}

void OnSnapshot(GObject* source, GAsyncResult* result, gpointer data)
{
    // Takes back the ownership that SnapshotPage released to the engine's call.
    const std::unique_ptr<PendingSnapshot> pending(static_cast<PendingSnapshot*>(data));
    GError* error = nullptr;
    const std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
        webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error));
    g_clear_error(&error);
    pending->onTaken(surface ? Copied(surface.get(), pending->largest) : std::nullopt);
}

struct OffMainLoop {
    std::function<void()> work;
    std::function<void()> onDone;
};

void RunWork(GTask*, gpointer, gpointer data, GCancellable*)
{
    static_cast<OffMainLoop*>(data)->work();
}

void OnWorkDone(GObject*, GAsyncResult* result, gpointer)
{
    static_cast<OffMainLoop*>(g_task_get_task_data(G_TASK(result)))->onDone();
}

} // namespace

void SnapshotPage(const ICoreWebView2* browser, const CaptureOptions& largest,
                  std::function<void(std::optional<PageSnapshot>)> onTaken)
{
    WebKitWebView* const native = NativeWebViewOf(browser);
    if (!native) {
        // Deferred, so that the callback runs after SnapshotPage has returned, as it does when the
        // engine answers.
        wxTheApp->CallAfter([onTaken = std::move(onTaken)] { onTaken(std::nullopt); });
        return;
    }
    auto pending = std::make_unique<PendingSnapshot>(PendingSnapshot{largest, std::move(onTaken)});
    webkit_web_view_get_snapshot(native, WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 &OnSnapshot, pending.release());
}

std::optional<CapturedPage> EncodeSnapshot(const PageSnapshot& snapshot, const CaptureOptions& options)
{
    if (snapshot.width <= 0 || snapshot.height <= 0)
        return std::nullopt;
    // The options may be smaller than those the snapshot was taken with, so the rows are cut again
    // for this picture.
    const int keptSource = KeptRows(snapshot.width, snapshot.height, options);
    const int width = std::min(options.width, snapshot.width);
    const double scale = static_cast<double>(width) / snapshot.width;
    // The copy is only read: cairo wraps it without taking it over.
    const std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
        cairo_image_surface_create_for_data(const_cast<unsigned char*>(snapshot.pixels.data()), CAIRO_FORMAT_ARGB32,
                                            snapshot.width, keptSource, snapshot.width * 4));
    const GObjectRef<GdkPixbuf> whole = Adopt(
        gdk_pixbuf_get_from_surface(surface.get(), 0, 0, snapshot.width, keptSource));
    if (!whole)
        return std::nullopt;
    // A source 1000 wide with width 480 and maxHeight 4000 keeps 8334 rows, and 8334 * 0.48 rounds
    // to 4000. The lower limit keeps a very wide, flat source from rounding to a height of 0.
    const int height = std::max(1, static_cast<int>(std::lround(keptSource * scale)));
    const GObjectRef<GdkPixbuf> scaled = Adopt(
        gdk_pixbuf_scale_simple(whole.get(), width, height, GDK_INTERP_BILINEAR));
    if (!scaled)
        return std::nullopt;
    gchar* buffer = nullptr;
    gsize size = 0;
    const std::string quality = std::to_string(std::clamp(options.jpegQuality, 0, 100));
    const bool png = options.encoding == CaptureOptions::Encoding::Png;
    GError* error = nullptr;
    const bool saved = png ? gdk_pixbuf_save_to_buffer(scaled.get(), &buffer, &size, "png", &error, nullptr)
                           : gdk_pixbuf_save_to_buffer(scaled.get(), &buffer, &size, "jpeg", &error, "quality",
                                                       quality.c_str(), nullptr);
    g_clear_error(&error);
    const std::unique_ptr<gchar, decltype(&g_free)> owned(buffer, &g_free);
    if (!saved)
        return std::nullopt;
    return CapturedPage{png ? "image/png" : "image/jpeg", std::string(buffer, size), width, height,
                        snapshot.documentWidth};
}

void RunOffMainLoop(std::function<void()> work, std::function<void()> onDone)
{
    // GTask delivers OnWorkDone to the main context of the thread that made the task, so this has
    // to be called on the main loop for onDone to run there.
    GTask* const task = g_task_new(nullptr, nullptr, &OnWorkDone, nullptr);
    g_task_set_task_data(task, std::make_unique<OffMainLoop>(OffMainLoop{std::move(work), std::move(onDone)}).release(),
                         [](gpointer data) { delete static_cast<OffMainLoop*>(data); });
    g_task_run_in_thread(task, &RunWork);
    // The running task holds its own reference until OnWorkDone has returned; the two functions
    // are deleted along with it.
    g_object_unref(task);
}

void CapturePage(const ICoreWebView2* browser, const CaptureOptions& options,
                 std::function<void(std::optional<CapturedPage>)> onCaptured)
{
    SnapshotPage(browser, options, [options, onCaptured = std::move(onCaptured)](auto snapshot) mutable {
        // The worker writes the result and onDone reads it only after the work has ended, so the
        // two share it without a lock. Without a snapshot it stays empty.
        auto page = std::make_shared<std::optional<CapturedPage>>();
        RunOffMainLoop(
            [options, page, snapshot = std::move(snapshot)] {
                if (snapshot)
                    *page = EncodeSnapshot(*snapshot, options);
            },
            [page, onCaptured = std::move(onCaptured)] { onCaptured(std::move(*page)); });
    });
}

} // namespace platform
