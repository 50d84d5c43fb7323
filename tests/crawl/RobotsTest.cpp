/*
 * Checks robots.txt handling from the single pattern up to the whole file. Parse picks the group
 * that applies and keeps its rules together with the sitemap addresses; Allows then matches a path
 * against those rules and lets the longest matching pattern decide. The pattern matcher is tested
 * by itself first, so a failure there explains later ones.
 */
#include "crawl/Robots.h"

#include <gtest/gtest.h>

namespace {

using crawl::RobotsRules;

struct PatternCase {
    const char* pattern;
    const char* path;
    bool matches;
};

TEST(Robots, PatternsMatchAPrefixWithWildcardsAndAnEndAnchor)
{
    const PatternCase cases[] = {
        {"/ko-kr/private/", "/ko-kr/private/a", true},
        {"/ko-kr/private/", "/ko-kr/privat", false},
        {"/", "/anything?q=1", true},
        {"/*.pdf", "/ko-kr/docs/guide.pdf", true},
        {"/*.pdf$", "/ko-kr/docs/guide.pdf?download=1", false},
        {"/*.pdf$", "/ko-kr/docs/guide.pdf", true},
        {"/ko-kr/*/draft", "/ko-kr/news/3/draft/x", true},
        {"/ko-kr/*/draft", "/ko-kr/draft", false},
        {"/game$", "/game", true},
        {"/game$", "/game/", false},
        {"*", "/", true},
        {"/a*b*c", "/axxbyyc", true},
        {"/a*b*c", "/axxcyyb", false},
        {"/?q=", "/?q=1", true},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.path);
        EXPECT_EQ(crawl::RobotsPatternMatches(c.pattern, c.path), c.matches);
    }
}

struct AllowCase {
    const char* path;
    bool allowed;
};

struct RobotsCase {
    const char* name;
    const char* text;
    std::vector<AllowCase> paths;
};

TEST(Robots, TheOwnGroupOrElseTheStarGroupDecidesByTheLongestMatch)
{
    // The agent name is compared without regard to case. A group of its own shuts out the star
    // group entirely, even when it has no rules, so nothing is merged between them. For
    // /ko-kr/game/news/ the Allow pattern of 12 characters beats the Disallow of 7; at equal
    // length Allow wins.
    const RobotsCase cases[] = {
        {"star group only",
         "User-agent: *\nDisallow: /ko-kr/private/\n",
         {{"/ko-kr/private/a", false}, {"/ko-kr/game/", true}, {"/en-us/private/a", true}}},
        {"own group replaces the star group",
         "User-agent: *\nDisallow: /\n\nUser-agent: Talvern\nDisallow: /ko-kr/secret/\n",
         {{"/ko-kr/game/", true}, {"/ko-kr/secret/x", false}}},
        {"another agent's group is not ours", "User-agent: otherbot\nDisallow: /\n", {{"/ko-kr/game/", true}}},
        {"agent lines together open one group",
         "User-agent: otherbot\nUser-agent: talvern\nDisallow: /shared/\n",
         {{"/shared/a", false}, {"/ko-kr/", true}}},
        {"a rule ends the agent lines of its group",
         "User-agent: talvern\nDisallow: /a/\nUser-agent: otherbot\nDisallow: /b/\n",
         {{"/a/1", false}, {"/b/1", true}}},
        {"longer allow beats shorter disallow",
         "User-agent: *\nDisallow: /ko-kr/\nAllow: /ko-kr/game/\n",
         {{"/ko-kr/game/news/", true}, {"/ko-kr/shop/", false}}},
        {"longer disallow beats shorter allow",
         "User-agent: *\nAllow: /ko-kr/\nDisallow: /ko-kr/game/old/\n",
         {{"/ko-kr/game/old/1", false}, {"/ko-kr/game/", true}}},
        {"allow wins a tie", "User-agent: *\nDisallow: /page\nAllow: /page\n", {{"/page", true}}},
        {"an empty disallow allows everything", "User-agent: *\nDisallow:\n", {{"/ko-kr/game/", true}}},
        {"an own group with no rules allows everything",
         "User-agent: *\nDisallow: /\nUser-agent: talvern\n",
         {{"/ko-kr/game/", true}}},
        {"comments, case, CRLF and unknown lines",
         "# site rules\r\nUSER-AGENT: * # everyone\r\nCrawl-delay: 3\r\nDISALLOW: /tmp/ # scratch\r\n",
         {{"/tmp/x", false}, {"/tmpfile", true}}},
        {"wildcards in rules",
         "User-agent: *\nDisallow: /*?print=\nDisallow: /*.zip$\n",
         {{"/ko-kr/news/1?print=1", false}, {"/ko-kr/a.zip", false}, {"/ko-kr/a.zip?x", true}}},
        {"no text", "", {{"/", true}}},
    };
    for (const RobotsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RobotsRules rules = RobotsRules::Parse(c.text);
        // One parsed set of rules answers for several paths, and the nested traces name both the
        // case and the path that failed.
        for (const AllowCase& path : c.paths) {
            SCOPED_TRACE(path.path);
            EXPECT_EQ(rules.Allows(path.path), path.allowed);
        }
    }
}

TEST(Robots, SitemapLinesAreReadFromAnyGroupAndTheDefaultsAllowOrRefuseAll)
{
    // One Sitemap line stands before any group and the other after a rule inside one. Both are
    // kept in file order, with the spaces around the address removed.
    const RobotsRules rules = RobotsRules::Parse("Sitemap: https://kr.test/sitemap.xml\nUser-agent: *\n"
                                                 "Disallow: /x/\nSitemap:  https://kr.test/ko-kr/more.xml \n");
    EXPECT_EQ(rules.Sitemaps(),
              (std::vector<std::string>{"https://kr.test/sitemap.xml", "https://kr.test/ko-kr/more.xml"}));
    // Rules built without any text refuse nothing, whereas DisallowAll refuses without needing a
    // pattern from a file.
    EXPECT_TRUE(RobotsRules().Allows("/ko-kr/game/"));
    EXPECT_FALSE(RobotsRules::DisallowAll().Allows("/ko-kr/game/"));
}

} // namespace
