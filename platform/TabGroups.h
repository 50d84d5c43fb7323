// The main window's tab area as groups of tabs side by side: the framework's
// MDI notebook, with what its public interface lacks, moving a tab into
// another group and keeping two groups at half the width each.
#pragma once

#include <wx/frame.h>
#include <wx/aui/tabmdi.h>

#include <cstddef>
#include <vector>

namespace platform {

class TabGroups final : public wxAuiMDIClientWindow {
public:
    explicit TabGroups(wxAuiMDIParentFrame* parent);

    // Moves `page` into the group that holds `anchor`, as the last tab;
    // nothing when both are in one group already.
    void MoveToGroupOf(wxWindow* page, wxWindow* anchor);
    // Moves `page` into a new group along the right edge.
    void SplitRight(wxWindow* page);
    // Every tab in the group of the first one.
    void JoinAll();

    bool InSameGroup(wxWindow* first, wxWindow* second);
    std::size_t GroupCount() const;
    // Where the group of `page` begins, in screen coordinates.
    int GroupLeft(wxWindow* page);
    // The tab shown in each group, the groups from left to right.
    std::vector<wxWindow*> GroupFronts() const;
    // Gives each of two groups side by side half of the width.
    void EqualizeWidths();

private:
    std::vector<wxAuiTabCtrl*> Groups() const;
    void OnSize(wxSizeEvent& event);
};

} // namespace platform
