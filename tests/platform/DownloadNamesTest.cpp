// Names of downloaded files: what a server or a link suggests made into one
// safe file name, numbered so that nothing in the folder is replaced.
#include "platform/DownloadNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::AttachmentFileName;
using platform::MoveToFreeName;
using platform::NumberedFileName;
using platform::SafeFileName;

// Only the text after the last slash or backslash may survive, then control characters go, then
// dots and spaces at the front and spaces at the end. A name with nothing left becomes "download":
// "folder/" has an empty last component and ".." is all dots.
TEST(SafeFileName, KeepsOneHarmlessComponent)
{
    // The row with control characters is split into two literals because a hex escape takes every
    // hex digit after it: "\x01ev" in one piece would read the e as part of the number.
    const struct {
        const char* suggested;
        const char* safe;
    } cases[] = {
        {"report.txt", "report.txt"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\windows\\evil.exe", "evil.exe"},
        {"folder/", "download"},
        {"\x01"
         "ev\x1fil\x7f.txt",
         "evil.txt"},
        {"line\nbreak\r.txt", "linebreak.txt"},
        {".bashrc", "bashrc"},
        {"...hidden", "hidden"},
        {" . name ", "name"},
        {"..", "download"},
        {".", "download"},
        {"", "download"},
        {"보고서 2권.pdf", "보고서 2권.pdf"},
        {"a.b.c", "a.b.c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suggested);
        EXPECT_EQ(SafeFileName(c.suggested), c.safe);
    }
}

// Three answers have to stay apart: nullopt for a header that is no attachment, an empty string
// for an attachment without a readable name, and otherwise the name, decoded but not yet made
// safe.
TEST(AttachmentFileName, ReadsTheNameOfAnAttachmentAsItStands)
{
    // The extended filename* wins over filename whichever comes first, and its result is UTF-8
    // even when sent as iso-8859-1, so %E9 becomes the two bytes c3 a9. Inside quotes a backslash
    // escapes the next character and a semicolon does not end the value.
    const struct {
        const char* header;
        std::optional<std::string> name;
    } cases[] = {
        {"attachment; filename=\"report.txt\"", "report.txt"},
        {"Attachment ; FileName = report.txt ", "report.txt"},
        {"attachment", ""},
        {"attachment; size=12", ""},
        {"inline; filename=\"report.txt\"", std::nullopt},
        {"", std::nullopt},
        // Names with folders come out whole, for SafeFileName to cut.
        {"attachment; filename=\"../../outside/sub/report.txt\"", "../../outside/sub/report.txt"},
        {"attachment; filename=\"a\\\\b\\\"c;d.txt\"; size=3", "a\\b\"c;d.txt"},
        {"attachment; filename=\"unclosed.txt", "unclosed.txt"},
        {"attachment; filename*=UTF-8''%EB%B3%B4%EA%B3%A0%EC%84%9C.pdf; filename=\"fallback.pdf\"", "보고서.pdf"},
        {"attachment; filename=\"fallback.pdf\"; filename*=utf-8'ko'a%2Fb.pdf", "a/b.pdf"},
        {"attachment; filename*=iso-8859-1''caf%E9.txt", "caf\xc3\xa9.txt"},
        // An extended value that cannot be read leaves the plain one.
        {"attachment; filename*=UTF-8''bad%zz.txt; filename=plain.txt", "plain.txt"},
        {"attachment; filename*=koi8-r''x.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(AttachmentFileName(c.header), c.name);
    }
}

// Zero means the name as it is. The number goes before the last dot, so a.b.c gives "a.b (1).c",
// but .tar.gz counts as one extension and stays together.
TEST(NumberedFileName, PutsTheNumberBeforeTheExtension)
{
    const struct {
        const char* name;
        int n;
        const char* numbered;
    } cases[] = {
        {"report.txt", 0, "report.txt"},       {"report.txt", 1, "report (1).txt"},
        {"report.txt", 12, "report (12).txt"}, {"archive.tar.gz", 2, "archive (2).tar.gz"},
        {"README", 1, "README (1)"},           {"a.b.c", 1, "a.b (1).c"},
        {"bashrc.", 1, "bashrc (1)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NumberedFileName(c.name, c.n), c.numbered);
    }
}

// Gives each test a new folder of its own, so the names taken in it are exactly those the test
// wrote.
class MoveToFreeNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the pattern must end with them and be a writable
        // string; afterwards it holds the real path.
        std::string pattern = (fs::temp_directory_path() / "talvern-names-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path Write(const std::string& name, const std::string& content) const
    {
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before the path is handed out.
        std::ofstream(m_folder / name) << content;
        return m_folder / name;
    }

    static std::string Read(const fs::path& file)
    {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path m_folder;
};

// The names report.txt and "report (1).txt" are taken, so numbers 0 and 1 are passed over and the
// file lands on number 2. Checking the contents as well shows that neither older file was
// overwritten on the way.
TEST_F(MoveToFreeNameTest, NeverReplacesAFileAlreadyThere)
{
    Write("report.txt", "first");
    Write("report (1).txt", "second");
    const fs::path partial = Write(".talvern-abc.part", "third");

    const auto saved = MoveToFreeName(partial, m_folder, "report.txt");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, m_folder / "report (2).txt");
    EXPECT_EQ(Read(*saved), "third");
    EXPECT_EQ(Read(m_folder / "report.txt"), "first");
    EXPECT_EQ(Read(m_folder / "report (1).txt"), "second");
    EXPECT_FALSE(fs::exists(partial));
}

TEST_F(MoveToFreeNameTest, TakesTheNameItselfWhenFreeAndFailsWithoutAFile)
{
    const fs::path partial = Write(".talvern-abc.part", "data");
    EXPECT_EQ(MoveToFreeName(partial, m_folder, "data.bin"), m_folder / "data.bin");
    // A missing source must also leave nothing under the target name, not even an empty file that
    // reserved it.
    EXPECT_EQ(MoveToFreeName(m_folder / "gone.part", m_folder, "other.bin"), std::nullopt);
    EXPECT_FALSE(fs::exists(m_folder / "other.bin"));
}

} // namespace
