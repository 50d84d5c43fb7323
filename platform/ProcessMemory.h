// The memory of this program's whole process tree: itself and every process
// it started, directly or through the engine's launchers (the engine's web
// and network processes), as the kernel accounts it in /proc.
#pragma once

#include <cstddef>

namespace platform {

// The proportional set size of the tree below and including this process:
// each shared page split among its sharers, so that the processes' figures
// add up to the tree's. Reading a large process's PSS takes the kernel
// milliseconds: OwnTreeRssKiB, which costs next to nothing and is never
// below it, tells first whether it is worth reading.
std::size_t OwnTreePssKiB();
std::size_t OwnTreeRssKiB();

// Gives the heap's free memory back to the system: after a large buffer of
// one write of a report, say, which the allocator would otherwise keep.
void ReturnFreedMemory();

} // namespace platform
