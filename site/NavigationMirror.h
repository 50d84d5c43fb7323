// Keeps the two editions on corresponding pages: the pairing state of the
// run, and the entry points through which the views' browsers feed the
// following engine and through which its commands reach the views.
#pragma once

#include "site/FollowingEngine.h"
#include "site/FollowingNotice.h"
#include "site/PageEvents.h"
#include "site/SiteTable.h"

#include <optional>
#include <string>
#include <string_view>

namespace site {

// What following needs of a view: its edition, whether its browser exists
// (not before that, nor when creating it failed), the address it shows, and
// sending it to a page, within the document or through its history.
class MirrorView {
public:
    virtual SiteRegion Region() const = 0;
    virtual bool HasBrowser() const = 0;
    // The address its browser shows; empty without a browser.
    virtual std::u16string CurrentUrl() const = 0;
    virtual void Navigate(std::u16string_view url) const = 0;
    // To another fragment, or to a history route of the page's own, with a
    // new history entry or in place of the current one.
    virtual void MoveWithinDocument(std::u16string_view url, bool addsEntry) = 0;
    // Steps `offset` entries through its own history when the entry there
    // shows `url`, as Back and Forward would; false, doing nothing, when it
    // does not.
    virtual bool GoThroughHistoryTo(int offset, std::u16string_view url) = 0;

protected:
    ~MirrorView() = default;
};

// The views following works on, by edition (the program's ViewPair), and
// where the user is told that an edition did not follow.
class ViewDirectory {
public:
    // The view that stands for `edition`; nullptr while there is none.
    virtual MirrorView* ViewOf(SiteRegion edition) const = 0;
    virtual void ReportFollowing(const FollowingNotice& /*notice*/) const {}
    // FollowHeldMoves is to be called after `delay`.
    virtual void CallBackLater(FollowClock::duration /*delay*/) const {}
    // The view of `edition` was sent to the counterpart `source` found.
    virtual void ReportCounterpart(SiteRegion /*edition*/, CounterpartSource /*source*/) const {}

protected:
    ~ViewDirectory() = default;
};

struct PairingState {
    // The start-up schedule is through: pages are followed from now on,
    // unless the user has switched following off (the engine's own switch).
    bool m_bMirrorEnabled = false;
    bool m_bFirstView = true;
    FollowingEngine m_engine;
    // The pairs the user pinned, which following keeps to before all else.
    PinnedPairs m_pinned;

    void EnableMirroring() { m_bMirrorEnabled = true; }
    // Another driver takes both views once the start-up schedule is through
    // (or the user has switched following off before it was); false while it
    // is not. Nothing is followed from then on.
    bool HandOverOnceStarted()
    {
        if (!m_bMirrorEnabled && m_engine.IsFollowing())
            return false;
        m_bMirrorEnabled = false;
        return true;
    }
};

// The view a page of a `region` view is followed into: the US view of the
// pair for a Korean view, the Korean view for a US one.
MirrorView* FindCounterpartView(const ViewDirectory& views, SiteRegion region);

// Called for every completed navigation of `view`.
void MirrorNavigation(PairingState& state, const SiteTable& table, const ViewDirectory& views, const MirrorView& view,
                      const NavigationOutcome& outcome);
// Called for every other navigation event of `view`'s browser.
void FollowNavigationEvent(PairingState& state, const SiteTable& table, const ViewDirectory& views,
                           const MirrorView& view, const ViewEvent& event);
// The user gave one of the program's commands in `view`.
void UserCommandIn(PairingState& state, const SiteTable& table, const ViewDirectory& views, const MirrorView& view);
// Switches following on or off; turned on, the counterpart of `active` is
// brought to its page.
void SetFollowing(PairingState& state, const SiteTable& table, const ViewDirectory& views, bool on,
                  const MirrorView* active);
void ForgetView(PairingState& state, const MirrorView& view);
// `view` is about to open the page it opens on by itself, which moves no
// other view.
void OweFirstPage(PairingState& state, const MirrorView& view);
// Following is between the views that stand for their editions: a further
// tab of an edition neither follows nor is followed.
bool IsPaired(const ViewDirectory& views, const MirrorView& view);
// The view was sent to the page it loads by following.
bool LoadsFollowedPage(const PairingState& state, const MirrorView& view);
// Follows the moves that pages made by themselves and following held back.
void FollowHeldMoves(PairingState& state, const SiteTable& table, const ViewDirectory& views);

} // namespace site
