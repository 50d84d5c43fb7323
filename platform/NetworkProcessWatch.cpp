#include "platform/NetworkProcessWatch.h"

#include <glib-unix.h>
#include <glib.h>
#include <webkit2/webkit2.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace platform {

namespace {

namespace fs = std::filesystem;

// How often to look for the first network process, which the first page
// starts, and for the successor of one that ended.
constexpr unsigned kFirstLookMs = 100;
constexpr unsigned kReplacementLookMs = 20;
// The kernel's name of the program, cut to 15 characters.
constexpr std::string_view kNetworkProcessName = "WebKitNetworkPr";

struct ProcessEntry {
    pid_t parent = 0;
    char state = 0;
    std::string name;
};

std::map<pid_t, ProcessEntry> Processes()
{
    std::map<pid_t, ProcessEntry> processes;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "stat");
        const std::string stat{std::istreambuf_iterator<char>(file), {}};
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        ProcessEntry process;
        process.name = stat.substr(open + 1, close - open - 1);
        std::istringstream(stat.substr(close + 1)) >> process.state >> process.parent;
        processes.emplace(std::stoi(pid), std::move(process));
    }
    return processes;
}

// The live network process this program's engine started, directly or
// through the sandbox; -1 while there is none.
pid_t FindNetworkProcess()
{
    const auto processes = Processes();
    const pid_t self = getpid();
    for (const auto& [pid, process] : processes) {
        // One that has ended and not yet been collected is no longer the engine's.
        if (process.name != kNetworkProcessName || process.state == 'Z' || process.state == 'X')
            continue;
        for (auto at = processes.find(process.parent); at != processes.end(); at = processes.find(at->second.parent)) {
            if (at->first == self)
                return pid;
        }
    }
    return -1;
}

// The engine starts a network process on its first load and, after one has
// ended, on the first request for it once the engine has seen the end; a
// request sent before then is lost, and so is a page load.
void RequestNetworkProcess()
{
    webkit_cookie_manager_get_accept_policy(
        webkit_web_context_get_cookie_manager(webkit_web_context_get_default()), nullptr,
        [](GObject* manager, GAsyncResult* result, gpointer) {
            webkit_cookie_manager_get_accept_policy_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
        },
        nullptr);
}

} // namespace

struct NetworkProcessEvents {
    static gboolean OnProcessEnded(gint /*fd*/, GIOCondition /*condition*/, gpointer watch)
    {
        static_cast<NetworkProcessWatch*>(watch)->ProcessEnded();
        return G_SOURCE_REMOVE;
    }
    static gboolean OnLookAgain(gpointer watch)
    {
        return static_cast<NetworkProcessWatch*>(watch)->LookAgain() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
    }
    static gboolean OnFirstLook(gpointer watch)
    {
        static_cast<NetworkProcessWatch*>(watch)->FirstLook();
        return G_SOURCE_REMOVE;
    }
};

// The first look waits until the main loop is idle: a pass over every process
// of the machine takes some milliseconds, which the start of the program
// spends on showing its window.
NetworkProcessWatch::NetworkProcessWatch(std::function<void()> replaced) : m_replaced(std::move(replaced))
{
    m_lookSource = g_idle_add(&NetworkProcessEvents::OnFirstLook, this);
}

NetworkProcessWatch::~NetworkProcessWatch()
{
    StopWatching();
    if (m_lookSource)
        g_source_remove(m_lookSource);
}

void NetworkProcessWatch::LookEvery(unsigned ms)
{
    if (!m_lookSource)
        m_lookSource = g_timeout_add(ms, &NetworkProcessEvents::OnLookAgain, this);
}

bool NetworkProcessWatch::Watch()
{
    const pid_t pid = FindNetworkProcess();
    // A descriptor of the process itself: readable once it has ended, and
    // never confused with a later process given the same number.
    const int pidfd = pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
    if (pidfd < 0)
        return false;
    m_pidfd = pidfd;
    m_endSource = g_unix_fd_add(pidfd, G_IO_IN, &NetworkProcessEvents::OnProcessEnded, this);
    return true;
}

void NetworkProcessWatch::StopWatching()
{
    if (m_endSource)
        g_source_remove(std::exchange(m_endSource, 0));
    if (m_pidfd >= 0)
        close(std::exchange(m_pidfd, -1));
}

void NetworkProcessWatch::FirstLook()
{
    // The source goes as its callback returns.
    m_lookSource = 0;
    if (!Watch())
        LookEvery(kFirstLookMs);
}

bool NetworkProcessWatch::LookAgain()
{
    if (!Watch()) {
        if (m_replacing)
            RequestNetworkProcess();
        return false;
    }
    m_lookSource = 0;
    if (std::exchange(m_replacing, false))
        m_replaced();
    return true;
}

void NetworkProcessWatch::ProcessEnded()
{
    // The source goes as its callback returns.
    m_endSource = 0;
    StopWatching();
    m_replacing = true;
    LookEvery(kReplacementLookMs);
}

} // namespace platform
