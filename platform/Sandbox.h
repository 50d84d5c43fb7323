// The web content sandbox: each page's process runs in its own mount and
// PID namespaces, as browsers do by default.
#pragma once

namespace platform {

// Switches the sandbox on for every web process still to start. Where this
// machine cannot run it (no bubblewrap, no user namespaces), says so once
// on standard error and leaves it off rather than failing to start pages.
void EnableWebProcessSandbox();

} // namespace platform
