#include "tests/faults/EngineProcesses.h"

#include "tests/support/AppUnderTest.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace faults {

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A process that ends while its files are read fails the read: it is
    // gone, and reads as nothing.
    try {
        return {std::istreambuf_iterator<char>(in), {}};
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

// Parent and program name of every process there is.
struct ProcessInfo {
    pid_t parent;
    std::string program;
};

std::map<pid_t, ProcessInfo> Processes()
{
    std::map<pid_t, ProcessInfo> processes;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // "pid (comm) state ppid ...": the name may hold spaces and brackets.
        const std::string stat = ReadText(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        const std::string commandLine = ReadText(entry.path() / "cmdline");
        const std::string program = fs::path(commandLine.substr(0, commandLine.find('\0'))).filename().string();
        processes[std::stoi(name)] = {parent, program};
    }
    return processes;
}

// Processor time a process has used, in milliseconds.
long CpuMs(pid_t pid)
{
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    // After the name: state, then fields 4 to 13, then user and system time.
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int skipped = 0; skipped < 11; ++skipped)
        rest >> field;
    long user = 0;
    long system = 0;
    rest >> user >> system;
    return (user + system) * 1000 / sysconf(_SC_CLK_TCK);
}

} // namespace

std::vector<pid_t> EngineProcesses(const std::string& program)
{
    const auto processes = Processes();
    const auto descends = [&](pid_t pid) {
        for (auto at = processes.find(pid); at != processes.end(); at = processes.find(at->second.parent))
            if (at->second.parent == getpid())
                return true;
        return false;
    };
    std::vector<pid_t> found;
    for (const auto& [pid, info] : processes)
        if (info.program == program && descends(pid))
            found.push_back(pid);
    return found;
}

long ResidentKiB(pid_t pid)
{
    std::istringstream status(ReadText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return 0;
}

pid_t WebProcessOf(const CTALVERNView& view)
{
    // The page keeps its process busy for this long. On a loaded machine it
    // gets only part of that in processor time, so the busy one is the one
    // that used far more than any other, not a fixed amount.
    constexpr long kBusyMs = 600;
    std::map<pid_t, long> before;
    for (const pid_t pid : EngineProcesses())
        before[pid] = CpuMs(pid);
    if (!app_test::RunScript(view,
                             "const end = Date.now() + " + std::to_string(kBusyMs) + "; while (Date.now() < end); 0"))
        return -1;
    pid_t busiest = -1;
    long most = 0;
    long next = 0;
    for (const auto& [pid, used] : before) {
        const long spent = CpuMs(pid) - used;
        if (spent > most) {
            next = most;
            most = spent;
            busiest = pid;
        } else {
            next = std::max(next, spent);
        }
    }
    return most >= kBusyMs / 6 && most > 2 * next ? busiest : -1;
}

} // namespace faults
