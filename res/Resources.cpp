/*
 * Puts the embedded files into wxWidgets' memory file system, so that XRC and the pictures it
 * names can be loaded by "memory:" addresses, and then creates the toolbar and the About dialog
 * from them. LoadResources() must run first, and its own steps depend on their order: handlers,
 * command numbers, files, and the XRC last.
 */
#include "res/Resources.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/xrc/xmlres.h>

#include "res/EmbeddedFiles.h"

namespace res {
namespace {

// Everything lives under this folder of the memory file system.
constexpr std::string_view kMemoryFolder = "talvern/";

struct CommandName {
    const char* name;
    int id;
};

// The names the XRC files give to commands, so that XRCID() yields our numbers.
constexpr std::array<CommandName, 33> kCommandNames{{
    {"ID_FILE_NEW", ID_FILE_NEW},
    {"ID_FILE_OPEN", ID_FILE_OPEN},
    {"ID_FILE_CLOSE", ID_FILE_CLOSE},
    {"ID_FILE_PRINT_SETUP", ID_FILE_PRINT_SETUP},
    {"ID_APP_EXIT", ID_APP_EXIT},
    {"ID_VIEW_TOOLBAR", ID_VIEW_TOOLBAR},
    {"ID_VIEW_STATUS_BAR", ID_VIEW_STATUS_BAR},
    {"ID_VIEW_APPLOOK_WIN_2000", ID_VIEW_APPLOOK_WIN_2000},
    {"ID_VIEW_APPLOOK_OFF_XP", ID_VIEW_APPLOOK_OFF_XP},
    {"ID_VIEW_APPLOOK_WIN_XP", ID_VIEW_APPLOOK_WIN_XP},
    {"ID_VIEW_APPLOOK_OFF_2003", ID_VIEW_APPLOOK_OFF_2003},
    {"ID_VIEW_APPLOOK_VS_2005", ID_VIEW_APPLOOK_VS_2005},
    {"ID_VIEW_APPLOOK_VS_2008", ID_VIEW_APPLOOK_VS_2008},
    {"ID_VIEW_APPLOOK_OFF_2007_BLUE", ID_VIEW_APPLOOK_OFF_2007_BLUE},
    {"ID_VIEW_APPLOOK_OFF_2007_BLACK", ID_VIEW_APPLOOK_OFF_2007_BLACK},
    {"ID_VIEW_APPLOOK_OFF_2007_SILVER", ID_VIEW_APPLOOK_OFF_2007_SILVER},
    {"ID_VIEW_APPLOOK_OFF_2007_AQUA", ID_VIEW_APPLOOK_OFF_2007_AQUA},
    {"ID_APP_ABOUT", ID_APP_ABOUT},
    {"ID_WINDOW_NEW", ID_WINDOW_NEW},
    {"ID_NAV_HOME", ID_NAV_HOME},
    {"ID_NAV_BACK", ID_NAV_BACK},
    {"ID_NAV_FORWARD", ID_NAV_FORWARD},
    {"ID_VIEW_COMPARE", ID_VIEW_COMPARE},
    {"ID_FILE_SAVE_COMPARE", ID_FILE_SAVE_COMPARE},
    {"ID_VIEW_COMPARE_BOTTOM", ID_VIEW_COMPARE_BOTTOM},
    {"ID_VIEW_COMPARE_RIGHT", ID_VIEW_COMPARE_RIGHT},
    {"ID_VIEW_SIDE_BY_SIDE", ID_VIEW_SIDE_BY_SIDE},
    {"ID_VIEW_SCROLL_TOGETHER", ID_VIEW_SCROLL_TOGETHER},
    {"ID_VIEW_FOLLOW", ID_VIEW_FOLLOW},
    {"ID_WINDOW_REOPEN_PAIR", ID_WINDOW_REOPEN_PAIR},
    {"ID_WINDOW_OPEN_DOWNLOADS", ID_WINDOW_OPEN_DOWNLOADS},
    {"ID_WINDOW_PIN_PAIR", ID_WINDOW_PIN_PAIR},
    {"ID_WINDOW_FORGET_PAIR", ID_WINDOW_FORGET_PAIR},
}};

// The toolbar's images as toolbar.xrc names them, in strip order.
constexpr std::array<std::string_view, kToolbarImageCount> kToolbarImageFiles{"toolbar/home.png", "toolbar/back.png",
                                                                              "toolbar/forward.png"};
// Matched by index with WorkspaceImage(), so the order here must be that of the strip.
constexpr std::array<std::string_view, kWorkspaceImageCount> kWorkspaceImageFiles{
    "toolbar/side-by-side.png", "toolbar/scroll-together.png", "toolbar/follow.png"};

// The first file also serves AlreadyLoaded() as the sign that loading has been done.
constexpr std::array<std::string_view, 3> kXrcFiles{"xrc/menus.xrc", "xrc/toolbar.xrc", "xrc/about.xrc"};

// Passes lengths explicitly, since a string_view need not end in a null. "xrc/menus.xrc" becomes
// "talvern/xrc/menus.xrc".
wxString MemoryName(std::string_view file)
{
    return wxString::FromUTF8(kMemoryFolder.data(), kMemoryFolder.size()) +
           wxString::FromUTF8(file.data(), file.size());
}

// Keeps no flag but tries to open the first XRC file in the memory file system, so the memory
// handler must be registered before this is asked.
bool AlreadyLoaded()
{
    wxFileSystem fs;
    // OpenFile() returns a new object or nullptr; the unique_ptr frees it once the comparison is
    // made.
    return std::unique_ptr<wxFSFile>(fs.OpenFile("memory:" + MemoryName(kXrcFiles.front()))) != nullptr;
}

} // namespace

void LoadResources()
{
    // Needed before the images below, which are decoded from PNG and stored as PNG again. wxImage
    // takes ownership of the handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxFileSystem::HasHandlerForPath("memory:" + MemoryName("")))
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
    // Going on a second time would add the same names to the memory file system again, which
    // wxWidgets reports as an error.
    if (AlreadyLoaded())
        return;

    // The second argument is the number given to a name not yet known. This has to come before
    // menus or toolbars are created from XRC, or their commands would get generated IDs that match
    // none of ours.
    for (const CommandName& command : kCommandNames)
        wxXmlResource::GetXRCID(command.name, command.id);

    for (const EmbeddedFile& file : EmbeddedFiles())
        wxMemoryFSHandler::AddFile(MemoryName(file.name), file.bytes.data(), file.bytes.size());
    // The single pictures are not embedded files: each is cut from its strip and stored under its
    // own name.
    for (int i = 0; i < kToolbarImageCount; ++i)
        wxMemoryFSHandler::AddFile(MemoryName(kToolbarImageFiles[i]), ToolbarImage(i).ConvertToImage(),
                                   wxBITMAP_TYPE_PNG);
    for (int i = 0; i < kWorkspaceImageCount; ++i)
        wxMemoryFSHandler::AddFile(MemoryName(kWorkspaceImageFiles[i]), WorkspaceImage(i).ConvertToImage(),
                                   wxBITMAP_TYPE_PNG);

    wxXmlResource* const xrc = wxXmlResource::Get();
    xrc->InitAllHandlers();
    // The first file that fails to load ends the function, leaving those after it unloaded.
    for (const std::string_view file : kXrcFiles)
        wxCHECK_RET(xrc->Load("memory:" + MemoryName(file)), "an embedded XRC file does not load");
}

wxToolBar* LoadToolBar(wxFrame& frame)
{
    return wxXmlResource::Get()->LoadToolBar(&frame, "IDR_MAINFRAME");
}

// Fills a dialog object the caller already has, which therefore stays the caller's. The result is
// false when the dialog cannot be loaded.
bool LoadAboutDialog(wxDialog& dialog, wxWindow* parent)
{
    return wxXmlResource::Get()->LoadDialog(&dialog, parent, "IDD_ABOUTBOX");
}

std::span<const unsigned char> FrameworkCatalogue()
{
    const auto files = EmbeddedFiles();
    // The embedded bytes are searched directly, so this works without LoadResources(). The span
    // returned points into them and copies nothing; it is empty when the catalogue is not built
    // in.
    const auto file = std::ranges::find(files, std::string_view("i18n/wxstd-ko.mo"), &EmbeddedFile::name);
    wxCHECK_MSG(file != files.end(), {}, "no framework catalogue built in");
    return file->bytes;
}

} // namespace res
