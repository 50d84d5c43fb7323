// The About box: its texts and button where the dialog units put them, at
// the size of 170 x 62 dialog units, and its icon at its own size.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/statbmp.h>

#include "res/Resources.h"

namespace {

struct Placement {
    const char* control;
    wxPoint position; // dialog units
    wxSize size;      // dialog units
};

TEST(AboutDialog, ControlsSitWhereTheDialogUnitsSay)
{
    wxDialog dialog;
    ASSERT_TRUE(res::LoadAboutDialog(dialog, nullptr));
    EXPECT_EQ(dialog.GetClientSize(), dialog.ConvertDialogToPixels(wxSize(170, 62)));

    const Placement placements[] = {
        {"IDC_ABOUT_VERSION", {42, 14}, {114, 8}},
        {"IDC_ABOUT_COPYRIGHT", {42, 26}, {114, 8}},
        {"wxID_OK", {113, 41}, {50, 14}},
    };
    for (const Placement& p : placements) {
        const wxWindow* const control = wxWindow::FindWindowByName(p.control, &dialog);
        ASSERT_TRUE(control) << p.control;
        EXPECT_EQ(control->GetPosition(), dialog.ConvertDialogToPixels(p.position)) << p.control;
        EXPECT_EQ(control->GetSize(), dialog.ConvertDialogToPixels(p.size)) << p.control;
    }
}

TEST(AboutDialog, ShowsTheIconAndDefaultsToOk)
{
    wxDialog dialog;
    ASSERT_TRUE(res::LoadAboutDialog(dialog, nullptr));
    const auto* const icon = wxDynamicCast(wxWindow::FindWindowByName("IDC_ABOUT_ICON", &dialog), wxStaticBitmap);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->GetPosition(), dialog.ConvertDialogToPixels(wxPoint(14, 14)));
    EXPECT_EQ(icon->GetSize(), wxSize(32, 32));
    EXPECT_EQ(icon->GetBitmap().GetSize(), wxSize(32, 32));
    const wxWindow* const ok = dialog.FindWindow(wxID_OK);
    ASSERT_TRUE(ok);
    EXPECT_EQ(dialog.GetDefaultItem(), ok);
}

} // namespace
