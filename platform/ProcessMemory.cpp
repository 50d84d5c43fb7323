#include "platform/ProcessMemory.h"

#include "platform/WebKitBrowser.h"

#include <webkit2/webkit2.h>

#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// "Pss:" and "Rss:" of smaps_rollup, in KiB; a process that ended meanwhile counts nothing.
void AddProcess(pid_t pid, TreeMemory& memory)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    std::size_t kib = 0;
    std::string unit;
    bool counted = false;
    while (file >> key) {
        if (key == "Pss:" || key == "Rss:") {
            file >> kib >> unit;
            (key == "Pss:" ? memory.pssKiB : memory.rssKiB) += kib;
            counted = true;
        } else {
            file.ignore(1 << 16, '\n');
        }
    }
    memory.processes += counted ? 1 : 0;
}

} // namespace

TreeMemory OwnTreeMemory()
{
    TreeMemory memory;
    for (const pid_t pid : OwnTree())
        AddProcess(pid, memory);
    return memory;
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

std::optional<std::string> MainResponseHeader(const ICoreWebView2* browser, const char* name)
{
    WebKitWebView* const view = NativeWebViewOf(browser);
    WebKitWebResource* const resource = view ? webkit_web_view_get_main_resource(view) : nullptr;
    WebKitURIResponse* const response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    SoupMessageHeaders* const headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    const char* const value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    if (!value)
        return std::nullopt;
    return std::string(value);
}

} // namespace platform
