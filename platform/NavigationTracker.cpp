#include "platform/NavigationTracker.h"

#include <utility>

namespace platform {

NavigationTracker::NavigationTracker(Completion complete) : m_complete(std::move(complete)) {}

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

void NavigationTracker::Requested(std::function<void()> start)
{
    if (m_navigation)
        Supersede();
    m_navigation = Navigation{};
    if (m_ownLoad == OwnLoad::None || !m_ownLoadHolds)
        start();
    else
        m_held = std::move(start);
}

NavigationTracker::Start NavigationTracker::Started()
{
    if (m_ownLoad != OwnLoad::None) {
        m_ownLoad = OwnLoad::Running;
        return Start::OwnLoad;
    }
    if (m_navigation && !m_navigation->started) {
        m_navigation->started = true;
        return Start::Requested;
    }
    if (m_navigation)
        Supersede();
    m_navigation = Navigation{.started = true};
    return Start::ByPage;
}

bool NavigationTracker::IsLoadingNavigation() const
{
    return m_ownLoad != OwnLoad::Running && m_staleLoads == 0 && m_navigation && m_navigation->started;
}

bool NavigationTracker::Failed(bool quiet)
{
    if (m_ownLoad == OwnLoad::Running || m_staleLoads > 0 || !m_navigation || !m_navigation->started)
        return false;
    m_navigation.reset();
    ++m_staleLoads;
    m_complete(false);
    return !quiet;
}

bool NavigationTracker::Finished(int httpStatus)
{
    if (m_ownLoad == OwnLoad::Running) {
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
    m_ownLoad = OwnLoad::None;
    m_staleLoads = 0;
    m_held = nullptr;
    if (m_navigation) {
        m_navigation.reset();
        m_complete(false);
    }
}

void NavigationTracker::Supersede()
{
    // A running load reports its cancellation and finish later; one that
    // never started reports nothing.
    if (m_navigation->started)
        ++m_staleLoads;
    m_navigation.reset();
    m_complete(false);
}

bool IsMoveWithinPage(std::string_view current, std::string_view target)
{
    const auto fragment = target.find('#');
    return fragment != std::string_view::npos && current.substr(0, current.find('#')) == target.substr(0, fragment);
}

} // namespace platform
