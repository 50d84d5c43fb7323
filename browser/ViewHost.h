// What a browser view needs from the application that owns the pairing: the
// site table, the pairing state, following over the open documents, a child
// frame to live in, a place in the window once its edition is known, the
// status bar and the user's answers to its pages.
#pragma once

#include "platform/WebView2.h"
#include "site/NavigationMirror.h"

#include <functional>
#include <string>

class CTALVERNView;
class PageDialogs;
class wxString;

class wxDocument;
class wxView;
class wxFrame;

class ViewHost {
public:
    virtual const site::SiteTable& Site() const = 0;
    virtual site::PairingState& Pairing() = 0;
    virtual void MirrorNavigation(const site::MirrorView& view, platform::ICoreWebView2* sender,
                                  const platform::ICoreWebView2NavigationCompletedEventArgs* args) = 0;
    // The browser's other navigation events, the user's commands in a view,
    // and a view that goes: for following. Hosts that follow nothing ignore them.
    virtual void FollowNavigationEvent(const site::MirrorView& /*view*/, const platform::NavigationEvent& /*event*/) {}
    virtual void UserCommandIn(const site::MirrorView& /*view*/) {}
    // `view` has chosen its edition, before its browser starts; it goes
    // from the pair again as it closes.
    virtual void ViewChoseEdition(CTALVERNView& view) = 0;
    virtual void ForgetView(const CTALVERNView& /*view*/) {}
    // A new document child frame for `view`; the frame is owned by the main frame.
    virtual wxFrame* CreateChildFrame(wxDocument* document, wxView* view) = 0;

    // The view has chosen its edition and started its browser.
    virtual void PlaceView(CTALVERNView& /*view*/) {}
    // The page the new browser of `view` opens first, which moves no other view.
    virtual std::u16string FirstPageFor(const CTALVERNView& view);
    // The user scrolled the page of `view` to `place` (see platform::PageScroller).
    virtual void PageScrolled(const CTALVERNView& /*view*/, const std::string& /*place*/) {}
    // The message pane of the main window's status bar.
    virtual void ShowStatus(const wxString& text) = 0;
    virtual PageDialogs& Dialogs() = 0;
    // The user chose to see no more dialogs of the page shown in a `region`
    // view, and one has been answered without a word.
    virtual void DialogsBlocked(site::SiteRegion /*region*/) {}
    // Runs `ask` from the message loop once every question asked this way
    // before has been answered: the user answers one page at a time. `ask`
    // calls its argument once its own question is answered or given up.
    using QuestionDone = std::function<void()>;
    virtual void AskInTurn(std::function<void(QuestionDone done)> ask) = 0;

    // The running application, which must be a ViewHost.
    static ViewHost& Get();

protected:
    ~ViewHost() = default;
};
