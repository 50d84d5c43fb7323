// The pictures of a batch's pages on disk: found again for the same page,
// also as a resumed run reads it back from the JSON report, and for no
// other; the HTML report written in pieces from them says what the report
// made whole in memory says, and holds no more than a page's pictures at a
// time however many pages there are.
#include "compare/PictureSpool.h"
#include "compare/ReportFile.h"
#include "compare/ReportHtml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;
using compare::Finding;
using compare::FindingKind;
using compare::PagePictures;
using compare::PageReport;

Finding Untranslated(const std::string& text, const std::string& path)
{
    return {FindingKind::Untranslated, "", "same-text", true, {text, path}, {text, path}};
}

// The total is 100 letters, so untranslated reads as a percentage. Pictures stay empty for the
// caller to fill.
PageReport Page(const std::string& path, std::vector<Finding> findings, int untranslated)
{
    return {"https://kr.test/ko-kr/" + path, "https://us.test/en-us/" + path, "", std::move(findings),
            compare::TranslationShare{100, untranslated}};
}

// Three pages sharing a footer text, so that the JSON report takes it out of
// their lists into the site-wide section, and a page that failed.
std::vector<PageReport> Pages()
{
    // Its index is 1 in the first page and 0 in the next two, so the site-wide section has to
    // record where in a page's list it belongs.
    const Finding footer = Untranslated("Privacy policy", "#footer > a");
    std::vector<PageReport> pages = {
        Page("a", {Untranslated("<b>Patch</b> & notes", "#n"), footer}, 40),
        Page("b/../c", {footer, {FindingKind::Structure, "h1", "count-same", false, {"1", ""}, {"1", ""}}}, 80),
        Page("d", {footer}, 10),
        {"https://kr.test/ko-kr/gone", "https://us.test/en-us/gone", "HTTP 404", {}},
    };
    // The length is given because the third byte is zero: without it the string would end after
    // two bytes. A spool that treated pictures as C strings would lose the rest.
    pages[0].pictures.kr = {"image/jpeg", std::string("\xFF\xD8\x00 kr a", 8), 480, 900, {{0, 10, 20, 30, 40}}};
    pages[0].pictures.us = {"image/jpeg", "us a", 480, 700, {{0, 5, 6, 7, 8}, {1, 0, 600, 480, 20}}};
    pages[1].pictures.kr = {"image/png", "kr c", 320, 320, {{0, 1, 2, 3, 4}}};
    // The US picture of "d" could not be drawn.
    pages[2].pictures.kr = {"image/jpeg", "kr d", 480, 480, {}};
    return pages;
}

std::vector<PageReport> WithoutPictures(std::vector<PageReport> pages)
{
    for (PageReport& page : pages)
        page.pictures = {};
    return pages;
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string, so a missing one shows up as a failed comparison.
std::string Content(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PictureSpoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Other builds on the machine run the same tests.
        m_root = fs::temp_directory_path() / ("talvern-picture-spool-" + std::to_string(std::random_device()()));
        fs::create_directories(m_root);
        m_files = compare::ReportFilesFor((m_root / "report.json").string());
    }
    void TearDown() override { fs::remove_all(m_root); }

    // A set, because directory_iterator promises no order. The iterator throws when the pictures
    // folder does not exist, so call this after something has been stored.
    std::set<std::string> SpoolFiles() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_files.pictures))
            names.insert(entry.path().filename().string());
        return names;
    }

    fs::path m_root;
    compare::ReportFiles m_files;
};

// Loads through the pages read back, not the originals: the spool has to recognise a page after
// its findings went through JSON and the shared footer was moved out of its list and back in.
TEST_F(PictureSpoolTest, StoredPicturesComeBackForTheSamePageAsAResumedRunReadsItFromTheJson)
{
    const std::vector<PageReport> pages = Pages();
    const compare::PictureSpool spool(m_files.pictures);
    // The failed page is stored too: having nothing to write counts as success. The files add up
    // as two for a, one for b/../c and one for d.
    for (const PageReport& page : pages)
        ASSERT_TRUE(spool.Store(page));
    // One file an edition drawn, none for the failed page or an edition without a picture.
    EXPECT_EQ(SpoolFiles().size(), 4u);

    // Written without pictures, so what Load returns below can come only from the spool's files.
    ASSERT_TRUE(compare::WriteReportData(m_files, WithoutPictures(pages), compare::ReportStatus::Partial));
    const auto read = compare::ReadExistingReport(m_files);
    ASSERT_TRUE(std::holds_alternative<std::vector<PageReport>>(read));
    const auto& readBack = std::get<std::vector<PageReport>>(read);
    ASSERT_EQ(readBack.size(), pages.size());
    for (const PageReport& page : pages) {
        SCOPED_TRACE(page.krUrl);
        const auto same = std::ranges::find(readBack, page.krUrl, &PageReport::krUrl);
        ASSERT_NE(same, readBack.end());
        EXPECT_EQ(spool.Load(*same), page.pictures);
    }
}

// The page b/../c is the telling case: its slashes and dots would lead to another folder if they
// got into a name. regex_match covers the whole name, so nothing may stand before or after the
// hash and edition.
TEST_F(PictureSpoolTest, NamesComeFromAHashNeverFromPageText)
{
    const std::regex name("[0-9a-f]{16}\\.(kr|us)");
    for (const PageReport& page : Pages()) {
        for (const bool korean : {true, false})
            EXPECT_TRUE(std::regex_match(compare::PictureSpool::NameOf(page, korean), name)) << page.krUrl;
    }
    const std::vector<PageReport> pages = Pages();
    EXPECT_NE(compare::PictureSpool::NameOf(pages[0], true), compare::PictureSpool::NameOf(pages[0], false));
    EXPECT_NE(compare::PictureSpool::NameOf(pages[0], true), compare::PictureSpool::NameOf(pages[2], true));
}

// A case changes the page or the files and returns the page to look up, which must then get an
// empty Korean picture. The cases run in order on one stored file, so the copy under another
// page's name has to be made before the later ones spoil it.
TEST_F(PictureSpoolTest, APageGetsNoPictureThatIsNotItsOwn)
{
    const std::vector<PageReport> pages = Pages();
    const compare::PictureSpool spool(m_files.pictures);
    ASSERT_TRUE(spool.Store(pages[0]));
    const fs::path krFile = m_files.pictures / compare::PictureSpool::NameOf(pages[0], true);
    const std::string stored = Content(krFile);

    const struct {
        const char* name;
        std::function<PageReport()> page;
    } cases[] = {
        {"found otherwise on a later load",
         [&] {
             PageReport later = pages[0];
             // The URLs stay the same and only the footer finding goes, so the address alone can't
             // decide whether a picture belongs to a page.
             later.findings.pop_back();
             return later;
         }},
        {"another page's file under its name",
         [&] {
             PageReport other = pages[2];
             // The name is right and the content whole, so the refusal has to come from what the
             // file itself says about its page.
             fs::copy_file(krFile, m_files.pictures / compare::PictureSpool::NameOf(other, true),
                           fs::copy_options::overwrite_existing);
             return other;
         }},
        {"a file cut short",
         [&] {
             // The unnamed stream closes at the end of the statement, so the 30 bytes are on disk
             // before Load reads them.
             std::ofstream(krFile, std::ios::binary | std::ios::trunc) << stored.substr(0, 30);
             return pages[0];
         }},
        {"a file of something else",
         [&] {
             std::ofstream(krFile, std::ios::binary | std::ios::trunc) << "\xFF\xD8 a plain picture";
             return pages[0];
         }},
        {"a page that failed",
         [&] {
             PageReport failed = pages[0];
             failed.error = "HTTP 500";
             return failed;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spool.Load(c.page()).kr, compare::EditionPicture{});
    }
}

// Of the four stored files only that of pages[1] may stay; pages[3] failed and has none. An
// unfinished temporary file of a page not kept goes too, while notes.txt, which has no name of the
// spool's form, stays.
TEST_F(PictureSpoolTest, KeepingPagesRemovesTheOthersFilesAndLeavesForeignFilesAlone)
{
    const std::vector<PageReport> pages = Pages();
    const compare::PictureSpool spool(m_files.pictures);
    for (const PageReport& page : pages)
        ASSERT_TRUE(spool.Store(page));
    const std::string stale = "." + compare::PictureSpool::NameOf(pages[0], true) + ".0a1b2c3d.tmp";
    std::ofstream(m_files.pictures / stale) << "half";
    std::ofstream(m_files.pictures / "notes.txt") << "mine";

    spool.KeepOnly({pages[1], pages[3]});
    EXPECT_EQ(SpoolFiles(), (std::set<std::string>{compare::PictureSpool::NameOf(pages[1], true), "notes.txt"}));
    EXPECT_EQ(spool.Load(pages[1]), pages[1].pictures);
}

// The pages handed over have no pictures; the callback loads them by index, which has to count in
// the same list. The result must equal, byte for byte, the report built from pages with their
// pictures in memory.
TEST_F(PictureSpoolTest, TheHtmlWrittenInPiecesFromTheSpoolIsTheHtmlMadeWhole)
{
    const std::vector<PageReport> pages = Pages();
    const compare::PictureSpool spool(m_files.pictures);
    for (const PageReport& page : pages)
        ASSERT_TRUE(spool.Store(page));
    const std::vector<PageReport> bare = WithoutPictures(pages);
    for (const auto status : {compare::ReportStatus::Partial, compare::ReportStatus::Complete}) {
        ASSERT_TRUE(
            compare::WriteReportHtml(m_files, bare, status, [&](std::size_t page) { return spool.Load(bare[page]); }));
        EXPECT_EQ(Content(m_files.html), compare::ReportHtml(pages, status));
    }
}

// Base64 turns 3 bytes into 4, so two pictures of 60000 bytes make 160000 characters a page. After
// n pages have been asked for, the next request needs n times 160000 written; a piece stays under
// 320000, and the whole passes 64000000.
TEST(ReportHtmlInPieces, AsksForEachPagesPicturesOnlyOnceThePageBeforeHasGone)
{
    constexpr std::size_t kPages = 400;
    constexpr std::size_t kPictureBytes = 60000;
    std::vector<PageReport> pages;
    for (std::size_t i = 0; i < kPages; ++i)
        pages.push_back(
            Page("p" + std::to_string(i), {Untranslated("Text " + std::to_string(i), "#t")}, static_cast<int>(i % 97)));

    std::set<std::size_t> asked;
    std::size_t written = 0;
    std::size_t largestPiece = 0;
    const bool done = compare::WriteReportHtml(
        pages, compare::ReportStatus::Complete,
        [&](std::size_t page) {
            // Every page asked for before this one has gone to the sink,
            // pictures and all.
            EXPECT_GE(written, asked.size() * kPictureBytes * 2 * 4 / 3) << page;
            // insert gives false for an index already in the set, so a page asked for twice fails
            // here.
            EXPECT_TRUE(asked.insert(page).second) << page;
            const std::string bytes(kPictureBytes, static_cast<char>('a' + page % 26));
            return PagePictures{{"image/jpeg", bytes, 480, 800, {{0, 1, 1, 10, 10}}},
                                {"image/jpeg", bytes, 480, 800, {}}};
        },
        [&](std::string_view piece) {
            written += piece.size();
            largestPiece = std::max(largestPiece, piece.size());
            return true;
        });
    EXPECT_TRUE(done);
    EXPECT_EQ(asked.size(), kPages);
    // No piece holds more than about one page's pictures.
    EXPECT_LT(largestPiece, 2 * kPictureBytes * 2 * 4 / 3);
    EXPECT_GT(written, kPages * kPictureBytes * 2 * 4 / 3);
}

// The sink takes the first piece and refuses the second, as 2 < 2 is false. Two calls show that
// nothing is sent after a refusal, and one request shows that the pictures of the other three
// pages are not loaded in vain.
TEST(ReportHtmlInPieces, StopsAtTheFirstPieceTheSinkRefuses)
{
    const std::vector<PageReport> pages = Pages();
    int pieces = 0;
    std::size_t asked = 0;
    EXPECT_FALSE(compare::WriteReportHtml(
        pages, compare::ReportStatus::Complete,
        [&](std::size_t) {
            ++asked;
            return PagePictures{};
        },
        [&](std::string_view) { return ++pieces < 2; }));
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(asked, 1u);
}

} // namespace
