/*
 * Arranges the notebook's tabs into groups and keeps two side-by-side groups equally wide. Each
 * group is a wxAuiTabCtrl of its own, found through FindTab from a page it holds, so no list of
 * groups is stored here and every query works it out afresh. Moving a tab edits the two tab
 * controls directly and then restores the selection. Widths are set by rewriting the layout text
 * of the pane manager, after a split and after each resize.
 */
#include "platform/TabGroups.h"

#include <wx/regex.h>

#include <algorithm>
#include <utility>

namespace platform {

TabGroups::TabGroups(wxAuiMDIParentFrame* parent) : wxAuiMDIClientWindow(parent)
{
    Bind(wxEVT_SIZE, &TabGroups::OnSize, this);
}

void TabGroups::MoveToGroupOf(wxWindow* page, wxWindow* anchor)
{
    wxAuiTabCtrl* source = nullptr;
    wxAuiTabCtrl* target = nullptr;
    int sourceIndex = 0;
    int anchorIndex = 0;
    if (!FindTab(page, &source, &sourceIndex) || !FindTab(anchor, &target, &anchorIndex) || source == target)
        return;
    // Remembered as a window, since the selection is changed below and has to be put back.
    const int selected = GetSelection();
    wxWindow* const selectedPage = selected >= 0 ? GetPage(static_cast<std::size_t>(selected)) : nullptr;

    // As the notebook itself moves a tab dropped onto another group.
    wxAuiNotebookPage info = source->GetPage(static_cast<std::size_t>(sourceIndex));
    // The target group already has an active tab of its own; the moved one must not arrive as a
    // second.
    info.active = false;
    source->RemovePage(page);
    if (source->GetPageCount() > 0) {
        // The active tab may be the one just removed, so the first remaining tab is shown in its
        // place.
        source->SetActivePage(std::size_t{0});
        source->DoShowHide();
        source->Refresh();
    }
    target->InsertPage(page, info, target->GetPageCount());
    // A group without tabs is taken away; `source` must not be used after this.
    if (source->GetPageCount() == 0)
        RemoveEmptyTabFrames();
    DoSizing();
    target->DoShowHide();
    target->Refresh();

    // The moved tab shows in its new group; the selection stays where it was.
    m_curPage = -1;
    SetSelectionToWindow(page);
    // Selected last so that it ends up as the current page. If the moved page was the selected
    // one, the call above has already done it.
    if (selectedPage && selectedPage != page)
        SetSelectionToWindow(selectedPage);
}

void TabGroups::SplitRight(wxWindow* page)
{
    const int index = GetPageIndex(page);
    if (index == wxNOT_FOUND)
        return;
    Split(static_cast<std::size_t>(index), wxRIGHT);
    EqualizeWidths();
}

void TabGroups::JoinAll()
{
    if (GetPageCount() == 0)
        return;
    wxWindow* const first = GetPage(0);
    // Pages already in the first one's group are passed over by MoveToGroupOf.
    for (std::size_t i = 1; i < GetPageCount(); ++i)
        MoveToGroupOf(GetPage(i), first);
}

bool TabGroups::InSameGroup(wxWindow* first, wxWindow* second)
{
    wxAuiTabCtrl* firstGroup = nullptr;
    wxAuiTabCtrl* secondGroup = nullptr;
    int index = 0;
    return FindTab(first, &firstGroup, &index) && FindTab(second, &secondGroup, &index) && firstGroup == secondGroup;
}

// Lists each group once, in the order of its first page in the notebook, which need not be the
// order on screen.
std::vector<wxAuiTabCtrl*> TabGroups::Groups() const
{
    std::vector<wxAuiTabCtrl*> groups;
    // FindTab only reads, but is not declared so.
    auto& self = const_cast<TabGroups&>(*this);
    for (std::size_t i = 0; i < GetPageCount(); ++i) {
        wxAuiTabCtrl* group = nullptr;
        int index = 0;
        if (self.FindTab(GetPage(i), &group, &index) && std::ranges::find(groups, group) == groups.end())
            groups.push_back(group);
    }
    return groups;
}

std::size_t TabGroups::GroupCount() const
{
    return Groups().size();
}

int TabGroups::GroupLeft(wxWindow* page)
{
    wxAuiTabCtrl* group = nullptr;
    int index = 0;
    return FindTab(page, &group, &index) ? group->GetScreenPosition().x : 0;
}

std::vector<wxWindow*> TabGroups::GroupFronts() const
{
    std::vector<std::pair<int, wxWindow*>> fronts;
    for (wxAuiTabCtrl* group : Groups()) {
        const int active = group->GetActivePage();
        if (active >= 0)
            fronts.emplace_back(group->GetScreenPosition().x,
                                group->GetWindowFromIdx(static_cast<std::size_t>(active)));
    }
    // Compares the screen position alone; the window pointers in the pairs take no part.
    std::ranges::sort(fronts, {}, &std::pair<int, wxWindow*>::first);
    std::vector<wxWindow*> pages;
    for (const auto& front : fronts)
        pages.push_back(front.second);
    return pages;
}

// The notebook keeps a split-off group at the width it was given; its layout
// names the width of the right-hand dock, which is rewritten here.
void TabGroups::EqualizeWidths()
{
    if (GroupCount() != 2)
        return;
    // A client width of 1200 gives 600, so an entry "dock_size(2,0,1)=300" becomes
    // "dock_size(2,0,1)=600". If the layout has no right-hand dock, as with groups one above the
    // other, nothing is changed.
    const int half = GetClientSize().x / 2;
    wxString layout = m_mgr.SavePerspective();
    const wxRegEx rightDock(R"(dock_size\(2,([0-9]+),([0-9]+)\)=[0-9]+)");
    if (!rightDock.IsValid() || !rightDock.Matches(layout))
        return;
    rightDock.ReplaceAll(&layout, wxString::Format(R"(dock_size(2,\1,\2)=%d)", half));
    m_mgr.LoadPerspective(layout, true);
}

void TabGroups::OnSize(wxSizeEvent& event)
{
    // Lets the notebook handle the new size itself; the widths are evened out afterwards, from the
    // event loop.
    event.Skip();
    CallAfter(&TabGroups::EqualizeWidths);
}

} // namespace platform
