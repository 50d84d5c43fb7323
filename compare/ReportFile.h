// The files of a batch report: the JSON file named on the command line and
// the CSV and HTML files beside it, their folder checked before a run
// begins, and each replaced whole when written so that a run stopped at any
// moment leaves a report that reads.
#pragma once

#include "compare/Report.h"
#include "compare/ReportHtml.h"
#include "compare/ReportLayout.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace compare {

// A path as UTF-8, for the messages that name a report's files.
std::string Utf8Path(const std::filesystem::path& path);

struct ReportFiles {
    std::filesystem::path json;
    std::filesystem::path csv;
    std::filesystem::path html;
    // The folder the pages' pictures wait in for the HTML file (PictureSpool).
    std::filesystem::path pictures;
};

// `path` (UTF-8) with ".json" added unless it ends so, and the same name
// ending in ".csv", in ".html" and in ".pictures" beside it.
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

// Takes a file's content a piece at a time; false when it could not.
using ContentSink = std::function<bool(std::string_view piece)>;

// As ReplaceFile, with the content given to the sink `write` is called with,
// in pieces; nothing is replaced when `write` returns false.
bool ReplaceFileInPieces(const std::filesystem::path& path, const std::function<bool(const ContentSink&)>& write);

// The CSV and the JSON file; false when either could not be replaced.
bool WriteReportData(const ReportFiles& files, const std::vector<PageReport>& pages, ReportStatus status);
// As above, with `layout` the LayOutReport of `pages`, for a caller that
// writes the HTML file of the same pages too.
bool WriteReportData(const ReportFiles& files, const std::vector<PageReport>& pages, const ReportLayout& layout,
                     ReportStatus status);

// The HTML file, written as it is made, each page's pictures asked from
// `picturesOf` as its turn comes.
bool WriteReportHtml(const ReportFiles& files, const std::vector<PageReport>& pages, ReportStatus status,
                     const PicturesOf& picturesOf);
// As above, with `layout` the LayOutReport of `pages`.
bool WriteReportHtml(const ReportFiles& files, const std::vector<PageReport>& pages, const ReportLayout& layout,
                     ReportStatus status, const PicturesOf& picturesOf);

// All three files, with the pictures the pages hold; false when any could
// not be replaced.
bool WriteReport(const ReportFiles& files, const std::vector<PageReport>& pages, ReportStatus status);

enum class ExistingReportProblem { Unreadable, NotJson, OtherFormat, NewerVersion };

// The pages of the report already at `files.json`: none when there is no
// file yet; why not when the file is not a report of ours.
std::variant<std::vector<PageReport>, ExistingReportProblem> ReadExistingReport(const ReportFiles& files);

} // namespace compare
