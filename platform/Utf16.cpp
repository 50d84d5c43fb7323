/*
 * Converts between UTF-16 and UTF-8 with GLib, whose buffers are copied into standard strings and
 * released with g_free.
 */
#include "platform/Utf16.h"

#include <glib.h>

#include <memory>

namespace platform {

std::optional<std::string> ToUtf8(std::u16string_view text)
{
    static_assert(sizeof(char16_t) == sizeof(gunichar2));
    glong length = 0;
    const std::unique_ptr<gchar, decltype(&g_free)> utf8(
        g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()), static_cast<glong>(text.size()), nullptr,
                        &length, nullptr),
        &g_free);
    if (!utf8)
        return std::nullopt;
    // `length` counts bytes of the result, not units of the input: "é" is one UTF-16 unit but two
    // bytes.
    return std::string(utf8.get(), static_cast<std::size_t>(length));
}

std::u16string ToUtf16(const char* text)
{
    if (!text)
        return {};
    glong length = 0;
    const std::unique_ptr<gunichar2, decltype(&g_free)> utf16(g_utf8_to_utf16(text, -1, nullptr, &length, nullptr),
                                                              &g_free);
    // Invalid input gives the same empty string as empty input, so a caller cannot tell them
    // apart.
    if (!utf16)
        return {};
    return std::u16string(reinterpret_cast<const char16_t*>(utf16.get()), static_cast<std::size_t>(length));
}

} // namespace platform
