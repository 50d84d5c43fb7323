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
    for (int i = 0; i < res::kToolbarImageCount; ++i) {
        const wxBitmap cut = res::ToolbarImage(i);
        ASSERT_TRUE(cut.IsOk()) << i;
        EXPECT_EQ(cut.GetSize(), wxSize(16, 15)) << i;
        const wxImage expected = stripImage.GetSubImage(wxRect(16 * i, 0, 16, 15));
        const wxImage actual = cut.ConvertToImage();
        EXPECT_TRUE(std::equal(actual.GetData(), actual.GetData() + 16 * 15 * 3, expected.GetData())) << i;
        EXPECT_TRUE(actual.IsTransparent(0, 0)) << "background of image " << i << " is not masked";
        EXPECT_FALSE(actual.IsTransparent(7, 7)) << "image " << i << " has nothing in its middle";
    }
}

TEST(Images, ToolbarFileIsRgbWithoutAlpha)
{
    wxFileSystem fs;
    const std::unique_ptr<wxFSFile> file(fs.OpenFile("memory:talvern/images/toolbar.png"));
    ASSERT_TRUE(file);
    const wxImage image(*file->GetStream(), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    EXPECT_FALSE(image.HasAlpha());
    EXPECT_EQ(image.GetSize(), wxSize(48, 15));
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
        EXPECT_EQ(c.bundle.GetIconCount(), c.sizes.size());
        for (const int size : c.sizes)
            EXPECT_TRUE(c.bundle.GetIconOfExactSize(wxSize(size, size)).IsOk()) << size;
    }
}

TEST(Toolbar, HasHomeBackForwardWithoutToolTipsThenTheCompareToggle)
{
    wxFrame frame(nullptr, wxID_ANY, "toolbar");
    wxToolBar* const toolbar = res::LoadToolBar(frame);
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(frame.GetToolBar(), toolbar);
    EXPECT_EQ(toolbar->GetToolBitmapSize(), wxSize(16, 15));
    constexpr int kSeparator = 0;
    const int commands[] = {res::ID_NAV_HOME, res::ID_NAV_BACK, res::ID_NAV_FORWARD, kSeparator, res::ID_VIEW_COMPARE};
    ASSERT_EQ(toolbar->GetToolsCount(), std::size(commands));
    for (int i = 0; i < res::kToolbarImageCount; ++i) {
        const wxToolBarToolBase* const tool = toolbar->GetToolByPos(i);
        EXPECT_EQ(tool->GetId(), commands[i]);
        EXPECT_TRUE(tool->GetShortHelp().empty()) << commands[i];
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(16, 15)) << commands[i];
    }
    const wxToolBarToolBase* const compare = toolbar->GetToolByPos(4);
    EXPECT_EQ(compare->GetId(), res::ID_VIEW_COMPARE);
    EXPECT_TRUE(compare->CanBeToggled());
    EXPECT_EQ(compare->GetShortHelp(), wxString(L"비교"));
}

} // namespace
