// Scrolling one page to the place that corresponds to where another page was
// scrolled: the nearest element at or above the top of the viewport whose id
// both pages have, else the heading (h1-h6) with the same index in document
// order, else the same fraction of the scrollable height.
#pragma once

#include "platform/ScriptWorld.h"

#include <functional>
#include <string>

namespace platform {

class PageScroller {
public:
    // Where the page now is, as ScrollTo of another page takes it (JSON).
    using Scrolled = std::function<void(std::string place)>;

    // Reports every scroll the user makes in `browser`'s pages from the next
    // document on; scrolls made by ScrollTo are not reported.
    PageScroller(const ICoreWebView2* browser, Scrolled onScrolled);

    // Scrolls the current page to the place that corresponds to `place`.
    void ScrollTo(const std::string& place);

private:
    ScriptWorld m_world;
};

} // namespace platform
