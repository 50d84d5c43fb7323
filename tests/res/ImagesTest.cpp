// The toolbar strip and its cuts, the toolbar built from XRC, and the icons.
#include <memory>

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/toolbar.h>

#include "res/Resources.h"

namespace {

TEST(Images, ToolbarStripIsThreeCutsOfSixteenByFifteen)
{
    const wxBitmap strip = res::ToolbarBitmap();
    ASSERT_TRUE(strip.IsOk());
    EXPECT_EQ(strip.GetSize(), wxSize(48, 15));
    const wxImage stripImage = strip.ConvertToImage();
    // The strip is 48 pixels wide, which makes three images of 16. Cut 2, for example, must equal
    // the columns 32 to 47.
    for (int i = 0; i < res::kToolbarImageCount; ++i) {
        const wxBitmap cut = res::ToolbarImage(i);
        ASSERT_TRUE(cut.IsOk()) << i;
        EXPECT_EQ(cut.GetSize(), wxSize(16, 15)) << i;
        const wxImage expected = stripImage.GetSubImage(wxRect(16 * i, 0, 16, 15));
        const wxImage actual = cut.ConvertToImage();
        // wxImage keeps three bytes per pixel, so 16 x 15 pixels are 720 bytes. The mask is not
        // part of them and is checked separately, at a corner and in the middle.
        EXPECT_TRUE(std::equal(actual.GetData(), actual.GetData() + 16 * 15 * 3, expected.GetData())) << i;
        EXPECT_TRUE(actual.IsTransparent(0, 0)) << "background of image " << i << " is not masked";
        EXPECT_FALSE(actual.IsTransparent(7, 7)) << "image " << i << " has nothing in its middle";
    }
}

TEST(Images, WorkspaceImagesAreMaskedSixteenByFifteen)
{
    // A transparent corner shows that the mask is applied, and an opaque middle that it has not
    // swallowed the picture.
    for (int i = 0; i < res::kWorkspaceImageCount; ++i) {
        const wxImage image = res::WorkspaceImage(i).ConvertToImage();
        EXPECT_EQ(image.GetSize(), wxSize(16, 15)) << i;
        EXPECT_TRUE(image.IsTransparent(0, 0)) << i;
        EXPECT_FALSE(image.IsTransparent(7, 7)) << i;
    }
}

TEST(Images, ToolbarFilesAreRgbWithoutAlpha)
{
    for (const char* name : {"memory:talvern/images/toolbar.png", "memory:talvern/images/workspace.png"}) {
        wxFileSystem fs;
        // OpenFile hands over ownership of the file, and the stream read below belongs to it, so
        // the file has to live until the image is loaded.
        const std::unique_ptr<wxFSFile> file(fs.OpenFile(name));
        ASSERT_TRUE(file) << name;
        const wxImage image(*file->GetStream(), wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(image.IsOk()) << name;
        EXPECT_FALSE(image.HasAlpha()) << name;
        EXPECT_EQ(image.GetSize(), wxSize(48, 15)) << name;
    }
}

TEST(Images, IconBundlesHaveEverySize)
{
    struct IconCase {
        wxIconBundle bundle;
        std::vector<int> sizes;
    };
    const IconCase cases[] = {
        {res::AppIcons(), {256, 128, 48, 32, 16}},
        {res::DocumentIcons(), {32, 16}},
    };
    for (const IconCase& c : cases) {
        // Equal counts, together with each listed size being found, leave no room for extra icons.
        // The exact-size lookup does not fall back to another size, so a missing one fails.
        EXPECT_EQ(c.bundle.GetIconCount(), c.sizes.size());
        for (const int size : c.sizes)
            EXPECT_TRUE(c.bundle.GetIconOfExactSize(wxSize(size, size)).IsOk()) << size;
    }
}

TEST(Toolbar, HasHomeBackForwardWithoutToolTipsThenTheCompareAndWorkspaceToggles)
{
    wxFrame frame(nullptr, wxID_ANY, "toolbar");
    wxToolBar* const toolbar = res::LoadToolBar(frame);
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(frame.GetToolBar(), toolbar);
    EXPECT_EQ(toolbar->GetToolBitmapSize(), wxSize(16, 15));
    // Marks a separator in the list below. Separators are recognised by kind and not by id, so
    // this value must differ from the real commands' ids.
    constexpr int kSeparator = 0;
    const int commands[] = {
        res::ID_NAV_HOME,     res::ID_NAV_BACK, res::ID_NAV_FORWARD,       kSeparator,
        res::ID_VIEW_COMPARE, kSeparator,       res::ID_VIEW_SIDE_BY_SIDE, res::ID_VIEW_SCROLL_TOGETHER,
        res::ID_VIEW_FOLLOW};
    // Separators count as tools, so the list must hold them at their positions.
    ASSERT_EQ(toolbar->GetToolsCount(), std::size(commands));
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        const wxToolBarToolBase* const tool = toolbar->GetToolByPos(static_cast<int>(i));
        if (commands[i] == kSeparator) {
            EXPECT_TRUE(tool->IsSeparator()) << i;
            continue;
        }
        EXPECT_EQ(tool->GetId(), commands[i]);
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(16, 15)) << commands[i];
        // Positions 0 to 2 are the navigation buttons and 3 is a separator, so the tools after it
        // are the toggles.
        EXPECT_EQ(tool->CanBeToggled(), i > 3) << commands[i];
        // The frame gives the workspace's toggles their tips from the prompts.
        EXPECT_EQ(tool->GetShortHelp(), commands[i] == res::ID_VIEW_COMPARE ? wxString(L"비교") : wxString())
            << commands[i];
    }
}

} // namespace
