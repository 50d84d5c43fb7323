// The resource files built into the executable (XRC, PNG, scripts and the
// framework's catalogue), each named by its path under res/, e.g.
// "xrc/menus.xrc". Their table is generated at build time by
// cmake/EmbedFiles.cmake; EmbeddedFiles.cpp looks them up.
#pragma once

#include <span>
#include <string_view>

namespace res {

struct EmbeddedFile {
    std::string_view name;
    std::span<const unsigned char> bytes;
};

std::span<const EmbeddedFile> EmbeddedFiles();

// The bytes of the embedded file `name` as text; empty when there is none.
std::string_view EmbeddedText(std::string_view name);

} // namespace res
