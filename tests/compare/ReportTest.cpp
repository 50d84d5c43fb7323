/*
 * Checks the two data formats of a report, JSON and CSV, and the reading of what was extracted
 * from a page. The report tests share one constant set of pages, with flagged findings, an
 * agreeing one and a failed page, and compare what each format keeps of it; the CSV goes through a
 * small reader here, so quoting is tested by its result. The extraction tests feed JSON text to
 * parsers that return either the data or a reason as a string, so each asserts which of the two it
 * holds before taking it out.
 */
#include "compare/Report.h"

#include "compare/PageExtract.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

using compare::Finding;
using compare::FindingKind;
using compare::PageReport;

// A reader of the CSV the report writes: quoted fields, doubled quotes,
// CRLF between rows, line breaks inside quotes kept.
std::vector<std::vector<std::string>> ReadCsv(std::string_view text)
{
    // Starts with one open row, so `rows.back()` is valid from the first field on.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    // Tells a last row without a line end from the empty row opened after a final CRLF. An empty
    // quoted field sets it too, since it is a field although it adds no characters.
    bool rowHasField = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                // Skips the second quote of the pair, which would otherwise end the field:
                // `"a""b"` reads as `a"b`.
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // Commas and line ends inside quotes come here as plain text, so they split
                // nothing.
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            rowHasField = true;
        } else if (c == ',') {
            rows.back().push_back(std::move(field));
            // A moved-from string has an unspecified value, so it is cleared before the next field
            // is collected.
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back().push_back(std::move(field));
            field.clear();
            rows.emplace_back();
            rowHasField = false;
            ++i;
        } else {
            field += c;
            rowHasField = true;
        }
    }
    if (rowHasField)
        rows.back().push_back(std::move(field));
    // A CRLF at the very end has opened a row that got no fields; it is dropped, so the number of
    // rows is that of the written ones.
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

const std::string kDeepPath = "#news > section > div:nth-of-type(2) > ul > li:nth-of-type(3) > p";
// The short form of the path above: the id, then the last three steps, with a blank in place of
// the steps left out between them. `kPages` copies the path when it is initialised, so it has to
// stay below it in this file.
const std::string kDeepLocator = "#news ul > li:nth-of-type(3) > p";

// No share is given, which is why the percentage column of the CSV is expected empty. The third
// finding is not flagged: the JSON lists it without counting it, the CSV leaves it out.
const std::vector<PageReport> kPages = {
    {"https://kr.test/ko-kr/news/1",
     "https://us.test/en-us/news/1",
     "",
     {
         {FindingKind::Untranslated,
          "",
          "same-text",
          true,
          {"Say \"hi\", then go", kDeepPath},
          {"Say \"hi\", then go", "main > p:nth-of-type(2)"}},
         {FindingKind::WrongLanguage, "", "hangul-on-us", true, {}, {"두 줄\n텍스트", "#intro"}},
         {FindingKind::Structure, "h2", "count-same", false, {"2", ""}, {"2", ""}},
     }},
    {"https://kr.test/ko-kr/missing", "https://us.test/en-us/missing", "HTTP 404", {}},
};

TEST(Report, JsonNamesBothUrlsKindsTextsLocatorsAndFullPaths)
{
    const auto report = nlohmann::json::parse(compare::ReportJson(kPages, compare::ReportStatus::Complete));
    EXPECT_EQ(report["format"], "talvern-compare");
    EXPECT_EQ(report["version"], compare::kReportVersion);
    ASSERT_EQ(report["pages"].size(), 2u);
    const auto& first = report["pages"][0];
    EXPECT_EQ(first["kr_url"], "https://kr.test/ko-kr/news/1");
    EXPECT_EQ(first["us_url"], "https://us.test/en-us/news/1");
    EXPECT_TRUE(first["error"].is_null());
    EXPECT_EQ(first["counts"]["untranslated"], 1);
    EXPECT_EQ(first["counts"]["structure"], 0);
    ASSERT_EQ(first["findings"].size(), 3u);
    EXPECT_EQ(first["findings"][0]["kind"], "untranslated");
    EXPECT_EQ(first["findings"][0]["kr"]["text"], "Say \"hi\", then go");
    EXPECT_EQ(first["findings"][0]["kr"]["locator"], kDeepLocator);
    EXPECT_EQ(first["findings"][0]["kr"]["path"], kDeepPath);
    // A path this short has nothing to leave out, so its locator is the path itself.
    EXPECT_EQ(first["findings"][0]["us"]["locator"], "main > p:nth-of-type(2)");
    EXPECT_EQ(first["findings"][1]["us"]["text"], "두 줄\n텍스트");
    EXPECT_EQ(first["findings"][1]["us"]["path"], "#intro");
    EXPECT_EQ(first["findings"][2]["flagged"], false);
    EXPECT_EQ(report["pages"][1]["error"], "HTTP 404");
}

TEST(Report, CsvHasKoreanColumnsAndKindsListsOnlyDifferencesAndReadsBackFieldForField)
{
    const std::string csv = compare::ReportCsv(kPages);
    ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBF"));
    // The three bytes of the byte order mark are cut off, or they would become part of the first
    // column's name.
    const auto rows = ReadCsv(std::string_view(csv).substr(3));
    // The header, the two flagged findings and one row for the page that failed, which has its
    // error in the problem column.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"한국판 주소", "미국판 주소", "번역되지 않은 비율(%)", "종류", "대상", "문제",
                                        "한국판 텍스트", "한국판 요소", "미국판 텍스트", "미국판 요소", "페이지 수"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"https://kr.test/ko-kr/news/1", "https://us.test/en-us/news/1", "",
                                                 "번역되지 않은 텍스트 후보", "", "same-text", "Say \"hi\", then go",
                                                 kDeepLocator, "Say \"hi\", then go", "main > p:nth-of-type(2)", ""}));
    // The full path is kept in the JSON only; the CSV has the short locator.
    EXPECT_EQ(csv.find(kDeepPath), std::string::npos);
    EXPECT_EQ(rows[2][3], "잘못된 언어");
    EXPECT_EQ(rows[2][8], "두 줄\n텍스트");
    // The agreeing structure row is in the JSON only.
    EXPECT_EQ(rows[3][3], "비교하지 못한 페이지");
    EXPECT_EQ(rows[3][5], "HTTP 404");
}

// C3 opens a two-byte character that never comes. The JSON library throws on such text when
// writing unless told to replace it, so the replacement character U+FFFD is expected in its place.
TEST(Report, BrokenUtf8FromAPageDoesNotStopTheReport)
{
    const std::vector<PageReport> pages = {
        {"kr", "us", "", {{FindingKind::Untranslated, "", "same-text", true, {"bad \xC3", "p"}, {"bad \xC3", "p"}}}}};
    const auto report = nlohmann::json::parse(compare::ReportJson(pages, compare::ReportStatus::Complete));
    EXPECT_EQ(report["pages"][0]["findings"][0]["kr"]["text"], "bad \xEF\xBF\xBD");
}

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
    // which the parser refuses, so the test using it fails with a reason.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Extract, RecordedExtractionOfATestPageReadsBack)
{
    const auto parsed = compare::ParseExtract(ReadFile(TALVERN_COMPARE_DATA "/kr-compare-page.json"));
    // The message is evaluated only when the assertion fails; otherwise taking the string out of
    // the variant would throw.
    ASSERT_TRUE(std::holds_alternative<compare::PageExtract>(parsed)) << std::get<std::string>(parsed);
    const auto& page = std::get<compare::PageExtract>(parsed);
    EXPECT_TRUE(page.url.ends_with("/ko-kr/game/compare/planted"));
    EXPECT_EQ(page.lang, "ko");
    EXPECT_FALSE(page.blocks.empty());
    EXPECT_FALSE(page.links.empty());
    EXPECT_GE(page.headings[0], 1);
}

// `langElement` is an index into `langElements`, and -1 when the block names none. The page has no
// language of its own here, so it is taken from the element above its text, together with that
// element's path.
TEST(Extract, BlocksSayWhichLangElementIsAboveThemAndWhetherTheyAreMarkedNotToBeTranslated)
{
    const auto parsed = compare::ParseExtract(R"({"lang": null, "langElements": [{"lang": "ko", "path": "body > div"}],
        "blocks": [{"text": "Silver Moon", "path": "#a", "doNotTranslate": true, "langElement": 0},
                   {"text": "본문의 글입니다", "path": "#b", "langElement": 0}, {"text": "Help", "path": "#c"}],
        "counts": {"headings": []}, "links": [], "images": []})");
    ASSERT_TRUE(std::holds_alternative<compare::PageExtract>(parsed)) << std::get<std::string>(parsed);
    const auto& page = std::get<compare::PageExtract>(parsed);
    ASSERT_EQ(page.blocks.size(), 3u);
    EXPECT_TRUE(page.blocks[0].doNotTranslate);
    EXPECT_FALSE(page.blocks[1].doNotTranslate);
    EXPECT_EQ(page.blocks[1].langElement, 0);
    EXPECT_EQ(page.blocks[2].langElement, -1);
    EXPECT_EQ(compare::EffectiveLang(page).lang, "ko");
    EXPECT_EQ(compare::EffectiveLang(page).path, "body > div");
}

// What a page says of its counterparts: its head's alternates and the
// language marks of its links, as following and a crawl read them.
TEST(Extract, AlternatesAndLinksLanguageMarksAreThePagesCounterpartFacts)
{
    const auto parsed = compare::ParseExtract(R"({"blocks": [], "counts": {"headings": []}, "images": [],
        "alternates": [{"hreflang": "en-US", "href": "https://us.test/en-us/news/7"}],
        "links": [{"href": "https://us.test/en-us/", "path": "#switch", "hreflang": "", "lang": "en",
                   "text": "English"}, {"href": "https://kr.test/ko-kr/a", "path": "#a"}]})");
    ASSERT_TRUE(std::holds_alternative<compare::PageExtract>(parsed)) << std::get<std::string>(parsed);
    const site::CounterpartFacts facts = compare::CounterpartFactsOf(std::get<compare::PageExtract>(parsed));
    EXPECT_EQ(facts.alternates, (std::vector<site::PageAlternate>{{"en-US", "https://us.test/en-us/news/7"}}));
    // Marks a link does not have become empty strings, and its path is not carried over.
    EXPECT_EQ(facts.links, (std::vector<site::PageLinkFact>{{"https://us.test/en-us/", "", "en", "English"},
                                                            {"https://kr.test/ko-kr/a", "", "", ""}}));
}

TEST(Extract, MalformedOrIncompleteDataIsRefusedWithAReason)
{
    // In turn: no JSON, JSON cut short, an array instead of an object, an object without its
    // counts, and a block without a text.
    for (const char* text : {"", "{", "[]", R"({"blocks": []})", R"({"blocks": [{"path": "p"}], "counts": {}})"}) {
        const auto parsed = compare::ParseExtract(text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << text;
        EXPECT_FALSE(std::get<std::string>(parsed).empty()) << text;
    }
    const auto statuses = compare::ParseLinkStatus(R"({"https://kr.test/ko-kr/a": 404})");
    // The extra parentheses keep the comma in the map type from splitting the macro's argument.
    ASSERT_TRUE((std::holds_alternative<std::map<std::string, int>>(statuses)));
    EXPECT_EQ((std::get<std::map<std::string, int>>(statuses).at("https://kr.test/ko-kr/a")), 404);
    EXPECT_TRUE(std::holds_alternative<std::string>(compare::ParseLinkStatus(R"({"a": "x"})")));
}

} // namespace
