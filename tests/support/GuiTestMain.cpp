// main for window tests that need no application class of their own.
#include "tests/support/GuiTestSupport.h"

int main(int argc, char** argv)
{
    return testing_support::RunGuiTests(argc, argv);
}
