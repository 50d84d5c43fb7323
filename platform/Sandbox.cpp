#include "platform/Sandbox.h"

#include <webkit2/webkit2.h>

#include <iostream>
#include <memory>
#include <string>

namespace platform {

namespace {

struct GFreeDeleter {
    void operator()(gchar* text) const { g_free(text); }
};
using OwnedText = std::unique_ptr<gchar, GFreeDeleter>;

// Whether bubblewrap can make the namespaces WebKit asks of it here.
std::string SandboxProblem()
{
    const OwnedText bwrap(g_find_program_in_path("bwrap"));
    if (!bwrap)
        return "bubblewrap (bwrap) is not installed";
    if (!OwnedText(g_find_program_in_path("xdg-dbus-proxy")))
        return "xdg-dbus-proxy is not installed";
    const gchar* argv[] = {bwrap.get(), "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc",
                           "--unshare-pid", "--unshare-ipc", "--unshare-uts", "--unshare-user-try",
                           "--die-with-parent", "true", nullptr};
    gint status = -1;
    GError* error = nullptr;
    const gboolean spawned = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                                          nullptr, nullptr, nullptr, nullptr, &status, &error);
    if (!spawned) {
        std::string problem = error->message;
        g_error_free(error);
        return problem;
    }
    if (!g_spawn_check_wait_status(status, nullptr))
        return "bubblewrap cannot create namespaces on this machine";
    return {};
}

} // namespace

void EnableWebProcessSandbox()
{
    if (const std::string problem = SandboxProblem(); !problem.empty()) {
        std::cerr << "TALVERN: web pages run without their sandbox: " << problem << ".\n";
        return;
    }
    webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
}

} // namespace platform
