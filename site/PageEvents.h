// What a browser tells of its page, in the words of the rules: how a load
// failed, who began a navigation, and its other events. The browser layer
// reports in these words, so that they are written once.
#pragma once

#include "site/Counterpart.h"

#include <chrono>
#include <optional>
#include <string>

namespace site {

using FollowClock = std::chrono::steady_clock;

// Why a page did not load, as the user is told it.
enum class LoadFailure {
    Unknown,
    ConnectionRefused,
    HostNameNotResolved,
    CertificateIsInvalid,
    // The engine does not connect to this port at all.
    BlockedPort,
    TimedOut,
    Disconnected,
    ServerUnreachable,
    // The server answered with an error status (400 and up).
    HttpError,
    PageProcessEnded,
    // A blank page was shown in place of the one asked for.
    NothingShown,
};

// Who began a navigation.
enum class NavigationCause {
    Program, // asked for through the browser layer: following, or the program's own commands
    User,    // a link, a form, or any navigation after user input in that view
    Page,    // the page by itself: a script, a refresh
};

// What a view's browser reported besides the end of a navigation.
struct ViewEvent {
    enum class Kind {
        UserInput,    // a click or a key in the page
        Starting,     // a load begins: `url` is where it goes, `historyOffset` when it is known as a step
        Redirected,   // the server sent the load on before answering: `url` is where it goes now
        Committed,    // its main response arrived: `url` after redirects, `httpStatus`, `historyOffset`
        SameDocument, // the address changed without a load: `url`, `addsHistoryEntry`, `historyOffset`
        InputTyped,   // the user changed a field of the page shown and has not sent it
        PageRead,     // the document that committed at `url` says this of its counterparts: `facts`
        Dropped,      // a navigation asked for to `url` was replaced by another before its load began
    };
    Kind kind = Kind::Starting;
    std::u16string url;
    NavigationCause cause = NavigationCause::Program;
    int httpStatus = 0;
    bool addsHistoryEntry = false;
    // For a step through the history (Back, Forward, the page's history.go):
    // how many entries it went, negative going back; 0 for anything else.
    int historyOffset = 0;
    // A start: when the browser decided on it; a move within the document:
    // when the browser saw it; when it says.
    std::optional<FollowClock::time_point> decidedAt;
    // A start: its request sends data (a form posted), which a counterpart
    // cannot send again.
    bool sendsData = false;
    CounterpartFacts facts;
};

} // namespace site
