// TALVERN starts here: the framework's, toolkit's and engine's texts are set to
// Korean and the command line is answered where that needs no display; then
// shell/TALVERNApp.cpp brings up the main window, opens the Korean and then
// the US edition and keeps them on corresponding pages, or runs a --compare
// batch.
#include "platform/Language.h"
#include "res/Resources.h"
#include "shell/CommandLine.h"
#include "shell/TALVERNApp.h"

#include <cstdlib>

wxIMPLEMENT_APP_NO_MAIN(CTALVERNApp);

int main(int argc, char** argv)
{
    platform::UseProgramLanguage(res::FrameworkCatalogue());
    // Help, the version and a wrong command line are answered without a display.
    if (const auto status = shell::AnswerCommandLine(argc, argv))
        return *status;
    // Every other start opens a window, a batch run too.
    if (shell::RefuseStartWithoutDisplay(argc, argv))
        return EXIT_FAILURE;
    // A start that fails is -1 here; a batch run ends with a status of its own.
    const int status = wxEntry(argc, argv);
    return status < 0 ? EXIT_FAILURE : status;
}
