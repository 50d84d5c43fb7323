// Ctrl+P in a page runs the framework's print path without a print dialog.
// On a machine where no print server answers, the user gets the framework's
// message at once, and the program goes on.
#include "browser/TALVERNView.h"
#include "tests/commands/AppTest.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <cstdio>
#include <cstdlib>

namespace commands_test {
namespace {

using site::RegionKr;
using site::RegionUs;

// Records every modal dialog shown while it lives and closes each one with
// Return once the display shows it, as a user would.
class DialogCloser final : public wxModalDialogHook {
public:
    explicit DialogCloser(wxUIActionSimulator& input) : m_input(input)
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CloseShownDialog(); });
        m_timer.Start(100);
        Register();
    }
    ~DialogCloser() override { Unregister(); }

    // The message of each dialog; empty for dialogs that are not message boxes.
    const std::vector<wxString>& Messages() const { return m_messages; }
    bool IsShowing() const { return m_dialog != nullptr; }

private:
    int Enter(wxDialog* dialog) override
    {
        const auto* message = dynamic_cast<const wxMessageDialogBase*>(dialog);
        m_messages.push_back(message ? message->GetMessage() : wxString());
        m_dialog = dialog;
        m_closing = false;
        return wxID_NONE;
    }

    void Exit(wxDialog*) override { m_dialog = nullptr; }

    void CloseShownDialog()
    {
        if (!m_dialog || m_closing || !gtk_widget_get_mapped(m_dialog->GetHandle()))
            return;
        m_closing = true;
        m_input.Char(WXK_RETURN);
    }

    wxUIActionSimulator& m_input;
    wxTimer m_timer;
    std::vector<wxString> m_messages;
    wxDialog* m_dialog = nullptr;
    bool m_closing = false;
};

// Ends the test program when a wait that should end does not, instead of
// leaving it hung inside the toolkit.
class Watchdog {
public:
    explicit Watchdog(const char* what)
    {
        m_timer.Bind(wxEVT_TIMER, [what](wxTimerEvent&) {
            std::fprintf(stderr, "%s\n", what);
            std::_Exit(EXIT_FAILURE);
        });
        m_timer.StartOnce(60'000);
    }

private:
    wxTimer m_timer;
};

class Printing : public AppTest {};

TEST_F(Printing, WithoutAPrinterShowsTheFrameworksMessageAndGoesOn)
{
    const CTALVERNView& kr = View(RegionKr);
    ASSERT_NO_FATAL_FAILURE(ClickTab(kr));
    ASSERT_NO_FATAL_FAILURE(FollowLink(kr, "to-news", "game/news/"));
    ClickIntoPage(kr);
    Site().ClearRequests();
    {
        DialogCloser dialogs(m_input);
        const Watchdog watchdog("Ctrl+P never returned");
        PressKey('p', wxMOD_CONTROL);
        EXPECT_TRUE(testing_support::RunUntil([&] { return !dialogs.Messages().empty() && !dialogs.IsShowing(); },
                                              kLoadTimeout));
        EXPECT_EQ(dialogs.Messages(),
                  std::vector{wxGetTranslation("There was a problem printing.\nPerhaps your current printer is not "
                                               "set correctly?")});
    }
    app_test::WaitForRest();
    EXPECT_EQ(Requests(), std::vector<std::string>{});
    EXPECT_EQ(Source(kr), Url(RegionKr, "game/news/"));

    PressKey('h');
    WaitForRequests(2);
    EXPECT_EQ(Requests(), Sorted({Request(RegionKr, "game/"), Request(RegionUs, "game/")}));
}

} // namespace
} // namespace commands_test

int main(int argc, char** argv)
{
    // No print server answers, whatever this machine has: it has no printer.
    setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    return app_test::RunAppTests(argc, argv);
}
