/*
 * Turns what the views' browsers report into calls on the following engine, and carries out the
 * commands the engine returns. Browser events and user commands are dropped unless the view stands
 * for its edition. For a view that does, a Pair is built for that one call, its context goes to
 * the engine, and Pair::Run sends the resulting commands to the views in order. Only PairingState
 * lasts between calls.
 */
#include "site/NavigationMirror.h"

#include <functional>

namespace site {

namespace {

// The view's address serves as its id, so an id means something only while the view lives. A later
// view may get the same address, so a closed one has to be dropped through ForgetView.
ViewId IdOf(const MirrorView& view)
{
    return reinterpret_cast<ViewId>(&view);
}

// A view and its counterpart as the engine sees them; the engine's commands
// name the counterpart.
class Pair {
public:
    // Reads the switch and the clock once, so one call to the engine sees a single instant. The
    // context points at the pins in `state`, so a Pair must not outlive it.
    Pair(const PairingState& state, const SiteTable& table, const ViewDirectory& views, const MirrorView& view)
        : m_view(view),
          m_counterpart(FindCounterpartView(views, view.Region())), m_context{.table = table,
                                                                              .view = {IdOf(view), view.Region()},
                                                                              .mirrorEnabled = state.m_bMirrorEnabled,
                                                                              .now = FollowClock::now(),
                                                                              .pinned = &state.m_pinned}
    {
        // A counterpart without a browser stays out of the context, and Run then sends it nothing.
        if (m_counterpart && m_counterpart->HasBrowser())
            m_context.counterpart = PairView{IdOf(*m_counterpart), m_counterpart->Region()};
    }

    const FollowContext& Context() const { return m_context; }

    void Run(const FollowCommands& commands, const ViewDirectory& views) const
    {
        for (const FollowCommand& command : commands) {
            if (const auto* navigate = std::get_if<NavigateView>(&command)) {
                // An id other than this view's own is taken to mean the counterpart.
                if (navigate->view == m_context.view.id) {
                    if (m_view.HasBrowser())
                        m_view.Navigate(navigate->url);
                    // Reported even when the view had no browser to navigate.
                    views.ReportCounterpart(m_view.Region(), navigate->source);
                } else if (m_context.counterpart) {
                    // A step through the counterpart's own history is tried first; a new
                    // navigation is made only when that step is not possible.
                    if (!StepsThroughHistory(navigate->historyOffset, navigate->url))
                        m_counterpart->Navigate(navigate->url);
                    views.ReportCounterpart(m_counterpart->Region(), navigate->source);
                }
            } else if (const auto* move = std::get_if<MoveWithinDocument>(&command)) {
                if (m_context.counterpart && !StepsThroughHistory(move->historyOffset, move->url))
                    m_counterpart->MoveWithinDocument(move->url, move->addsEntry);
            } else if (const auto* later = std::get_if<CallBackLater>(&command)) {
                views.CallBackLater(later->delay);
            } else {
                // Takes whatever command type is left. A further alternative without its own
                // branch would make std::get throw here.
                views.ReportFollowing(std::get<FollowingNotice>(command));
            }
        }
    }

private:
    bool StepsThroughHistory(int offset, std::u16string_view url) const
    {
        // An offset of 0 is no history step and ends the test early. Callers check the context's
        // counterpart first, which guarantees that m_counterpart is not null.
        return offset != 0 && m_counterpart->GoThroughHistoryTo(offset, url);
    }

    const MirrorView& m_view;
    MirrorView* const m_counterpart;
    FollowContext m_context;
};

} // namespace

MirrorView* FindCounterpartView(const ViewDirectory& views, SiteRegion region)
{
    return views.ViewOf(region == RegionKr ? RegionUs : RegionKr);
}

void MirrorNavigation(PairingState& state, const SiteTable& table, const ViewDirectory& views, const MirrorView& view,
                      const NavigationOutcome& outcome)
{
    if (!IsPaired(views, view))
        return;
    const Pair pair(state, table, views, view);
    pair.Run(state.m_engine.NavigationCompleted(pair.Context(), outcome), views);
}

void FollowNavigationEvent(PairingState& state, const SiteTable& table, const ViewDirectory& views,
                           const MirrorView& view, const ViewEvent& event)
{
    if (!IsPaired(views, view))
        return;
    const Pair pair(state, table, views, view);
    FollowingEngine& engine = state.m_engine;
    using Kind = ViewEvent::Kind;
    // There is no default branch, so a Kind added without a case would be ignored.
    switch (event.kind) {
    case Kind::UserInput:
        return pair.Run(engine.UserInput(pair.Context()), views);
    case Kind::Starting:
        return pair.Run(
            engine.NavigationStarted(
                pair.Context(), event.url, event.cause,
                {.decidedAt = event.decidedAt, .historyOffset = event.historyOffset, .sendsData = event.sendsData}),
            views);
    case Kind::Redirected:
        return pair.Run(engine.NavigationRedirected(pair.Context(), event.url), views);
    case Kind::Committed:
        return pair.Run(engine.NavigationCommitted(pair.Context(), event.url, event.httpStatus, event.historyOffset),
                        views);
    case Kind::SameDocument:
        return pair.Run(engine.SameDocumentNavigation(pair.Context(), event.url, event.addsHistoryEntry,
                                                      event.historyOffset, event.decidedAt),
                        views);
    case Kind::InputTyped:
        return pair.Run(engine.InputTyped(pair.Context()), views);
    case Kind::PageRead:
        return pair.Run(engine.PageRead(pair.Context(), event.url, event.facts), views);
    case Kind::Dropped:
        // Yields no commands: the engine only takes note that the navigation will not begin.
        return engine.NavigationDropped(pair.Context(), event.url);
    }
}

void UserCommandIn(PairingState& state, const SiteTable& table, const ViewDirectory& views, const MirrorView& view)
{
    if (!IsPaired(views, view))
        return;
    const Pair pair(state, table, views, view);
    // A program command counts as user input in that view, just as a click in its page does.
    pair.Run(state.m_engine.UserInput(pair.Context()), views);
}

void SetFollowing(PairingState& state, const SiteTable& table, const ViewDirectory& views, bool on,
                  const MirrorView* active)
{
    // From a further tab, the tab of its edition that follows takes its place.
    const MirrorView* const paired = active ? views.ViewOf(active->Region()) : nullptr;
    // With no active view, or none standing for its edition, the switch is still set, but there is
    // no context to bring a counterpart along with.
    if (!paired) {
        state.m_engine.SetFollowing(on, std::nullopt);
        return;
    }
    const Pair pair(state, table, views, *paired);
    pair.Run(state.m_engine.SetFollowing(on, pair.Context()), views);
}

void ForgetView(PairingState& state, const MirrorView& view)
{
    // Has no IsPaired test, so the engine also forgets a view that no longer stands for its
    // edition.
    state.m_engine.ViewClosed(IdOf(view));
}

void OweFirstPage(PairingState& state, const MirrorView& view)
{
    state.m_engine.OweFirstPage({IdOf(view), view.Region()});
}

bool IsPaired(const ViewDirectory& views, const MirrorView& view)
{
    // Compares identity, not edition. An edition without a view gives nullptr, which never equals
    // `&view`.
    return views.ViewOf(view.Region()) == &view;
}

bool LoadsFollowedPage(const PairingState& state, const MirrorView& view)
{
    const FollowingEngine::Duty duty = state.m_engine.DutyOf(IdOf(view));
    // Covers both stages: the navigation still owed and the one already loading.
    return duty == FollowingEngine::Duty::OwesNavigation || duty == FollowingEngine::Duty::LoadsOwedNavigation;
}

void FollowHeldMoves(PairingState& state, const SiteTable& table, const ViewDirectory& views)
{
    for (const SiteRegion edition : {RegionKr, RegionUs}) {
        if (const MirrorView* view = views.ViewOf(edition)) {
            // Built anew for each edition, so the second turn sees the state left by the commands
            // of the first.
            const Pair pair(state, table, views, *view);
            pair.Run(state.m_engine.FollowHeldMoves(pair.Context()), views);
        }
    }
}

} // namespace site
