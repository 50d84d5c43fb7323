/*
 * Decodes embedded PNG files into the toolbar's bitmaps and the windows' icon bundles. Toolbar and
 * workspace pictures lie side by side in one strip each, from which a single image is cut by its
 * index. Nothing is cached, so each call decodes its files again.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include <wx/image.h>
#include <wx/mstream.h>

#include "res/EmbeddedFiles.h"
#include "res/Resources.h"

namespace res {
namespace {

constexpr int kToolbarImageWidth = 16;
constexpr int kToolbarImageHeight = 15;
constexpr unsigned char kToolbarMask[] = {192, 192, 192};

wxImage EmbeddedImage(std::string_view name)
{
    const auto files = EmbeddedFiles();
    const auto file = std::ranges::find(files, name, &EmbeddedFile::name);
    wxCHECK_MSG(file != files.end(), wxImage(), "no such embedded image");
    // The stream reads the embedded bytes where they lie. Decoding needs the PNG handler, which
    // LoadResources() registers.
    wxMemoryInputStream stream(file->bytes.data(), file->bytes.size());
    return wxImage(stream, wxBITMAP_TYPE_PNG);
}

wxImage Strip(std::string_view name)
{
    wxImage strip = EmbeddedImage(name);
    // Set on the whole strip before cutting, because GetSubImage() hands the mask colour on to the
    // piece it returns.
    strip.SetMaskColour(kToolbarMask[0], kToolbarMask[1], kToolbarMask[2]);
    return strip;
}

wxImage ToolbarStrip()
{
    return Strip("images/toolbar.png");
}

wxBitmap Cut(const wxImage& strip, int index)
{
    // Index 2 takes the columns 32 to 47. The index is not checked here; the public functions do
    // that first.
    return wxBitmap(strip.GetSubImage(wxRect(index * kToolbarImageWidth, 0, kToolbarImageWidth, kToolbarImageHeight)));
}

wxIconBundle Icons(std::span<const std::string_view> names)
{
    wxIconBundle bundle;
    for (const std::string_view name : names) {
        wxIcon icon;
        // An icon takes its pixels from a bitmap, hence the step from image to bitmap to icon.
        icon.CopyFromBitmap(wxBitmap(EmbeddedImage(name)));
        bundle.AddIcon(icon);
    }
    return bundle;
}

} // namespace

wxBitmap ToolbarBitmap()
{
    return wxBitmap(ToolbarStrip());
}

wxBitmap ToolbarImage(int index)
{
    wxCHECK_MSG(index >= 0 && index < kToolbarImageCount, wxBitmap(), "no such toolbar image");
    return Cut(ToolbarStrip(), index);
}

wxBitmap WorkspaceImage(int index)
{
    wxCHECK_MSG(index >= 0 && index < kWorkspaceImageCount, wxBitmap(), "no such workspace image");
    return Cut(Strip("images/workspace.png"), index);
}

wxIconBundle AppIcons()
{
    constexpr std::array<std::string_view, 5> names{"images/talvern-256.png", "images/talvern-128.png",
                                                    "images/talvern-48.png", "images/talvern-32.png",
                                                    "images/talvern-16.png"};
    return Icons(names);
}

wxIconBundle DocumentIcons()
{
    constexpr std::array<std::string_view, 2> names{"images/document-32.png", "images/document-16.png"};
    return Icons(names);
}

} // namespace res
