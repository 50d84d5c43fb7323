// The parts a view owns next to its browser. ViewComponent keeps the browser
// as large as the view.
#pragma once

#include "platform/WebView2.h"

class CTALVERNView;

class ComponentBase {
public:
    virtual ~ComponentBase() = default;
};

// Holds its own references to the view's controller, browser and composition
// device, taken at construction.
class ViewComponent final : public ComponentBase {
public:
    ViewComponent(const CTALVERNView& view, platform::ComRef<platform::IDCompositionDevice> compositionDevice);

    void ApplyBounds();

    platform::Rect m_bounds;

private:
    platform::ComRef<platform::ICoreWebView2Controller> m_controller;
    platform::ComRef<platform::ICoreWebView2> m_webView;
    platform::ComRef<platform::IDCompositionDevice> m_compositionDevice;
};
