#include "platform/ProcessMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

// This process and its descendants, each process's children as the kernel
// lists them per thread: no pass over every process of the machine.
std::vector<pid_t> OwnTree()
{
    std::vector<pid_t> tree = {getpid()};
    for (std::size_t next = 0; next < tree.size(); ++next) {
        std::error_code error;
        const fs::path tasks = "/proc/" + std::to_string(tree[next]) + "/task";
        for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
            std::ifstream children(task.path() / "children");
            for (pid_t child = 0; children >> child;)
                tree.push_back(child);
        }
    }
    return tree;
}

// "Pss:" of smaps_rollup, in KiB; a process that ended meanwhile counts nothing.
std::size_t PssKiB(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    while (file >> key) {
        if (key == "Pss:") {
            std::size_t kib = 0;
            file >> kib;
            return kib;
        }
        file.ignore(1 << 16, '\n');
    }
    return 0;
}

} // namespace

std::size_t OwnTreePssKiB()
{
    std::size_t kib = 0;
    for (const pid_t pid : OwnTree())
        kib += PssKiB(pid);
    return kib;
}

std::size_t OwnTreeRssKiB()
{
    static const std::size_t pageKiB = static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / 1024;
    std::size_t pages = 0;
    for (const pid_t pid : OwnTree()) {
        std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
        std::size_t size = 0;
        std::size_t resident = 0;
        if (statm >> size >> resident)
            pages += resident;
    }
    return pages * pageKiB;
}

void ReturnFreedMemory()
{
    malloc_trim(0);
}

} // namespace platform
