// SIGINT and SIGTERM (Ctrl+C, kill) taken on the main loop instead of ending
// the process where it stands, so that a run can end in good order.
#pragma once

#include <functional>

class wxThreadEvent;

namespace platform {

class StopSignals {
public:
    // `onStop` is called on the main thread with the signal's number. From
    // then on the signals end the process again at once, so that a second
    // Ctrl+C still stops a program that does not end.
    explicit StopSignals(std::function<void(int signal)> onStop);
    ~StopSignals();

    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void OnStopEvent(wxThreadEvent& event);
    void Restore();

    std::function<void(int)> m_onStop;
    bool m_installed = false;
};

} // namespace platform
