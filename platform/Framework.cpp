#include "platform/Framework.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <memory>

namespace platform {

void InitCommonControls()
{
}
void InitComApartment()
{
}
bool InitOle()
{
    return true;
}
void EnableControlContainer()
{
}
void ExitOle()
{
}
void EnableTaskbarInteraction()
{
}
void SetRestartFlags(unsigned)
{
}

void SetApplicationId(const char* id)
{
    gdk_set_program_class(id);
}

bool IsLockKeyOn(LockKey key)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkKeymap* keymap = display ? gdk_keymap_get_for_display(display) : nullptr;
    if (!keymap)
        return false;
    switch (key) {
    case LockKey::Caps:
        return gdk_keymap_get_caps_lock_state(keymap);
    case LockKey::Num:
        return gdk_keymap_get_num_lock_state(keymap);
    case LockKey::Scroll:
        return gdk_keymap_get_scroll_lock_state(keymap);
    }
    return false;
}

namespace {

struct TopLevelCommand {
    int commandId;
    wxWindow* target;
};

void OnTopLevelCommandActivated(GtkMenuItem*, gpointer data)
{
    const auto& command = *static_cast<const TopLevelCommand*>(data);
    // Posted, so that the menu bar has let go of the pointer before the
    // command runs.
    command.target->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, command.commandId));
}

// GTK opens a menu bar on a quick click and waits for a second one when the
// item has no popup to show: the release of the click runs the command.
gboolean OnTopLevelCommandReleased(GtkWidget* item, GdkEventButton* event, gpointer)
{
    GtkWidget* const shell = gtk_widget_get_parent(item);
    if (event->button != GDK_BUTTON_PRIMARY || !GTK_IS_MENU_SHELL(shell))
        return FALSE;
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(shell), item, TRUE);
    return TRUE;
}

} // namespace

void MakeTopLevelCommand(wxMenuBar& menuBar, int position, int commandId, wxWindow& target)
{
    wxMenu* menu = menuBar.GetMenu(position);
    if (!menu || !menu->m_owner)
        return;
    // Without a submenu, GTK activates the bar item itself instead of opening
    // an empty popup.
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(menu->m_owner), nullptr);
    g_signal_connect_data(
        menu->m_owner, "activate", G_CALLBACK(OnTopLevelCommandActivated), new TopLevelCommand{commandId, &target},
        [](gpointer data, GClosure*) { delete static_cast<TopLevelCommand*>(data); }, GConnectFlags{});
    g_signal_connect(menu->m_owner, "button-release-event", G_CALLBACK(OnTopLevelCommandReleased), nullptr);
}

namespace {

struct PrinterSearch {
    bool found = false;
    bool ended = false;
};

// GTK keeps the search's data until its own search ends, which may be after
// the caller has stopped waiting.
using SharedSearch = std::shared_ptr<PrinterSearch>;

gboolean OnPrinterListed(GtkPrinter* printer, gpointer data)
{
    // Printing without a dialog never picks a virtual printer such as a file.
    if (gtk_printer_is_virtual(printer))
        return FALSE;
    (*static_cast<SharedSearch*>(data))->found = true;
    return TRUE;
}

void OnPrinterSearchEnded(gpointer data)
{
    const std::unique_ptr<SharedSearch> search(static_cast<SharedSearch*>(data));
    (*search)->ended = true;
}

} // namespace

bool IsPrinterAvailable(std::chrono::milliseconds limit)
{
    const auto search = std::make_shared<PrinterSearch>();
    gtk_enumerate_printers(&OnPrinterListed, new SharedSearch(search), &OnPrinterSearchEnded, FALSE);
    bool timedOut = false;
    const guint timer = g_timeout_add(
        static_cast<guint>(limit.count()),
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timedOut);
    while (!search->found && !search->ended && !timedOut)
        g_main_context_iteration(nullptr, TRUE);
    if (!timedOut)
        g_source_remove(timer);
    return search->found;
}

namespace {

gboolean OnBrowserFocusIn(GtkWidget*, GdkEvent*, gpointer data)
{
    (*static_cast<std::function<void()>*>(data))();
    return FALSE;
}

void WatchChildFocus(GtkWidget* widget, gpointer data)
{
    // A click into a page whose widget kept the focus since it was created
    // moves no focus, so clicks count as well, on the browser widget itself.
    for (const char* signal : {"focus-in-event", "button-press-event"}) {
        g_signal_connect_data(
            widget, signal, G_CALLBACK(OnBrowserFocusIn),
            new std::function<void()>(*static_cast<std::function<void()>*>(data)),
            [](gpointer callback, GClosure*) { delete static_cast<std::function<void()>*>(callback); },
            GConnectFlags{});
    }
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), &WatchChildFocus, data);
}

} // namespace

void WatchBrowserFocus(wxWindow& browserParent, std::function<void()> onFocus)
{
    for (wxWindow* child : browserParent.GetChildren()) {
        if (GtkWidget* widget = child->GetHandle())
            WatchChildFocus(widget, &onFocus);
    }
}

} // namespace platform
