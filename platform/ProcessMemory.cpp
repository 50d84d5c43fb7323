#include "platform/ProcessMemory.h"

#include "platform/WebKitBrowser.h"

#include <webkit2/webkit2.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

// Every live process's parent, from "pid (name) state ppid ..." whose name may
// hold spaces and brackets.
std::multimap<pid_t, pid_t> ChildrenOfAll()
{
    std::multimap<pid_t, pid_t> children;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        std::getline(file, stat);
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        pid_t parent = 0;
        std::istringstream(stat.substr(close + 1)) >> state >> parent;
        if (state != 'Z' && state != 'X')
            children.emplace(parent, std::stoi(pid));
    }
    return children;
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
    const std::multimap<pid_t, pid_t> children = ChildrenOfAll();
    TreeMemory memory;
    std::vector<pid_t> next = {getpid()};
    std::set<pid_t> seen;
    while (!next.empty()) {
        const pid_t pid = next.back();
        next.pop_back();
        if (!seen.insert(pid).second)
            continue;
        AddProcess(pid, memory);
        const auto [first, last] = children.equal_range(pid);
        for (auto child = first; child != last; ++child)
            next.push_back(child->second);
    }
    return memory;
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
