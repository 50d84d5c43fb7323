/*
 * Casts wxTheApp to its host role, and records a view's owed first page before returning it.
 */
#include "browser/ViewHost.h"

#include "browser/TALVERNView.h"

#include <wx/app.h>

ViewHost& ViewHost::Get()
{
    return dynamic_cast<ViewHost&>(*wxTheApp);
}

std::u16string ViewHost::FirstPageFor(const CTALVERNView& view)
{
    site::OweFirstPage(Pairing(), view);
    return Site().HomeUrlFor(view.Region());
}
