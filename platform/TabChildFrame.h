// The frame of one document view, shown as a tab of the main window.
#pragma once

// wxWidgets' AUI header needs the frame's declared first.
#include <wx/frame.h>
#include <wx/aui/tabmdi.h>
#include <wx/docmdi.h>
#include <wx/docview.h>

namespace platform {

using TabChildFrameBase = wxDocChildFrameAny<wxAuiMDIChildFrame, wxAuiMDIParentFrame>;

class TabChildFrame : public TabChildFrameBase {
public:
    TabChildFrame(wxDocument* document, wxView* view, wxAuiMDIParentFrame* parent, const wxString& title);

#ifdef __WXGTK__
    // A tab is a frame to wxWidgets but a plain child widget to GTK: the
    // top-level window's own steps on realizing would take it for a GtkWindow.
    void GTKHandleRealized() override;
#endif
};

} // namespace platform
