// Keeps the two editions on corresponding pages: a page of the site that
// finishes loading in one view sends the other view to the same page of its
// own edition, and a pair of holds stops that navigation from coming back.
#pragma once

#include "platform/WebView2.h"
#include "site/SiteTable.h"

#include <cstddef>

namespace site {

// What mirroring needs of a view: its edition, and its browser once the
// browser exists (nullptr before that, or when creating it failed).
class MirrorView {
public:
    virtual SiteRegion Region() const = 0;
    virtual platform::ICoreWebView2* Browser() const = 0;

protected:
    ~MirrorView() = default;
};

// The documents of the one document template in opening order.
class ViewDirectory {
public:
    // The first attached view of the document at `index`; nullptr when there
    // is no such document or it has no view.
    virtual MirrorView* FirstViewOfDocument(std::size_t index) const = 0;

protected:
    ~ViewDirectory() = default;
};

struct PairingState {
    bool m_bMirrorEnabled = false;
    bool m_bHoldKr = false;
    bool m_bHoldUs = false;
    bool m_bFirstView = true;

    void HoldUsForStartup() { m_bHoldUs = true; }
    void EnableMirroring()
    {
        m_bMirrorEnabled = true;
        m_bHoldKr = m_bHoldUs = false;
    }
};

// Korean view: the first view of the second document; US view: the first view
// of the first document.
MirrorView* FindCounterpartView(const ViewDirectory& views, std::int32_t region);

// Called for every completed navigation of `view`. `args` may be absent.
// When the counterpart is missing or has no browser yet, nothing is mirrored
// and the holds stay as they are.
void MirrorNavigation(PairingState& state, const SiteTable& table, const ViewDirectory& views, const MirrorView& view,
                      platform::ICoreWebView2* sender, const platform::ICoreWebView2NavigationCompletedEventArgs* args);

} // namespace site
