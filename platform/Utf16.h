// The browser layer's strings are UTF-16, the engine's UTF-8: the one
// conversion between them, as the engine's own library makes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Nothing when `text` is not valid UTF-16.
std::optional<std::string> ToUtf8(std::u16string_view text);
// Empty for a null or invalid `text`.
std::u16string ToUtf16(const char* text);

} // namespace platform
