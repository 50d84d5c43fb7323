// The application looks of the View menu (commands 205-219): one set of
// colours per look for the frame, the tab strip, the toolbar and the status
// bar, applied to the main frame all at once.
#pragma once

#include <wx/colour.h>

#include <cstdint>

class wxAuiMDIParentFrame;

namespace shell {

// A colour written as 0xRRGGBB.
inline wxColour Rgb(std::uint32_t rrggbb)
{
    return {static_cast<unsigned char>(rrggbb >> 16), static_cast<unsigned char>(rrggbb >> 8),
            static_cast<unsigned char>(rrggbb)};
}

struct VisualStyle {
    const char* name;
    wxColour frameBackground; // the client area around and behind the tabs
    wxColour tabStrip;        // the strip the tabs stand on
    wxColour tabBorder;       // tab outlines and the line under the strip
    wxColour activeTab;       // outline and top edge of the active tab
    wxColour inactiveTab;     // tint that mutes the inactive tabs' own colours
    wxColour toolBarBackground;
    wxColour statusBarBackground;
    wxColour statusBarText;
    bool themedTabs; // 3-D tabs: a light gloss over the top half
};

// The look that command `commandId` selects. The Office 2007 commands without
// a colour of their own (211-214) keep `currentOffice2007Id` (one of 215-218;
// blue when none was chosen yet). Any other ID, 0 included, gives the plain
// default look of command 205.
const VisualStyle& VisualStyleFor(int commandId, int currentOffice2007Id);

// The Office 2007 colour in force once `commandId` has been chosen.
int NextOffice2007Id(int commandId, int currentOffice2007Id);

// Recolours the frame's client area, tab strip, toolbar and status bar, then
// redraws the frame and all its children at once.
void ApplyVisualStyle(wxAuiMDIParentFrame& frame, const VisualStyle& style);

} // namespace shell
