// TALVERN starts here: the application object in shell/TALVERNApp.h brings up
// the main frame, the two editions and their mirroring.
#include "shell/TALVERNApp.h"

wxIMPLEMENT_APP(CTALVERNApp);
