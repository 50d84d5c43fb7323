// The findings of one or more page pairs as a report: JSON for programs, CSV
// with a byte order mark for spreadsheets. The JSON format is described in
// the README.
#pragma once

#include "compare/Findings.h"

#include <string>
#include <vector>

namespace compare {

struct PageReport {
    std::string krUrl;
    std::string usUrl;
    // Why the pair could not be compared; empty when it was.
    std::string error;
    std::vector<Finding> findings;
};

std::string ReportJson(const std::vector<PageReport>& pages);

// One row per finding, and one per failed pair with kind "page-failed".
std::string ReportCsv(const std::vector<PageReport>& pages);

inline constexpr const char* kCsvColumns[] = {"kr_url",  "us_url",  "kind",    "subject", "problem",
                                              "flagged", "kr_text", "kr_path", "us_text", "us_path"};

} // namespace compare
