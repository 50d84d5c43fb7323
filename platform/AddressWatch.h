// Moves of a browser's page to another address without a load: history
// routes of the page's own (pushState, replaceState, popstate) and fragment
// moves, which raise no navigation completion.
#pragma once

#include "platform/WebView2.h"

#include <functional>
#include <memory>

namespace platform {

class AddressWatch {
public:
    // `onMove` is called through the message loop after each such move, and
    // only while this object lives. Watches nothing for a browser that is
    // not a WebKit one or is already closed.
    AddressWatch(const ICoreWebView2* browser, std::function<void()> onMove);
    ~AddressWatch();

    AddressWatch(const AddressWatch&) = delete;
    AddressWatch& operator=(const AddressWatch&) = delete;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform
