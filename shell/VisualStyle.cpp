/*
 * Turns a look command into a set of colours and paints the main frame with it. The looks are kept
 * as packed numbers in one table, converted together into styles, and found by their position in
 * that table. The Office 2007 colour in force is not stored here: the caller passes it in with
 * each command and takes the next value from NextOffice2007Id. Applying a style recolours the
 * notebook and bars that exist, then repaints the whole window tree.
 */
#include "shell/VisualStyle.h"

#include "res/CommandIds.h"
#include "shell/TabArt.h"

#include <wx/aui/auibook.h>
#include <wx/aui/dockart.h>
#include <wx/aui/tabmdi.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace shell {
namespace {

// Plain integers instead of wxColour let the table be constexpr. The rows are filled by position,
// so a new field must go into the same place in each row.
struct LookRow {
    int commandId;
    const char* name;
    std::uint32_t frame, strip, border, active, inactive, toolBar, status, statusText;
    bool themedTabs;
};

// One row per look with colours of its own; the Office 2007 commands without
// a colour (211-214) borrow a row in VisualStyleFor.
constexpr std::array<LookRow, 11> kLooks{{
    // command                             name                  frame     strip     border    active    inactive  toolbar   status    text      3-D
    {res::ID_VIEW_APPLOOK_WIN_2000, "Windows 2000", 0x808080, 0xD4D0C8, 0x808080, 0x000000, 0xD4D0C8, 0xD4D0C8,
     0xD4D0C8, 0x000000, false},
    {res::ID_VIEW_APPLOOK_OFF_XP, "Office XP", 0xA7A6AA, 0xDBD8D1, 0x848284, 0x0A246A, 0xF7F6F3, 0xEFEDDE, 0xDBD8D1,
     0x000000, false},
    {res::ID_VIEW_APPLOOK_WIN_XP, "Windows XP", 0xA8B5D6, 0xF4F3EE, 0x919B9C, 0xFFC83C, 0xFCFCFE, 0xECE9D8, 0xECE9D8,
     0x000000, true},
    {res::ID_VIEW_APPLOOK_OFF_2003, "Office 2003", 0x9EBEF5, 0xC3DAF9, 0x3B619C, 0xF8B74B, 0xDDECFE, 0xC4DAFA, 0x9EBEF5,
     0x000000, true},
    {res::ID_VIEW_APPLOOK_VS_2005, "Visual Studio 2005", 0x8A877C, 0xE4E2D5, 0x7F9DB9, 0x3169C6, 0xFFFFFF, 0xF7F6EF,
     0xE4E2D5, 0x000000, false},
    {res::ID_VIEW_APPLOOK_VS_2008, "Visual Studio 2008", 0x9AA6BF, 0xD5DBEA, 0x8591A2, 0xE5C365, 0xEEF0F7, 0xE9ECFA,
     0xC1CBE3, 0x15428B, true},
    {res::ID_VIEW_APPLOOK_OFF_2007_BLUE, "Office 2007 blue", 0xBFDBFF, 0xDDE8F5, 0x8DB2E3, 0xFFB338, 0xE7F0FC, 0xD1E2F8,
     0x567DB1, 0xFFFFFF, true},
    {res::ID_VIEW_APPLOOK_OFF_2007_BLACK, "Office 2007 black", 0x535353, 0x474747, 0x1E1E1E, 0xFFC86B, 0x6F6F6F,
     0xC9CACB, 0x2D2D2D, 0xFFFFFF, true},
    {res::ID_VIEW_APPLOOK_OFF_2007_SILVER, "Office 2007 silver", 0xD0D4DD, 0xE2E5EB, 0xA5ACB5, 0xF2C24F, 0xF1F2F4,
     0xEEF0F3, 0xB9C0CB, 0x000000, true},
    {res::ID_VIEW_APPLOOK_OFF_2007_AQUA, "Office 2007 aqua", 0xC5D4E4, 0xD9E2EC, 0x94A6BC, 0x48A8C8, 0xEDF2F7, 0xE3EAF2,
     0x8FA8C4, 0x10253F, true},
    {res::ID_VIEW_APPLOOK_WINDOWS_7, "Windows 7", 0xB9D1EA, 0xE9EEF5, 0x8E9BBC, 0x3399FF, 0xF0F0F0, 0xF5F6F7, 0xF0F0F0,
     0x000000, true},
}};

// The rows of kLooks as styles, built once on first use.
const std::array<VisualStyle, kLooks.size()>& Styles()
{
    // Entry i is made from row i of kLooks; VisualStyleFor relies on this when it uses a position
    // in one array as an index into the other.
    static const auto styles = [] {
        std::array<VisualStyle, kLooks.size()> built{};
        std::ranges::transform(kLooks, built.begin(), [](const LookRow& row) {
            // Also filled by position: the order must follow the fields of VisualStyle. Two
            // swapped colours would still compile and merely paint the wrong parts.
            return VisualStyle{
                row.name,          Rgb(row.frame),   Rgb(row.strip),  Rgb(row.border),     Rgb(row.active),
                Rgb(row.inactive), Rgb(row.toolBar), Rgb(row.status), Rgb(row.statusText), row.themedTabs};
        });
        return built;
    }();
    return styles;
}

bool IsOffice2007Colour(int commandId)
{
    // Holds only while the IDs from blue to aqua stay consecutive, with no other command between
    // them.
    return commandId >= res::ID_VIEW_APPLOOK_OFF_2007_BLUE && commandId <= res::ID_VIEW_APPLOOK_OFF_2007_AQUA;
}

bool KeepsOffice2007Colour(int commandId)
{
    return commandId >= res::ID_VIEW_APPLOOK_OFF_2007_FIRST && commandId <= res::ID_VIEW_APPLOOK_OFF_2007_LAST_UNUSED;
}

// Windows with their own background (the tab controls, the page windows)
// repaint only when asked themselves.
void RefreshTree(wxWindow& window)
{
    window.Refresh(true);
    for (wxWindow* const child : window.GetChildren())
        RefreshTree(*child);
}

} // namespace

const VisualStyle& VisualStyleFor(int commandId, int currentOffice2007Id)
{
    // A current ID outside the four colours, such as 0 before any choice, counts as blue.
    const int office2007 = IsOffice2007Colour(currentOffice2007Id) ? currentOffice2007Id
                                                                   : res::ID_VIEW_APPLOOK_OFF_2007_BLUE;
    // Command 212 with aqua (218) in force looks up 218 and finds row 9; with 0 in force it looks
    // up blue, row 6. Command 205 is looked up as it is.
    const int id = KeepsOffice2007Colour(commandId) ? office2007 : commandId;
    const auto row = std::ranges::find(kLooks, id, &LookRow::commandId);
    // An ID that has no row falls back to row 0. The reference points into a static array, so it
    // stays valid after the call.
    return Styles()[row == kLooks.end() ? 0 : static_cast<std::size_t>(row - kLooks.begin())];
}

int NextOffice2007Id(int commandId, int currentOffice2007Id)
{
    // Commands without a colour of their own, and the looks outside Office 2007, leave the value
    // alone, so the colour survives a detour through another look.
    return IsOffice2007Colour(commandId) ? commandId : currentOffice2007Id;
}

void ApplyVisualStyle(wxAuiMDIParentFrame& frame, const VisualStyle& style)
{
    const wxBusyCursor busy;
    frame.SetBackgroundColour(style.frameBackground);
    if (wxAuiNotebook* const book = frame.GetNotebook()) {
        book->SetBackgroundColour(style.frameBackground);
        // The notebook's AUI manager paints its background through its own art provider, which the
        // window's background colour does not reach.
        book->GetAuiManager().GetArtProvider()->SetColour(wxAUI_DOCKART_BACKGROUND_COLOUR, style.frameBackground);
        // The notebook takes ownership of the new art object and deletes the one it replaces. The
        // art keeps its own copy of the style.
        book->SetArtProvider(new OneNoteTabArt(style));
    }
    if (wxToolBar* const bar = frame.GetToolBar())
        bar->SetBackgroundColour(style.toolBarBackground);
    if (wxStatusBar* const bar = frame.GetStatusBar()) {
        bar->SetBackgroundColour(style.statusBarBackground);
        bar->SetForegroundColour(style.statusBarText);
    }
    RefreshTree(frame);
    // Refresh only marks areas as stale; this paints them now, while the busy cursor is still up.
    frame.Update();
}

} // namespace shell
