#include "browser/ViewHost.h"

#include <wx/app.h>

ViewHost& ViewHost::Get()
{
    return dynamic_cast<ViewHost&>(*wxTheApp);
}
