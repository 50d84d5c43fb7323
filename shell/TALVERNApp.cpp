#include "shell/TALVERNApp.h"

#include "browser/TALVERNView.h"
#include "platform/CertificateTrust.h"
#include "platform/Framework.h"
#include "platform/MessageBox.h"
#include "platform/Sandbox.h"
#include "res/CommandIds.h"
#include "res/Resources.h"
#include "shell/AboutDlg.h"
#include "shell/ChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/Settings.h"
#include "shell/TALVERNDoc.h"

#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/log.h>
#include <wx/persist/toplevel.h>

#include <cstdlib>
#include <iostream>


namespace {

// The framework's standard commands under the program's IDs, handed to the
// document manager's own handlers.
struct StandardCommand {
    int command;
    int framework;
};
constexpr StandardCommand kStandardCommands[] = {
    {res::ID_FILE_NEW, wxID_NEW},
    {res::ID_FILE_OPEN, wxID_OPEN},
    {res::ID_FILE_CLOSE, wxID_CLOSE},
    {res::ID_FILE_PRINT_SETUP, wxID_PRINT_SETUP},
};

class DocManager final : public wxDocManager {
public:
    wxFileHistory* OnCreateFileHistory() override { return new wxFileHistory(4); }
};

} // namespace

wxBEGIN_EVENT_TABLE(CTALVERNApp, wxApp)
    EVT_MENU(res::ID_FILE_NEW, CTALVERNApp::OnStandardCommand)
    EVT_MENU(res::ID_FILE_OPEN, CTALVERNApp::OnStandardCommand)
    EVT_MENU(res::ID_FILE_CLOSE, CTALVERNApp::OnStandardCommand)
    EVT_MENU(res::ID_FILE_PRINT_SETUP, CTALVERNApp::OnStandardCommand)
    EVT_MENU(res::ID_WINDOW_NEW, CTALVERNApp::OnWindowNew)
    EVT_MENU(res::ID_APP_ABOUT, CTALVERNApp::OnAppAbout)
wxEND_EVENT_TABLE()

bool CTALVERNApp::OnInit()
{
    platform::InitCommonControls();
    platform::InitComApartment();
    if (!wxApp::OnInit())
        return false;
    res::LoadResources();
    if (!platform::InitOle()) {
        platform::ShowMessageBox(res::LoadString(res::IDP_OLE_INIT_FAILED).value_or(wxString()));
        return false;
    }
    platform::EnableControlContainer();
    platform::EnableTaskbarInteraction();
    platform::SetRestartFlags(0x3F);
    platform::SetApplicationId("TALVERN.AppID.NoVersion");

    settings::InstallStore();
    const auto hosts = settings::ReadSiteHosts(*wxConfigBase::Get());
    if (const auto* problem = std::get_if<std::string>(&hosts)) {
        std::cerr << *problem << '\n';
        return false;
    }
    m_site.emplace(std::get<site::SiteHosts>(hosts));
    if (const char* certificate = std::getenv("TALVERN_EXTRA_CERTIFICATE")) {
        const auto& [kr, us] = std::get<site::SiteHosts>(hosts);
        if (const std::string problem = platform::TrustCertificateForHosts(certificate, {kr, us}); !problem.empty()) {
            std::cerr << "TALVERN: TALVERN_EXTRA_CERTIFICATE \"" << certificate << "\" is refused: " << problem << '\n';
            return false;
        }
    }

    // Bubblewrap's trial run goes on while the frame is built; its answer is
    // needed before the first page's process starts.
    platform::SandboxTrial sandboxTrial;

    m_docManager = std::make_unique<DocManager>();
    m_docManager->FileHistoryLoad(*wxConfigBase::Get());
    new wxDocTemplate(m_docManager.get(), "TALVERN", "*.*", "", "", "TALVERN.Document", "TALVERN.Document",
                      CLASSINFO(CTALVERNDoc), CLASSINFO(CTALVERNView));

    m_mainFrame = new CMainFrame;
    if (!m_mainFrame->LoadFrame(m_docManager.get())) {
        m_mainFrame = nullptr;
        return false;
    }
    SetTopWindow(m_mainFrame);
    platform::EnableWebProcessSandbox(sandboxTrial);

    if (!ProcessCommandLine()) {
        // As by the close box: the start-up timer may have opened a document
        // during the error box, and wxWidgets' clean-up cannot delete a main
        // frame that still holds tabs.
        m_mainFrame->Close(true);
        return false;
    }
    // The first view's initial update and browser creation, posted by the
    // document, run now rather than after the window's first paint: the
    // engine starts the page's process while the window is shown.
    ProcessPendingEvents();

    wxPersistentRegisterAndRestore(m_mainFrame, "MainFrame");
    m_mainFrame->Show();
    m_mainFrame->Update();
    return true;
}

int CTALVERNApp::OnExit()
{
    if (m_docManager) {
        m_docManager->FileHistorySave(*wxConfigBase::Get());
        settings::SaveStore(*wxConfigBase::Get());
    }
    platform::ExitOle();
    return wxApp::OnExit();
}

void CTALVERNApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    wxApp::OnInitCmdLine(parser);
    parser.AddParam("file", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool CTALVERNApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    if (parser.GetParamCount() > 0)
        m_fileToOpen = parser.GetParam(0);
    return wxApp::OnCmdLineParsed(parser);
}

bool CTALVERNApp::ProcessCommandLine()
{
    const wxDocument* document = m_fileToOpen.empty() ? m_docManager->CreateDocument("", wxDOC_NEW)
                                                      : m_docManager->CreateDocument(m_fileToOpen, wxDOC_SILENT);
    if (document)
        return true;
    // The framework's own report of what failed, shown before the program ends.
    wxLog::FlushActive();
    return false;
}

void CTALVERNApp::MirrorNavigation(const site::MirrorView& view, platform::ICoreWebView2* sender,
                                   const platform::ICoreWebView2NavigationCompletedEventArgs* args)
{
    site::MirrorNavigation(m_pairing, *m_site, *this, view, sender, args);
    if (m_mainFrame)
        m_mainFrame->OnPageCompleted();
}

wxFrame* CTALVERNApp::CreateChildFrame(wxDocument* document, wxView* view)
{
    return m_mainFrame ? new CChildFrame(document, view, m_mainFrame) : nullptr;
}

site::MirrorView* CTALVERNApp::FirstViewOfDocument(std::size_t index) const
{
    const wxList& templates = m_docManager->GetTemplates();
    if (templates.IsEmpty())
        return nullptr;
    const auto* only = static_cast<const wxDocTemplate*>(templates.GetFirst()->GetData());
    for (wxDocument* document : m_docManager->GetDocumentsVector()) {
        if (document->GetDocumentTemplate() != only)
            continue;
        if (index-- == 0)
            return dynamic_cast<CTALVERNView*>(document->GetFirstView());
    }
    return nullptr;
}

void CTALVERNApp::OnStandardCommand(wxCommandEvent& event)
{
    for (const StandardCommand& standard : kStandardCommands) {
        if (standard.command == event.GetId()) {
            wxCommandEvent forwarded(wxEVT_MENU, standard.framework);
            m_docManager->ProcessEvent(forwarded);
            return;
        }
    }
}

void CTALVERNApp::OnWindowNew(wxCommandEvent&)
{
    if (wxDocument* document = m_docManager->GetCurrentDocument())
        document->GetDocumentTemplate()->CreateView(document);
}

void CTALVERNApp::OnAppAbout(wxCommandEvent&)
{
    CAboutDlg about(m_mainFrame);
    about.ShowModal();
}
