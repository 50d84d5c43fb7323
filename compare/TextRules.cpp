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

// Numbers, prices, percentages, ranges and numeric dates and times.
bool IsNumberDateOrTime(std::string_view text)
{
    static const std::regex pattern(R"(^[-+±~#№$€£¥₩%.,:;/()\[\]0-9 ]*[0-9][-+±~#№$€£¥₩%.,:;/()\[\]0-9 apmAPM]*$)",
                                    std::regex::optimize);
    return std::regex_search(text.begin(), text.end(), pattern);
}

bool IsUrlOrEmail(std::string_view text)
{
    static const std::regex pattern(R"(^(https?://|www\.)\S+$|^[^\s@]+@[^\s@]+\.[A-Za-z]{2,}$)", std::regex::optimize);
    return std::regex_search(text.begin(), text.end(), pattern);
}

// A single token of code: calls, members, snake_case, paths, markup.
bool IsCodeToken(std::string_view text)
{
    static const std::regex pattern(R"(^\S*([(){}\[\]<>=;]|::|->|__|\w_\w|\w\.\w+\()\S*$)", std::regex::optimize);
    return std::regex_search(text.begin(), text.end(), pattern);
}

// Key combinations, measures and file names are short; longer text is
// prose, which the patterns below need not see. Each pattern reads
// normalised text, with single spaces, and has one way to match it, so
// that text that nearly matches fails at once.
constexpr std::size_t kShortText = 200;

// One or more key combinations of modifiers joined to a key by "+" ("Ctrl +
// Z", "Cmd+Shift+P, Ctrl+Shift+P"), or one key name alone ("Backspace").
bool IsKeyCombination(std::string_view text)
{
    static const std::string modifier = "(?:ctrl|control|shift|alt|altgr|option|opt|cmd|command|meta|win|windows|super|"
                                        "fn|⌘|⌥|⇧|⌃)";
    static const std::string key = "(?:" + modifier +
                                   "|f[0-9]{1,2}|enter|return|esc|escape|tab|space|spacebar|backspace|delete|del|"
                                   "insert|ins|home|end|page ?up|page ?down|pgup|pgdn|up|down|left|right|"
                                   "print ?screen|prtsc|pause|caps ?lock|num ?lock|scroll ?lock|←|↑|→|↓|"
                                   R"([a-z0-9]|[-=\[\];',./\\`+*~!@#$%^&()_{}:"<>?]))";
    static const std::string combination = "(?:" + modifier + R"( ?\+ ?)+)" + key;
    static const std::regex pattern("^" + combination + "(?:(?: ?[,/|] ?| )" + combination + ")*$|^" + key + "$",
                                    std::regex::icase | std::regex::optimize);
    return text.size() <= kShortText && std::regex_search(text.begin(), text.end(), pattern);
}

// Numbers with units, sizes and resolutions: "60 fps", "3.5 mm", "1920 x
// 1080", "10-20 GB / 32 GB": measures read one after another, each joined
// to the next by "x", "×", "*", a dash, a tilde or a slash.
bool IsNumberWithUnit(std::string_view text)
{
    // A unit is a whole word and is not followed by a number, so that the
    // "x" of "1920 x 1080" joins two measures.
    static const std::regex measure(
        R"(^(?:-|\+|±|~)?[0-9]+(?:[.,][0-9]+)*(?: ?)"
        "(?:%|‰|°[cf]?|px|pt|em|rem|dpi|ppi|fps|hz|khz|mhz|ghz|b|kb|mb|gb|tb|pb|kib|mib|gib|tib|bits?|kbps|mbps|"
        "gbps|ns|µs|us|ms|s|sec|min|h|mm|cm|m|km|in|ft|mg|g|kg|lbs?|oz|ml|l|w|kw|v|mah|ma|k|p|x)"
        "(?![a-z0-9]| [0-9]))?",
        std::regex::icase | std::regex::optimize);
    static const std::regex joint("^ ?(?:x|×|\\*|-|~|–|/) ?", std::regex::icase | std::regex::optimize);
    if (text.size() > kShortText)
        return false;
    std::match_results<std::string_view::const_iterator> match;
    for (std::string_view rest = text;;) {
        if (!std::regex_search(rest.begin(), rest.end(), match, measure))
            return false;
        rest.remove_prefix(static_cast<std::size_t>(match.length(0)));
        if (rest.empty())
            return true;
        if (!std::regex_search(rest.begin(), rest.end(), match, joint))
            return false;
        rest.remove_prefix(static_cast<std::size_t>(match.length(0)));
    }
}

// What cuts a list into its items: commas, slashes, bars, semicolons,
// middle dots and ideographic commas, and spaces for some lists. File names
// keep their slashes.
constexpr std::u32string_view kListMarks = U",/|;\u00B7\u3001\uFF0C";
constexpr std::u32string_view kListMarksAndSpaces = U",/|;\u00B7\u3001\uFF0C ";
constexpr std::u32string_view kFileListMarks = U",|;\u3001\uFF0C ";

// The items of a list of normalised text, empty ones left out.
std::vector<std::string_view> ListItems(std::string_view text, std::u32string_view marks)
{
    std::vector<std::string_view> items;
    std::size_t start = 0;
    const auto cut = [&](std::size_t end) {
        std::string_view item = text.substr(start, end - start);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        if (!item.empty())
            items.push_back(item);
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        if (marks.find(NextCodePoint(text, pos)) != std::u32string_view::npos) {
            cut(at);
            start = pos;
        }
    }
    cut(text.size());
    return items;
}

template <class Pred>
bool IsListOf(std::string_view text, std::u32string_view marks, std::size_t least, Pred&& isItem)
{
    const auto items = ListItems(text, marks);
    return items.size() >= least && std::ranges::all_of(items, isItem);
}

// "PNG, JPEG, BMP": at least two capitalised acronyms, cut by commas or the
// like; spaces alone do not make a list, as "JOIN THE BATTLE" is prose.
bool IsAcronymList(std::string_view text)
{
    return IsListOf(text, kListMarks, 2, [](std::string_view item) {
        return item.size() >= 2 && item.size() <= 8 && item[0] >= 'A' && item[0] <= 'Z' &&
               std::ranges::all_of(item, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
    });
}

// Single Latin letters such as axis names: "X, Y", "X Y Z", "A".
bool IsLetterList(std::string_view text)
{
    return IsListOf(text, kListMarksAndSpaces, 1, [](std::string_view item) {
        return item.size() == 1 && ((item[0] >= 'A' && item[0] <= 'Z') || (item[0] >= 'a' && item[0] <= 'z'));
    });
}

// "config.json", ".png", "*.tar.gz", "setup.exe, readme.txt": names or
// patterns ending in an extension of a known file type.
bool IsFileNameList(std::string_view text)
{
    static const std::regex fileName(
        R"(^\*?(?:[a-z]:)?[\w\-.~/\\]*\.)"
        "(?:png|jpe?g|gif|bmp|tiff?|webp|svg|ico|psd|dds|tga|json|xml|ya?ml|toml|ini|cfg|conf|txt|md|csv|log|html?|"
        "css|js|ts|py|lua|cpp|hpp|h|c|cs|java|sh|bat|ps1|exe|msi|dmg|pkg|deb|rpm|apk|ipa|app|dll|so|dylib|zip|rar|"
        "7z|tar|gz|tgz|bz2|xz|iso|pdf|docx?|xlsx?|pptx?|mp3|mp4|wav|ogg|flac|avi|mkv|mov|webm|ttf|otf|woff2?|dat|sav|"
        "pak|bin)$",
        std::regex::icase | std::regex::optimize);
    return IsListOf(text, kFileListMarks, 1, [](std::string_view item) {
        return item.size() <= kShortText && std::regex_search(item.begin(), item.end(), fileName);
    });
}

// A word of a name written in Latin letters: capitalised, perhaps joined by
// hyphens or apostrophes ("Ji-Hui", "Min-su", "O'Brien").
bool IsNameWord(std::string_view word)
{
    if (word.empty() || word.front() < 'A' || word.front() > 'Z' || word.back() == '-' || word.back() == '\'')
        return false;
    return std::ranges::all_of(
        word, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '\''; });
}

// How many syllables a romanised Korean name is read in: its groups of
// vowels, a hyphen ending a group ("Choi Ji-Hui" 3, "Park Jimin" 3).
int RomanisedSyllables(std::string_view name)
{
    int syllables = 0;
    bool inVowels = false;
    for (const char c : name) {
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        const bool vowel = lower == 'a' || lower == 'e' || lower == 'i' || lower == 'o' || lower == 'u';
        syllables += vowel && !inVowels ? 1 : 0;
        inVowels = vowel;
    }
    return syllables;
}

// The Hangul syllables of `text` when it holds nothing else but spaces;
// zero otherwise.
int HangulSyllablesOnly(std::string_view text)
{
    int syllables = 0;
    bool other = false;
    ForEachCodePoint(text, [&](char32_t c) {
        if (c >= U'\uAC00' && c <= U'\uD7A3')
            ++syllables;
        else if (c != U' ')
            other = true;
    });
    return other ? 0 : syllables;
}

// Whether the words just before `end` are a name of `syllables` syllables:
// one to four capitalised words, counted from the last.
bool NameEndsAt(std::string_view text, std::size_t end, int syllables)
{
    const auto words = Words(text.substr(0, end));
    std::string name;
    for (std::size_t taken = 1; taken <= 4 && taken <= words.size(); ++taken) {
        const std::string_view word = words[words.size() - taken];
        if (!IsNameWord(word))
            return false;
        name.insert(0, std::string(word) + " ");
        if (RomanisedSyllables(name) == syllables)
            return true;
    }
    return false;
}

struct Bracket {
    std::string_view open;
    std::string_view close;
};
constexpr Bracket kBrackets[] = {{"(", ")"}, {"[", "]"}, {"\uFF08", "\uFF09"}};

// "Choi Ji-Hui(최지희)", "Kim Min-su (김민수), Lee Seo-yeon (이서연)": names
// with their Hangul form and nothing else.
bool IsNameWithHangulForm(std::string_view text)
{
    const std::string names = WithoutHangulFormsOfNames(text);
    return names != text && IsListOf(names, kListMarksAndSpaces, 1, IsNameWord);
}

// The shapes of text that reads the same in every language, one rule each.
constexpr bool (*kNeutralShapes[])(std::string_view) = {
    IsNumberDateOrTime, IsUrlOrEmail, IsCodeToken,    IsKeyCombination,     IsNumberWithUnit,
    IsAcronymList,      IsLetterList, IsFileNameList, IsNameWithHangulForm,
};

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

std::string WithoutHangulFormsOfNames(std::string_view text)
{
    std::string result = NormaliseText(text);
    for (const Bracket& bracket : kBrackets) {
        for (std::size_t open = result.find(bracket.open); open != std::string::npos;
             open = result.find(bracket.open, open + 1)) {
            const std::size_t inside = open + bracket.open.size();
            const std::size_t close = result.find(bracket.close, inside);
            if (close == std::string::npos)
                break;
            const int syllables = HangulSyllablesOnly(std::string_view(result).substr(inside, close - inside));
            const std::size_t nameEnd = open > 0 && result[open - 1] == ' ' ? open - 1 : open;
            if (syllables >= 2 && syllables <= 5 && NameEndsAt(result, nameEnd, syllables)) {
                result.erase(nameEnd, close + bracket.close.size() - nameEnd);
                open = nameEnd;
            }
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
    return normalised.empty() ||
           std::ranges::any_of(kNeutralShapes, [&](const auto& matches) { return matches(normalised); });
}

bool IsTranslatable(std::string_view text)
{
    return (CountWords(text) >= 2 || CountLetters(text) >= 8) && !IsLanguageNeutral(text);
}

} // namespace compare
