#include "compare/TextRules.h"

#include <algorithm>
#include <regex>

namespace compare {
namespace {

// One code point of UTF-8 from `text` at `pos`, advancing `pos`; malformed
// bytes are taken one at a time as U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return U'\uFFFD';
    }
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return U'\uFFFD';
        }
        point = (point << 6) | (byte(pos + i) & 0x3F);
    }
    pos += length;
    return point;
}

template <class F>
void ForEachCodePoint(std::string_view text, F&& visit)
{
    for (std::size_t pos = 0; pos < text.size();)
        visit(NextCodePoint(text, pos));
}

bool IsSpace(char32_t c)
{
    return c == U' ' || (c >= U'\t' && c <= U'\r') || c == U'\u00A0' || c == U'\u1680' ||
           (c >= U'\u2000' && c <= U'\u200A') || c == U'\u2028' || c == U'\u2029' || c == U'\u202F' || c == U'\u205F' ||
           c == U'\u3000';
}

bool IsZeroWidth(char32_t c)
{
    return c == U'\u200B' || c == U'\u200C' || c == U'\u200D' || c == U'\u2060' || c == U'\uFEFF' || c == U'\u00AD';
}

bool IsHangul(char32_t c)
{
    return (c >= U'\uAC00' && c <= U'\uD7A3') || (c >= U'\u1100' && c <= U'\u11FF') ||
           (c >= U'\u3130' && c <= U'\u318F') || (c >= U'\uA960' && c <= U'\uA97F') ||
           (c >= U'\uD7B0' && c <= U'\uD7FF');
}

bool IsLatinLetter(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
           (c >= U'\u00C0' && c <= U'\u024F' && c != U'\u00D7' && c != U'\u00F7');
}

// Letters of any script: ASCII letters and everything beyond Latin-1's
// punctuation that is not a space, a symbol block or punctuation.
bool IsLetter(char32_t c)
{
    if (c < 0x80)
        return IsLatinLetter(c);
    if (IsSpace(c) || IsZeroWidth(c) || c == U'\uFFFD')
        return false;
    if (c < 0xC0)
        return false;
    if ((c >= U'\u2000' && c <= U'\u2BFF') || (c >= U'\u3000' && c <= U'\u303F') || (c >= U'\uFF00' && c <= U'\uFF20'))
        return false;
    return true;
}

std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t start = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        const bool space = IsSpace(NextCodePoint(text, pos));
        if (space && start != std::string_view::npos) {
            words.push_back(text.substr(start, at - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = at;
        }
    }
    if (start != std::string_view::npos)
        words.push_back(text.substr(start));
    return words;
}

template <class Pred>
bool AnyCodePoint(std::string_view text, Pred&& pred)
{
    bool found = false;
    ForEachCodePoint(text, [&](char32_t c) { found = found || pred(c); });
    return found;
}

bool IsWordCharacter(std::string_view text, std::size_t pos)
{
    return AnyCodePoint(text.substr(pos, 1), [](char32_t c) { return IsLetter(c) || (c >= U'0' && c <= U'9'); }) ||
           static_cast<unsigned char>(text[pos]) >= 0x80;
}

const std::regex& NeutralPattern()
{
    static const std::regex pattern(
        // numbers, prices, percentages, ranges and numeric dates and times
        R"(^[-+±~#№$€£¥₩%.,:;/()\[\]0-9 ]*[0-9][-+±~#№$€£¥₩%.,:;/()\[\]0-9 apmAPM]*$)"
        // URLs and e-mail addresses
        R"(|^(https?://|www\.)\S+$|^[^\s@]+@[^\s@]+\.[A-Za-z]{2,}$)"
        // a single token of code: calls, members, snake_case, paths, markup
        R"(|^\S*([(){}\[\]<>=;]|::|->|__|\w_\w|\w\.\w+\()\S*$)",
        std::regex::ECMAScript | std::regex::optimize);
    return pattern;
}

} // namespace

std::string NormaliseText(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    bool pendingSpace = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        const char32_t c = NextCodePoint(text, pos);
        if (IsZeroWidth(c))
            continue;
        if (IsSpace(c)) {
            pendingSpace = !result.empty();
            continue;
        }
        if (pendingSpace)
            result += ' ';
        pendingSpace = false;
        result.append(text.substr(at, pos - at));
    }
    return result;
}

std::string WithoutNames(std::string_view text, const std::vector<std::string>& names)
{
    std::string result = NormaliseText(text);
    for (const std::string& name : names) {
        const std::string needle = NormaliseText(name);
        if (needle.empty())
            continue;
        for (std::size_t pos = result.find(needle); pos != std::string::npos; pos = result.find(needle, pos)) {
            const std::size_t end = pos + needle.size();
            const bool startsWord = pos == 0 || !IsWordCharacter(result, pos - 1);
            const bool endsWord = end == result.size() || !IsWordCharacter(result, end);
            if (startsWord && endsWord)
                result.replace(pos, needle.size(), 1, ' ');
            else
                pos = end;
        }
    }
    return NormaliseText(result);
}

bool HasHangul(std::string_view text)
{
    return AnyCodePoint(text, IsHangul);
}

int CountWords(std::string_view text)
{
    const auto words = Words(text);
    return static_cast<int>(std::ranges::count_if(words, [](std::string_view w) {
        return AnyCodePoint(w, [](char32_t c) { return IsLetter(c) || (c >= U'0' && c <= U'9'); });
    }));
}

int CountLatinWords(std::string_view text)
{
    const auto words = Words(text);
    return static_cast<int>(
        std::ranges::count_if(words, [](std::string_view w) { return AnyCodePoint(w, IsLatinLetter); }));
}

int CountLetters(std::string_view text)
{
    int letters = 0;
    ForEachCodePoint(text, [&](char32_t c) { letters += IsLetter(c) ? 1 : 0; });
    return letters;
}

bool IsLanguageNeutral(std::string_view text)
{
    const std::string normalised = NormaliseText(text);
    return normalised.empty() || std::regex_search(normalised, NeutralPattern());
}

bool IsTranslatable(std::string_view text)
{
    return (CountWords(text) >= 2 || CountLetters(text) >= 8) && !IsLanguageNeutral(text);
}

} // namespace compare
