// Names for downloaded files: the name a server or a link gives, made safe to
// use as one file name in the download folder, and made unique there so that
// nothing already in the folder is ever replaced.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// `suggested` (UTF-8) as one file name: its last path component, without
// control characters and leading dots or spaces; "download" when nothing is
// left.
std::string SafeFileName(std::string_view suggested);

// The file name a Content-Disposition header suggests for an attachment
// (UTF-8, as it stands: not yet made safe), "" when it suggests none; nothing
// when the answer is not an attachment. "filename*" (RFC 5987, UTF-8 or
// ISO-8859-1) wins over "filename".
std::optional<std::string> AttachmentFileName(std::string_view contentDisposition);

// The name with " (n)" before its extension: "report (2).txt", "archive (1).tar.gz",
// "README (1)"; n = 0 gives the name itself.
std::string NumberedFileName(std::string_view name, int n);

// Moves `from` to the first free name of `name`, `NumberedFileName(name, 1)`, ...
// in `folder`, never replacing a file; returns where it went, or nothing when
// it could not be moved.
std::optional<std::filesystem::path> MoveToFreeName(const std::filesystem::path& from,
                                                    const std::filesystem::path& folder, std::string_view name);

} // namespace platform
