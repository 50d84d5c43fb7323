/*
 * Keeps the queue of a breadth-first crawl and decides which addresses enter and leave it. Add
 * normalises an address, then checks its edition, whether it was seen and the robots rules, in
 * that order; Next takes pages from the front until the bound is reached. Addresses loaded by
 * another route are kept in a separate set, which lets Next skip them without searching the queue
 * when they are marked. Robots rules are consulted on entry and not again in Next, so they must be
 * set before pages are added.
 */
#include "crawl/Frontier.h"

#include "site/Url.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace crawl {

namespace {

constexpr std::string_view kDefaultPort = ":443";

// The index where the path or query begins, or the length if there is neither. An address without
// a scheme gives 0, so all of it counts as path and its origin is empty.
std::size_t PathStart(std::string_view url)
{
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return 0;
    const auto path = url.find_first_of("/?", scheme + 3);
    return path == std::string_view::npos ? url.size() : path;
}

} // namespace

std::string NormalisedUrl(std::string_view url)
{
    url = site::WithoutFragment(url);
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return std::string(url);
    const std::size_t pathStart = PathStart(url);
    std::string origin(url.substr(0, pathStart));
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (origin.starts_with("https://") && std::string_view(origin).ends_with(kDefaultPort))
        origin.resize(origin.size() - kDefaultPort.size());
    std::string rest(url.substr(pathStart));
    if (rest.empty() || rest.front() == '?')
        rest.insert(rest.begin(), '/');
    return origin + rest;
}

std::string OriginOfUrl(std::string_view url)
{
    return std::string(url.substr(0, PathStart(url)));
}

std::string PathAndQueryOf(std::string_view url)
{
    const std::string_view rest = url.substr(PathStart(url));
    return rest.empty() ? std::string("/") : std::string(rest);
}

std::optional<std::size_t> ParseVisitBound(std::string_view text)
{
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check turns down "12x", where the number stops early. Zero is refused because the
    // frontier takes 0 as no bound.
    if (text.empty() || text.front() == '+' || error != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > kMaxVisitBound)
        return std::nullopt;
    return value;
}

Frontier::Frontier(const site::SiteTable& table, std::size_t maxVisits) : m_table(table), m_maxVisits(maxVisits)
{
}

void Frontier::SetRobots(const std::string& origin, RobotsRules rules)
{
    m_robots[origin] = std::move(rules);
}

// The origin is looked up exactly as spelled, so the address should be normalised first.
bool Frontier::Allows(std::string_view url) const
{
    const auto robots = m_robots.find(OriginOfUrl(url));
    return robots == m_robots.end() || robots->second.Allows(PathAndQueryOf(url));
}

bool Frontier::Add(std::string_view url, const Discovery& found)
{
    std::string normalised = NormalisedUrl(url);
    const std::u16string wide = site::Utf16FromUtf8(normalised);
    const bool korean = m_table.IsInEdition(wide, site::RegionKr);
    if (!korean && !m_table.IsInEdition(wide, site::RegionUs))
        return false;
    // Comes after the edition check, so outside addresses are not remembered, and before the
    // robots check, so an excluded address is listed once.
    if (!m_seen.insert(normalised).second)
        return false;
    if (!Allows(normalised)) {
        m_excluded.push_back(std::move(normalised));
        return false;
    }
    m_queue.push_back({std::move(normalised), korean ? site::RegionKr : site::RegionUs, found});
    return true;
}

// Both sets are needed: the first stops a later Add, the second makes Next pass over a copy that
// is already in the queue.
void Frontier::MarkVisited(std::string_view url)
{
    std::string normalised = NormalisedUrl(url);
    m_seen.insert(normalised);
    m_visitedAside.insert(std::move(normalised));
}

// A pair counts as one visit, just as when Next hands it out; an empty counterpart means the page
// had none.
void Frontier::AddEarlierVisit(std::string_view url, std::string_view counterpart)
{
    MarkVisited(url);
    if (!counterpart.empty())
        MarkVisited(counterpart);
    ++m_visits;
}

void Frontier::AddEarlierExclusion(std::string_view url)
{
    std::string normalised = NormalisedUrl(url);
    if (m_seen.insert(normalised).second)
        m_excluded.push_back(std::move(normalised));
}

std::optional<FoundPage> Frontier::Next()
{
    // The bound is tested before a page is taken out, so pages beyond it stay in the queue and
    // still appear in Queued.
    while (!m_queue.empty() && (m_maxVisits == 0 || m_visits < m_maxVisits)) {
        FoundPage page = std::move(m_queue.front());
        m_queue.pop_front();
        if (m_visitedAside.contains(page.url))
            continue;
        ++m_visits;
        return page;
    }
    return std::nullopt;
}

std::size_t Frontier::Known() const
{
    std::size_t waiting = 0;
    // Pages marked as visited stay in the queue until Next reaches them, so they are left out
    // here. With no bound, 3 visits and 5 queued pages of which 2 are marked give 6.
    for (const FoundPage& page : m_queue)
        waiting += m_visitedAside.contains(page.url) ? 0 : 1;
    if (m_maxVisits != 0)
        waiting = std::min(waiting, m_maxVisits - m_visits);
    return m_visits + waiting;
}

} // namespace crawl
