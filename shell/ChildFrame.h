// The child frame of one document view: a tab of the main window.
#pragma once

#include "platform/TabChildFrame.h"

class CChildFrame final : public platform::TabChildFrame {
public:
    CChildFrame(wxDocument* document, wxView* view, wxAuiMDIParentFrame* parent);
};
