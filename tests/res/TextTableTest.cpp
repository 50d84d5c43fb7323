// The program's texts without a display: every entry of both parts of the
// table has a text, every named text is read by the program, and no Korean
// text is written anywhere else in its code.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "res/StringTable.h"
#include "res/TextTable.h"

namespace {

namespace fs = std::filesystem;

// Checks the texts from two sides: through the res functions, and by reading the program's source
// files as plain text. The build passes in the source folder, so the tree must still be there when
// the tests run. Names cut out of the TextId declaration are counted against the table and then
// searched for in the production code, and the same set of files is scanned line by line for
// Korean.
const fs::path kSource = TALVERN_SOURCE_DIR;

// A file that cannot be opened gives an empty string. For the TextTable.h header that would make
// substr in TextNames throw, since the enum would not be found.
std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's own code: every room but res/, where the table is.
std::vector<fs::path> ProductionFiles()
{
    std::vector<fs::path> files{kSource / "main.cpp"};
    // The folders are listed by hand: code in a new one is not searched until its name is added
    // here. A listed folder that does not exist makes the iterator throw.
    for (const char* room : {"browser", "shell", "platform", "site", "compare", "crawl"})
        for (const auto& entry : fs::recursive_directory_iterator(kSource / room))
            if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
                files.push_back(entry.path());
    return files;
}

// The names of TextId, in the order the header declares them.
std::vector<std::string> TextNames()
{
    const std::string header = Contents(kSource / "res" / "TextTable.h");
    const std::size_t open = header.find("enum class TextId {");
    const std::size_t close = header.find("};", open);
    std::string body = header.substr(open, close - open);
    // Comments go first, because a capitalised word before a comma inside one would be taken for a
    // name.
    body = std::regex_replace(body, std::regex("//[^\n]*"), "");
    std::vector<std::string> names;
    // A name counts only when a comma follows it, so the last enumerator needs its trailing comma
    // too.
    const std::regex name(R"(\b([A-Z][A-Za-z0-9]*)\s*,)");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), name); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

bool HasHangulSyllable(const std::string& utf8)
{
    // Written as i + 2 < size, since size() - 2 would wrap around for strings shorter than two
    // bytes.
    for (std::size_t i = 0; i + 2 < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if ((lead & 0xF0) != 0xE0)
            continue;
        // Joins 4 + 6 + 6 payload bits. For the bytes ED 95 9C that is 0xD000 + 0x540 + 0x1C =
        // 0xD55C, which lies in the range below.
        const char32_t c = ((lead & 0x0F) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6) |
                           (static_cast<unsigned char>(utf8[i + 2]) & 0x3F);
        if (c >= 0xAC00 && c <= 0xD7A3)
            return true;
    }
    return false;
}

TEST(TextTable, EveryEntryHasAText)
{
    for (const res::StringEntry& entry : res::StringTable())
        EXPECT_FALSE(entry.text.empty()) << "string " << entry.id;
    for (const res::TextEntry& entry : res::TextTable())
        EXPECT_FALSE(entry.text.empty()) << "text " << static_cast<int>(entry.id);
}

TEST(TextTable, Utf8IsTheSameText)
{
    for (const res::TextEntry& entry : res::TextTable()) {
        // The length is passed along, so the conversion does not rely on a terminating null.
        const wxString text(entry.text.data(), entry.text.size());
        EXPECT_EQ(res::Utf8Text(entry.id), text.utf8_string()) << static_cast<int>(entry.id);
    }
}

TEST(TextTable, EveryNamedTextIsReadByTheProgram)
{
    const std::vector<std::string> names = TextNames();
    ASSERT_EQ(names.size(), res::TextTable().size()) << "every TextId needs its entry, and only one";
    std::string code;
    // The newline keeps the last word of one file from joining the first word of the next.
    for (const fs::path& file : ProductionFiles())
        code += Contents(file) + '\n';
    // The closing word boundary stops a longer name that begins with this one from counting as a
    // use of it.
    for (const std::string& name : names)
        EXPECT_TRUE(std::regex_search(code, std::regex("TextId::" + name + "\\b"))) << name << " is never read";
}

TEST(TextTable, NoKoreanTextOutsideTheTable)
{
    for (const fs::path& file : ProductionFiles()) {
        std::istringstream lines(Contents(file));
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            const std::size_t start = line.find_first_not_of(" \t");
            // Only a line that starts with the slashes is exempt; Korean in a comment after code
            // on the same line still fails.
            const bool comment = start != std::string::npos && line.compare(start, 2, "//") == 0;
            EXPECT_FALSE(!comment && HasHangulSyllable(line))
                << fs::relative(file, kSource).string() << ":" << number << ": " << line;
        }
    }
}

} // namespace
