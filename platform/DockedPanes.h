// A frame's pane layout whose panes stay docked. Dragging a pane's caption
// shows where it would dock (see-through where a compositing manager runs,
// striped where none does) and docks it there on release; released anywhere
// else, the pane goes back where it was, so that it never floats about or off
// the screen.
#pragma once

#include <wx/aui/framemanager.h>

#include <functional>

namespace platform {

class DockedPanes final : public wxAuiManager {
public:
    // `onLayoutChanged` runs once a drag of a caption or a sash has ended,
    // whatever it changed.
    DockedPanes(wxWindow& managed, std::function<void()> onLayoutChanged);

private:
    // The framework floats a dragged pane in a frame of its own while the
    // drag lasts.
    wxAuiFloatingFrame* CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane) override;
    void DockFloatingPanes();

    std::function<void()> m_onLayoutChanged;
};

} // namespace platform
