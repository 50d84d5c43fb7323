// The engine's network process, which all views share. When it ends (a crash,
// an out-of-memory kill) the engine starts another on the next load, which
// knows nothing of what the program gave the one before; the engine itself
// tells nobody, and loads under way at the time never end.
#pragma once

#include <sys/types.h>

#include <functional>

namespace platform {

class NetworkProcessWatch {
public:
    // `ended` runs from the message loop each time the process watched ends;
    // the next one the engine starts is then watched.
    explicit NetworkProcessWatch(std::function<void()> ended);
    ~NetworkProcessWatch();
    NetworkProcessWatch(const NetworkProcessWatch&) = delete;
    NetworkProcessWatch& operator=(const NetworkProcessWatch&) = delete;

private:
    // The main loop's callbacks, which speak GLib's types.
    friend struct NetworkProcessEvents;

    void ProcessEnded();
    void LookAgain();
    // Watches the running network process, or looks for one again shortly.
    void Watch();
    void StopWatching();

    std::function<void()> m_ended;
    pid_t m_watched = -1;
    int m_pidfd = -1;
    unsigned m_endSource = 0;
    unsigned m_lookSource = 0;
};

} // namespace platform
