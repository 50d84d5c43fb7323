// When a page whose web process has stopped is loaded again by itself: once,
// and not again while that reload is recent, so that a page that brings its
// process down every time stays on the failure page instead of looping.
#pragma once

#include <chrono>

namespace platform {

class CrashRecovery {
public:
    using Clock = std::chrono::steady_clock;

    explicit CrashRecovery(Clock::duration window) : m_window(window) {}

    // The page's process stopped at `now`; true when the page is to be loaded
    // again, which then counts as the latest reload.
    bool ShouldReload(Clock::time_point now)
    {
        if (m_reloaded && now - m_lastReload < m_window)
            return false;
        m_reloaded = true;
        m_lastReload = now;
        return true;
    }

private:
    const Clock::duration m_window;
    bool m_reloaded = false;
    Clock::time_point m_lastReload;
};

} // namespace platform
