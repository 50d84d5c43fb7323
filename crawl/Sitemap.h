// A sitemap.xml as the crawl reads it: the page addresses of a <urlset>, or
// the addresses of further sitemaps of a <sitemapindex>; each <loc> with
// its surrounding space taken off and its character references read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace crawl {

struct Sitemap {
    enum class Kind { Pages, Index, NotASitemap };
    Kind kind = Kind::NotASitemap;
    std::vector<std::string> locations;
};

Sitemap ParseSitemap(std::string_view xml);

} // namespace crawl
