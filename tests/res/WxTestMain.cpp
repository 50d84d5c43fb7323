// Runs the resource tests inside a started wxApp, as the program loads its
// resources: once, after the toolkit is up. wx assertions and logged errors
// become test failures instead of dialogs that would stall the run.
#include <cstdio>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/log.h>

#include "res/Resources.h"

namespace {

class FailingLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning)
            ADD_FAILURE() << "logged: " << message.utf8_string();
    }
};

void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str(), line)
        << function.utf8_string() << ": " << condition.utf8_string() << " " << message.utf8_string();
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests at build time needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    wxSetAssertHandler(FailOnAssert);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fputs("cannot start wxWidgets: is DISPLAY set?\n", stderr);
        return 1;
    }
    FailingLog log;
    wxLog* const previousLog = wxLog::SetActiveTarget(&log);
    res::LoadResources();
    const int result = RUN_ALL_TESTS();
    wxLog::SetActiveTarget(previousLog);
    wxEntryCleanup();
    return result;
}
