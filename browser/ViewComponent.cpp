/*
 * Hands the stored bounds to the controller at construction and on each ApplyBounds call; changing
 * m_bounds alone moves nothing, and a null controller is skipped.
 */
#include "browser/ViewComponent.h"

#include "browser/TALVERNView.h"

ViewComponent::ViewComponent(const CTALVERNView& view,
                             platform::ComRef<platform::IDCompositionDevice> compositionDevice)
    : m_controller(view.m_pController), m_webView(view.m_pWebView), m_compositionDevice(std::move(compositionDevice))
{
    ApplyBounds();
}

void ViewComponent::ApplyBounds()
{
    if (m_controller)
        m_controller->put_Bounds(m_bounds);
}
