/*
 * Names a report's files from one path, checks that their folder can take them, then writes them
 * and reads the JSON back. Content goes through ReplaceFile or ReplaceFileInPieces, which fill a
 * new temporary file in the target's own folder, close it and only then rename it over the target.
 * The writers make no folder themselves, so PrepareReportFolder has to come before them when the
 * folder may be missing. One ReportLayout can serve the HTML, CSV and JSON of the same pages.
 */
#include "compare/ReportFile.h"

#include "compare/ReportHtml.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <system_error>

namespace compare {

namespace fs = std::filesystem;

namespace {

// Closes the file when a scope is left early. The result of fclose is lost here, so WriteNewFile
// closes by hand where it matters.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// ".report.json.3f9c0a1e.tmp" beside "report.json": hidden, and never the
// name of a file someone else is writing.
fs::path TemporaryBeside(const fs::path& path)
{
    std::random_device random;
    // Room for eight hex digits and the terminating null; %08x pads, so 0x1f gives "0000001f".
    char suffix[9];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    // The same folder as the target keeps the later rename within one file system, which it needs
    // to swap the name in one step.
    return path.parent_path() / ("." + path.filename().string() + "." + suffix + ".tmp");
}

// A new file of that name with what `write` gives its sink in it, closed;
// nothing left behind on failure.
bool WriteNewFile(const fs::path& path, const std::function<bool(const ContentSink&)>& write)
{
    bool written = false;
    {
        // The "x" makes fopen fail when the name is taken, so a file already there is not
        // truncated. That return comes before the removal below, so it is not deleted either.
        File file(std::fopen(path.c_str(), "wbx"));
        if (!file)
            return false;
        // fwrite may only fill a buffer, so a full disk can first show at the flush or the close;
        // both count towards success.
        written = write([&file](std::string_view piece) {
                      return std::fwrite(piece.data(), 1, piece.size(), file.get()) == piece.size();
                  }) &&
                  std::fflush(file.get()) == 0;
        // release() keeps FileCloser from closing the file a second time. fclose stands left of &&
        // so that it runs even when writing failed.
        written = std::fclose(file.release()) == 0 && written;
    }
    if (!written) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    return written;
}

// Whether a file can be made in `folder`: tried, as permissions alone do
// not tell (read-only mounts, the superuser).
bool CanWriteIn(const fs::path& folder)
{
    const fs::path probe = TemporaryBeside(folder / "report");
    // Writing nothing is enough, as opening the file already creates it.
    if (!WriteNewFile(probe, [](const ContentSink&) { return true; }))
        return false;
    std::error_code ignored;
    fs::remove(probe, ignored);
    return true;
}

// The folder a path names a file in: "." for a bare name.
fs::path FolderOf(const fs::path& file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

} // namespace

ReportFiles ReportFilesFor(const std::string& path)
{
    fs::path json(std::u8string(path.begin(), path.end()));
    std::string extension = json.extension().string();
    // Lower-cased for the comparison only: "Run.JSON" is accepted and keeps its spelling.
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
    if (extension != ".json")
        json += ".json";
    // The name ends in ".json" by now, so only that ending is swapped: "run.v2" became
    // "run.v2.json" and gives "run.v2.csv".
    fs::path csv = json;
    csv.replace_extension(".csv");
    fs::path html = json;
    html.replace_extension(".html");
    fs::path pictures = json;
    pictures.replace_extension(".pictures");
    return {json, csv, html, pictures};
}

std::optional<FolderRefusal> PrepareReportFolder(const ReportFiles& files)
{
    // A file cannot be renamed over a folder, so such a clash is refused before any work is done.
    for (const fs::path& file : {files.json, files.csv, files.html}) {
        if (fs::is_directory(file))
            return FolderRefusal{FolderProblem::ReportIsAFolder, file};
    }
    if (fs::exists(files.pictures) && !fs::is_directory(files.pictures))
        return FolderRefusal{FolderProblem::NotAFolder, files.pictures};
    // The four paths differ only in their extension, so the folder of one is the folder of all.
    const fs::path folder = FolderOf(files.json);
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (fs::exists(status)) {
        if (!fs::is_directory(status))
            return FolderRefusal{FolderProblem::NotAFolder, folder};
        if (!CanWriteIn(folder))
            return FolderRefusal{FolderProblem::NotWritable, folder};
        return std::nullopt;
    }
    // Only one level is ever made: for "a/b/report.json" the folder "a/b" may be missing, but "a"
    // must exist.
    const fs::path parent = FolderOf(folder);
    if (!fs::is_directory(parent))
        return FolderRefusal{FolderProblem::Missing, folder};
    if (!CanWriteIn(parent) || !fs::create_directory(folder, error))
        return FolderRefusal{FolderProblem::NotWritable, parent};
    return std::nullopt;
}

bool ReplaceFile(const fs::path& path, std::string_view content)
{
    // The whole content is a single piece, so the sink is called once.
    return ReplaceFileInPieces(path, [content](const ContentSink& sink) { return sink(content); });
}

bool ReplaceFileInPieces(const fs::path& path, const std::function<bool(const ContentSink&)>& write)
{
    const fs::path temporary = TemporaryBeside(path);
    if (!WriteNewFile(temporary, write))
        return false;
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error)
        fs::remove(temporary, error);
    return !error;
}

std::string Utf8Path(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool WriteReportData(const ReportFiles& files, const std::vector<PageReport>& pages, ReportStatus status)
{
    return WriteReportData(files, pages, LayOutReport(pages), status);
}

bool WriteReportData(const ReportFiles& files, const std::vector<PageReport>& pages, const ReportLayout& layout,
                     ReportStatus status)
{
    // The JSON last: it says whether the run is complete, and is the file a
    // resumed run reads.
    return ReplaceFile(files.csv, ReportCsv(pages, layout)) &&
           ReplaceFile(files.json, ReportJson(pages, layout, status));
}

bool WriteReportHtml(const ReportFiles& files, const std::vector<PageReport>& pages, ReportStatus status,
                     const PicturesOf& picturesOf)
{
    return WriteReportHtml(files, pages, LayOutReport(pages), status, picturesOf);
}

bool WriteReportHtml(const ReportFiles& files, const std::vector<PageReport>& pages, const ReportLayout& layout,
                     ReportStatus status, const PicturesOf& picturesOf)
{
    // ContentSink and HtmlSink are the same type, so the file's sink is passed straight on. A
    // refused piece makes the lambda return false, and the old HTML file stays.
    return ReplaceFileInPieces(
        files.html, [&](const ContentSink& sink) { return WriteReportHtml(pages, layout, status, picturesOf, sink); });
}

bool WriteReport(const ReportFiles& files, const std::vector<PageReport>& pages, ReportStatus status)
{
    // Laid out once and shared, so the files agree on page order and on which findings are
    // site-wide.
    const ReportLayout layout = LayOutReport(pages);
    return WriteReportHtml(files, pages, layout, status, [&pages](std::size_t page) { return pages[page].pictures; }) &&
           WriteReportData(files, pages, layout, status);
}

std::variant<std::vector<PageReport>, ExistingReportProblem> ReadExistingReport(const ReportFiles& files)
{
    std::error_code error;
    // symlink_status does not follow a link, so a dangling one counts as present and ends as
    // Unreadable instead of passing for a report with no pages.
    if (!fs::exists(fs::symlink_status(files.json, error)))
        return std::vector<PageReport>();
    // On some systems a folder can be opened as a stream and would read as empty text.
    if (fs::is_directory(files.json, error))
        return ExistingReportProblem::Unreadable;
    std::ifstream in(files.json, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The buffer iterators leave the stream's state alone, so this tells whether the file opened;
    // an empty file goes on to the parser.
    if (!in)
        return ExistingReportProblem::Unreadable;
    const auto parsed = ParseReportJson(text);
    if (const auto* problem = std::get_if<ReportProblem>(&parsed)) {
        switch (*problem) {
        case ReportProblem::NotJson:
            return ExistingReportProblem::NotJson;
        case ReportProblem::OtherFormat:
            return ExistingReportProblem::OtherFormat;
        case ReportProblem::NewerVersion:
            return ExistingReportProblem::NewerVersion;
        }
    }
    return std::get<std::vector<PageReport>>(parsed);
}

} // namespace compare
