#include "platform/TabChildFrame.h"

namespace platform {

TabChildFrame::TabChildFrame(wxDocument* document, wxView* view, wxAuiMDIParentFrame* parent, const wxString& title)
{
    // Created once this object is one, so that creation realizing the widget
    // at once, inside an open main window, already calls the step below.
    Create(document, view, parent, wxID_ANY, title);
}

#ifdef __WXGTK__
void TabChildFrame::GTKHandleRealized()
{
    wxWindow::GTKHandleRealized();
}
#endif

} // namespace platform
