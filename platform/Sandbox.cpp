#include "platform/Sandbox.h"

#include "res/TextTable.h"

#include <webkit2/webkit2.h>

#include <sys/wait.h>

#include <cerrno>
#include <iostream>
#include <memory>

namespace platform {

namespace {

struct GFreeDeleter {
    void operator()(gchar* text) const { g_free(text); }
};
using OwnedText = std::unique_ptr<gchar, GFreeDeleter>;

} // namespace

SandboxTrial::SandboxTrial()
{
    const OwnedText bwrap(g_find_program_in_path("bwrap"));
    if (!bwrap) {
        m_problem = res::Utf8Text(res::TextId::BwrapMissing);
        return;
    }
    if (!OwnedText(g_find_program_in_path("xdg-dbus-proxy"))) {
        m_problem = res::Utf8Text(res::TextId::DbusProxyMissing);
        return;
    }
    const gchar* argv[] = {bwrap.get(),
                           "--ro-bind",
                           "/",
                           "/",
                           "--dev",
                           "/dev",
                           "--proc",
                           "/proc",
                           "--unshare-pid",
                           "--unshare-ipc",
                           "--unshare-uts",
                           "--unshare-user-try",
                           "--die-with-parent",
                           "true",
                           nullptr};
    GPid pid = 0;
    GError* error = nullptr;
    // Leaving the descriptors open lets GLib start the trial with posix_spawn
    // instead of a fork of the whole program: under 1 ms instead of 6 - 11 ms
    // on the way to the window. The trial starts before the toolkit has opened
    // a descriptor, and `true` ends at once with whatever it was given.
    const auto flags = GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_LEAVE_DESCRIPTORS_OPEN |
                                   G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, flags, nullptr, nullptr, &pid, &error)) {
        m_problem = error->message;
        g_error_free(error);
        return;
    }
    m_pid = pid;
}

SandboxTrial::~SandboxTrial()
{
    Problem();
}

const std::string& SandboxTrial::Problem()
{
    if (m_pid == 0)
        return m_problem;
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(m_pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    m_pid = 0;
    if (waited < 0 || !g_spawn_check_wait_status(status, nullptr))
        m_problem = res::Utf8Text(res::TextId::NoNamespaces);
    return m_problem;
}

void EnableWebProcessSandbox(SandboxTrial& trial)
{
    if (const std::string& problem = trial.Problem(); !problem.empty()) {
        std::cerr << res::Utf8Text(res::TextId::NoSandbox) << problem << ".\n";
        return;
    }
    webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
}

} // namespace platform
