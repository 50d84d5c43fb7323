/*
 * Sorts the tabs of the two editions into a left and a right group and moves the keyboard between
 * groups. A view enters through PlaceView, which records its frame and rearranges; tabs not
 * recorded there are passed over by the lookups and so by Arrange. Switching side by side on or
 * off saves the choice before rearranging. The groups, the store and the view pair are held by
 * reference and must outlive the workspace.
 */
#include "shell/Workspace.h"

#include "browser/TALVERNView.h"
#include "platform/TabGroups.h"
#include "shell/ChildFrame.h"
#include "shell/Settings.h"

#include <wx/config.h>

#include <algorithm>

namespace shell {

namespace {

constexpr const char* kSideBySideKey = "View/SideBySide";
constexpr const char* kScrollTogetherKey = "View/ScrollTogether";

// Null when the view's frame is missing or is not a CChildFrame.
CChildFrame* FrameOf(CTALVERNView& view)
{
    return dynamic_cast<CChildFrame*>(view.GetFrame());
}

} // namespace

// Both choices start as on when the store has no value for them.
Workspace::Workspace(platform::TabGroups& groups, wxConfigBase& store, const site::ViewPair<CTALVERNView>& views)
    : m_groups(groups), m_store(store), m_views(views), m_sideBySide(store.ReadBool(kSideBySideKey, true)),
      m_scrollTogether(store.ReadBool(kScrollTogetherKey, true))
{
}

void Workspace::SetSideBySide(bool on)
{
    m_sideBySide = on;
    Remember(kSideBySideKey, on);
    Arrange();
}

void Workspace::SetScrollTogether(bool on)
{
    m_scrollTogether = on;
    Remember(kScrollTogetherKey, on);
}

void Workspace::Remember(const char* key, bool on)
{
    m_store.Write(key, on);
    settings::SaveStore(m_store);
}

void Workspace::PlaceView(CTALVERNView& view)
{
    CChildFrame* const frame = FrameOf(view);
    // A second call for the same view changes nothing, so a frame is listed once and has one
    // destroy handler.
    if (!frame || std::ranges::find(m_placed, frame) != m_placed.end())
        return;
    m_placed.push_back(frame);
    // The handler captures this, so the workspace must still exist when a placed frame is
    // destroyed.
    frame->Bind(wxEVT_DESTROY, [this, frame](wxWindowDestroyEvent& event) {
        event.Skip();
        // Destroy events also travel up from child windows; without this test, the end of any
        // child would drop a frame that is still open.
        if (event.GetEventObject() == frame)
            std::erase(m_placed, frame);
    });
    Arrange();
}

CTALVERNView* Workspace::PlacedViewOf(wxWindow* page) const
{
    auto* const frame = dynamic_cast<CChildFrame*>(page);
    if (!frame || std::ranges::find(m_placed, page) == m_placed.end())
        return nullptr;
    return dynamic_cast<CTALVERNView*>(frame->GetView());
}

std::vector<CTALVERNView*> Workspace::ViewsOf(site::SiteRegion region) const
{
    std::vector<CTALVERNView*> views;
    // Walks the pages, not m_placed, because m_placed is in order of placement rather than of
    // tabs.
    for (std::size_t i = 0; i < m_groups.GetPageCount(); ++i) {
        CTALVERNView* const view = PlacedViewOf(m_groups.GetPage(i));
        if (view && view->Region() == region)
            views.push_back(view);
    }
    return views;
}

void Workspace::Arrange()
{
    const std::vector<CTALVERNView*> korean = ViewsOf(site::RegionKr);
    const std::vector<CTALVERNView*> us = ViewsOf(site::RegionUs);
    // With only one edition present there is nothing to set beside it, so the tabs share one
    // group.
    if (!m_sideBySide || korean.empty() || us.empty()) {
        m_groups.JoinAll();
        return;
    }
    // Regrouping can change the selected tab, so the index is kept here and put back at the end if
    // it is still in range.
    const int selection = m_groups.GetSelection();
    // The pair's own tabs, once placed, or else the first of each edition.
    const auto headOf = [this](site::SiteRegion edition, const std::vector<CTALVERNView*>& placed) {
        CTALVERNView* const paired = m_views.Of(edition);
        // The paired view is dereferenced only after it was found among the placed ones, so a pair
        // without that view falls back to the first tab. Neither list is empty here.
        return FrameOf(std::ranges::find(placed, paired) != placed.end() ? *paired : *placed.front());
    };
    wxWindow* const left = headOf(site::RegionKr, korean);
    wxWindow* const right = headOf(site::RegionUs, us);
    // When two groups already stand the right way round, they are kept and only stray tabs move.
    // Heads in different groups at 0 and 600 pass; at 600 and 0 everything is joined and split
    // again.
    const bool laidOut = m_groups.GroupCount() == 2 && !m_groups.InSameGroup(left, right) &&
                         m_groups.GroupLeft(left) < m_groups.GroupLeft(right);
    if (!laidOut) {
        m_groups.JoinAll();
        m_groups.SplitRight(right);
    }
    for (CTALVERNView* view : korean)
        m_groups.MoveToGroupOf(FrameOf(*view), left);
    for (CTALVERNView* view : us)
        m_groups.MoveToGroupOf(FrameOf(*view), right);
    if (selection != wxNOT_FOUND && static_cast<std::size_t>(selection) < m_groups.GetPageCount())
        m_groups.SetSelection(static_cast<std::size_t>(selection));
    m_groups.EqualizeWidths();
}

bool Workspace::FocusNextGroup(bool backwards)
{
    const std::vector<wxWindow*> fronts = m_groups.GroupFronts();
    const int selection = m_groups.GetSelection();
    if (fronts.size() < 2 || selection == wxNOT_FOUND)
        return false;
    wxWindow* const current = m_groups.GetPage(static_cast<std::size_t>(selection));
    // The fronts are one page per group; the current group is the one whose front shares it with
    // the selected page.
    const auto here = std::ranges::find_if(fronts,
                                           [&](wxWindow* front) { return m_groups.InSameGroup(front, current); });
    const std::size_t index = here == fronts.end() ? 0 : static_cast<std::size_t>(here - fronts.begin());
    // Adding size - 1 steps back without going below zero: with three groups, index 0 backwards
    // gives (0 + 2) % 3 = 2, and index 2 forwards gives 0.
    const std::size_t next = (index + (backwards ? fronts.size() - 1 : 1)) % fronts.size();
    CTALVERNView* const view = PlacedViewOf(fronts[next]);
    // A front tab that is not placed yet stops the move before the selection is touched.
    if (!view)
        return false;
    m_groups.SetSelection(static_cast<std::size_t>(m_groups.GetPageIndex(fronts[next])));
    view->Activate(true);
    view->FocusBrowser();
    return true;
}

} // namespace shell
