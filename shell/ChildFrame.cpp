/*
 * Gives a document's tab its icons and the menu bar of IDR_TALVERNTYPE, then hands each of that
 * resource's top-level commands to MakeTopLevelCommand with its position and this frame.
 */
#include "shell/ChildFrame.h"

#include "platform/Framework.h"
#include "res/CommandIds.h"
#include "res/Resources.h"

CChildFrame::CChildFrame(wxDocument* document, wxView* view, wxAuiMDIParentFrame* parent)
    : TabChildFrame(document, view, parent, document->GetUserReadableName())
{
    SetIcons(res::DocumentIcons());
    wxMenuBar* menuBar = res::LoadMenuBar(res::IDR_TALVERNTYPE);
    SetMenuBar(menuBar);
    for (const res::TopLevelCommand& command : res::TopLevelCommands(res::IDR_TALVERNTYPE))
        platform::MakeTopLevelCommand(*menuBar, static_cast<int>(command.position), command.command, *this);
}
