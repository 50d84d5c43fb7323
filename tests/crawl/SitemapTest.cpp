/*
 * Checks that sitemap XML yields a kind, taken from the root element, and the addresses of its
 * entries in document order. Input that is not a sitemap gives its own kind and no addresses, so a
 * caller can tell it from an empty sitemap.
 */
#include "crawl/Sitemap.h"

#include <gtest/gtest.h>

namespace {

using crawl::Sitemap;

struct SitemapCase {
    const char* name;
    const char* xml;
    Sitemap::Kind kind;
    std::vector<std::string> locations;
};

TEST(Sitemap, UrlsetsGivePagesIndexesGiveSitemapsAndAnythingElseNothing)
{
    // A loc counts only inside the entry that belongs to its root: url in a urlset, sitemap in a
    // sitemapindex. Names match with or without a prefix, and commented-out entries are skipped.
    // Surrounding white space is trimmed, and a loc left empty is dropped. References are decoded,
    // so &#47; becomes a slash, but a malformed one stays as written; CDATA is taken literally. A
    // loc cut off before its end tag gives no address, though the kind is already known.
    const SitemapCase cases[] = {
        {"urlset",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
         "  <url><loc>https://kr.test/ko-kr/game/</loc><lastmod>2026-01-01</lastmod></url>\n"
         "  <url>\n    <loc>\n      https://kr.test/ko-kr/game/news/?a=1&amp;b=2\n    </loc>\n  </url>\n"
         "</urlset>\n",
         Sitemap::Kind::Pages,
         {"https://kr.test/ko-kr/game/", "https://kr.test/ko-kr/game/news/?a=1&b=2"}},
        {"index",
         "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
         "<sitemap><loc>https://kr.test/sitemap-news.xml</loc></sitemap>"
         "<!-- <sitemap><loc>https://kr.test/old.xml</loc></sitemap> -->"
         "<sitemap><loc>https://kr.test/sitemap-docs.xml</loc></sitemap></sitemapindex>",
         Sitemap::Kind::Index,
         {"https://kr.test/sitemap-news.xml", "https://kr.test/sitemap-docs.xml"}},
        {"prefixed names, references and CDATA",
         "<sm:urlset xmlns:sm=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
         "<sm:url><sm:loc>https://kr.test/ko-kr/%EA%B2%8C%EC%9E%84&#47;&#x3F;x</sm:loc></sm:url>"
         "<sm:url><sm:loc><![CDATA[https://kr.test/ko-kr/a?b&c]]></sm:loc></sm:url></sm:urlset>",
         Sitemap::Kind::Pages,
         {"https://kr.test/ko-kr/%EA%B2%8C%EC%9E%84/?x", "https://kr.test/ko-kr/a?b&c"}},
        {"a loc outside an entry, an empty loc and a bad reference",
         "<urlset><loc>https://kr.test/stray</loc><url><loc> </loc></url>"
         "<url><loc>https://kr.test/&#xZZ;</loc></url></urlset>",
         Sitemap::Kind::Pages,
         {"https://kr.test/&#xZZ;"}},
        {"an index's entries are sitemaps, not pages",
         "<sitemapindex><url><loc>https://kr.test/ko-kr/game/</loc></url></sitemapindex>",
         Sitemap::Kind::Index,
         {}},
        {"an HTML page",
         "<!DOCTYPE html><html><body><a href=\"/x\">x</a></body></html>",
         Sitemap::Kind::NotASitemap,
         {}},
        {"no text", "", Sitemap::Kind::NotASitemap, {}},
        {"cut off", "<urlset><url><loc>https://kr.test/ko-kr/a", Sitemap::Kind::Pages, {}},
    };
    for (const SitemapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Sitemap sitemap = crawl::ParseSitemap(c.xml);
        EXPECT_EQ(sitemap.kind, c.kind);
        // Comparing whole vectors also catches extra, repeated or reordered addresses.
        EXPECT_EQ(sitemap.locations, c.locations);
    }
}

} // namespace
