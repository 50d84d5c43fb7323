// The application: the site table, the pairing state and the chosen look
// for the whole run, the one document template, and start-up.
#pragma once

#include "browser/ViewHost.h"
#include "site/NavigationMirror.h"

#include <wx/app.h>
#include <wx/docview.h>

#include <memory>
#include <optional>

class CMainFrame;

class CTALVERNApp final : public wxApp, public ViewHost, private site::ViewDirectory {
public:
    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    const site::SiteTable& Site() const override { return *m_site; }
    site::PairingState& Pairing() override { return m_pairing; }
    void MirrorNavigation(const site::MirrorView& view, platform::ICoreWebView2* sender,
                          const platform::ICoreWebView2NavigationCompletedEventArgs* args) override;
    wxFrame* CreateChildFrame(wxDocument* document, wxView* view) override;

    // Filled once the hosts are known, before any view exists.
    std::optional<site::SiteTable> m_site;
    site::PairingState m_pairing;
    unsigned m_nVisualStyle = 0;

private:
    site::MirrorView* FirstViewOfDocument(std::size_t index) const override;
    bool ProcessCommandLine();

    void OnStandardCommand(wxCommandEvent& event);
    void OnWindowNew(wxCommandEvent& event);
    void OnAppAbout(wxCommandEvent& event);

    std::unique_ptr<wxDocManager> m_docManager;
    CMainFrame* m_mainFrame = nullptr;
    wxString m_fileToOpen;

    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CTALVERNApp);
