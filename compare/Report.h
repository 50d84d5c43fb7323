// The findings of one or more page pairs as a report: JSON for programs, CSV
// with a byte order mark for spreadsheets. The JSON format is described in
// the README.
#pragma once

#include "compare/Findings.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace compare {

struct PageReport {
    std::string krUrl;
    std::string usUrl;
    // Why the pair could not be compared; empty when it was.
    std::string error;
    std::vector<Finding> findings;
    friend bool operator==(const PageReport&, const PageReport&) = default;
};

// Whether a report holds every page of its list, or only those finished
// before the run was stopped or while it still goes on.
enum class ReportStatus { Partial, Complete };

std::string ReportJson(const std::vector<PageReport>& pages, ReportStatus status);

// Why a file is not a report of ours that can be read back.
enum class ReportProblem { NotJson, OtherFormat };

// The pages of a report ReportJson wrote, with their findings as written.
std::variant<std::vector<PageReport>, ReportProblem> ParseReportJson(std::string_view json);

// One row per finding, and one per failed pair with kind "page-failed"; an
// element is named by its locator only.
std::string ReportCsv(const std::vector<PageReport>& pages);

inline constexpr const char* kCsvColumns[] = {"kr_url",  "us_url",  "kind",       "subject", "problem",
                                              "flagged", "kr_text", "kr_locator", "us_text", "us_locator"};

} // namespace compare
