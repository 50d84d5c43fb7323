// The compare pane across runs of the program with one settings file: docked
// right and widened by its sash in one run, it is docked right at that width
// in the next; a layout that an older run saved floating off the screen comes
// back docked. Each run is this test program started again as a child, the
// run it is named in the environment; the runs' tests are its suites.
#include "tests/support/AppUnderTest.h"
#include "tests/support/ChildProgram.h"

#include "res/CommandIds.h"
#include "shell/CompareDock.h"
#include "shell/ComparePane.h"
#include "shell/ComparePanePlace.h"
#include "shell/MainFrame.h"
#include "shell/Settings.h"

#include <wx/aui/dockart.h>
#include <wx/config.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace app_test;
using shell::PaneSide;
using testing_support::RunUntil;

// Which run a child is, and the folder the runs hand their files on in.
constexpr const char* kRunVariable = "COMPARE_PANE_RUN";
constexpr const char* kFolderVariable = "COMPARE_PANE_FOLDER";
// What the first run leaves for the second.
constexpr const char* kSettingsFile = "TALVERN.conf";
constexpr const char* kWidthFile = "width";

fs::path Folder()
{
    return std::getenv(kFolderVariable);
}

fs::path SettingsOfThisRun()
{
    return fs::path(std::getenv("XDG_CONFIG_HOME")) / kSettingsFile;
}

CCompareDock& Dock()
{
    return MainFrame().CompareDock();
}

wxRect ClientArea()
{
    return {MainFrame().ClientToScreen(wxPoint(0, 0)), MainFrame().GetClientSize()};
}

// Shown, docked and inside the frame's client area, along the right side or
// across the bottom.
bool ShownDockedAt(PaneSide side)
{
    const wxAuiPaneInfo& info = Dock().Manager().GetPane("compare");
    const wxRect pane = Dock().Pane().GetScreenRect();
    const wxRect client = ClientArea();
    if (!Dock().Pane().IsShownOnScreen() || info.IsFloating() || info.frame || !client.Contains(pane))
        return false;
    return side == PaneSide::Right ? pane.GetRight() > client.GetRight() - 10 && pane.height > client.height * 3 / 4
                                   : pane.GetBottom() > client.GetBottom() - 10 && pane.width > client.width * 9 / 10;
}

shell::ComparePanePlace Saved()
{
    return shell::PlaceFromLayout(settings::ReadComparePaneLayout(*wxConfigBase::Get()));
}

TEST(FirstRun, ThePaneIsDockedRightAndWidenedByItsSash)
{
    ASSERT_TRUE(WaitForStartup());
    wxCommandEvent right(wxEVT_MENU, res::ID_VIEW_COMPARE_RIGHT);
    MainFrame().ProcessWindowEvent(right);
    ASSERT_TRUE(RunUntil([] { return ShownDockedAt(PaneSide::Right); }, kEventTimeout));
    const int before = Dock().Pane().GetSize().x;

    // The sash runs down the pane's left border, 120 pixels to the left.
    wxAuiDockArt& art = *Dock().Manager().GetArtProvider();
    const wxRect pane = Dock().Pane().GetScreenRect();
    const wxPoint sash(pane.x - art.GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE) -
                           art.GetMetric(wxAUI_DOCKART_SASH_SIZE) / 2,
                       pane.y + pane.height / 2);
    wxUIActionSimulator input;
    input.MouseMove(sash);
    testing_support::PaceInput();
    input.MouseDown();
    testing_support::PaceInput();
    for (int step = 1; step <= 6; ++step) {
        input.MouseMove(sash - wxPoint(20 * step, 0));
        testing_support::PaceInput();
    }
    input.MouseUp();
    EXPECT_TRUE(RunUntil([&] { return Dock().Pane().GetSize().x >= before + 100; }, kEventTimeout))
        << "the sash did not widen the pane from " << before;
    EXPECT_TRUE(RunUntil([] { return Saved().side == PaneSide::Right && Saved().width == Dock().Pane().GetSize().x; },
                         kEventTimeout))
        << settings::ReadComparePaneLayout(*wxConfigBase::Get());
    std::ofstream(Folder() / kWidthFile) << Dock().Pane().GetSize().x;
}

TEST(SecondRun, ThePaneIsBackOnTheRightAtItsWidth)
{
    ASSERT_TRUE(WaitForStartup());
    int width = 0;
    std::ifstream(Folder() / kWidthFile) >> width;
    ASSERT_GT(width, shell::ComparePanePlace::kDefaultWidth);
    EXPECT_TRUE(ShownDockedAt(PaneSide::Right));
    EXPECT_EQ(Dock().Pane().GetSize().x, width);
}

TEST(FloatingRun, ThePaneIsDockedAtTheBottomInsideTheFrame)
{
    ASSERT_TRUE(WaitForStartup());
    EXPECT_TRUE(ShownDockedAt(PaneSide::Bottom));
    EXPECT_EQ(Dock().Pane().GetSize().y, shell::ComparePanePlace::kDefaultHeight);
}

// A run of this program as `run`, in a fresh home of its own; its output
// when it fails.
::testing::AssertionResult RunsToTheEnd(const std::string& run, const fs::path& folder)
{
    const fs::path output = folder / (run + ".out");
    testing_support::ChildProgram program(fs::read_symlink("/proc/self/exe"), {},
                                          {{kRunVariable, run}, {kFolderVariable, folder.string()}},
                                          folder / (run + ".err"), output);
    const std::optional<int> status = program.WaitForExit(testing_support::kProgramTimeout);
    if (status == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run << " ended with " << (status ? std::to_string(*status) : "no status")
                                         << ":\n"
                                         << testing_support::ReadFile(output);
}

TEST(ComparePaneRuns, DockedRightAndWidenedItComesBackSoAfterARestart)
{
    const testing_support::TemporaryHome folder("talvern-compare-pane-runs");
    ASSERT_TRUE(RunsToTheEnd("FirstRun", folder.Path()));
    ASSERT_TRUE(RunsToTheEnd("SecondRun", folder.Path()));
}

TEST(ComparePaneRuns, ALayoutSavedFloatingOffTheScreenComesBackDocked)
{
    const testing_support::TemporaryHome folder("talvern-compare-pane-runs");
    EXPECT_TRUE(RunsToTheEnd("FloatingRun", folder.Path()));
}

// As an older run wrote the shown pane floating, its frame past the screen's
// far corner.
constexpr const char* kFloatingLayout =
    "name=compare;caption=비교;state=2099177;dir=3;layer=0;row=0;pos=0;prop=100000;bestw=-1;besth=260;"
    "minw=-1;minh=120;maxw=-1;maxh=-1;floatx=5000;floaty=4000;floatw=700;floath=400";

} // namespace

int main(int argc, char** argv)
{
    const char* const run = std::getenv(kRunVariable);
    if (!run) {
        ::testing::InitGoogleTest(&argc, argv);
        GTEST_FLAG_SET(filter, "ComparePaneRuns.*");
        return RUN_ALL_TESTS();
    }
    // The home exists once the site does; the store is laid there before the
    // program reads it, and handed on once the program has ended.
    app_test::Site();
    const std::string name = run;
    if (name == "SecondRun")
        fs::copy_file(Folder() / kSettingsFile, SettingsOfThisRun());
    if (name == "FloatingRun")
        std::ofstream(SettingsOfThisRun()) << "[Compare]\nLayout=" << kFloatingLayout << "\n";
    GTEST_FLAG_SET(filter, name + ".*");
    const int status = app_test::RunAppTests(argc, argv);
    if (name == "FirstRun")
        fs::copy_file(SettingsOfThisRun(), Folder() / kSettingsFile, fs::copy_options::overwrite_existing);
    return status;
}
