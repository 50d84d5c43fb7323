/*
 * Builds the document framework the view tests run in: one manager with one template, and a parent
 * frame for the child frames.
 */
#include "ViewTestHost.h"

wxIMPLEMENT_DYNAMIC_CLASS(ViewTestDocument, wxDocument);

bool ViewTestHost::OnInit()
{
    manager = new wxDocManager;
    // Registers itself with the manager, which deletes it in OnExit.
    new wxDocTemplate(manager, "TALVERN", "*.*", "", "", "Doc", "View", CLASSINFO(ViewTestDocument),
                      CLASSINFO(CTALVERNView));
    parent = new wxDocParentFrame(manager, nullptr, wxID_ANY, "TALVERN");
    parent->Show();
    return true;
}

int ViewTestHost::OnExit()
{
    delete manager;
    return wxApp::OnExit();
}

wxFrame* ViewTestHost::CreateChildFrame(wxDocument* document, wxView* view)
{
    return new wxDocChildFrame(document, view, parent, wxID_ANY, "child", wxDefaultPosition, wxSize(640, 480));
}
