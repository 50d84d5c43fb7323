// What one browser is doing, as the status bar and the tab show it: the
// page's address, the link under the pointer, and whether and how far the
// page is loading.
#pragma once

#include "platform/WebView2.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

struct PageActivity {
    std::string address;          // UTF-8, same-document moves included
    std::string linkUnderPointer; // empty while the pointer is over no link
    bool loading = false;
    int progressPercent = 0; // of the load running, 0-100
    friend bool operator==(const PageActivity&, const PageActivity&) = default;
};

class PageStatus {
public:
    // Watches `browser` until it closes; `changed` runs on the UI thread
    // after each change. Watches nothing for another backend's browser.
    PageStatus(const ICoreWebView2* browser, std::function<void()> changed);
    ~PageStatus();

    PageStatus(const PageStatus&) = delete;
    PageStatus& operator=(const PageStatus&) = delete;

    const PageActivity& Activity() const;

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace platform
