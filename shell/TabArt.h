// The tabs of the main window in the OneNote manner: slanted tabs, each in a
// colour of its own picked by its position in the notebook, the active one in
// full colour and outlined, the others muted toward the look's tint.
#pragma once

#include "shell/VisualStyle.h"

#include <wx/aui/tabart.h>

#include <cstddef>

namespace shell {

class OneNoteTabArt : public wxAuiGenericTabArt {
public:
    explicit OneNoteTabArt(const VisualStyle& style);

    const VisualStyle& Style() const { return m_style; }

    // The colour that fills the tab of the notebook's page `pageIndex`.
    wxColour TabFill(std::size_t pageIndex, bool active) const;

    wxAuiTabArt* Clone() override;
    void SetColour(const wxColour& colour) override;
    void SetActiveColour(const wxColour& colour) override;

    void DrawBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect, int closeButtonState,
                 wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override;
    wxSize GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption, const wxBitmapBundle& bitmap, bool active,
                      int closeButtonState, int* xExtent) override;

private:
    wxColour FillOf(wxWindow* tabCtrl, const wxAuiNotebookPage& page) const;
    wxColour ActiveFill(wxWindow* tabCtrl) const;

    VisualStyle m_style;
};

} // namespace shell
