// Menu bars IDR_MAINFRAME (no document open) and IDR_TALVERNTYPE (a document
// open), loaded from the XRC that res::LoadResources() registered.
#pragma once

#include <cstddef>
#include <span>

class wxMenuBar;

namespace res {

// A top-level entry of a menu bar that is a command, not a popup: in the
// resource it is an empty menu whose title is the command's text.
struct TopLevelCommand {
    std::size_t position;
    int command;
};

std::span<const TopLevelCommand> TopLevelCommands(int menuResourceId);

// A new menu bar for the frame to own, or nullptr for an unknown ID. Each
// item's help string is its prompt's status-bar text. A shortcut shown in a
// label without a row in the accelerator table is kept as plain text after
// the label, so that it shows but does not act.
wxMenuBar* LoadMenuBar(int menuResourceId);

} // namespace res
