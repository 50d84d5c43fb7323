// The pages a crawl has yet to visit, breadth-first: each address of either
// edition taken once, however it is written, in the order it was first
// found; nothing outside the editions' roots, nothing a host's robots.txt
// forbids, and no more than the crawl's bound of visits.
#pragma once

#include "crawl/Robots.h"
#include "site/SiteTable.h"

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace crawl {

enum class FoundBy { Home, Sitemap, Link, Counterpart };

// How a page was first found: a home, a sitemap (`from` is its address), a
// link on another page (`from` is that page), or as the counterpart of a
// page of the other edition that failed (`from` is that page).
struct Discovery {
    FoundBy by = FoundBy::Home;
    std::string from;
    friend bool operator==(const Discovery&, const Discovery&) = default;
};

struct FoundPage {
    std::string url; // normalised
    site::SiteRegion edition = site::RegionKr;
    Discovery found;
    friend bool operator==(const FoundPage&, const FoundPage&) = default;
};

// The one spelling of an address: no fragment, scheme and host in lower
// case, no default port, "/" for an empty path; path and query as written.
std::string NormalisedUrl(std::string_view url);

// "https://host:port" of a normalised URL, and the path and query after it.
std::string OriginOfUrl(std::string_view url);
std::string PathAndQueryOf(std::string_view url);

// The largest --max taken.
inline constexpr std::size_t kMaxVisitBound = 1'000'000;

// The value of --max: a whole number from 1 to kMaxVisitBound in decimal
// digits, nothing else.
std::optional<std::size_t> ParseVisitBound(std::string_view text);

class Frontier {
public:
    // `maxVisits` bounds how many pages Next hands out; 0 is no bound.
    Frontier(const site::SiteTable& table, std::size_t maxVisits);

    // The robots.txt of an origin ("https://host:port"); an origin without
    // one allows everything.
    void SetRobots(const std::string& origin, RobotsRules rules);
    bool Allows(std::string_view url) const;

    // Queues a page of either edition not seen before; false when it was
    // seen, lies outside both roots or robots.txt forbids it (then it is
    // remembered as excluded).
    bool Add(std::string_view url, const Discovery& found);
    // A page loaded beside another, or kept from an earlier run: never
    // queued or handed out from now on.
    void MarkVisited(std::string_view url);
    // A pair an earlier run finished: neither page is queued again, and the
    // visit counts toward the bound.
    void AddEarlierVisit(std::string_view url, std::string_view counterpart);
    // A page an earlier run left out for robots.txt.
    void AddEarlierExclusion(std::string_view url);
    // The oldest queued page not visited meanwhile, counted as a visit;
    // nothing once the queue is empty or the bound is reached.
    std::optional<FoundPage> Next();

    std::size_t Visits() const { return m_visits; }
    // Pages handed out, or still queued within the bound.
    std::size_t Known() const;
    std::vector<FoundPage> Queued() const { return {m_queue.begin(), m_queue.end()}; }
    const std::vector<std::string>& Excluded() const { return m_excluded; }

private:
    const site::SiteTable& m_table;
    std::size_t m_maxVisits;
    std::size_t m_visits = 0;
    std::deque<FoundPage> m_queue;
    std::set<std::string> m_seen;
    // Loaded as another page's counterpart, or kept from an earlier run.
    std::set<std::string> m_visitedAside;
    std::vector<std::string> m_excluded;
    std::map<std::string, RobotsRules> m_robots;
};

} // namespace crawl
