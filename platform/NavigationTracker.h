// Turns WebKit's load events into one completion per top-level navigation.
//
// WebKit runs one load at a time: started, then finished, with a failure
// reported just before the finish when it fails. A load replaced before it
// started usually reports nothing, but on a busy machine it may still start
// and then be cancelled; a running one that is replaced reports a
// cancellation and a finish, both before the next load starts. Loads the layer
// makes itself (the blank first page, error pages) are no navigations: requests
// made while an error page loads wait until it is done, so that its events are
// never taken for the request's. The blank first page needs no waiting for:
// WebKit runs it to its end before any load asked for after it.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class NavigationTracker {
public:
    using Completion = std::function<void(bool isSuccess)>;

    explicit NavigationTracker(Completion complete);

    // The layer starts a load of its own.
    void OwnLoadRequested();
    // The engine's view loads its blank first page.
    void FirstPageRequested();
    // A navigation asked for through the layer, to `uri` when it is known
    // (empty for a step back or forward, a reload); `start` hands it to the
    // engine, at once or when the layer's own load is done. Returns the
    // address of the request it replaced before that began a load, if known.
    std::optional<std::string> Requested(std::string uri, std::function<void()> start);

    enum class Start {
        OwnLoad,    // the layer's own load
        Requested,  // the navigation asked for through the layer
        ByPage,     // started by the page itself: a link, a form, a script
        Superseded, // a request replaced before it started, starting after all: it ends unreported
    };
    // `decidedUri` is where the engine decided the load goes, empty when it
    // did not say.
    Start Started(std::string_view decidedUri = {});
    // The main frame committed: true when the page is the navigation's own.
    // A load superseded before it can commit nothing after it, so the ends
    // of such loads are no longer waited for: they may never come.
    bool Committed();
    // Returns true when the failure ended a navigation and the user should be
    // shown why; `quiet` failures (cancellations) never show a page.
    bool Failed(bool quiet);
    // `httpStatus` is the main resource's response status, 0 when it has none.
    // Returns true when the finish ended a navigation with an error status
    // (400 and up), of which the user should be shown why.
    bool Finished(int httpStatus);
    // The engine is no longer loading anything.
    void Idle();
    void ProcessTerminated();

private:
    // Returns the address of a request replaced before it began a load.
    std::optional<std::string> Supersede();

    struct Navigation {
        std::string uri;
        bool started = false;
    };
    // A load of a request replaced before it started can only start before
    // the loads asked for after it; a few are enough.
    static constexpr std::size_t kUnstartedKept = 8;
    enum class OwnLoad { None, Requested, Running };

    Completion m_complete;
    // The navigation whose completion is still owed.
    std::optional<Navigation> m_navigation;
    OwnLoad m_ownLoad = OwnLoad::None;
    // Whether requests wait for the own load.
    bool m_ownLoadHolds = false;
    // Loads already accounted for whose finish is still to come.
    int m_staleLoads = 0;
    // Addresses of requests replaced before they started, oldest first.
    std::deque<std::string> m_unstarted;
    std::function<void()> m_held;
};

// Whether navigating from `current` to `target` only moves to another part of
// the same page (a different fragment), which loads nothing.
bool IsMoveWithinPage(std::string_view current, std::string_view target);

// Whether `uri` names a port that web engines never connect to (the "bad
// ports" of the Fetch standard); such a load ends on a blank page instead.
bool IsBlockedPort(std::string_view uri);

} // namespace platform
