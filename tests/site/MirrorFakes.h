// Stand-ins for views and their pair, so that following can be
// driven without a display.
#pragma once

#include "site/NavigationMirror.h"
#include "site/ViewPair.h"

#include <initializer_list>

#include <string>
#include <vector>

namespace fakes {

// Records each command it is given instead of carrying it out. A Navigate does not change url or
// raise events, so a test has to play the resulting load itself.
class View final : public site::MirrorView {
public:
    explicit View(site::SiteRegion edition, bool withBrowser = true) : region(edition), hasBrowser(withBrowser) {}
    site::SiteRegion Region() const override { return region; }
    bool HasBrowser() const override { return hasBrowser; }
    std::u16string CurrentUrl() const override { return url; }
    void Navigate(std::u16string_view to) const override { navigations.emplace_back(to); }
    void MoveWithinDocument(std::u16string_view to, bool addsEntry) override { moves.emplace_back(to, addsEntry); }
    bool GoThroughHistoryTo(int offset, std::u16string_view to) override
    {
        // The attempt is recorded even when the answer is false, so a test can see that a step was
        // tried before the fallback.
        steps.emplace_back(offset, to);
        return historyMatches;
    }

    site::SiteRegion region;
    bool hasBrowser;
    std::u16string url;
    // Mutable because the interface declares Navigate const.
    mutable std::vector<std::u16string> navigations;
    std::vector<std::pair<std::u16string, bool>> moves;
    std::vector<std::pair<int, std::u16string>> steps;
    bool historyMatches = false;
};

class Views final : public site::ViewDirectory {
public:
    Views(std::initializer_list<View*> opened = {})
    {
        // The order of the list is the order of opening, which decides which of two views of one
        // edition stands for it.
        for (View* view : opened)
            pair.Add(*view);
    }
    site::MirrorView* ViewOf(site::SiteRegion edition) const override { return pair.Of(edition); }
    // Const in the interface as well, hence the mutable list.
    void ReportFollowing(const site::FollowingNotice& notice) const override { notices.push_back(notice); }

    site::ViewPair<View> pair;
    mutable std::vector<site::FollowingNotice> notices;
};

} // namespace fakes
