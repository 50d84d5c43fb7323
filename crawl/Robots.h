// A site's robots.txt as the crawl reads it: the groups that name the
// program's own agent if any do, else the groups for "*"; within them the
// longest matching Allow or Disallow path decides, Allow on a tie. A path
// may hold "*" for any run of characters and end in "$" to match only at
// the end of the URL's path and query.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace crawl {

// The product token the crawl answers to in a robots.txt.
inline constexpr std::string_view kRobotsAgent = "talvern";

struct RobotsRule {
    bool allow = false;
    std::string path;
};

class RobotsRules {
public:
    // Everything allowed: no robots.txt, or one that answered 4xx.
    RobotsRules() = default;
    // Nothing allowed: a robots.txt that could not be read for another reason.
    static RobotsRules DisallowAll();
    static RobotsRules Parse(std::string_view text, std::string_view agent = kRobotsAgent);

    // Whether `pathAndQuery` ("/ko-kr/game/?q=1") may be fetched.
    bool Allows(std::string_view pathAndQuery) const;
    // The "Sitemap:" lines, whichever group they stand in.
    const std::vector<std::string>& Sitemaps() const { return m_sitemaps; }

private:
    std::vector<RobotsRule> m_rules;
    std::vector<std::string> m_sitemaps;
};

// Whether a robots.txt path pattern matches the start of `pathAndQuery`.
bool RobotsPatternMatches(std::string_view pattern, std::string_view pathAndQuery);

} // namespace crawl
