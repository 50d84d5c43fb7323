// The resources of TALVERN, all built into the executable: menus, toolbar and
// About dialog as XRC, images as PNG, strings and accelerators as tables.
// Call res::LoadResources() after wxApp has started, before the rest.
#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>

#include "res/Accelerators.h"
#include "res/CommandIds.h"
#include "res/Menus.h"
#include "res/StringTable.h"

class wxDialog;
class wxFrame;
class wxToolBar;
class wxWindow;

#include <span>

namespace res {

inline constexpr int kToolbarImageCount = 3;
inline constexpr int kWorkspaceImageCount = 3;

// Registers the XRC handlers, the PNG image handler, the memory file system
// with the embedded files, and the command names used in the XRC. A second
// call does nothing.
void LoadResources();

// Bitmap IDR_MAINFRAME: the 48 x 15 strip, its grey background masked out.
wxBitmap ToolbarBitmap();

// The 16 x 15 image at index 0 (Home), 1 (Back) or 2 (Forward) of the strip.
wxBitmap ToolbarImage(int index);

// The 16 x 15 image at index 0 (side by side), 1 (scroll together) or 2
// (following) of the workspace's strip, after Home, Back and Forward.
wxBitmap WorkspaceImage(int index);

// Icon IDR_MAINFRAME: 256, 128, 48, 32 and 16 pixels.
wxIconBundle AppIcons();

// Icon IDR_TALVERNTYPE: 32 and 16 pixels.
wxIconBundle DocumentIcons();

// Toolbar IDR_MAINFRAME, created in and set on the frame.
wxToolBar* LoadToolBar(wxFrame& frame);

// Creates dialog IDD_ABOUTBOX into a default-constructed dialog.
bool LoadAboutDialog(wxDialog& dialog, wxWindow* parent);

// The framework's own texts in Korean: a compiled gettext catalogue.
std::span<const unsigned char> FrameworkCatalogue();

} // namespace res
