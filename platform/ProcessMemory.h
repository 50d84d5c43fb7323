// The memory of this program's whole process tree: itself and every process
// it started, directly or through the engine's launchers (the engine's web
// and network processes), as the kernel accounts it in /proc.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

class ICoreWebView2;

struct TreeMemory {
    // Proportional set size: each shared page split among its sharers, so
    // that the processes' figures add up to the tree's.
    std::size_t pssKiB = 0;
    std::size_t rssKiB = 0;
    int processes = 0;
};

// The tree below and including this process. Reading a large process's
// PSS takes the kernel milliseconds: OwnTreeRssKiB, which costs next to
// nothing and is never below it, tells first whether it is worth reading.
TreeMemory OwnTreeMemory();
std::size_t OwnTreeRssKiB();

// Gives the heap's free memory back to the system: after a large buffer of
// one write of a report, say, which the allocator would otherwise keep.
void ReturnFreedMemory();

// The header `name` of the response to the main resource of the page the
// browser shows; nothing without such a response or header.
std::optional<std::string> MainResponseHeader(const ICoreWebView2* browser, const char* name);

} // namespace platform
