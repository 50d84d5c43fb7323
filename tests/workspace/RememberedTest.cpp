// A later run of the program starts with the workspace as the last run left
// it: the settings store says side by side and scroll together are off.
#include "tests/support/AppUnderTest.h"

#include "browser/TALVERNView.h"
#include "platform/TabGroups.h"
#include "shell/MainFrame.h"
#include "shell/TALVERNApp.h"
#include "shell/Workspace.h"

#include <wx/webview.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace app_test;

TEST(RememberedWorkspace, StartsInOneGroupWithoutScrollingTogether)
{
    const auto pair = WaitForStartup();
    ASSERT_TRUE(pair);
    const auto& groups = dynamic_cast<const platform::TabGroups&>(*MainFrame().GetNotebook());
    EXPECT_EQ(groups.GroupCount(), 1u);
    EXPECT_FALSE(MainFrame().GetWorkspace().SideBySide());
    EXPECT_FALSE(MainFrame().GetWorkspace().ScrollTogether());
    EXPECT_TRUE(wxGetApp().Following()) << "following starts on in every run";
    EXPECT_TRUE(WebViewOf(*pair->us)->IsShownOnScreen());
    EXPECT_FALSE(WebViewOf(*pair->kr)->IsShownOnScreen());
}

} // namespace

int main(int argc, char** argv)
{
    // The home exists once the site does; the store is written before the
    // program reads it.
    app_test::Site();
    std::ofstream(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "TALVERN.conf")
        << "[View]\nSideBySide=0\nScrollTogether=0\n";
    return app_test::RunAppTests(argc, argv);
}
