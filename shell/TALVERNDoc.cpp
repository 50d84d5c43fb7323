/*
 * Lets a document open once its file exists, and otherwise logs an error and refuses.
 */
#include "shell/TALVERNDoc.h"

#include <wx/filename.h>
#include <wx/log.h>

wxIMPLEMENT_DYNAMIC_CLASS(CTALVERNDoc, wxDocument);

bool CTALVERNDoc::DoOpenDocument(const wxString& file)
{
    if (wxFileName::FileExists(file))
        return true;
    wxLogError(_("File \"%s\" could not be opened for reading."), file);
    return false;
}
