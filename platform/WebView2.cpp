/*
 * Passes requests for a browser environment and for the composition factory to the installed
 * backend, or to the WebKit one when none is installed. The installed backend and the factory
 * found through it are shared state for the whole program and change together. The options object
 * only carries values to the backend; its getters report Pointer for a null destination and write
 * nothing.
 */
#include "platform/WebView2.h"

#include "platform/WebKitBackend.h"

namespace platform {

HResult ICoreWebView2EnvironmentOptions::put_TargetCompatibleBrowserVersion(std::u16string_view version)
{
    m_targetCompatibleBrowserVersion = version;
    return HResult::Ok;
}

HResult ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion(std::u16string* version) const
{
    if (!version)
        return HResult::Pointer;
    *version = m_targetCompatibleBrowserVersion;
    return HResult::Ok;
}

HResult ICoreWebView2EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount(bool allow)
{
    m_allowSingleSignOnUsingOSPrimaryAccount = allow;
    return HResult::Ok;
}

HResult ICoreWebView2EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount(bool* allow) const
{
    if (!allow)
        return HResult::Pointer;
    *allow = m_allowSingleSignOnUsingOSPrimaryAccount;
    return HResult::Ok;
}

namespace {

// Borrowed, as nothing here deletes it: an installed backend must stay alive until another, or
// nullptr, takes its place.
BrowserBackend* g_installedBackend = nullptr;
DCompositionCreateDevice2Fn g_compositionFactory = nullptr;

} // namespace

BrowserBackend& CurrentBrowserBackend()
{
    return g_installedBackend ? *g_installedBackend : WebKitBrowserBackend();
}

void InstallBrowserBackend(BrowserBackend* backend)
{
    g_installedBackend = backend;
    // The factory found so far belongs to the backend being replaced.
    g_compositionFactory = nullptr;
}

DCompositionCreateDevice2Fn FindDCompositionCreateDevice2()
{
    // Only a found factory is remembered. After a nullptr result the next call asks the backend
    // again.
    if (!g_compositionFactory)
        g_compositionFactory = CurrentBrowserBackend().FindCompositionFactory("DCompositionCreateDevice2");
    return g_compositionFactory;
}

HResult CreateCoreWebView2EnvironmentWithOptions(const char16_t* /*browserExecutableFolder*/,
                                                 const char16_t* /*userDataFolder*/,
                                                 const ICoreWebView2EnvironmentOptions* options,
                                                 ComRef<EnvironmentCompletedHandler> handler)
{
    // The engine comes with the system and keeps its data in the user's
    // standard folders, so there are no folders to choose.
    if (!handler)
        return HResult::Pointer;
    // Stands in for null options: an empty version and no single sign-on. It lives only until this
    // call returns, so a backend that needs the options later must copy the values.
    const ICoreWebView2EnvironmentOptions defaults;
    return CurrentBrowserBackend().CreateEnvironment(options ? *options : defaults, std::move(handler));
}

} // namespace platform
