// WebKit's signals about a page that the browser layer passes on as
// navigation events besides loads: user input in the page, who began a
// navigation (from the navigation policy decision, which is never held up),
// and address changes without a load (history routes, fragment moves).
#pragma once

#include "platform/WebView2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitBackForwardListItem WebKitBackForwardListItem;

namespace platform {

class PageSignals {
public:
    using Sink = std::function<void(NavigationEvent)>;

    // Connects to `view` until Disconnect or destruction.
    PageSignals(WebKitWebView* view, Sink sink);
    ~PageSignals();
    PageSignals(const PageSignals&) = delete;
    PageSignals& operator=(const PageSignals&) = delete;

    void Disconnect();
    // Who began the main-frame load that is starting now; the page when no
    // decision was seen for it.
    NavigationEvent::Initiator TakeInitiator();
    // The address shown now counts as reported, as a load reports it.
    void NoteAddress();
    // A load of the main frame began or ended: its address changes are its own.
    void LoadStarted();
    void LoadEnded();
    // The engine says it loads nothing any more.
    void LoadingStopped();
    // The layer moved the page to `uri` within its document: reported at
    // once, as the engine may tell of it late or not at all.
    void MovedWithinDocument(const std::string& uri);

private:
    void ReportLater();
    // Reports the address as a move within the document, unless a load began
    // since `loadsBefore` loads had.
    void ReportMove(std::uint64_t loadsBefore);

    static int OnDecidePolicy(WebKitWebView* view, void* decision, int type, void* self);
    static int OnInput(void* widget, void* event, void* self);
    static void OnUriChanged(WebKitWebView* view, void* property, void* self);

    WebKitWebView* m_view;
    Sink m_sink;
    NavigationEvent::Initiator m_initiator = NavigationEvent::Initiator::Page;
    std::string m_address;
    std::uint64_t m_loads = 0;
    bool m_loadRunning = false;
    // The address changed while the engine said it was loading, when `m_loads`
    // was this many: a move, unless a load starts before it is done.
    std::optional<std::uint64_t> m_changedWhileLoading;
    // Held weakly by the checks that run later.
    std::shared_ptr<PageSignals*> m_self = std::make_shared<PageSignals*>(this);
    // The history entry shown with that address, and the one after it.
    WebKitBackForwardListItem* m_currentItem = nullptr;
    WebKitBackForwardListItem* m_forwardItem = nullptr;
};

} // namespace platform
