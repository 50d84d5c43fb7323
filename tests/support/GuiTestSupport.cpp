#include "tests/support/GuiTestSupport.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/timer.h>

namespace testing_support {

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wxWidgets assertion in " << function.utf8_str() << ": "
                                          << condition.utf8_str() << " " << message.utf8_str();
}

} // namespace

GuiEnvironment::GuiEnvironment(int argc, char** argv, std::function<wxApp*()> makeApp)
    : m_argc(argc), m_argv(argv), m_makeApp(std::move(makeApp))
{
}

void GuiEnvironment::SetUp()
{
    wxApp::SetInstance(m_makeApp ? m_makeApp() : new TestApp);
    wxSetAssertHandler(&FailOnAssert);
    ASSERT_TRUE(wxEntryStart(m_argc, m_argv)) << "wxWidgets did not start; is DISPLAY set?";
    delete wxLog::SetActiveTarget(new wxLogStderr);
    ASSERT_TRUE(wxTheApp->CallOnInit()) << "the application did not initialise";
}

void GuiEnvironment::TearDown()
{
    if (wxTheApp)
        wxTheApp->OnExit();
    wxEntryCleanup();
}

int RunGuiTests(int argc, char** argv, std::function<wxApp*()> makeApp)
{
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest owns the environment.
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment(argc, argv, std::move(makeApp)));
    return RUN_ALL_TESTS();
}

bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    if (done())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    wxGUIEventLoop loop;
    wxTimer timer;
    // A check may itself run the loop (a page's script waits for its
    // result): the timer firing inside it checks nothing, and the end is
    // left for this loop to take once the check is over.
    bool checking = false;
    // What the check that ended the loop found: events handled after it,
    // before the loop is left, may have moved on from what it waited for.
    bool met = false;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (std::exchange(checking, true))
            return;
        met = done();
        const bool over = met || std::chrono::steady_clock::now() >= deadline;
        checking = false;
        if (over)
            loop.ScheduleExit();
    });
    timer.Start(10);
    loop.Run();
    // The last check below may run the loop too, with this one over.
    timer.Stop();
    return met || done();
}

void RunFor(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    RunUntil([end] { return std::chrono::steady_clock::now() >= end; }, duration);
}

void PaceInput()
{
    RunFor(std::chrono::milliseconds(200));
}

} // namespace testing_support
