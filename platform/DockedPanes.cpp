#include "platform/DockedPanes.h"

#include <wx/aui/floatpane.h>
#include <wx/utils.h>

namespace platform {

namespace {

// The rectangle hint is drawn on the screen itself, which GTK 3 cannot draw
// on; without a compositing manager the see-through hint falls back to the
// striped one.
constexpr unsigned kFlags = wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_VENETIAN_BLINDS_HINT |
                            wxAUI_MGR_HINT_FADE | wxAUI_MGR_NO_VENETIAN_BLINDS_FADE;

} // namespace

DockedPanes::DockedPanes(wxWindow& managed, std::function<void()> onLayoutChanged)
    : wxAuiManager(&managed, kFlags), m_onLayoutChanged(std::move(onLayoutChanged))
{
    // Ahead of the framework's own handler, which ends a sash's drag.
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        event.Skip();
        CallAfter([this] { m_onLayoutChanged(); });
    });
}

wxAuiFloatingFrame* DockedPanes::CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane)
{
    wxAuiFloatingFrame* const frame = wxAuiManager::CreateFloatingFrame(parent, pane);
    // The frame's own idle handler, which runs after this one, docks a pane
    // dropped on a dock; what is still floating once it has run goes back.
    frame->Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        if (!wxGetMouseState().LeftIsDown())
            CallAfter(&DockedPanes::DockFloatingPanes);
    });
    return frame;
}

void DockedPanes::DockFloatingPanes()
{
    bool docked = false;
    wxAuiPaneInfoArray& panes = GetAllPanes();
    for (std::size_t i = 0; i < panes.GetCount(); ++i) {
        if (panes[i].IsFloating()) {
            panes[i].Dock();
            docked = true;
        }
    }
    if (docked)
        Update();
    m_onLayoutChanged();
}

} // namespace platform
