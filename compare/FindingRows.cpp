/*
 * Turns findings into Korean list rows, groups of rows and report lines. RowOf is the centre:
 * WhatText words a finding by its kind, and a column function shapes each edition's side.
 * FindingText joins such a row into one line, and GroupFindings files rows under counted headings.
 * The problem and subject words written by the comparison are matched here as strings, so a word
 * changed there has to change here too. No state is kept between calls.
 */
#include "compare/FindingRows.h"

#include "res/TextTable.h"
#include "site/Counterpart.h"
#include "site/Url.h"

#include <algorithm>
#include <utility>

namespace compare {
namespace {

using compare::Finding;
using compare::FindingKind;
using res::TextId;

std::string Text(TextId id)
{
    return res::Utf8Text(id);
}

// "≠ " before a structure or page-fact row that differs, "= " before one
// that agrees, so that both read apart once agreeing rows are shown too.
std::string Mark(const Finding& finding)
{
    // The bytes are U+2260 in UTF-8, spelled out so that the literal does not depend on the
    // compiler's character set; the space after them also ends the last hex escape.
    return finding.flagged ? "\xE2\x89\xA0 " : "= ";
}

// "= 대응 페이지: 페이지의 hreflang" for how the pair was found, or the
// fault of an alternate one edition gives: "≠ 사이트 밖을 가리킴".
std::string CounterpartText(const Finding& f)
{
    using site::CounterpartSource;
    // An unflagged counterpart finding holds the name of its source in `problem`, a flagged one
    // the name of a fault, so the flag has to be tested before the word is looked up.
    if (!f.flagged) {
        static constexpr std::pair<CounterpartSource, TextId> kSources[] = {
            {CounterpartSource::Pinned, TextId::CounterpartPinned},
            {CounterpartSource::Alternate, TextId::CounterpartAlternate},
            {CounterpartSource::Switcher, TextId::CounterpartSwitcher},
        };
        for (const auto& [source, text] : kSources) {
            if (f.problem == site::SourceName(source))
                return Mark(f) + Text(text);
        }
        // A source outside the table still gets a row, under the general name of the kind.
        return Mark(f) + Text(TextId::KindCounterpart);
    }
    // Two faults are recognised by name and whatever else arrives reads as a failed page, so a new
    // fault needs its own branch here.
    const TextId reason = f.problem == site::FaultName(site::AlternateFault::OutsideSite) ? TextId::AlternateOutsideSite
                          : f.problem == site::FaultName(site::AlternateFault::DoesNotPointBack)
                              ? TextId::AlternateNotReciprocal
                              : TextId::AlternatePageFailed;
    return Mark(f) + Text(reason);
}

// The problems of a page fact, joined by "," in the finding, in Korean.
std::string ProblemText(std::string_view problems)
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
    // Each pass takes the word before the next comma. For "equal,wrong-language-kr" the comma is
    // at 5, "equal" is worded and six characters go; the second pass finds no comma and takes the
    // rest. Both calls of std::min matter there: find returns npos, and removing more than the
    // view holds would be undefined.
    while (!problems.empty()) {
        const std::size_t comma = std::min(problems.find(','), problems.size());
        const std::string_view problem = problems.substr(0, comma);
        const auto known = std::ranges::find(kTexts, problem, &std::pair<std::string_view, TextId>::first);
        // A word without an entry in the table is shown as it is, so a new problem stays visible
        // before it has a Korean text.
        text += (text.empty() ? "" : ", ") + (known != std::end(kTexts) ? Text(known->second) : std::string(problem));
        problems.remove_prefix(std::min(comma + 1, problems.size()));
    }
    return text;
}

std::string BrokenText(const Finding& finding)
{
    if (finding.problem == "image-failed")
        return Text(TextId::ImageFailed);
    if (finding.problem == "request-failed")
        return Text(TextId::LinkRequestFailed);
    // The prefix is five characters long, so "http-404" leaves "404" to stand between the two
    // halves of the status text.
    if (finding.problem.starts_with("http-"))
        return Text(TextId::LinkHttpStatus) + finding.problem.substr(5) + Text(TextId::LinkHttpStatusEnd);
    return finding.problem;
}

// The switch has no default, which lets a compiler warn when a new kind has no words; the empty
// return below serves only a value outside the enumeration.
std::string WhatText(const Finding& f)
{
    switch (f.kind) {
    case FindingKind::Untranslated:
        return Text(TextId::SameTextInBoth);
    case FindingKind::WrongLanguage:
        return Text(f.problem == "latin-on-kr" ? TextId::LatinOnKr : TextId::HangulOnUs);
    case FindingKind::Structure:
        return Mark(f) + SubjectName(f.subject);
    case FindingKind::MissingCounterpart:
        // Only the side that has the link carries a path. The other side still has a text, the
        // address that was looked for, so testing the text would not tell the two cases apart.
        return Text(f.kr.path.empty() ? TextId::UsLinkWithoutKr : TextId::KrLinkWithoutUs);
    case FindingKind::Broken:
        return BrokenText(f);
    case FindingKind::PageFacts:
        return Mark(f) + SubjectName(f.subject) + ": " + ProblemText(f.problem);
    case FindingKind::Counterpart:
        return CounterpartText(f);
    }
    return {};
}

} // namespace

std::string KindText(FindingKind kind)
{
    switch (kind) {
    case FindingKind::Untranslated:
        return Text(TextId::KindUntranslated);
    case FindingKind::WrongLanguage:
        return Text(TextId::KindWrongLanguage);
    case FindingKind::Structure:
        return Text(TextId::KindStructure);
    case FindingKind::MissingCounterpart:
        return Text(TextId::KindMissingCounterpart);
    case FindingKind::Broken:
        return Text(TextId::KindBroken);
    case FindingKind::PageFacts:
        return Text(TextId::KindPageFacts);
    case FindingKind::Counterpart:
        return Text(TextId::KindCounterpart);
    }
    return {};
}

std::string FindingText(const Finding& finding)
{
    // The row's index does not appear in the line, so 0 serves for any finding.
    const FindingRow row = RowOf(finding, 0);
    std::string line = row.what;
    // Pointers avoid copying the texts and let the loop tell the US side by its address. An empty
    // side is left out, so a broken link names one edition only. Equal texts are said once for any
    // kind: counts of 3 and 3 give only the Korean part.
    for (const auto& [edition, text] :
         {std::pair{TextId::ReportHtmlKrEdition, &row.kr}, std::pair{TextId::ReportHtmlUsEdition, &row.us}}) {
        // A text left untranslated reads the same in both: said once.
        if (!text->empty() && !(text == &row.us && row.us == row.kr))
            line += " \xC2\xB7 " + Text(edition) + " \xE2\x80\x9C" + *text + "\xE2\x80\x9D";
    }
    return line;
}

std::string SubjectName(std::string_view subject)
{
    static constexpr std::pair<std::string_view, TextId> kNames[] = {
        {"p", TextId::ElementParagraph}, {"li", TextId::ElementListItem}, {"a", TextId::ElementLink},
        {"img", TextId::ElementImage},   {"table", TextId::ElementTable}, {"form-field", TextId::ElementFormField},
        {"title", TextId::FactTitle},    {"lang", TextId::FactLang},      {"description", TextId::FactDescription},
    };
    // Exactly "h1" to "h6" match, and the digit is appended to the heading's name. The length is
    // tested first so that the indexing stays in range; "h7" goes on to the table and comes back
    // unchanged.
    if (subject.size() == 2 && subject[0] == 'h' && subject[1] >= '1' && subject[1] <= '6')
        return Text(TextId::ElementHeading) + subject[1];
    const auto known = std::ranges::find(kNames, subject, &std::pair<std::string_view, TextId>::first);
    return known != std::end(kNames) ? Text(known->second) : std::string(subject);
}

FindingRow RowOf(const Finding& finding, std::size_t index)
{
    // Links a finding names are the site's own: their paths tell them apart.
    const bool inSiteLink = finding.kind == FindingKind::MissingCounterpart ||
                            (finding.kind == FindingKind::Broken && finding.problem != "image-failed");
    const bool pairSource = finding.kind == FindingKind::Counterpart && !finding.flagged;
    // Shapes one edition's side by the finding's kind. A failed image is not an in-site link here,
    // so its source stays whole. The row that tells how the pair was found is caught by the first
    // test, so only a flagged counterpart reaches the hreflang wording, and only on the side that
    // has a text.
    const auto column = [&](const std::string& text) {
        if (inSiteLink || pairSource)
            return std::string(site::PathOf(text));
        // An alternate's fault is shown on the edition that gives it: its
        // hreflang and where it points.
        if (finding.kind == FindingKind::Counterpart && !text.empty())
            return "hreflang " + text + " " + finding.subject;
        return text;
    };
    return {index, WhatText(finding), column(finding.kr.text), column(finding.us.text)};
}

// Goes through the findings once per kind, which gives the groups the order of kAllKinds and
// leaves the findings' own order within each group.
std::vector<FindingGroup> GroupFindings(const std::vector<Finding>& findings, bool showAgreeing)
{
    std::vector<FindingGroup> groups;
    for (const FindingKind kind : compare::kAllKinds) {
        const int flagged = compare::FlaggedCount(findings, kind);
        // The number counts flagged findings even when agreeing rows are listed too, so a group
        // may show more rows than its heading says.
        FindingGroup group{kind, KindText(kind) + " (" + std::to_string(flagged) + ")", {}};
        for (std::size_t i = 0; i < findings.size(); ++i) {
            // The row gets the index in the unfiltered list, so that it leads back to its finding:
            // with findings 0 and 2 flagged and 1 agreeing, the rows carry 0 and 2.
            if (findings[i].kind == kind && (showAgreeing || findings[i].flagged))
                group.rows.push_back(RowOf(findings[i], i));
        }
        // With agreeing rows shown, a kind without findings keeps its heading with "(0)" and no
        // rows.
        if (showAgreeing || flagged > 0)
            groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace compare
