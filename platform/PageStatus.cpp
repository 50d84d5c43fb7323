/*
 * Keeps a snapshot of what one WebKit view is doing and calls back when it changes. Each signal
 * handler saves the old snapshot, updates the current one and lets Update compare the two.
 * Watching ends when the view loses its parent or the PageStatus is destroyed.
 */
#include "platform/PageStatus.h"

#include "platform/WebKitBrowser.h"

#include <webkit2/webkit2.h>

#include <cmath>
#include <utility>

namespace platform {

// The signal handlers hold its address as their user data, so it must not be copied or moved;
// PageStatus keeps it on the heap.
struct PageStatus::Watch {
    Watch(WebKitWebView* native, std::function<void()> onChange)
        : view(native ? WEBKIT_WEB_VIEW(g_object_ref(native)) : nullptr), changed(std::move(onChange))
    {
        // Without a native view the activity keeps its defaults and `changed` never runs.
        if (!view)
            return;
        g_signal_connect(view, "notify::uri", G_CALLBACK(&Watch::OnPropertyChanged), this);
        g_signal_connect(view, "notify::is-loading", G_CALLBACK(&Watch::OnPropertyChanged), this);
        g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(&Watch::OnPropertyChanged), this);
        g_signal_connect(view, "mouse-target-changed", G_CALLBACK(&Watch::OnMouseTargetChanged), this);
        // wxWidgets takes the view out of its container as the browser closes.
        g_signal_connect(view, "notify::parent", G_CALLBACK(&Watch::OnParentChanged), this);
        // Fills the first snapshot without calling `changed`.
        Read();
    }

    ~Watch() { Detach(); }

    // Runs on loss of the parent and again from the destructor; the null view makes the second
    // call do nothing.
    void Detach()
    {
        if (!view)
            return;
        g_signal_handlers_disconnect_by_data(view, this);
        g_object_unref(std::exchange(view, nullptr));
    }

    void Read()
    {
        const char* const uri = webkit_web_view_get_uri(view);
        activity.address = uri ? uri : "";
        activity.loading = webkit_web_view_is_loading(view);
        // Rounded to whole percent: 0.426 becomes 43. It is 0 whenever no load runs.
        activity.progressPercent = activity.loading ? static_cast<int>(std::lround(
                                                          webkit_web_view_get_estimated_load_progress(view) * 100))
                                                    : 0;
    }

    void Update(const PageActivity& before)
    {
        // Progress going from 0.421 to 0.424 stays at 42 and causes no call.
        if (activity != before)
            changed();
    }

    static void OnPropertyChanged(WebKitWebView* /*view*/, GParamSpec* /*property*/, gpointer self)
    {
        auto& watch = *static_cast<Watch*>(self);
        const PageActivity before = watch.activity;
        watch.Read();
        watch.Update(before);
    }

    static void OnMouseTargetChanged(WebKitWebView* /*view*/, WebKitHitTestResult* hit, guint /*modifiers*/,
                                     gpointer self)
    {
        auto& watch = *static_cast<Watch*>(self);
        const PageActivity before = watch.activity;
        const char* const link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit)
                                                                             : nullptr;
        watch.activity.linkUnderPointer = link ? link : "";
        watch.Update(before);
    }

    static void OnParentChanged(GtkWidget* widget, GParamSpec* /*property*/, gpointer self)
    {
        // A move into another container keeps the watch. After detaching, the last activity
        // remains readable.
        if (!gtk_widget_get_parent(widget))
            static_cast<Watch*>(self)->Detach();
    }

    WebKitWebView* view; // a reference of our own; null once the browser's view is gone
    std::function<void()> changed;
    PageActivity activity;
};

PageStatus::PageStatus(const ICoreWebView2* browser, std::function<void()> changed)
    : m_watch(std::make_unique<Watch>(NativeWebViewOf(browser), std::move(changed)))
{
}

PageStatus::~PageStatus() = default;

const PageActivity& PageStatus::Activity() const
{
    return m_watch->activity;
}

} // namespace platform
