// The browser layer: the operations the views use to create, size and drive
// one embedded browser each. Plain C++ so that the paired-site logic can be
// written and tested against it without a display; the engine behind it is
// chosen by a BrowserBackend (WebKit through wxWebView in the program, a
// scripted fake in some tests).
#pragma once

#include "platform/ComRef.h"
#include "site/PageEvents.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class wxWindow;

namespace platform {

// HRESULT-style results; failure codes have the top bit set.
enum class HResult : std::uint32_t {
    Ok = 0,
    NoInterface = 0x80004002,
    Pointer = 0x80004003,
    Abort = 0x80004004,
    Fail = 0x80004005,
    FileNotFound = 0x80070002,
    InvalidArg = 0x80070057,
    InvalidState = 0x8007139F,
};

constexpr bool Succeeded(HResult result) noexcept
{
    return (static_cast<std::uint32_t>(result) & 0x80000000u) == 0;
}
constexpr bool Failed(HResult result) noexcept
{
    return !Succeeded(result);
}

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A reference-counted callback object, as the browser control takes them.
template <class... Args>
class Callback final : public RefCounted {
public:
    explicit Callback(std::function<HResult(Args...)> invoke) : m_invoke(std::move(invoke)) {}
    HResult Invoke(Args... args) const { return m_invoke(std::forward<Args>(args)...); }

private:
    std::function<HResult(Args...)> m_invoke;
};

template <class... Args, class F>
ComRef<Callback<Args...>> MakeCallback(F&& invoke)
{
    return MakeRef<Callback<Args...>>(std::function<HResult(Args...)>(std::forward<F>(invoke)));
}

// Stands for the display connection the browser renders to.
class IDCompositionDevice : public RefCounted {
public:
    virtual ~IDCompositionDevice() = default;
};

// Why a navigation failed, as far as the user is told.
using WebErrorStatus = site::LoadFailure;

class ICoreWebView2NavigationCompletedEventArgs : public RefCounted {
public:
    virtual HResult get_IsSuccess(bool* isSuccess) const = 0;
    // The main response's HTTP status; 0 when there was none (a network
    // error) or the engine does not tell.
    virtual HResult get_HttpStatusCode(int* status) const
    {
        if (!status)
            return HResult::Pointer;
        *status = 0;
        return HResult::Ok;
    }
    // Unsuccessful because a newer navigation took its place.
    virtual HResult get_IsSuperseded(bool* superseded) const
    {
        if (!superseded)
            return HResult::Pointer;
        *superseded = false;
        return HResult::Ok;
    }
    // Why the page could not be loaded, when the network said; empty otherwise.
    virtual HResult get_ErrorText(std::u16string* text) const
    {
        if (!text)
            return HResult::Pointer;
        text->clear();
        return HResult::Ok;
    }
    virtual HResult get_WebErrorStatus(WebErrorStatus* status) const
    {
        if (!status)
            return HResult::Pointer;
        *status = WebErrorStatus::Unknown;
        return HResult::Ok;
    }
};

class ICoreWebView2;
using NavigationCompletedHandler =
    Callback<ICoreWebView2* /*sender*/, ICoreWebView2NavigationCompletedEventArgs* /*args*/>;

// What a browser reports of its top-level navigations besides their
// completions, in the order it happens, in following's words. A load asked
// for through this layer (Navigate, GoBack, GoForward) starts with the
// cause Program; a start's `decidedAt` is when the browser decided on it
// (as the user acted, for the user's): two browsers report their starts in
// any order, their decisions are in the order things happened.
using NavigationEvent = site::ViewEvent;
using NavigationEventHandler = Callback<ICoreWebView2* /*sender*/, const NavigationEvent* /*event*/>;

struct EventRegistrationToken {
    std::int64_t value = 0;
};

class ICoreWebView2 : public RefCounted {
public:
    virtual HResult Navigate(std::u16string_view uri) = 0;
    virtual HResult GoBack() = 0;
    virtual HResult GoForward() = 0;
    // The page shown loaded again; the page a failure was shown for, fetched again.
    virtual HResult Reload() { return HResult::NoInterface; }
    virtual HResult get_Source(std::u16string* uri) const = 0;
    // Whether GoBack and GoForward would go anywhere; an engine that keeps
    // no history has nowhere to go.
    virtual HResult get_CanGoBack(bool* canGoBack) const { return NoHistory(canGoBack); }
    virtual HResult get_CanGoForward(bool* canGoForward) const { return NoHistory(canGoForward); }
    // The address of the history entry `offset` steps from the current one
    // (negative: back), and a step there as Back and Forward make it; both
    // fail when there is no such entry.
    virtual HResult get_HistoryEntrySource(int /*offset*/, std::u16string* /*uri*/) const
    {
        return HResult::NoInterface;
    }
    virtual HResult GoThroughHistory(int /*offset*/) { return HResult::NoInterface; }
    // Whether the page shown is the layer's own page about a failure in place
    // of the one asked for, which is no page of any site.
    virtual HResult get_IsShowingErrorPage(bool* showing) const
    {
        if (!showing)
            return HResult::Pointer;
        *showing = false;
        return HResult::Ok;
    }
    // The handler is called once per top-level navigation, through the
    // message loop.
    virtual HResult add_NavigationCompleted(ComRef<NavigationCompletedHandler> handler,
                                            EventRegistrationToken* token) = 0;
    // The handler is called for every NavigationEvent, through the message
    // loop, in order with the completions. Browsers that report none say so.
    virtual HResult add_NavigationEvent(ComRef<NavigationEventHandler> /*handler*/, EventRegistrationToken* /*token*/)
    {
        return HResult::NoInterface;
    }

private:
    static HResult NoHistory(bool* can)
    {
        if (!can)
            return HResult::Pointer;
        *can = false;
        return HResult::Ok;
    }
};

class ICoreWebView2Controller : public RefCounted {
public:
    virtual HResult get_CoreWebView2(ComRef<ICoreWebView2>* webView) const = 0;
    // Rectangle in the parent window's client coordinates.
    virtual HResult put_Bounds(Rect bounds) = 0;
    virtual HResult Close() = 0;
};

using ControllerCompletedHandler = Callback<HResult, ICoreWebView2Controller*>;

class ICoreWebView2Environment : public RefCounted {
public:
    virtual HResult CreateCoreWebView2Controller(wxWindow* parentWindow,
                                                 ComRef<ControllerCompletedHandler> handler) = 0;
};

using EnvironmentCompletedHandler = Callback<HResult, ICoreWebView2Environment*>;

class ICoreWebView2EnvironmentOptions final : public RefCounted {
public:
    HResult put_TargetCompatibleBrowserVersion(std::u16string_view version);
    HResult get_TargetCompatibleBrowserVersion(std::u16string* version) const;
    HResult put_AllowSingleSignOnUsingOSPrimaryAccount(bool allow);
    HResult get_AllowSingleSignOnUsingOSPrimaryAccount(bool* allow) const;

private:
    std::u16string m_targetCompatibleBrowserVersion;
    bool m_allowSingleSignOnUsingOSPrimaryAccount = false;
};

using DCompositionCreateDevice2Fn = HResult (*)(void* renderingDevice, ComRef<IDCompositionDevice>* device);

// What an engine offers the layer. The program runs on the WebKit backend;
// tests may install a scripted one.
class BrowserBackend {
public:
    virtual ~BrowserBackend() = default;
    // The composition-device factory looked up by name; nullptr when the
    // engine has none under that name.
    virtual DCompositionCreateDevice2Fn FindCompositionFactory(std::string_view name) = 0;
    virtual HResult CreateEnvironment(const ICoreWebView2EnvironmentOptions& options,
                                      ComRef<EnvironmentCompletedHandler> handler) = 0;
};

// The backend in use: the WebKit one unless a test installed another. Passing
// nullptr restores the WebKit backend.
BrowserBackend& CurrentBrowserBackend();
void InstallBrowserBackend(BrowserBackend* backend);

// Looked up by name once, on first success, and kept for the rest of the run.
DCompositionCreateDevice2Fn FindDCompositionCreateDevice2();

// Returns a failure at once when creation cannot start; otherwise the handler
// is called later from the message loop with the result and the environment.
HResult CreateCoreWebView2EnvironmentWithOptions(const char16_t* browserExecutableFolder,
                                                 const char16_t* userDataFolder,
                                                 const ICoreWebView2EnvironmentOptions* options,
                                                 ComRef<EnvironmentCompletedHandler> handler);

} // namespace platform
