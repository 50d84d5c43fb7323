/*
 * Reads the kAccelerators rows in two ways: to find the command of one key, and to build the table
 * wxWidgets takes.
 */
#include "res/Accelerators.h"

#include <algorithm>
#include <vector>

namespace res {

std::optional<int> AcceleratorCommand(int flags, int keyCode)
{
    // Modifiers must match as a whole, so Ctrl+C gives ID_EDIT_COPY and Ctrl+Shift+C gives
    // ID_VIEW_COMPARE.
    const auto row = std::ranges::find_if(
        kAccelerators, [&](const Accelerator& a) { return a.flags == flags && a.keyCode == keyCode; });
    if (row == kAccelerators.end())
        return std::nullopt;
    return row->command;
}

wxAcceleratorTable BuildAcceleratorTable()
{
    std::vector<wxAcceleratorEntry> entries;
    entries.reserve(kAccelerators.size());
    for (const Accelerator& a : kAccelerators)
        entries.emplace_back(a.flags, a.keyCode, a.command);
    return wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
}

} // namespace res
