/*
 * Words findings as single Korean lines, taking from each finding the fields that matter for its
 * kind. FindingText chooses by kind and leaves the longer cases to helpers for broken targets,
 * joined problems and the mark of agreement. The helpers rely on how the comparison fills a
 * finding: which side is empty, which has a path, and the exact problem words.
 */
#include "compare/FindingTexts.h"

#include "res/TextTable.h"

#include <utility>

namespace compare {
namespace {

using res::TextId;
using res::Utf8Text;

std::string Quoted(const std::string& text)
{
    return "\u201C" + text + "\u201D";
}

std::string ProblemText(const std::string& problem)
{
    static constexpr std::pair<std::string_view, TextId> kTexts[] = {
        {"missing-kr", TextId::ProblemMissingKr},
        {"missing-us", TextId::ProblemMissingUs},
        {"equal", TextId::ProblemEqual},
        {"wrong-language-kr", TextId::ProblemWrongLanguageKr},
        {"wrong-language-us", TextId::ProblemWrongLanguageUs},
        {"ok", TextId::ProblemOk},
    };
    std::string text;
    std::size_t start = 0;
    // Walks the words between commas. "equal,wrong-language-us" has 23 characters: the first pass
    // takes 0 to 5, the second 6 to 23, and start becomes 24, which ends the loop. An empty
    // problem makes one pass and gives an empty text.
    while (start <= problem.size()) {
        const std::size_t end = std::min(problem.find(',', start), problem.size());
        const std::string_view part = std::string_view(problem).substr(start, end - start);
        // The word itself is the fallback when the table has no Korean text for it.
        std::string shown(part);
        for (const auto& [name, korean] : kTexts) {
            if (part == name)
                shown = Utf8Text(korean);
        }
        text += (text.empty() ? "" : ", ") + shown;
        start = end + 1;
    }
    return text;
}

// For broken targets, where only the affected edition's side is filled: an empty Korean text means
// that the US page has the fault.
std::string EditionOf(const Finding& f)
{
    return Utf8Text(f.kr.text.empty() ? TextId::ReportHtmlUsEdition : TextId::ReportHtmlKrEdition);
}

std::string BrokenText(const Finding& f)
{
    if (f.problem == "image-failed")
        return EditionOf(f) + Utf8Text(TextId::ImageFailed) + f.subject;
    if (f.problem == "request-failed")
        return EditionOf(f) + Utf8Text(TextId::LinkRequestFailed) + f.subject;
    // Takes what follows the first "-", so "http-404" gives "404". Without a "-" find returns
    // npos, adding 1 wraps to 0, and the whole word is shown.
    return EditionOf(f) + Utf8Text(TextId::LinkHttpStatus) + f.problem.substr(f.problem.find('-') + 1) +
           Utf8Text(TextId::LinkHttpStatusEnd) + f.subject;
}

std::string Agreement(const Finding& f)
{
    return f.flagged ? "\u2260 " : "= ";
}

} // namespace

std::string KindText(FindingKind kind)
{
    switch (kind) {
    case FindingKind::Untranslated:
        return Utf8Text(TextId::KindUntranslated);
    case FindingKind::WrongLanguage:
        return Utf8Text(TextId::KindWrongLanguage);
    case FindingKind::Structure:
        return Utf8Text(TextId::KindStructure);
    case FindingKind::MissingCounterpart:
        return Utf8Text(TextId::KindMissingCounterpart);
    case FindingKind::Broken:
        return Utf8Text(TextId::KindBroken);
    case FindingKind::PageFacts:
        return Utf8Text(TextId::KindPageFacts);
    }
    return {};
}

std::string FindingText(const Finding& f)
{
    switch (f.kind) {
    case FindingKind::Untranslated:
        // Both sides hold the same normalised text, so one of them is enough.
        return Quoted(f.kr.text);
    case FindingKind::WrongLanguage:
        // The problem decides which side to quote, because the other side of a wrong-language
        // finding is empty.
        return f.problem == "latin-on-kr" ? Utf8Text(TextId::LatinOnKr) + Quoted(f.kr.text)
                                          : Utf8Text(TextId::HangulOnUs) + Quoted(f.us.text);
    case FindingKind::Structure:
        return Agreement(f) + f.subject + Utf8Text(TextId::FactKrValue) + f.kr.text + Utf8Text(TextId::FactUsValue) +
               f.us.text;
    case FindingKind::MissingCounterpart:
        // The path tells which page has the link. Both texts are filled, since the side without
        // the link holds the translated address that was not found there.
        return f.kr.path.empty() ? Utf8Text(TextId::UsLinkStart) + f.us.text + Utf8Text(TextId::UsLinkWithoutKr)
                                 : Utf8Text(TextId::KrLinkStart) + f.kr.text + Utf8Text(TextId::KrLinkWithoutUs);
    case FindingKind::Broken:
        return BrokenText(f);
    case FindingKind::PageFacts:
        // The values are quoted so that a missing one shows as an empty pair of quotation marks.
        return Agreement(f) + f.subject + Utf8Text(TextId::FactKrValue) + Quoted(f.kr.text) +
               Utf8Text(TextId::FactUsValue) + Quoted(f.us.text) + " \u2014 " + ProblemText(f.problem);
    }
    return {};
}

} // namespace compare
