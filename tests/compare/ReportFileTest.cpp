/*
 * Checks how a report goes to disk and comes back: file names are derived from a given one, the
 * folder is prepared, JSON, CSV and HTML are written, and the JSON is read again. Reading answers
 * with a variant of either the pages or a problem, so the tests ask which one it holds before
 * std::get, which throws on the wrong one. kPages is the common sample, and tests that write to
 * disk get their folder from ReportFolder.
 */
#include "compare/ReportFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <random>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using compare::FindingKind;
using compare::PageReport;

// procfs lets no one make a file in it, the superuser included.
const fs::path kUnwritableFolder = "/proc";

// Holds what easily breaks a writer or reader: Hangul, a line break and quotes in a text, a comma
// in a problem, empty texts and paths, and a failed page without findings.
const std::vector<PageReport> kPages = {
    {"https://kr.test/ko-kr/a",
     "https://us.test/en-us/a",
     "",
     {{FindingKind::WrongLanguage, "", "hangul-on-us", true, {}, {"두 줄\n\"텍스트\"", "#intro"}},
      {FindingKind::Structure, "h2", "count-same", false, {"2", ""}, {"2", ""}},
      {FindingKind::PageFacts, "title", "missing-kr,equal", true, {"", "title"}, {"A", "title"}}}},
    {"https://kr.test/ko-kr/b", "https://us.test/en-us/b", "HTTP 404", {}},
};

std::string Content(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A test starts with an empty folder, which the counts of directory entries rely on, and TearDown
// removes it with its content.
class ReportFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Other builds on the machine run the same tests.
        m_root = fs::temp_directory_path() / ("talvern-report-file-" + std::to_string(std::random_device()()));
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
};

// An ending .json, also in capitals, is kept for the JSON file and swapped for the others. Another
// ending counts as part of the name: out/report.txt becomes out/report.txt.json, not
// out/report.json.
TEST(ReportFiles, TheCsvAndHtmlFilesAndThePicturesFolderLieBesideTheJsonFile)
{
    const struct {
        const char* given;
        const char* json;
        const char* csv;
        const char* html;
        const char* pictures;
    } cases[] = {
        {"report", "report.json", "report.csv", "report.html", "report.pictures"},
        {"report.json", "report.json", "report.csv", "report.html", "report.pictures"},
        {"out/Report.JSON", "out/Report.JSON", "out/Report.csv", "out/Report.html", "out/Report.pictures"},
        {"out/report.txt", "out/report.txt.json", "out/report.txt.csv", "out/report.txt.html",
         "out/report.txt.pictures"},
        {"보고서", "보고서.json", "보고서.csv", "보고서.html", "보고서.pictures"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const compare::ReportFiles files = compare::ReportFilesFor(c.given);
        // A path made from plain char is read in the platform's own encoding; char8_t marks the
        // text as UTF-8, which the Korean name needs where the two differ.
        EXPECT_EQ(files.json, fs::path(std::u8string(reinterpret_cast<const char8_t*>(c.json))));
        EXPECT_EQ(files.csv, fs::path(std::u8string(reinterpret_cast<const char8_t*>(c.csv))));
        EXPECT_EQ(files.html, fs::path(std::u8string(reinterpret_cast<const char8_t*>(c.html))));
        EXPECT_EQ(files.pictures, fs::path(std::u8string(reinterpret_cast<const char8_t*>(c.pictures))));
    }
}

TEST(ReportJson, ReadsBackAsWrittenAndSaysWhetherItIsComplete)
{
    // A partial report has to read back as fully as a complete one, since a resumed run starts
    // from it. ParseReportJson returns the pages without the status, so that is looked up in the
    // JSON itself.
    for (const auto status : {compare::ReportStatus::Partial, compare::ReportStatus::Complete}) {
        const std::string json = compare::ReportJson(kPages, status);
        const auto report = nlohmann::json::parse(json);
        EXPECT_EQ(report["format"], "talvern-compare");
        EXPECT_EQ(report["version"], compare::kReportVersion);
        EXPECT_EQ(report["complete"], status == compare::ReportStatus::Complete);
        const auto read = compare::ParseReportJson(json);
        ASSERT_TRUE(std::holds_alternative<std::vector<PageReport>>(read));
        EXPECT_EQ(std::get<std::vector<PageReport>>(read), kPages);
    }
}

// Two forms are accepted: the older has its version inside the format name, talvern-compare-1, the
// later a separate version number and a required site_wide list. Version 3 gives NewerVersion,
// while version 0 and the name talvern-compare-2 belong to neither form and give OtherFormat.
TEST(ReportJson, WhatIsNotOneOfOurReportsIsRefused)
{
    using compare::ReportProblem;
    // Page fields that are right, without the braces, so that a case can add a single wrong thing:
    // an unknown kind, a flagged that is text, or a negative letter count.
    const std::string page = R"("kr_url": "k", "us_url": "u", "error": null)";
    // Two site_wide cases point outside the lists: page 0 where there are no pages, and index 5 on
    // a page whose list would hold just this one finding, at index 0. The finding could not be put
    // back, so the whole report is refused.
    const struct {
        std::string text;
        ReportProblem problem;
    } cases[] = {
        {"", ReportProblem::NotJson},
        {"{\"format\": \"talvern-compare-1\", \"pages\": [", ReportProblem::NotJson},
        {"[]", ReportProblem::OtherFormat},
        {R"({"pages": []})", ReportProblem::OtherFormat},
        {R"({"format": "talvern-compare-2", "pages": []})", ReportProblem::OtherFormat},
        {R"({"format": 1, "pages": []})", ReportProblem::OtherFormat},
        {R"({"format": "talvern-compare-1"})", ReportProblem::OtherFormat},
        {R"({"format": "talvern-compare-1", "pages": {}})", ReportProblem::OtherFormat},
        {R"({"format": "talvern-compare-1", "pages": [{"kr_url": "k", "findings": []}]})", ReportProblem::OtherFormat},
        {R"({"format": "talvern-compare-1", "pages": [{)" + page + R"(, "findings": [{"kind": "typo", "subject": "",
            "problem": "", "flagged": true, "kr": {"text": "", "path": ""}, "us": {"text": "", "path": ""}}]}]})",
         ReportProblem::OtherFormat},
        {R"({"format": "talvern-compare-1", "pages": [{)" + page + R"(, "findings": [{"kind": "broken", "subject": "",
            "problem": "", "flagged": "yes", "kr": {"text": "", "path": ""}, "us": {"text": "", "path": ""}}]}]})",
         ReportProblem::OtherFormat},
        {R"({"format": "talvern-compare", "pages": [], "site_wide": []})", ReportProblem::OtherFormat},
        {R"({"format": "talvern-compare", "version": 0, "pages": [], "site_wide": []})", ReportProblem::OtherFormat},
        {R"({"format": "talvern-compare", "version": 2, "pages": []})", ReportProblem::OtherFormat},
        {R"({"format": "talvern-compare", "version": 3, "pages": [], "site_wide": []})", ReportProblem::NewerVersion},
        {R"({"format": "talvern-compare", "version": 2, "pages": [], "site_wide": [{"kind": "untranslated",
            "subject": "", "problem": "same-text", "kr_text": "A", "us_text": "A",
            "occurrences": [{"page": 0, "index": 0, "kr_path": "p", "us_path": "p"}]}]})",
         ReportProblem::OtherFormat},
        {R"({"format": "talvern-compare", "version": 2, "site_wide": [{"kind": "untranslated",
            "subject": "", "problem": "same-text", "kr_text": "A", "us_text": "A",
            "occurrences": [{"page": 0, "index": 5, "kr_path": "p", "us_path": "p"}]}], "pages": [{)" +
             page + R"(, "findings": []}]})",
         ReportProblem::OtherFormat},
        {R"({"format": "talvern-compare", "version": 2, "site_wide": [], "pages": [{)" + page +
             R"(, "untranslated": {"letters": -1, "untranslated_letters": 0}, "findings": []}]})",
         ReportProblem::OtherFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = compare::ParseReportJson(c.text);
        ASSERT_TRUE(std::holds_alternative<ReportProblem>(read));
        EXPECT_EQ(std::get<ReportProblem>(read), c.problem);
    }
    // Written before a report said whether it was complete: still ours.
    const auto older = compare::ParseReportJson(R"({"format": "talvern-compare-1", "pages": [{)" + page +
                                                R"(, "findings": []}]})");
    // This text has neither site_wide nor untranslated, so the older form is read without them.
    ASSERT_TRUE(std::holds_alternative<std::vector<PageReport>>(older));
    EXPECT_EQ(std::get<std::vector<PageReport>>(older).size(), 1u);
}

// Only the last level of a path is made: new is created because its parent exists, while no/such
// is reported as missing. A refusal names the path that is in the way, such as /proc itself for a
// new folder below it.
TEST_F(ReportFolder, IsUsedOrMadeWhereItCanBeAndRefusedWithItsReasonElsewhere)
{
    using compare::FolderProblem;
    std::ofstream(m_root / "file") << "x";
    fs::create_directories(m_root / "taken.json");
    // The JSON path of this case is free; only the pictures folder derived from it is blocked, so
    // checking the JSON file alone would not be enough.
    std::ofstream(m_root / "pictures-taken.pictures") << "x";
    const struct {
        const char* name;
        fs::path report;
        std::optional<FolderProblem> problem;
        fs::path about;
    } cases[] = {
        {"existing folder", m_root / "r.json", std::nullopt, {}},
        {"missing folder in a writable one", m_root / "new" / "r.json", std::nullopt, {}},
        {"missing folder and parent", m_root / "no" / "such" / "r.json", FolderProblem::Missing,
         m_root / "no" / "such"},
        {"a file in the folder's place", m_root / "file" / "r.json", FolderProblem::NotAFolder, m_root / "file"},
        {"unwritable folder", kUnwritableFolder / "r.json", FolderProblem::NotWritable, kUnwritableFolder},
        {"missing folder in an unwritable one", kUnwritableFolder / "new" / "r.json", FolderProblem::NotWritable,
         kUnwritableFolder},
        {"the report is a folder", m_root / "taken.json", FolderProblem::ReportIsAFolder, m_root / "taken.json"},
        {"a file in the pictures folder's place", m_root / "pictures-taken.json", FolderProblem::NotAFolder,
         m_root / "pictures-taken.pictures"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refusal = compare::PrepareReportFolder(compare::ReportFilesFor(c.report.string()));
        // An ASSERT, because c.problem is dereferenced below whenever there is a refusal.
        ASSERT_EQ(refusal.has_value(), c.problem.has_value());
        if (refusal) {
            EXPECT_EQ(refusal->problem, *c.problem);
            EXPECT_EQ(refusal->path, c.about);
        } else {
            EXPECT_TRUE(fs::is_directory(c.report.parent_path()));
        }
    }
    // The probes of the folders leave nothing behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root / "new"), fs::directory_iterator()), 0);
    EXPECT_FALSE(fs::exists(m_root / "no"));
}

// The new content is shorter than the old, so writing over it without cutting would leave "new
// content". A single entry in the folder shows that no temporary file stays.
TEST_F(ReportFolder, ReplacingAFileLeavesTheNewContentAndNothingElse)
{
    const fs::path file = m_root / "r.json";
    std::ofstream(file) << "old content";
    ASSERT_TRUE(compare::ReplaceFile(file, "new"));
    EXPECT_EQ(Content(file), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root), fs::directory_iterator()), 1);

    // A missing folder is not created here; the failure comes back as false, not as an exception.
    EXPECT_FALSE(compare::ReplaceFile(m_root / "missing" / "r.json", "new"));
    EXPECT_FALSE(compare::ReplaceFile(kUnwritableFolder / "r.json", "new"));
}

// No file at all is a fresh start and reads as an empty list, while a file of zero bytes is
// refused as NotJson. A caller can so tell a first run from a damaged report.
TEST_F(ReportFolder, AnExistingReportIsReadBackOrRefusedAndNoneIsEmpty)
{
    using compare::ExistingReportProblem;
    const compare::ReportFiles files = compare::ReportFilesFor((m_root / "r.json").string());
    // Reads from disk on each call, so it sees what a case has just written.
    const auto read = [&] { return compare::ReadExistingReport(files); };

    ASSERT_TRUE(std::holds_alternative<std::vector<PageReport>>(read()));
    EXPECT_TRUE(std::get<std::vector<PageReport>>(read()).empty());

    ASSERT_TRUE(compare::WriteReport(files, kPages, compare::ReportStatus::Partial));
    ASSERT_TRUE(std::holds_alternative<std::vector<PageReport>>(read()));
    EXPECT_EQ(std::get<std::vector<PageReport>>(read()), kPages);
    EXPECT_EQ(Content(files.csv), compare::ReportCsv(kPages));
    EXPECT_TRUE(Content(files.html).starts_with("<!DOCTYPE html>"));

    // A case replaces what the one before left, and the folder comes last because no file can be
    // written in its place. The version 99 text lacks site_wide, which gets a version 2 report
    // refused as OtherFormat, yet it gives NewerVersion: the version is judged first.
    const struct {
        const char* name;
        std::function<void()> make;
        ExistingReportProblem problem;
    } cases[] = {
        {"empty", [&] { std::ofstream(files.json, std::ios::trunc); }, ExistingReportProblem::NotJson},
        {"another program's JSON", [&] { std::ofstream(files.json) << R"({"format": "other"})"; },
         ExistingReportProblem::OtherFormat},
        {"a newer version's report",
         [&] { std::ofstream(files.json) << R"({"format": "talvern-compare", "version": 99, "pages": []})"; },
         ExistingReportProblem::NewerVersion},
        {"a folder",
         [&] {
             // create_directory can't take the place of a file, so the JSON file has to go first.
             fs::remove(files.json);
             fs::create_directory(files.json);
         },
         ExistingReportProblem::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        ASSERT_TRUE(std::holds_alternative<ExistingReportProblem>(read()));
        EXPECT_EQ(std::get<ExistingReportProblem>(read()), c.problem);
    }
}

} // namespace
