/*
 * Matches the load events of one web view to the navigation still owed a completion. Requested
 * records a navigation and hands it to the engine or holds it, Started decides whose load has
 * begun, and Failed or Finished settles it through m_complete. Superseded and failed loads still
 * have a finish to come, so they are counted in m_staleLoads and their finishes are swallowed one
 * by one. Events are expected in the engine's order, since a finish carries nothing that tells
 * which load it belongs to.
 */
#include "platform/NavigationTracker.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace platform {

NavigationTracker::NavigationTracker(Completion complete) : m_complete(std::move(complete))
{
}

void NavigationTracker::OwnLoadRequested()
{
    m_ownLoad = OwnLoad::Requested;
    m_ownLoadHolds = true;
}

void NavigationTracker::FirstPageRequested()
{
    m_ownLoad = OwnLoad::Requested;
    m_ownLoadHolds = false;
}

std::optional<std::string> NavigationTracker::Requested(std::string uri, std::function<void()> start)
{
    // The old navigation completes with false here, before the new one is recorded; Supersede
    // clears m_navigation, so the new one has to be stored after it. It is stored before start
    // runs, so that a load starting at once finds it.
    std::optional<std::string> replaced = m_navigation ? Supersede() : std::nullopt;
    m_navigation = Navigation{.uri = std::move(uri)};
    if (m_ownLoad == OwnLoad::None || !m_ownLoadHolds)
        start();
    else
        m_held = std::move(start);
    return replaced;
}

NavigationTracker::Start NavigationTracker::Started(std::string_view decidedUri)
{
    // Until the layer's own load has finished, a start is taken for that load, whatever address
    // was decided.
    if (m_ownLoad != OwnLoad::None) {
        m_ownLoad = OwnLoad::Running;
        return Start::OwnLoad;
    }
    // With b requested and a among the replaced, a start for a is a's late one: it adds one stale
    // load, whose finish Finished then swallows. Entries older than a go too, as they can no
    // longer start. A request without an address cannot be told apart this way and takes the start
    // as its own.
    if (m_navigation && !m_navigation->started) {
        const auto replaced = std::find(m_unstarted.begin(), m_unstarted.end(), decidedUri);
        if (!m_navigation->uri.empty() && decidedUri != m_navigation->uri && replaced != m_unstarted.end()) {
            // Its cancellation and finish come before the request's own load starts.
            m_unstarted.erase(m_unstarted.begin(), replaced + 1);
            ++m_staleLoads;
            return Start::Superseded;
        }
        m_unstarted.clear();
        m_navigation->started = true;
        return Start::Requested;
    }
    // Here m_navigation is empty or already started, so Supersede counts a running load and adds
    // no address.
    m_unstarted.clear();
    if (m_navigation)
        Supersede();
    m_navigation = Navigation{.started = true};
    return Start::ByPage;
}

bool NavigationTracker::Committed()
{
    if (m_ownLoad == OwnLoad::Running || !m_navigation || !m_navigation->started)
        return false;
    m_staleLoads = 0;
    return true;
}

bool NavigationTracker::Failed(bool quiet)
{
    // While stale loads remain, a failure belongs to one of them, not to the current navigation.
    if (m_ownLoad == OwnLoad::Running || m_staleLoads > 0 || !m_navigation || !m_navigation->started)
        return false;
    m_navigation.reset();
    // The finish that follows this failure must not be taken for the next navigation's.
    ++m_staleLoads;
    m_complete(false);
    return !quiet;
}

bool NavigationTracker::Finished(int httpStatus)
{
    if (m_ownLoad == OwnLoad::Running) {
        // The state is cleared before the held request is handed over, so that its start is not
        // taken for the own load's.
        m_ownLoad = OwnLoad::None;
        if (auto start = std::exchange(m_held, nullptr))
            start();
        return false;
    }
    if (m_staleLoads > 0) {
        --m_staleLoads;
        return false;
    }
    if (!m_navigation || !m_navigation->started)
        return false;
    m_navigation.reset();
    // 0, an answer without a status, counts as success, and so does 399; 400 is the first failure.
    const bool isSuccess = httpStatus < 400;
    m_complete(isSuccess);
    return !isSuccess;
}

void NavigationTracker::Idle()
{
    // A request that never started a load was a move within the page, which
    // completes nothing; should a load start for it after all, Started takes
    // it up as the page's own.
    if (m_ownLoad == OwnLoad::None && m_navigation && !m_navigation->started)
        m_navigation.reset();
}

void NavigationTracker::ProcessTerminated()
{
    // A held request is dropped with the rest, so it completes with false without having reached
    // the engine.
    m_ownLoad = OwnLoad::None;
    m_staleLoads = 0;
    m_unstarted.clear();
    m_held = nullptr;
    if (m_navigation) {
        m_navigation.reset();
        m_complete(false);
    }
}

std::optional<std::string> NavigationTracker::Supersede()
{
    // A running load reports its cancellation and finish later; one that
    // never started reports nothing, unless it starts after all.
    std::optional<std::string> replaced;
    if (m_navigation->started) {
        ++m_staleLoads;
    } else if (!m_navigation->uri.empty()) {
        replaced = m_navigation->uri;
        m_unstarted.push_back(std::move(m_navigation->uri));
        if (m_unstarted.size() > kUnstartedKept)
            m_unstarted.pop_front();
    }
    m_navigation.reset();
    m_complete(false);
    return replaced;
}

bool IsMoveWithinPage(std::string_view current, std::string_view target)
{
    // From h/a#x to h/a#y is a move, and so is h/a to h/a#y. A target without a fragment is not,
    // even when both addresses are equal.
    const auto fragment = target.find('#');
    return fragment != std::string_view::npos && current.substr(0, current.find('#')) == target.substr(0, fragment);
}

namespace {

constexpr int kBlockedPorts[] = {
    1,    7,    9,    11,   13,   15,   17,   19,   20,   21,   22,   23,   25,   37,    42,   43,   53,
    69,   77,   79,   87,   95,   101,  102,  103,  104,  109,  110,  111,  113,  115,   117,  119,  123,
    135,  137,  139,  143,  161,  179,  389,  427,  465,  512,  513,  514,  515,  526,   530,  531,  532,
    540,  548,  554,  556,  563,  587,  601,  636,  989,  990,  993,  995,  1719, 1720,  1723, 2049, 3659,
    4045, 4190, 5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6679, 6697, 10080,
};

// The explicit port of `uri`, or nothing.
std::optional<int> PortOf(std::string_view uri)
{
    const auto scheme = uri.find("://");
    if (scheme == std::string_view::npos)
        return std::nullopt;
    std::string_view authority = uri.substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    authority = authority.substr(authority.rfind('@') == std::string_view::npos ? 0 : authority.rfind('@') + 1);
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket))
        return std::nullopt;
    const std::string_view digits = authority.substr(colon + 1);
    int port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // Rejects an empty port, trailing characters such as 80x, and numbers too large for an int.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return port;
}

} // namespace

bool IsBlockedPort(std::string_view uri)
{
    const std::optional<int> port = PortOf(uri);
    return port && std::ranges::find(kBlockedPorts, *port) != std::end(kBlockedPorts);
}

} // namespace platform
