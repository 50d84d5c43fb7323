// A document holds no data: it is the tab that one edition lives in. It is
// never modified, so closing it never asks to save.
#pragma once

#include <wx/docview.h>

class CTALVERNDoc final : public wxDocument {
public:
    bool IsModified() const override { return false; }

protected:
    // A named file only has to exist; nothing is read from it.
    bool DoOpenDocument(const wxString& file) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CTALVERNDoc);
};
