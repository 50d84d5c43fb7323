// Following: keeps the two editions on corresponding pages. The browsers'
// events come in, with the view that raised them and its counterpart; what
// the views are to do comes out as commands. Nothing here calls a view.
//
// A navigation of a view's own (the user's, or its page's) that commits on a
// page of its edition sends the counterpart to the same page of the other
// edition. The counterpart then owes that navigation: its own events up to
// its completion (after redirects, or its failure, or its being superseded)
// are absorbed and never followed back. A move within a document (a fragment,
// a history route) is followed the same way. Navigations a page starts by
// itself are followed only a few times in a short window.
#pragma once

#include "site/Counterpart.h"
#include "site/FollowingNotice.h"
#include "site/PageEvents.h"
#include "site/SiteTable.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace site {

using ViewId = std::uintptr_t;

struct PairView {
    ViewId id = 0;
    SiteRegion region = RegionKr;
};

// The view that raised an event, the view FindCounterpartView gives for it
// (none when it is missing or has no browser yet), and whether following is
// switched on yet (from 3 s after start).
struct FollowContext {
    const SiteTable& table;
    PairView view;
    std::optional<PairView> counterpart;
    bool mirrorEnabled = false;
    FollowClock::time_point now;
    // The pairs the user pinned; none when null.
    const PinnedPairs* pinned = nullptr;
};

// With a `historyOffset`, the view steps that far through its own history
// when the entry there shows `url`, and is sent there only when it does not.
struct NavigateView {
    ViewId view;
    std::u16string url;
    int historyOffset = 0;
    // Where following found `url` as the counterpart of the page followed.
    CounterpartSource source = CounterpartSource::RootSwap;
    friend bool operator==(const NavigateView&, const NavigateView&) = default;
};

// A move inside the document the view shows: to another fragment, or to a
// history route of the page's own (a new entry or the current one replaced).
struct MoveWithinDocument {
    ViewId view;
    std::u16string url;
    bool addsEntry;
    int historyOffset = 0;
    friend bool operator==(const MoveWithinDocument&, const MoveWithinDocument&) = default;
};

// The engine holds back a move and is to be asked again after `delay`
// (FollowHeldMoves).
struct CallBackLater {
    FollowClock::duration delay;
    friend bool operator==(const CallBackLater&, const CallBackLater&) = default;
};

using FollowCommand = std::variant<NavigateView, MoveWithinDocument, FollowingNotice, CallBackLater>;
using FollowCommands = std::vector<FollowCommand>;

enum class CompletionKind { Succeeded, Failed, Superseded };

struct NavigationOutcome {
    CompletionKind kind = CompletionKind::Succeeded;
    int httpStatus = 0;
    std::u16string error;
    LoadFailure cause = LoadFailure::Unknown;
};

// What the browser knows of a load as it starts.
struct LoadStart {
    // When the navigation was decided (for the user's, when the user
    // acted), when the browser says: two views report their starts in
    // any order, so that which was begun later is told by this.
    std::optional<FollowClock::time_point> decidedAt;
    // A step through the history, when the browser was asked for one.
    int historyOffset = 0;
    // The request sends data (a form posted).
    bool sendsData = false;
};

class FollowingEngine {
public:
    // Navigations that pages start by themselves, each within this time of
    // the one before, are followed at most this many times in a row; one more
    // stops the chain until the next user action.
    static constexpr auto kLoopWindow = std::chrono::seconds(5);
    static constexpr std::size_t kLoopLimit = 3;
    // A page that keeps moving within its own document by itself (a
    // scroll-spy, a carousel) is followed at most this often, to its latest
    // address.
    static constexpr auto kOwnMoveInterval = std::chrono::seconds(1);

    // What a view is doing as far as following is concerned.
    enum class Duty {
        Free,                // its navigations are its own
        OwesNavigation,      // was sent to a page; that navigation has not started yet
        LoadsOwedNavigation, // is loading the page it was sent to
        ShowsOwedPage,       // shows the page it was sent to, until that finishes loading
        OwesMove,            // was moved within its document, until the move shows
    };

    // The user clicked or typed in the view, or gave one of the program's
    // commands there.
    FollowCommands UserInput(const FollowContext& context);
    // The user's navigations are followed as they start, so that both
    // editions load at once, and again as they commit if a redirect took
    // them elsewhere; a page's own, and a form that sends data, once they
    // commit.
    FollowCommands NavigationStarted(const FollowContext& context, std::u16string_view url, NavigationCause cause,
                                     const LoadStart& start = {});
    // The main response arrived: the final URL after redirects and its status.
    // `historyOffset` is the step through the history it made (-1 Back, +1
    // Forward), 0 for anything else.
    // A load followed as it started was sent on to `url` before its answer:
    // the counterpart is sent there at once rather than after its commit.
    FollowCommands NavigationRedirected(const FollowContext& context, std::u16string_view url);
    FollowCommands NavigationCommitted(const FollowContext& context, std::u16string_view url, int httpStatus,
                                       int historyOffset = 0);
    FollowCommands NavigationCompleted(const FollowContext& context, const NavigationOutcome& outcome);
    // The page that committed at `url` was read: when what it says of its
    // counterpart differs from where the counterpart was sent, the
    // counterpart is sent there, and pages at `url` are followed there from
    // now on.
    FollowCommands PageRead(const FollowContext& context, std::u16string_view url, const CounterpartFacts& facts);
    // A navigation the view was asked for, to `url`, was replaced by another
    // request before its load began: if it was the one owed, it never comes.
    void NavigationDropped(const FollowContext& context, std::u16string_view url);
    // pushState, replaceState, popstate or a fragment move: the URL changed
    // without a load.
    // `movedAt` is when the browser saw the move, when it says.
    FollowCommands SameDocumentNavigation(const FollowContext& context, std::u16string_view url, bool addsEntry,
                                          int historyOffset = 0,
                                          std::optional<FollowClock::time_point> movedAt = std::nullopt);
    // The user typed into the page shown and has not sent it: following
    // leaves that page alone until it is gone.
    FollowCommands InputTyped(const FollowContext& context);
    // After a CallBackLater: follows the latest address of the view's page
    // that moved by itself, when it is due.
    FollowCommands FollowHeldMoves(const FollowContext& context);
    void ViewClosed(ViewId view);

    // Off, nothing is followed and each page that would have been says so.
    // Turned on, the counterpart of `active` (its context) is brought to the
    // active view's page once.
    FollowCommands SetFollowing(bool on, const std::optional<FollowContext>& active);
    bool IsFollowing() const { return m_switchedOn; }

    // The view is about to open the page it opens on by itself (its home, or
    // a page it reopens or restores): that navigation is owed, followed by
    // nobody.
    void OweFirstPage(const PairView& view);

    // No view owes a navigation or a move.
    bool OwesNothing() const;
    Duty DutyOf(ViewId view) const;
    // The view's page holds typed text that following leaves alone.
    bool KeepsTypedPage(ViewId view) const;
    // The loop guard stopped a chain and no user action came since.
    bool IsChainStopped() const { return m_chainStopped; }
    // Pages read are remembered for this many pages.
    static constexpr std::size_t kLearnedLimit = 256;

private:
    // When something was begun, for telling which of two came later: when it
    // was decided, and, between two decided at once, which was heard of first.
    struct ActionOrder {
        FollowClock::time_point decidedAt{};
        std::uint64_t heard = 0;
        friend auto operator<=>(const ActionOrder&, const ActionOrder&) = default;
    };

    struct Record {
        ViewId id;
        SiteRegion region;
        // The page shown: as committed, or as moved to within its document;
        // and the address its document was loaded from.
        std::u16string url;
        std::u16string documentUrl;
        Duty duty = Duty::Free;
        std::u16string owedUrl;
        // What the view that the owed navigation follows did, and when.
        ActionOrder owedFor;
        // Owes the page it opened on: any navigation the layer was asked for.
        bool firstPage = false;
        // A navigation of its own is under way (Free only), and its page shows.
        bool loading = false;
        bool committed = false;
        NavigationCause cause = NavigationCause::Program;
        std::u16string startedUrl;
        ActionOrder startedAt;
        // The counterpart was sent as this load started, to the translation
        // of `startedUrl`.
        bool followedAtStart = false;
        // Its page went on by itself while the counterpart's user page was on
        // its way, and is followed once that has come.
        bool waitsForCounterpartPage = false;
        // Navigations following sent here before the owed one that have not
        // started yet.
        std::vector<std::u16string> supersededOwedUrls;
        // The owed load is to end on this page (the first view's after a
        // redirect, or the counterpart its page named); sent there at its
        // commit if it does not, as the counterpart found by `expectedSource`.
        std::optional<std::u16string> expectedAtCommit;
        CounterpartSource expectedSource = CounterpartSource::RootSwap;
        // The document of a navigation of its own committed here, whose page
        // names its counterpart once it is read; empty for a page it was sent to.
        std::u16string ownDocument;
        // Where the counterpart was last sent for this view's load.
        std::u16string counterpartSentTo;
        // Where the server sent the owed load on before its answer.
        std::optional<std::u16string> owedRedirectedTo;
        // When the user last began a navigation or a move here.
        ActionOrder userActedAt;
        bool userInput = false;
        // The user's navigation began while the view owed this one, which
        // may still take its place in the browser, even after the user's
        // page has come: until the view's next load starts.
        std::optional<std::u16string> overtakenBy;
        // The owed navigation brings back the user's own page.
        bool restoresUserPage = false;
        // The page shown holds text the user typed and has not sent.
        bool typedWork = false;
        // Moves the page made by itself that are yet to be followed, and when
        // the last one was.
        std::optional<bool> heldMoveAddsEntry;
        FollowClock::time_point ownMoveFollowedAt{};
    };

    // What a view did that its counterpart is to follow.
    struct Followed {
        std::u16string_view url;
        NavigationCause cause = NavigationCause::User;
        // Set for a move within the document: whether it added an entry.
        std::optional<bool> sameDocumentAddsEntry;
        int historyOffset = 0;
        // The user asked for the counterpart to come along, typed work or not.
        bool overridesTypedWork = false;
        // Where a load followed as it started ended after redirects.
        bool correctsStart = false;
        // The page was read and named its counterpart.
        bool pageRead = false;
    };

    // The counterpart of a page, in the other edition, and where it came from.
    struct Target {
        std::u16string url;
        CounterpartSource source = CounterpartSource::RootSwap;
    };
    // What a page read said its counterpart is, kept for the next time.
    struct LearnedPair {
        SiteRegion region;
        std::u16string page;
        Target counterpart;
    };

    Record* FindRecord(ViewId view);
    Record& RecordOf(const PairView& view);
    void Follow(const FollowContext& context, Record& from, const Followed& followed, FollowCommands& out);
    void FollowHeldPage(const FollowContext& context, FollowCommands& out);
    void FollowOwnMove(const FollowContext& context, Record& view, bool addsEntry, FollowCommands& out);
    bool LoopGuardAllows(const FollowContext& context, SiteRegion counterpartRegion, FollowCommands& out);
    void UserActed();
    // A pinned pair, a page read before, or the root swap; the page's fragment kept.
    Target CounterpartOf(const FollowContext& context, std::u16string_view url, SiteRegion fromRegion) const;
    ActionOrder Begun(FollowClock::time_point decidedAt) { return {decidedAt, ++m_lastHeard}; }

    // A deque, so that a record stays where it is while another is added.
    std::deque<Record> m_records;
    // The user's switch of following.
    bool m_switchedOn = true;
    std::uint64_t m_lastHeard = 0;
    bool m_chainStopped = false;
    // The pages read that name a counterpart other than the root swap, the
    // latest last.
    std::deque<LearnedPair> m_learned;
    // The page-started navigations followed in a row, and when the last was.
    std::size_t m_pageFollows = 0;
    FollowClock::time_point m_lastPageFollow{};
};

} // namespace site
