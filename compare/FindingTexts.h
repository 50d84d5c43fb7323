// A finding in the Korean words of the compare pane, for the reports a
// tester reads (CSV, HTML). UTF-8.
#pragma once

#include "compare/Findings.h"

#include <string>

namespace compare {

// "번역되지 않은 텍스트 후보", ...: the names the compare pane gives the kinds.
std::string KindText(FindingKind kind);

// One line about the finding, as the compare pane lists it.
std::string FindingText(const Finding& finding);

} // namespace compare
