// The web content sandbox: each page's process runs in its own mount and
// PID namespaces, as browsers do by default.
#pragma once

#include <string>

namespace platform {

// A trial run of bubblewrap, started at construction and left to run while
// the program goes on: whether this machine can make the namespaces WebKit
// asks of it.
class SandboxTrial {
public:
    SandboxTrial();
    ~SandboxTrial();
    SandboxTrial(const SandboxTrial&) = delete;
    SandboxTrial& operator=(const SandboxTrial&) = delete;

    // Waits for the trial to end, if it has not yet; empty when the sandbox
    // can run here, else why not.
    const std::string& Problem();

private:
    int m_pid = 0; // while the trial runs
    std::string m_problem;
};

// Switches the sandbox on for every web process still to start, once `trial`
// has shown that this machine can run it. Where it cannot (no bubblewrap, no
// user namespaces), says so once on standard error and leaves it off rather
// than failing to start pages.
void EnableWebProcessSandbox(SandboxTrial& trial);

} // namespace platform
