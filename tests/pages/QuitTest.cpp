// The program ends while a page's dialog is up, the page asking again and
// again: the menu's 끝내기 gives the dialog up, and the main window and every
// other window go at once, as at any other end of the program.
#include "browser/TALVERNView.h"
#include "res/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/PageDialogWindows.h"
#include "shell/TALVERNApp.h"
#include "tests/pages/PageTestSupport.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>

namespace {

using namespace pages_test;
using testing_support::RunUntil;

bool PageDialogShown()
{
    for (const wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<const CPageDialog*>(window) && window->IsShown())
            return true;
    return false;
}

using Quitting = PageRequestsTest;

TEST_F(Quitting, ExitWorksWhileAPagesDialogIsUp)
{
    wxGetApp().m_pageDialogs = std::make_unique<CPageDialogWindows>();
    m_dialogs = nullptr;
    m_kr->Browser()->Navigate(
        site::Utf16FromAscii(Url(site::RegionKr, "game/requests/dialog-loop/?kind=alert&in=ko-kr")));
    ASSERT_TRUE(RunUntil(PageDialogShown, app_test::kLoadTimeout)) << "no dialog was shown";

    const wxWeakRef<wxWindow> frame(&app_test::MainFrame());
    wxCommandEvent exit(wxEVT_MENU, res::ID_APP_EXIT);
    exit.SetEventObject(frame.get());
    frame->ProcessWindowEvent(exit);
    EXPECT_TRUE(RunUntil([&] { return !frame && wxTopLevelWindows.empty(); }, app_test::kLoadTimeout))
        << wxTopLevelWindows.size() << " windows left";
}

} // namespace
