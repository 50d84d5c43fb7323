// The text tests the comparison applies to one block: how it is normalised,
// which script it is written in, and whether it is a sentence worth
// translating at all. UTF-8 throughout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace compare {

// Runs of white space of any kind (no-break and ideographic spaces too)
// become one space, zero-width characters go, and the ends are trimmed.
std::string NormaliseText(std::string_view text);

// Every whole-word occurrence of each name removed, then normalised again.
std::string WithoutNames(std::string_view text, const std::vector<std::string>& names);

// Every Hangul form in brackets that follows the Latin-written name it
// renders ("Choi Ji-Hui(최지희)" becomes "Choi Ji-Hui"), then normalised.
std::string WithoutHangulFormsOfNames(std::string_view text);

bool HasHangul(std::string_view text);

// Words with at least one letter or digit, and words with at least one
// Latin letter.
int CountWords(std::string_view text);
int CountLatinWords(std::string_view text);
int CountLetters(std::string_view text);

// Text that reads the same in every language: numbers, dates and times,
// URLs and e-mail addresses, a token of code, key combinations, numbers with
// units, lists of acronyms, single letters, file names and extensions, and
// Latin-written names with their Hangul form.
bool IsLanguageNeutral(std::string_view text);

// At least two words or eight letters, and not language-neutral.
bool IsTranslatable(std::string_view text);

} // namespace compare
