// The application's side of browser views under test: one document template
// of plain documents, child frames of a plain parent frame, the views paired
// by edition for mirroring. Tests say what becomes of completions.
#pragma once

#include "browser/PageDialogs.h"
#include "browser/TALVERNView.h"
#include "browser/ViewHost.h"
#include "site/ViewPair.h"

#include <wx/app.h>
#include <wx/docview.h>

class ViewTestDocument final : public wxDocument {
    wxDECLARE_DYNAMIC_CLASS(ViewTestDocument);
};

// Every question of a page is answered as cancelled.
class CancellingDialogs final : public PageDialogs {
public:
    void AskScript(wxWindow*, const PageAsker&, const platform::ScriptDialogRequest&, bool,
                   ScriptReplied replied) override
    {
        replied({});
    }
    void AskLogin(wxWindow*, const PageAsker&, const platform::LoginRequest&, LoginReplied replied) override
    {
        replied(std::nullopt);
    }
    void GiveUpAll() override {}
};

class ViewTestHost : public wxApp, public ViewHost, public site::ViewDirectory {
public:
    bool OnInit() override;
    int OnExit() override;

    site::PairingState& Pairing() override { return pairing; }
    wxFrame* CreateChildFrame(wxDocument* document, wxView* view) override;
    site::MirrorView* ViewOf(site::SiteRegion edition) const override { return views.Of(edition); }
    void ViewChoseEdition(CTALVERNView& view) override { views.Add(view); }
    void ForgetView(const CTALVERNView& view) override { views.Remove(view); }
    void ShowStatus(const wxString&) override {}
    PageDialogs& Dialogs() override { return dialogs; }
    void AskInTurn(std::function<void(QuestionDone)> ask) override
    {
        CallAfter([ask = std::move(ask)] { ask([] {}); });
    }

    wxDocManager* manager = nullptr;
    wxDocParentFrame* parent = nullptr;
    site::PairingState pairing;
    site::ViewPair<CTALVERNView> views;
    CancellingDialogs dialogs;
};
