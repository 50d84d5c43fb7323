// The questions a page puts to the user through its view: script dialogs and
// logins, each named by the edition and the host that ask.
#pragma once

#include "platform/PageRequests.h"
#include "site/SiteTable.h"

#include <wx/string.h>

#include <optional>

class wxWindow;

struct PageAsker {
    site::SiteRegion region = site::RegionKr;
    wxString host;
};

class PageDialogs {
public:
    virtual ~PageDialogs() = default;

    // Modal over `parent`; each returns once the user has answered.
    virtual platform::ScriptDialogAnswer AskScript(wxWindow* parent, const PageAsker& asker,
                                                   const platform::ScriptDialogRequest& request) = 0;
    // Nothing when the user cancels.
    virtual std::optional<platform::Login> AskLogin(wxWindow* parent, const PageAsker& asker,
                                                    const platform::LoginRequest& request) = 0;
};
