// What differs between the Korean and the US edition of one page, from the
// two pages' extractions: six kinds of findings, each naming the texts and
// elements it is about on either side.
#pragma once

#include "compare/PageExtract.h"

#include <string>
#include <string_view>
#include <vector>

namespace site {
class SiteTable;
}

namespace compare {

enum class FindingKind {
    Untranslated,
    WrongLanguage,
    Structure,
    MissingCounterpart,
    Broken,
    PageFacts,
    // How the two pages are counterparts, and the alternates that fail (compare/CounterpartFindings).
    Counterpart,
};
inline constexpr FindingKind kAllKinds[] = {
    FindingKind::Untranslated, FindingKind::WrongLanguage, FindingKind::Structure,  FindingKind::MissingCounterpart,
    FindingKind::Broken,       FindingKind::PageFacts,     FindingKind::Counterpart};

// The name a report uses for a kind: "untranslated", "wrong-language", ...
std::string_view KindName(FindingKind kind);

// One edition's part in a finding; empty text and path when the finding
// names nothing on that side.
struct Side {
    std::string text;
    std::string path;
    friend bool operator==(const Side&, const Side&) = default;
};

struct Finding {
    FindingKind kind = FindingKind::Untranslated;
    // What the finding is about: "h2", "links" or "title", a link target, or
    // empty for a text block.
    std::string subject;
    // Why it is listed, as a word of the report: "same-text", "latin-on-kr",
    // "hangul-on-us", "count-differs", "count-same", "no-counterpart",
    // "image-failed", "http-404", "request-failed", "missing-kr",
    // "missing-us", "equal", "wrong-language-kr", "wrong-language-us", "ok".
    // Several are joined by ",".
    std::string problem;
    // Structure and page-fact rows are listed even when they agree; only
    // flagged findings count.
    bool flagged = true;
    Side kr;
    Side us;
    friend bool operator==(const Finding&, const Finding&) = default;
};

struct CompareOptions {
    // Names written the same in both editions (the game's own name, say).
    std::vector<std::string> sameInBoth;
};

// Findings of the pair in the order of kAllKinds, each kind in page order.
std::vector<Finding> ComparePages(const PageExtract& kr, const PageExtract& us, const site::SiteTable& table,
                                  const CompareOptions& options);

int FlaggedCount(const std::vector<Finding>& findings, FindingKind kind);

} // namespace compare
