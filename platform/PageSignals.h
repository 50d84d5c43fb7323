// WebKit's signals about a page that the browser layer passes on as
// navigation events besides loads: user input in the page, typing into its
// fields, who began a navigation (from the navigation policy decision, which
// is never held up), address changes without a load (history routes,
// fragment moves) and how far through the history a step went.
//
// A move within the document is told from a load by what happened, never by
// when: the order and spacing of `notify::uri` and `load-changed` tell
// nothing on a busy machine. A script of the layer's own world starts with
// every document and remembers the address it was loaded at; it reports an
// address of that same document that differs from the last one it reported,
// on `popstate`, `hashchange` and the page's own history calls (which a
// wrapper in the page's world answers with an event, and nothing else). A load
// makes a new document whose script starts afresh at its own address, so a
// load can never be reported as a move, nor a move as a load: a move makes
// no document and starts no load. A report is passed on once the view shows
// its address and not after a load has committed, so that a move overtaken
// by a load is not told after it.
//
// The same script reads what each document says of its counterparts once it
// is parsed (its alternate links and the links that may switch language),
// joined with the alternates of the Link header its response came with.
#pragma once

#include "platform/WebView2.h"
#include "site/Counterpart.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitBackForwardListItem WebKitBackForwardListItem;
typedef struct _WebKitUserScript WebKitUserScript;

namespace platform {

class PageSignals {
public:
    using Sink = std::function<void(NavigationEvent)>;

    // Connects to `view` until Disconnect or destruction; its documents get
    // the layer's script from their next load on.
    PageSignals(WebKitWebView* view, Sink sink);
    ~PageSignals();
    PageSignals(const PageSignals&) = delete;
    PageSignals& operator=(const PageSignals&) = delete;

    void Disconnect();
    // Who began the main-frame load that is starting now, and the address it
    // was decided for; the page, and no address, when no decision was seen
    // for it.
    struct Decision {
        site::NavigationCause cause = site::NavigationCause::Page;
        std::string uri;
        std::optional<std::chrono::steady_clock::time_point> at;
        // A step through the history: to the nearest entry showing `uri`.
        int historyOffset = 0;
        // The request sends data: a form posted.
        bool sendsData = false;
    };
    Decision TakeDecision();
    // A navigation the user began that a later decision replaced before it
    // started a load: a request made through the layer as the user clicked
    // takes its place in the browser and leaves no other trace of it.
    std::optional<Decision> TakeReplacedUserDecision();
    // A load of the main frame committed: how many steps through the history
    // it went (0 when it was no step), and the history as it stands counts
    // as seen.
    int Committed();

private:
    // The history as it stands counts as seen.
    void NoteHistory();
    // The alternates of the Link header of the response just committed.
    void NoteLinkHeader();
    void ReportRead(const std::string& href, site::CounterpartFacts facts);
    void ReportMove(const std::string& href);
    // Where the current entry lies in the history last seen: steps from the
    // entry current then, or nothing when it is a new entry.
    std::optional<int> StepsToCurrentEntry() const;
    // Steps from the current entry to the nearest one showing `uri` in the
    // history last seen, the one behind first; 0 when there is none.
    int StepsToNearestEntry(const char* uri) const;

    static int OnDecidePolicy(WebKitWebView* view, void* decision, int type, void* self);
    static int OnInput(void* widget, void* event, void* self);
    static void OnUriChanged(WebKitWebView* view, void* property, void* self);
    static void OnScriptMessage(void* manager, void* message, void* self);

    WebKitWebView* m_view;
    Sink m_sink;
    Decision m_decision;
    std::optional<Decision> m_replacedUserDecision;
    // A move the document reported before the view showed its address.
    std::optional<std::string> m_movedTo;
    // The history entries when it was last seen, each held so that
    // none is mistaken for a later one at the same place in memory.
    std::vector<std::shared_ptr<WebKitBackForwardListItem>> m_history;
    std::size_t m_currentIndex = 0;
    std::string m_committedUri;
    std::vector<site::PageAlternate> m_linkAlternates;
    std::unique_ptr<WebKitUserScript, void (*)(WebKitUserScript*)> m_historyCalls;
    std::unique_ptr<WebKitUserScript, void (*)(WebKitUserScript*)> m_script;
};

} // namespace platform
