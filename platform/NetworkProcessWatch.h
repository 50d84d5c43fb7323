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
    // `replaced` runs from the message loop each time the process watched has
    // ended and the engine has started its successor, which is then watched.
    explicit NetworkProcessWatch(std::function<void()> replaced);
    ~NetworkProcessWatch();
    NetworkProcessWatch(const NetworkProcessWatch&) = delete;
    NetworkProcessWatch& operator=(const NetworkProcessWatch&) = delete;

private:
    // The main loop's callbacks, which speak GLib's types.
    friend struct NetworkProcessEvents;

    void FirstLook();
    void ProcessEnded();
    // Looks for the process to watch; true once it is watched.
    bool LookAgain();
    bool Watch();
    void StopWatching();
    void LookEvery(unsigned ms);

    std::function<void()> m_replaced;
    // Between the end of one process and the start of its successor.
    bool m_replacing = false;
    int m_pidfd = -1;
    unsigned m_endSource = 0;
    unsigned m_lookSource = 0;
};

} // namespace platform
