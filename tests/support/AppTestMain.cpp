// main for test programs of the running application that need nothing set
// up before it.
#include "tests/support/AppUnderTest.h"

int main(int argc, char** argv)
{
    return app_test::RunAppTests(argc, argv);
}
