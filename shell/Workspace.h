// The comparison workspace of the main window: the Korean tabs in a group on
// the left and the US tabs in a group on the right, each half of the width,
// or all tabs in one group; whether pages scroll together; the keyboard moved
// from one group to the other. Both choices are kept in the settings store.
#pragma once

#include "site/SiteTable.h"
#include "site/ViewPair.h"

#include <optional>
#include <vector>

class CTALVERNView;
class wxConfigBase;
class wxWindow;

namespace platform {
class TabGroups;
}

namespace shell {

class Workspace {
public:
    // Reads the choices from `store`, where they are also written; the
    // tabs of `views` head the two groups.
    Workspace(platform::TabGroups& groups, wxConfigBase& store, const site::ViewPair<CTALVERNView>& views);

    bool SideBySide() const { return m_sideBySide; }
    void SetSideBySide(bool on);
    bool ScrollTogether() const { return m_scrollTogether; }
    void SetScrollTogether(bool on);

    // `view` knows its edition: its tab joins the group of that edition.
    void PlaceView(CTALVERNView& view);
    // Puts every placed tab into the group of its edition, or all into one.
    void Arrange();
    // Activates the document shown in the next (or previous) group and puts
    // the keyboard focus into its page; false when there is no other group.
    bool FocusNextGroup(bool backwards);

    // The view of a tab, once it is placed; nullptr otherwise.
    CTALVERNView* PlacedViewOf(wxWindow* page) const;
    // The placed views of `region`, in tab order.
    std::vector<CTALVERNView*> ViewsOf(site::SiteRegion region) const;

private:
    void Remember(const char* key, bool on);

    platform::TabGroups& m_groups;
    wxConfigBase& m_store;
    const site::ViewPair<CTALVERNView>& m_views;
    bool m_sideBySide;
    bool m_scrollTogether;
    // Tabs whose view has chosen its edition; forgotten as they close.
    std::vector<wxWindow*> m_placed;
};

} // namespace shell
