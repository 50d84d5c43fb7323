/*
 * Turns a Content-Disposition header into a file name and moves a file to a free name in a folder.
 * AttachmentFileName returns the name as sent, so SafeFileName has to run on it before it reaches
 * MoveToFreeName, which joins it to the folder unchecked. MoveToFreeName tries one numbered name
 * after another and lets the file system decide whether each is free, leaving no gap between a
 * check and the move. The reason for a failed move travels back to that loop in errno.
 */
#include "platform/DownloadNames.h"

#include <cctype>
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
    // Works on single bytes; those of multi-byte UTF-8 characters are 0x80 or above and pass.
    return c < 0x20 || c == 0x7f;
}

std::string_view::size_type ExtensionStart(std::string_view name)
{
    for (const std::string_view compound : kCompoundExtensions) {
        // The name must be longer than the extension, so that something is left in front of the
        // number. The comparison is case-sensitive: "a.TAR.GZ" is split before ".GZ" only.
        if (name.size() > compound.size() && name.ends_with(compound))
            return name.size() - compound.size();
    }
    const auto dot = name.rfind('.');
    // A dot at the very start begins no extension, so ".profile" is numbered as ".profile (1)".
    return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lowercase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// "UTF-8'lang'%E2%82%AC.txt" as UTF-8; nothing for another charset or a bad escape.
std::optional<std::string> ExtendedValue(std::string_view value)
{
    const auto charsetEnd = value.find('\'');
    // A missing first quote passes its npos on, so the one test below covers both quotes.
    const auto languageEnd = charsetEnd == std::string_view::npos ? charsetEnd : value.find('\'', charsetEnd + 1);
    if (languageEnd == std::string_view::npos)
        return std::nullopt;
    const std::string charset = Lowercase(value.substr(0, charsetEnd));
    const bool latin1 = charset == "iso-8859-1";
    if (charset != "utf-8" && !latin1)
        return std::nullopt;
    std::string decoded;
    for (auto i = languageEnd + 1; i < value.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(value[i]);
        if (byte == '%') {
            // Both hex digits must lie inside the value: a "%4" at its end rejects the whole
            // value.
            if (i + 2 >= value.size() || HexValue(value[i + 1]) < 0 || HexValue(value[i + 2]) < 0)
                return std::nullopt;
            byte = static_cast<unsigned char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
            // Skips the two digits; the loop's own step passes the percent sign.
            i += 2;
        }
        // A Latin-1 byte from 0x80 up becomes two UTF-8 bytes: 0xE9 gives 0xC3 and 0xA9. Bytes
        // declared as UTF-8 are copied without a check of their validity.
        if (latin1 && byte >= 0x80) {
            decoded += static_cast<char>(0xc0 | (byte >> 6));
            decoded += static_cast<char>(0x80 | (byte & 0x3f));
        } else {
            decoded += static_cast<char>(byte);
        }
    }
    return decoded;
}

// False with errno EEXIST when `to` is taken.
bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // Failures other than EINVAL, such as EXDEV for a target on another file system, go back with
    // errno as it is.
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
    // Comes after the control characters are dropped, as one in front would otherwise shield a
    // leading dot. "../.bashrc" has become ".bashrc" by now and ends as "bashrc"; a name of dots
    // alone becomes empty and gets the fallback.
    name.erase(0, first == std::string::npos ? name.size() : first);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name.empty() ? std::string(kFallbackName) : name;
}

std::optional<std::string> AttachmentFileName(std::string_view contentDisposition)
{
    const auto typeEnd = contentDisposition.find(';');
    if (Lowercase(Trimmed(contentDisposition.substr(0, typeEnd))) != "attachment")
        return std::nullopt;
    std::optional<std::string> plain;
    std::optional<std::string> extended;
    auto at = typeEnd == std::string_view::npos ? contentDisposition.size() : typeEnd + 1;
    while (at < contentDisposition.size()) {
        const auto nameEnd = contentDisposition.find_first_of("=;", at);
        // Without a delimiter nameEnd is npos, and substr cuts the oversized count at the end of
        // the header.
        const std::string name = Lowercase(Trimmed(contentDisposition.substr(at, nameEnd - at)));
        // A parameter without "=" carries no value and is skipped.
        if (nameEnd == std::string_view::npos || contentDisposition[nameEnd] == ';') {
            at = nameEnd == std::string_view::npos ? contentDisposition.size() : nameEnd + 1;
            continue;
        }
        at = nameEnd + 1;
        while (at < contentDisposition.size() && (contentDisposition[at] == ' ' || contentDisposition[at] == '\t'))
            ++at;
        std::string value;
        if (at < contentDisposition.size() && contentDisposition[at] == '"') {
            // A quoted string, in which a backslash takes the next character as it is.
            for (++at; at < contentDisposition.size() && contentDisposition[at] != '"'; ++at) {
                if (contentDisposition[at] == '\\' && at + 1 < contentDisposition.size())
                    ++at;
                value += contentDisposition[at];
            }
            // Anything between the closing quote and the next semicolon is dropped. With an
            // unclosed quote, at is already the header's size and the search finds nothing.
            const auto next = contentDisposition.find(';', at);
            at = next == std::string_view::npos ? contentDisposition.size() : next + 1;
        } else {
            const auto valueEnd = contentDisposition.find(';', at);
            value = Trimmed(contentDisposition.substr(at, valueEnd - at));
            at = valueEnd == std::string_view::npos ? contentDisposition.size() : valueEnd + 1;
        }
        // The first "filename" wins. An undecodable "filename*" leaves extended empty, so a later
        // one may still fill it, or else the plain name is used.
        if (name == "filename" && !plain)
            plain = std::move(value);
        else if (name == "filename*" && !extended)
            extended = ExtendedValue(value);
    }
    return extended ? *extended : plain.value_or(std::string());
}

std::string NumberedFileName(std::string_view name, int n)
{
    if (n == 0)
        return std::string(name);
    // "archive.tar.gz" with n = 1 splits at 7 and gives "archive (1).tar.gz".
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
        // Only a taken name is worth another number; other errors end the search at once.
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace platform
