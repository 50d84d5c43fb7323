// Accelerator table IDR_MAINFRAME: one row per key, matched by one loop.
// Letters are upper case key codes, as wxKeyEvent::GetKeyCode() gives them.
#pragma once

#include <array>
#include <optional>

#include <wx/accel.h>
#include <wx/defs.h>

#include "res/CommandIds.h"

namespace res {

struct Accelerator {
    int flags;   // wxACCEL_* modifiers
    int keyCode; // wx key code
    int command;
};

inline constexpr std::array<Accelerator, 25> kAccelerators{{
    {wxACCEL_NORMAL, 'H', ID_NAV_HOME},
    {wxACCEL_NORMAL, 'B', ID_NAV_BACK},
    {wxACCEL_NORMAL, 'F', ID_NAV_FORWARD},
    // The keys of web browsers, beside the program's own.
    {wxACCEL_ALT, WXK_HOME, ID_NAV_HOME},
    {wxACCEL_ALT, WXK_LEFT, ID_NAV_BACK},
    {wxACCEL_ALT, WXK_RIGHT, ID_NAV_FORWARD},
    {wxACCEL_NORMAL, WXK_F5, ID_NAV_RELOAD},
    {wxACCEL_CTRL, 'R', ID_NAV_RELOAD},
    {wxACCEL_CTRL, 'L', ID_EDIT_ADDRESS},
    {wxACCEL_CTRL, 'Q', ID_APP_EXIT},
    {wxACCEL_CTRL, 'P', ID_FILE_PRINT},
    {wxACCEL_CTRL, 'Z', ID_EDIT_UNDO},
    {wxACCEL_CTRL, 'X', ID_EDIT_CUT},
    {wxACCEL_CTRL, 'C', ID_EDIT_COPY},
    {wxACCEL_CTRL, 'V', ID_EDIT_PASTE},
    {wxACCEL_ALT, WXK_BACK, ID_EDIT_UNDO},
    {wxACCEL_SHIFT, WXK_DELETE, ID_EDIT_CUT},
    {wxACCEL_CTRL, WXK_INSERT, ID_EDIT_COPY},
    {wxACCEL_SHIFT, WXK_INSERT, ID_EDIT_PASTE},
    {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},
    {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'C', ID_VIEW_COMPARE},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'S', ID_VIEW_SIDE_BY_SIDE},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'L', ID_VIEW_SCROLL_TOGETHER},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'F', ID_VIEW_FOLLOW},
}};

// The command of a key with exactly these modifiers, or nothing.
std::optional<int> AcceleratorCommand(int flags, int keyCode);

wxAcceleratorTable BuildAcceleratorTable();

} // namespace res
