// What a page may ask of the program beyond being shown: a new window, a
// download, a script dialog, an HTTP login and the context menu. The engine's
// requests are answered here by the program's rules; what needs the user or
// the view goes to a PageRequestClient.
#pragma once

#include "platform/CertificateTrust.h"
#include "platform/WebView2.h"

#include <wx/string.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

enum class ScriptDialogKind { Alert, Confirm, Prompt, BeforeUnload };

struct ScriptDialogRequest {
    ScriptDialogKind kind = ScriptDialogKind::Alert;
    wxString message;
    wxString defaultText; // a prompt's answer until the user changes it
    std::string pageUri;
    // Which of the view's documents asks: one more for each page committed
    // before the dialog was raised.
    std::uint64_t document = 0;
};

struct ScriptDialogAnswer {
    bool accepted = false; // OK, or leaving the page
    wxString text;         // a prompt's answer
};

struct LoginRequest {
    std::string host;
    wxString realm;
    bool isRetry = false; // the last name and password were refused
};

struct Login {
    wxString user;
    wxString password;
};

class PageRequestClient {
public:
    // The rule that keeps a page in the program.
    virtual bool IsInSite(const std::string& uri) const = 0;
    // Opens a page of the site in place of the current one, as the
    // program's own navigations go.
    virtual void OpenInView(const std::string& uri) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void GoHome() = 0;

    virtual void PopupBlocked(const std::string& uri) = 0;
    // The page loading was sent here to follow the other edition's view: a
    // file it answers with is that view's download, and not saved twice.
    virtual bool LoadsFollowedPage() const = 0;
    // `percent` is nothing while the size is unknown.
    virtual void DownloadProgress(const std::string& name, std::optional<int> percent) = 0;
    virtual void DownloadSaved(const std::filesystem::path& file) = 0;
    virtual void DownloadFailed(const std::string& name) = 0;

    // Each asks the user and calls `answer` once, now or later; an answer
    // that comes after the browser has gone is dropped.
    virtual void AskScriptDialog(const ScriptDialogRequest& request,
                                 std::function<void(const ScriptDialogAnswer&)> answer) = 0;
    virtual void AskLogin(const LoginRequest& request, std::function<void(const std::optional<Login>&)> answer) = 0;

protected:
    ~PageRequestClient() = default;
};

// Everything the pages of one browser ask goes to `client` while this lives.
class PageRequests {
public:
    virtual ~PageRequests() = default;

    // The engine's network process has ended and its successor has been
    // given what the program gave the first (`trusted`, if any). The page
    // showing or loading is sent to `loadAgain` once. A load that was lost
    // (`lostLoad`, or one still waiting for its answer) is asked for by the
    // program itself first, and a file it answers with is saved as a
    // download, after which the page shown before goes to `loadAgain`.
    virtual void ResumeAfterNetworkLoss(const ExtraCertificate* trusted, std::optional<std::string> lostLoad,
                                        std::function<void(const std::string& uri)> loadAgain) = 0;
};

// Nothing for a browser that is not WebKit's. Downloads still running when
// the result goes are cancelled and leave no file.
std::unique_ptr<PageRequests> ConnectPageRequests(const ICoreWebView2& browser, PageRequestClient& client);

// Where downloads go: the user's download folder (XDG_DOWNLOAD_DIR), else
// ~/Downloads.
std::filesystem::path DownloadFolder();

} // namespace platform
