// For tests that open real windows: wxWidgets started around the whole test
// program, and the message loop run until something has happened.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

class wxApp;

namespace testing_support {

// Starts wxWidgets before the first test and shuts it down after the last.
// `makeApp` makes the application object (wxWidgets owns it); by default a
// plain one with nothing to initialise. wxWidgets assertions fail the
// running test, and log messages go to stderr instead of dialogs.
class GuiEnvironment : public ::testing::Environment {
public:
    GuiEnvironment(int argc, char** argv, std::function<wxApp*()> makeApp = {});

    void SetUp() override;
    void TearDown() override;

private:
    int m_argc;
    char** m_argv;
    std::function<wxApp*()> m_makeApp;
};

// A test program's main: GoogleTest with a GuiEnvironment. Listing the tests
// needs no display.
int RunGuiTests(int argc, char** argv, std::function<wxApp*()> makeApp = {});

// The generous timeouts of every window test, for a machine busy with other
// builds and tests: long enough for a page of the test site to load, and for
// the program to report what follows from something a test did.
inline constexpr std::chrono::seconds kLoadTimeout{30};
inline constexpr std::chrono::seconds kEventTimeout{10};
// Long enough for a child program to start, do its work and end.
inline constexpr std::chrono::seconds kProgramTimeout{120};
// Long enough for any further event of a finished navigation to show up.
inline constexpr std::chrono::milliseconds kSettle{1500};

// Runs the message loop until `done` returns true or `timeout` has passed;
// returns what `done` says at the end.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Runs the message loop for `duration`: for checking that nothing more happens.
void RunFor(std::chrono::milliseconds duration);

// Simulated input (XTEST) reports no delivery: the toolkit is given this long
// to see one step (a pointer move, a click, a key) before the next.
void PaceInput();

} // namespace testing_support
