#include "site/NavigationMirror.h"

namespace site {

namespace {

bool Succeeded(const platform::ICoreWebView2NavigationCompletedEventArgs* args)
{
    bool success = false;
    return args && platform::Succeeded(args->get_IsSuccess(&success)) && success;
}

std::u16string SourceOf(const platform::ICoreWebView2& browser)
{
    std::u16string url;
    if (platform::Failed(browser.get_Source(&url)))
        url.clear();
    return url;
}

void ReleaseHolds(PairingState& state)
{
    if (state.m_bMirrorEnabled)
        state.m_bHoldKr = state.m_bHoldUs = false;
}

} // namespace

MirrorView* FindCounterpartView(const ViewDirectory& views, std::int32_t region)
{
    return views.FirstViewOfDocument(region == RegionKr ? 1 : 0);
}

void MirrorNavigation(PairingState& state, const SiteTable& table, const ViewDirectory& views, const MirrorView& view,
                      platform::ICoreWebView2* sender, const platform::ICoreWebView2NavigationCompletedEventArgs* args)
{
    if (!Succeeded(args))
        return ReleaseHolds(state);
    if (!state.m_bMirrorEnabled)
        return;

    const std::u16string url = sender ? SourceOf(*sender) : std::u16string();
    if (!table.IsInSite(url))
        return;

    const SiteRegion region = view.Region();
    if (region != RegionKr && region != RegionUs)
        return ReleaseHolds(state);
    if (region == RegionKr ? state.m_bHoldKr : state.m_bHoldUs)
        return ReleaseHolds(state);

    const MirrorView* counterpart = FindCounterpartView(views, region);
    platform::ICoreWebView2* counterpartBrowser = counterpart ? counterpart->Browser() : nullptr;
    if (!counterpartBrowser)
        return;

    const std::u16string target = table.TranslateUrl(url, region);
    state.m_bHoldKr = state.m_bHoldUs = true;
    if (UrlsDiffer(url, target))
        counterpartBrowser->Navigate(target);
}

} // namespace site
