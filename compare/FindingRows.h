// The compare pane's rows without windows: which findings it lists under
// which group heading, and each one's Korean texts for the columns of the
// list (what it is about, the Korean and the US edition's side). All text is
// UTF-8.
#pragma once

#include "compare/Findings.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace compare {

// "번역되지 않은 텍스트 후보", ...: the names the pane and the reports give
// the kinds.
std::string KindText(FindingKind kind);

// The Korean name of what a structure row counts or a page-fact row reads:
// "제목 2" for "h2", "목록 항목" for "li", "페이지 제목" for "title"; the
// subject as it is when it has none.
std::string SubjectName(std::string_view subject);

struct FindingRow {
    std::size_t finding = 0; // index into the findings the rows were made from
    std::string what;
    // The Korean edition's text, count or address, empty when the finding
    // names nothing there; an in-site link by its path alone.
    std::string kr;
    std::string us;
    friend bool operator==(const FindingRow&, const FindingRow&) = default;
};

// The row of the finding at `index` of the findings.
FindingRow RowOf(const compare::Finding& finding, std::size_t index);

struct FindingGroup {
    compare::FindingKind kind = compare::FindingKind::Untranslated;
    // The kind with its count of flagged findings: "구조 (1)".
    std::string heading;
    std::vector<FindingRow> rows;
};

// One line about a finding for the reports: its row's texts joined,
// "두 판의 텍스트가 같음 · 한국판 “…” · 미국판 “…”".
std::string FindingText(const Finding& finding);

// The groups in the order of compare::kAllKinds, each in the findings'
// order. Unless `showAgreeing`, only flagged findings are listed, and only
// the kinds that have one.
std::vector<FindingGroup> GroupFindings(const std::vector<compare::Finding>& findings, bool showAgreeing);

} // namespace compare
