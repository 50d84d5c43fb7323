/*
 * Loads a menu bar from the XRC and walks all its menus, giving items their help texts and
 * disarming shortcuts that the accelerator table does not back. It relies on the resources being
 * registered in the global wxXmlResource beforehand.
 */
#include "res/Menus.h"

#include <array>
#include <memory>

#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "res/Accelerators.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"

namespace res {
namespace {

constexpr std::array<TopLevelCommand, 3> kDocumentMenuCommands{{
    {1, ID_NAV_HOME},
    {2, ID_NAV_BACK},
    {3, ID_NAV_FORWARD},
}};

// Wide enough to read as a column gap, and no tab: a tab makes wx bind the key.
constexpr wchar_t kShortcutGap[] = L"\u2003\u2003";

bool ActsAsAccelerator(const wxMenuItem& item)
{
    // GetAccel() returns a new entry that the caller must delete, or nullptr when the label shows
    // no key.
    const std::unique_ptr<wxAcceleratorEntry> accel(item.GetAccel());
    // An item without a key passes. A key missing from the table gives an empty optional, which
    // equals no ID, and a key that belongs to another command fails too.
    return !accel || AcceleratorCommand(accel->GetFlags(), accel->GetKeyCode()) == item.GetId();
}

void PrepareItems(wxMenu& menu)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu()) {
            // Only the submenu's contents are prepared; the item that opens it keeps its help text
            // and label.
            PrepareItems(*item->GetSubMenu());
            continue;
        }
        if (item->IsSeparator())
            continue;
        item->SetHelp(PromptFor(item->GetId()));
        if (!ActsAsAccelerator(*item)) {
            const wxString label = item->GetItemLabel();
            // With the tab gone wx no longer sees a key: "Open\tCtrl+O" becomes "Open", two em
            // spaces and "Ctrl+O", as the table has no row for Ctrl+O.
            item->SetItemLabel(label.BeforeFirst('\t') + kShortcutGap + label.AfterFirst('\t'));
        }
    }
}

} // namespace

std::span<const TopLevelCommand> TopLevelCommands(int menuResourceId)
{
    if (menuResourceId == IDR_TALVERNTYPE)
        return kDocumentMenuCommands;
    return {};
}

wxMenuBar* LoadMenuBar(int menuResourceId)
{
    const wxString name = menuResourceId == IDR_MAINFRAME     ? wxString("IDR_MAINFRAME")
                          : menuResourceId == IDR_TALVERNTYPE ? wxString("IDR_TALVERNTYPE")
                                                              : wxString();
    if (name.empty())
        return nullptr;
    wxMenuBar* const bar = wxXmlResource::Get()->LoadMenuBar(nullptr, name);
    if (!bar)
        return nullptr;
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
        PrepareItems(*bar->GetMenu(i));
    return bar;
}

} // namespace res
