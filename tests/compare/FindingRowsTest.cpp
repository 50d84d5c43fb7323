// The compare pane's rows without a display: the Korean names of what the
// structure and page-fact rows are about, the columns of each kind of
// finding, and which groups and rows are listed with the agreeing rows
// shown or left out.
#include "compare/FindingRows.h"

#include <gtest/gtest.h>

namespace {

using compare::Finding;
using compare::FindingKind;
using compare::FindingRow;

TEST(FindingRows, SubjectsHaveKoreanNames)
{
    // Headings are tried at both ends of their range, h1 and h6, and just outside it with h7 and a
    // bare h. The empty subject must come through as well.
    const std::pair<const char*, const char*> cases[] = {
        {"h1", "제목 1"},
        {"h6", "제목 6"},
        {"p", "문단"},
        {"li", "목록 항목"},
        {"a", "링크"},
        {"img", "이미지"},
        {"table", "표"},
        {"form-field", "입력 칸"},
        {"title", "페이지 제목"},
        {"lang", "언어"},
        {"description", "설명"},
        // Not a name the findings use: shown as it is.
        {"h7", "h7"},
        {"h", "h"},
        {"", ""},
    };
    for (const auto& [subject, name] : cases)
        EXPECT_EQ(compare::SubjectName(subject), name) << subject;
}

// The row lists the finding's index, the label, the Korean column and the US column, in that
// order.
struct RowCase {
    const char* name;
    Finding finding;
    FindingRow row;
};

TEST(FindingRows, EachKindFillsTheColumnsOfItsEditions)
{
    // Both addresses carry a query, which shows that the columns drop only the scheme and host:
    // this one is expected as /ko-kr/game/news/?page=2.
    const std::string kr = "https://kr.test/ko-kr/game/news/?page=2";
    const std::string us = "https://us.test/en-us/game/news/?page=2";
    // Labels of counts, page facts and page pairs begin with a sign, = when the row agrees and the
    // escaped one when it is flagged. Text and link findings have no sign, as those kinds report
    // only differences here. Problems joined by a comma, as in "equal,wrong-language-kr", are
    // translated one by one and joined again.
    const RowCase cases[] = {
        {"same text in both",
         {FindingKind::Untranslated, "", "same-text", true, {"Limited offer", "#same"}, {"Limited offer", "#same"}},
         {3, "두 판의 텍스트가 같음", "Limited offer", "Limited offer"}},
        {"English on the Korean page",
         {FindingKind::WrongLanguage, "", "latin-on-kr", true, {"Read the notes", "#latin"}, {}},
         {3, "한국판의 영어 텍스트", "Read the notes", ""}},
        {"Hangul on the US page",
         {FindingKind::WrongLanguage, "", "hangul-on-us", true, {}, {"Welcome, 용사님", "#hangul"}},
         {3, "미국판의 한글 텍스트", "", "Welcome, 용사님"}},
        {"counts that differ",
         {FindingKind::Structure, "li", "count-differs", true, {"3", ""}, {"2", ""}},
         {3, "\xE2\x89\xA0 목록 항목", "3", "2"}},
        {"counts that agree",
         {FindingKind::Structure, "h2", "count-same", false, {"0", ""}, {"0", ""}},
         {3, "= 제목 2", "0", "0"}},
        {"a Korean link without its US page",
         {FindingKind::MissingCounterpart, kr, "no-counterpart", true, {kr, "#to-news"}, {us, ""}},
         {3, "대응하는 미국판 링크 없음", "/ko-kr/game/news/?page=2", "/en-us/game/news/?page=2"}},
        {"a US link without its Korean page",
         {FindingKind::MissingCounterpart, us, "no-counterpart", true, {kr, ""}, {us, "#to-shop"}},
         {3, "대응하는 한국판 링크 없음", "/ko-kr/game/news/?page=2", "/en-us/game/news/?page=2"}},
        {"a link answering 404",
         {FindingKind::Broken, us, "http-404", true, {}, {us, "#to-gone"}},
         {3, "링크가 HTTP 404 응답", "", "/en-us/game/news/?page=2"}},
        {"a link no request reached",
         {FindingKind::Broken, kr, "request-failed", true, {kr, "#to-gone"}, {}},
         {3, "링크에 요청할 수 없음", "/ko-kr/game/news/?page=2", ""}},
        // An image may come from another host: its whole address is kept.
        {"an image that did not load",
         {FindingKind::Broken, "https://cdn.test/a.png", "image-failed", true, {"https://cdn.test/a.png", "img"}, {}},
         {3, "이미지를 불러오지 못함", "https://cdn.test/a.png", ""}},
        {"a description missing from one edition",
         {FindingKind::PageFacts, "description", "missing-us", true, {"두 판을 비교", ""}, {"", ""}},
         {3, "\xE2\x89\xA0 설명: 미국판에 없음", "두 판을 비교", ""}},
        {"a title with two problems",
         {FindingKind::PageFacts, "title", "equal,wrong-language-kr", true, {"News", ""}, {"News", ""}},
         {3, "\xE2\x89\xA0 페이지 제목: 두 판이 같음, 한국판 언어가 잘못됨", "News", "News"}},
        {"a language that agrees",
         {FindingKind::PageFacts, "lang", "ok", false, {"ko", ""}, {"en", ""}},
         {3, "= 언어: 문제 없음", "ko", "en"}},
        {"a pair found through the page's hreflang",
         {FindingKind::Counterpart, "source", "alternate", false, {kr, ""}, {us, ""}},
         {3, "= 대응 페이지: 페이지의 hreflang", "/ko-kr/game/news/?page=2", "/en-us/game/news/?page=2"}},
        {"a Korean alternate pointing outside the site",
         {FindingKind::Counterpart, "https://elsewhere.test/en/", "outside-site", true, {"en-us", ""}, {}},
         {3, "\xE2\x89\xA0 사이트 밖을 가리킴", "hreflang en-us https://elsewhere.test/en/", ""}},
    };
    // The 3 is an arbitrary index that must reappear unchanged in the row, since the row leads
    // back to its finding through it.
    for (const RowCase& c : cases)
        EXPECT_EQ(compare::RowOf(c.finding, 3), c.row) << c.name;
}

// Planted in page order: two texts, one agreeing and one differing count,
// an agreeing page fact; no link or broken part at all.
std::vector<Finding> Planted()
{
    // The positions matter: the groups expected below name these findings by index, 0 and 1 for
    // the texts, 2 and 3 for the counts and 4 for the page fact. Changing the order here means
    // changing those numbers too.
    return {
        {FindingKind::Untranslated, "", "same-text", true, {"One", "#a"}, {"One", "#a"}},
        {FindingKind::Untranslated, "", "same-text", true, {"Two", "#b"}, {"Two", "#b"}},
        {FindingKind::Structure, "h1", "count-same", false, {"1", ""}, {"1", ""}},
        {FindingKind::Structure, "li", "count-differs", true, {"3", ""}, {"2", ""}},
        {FindingKind::PageFacts, "lang", "ok", false, {"ko", ""}, {"en", ""}},
    };
}

// Says which groups and rows must be listed for one setting of showAgreeing.
struct GroupCase {
    const char* name;
    bool showAgreeing;
    // Each listed group's heading with the findings of its rows.
    std::vector<std::pair<std::string, std::vector<std::size_t>>> groups;
};

TEST(FindingRows, AgreeingRowsAndKindsWithoutADifferenceAreListedOnlyWhenAsked)
{
    // The number in a heading counts the flagged findings, not the rows below it. With agreeing
    // rows shown, the structure group therefore says 1 above two rows, and the page facts say 0
    // above one. In that mode all seven kinds have a heading, even those without rows; otherwise a
    // kind needs a flagged finding to appear.
    const GroupCase cases[] = {
        {"only differences", false, {{"번역되지 않은 텍스트 후보 (2)", {0, 1}}, {"구조 (1)", {3}}}},
        {"agreeing rows too",
         true,
         {{"번역되지 않은 텍스트 후보 (2)", {0, 1}},
          {"잘못된 언어 (0)", {}},
          {"구조 (1)", {2, 3}},
          {"대응 페이지가 없는 링크 (0)", {}},
          {"깨진 부분 (0)", {}},
          {"페이지 정보 (0)", {4}},
          {"대응 관계 (0)", {}}}},
    };
    const std::vector<Finding> findings = Planted();
    for (const GroupCase& c : cases) {
        std::vector<std::pair<std::string, std::vector<std::size_t>>> listed;
        // Groups are gathered in the order given, so the comparison below checks their order as
        // well as their content.
        for (const compare::FindingGroup& group : compare::GroupFindings(findings, c.showAgreeing)) {
            std::vector<std::size_t> rows;
            for (const FindingRow& row : group.rows) {
                // A grouped row must equal the one RowOf makes for the same finding and index, so
                // the cases tested above hold for the grouped list too.
                EXPECT_EQ(row, compare::RowOf(findings[row.finding], row.finding)) << c.name;
                // The index stored in the row must point into the full list, not count within the
                // group; otherwise it would lead to a finding of another kind.
                EXPECT_EQ(findings[row.finding].kind, group.kind) << c.name;
                rows.push_back(row.finding);
            }
            listed.emplace_back(group.heading, rows);
        }
        EXPECT_EQ(listed, c.groups) << c.name;
    }
    // Without findings and without agreeing rows there are no headings at all, rather than a list
    // of empty groups.
    EXPECT_TRUE(compare::GroupFindings({}, false).empty());
}

} // namespace
