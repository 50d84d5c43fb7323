// The string table of TALVERN: titles, status-bar texts and command prompts.
// A prompt is "status-bar text\ntool-tip text".
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include <wx/string.h>

namespace res {

struct StringEntry {
    int id;
    std::wstring_view text;
};

std::span<const StringEntry> StringTable();

// The text of a string-table entry, or nothing if the table has no such ID.
std::optional<wxString> LoadString(int id);

// The status-bar part of a command's prompt; empty if the command has none.
wxString PromptFor(int commandId);

// The tool-tip part of a command's prompt; empty if the command has none.
wxString ToolTipFor(int commandId);

} // namespace res
