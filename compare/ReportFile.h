// The files of a batch report: the JSON file named on the command line and
// the CSV and HTML files beside it, their folder checked before a run
// begins, and all replaced whole after every page so that a run stopped at
// any moment leaves a report that reads.
#pragma once

#include "compare/Report.h"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace compare {

struct ReportFiles {
    std::filesystem::path json;
    std::filesystem::path csv;
    std::filesystem::path html;
};

// `path` (UTF-8) with ".json" added unless it ends so, and the same name
// ending in ".csv" and in ".html" beside it.
ReportFiles ReportFilesFor(const std::string& path);

enum class FolderProblem {
    Missing,     // neither the folder nor its parent exists
    NotAFolder,  // the folder's name is taken by a file
    NotWritable, // no file can be made in it, or in its parent to make it
    ReportIsAFolder,
};

struct FolderRefusal {
    FolderProblem problem;
    std::filesystem::path path; // what the problem is about
};

// Makes the report's folder when only it is missing; says why a report
// cannot be written there otherwise.
std::optional<FolderRefusal> PrepareReportFolder(const ReportFiles& files);

// Writes `content` into a new file beside `path` and renames it over `path`:
// readers see the old content or the new, never a part.
bool ReplaceFile(const std::filesystem::path& path, std::string_view content);

// All three files; false when any could not be replaced.
bool WriteReport(const ReportFiles& files, const std::vector<PageReport>& pages, ReportStatus status);

enum class ExistingReportProblem { Unreadable, NotJson, OtherFormat, NewerVersion };

// The pages of the report already at `files.json`: none when there is no
// file yet; why not when the file is not a report of ours.
std::variant<std::vector<PageReport>, ExistingReportProblem> ReadExistingReport(const ReportFiles& files);

} // namespace compare
