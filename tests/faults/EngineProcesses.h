// The engine's processes behind the running application of a fault test:
// which there are, how much memory they hold, and which one runs a page.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class CTALVERNView;

namespace faults {

// The engine's processes started by this one (through the sandbox too)
// whose program is named `program`.
std::vector<pid_t> EngineProcesses(const std::string& program = "WebKitWebProcess");
// Resident memory of a process in KiB; 0 once it is gone.
long ResidentKiB(pid_t pid);
// The web process that runs `view`'s page: the one that works while that
// page runs a busy script. -1 when none can be told apart.
pid_t WebProcessOf(const CTALVERNView& view);

} // namespace faults
