// The questions a page puts to the user through its view: script dialogs and
// logins, each named by the edition and the host that ask.
#pragma once

#include "platform/PageRequests.h"
#include "site/SiteTable.h"

#include <wx/string.h>

#include <functional>
#include <optional>

class wxWindow;

struct PageAsker {
    site::SiteRegion region = site::RegionKr;
    wxString host;
};

// What the user said to a script dialog.
struct ScriptDialogReply {
    platform::ScriptDialogAnswer answer;
    // The user asked to see no more dialogs of the page's document.
    bool blockFurther = false;
};

class PageDialogs {
public:
    using ScriptReplied = std::function<void(const ScriptDialogReply&)>;
    using LoginReplied = std::function<void(const std::optional<platform::Login>&)>;

    virtual ~PageDialogs() = default;

    // Each shows its question over `parent` and returns at once, leaving the
    // rest of the program usable; `replied` runs once, with the user's answer,
    // or as cancelled when the question is given up or its window goes.
    // `offerToBlock` adds the choice to see no more of the page's dialogs.
    virtual void AskScript(wxWindow* parent, const PageAsker& asker, const platform::ScriptDialogRequest& request,
                           bool offerToBlock, ScriptReplied replied) = 0;
    // Nothing when the user cancels.
    virtual void AskLogin(wxWindow* parent, const PageAsker& asker, const platform::LoginRequest& request,
                          LoginReplied replied) = 0;
    // Closes every question still open, each replied to as cancelled: the
    // program is ending.
    virtual void GiveUpAll() = 0;
};
