// How much of a Korean page is still in English: the share of the letters
// the comparison reads on it that stand in blocks found untranslated.
#pragma once

#include "compare/Findings.h"
#include "compare/PageExtract.h"

#include <optional>
#include <string>
#include <vector>

namespace compare {

struct TranslationShare {
    // Letters of the page's checked text (IsCheckedText).
    int letters = 0;
    // Those of them in blocks an untranslated finding, or a wrong-language
    // one of the Korean page, names.
    int untranslatedLetters = 0;

    // 0 to 100; nullopt for a page without letters, of which nothing can be
    // said.
    std::optional<double> Percent() const;
    friend bool operator==(const TranslationShare&, const TranslationShare&) = default;
};

TranslationShare UntranslatedShare(const PageExtract& kr, const std::vector<Finding>& findings);

// "12.5": a percent to a tenth, with a decimal point whatever the locale.
std::string PercentText(double percent);

} // namespace compare
