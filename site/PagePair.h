// Whether two views show corresponding pages: the page of one, translated
// into the other's edition, is the page of the other, fragments aside.
#pragma once

#include "site/SiteTable.h"
#include "site/Url.h"

#include <string_view>

namespace site {

// `url` is shown in a `region` view, `other` in a view of the other edition.
bool PagesCorrespond(const SiteTable& table, std::u16string_view url, SiteRegion region, std::u16string_view other);

} // namespace site
