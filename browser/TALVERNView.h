// The view of one document: a window in the document's child frame, filled
// by one embedded browser showing the Korean or the US edition.
#pragma once

#include "browser/ScriptDialogGuard.h"
#include "browser/ViewComponent.h"
#include "platform/PageStatus.h"
#include "platform/ScrollSync.h"
#include "platform/PageRequests.h"
#include "platform/ScriptWorld.h"
#include "platform/WebView2.h"
#include "site/NavigationMirror.h"

#include <wx/docview.h>

#include <memory>
#include <vector>

struct PageAsker;

class CTALVERNView final : public wxView, public site::MirrorView, private platform::PageRequestClient {
public:
    CTALVERNView() = default;
    // Members go in reverse order of declaration: the components first, then
    // the composition device, the browser, the controller and the environment.
    ~CTALVERNView() override = default;

    bool OnCreate(wxDocument* document, long flags) override;
    bool OnClose(bool deleteWindow) override;
    void OnDraw(wxDC*) override {}

    // Runs once, from the message loop, after the view is attached and its
    // window exists.
    void OnInitialUpdate();
    // False when no browser is on its way.
    bool StartBrowser();
    platform::HResult OnEnvironmentCreated(platform::HResult result, platform::ICoreWebView2Environment* environment);
    platform::HResult OnControllerCreated(platform::HResult result, platform::ICoreWebView2Controller* controller);
    platform::HResult OnNavigationCompleted(platform::ICoreWebView2* sender,
                                            platform::ICoreWebView2NavigationCompletedEventArgs* args);
    platform::HResult OnNavigationEvent(platform::ICoreWebView2* sender, const platform::NavigationEvent* event);
    void ResizeBrowser();

    void OnGoHome();
    void OnGoBack();
    void OnGoForward();
    void OnReload();
    // The user asked for `url` (typed or pasted into the address field): the
    // view's own navigation, which the other edition follows.
    void OpenPage(std::u16string_view url);
    // The view's own keys, seen before the frame's accelerators: H, F and the
    // keypad's 8, 2 and 6, whatever the modifiers. True when the key was used.
    bool PreTranslateKeyDown(const wxKeyEvent& key);
    // Whether `window` is this view's window or lies inside it.
    bool Contains(const wxWindow* window) const;
    // Brings this view's tab, and the group it is in, to the front.
    void ShowInFront();

    site::SiteRegion Region() const override { return m_nRegion; }
    // The view's browser once it exists; nullptr before that, or when
    // creating it failed.
    platform::ICoreWebView2* Browser() const { return m_pWebView.Get(); }
    bool HasBrowser() const override { return m_pWebView.Get() != nullptr; }
    std::u16string CurrentUrl() const override;
    void Navigate(std::u16string_view url) const override;
    // How the browser's last navigation that ran to its end ended; a success
    // before the first.
    const site::NavigationOutcome& LastOutcome() const { return m_lastOutcome; }
    // What the page shown says of its counterparts; empty until it is read.
    const site::CounterpartFacts& PageFacts() const { return m_pageFacts; }
    // A navigation of the browser has started and has not ended yet.
    bool IsLoading() const { return m_loading; }
    void MoveWithinDocument(std::u16string_view url, bool addsEntry) override;
    bool GoThroughHistoryTo(int offset, std::u16string_view url) override;
    wxWindow* GetWindow() const { return m_window; }
    // What the browser is doing; nothing before it exists.
    platform::PageActivity Activity() const;
    // Scrolls the page to where another view's page was scrolled.
    void ScrollTo(const std::string& place);
    // Puts the keyboard focus into the page.
    void FocusBrowser();
    // The engine's network process was started again: the page showing or
    // loading is loaded once more, unseen by following.
    void ResumeAfterNetworkLoss(const platform::ExtraCertificate* trusted);

    site::SiteRegion m_nRegion = site::RegionKr;
    platform::ComRef<platform::ICoreWebView2Environment> m_pEnvironment;
    platform::ComRef<platform::ICoreWebView2Controller> m_pController;
    platform::ComRef<platform::ICoreWebView2> m_pWebView;
    platform::ComRef<platform::IDCompositionDevice> m_pCompositionDevice;
    std::vector<std::unique_ptr<ComponentBase>> m_components;

private:
    void AttachBrowser(platform::HResult result, platform::ICoreWebView2Controller* controller);
    void OnSize(wxSizeEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnFilePrint(wxCommandEvent& event);
    void OnUpdateHistoryCommand(wxUpdateUIEvent& event);
    void OnBrowserFocus();

    bool IsInSite(const std::string& uri) const override;
    void OpenInView(const std::string& uri) override;
    void GoBack() override { OnGoBack(); }
    void GoForward() override { OnGoForward(); }
    void GoHome() override { OnGoHome(); }
    void PopupBlocked(const std::string& uri) override;
    bool LoadsFollowedPage() const override;
    void DownloadProgress(const std::string& name, std::optional<int> percent) override;
    void DownloadSaved(const std::filesystem::path& file) override;
    void DownloadFailed(const std::string& name) override;
    void AskScriptDialog(const platform::ScriptDialogRequest& request,
                         std::function<void(const platform::ScriptDialogAnswer&)> answer) override;
    void AskLogin(const platform::LoginRequest& request,
                  std::function<void(const std::optional<platform::Login>&)> answer) override;
    PageAsker AskerFor(const std::string& host) const;
    // Wraps a completion so that it does nothing once this view is gone.
    template <class... Args>
    auto WhileAlive(platform::HResult (CTALVERNView::*handler)(Args...));

    wxWindow* m_window = nullptr; // owned by the child frame
    site::NavigationOutcome m_lastOutcome;
    site::CounterpartFacts m_pageFacts;
    bool m_loading = false;
    std::unique_ptr<platform::PageStatus> m_pageStatus;
    std::unique_ptr<platform::PageScroller> m_scroller;
    std::unique_ptr<platform::PageRequests> m_pageRequests;
    ScriptDialogGuard m_dialogGuard;
    // Where following runs the page's own history routes; made with the
    // browser, and gone before the browser is.
    std::unique_ptr<platform::ScriptWorld> m_followingWorld;
    // Handlers of the browser layer hold a weak reference to this, so a late
    // completion never reaches a deleted view.
    std::shared_ptr<CTALVERNView*> m_self = std::make_shared<CTALVERNView*>(this);

    wxDECLARE_DYNAMIC_CLASS(CTALVERNView);
    wxDECLARE_EVENT_TABLE();
};
