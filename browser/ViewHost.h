// What a browser view needs from the application that owns the pairing: the
// site table, the pairing state, mirroring over the open documents, and a
// child frame to live in.
#pragma once

#include "site/NavigationMirror.h"

class wxDocument;
class wxView;
class wxFrame;

class ViewHost {
public:
    virtual const site::SiteTable& Site() const = 0;
    virtual site::PairingState& Pairing() = 0;
    virtual void MirrorNavigation(const site::MirrorView& view, platform::ICoreWebView2* sender,
                                  const platform::ICoreWebView2NavigationCompletedEventArgs* args) = 0;
    // A new document child frame for `view`; the frame is owned by the main frame.
    virtual wxFrame* CreateChildFrame(wxDocument* document, wxView* view) = 0;

    // The running application, which must be a ViewHost.
    static ViewHost& Get();

protected:
    ~ViewHost() = default;
};
