#include "platform/PageCapture.h"

#include "platform/WebKitBrowser.h"

#include <wx/app.h>

#include <gdk/gdk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform {

namespace {

template <class T>
using GObjectRef = std::unique_ptr<T, decltype(&g_object_unref)>;

struct SurfaceFree {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

struct PendingCapture {
    GObjectRef<WebKitWebView> view;
    CaptureOptions options;
    std::function<void(std::optional<CapturedPage>)> onCaptured;
};

std::optional<CapturedPage> Encoded(cairo_surface_t* surface, const CaptureOptions& options)
{
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return std::nullopt;
    const int sourceWidth = cairo_image_surface_get_width(surface);
    const int sourceHeight = cairo_image_surface_get_height(surface);
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return std::nullopt;
    double deviceScale = 1;
    double ignored = 1;
    cairo_surface_get_device_scale(surface, &deviceScale, &ignored);
    const int width = std::min(options.width, sourceWidth);
    const double scale = static_cast<double>(width) / sourceWidth;
    // Only the part that stays in the picture is converted.
    const int keptSource = std::min(sourceHeight, static_cast<int>(std::ceil(options.maxHeight / scale)));
    const GObjectRef<GdkPixbuf> whole(gdk_pixbuf_get_from_surface(surface, 0, 0, sourceWidth, keptSource),
                                      &g_object_unref);
    if (!whole)
        return std::nullopt;
    const int height = std::max(1, static_cast<int>(std::lround(keptSource * scale)));
    const GObjectRef<GdkPixbuf> scaled(gdk_pixbuf_scale_simple(whole.get(), width, height, GDK_INTERP_BILINEAR),
                                       &g_object_unref);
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
                        sourceWidth / deviceScale};
}

void OnSnapshot(GObject* source, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<PendingCapture> capture(static_cast<PendingCapture*>(data));
    GError* error = nullptr;
    const std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
        webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error));
    g_clear_error(&error);
    std::optional<CapturedPage> page = surface ? Encoded(surface.get(), capture->options) : std::nullopt;
    wxTheApp->CallAfter([onCaptured = std::move(capture->onCaptured), page = std::move(page)]() mutable {
        onCaptured(std::move(page));
    });
}

} // namespace

void CapturePage(const ICoreWebView2* browser, const CaptureOptions& options,
                 std::function<void(std::optional<CapturedPage>)> onCaptured)
{
    WebKitWebView* const native = NativeWebViewOf(browser);
    if (!native) {
        wxTheApp->CallAfter([onCaptured = std::move(onCaptured)] { onCaptured(std::nullopt); });
        return;
    }
    auto capture = std::make_unique<PendingCapture>(
        PendingCapture{GObjectRef<WebKitWebView>(static_cast<WebKitWebView*>(g_object_ref(native)), &g_object_unref),
                       options, std::move(onCaptured)});
    webkit_web_view_get_snapshot(native, WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 &OnSnapshot, capture.release());
}

} // namespace platform
