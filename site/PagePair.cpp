/*
 * Translates one address into the other edition and compares, ignoring ASCII case; anything
 * outside the site never corresponds.
 */
#include "site/PagePair.h"

namespace site {

bool PagesCorrespond(const SiteTable& table, std::u16string_view url, SiteRegion region, std::u16string_view other)
{
    if (!table.IsInSite(url) || !table.IsInSite(other))
        return false;
    const std::u16string translated = table.TranslateUrl(WithoutFragment(url), region);
    return !UrlsDiffer(translated, WithoutFragment(other));
}

} // namespace site
