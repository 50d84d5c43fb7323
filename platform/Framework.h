// Start-up and desktop steps of the application that only some platforms
// have. Each does the real thing where the platform offers it and nothing
// where it does not.
#pragma once

#include <chrono>
#include <functional>

class wxMenuBar;
class wxWindow;

namespace platform {

// Common controls of the native toolkit: GTK needs no separate start.
void InitCommonControls();
// A single-threaded COM apartment: there is no COM here.
void InitComApartment();
// OLE support and its ActiveX container: none here, so it always succeeds.
bool InitOle();
void EnableControlContainer();
void ExitOle();
// Each document offered to the taskbar separately: the desktop groups by
// application id instead.
void EnableTaskbarInteraction();
// Restart-manager registration: no such service here.
void SetRestartFlags(unsigned flags);
// The id under which the desktop groups the program's windows (the X11
// window class and the Wayland application id).
void SetApplicationId(const char* id);

enum class LockKey { Caps, Num, Scroll };
bool IsLockKeyOn(LockKey key);

// Makes the top-level entry at `position` of `menuBar` a plain command item
// that sends `commandId` to `target` when chosen, instead of opening an
// (empty) popup.
void MakeTopLevelCommand(wxMenuBar& menuBar, int position, int commandId, wxWindow& target);

// Whether there is a printer to print on without a dialog, looked for during
// at most `limit`. The toolkit's own search, made when printing starts, never
// ends while no print server answers.
bool IsPrinterAvailable(std::chrono::milliseconds limit);

// Calls `onFocus` whenever the native browser widget inside `browserParent`
// takes the keyboard focus or is clicked, which the toolkit does not report
// to wxWidgets.
void WatchBrowserFocus(wxWindow& browserParent, std::function<void()> onFocus);

} // namespace platform
