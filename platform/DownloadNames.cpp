#include "platform/DownloadNames.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kFallbackName = "download";
// Gives up after this many taken names rather than looping for ever.
constexpr int kMaxNumber = 10000;

// Double extensions that belong together, so that "a.tar.gz" becomes "a (1).tar.gz".
constexpr std::string_view kCompoundExtensions[] = {".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst"};

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

std::string_view::size_type ExtensionStart(std::string_view name)
{
    for (const std::string_view compound : kCompoundExtensions) {
        if (name.size() > compound.size() && name.ends_with(compound))
            return name.size() - compound.size();
    }
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

// False with errno EEXIST when `to` is taken.
bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system without that flag: a second link never replaces either.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

} // namespace

std::string SafeFileName(std::string_view suggested)
{
    // Only the last component: a name never leads into another folder.
    const auto separator = suggested.find_last_of("/\\");
    if (separator != std::string_view::npos)
        suggested.remove_prefix(separator + 1);
    std::string name;
    for (const char c : suggested) {
        if (!IsControl(static_cast<unsigned char>(c)))
            name += c;
    }
    // Hidden files and "." or ".." are no names to save under.
    const auto first = name.find_first_not_of(". ");
    name.erase(0, first == std::string::npos ? name.size() : first);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name.empty() ? std::string(kFallbackName) : name;
}

std::string NumberedFileName(std::string_view name, int n)
{
    if (n == 0)
        return std::string(name);
    const auto extension = ExtensionStart(name);
    return std::string(name.substr(0, extension)) + " (" + std::to_string(n) + ")" +
           std::string(name.substr(extension));
}

std::optional<std::filesystem::path> MoveToFreeName(const std::filesystem::path& from,
                                                    const std::filesystem::path& folder, std::string_view name)
{
    for (int n = 0; n <= kMaxNumber; ++n) {
        const std::filesystem::path to = folder / NumberedFileName(name, n);
        // Fails instead of replacing a file that is already there, even one
        // made a moment ago by another program.
        if (MoveWithoutReplacing(from, to))
            return to;
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace platform
