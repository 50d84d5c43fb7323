/*
 * Measures how much of a page is untranslated by letters, not by blocks: the flagged texts are
 * gathered first, then each checked block adds its letters to the total and, if flagged, to the
 * untranslated part.
 */
#include "compare/UntranslatedShare.h"

#include "compare/TextRules.h"

#include <cmath>
#include <unordered_set>

namespace compare {

std::optional<double> TranslationShare::Percent() const
{
    if (letters <= 0)
        return std::nullopt;
    // Starting from 100.0 keeps the division in floating point: 1 letter of 8 gives 12.5, not 0.
    return 100.0 * untranslatedLetters / letters;
}

TranslationShare UntranslatedShare(const PageExtract& kr, const std::vector<Finding>& findings)
{
    // Findings name a text once however many blocks hold it; every block
    // holding it is left as it was.
    std::unordered_set<std::string> untranslated;
    for (const Finding& f : findings) {
        const bool krText = f.kind == FindingKind::Untranslated ||
                            (f.kind == FindingKind::WrongLanguage && !f.kr.path.empty());
        if (f.flagged && krText)
            untranslated.insert(f.kr.text);
    }
    TranslationShare share;
    for (const TextBlock& block : kr.blocks) {
        if (!IsCheckedText(block))
            continue;
        const int letters = CountLetters(block.text);
        share.letters += letters;
        // Only the block's side is normalised here, so a finding matches only if its stored text
        // already is.
        if (untranslated.contains(NormaliseText(block.text)))
            share.untranslatedLetters += letters;
    }
    return share;
}

std::string PercentText(double percent)
{
    const long tenths = std::lround(percent * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

} // namespace compare
