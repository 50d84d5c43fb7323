/*
 * Builds small page extracts in memory, compares them and checks which differences between a
 * Korean and a US page are reported, and under which kind. Several tests walk a table of named
 * cases along one path: Page makes the two extracts, Compare runs them against the shared site
 * table with an optional list of allowed names, and Of or FlaggedCount picks out the kind under
 * test. One comparison yields findings of several kinds, so a test that left out this last step
 * would also judge rows it is not about. The choice of a page's language is tested directly as
 * well.
 */
#include "compare/Findings.h"

#include "compare/TextRules.h"
#include "site/SiteTable.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using compare::Finding;
using compare::FindingKind;
using compare::PageExtract;

const site::SiteTable kTable({"kr.test", "us.test"});

// Stands for one piece of text on a page. The defaults describe visible, translatable prose, so a
// case states only what departs from that. The cases fill the fields by position, so their order
// must not change.
struct Block {
    std::string text;
    bool visible = true;
    bool code = false;
    bool doNotTranslate = false;
};

// Makes an extract that holds only an address, a title and the given blocks. Lang, description,
// counts and links stay at their defaults until a test sets them.
PageExtract Page(std::string url, const std::vector<Block>& blocks = {})
{
    PageExtract page;
    page.url = std::move(url);
    // The address in the title keeps the titles of the two pages from being equal.
    page.title = "title of " + page.url;
    // Paths count from 1, as nth-of-type does, so the first block gets p:nth-of-type(1).
    for (std::size_t i = 0; i < blocks.size(); ++i)
        page.blocks.push_back({blocks[i].text, "p:nth-of-type(" + std::to_string(i + 1) + ")", blocks[i].visible,
                               blocks[i].code, blocks[i].doNotTranslate});
    return page;
}

// Picks the findings of one kind and keeps their order. Structure and page facts also list rows
// that agree; passing false for flaggedOnly keeps those.
std::vector<Finding> Of(FindingKind kind, const std::vector<Finding>& findings, bool flaggedOnly = true)
{
    std::vector<Finding> result;
    for (const Finding& f : findings) {
        if (f.kind == kind && (f.flagged || !flaggedOnly))
            result.push_back(f);
    }
    return result;
}

// Names are texts that may stay the same in both editions, such as a product name.
std::vector<Finding> Compare(const PageExtract& kr, const PageExtract& us, std::vector<std::string> names = {})
{
    return compare::ComparePages(kr, us, kTable, {std::move(names)});
}

struct UntranslatedCase {
    const char* name;
    Block kr;
    Block us;
    std::vector<std::string> names;
    bool reported;
};

TEST(Findings, UntranslatedCandidatesAreVisibleSentencesEqualInBoth)
{
    // Texts are compared after white space is normalised but with case kept, so "Join The Battle"
    // and "Join the battle" are not equal. A single word is reported when it is long, as
    // Marketplace is, and not when it is short, as Shop is. Allowed names are taken out first:
    // "TALVERN Shop" then leaves one short word and passes, while "Welcome to TALVERN" leaves two
    // words and is reported. Text hidden on either page is left out.
    const UntranslatedCase cases[] = {
        {"same sentence", {"Join the battle"}, {"Join the battle"}, {}, true},
        {"same long word", {"Marketplace"}, {"Marketplace"}, {}, true},
        {"white space differs", {"Join  the\u00A0battle "}, {"Join the battle"}, {}, true},
        {"decoded entity and no-break spaces", {"Terms\u00A0&\u00A0Conditions"}, {"Terms & Conditions"}, {}, true},
        {"Korean left on the US page", {"업데이트 소식"}, {"업데이트 소식"}, {}, true},
        {"translated", {"전투에 참여하세요"}, {"Join the battle"}, {}, false},
        {"allow-listed name alone", {"TALVERN Online"}, {"TALVERN Online"}, {"TALVERN Online"}, false},
        {"allow-listed name and one short word", {"TALVERN Shop"}, {"TALVERN Shop"}, {"TALVERN"}, false},
        {"allow-listed name in a sentence", {"Welcome to TALVERN"}, {"Welcome to TALVERN"}, {"TALVERN"}, true},
        {"number", {"1,234,567"}, {"1,234,567"}, {}, false},
        {"date and time", {"2024.05.01 10:00"}, {"2024.05.01 10:00"}, {}, false},
        {"URL", {"https://kr.test/ko-kr/game/"}, {"https://kr.test/ko-kr/game/"}, {}, false},
        {"e-mail address", {"help@talvern.test"}, {"help@talvern.test"}, {}, false},
        {"code", {"Run install now", true, true}, {"Run install now", true, true}, {}, false},
        {"one short word", {"Shop"}, {"Shop"}, {}, false},
        {"hidden on the Korean page", {"Join the battle", false}, {"Join the battle"}, {}, false},
        {"hidden on the US page", {"Join the battle"}, {"Join the battle", false}, {}, false},
        {"case differs", {"Join The Battle"}, {"Join the battle"}, {}, false},
    };
    for (const auto& c : cases) {
        const auto found = Of(FindingKind::Untranslated, Compare(Page("https://kr.test/ko-kr/a", {c.kr}),
                                                                 Page("https://us.test/en-us/a", {c.us}), c.names));
        // Guards the access to found[0] below. Being an ASSERT, it ends the whole test at the
        // first case that fails, so later cases are not run.
        ASSERT_EQ(found.size(), c.reported ? 1u : 0u) << c.name;
        if (c.reported) {
            // The finding carries the normalised text, not the raw one: the case with doubled and
            // no-break spaces must report "Join the battle".
            EXPECT_EQ(found[0].kr.text, compare::NormaliseText(c.us.text)) << c.name;
            EXPECT_EQ(found[0].kr.path, "p:nth-of-type(1)") << c.name;
            EXPECT_EQ(found[0].us.path, "p:nth-of-type(1)") << c.name;
        }
    }
}

TEST(Findings, OneUntranslatedFindingPerTextHoweverOftenItRepeats)
{
    // The text stands twice on the Korean page and once on the US page, so counting blocks or
    // pairs of blocks would give two findings.
    const auto found = Of(FindingKind::Untranslated,
                          Compare(Page("kr", {{"Read more"}, {"Read more"}}), Page("us", {{"Read more"}})));
    EXPECT_EQ(found.size(), 1u);
}

// Only the page chosen by onKorean gets the text and the other has no blocks, so the text cannot
// be equal in both and be reported as untranslated.
struct WrongLanguageCase {
    const char* name;
    bool onKorean;
    std::string text;
    std::vector<std::string> names;
    bool reported;
};

TEST(Findings, WrongLanguageIsLatinOnTheKoreanPageAndHangulOnTheUsPage)
{
    // The two directions have different thresholds. On the Korean page it takes three Latin words
    // and no Hangul: "Patch notes" is too short, and "TALVERN Online Season Pass" leaves only two
    // words once the name is removed. On the US page a single Hangul syllable is enough, unless it
    // belongs to an allowed name. Japanese text there is not reported, as only Hangul counts.
    const WrongLanguageCase cases[] = {
        {"three English words on the Korean page", true, "Read patch notes", {}, true},
        {"two English words on the Korean page", true, "Patch notes", {}, false},
        {"mixed scripts on the Korean page", true, "패치 노트: Read the notes", {}, false},
        {"allow-listed name leaves two words", true, "TALVERN Online Season Pass", {"TALVERN Online"}, false},
        {"accented Latin counts as Latin", true, "Café crème brûlée", {}, true},
        {"version and build numbers", true, "v1.2 2024 5", {}, false},
        {"Hangul on the US page", false, "Welcome, 용사", {}, true},
        {"single Hangul syllable on the US page", false, "Press 확 to go", {}, true},
        {"allow-listed Hangul name on the US page", false, "Play 탈번 now", {"탈번"}, false},
        {"other CJK script on the US page", false, "日本語のページ", {}, false},
        {"English on the US page", false, "Read patch notes", {}, false},
    };
    for (const auto& c : cases) {
        const PageExtract krPage = Page("kr", c.onKorean ? std::vector<Block>{{c.text}} : std::vector<Block>{});
        const PageExtract usPage = Page("us", c.onKorean ? std::vector<Block>{} : std::vector<Block>{{c.text}});
        const auto found = Of(FindingKind::WrongLanguage, Compare(krPage, usPage, c.names));
        ASSERT_EQ(found.size(), c.reported ? 1u : 0u) << c.name;
        if (c.reported) {
            EXPECT_EQ(found[0].problem, c.onKorean ? "latin-on-kr" : "hangul-on-us") << c.name;
            // The finding must quote the full text, including the parts that are in the right
            // language.
            EXPECT_EQ((c.onKorean ? found[0].kr : found[0].us).text, c.text) << c.name;
        }
    }
}

// Each side takes a list of blocks, and the expected values are numbers of flagged findings, so a
// case can hold several texts at once.
struct NeutralCase {
    const char* name;
    std::vector<Block> kr;
    std::vector<Block> us;
    int untranslated;
    int wrongLanguage;
};

TEST(Findings, LanguageNeutralTextIsNeitherUntranslatedNorInTheWrongLanguage)
{
    // A block is neutral only when all of its text is: "Ctrl + Z" passes, but "Ctrl + Z undoes the
    // change" leaves three English words and is reported. Hangul in brackets is accepted after a
    // romanised name, not after a word like Welcome, and Hangul beyond the brackets is reported
    // again. A do-not-translate mark works for its own page alone. Set only on the US page, it
    // rules out an equal pair, yet the unmarked English on the Korean page is still in the wrong
    // language.
    const NeutralCase cases[] = {
        // each of these was a false alarm
        {"key combination in both", {{"Ctrl + Z"}}, {{"Ctrl + Z"}}, 0, 0},
        {"key combinations in both", {{"Alt + F4"}, {"Cmd+Shift+P"}}, {{"Alt + F4"}, {"Cmd+Shift+P"}}, 0, 0},
        {"key combination on the Korean page", {{"Ctrl + Shift + Z"}}, {}, 0, 0},
        {"acronyms", {{"PNG, JPEG, BMP, GIF, TIFF"}}, {{"PNG, JPEG, BMP, GIF, TIFF"}}, 0, 0},
        {"axis names", {{"X, Y"}}, {{"X, Y"}}, 0, 0},
        {"letters on the Korean page", {{"X Y Z"}}, {}, 0, 0},
        {"resolution", {{"1920 x 1080"}}, {{"1920 x 1080"}}, 0, 0},
        {"numbers with units", {{"60 fps"}, {"16 GB"}, {"3.5 mm"}}, {{"60 fps"}, {"16 GB"}, {"3.5 mm"}}, 0, 0},
        {"file names", {{"config.json"}, {"setup.exe"}}, {{"config.json"}, {"setup.exe"}}, 0, 0},
        {"extensions", {{".png, .jpg"}}, {{".png, .jpg"}}, 0, 0},
        {"marked not to be translated",
         {{"Limited Edition Soundtrack", true, false, true}},
         {{"Limited Edition Soundtrack", true, false, true}},
         0,
         0},
        {"marked on the Korean page only", {{"Silver Moon Orchestra", true, false, true}}, {}, 0, 0},
        {"name with its Hangul form on the US page", {{"최지희"}}, {{"Choi Ji-Hui(최지희)"}}, 0, 0},
        {"names with their Hangul forms in a sentence",
         {{"최지희, 김민수 작가"}},
         {{"Art by Choi Ji-Hui(최지희) and Kim Min-su (김민수)"}},
         0,
         0},
        {"name with its Hangul form in both", {{"Choi Ji-Hui(최지희)"}}, {{"Choi Ji-Hui(최지희)"}}, 0, 0},
        // and these are still found
        {"sentence with a key combination", {{"Press Ctrl+Z to undo"}}, {{"Press Ctrl+Z to undo"}}, 1, 0},
        {"English after a key combination", {{"Ctrl + Z undoes the change"}}, {}, 0, 1},
        {"capitals that are prose", {{"JOIN THE BATTLE"}}, {{"JOIN THE BATTLE"}}, 1, 0},
        {"file name in a sentence", {{"Open config.json first"}}, {{"Open config.json first"}}, 1, 0},
        {"Hangul in brackets after no name", {}, {{"Welcome (환영)"}}, 0, 1},
        {"more Hangul than the name's form", {}, {{"Choi Ji-Hui(최지희) 합류"}}, 0, 1},
        {"marked on the US page only",
         {{"Read the license terms"}},
         {{"Read the license terms", true, false, true}},
         0,
         1},
    };
    for (const auto& c : cases) {
        const auto findings = Compare(Page("kr", c.kr), Page("us", c.us));
        EXPECT_EQ(compare::FlaggedCount(findings, FindingKind::Untranslated), c.untranslated) << c.name;
        EXPECT_EQ(compare::FlaggedCount(findings, FindingKind::WrongLanguage), c.wrongLanguage) << c.name;
    }
}

TEST(Findings, TextEqualInBothIsUntranslatedRatherThanWrongLanguage)
{
    // Three English words on the Korean page would be a wrong-language finding by themselves.
    // Being equal in both editions, they are reported once, as untranslated.
    const auto findings = Compare(Page("kr", {{"Read patch notes"}}), Page("us", {{"Read patch notes"}}));
    EXPECT_EQ(Of(FindingKind::Untranslated, findings).size(), 1u);
    EXPECT_TRUE(Of(FindingKind::WrongLanguage, findings).empty());
}

TEST(Findings, StructureListsEveryCountAndFlagsThoseThatDiffer)
{
    PageExtract kr = Page("kr");
    PageExtract us = Page("us");
    // The first entry is h1 and the last h6, so these two lines make h2 differ by 3 to 2 and h6 by
    // 0 to 1.
    kr.headings = {1, 3, 0, 0, 0, 0};
    us.headings = {1, 2, 0, 0, 0, 1};
    kr.paragraphs = us.paragraphs = 7;
    kr.listItems = 4;
    kr.images = {{"a.png", "img", false}};
    us.formFields = 2;
    // Passing false keeps the rows that agree. All twelve counts must be listed, though only five
    // of them differ.
    const auto rows = Of(FindingKind::Structure, Compare(kr, us), false);
    ASSERT_EQ(rows.size(), 12u);
    std::vector<std::string> flagged;
    for (const Finding& row : rows) {
        if (row.flagged)
            flagged.push_back(row.subject + " " + row.kr.text + "/" + row.us.text);
    }
    // Paragraphs, 7 on both sides, and the counts left at zero must not be flagged. The order
    // checked is that of the rows, not of the assignments above.
    EXPECT_EQ(flagged, (std::vector<std::string>{"h2 3/2", "h6 0/1", "li 4/0", "img 1/0", "form-field 0/2"}));
}

// Holds the links of each page and the subjects expected, which are the addresses as they stand on
// their own page.
struct LinkCase {
    const char* name;
    std::vector<std::string> kr;
    std::vector<std::string> us;
    std::vector<std::string> missing; // subjects, in order
};

TEST(Findings, InSiteLinksWithoutATranslatedCounterpartAreListed)
{
    // A link is translated to the other edition and looked up there. Fragments and the case of the
    // host do not matter, but the query does: page=2 against page=3 gives a finding on each side,
    // the Korean one first. Links to other hosts and mailto addresses are left out. With fragments
    // dropped, /ko-kr/a and /ko-kr/a#x are one target and are named once.
    const LinkCase cases[] = {
        {"counterpart present", {"https://kr.test/ko-kr/news/1"}, {"https://us.test/en-us/news/1"}, {}},
        {"missing on the US page", {"https://kr.test/ko-kr/news/1"}, {}, {"https://kr.test/ko-kr/news/1"}},
        {"missing on the Korean page", {}, {"https://us.test/en-us/shop"}, {"https://us.test/en-us/shop"}},
        {"fragments differ", {"https://kr.test/ko-kr/news/1#top"}, {"https://us.test/en-us/news/1#comments"}, {}},
        {"host case differs", {"https://kr.test/ko-kr/news/1"}, {"https://US.test/en-us/news/1"}, {}},
        {"query differs",
         {"https://kr.test/ko-kr/news?page=2"},
         {"https://us.test/en-us/news?page=3"},
         {"https://kr.test/ko-kr/news?page=2", "https://us.test/en-us/news?page=3"}},
        {"links out of the site", {"https://elsewhere.test/a"}, {"mailto:help@talvern.test"}, {}},
        {"repeated target named once",
         {"https://kr.test/ko-kr/a", "https://kr.test/ko-kr/a#x"},
         {},
         {"https://kr.test/ko-kr/a"}},
    };
    for (const auto& c : cases) {
        PageExtract kr = Page("kr");
        PageExtract us = Page("us");
        for (const auto& href : c.kr)
            kr.links.push_back({href, "a"});
        for (const auto& href : c.us)
            us.links.push_back({href, "a"});
        std::vector<std::string> subjects;
        for (const Finding& f : Of(FindingKind::MissingCounterpart, Compare(kr, us)))
            subjects.push_back(f.subject);
        EXPECT_EQ(subjects, c.missing) << c.name;
    }
}

TEST(Findings, MissingCounterpartNamesTheTranslatedTargetOnTheOtherSide)
{
    PageExtract kr = Page("kr");
    kr.links.push_back({"https://kr.test/ko-kr/events", "body > a"});
    const auto found = Of(FindingKind::MissingCounterpart, Compare(kr, Page("us")));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kr, (compare::Side{"https://kr.test/ko-kr/events", "body > a"}));
    // The US side holds the address that was looked for. Its path is empty because no element
    // there carries such a link.
    EXPECT_EQ(found[0].us, (compare::Side{"https://us.test/en-us/events", ""}));
}

TEST(Findings, BrokenPartsAreFailedImagesAndLinksAnsweringErrors)
{
    PageExtract kr = Page("kr");
    PageExtract us = Page("us");
    // The last value tells whether the image failed to load, so b.png must not be reported.
    kr.images = {{"https://kr.test/a.png", "img:nth-of-type(1)", true}, {"https://kr.test/b.png", "img", false}};
    us.images = {{"https://us.test/c.png", "img", true}};
    // The links carry a fragment and the keys of linkStatus do not, so a status is found only when
    // the fragment is removed first. /unchecked gets no status at all and must not be reported.
    for (const char* target : {"/ok", "/moved", "/gone", "/down", "/refused", "/unchecked"})
        kr.links.push_back({std::string("https://kr.test/ko-kr") + target + "#frag", "a"});
    // A redirect such as 301 is not an error. Status 0 means that no answer came and is reported
    // as request-failed, while 404 and 503 appear in the problem as numbers.
    kr.linkStatus = {{"https://kr.test/ko-kr/ok", 200},
                     {"https://kr.test/ko-kr/moved", 301},
                     {"https://kr.test/ko-kr/gone", 404},
                     {"https://kr.test/ko-kr/down", 503},
                     {"https://kr.test/ko-kr/refused", 0}};
    std::vector<std::string> found;
    // Exactly the side that has the broken part carries text, so an empty Korean text means that
    // the finding belongs to the US page.
    for (const Finding& f : Of(FindingKind::Broken, Compare(kr, us)))
        found.push_back((f.kr.text.empty() ? "us " + f.us.text : "kr " + f.kr.text) + " " + f.problem);
    // Korean findings come before US ones, and failed images before links.
    EXPECT_EQ(found, (std::vector<std::string>{
                         "kr https://kr.test/a.png image-failed",
                         "kr https://kr.test/ko-kr/gone http-404",
                         "kr https://kr.test/ko-kr/down http-503",
                         "kr https://kr.test/ko-kr/refused request-failed",
                         "us https://us.test/c.png image-failed",
                     }));
}

struct FactCase {
    const char* name;
    std::optional<std::string> kr;
    std::optional<std::string> us;
    std::string problem;
};

// Sets a single fact on both pages and returns the problem reported for it, so one case table can
// serve title, lang and description alike.
std::string FactProblem(const char* fact, const FactCase& c, std::vector<std::string> names = {})
{
    PageExtract kr = Page("kr");
    PageExtract us = Page("us");
    // Languages are set right and the other facts cleared before the fact under test is written,
    // which also replaces the title that Page made up.
    kr.lang = "ko";
    us.lang = "en";
    kr.title = kr.description = std::nullopt;
    us.title = us.description = std::nullopt;
    // The conditional yields the page's own field, and the reference binds to it, so the
    // assignments below change kr and us themselves.
    auto& krFact = std::string(fact) == "title" ? kr.title : std::string(fact) == "lang" ? kr.lang : kr.description;
    auto& usFact = std::string(fact) == "title" ? us.title : std::string(fact) == "lang" ? us.lang : us.description;
    krFact = c.kr;
    usFact = c.us;
    // Passing false is needed here, because a fact whose problem is "ok" is not flagged and would
    // otherwise not be found.
    for (const Finding& f : Of(FindingKind::PageFacts, Compare(kr, us, std::move(names)), false)) {
        if (f.subject == fact)
            return f.problem;
    }
    // Equals none of the expected problems, so a fact that has no row fails its case.
    return "not listed";
}

TEST(Findings, PageFactsAreFlaggedWhenMissingEqualOrInTheWrongLanguage)
{
    // Problems are joined by commas, with "equal" before the wrong language. A title of white
    // space counts as missing. For titles a single English word on the Korean page is enough,
    // unlike the three words needed in a block: "News" is reported. Allowed names and key
    // combinations are not in the wrong language, but equal key combinations are still reported as
    // equal.
    const FactCase titles[] = {
        {"translated", "소식 - TALVERN", "News - TALVERN", "ok"},
        {"missing on the Korean page", std::nullopt, "News", "missing-kr"},
        {"empty on the US page", "소식", "  ", "missing-us"},
        {"equal", "Patch notes", "Patch notes", "equal,wrong-language-kr"},
        {"English on the Korean page", "News", "News and updates", "wrong-language-kr"},
        {"Hangul on the US page", "소식", "소식 News", "wrong-language-us"},
        {"name with its Hangul form on the US page", "최지희 인터뷰", "Choi Ji-Hui(최지희) interview", "ok"},
        {"key combination in both", "Ctrl + Z", "Ctrl + Z", "equal"},
        {"allow-listed name equal in both", "TALVERN", "TALVERN", "ok"},
    };
    for (const auto& c : titles)
        EXPECT_EQ(FactProblem("title", c, {"TALVERN"}), c.problem) << "title: " << c.name;

    // The region does not matter, so ko-KR is right for Korean. Equal languages give two problems,
    // as one of the two pages must then be wrong.
    const FactCase langs[] = {
        {"both right", "ko-KR", "en-US", "ok"},
        {"missing", std::nullopt, "en", "missing-kr"},
        {"equal", "en", "en", "equal,wrong-language-kr"},
        {"Korean on the US page", "ko", "ko", "equal,wrong-language-us"},
    };
    for (const auto& c : langs)
        EXPECT_EQ(FactProblem("lang", c), c.problem) << "lang: " << c.name;

    // Two missing descriptions are reported as missing on each side and not as equal.
    const FactCase descriptions[] = {
        {"both missing", std::nullopt, std::nullopt, "missing-kr,missing-us"},
        {"translated", "새 시즌 소식", "News of the new season", "ok"},
    };
    for (const auto& c : descriptions)
        EXPECT_EQ(FactProblem("description", c), c.problem) << "description: " << c.name;
}

// The langElement is an index into the page's list of elements with a lang, and -1 stands for text
// that has none above it.
struct LangBlock {
    const char* text;
    int langElement;
    bool visible = true;
    bool code = false;
    bool doNotTranslate = false;
};

struct LangCase {
    const char* name;
    std::optional<std::string> htmlLang;
    std::vector<compare::LangElement> elements;
    std::vector<LangBlock> blocks;
    compare::LangElement expected;
};

TEST(Findings, ThePageLangIsTheNearestLangAboveMostOfTheTextChecked)
{
    // The cases keep pointers into these two strings, so both must outlive the table. The listing
    // is much longer than the short Korean texts beside it and would win if it were counted.
    const std::string prose = "이번 주의 새로운 소식을 전해 드립니다. 모든 용사를 환영합니다";
    const std::string listing = "for (const auto& player : players) { player.Greet(); }";
    // Each visible block that is neither code nor marked adds its text to its lang element, and
    // the element with the most text wins. Text without a listed element, whether its index is -1
    // or beyond the list, counts for the html language, which may be unset. With no text to count,
    // the html language is the answer too. In the tie case #a is expected because it comes first
    // in the element list, although the text of #b comes first on the page.
    const LangCase cases[] = {
        {"<html> only", "ko", {{"ko", ""}}, {{prose.c_str(), 0}}, {"ko", ""}},
        {"first div below body, none on <html>",
         std::nullopt,
         {{"ko", "body > div"}},
         {{prose.c_str(), 0}},
         {"ko", "body > div"}},
        {"main text's div against <html>",
         "en",
         {{"en", ""}, {"ko", "#content"}},
         {{"Home", 0}, {prose.c_str(), 1}, {"Sitemap", 0}},
         {"ko", "#content"}},
        {"more text without a lang than with one",
         std::nullopt,
         {{"ko", "#banner"}},
         {{"소식", 0}, {prose.c_str(), -1}},
         {"", ""}},
        {"code in another language left out",
         "ko",
         {{"ko", ""}, {"en", "#listing"}},
         {{"짧은 설명", 0}, {listing.c_str(), 1, true, true}},
         {"ko", ""}},
        {"hidden text left out",
         "ko",
         {{"ko", ""}, {"en", "#menu"}},
         {{"소식", 0}, {listing.c_str(), 1, false}},
         {"ko", ""}},
        {"text marked not to be translated left out",
         "ko",
         {{"ko", ""}, {"en", "#credits"}},
         {{"소식", 0}, {listing.c_str(), 1, true, false, true}},
         {"ko", ""}},
        {"a tie goes to the earlier",
         std::nullopt,
         {{"ko", "#a"}, {"en", "#b"}},
         {{"abcd", 1}, {"가나다라", 0}},
         {"ko", "#a"}},
        {"no text: <html>'s", "ko", {{"en", "#menu"}}, {{"Menu", 0, false}}, {"ko", ""}},
        {"an element that is not listed counts as none", "ko", {}, {{prose.c_str(), 3}}, {"ko", ""}},
    };
    for (const auto& c : cases) {
        PageExtract page = Page("kr");
        page.lang = c.htmlLang;
        page.langElements = c.elements;
        // The same path is given to all blocks, since the result takes its path from the lang
        // element and not from a block.
        for (const LangBlock& b : c.blocks)
            page.blocks.push_back({b.text, "p", b.visible, b.code, b.doNotTranslate, b.langElement});
        const compare::LangElement lang = compare::EffectiveLang(page);
        EXPECT_EQ(lang.lang, c.expected.lang) << c.name;
        EXPECT_EQ(lang.path, c.expected.path) << c.name;
    }
}

TEST(Findings, TheLangFactIsThePageLangAndNamesItsElementUnlessThatIsHtml)
{
    PageExtract kr = Page("kr", {{"이번 주의 새로운 소식을 전해 드립니다"}});
    PageExtract us = Page("us", {{"Here is the news of this week"}});
    // The lang of the Korean html element stays unset, so the fact can come only from the div that
    // block 0 points to.
    kr.langElements = {{"ko", "body > div"}};
    kr.blocks[0].langElement = 0;
    us.lang = "en-US";
    us.langElements = {{"en-US", ""}};
    us.blocks[0].langElement = 0;
    // The fact is expected to agree, so the rows that are not flagged are needed as well.
    const auto facts = Of(FindingKind::PageFacts, Compare(kr, us), false);
    const auto lang = std::ranges::find(facts, "lang", &Finding::subject);
    ASSERT_NE(lang, facts.end());
    EXPECT_FALSE(lang->flagged) << lang->problem;
    EXPECT_EQ(lang->kr, (compare::Side{"ko", "body > div"}));
    EXPECT_EQ(lang->us, (compare::Side{"en-US", ""}));
}

TEST(Findings, KindsComeInTheirOrderAndCountOnlyFlaggedOnes)
{
    PageExtract kr = Page("kr", {{"Join the battle"}});
    // The second block gives the one wrong-language finding. It also makes the block numbers
    // differ, which must not appear under structure, because those counts are fields of their own.
    PageExtract us = Page("us", {{"Join the battle"}, {"용사여 오라"}});
    kr.lang = "ko";
    us.lang = "en";
    kr.title = "소식";
    us.title = "News";
    const auto findings = Compare(kr, us);
    // Sorted by the numeric value of the kind, so the order of the enumerators is the order of the
    // report.
    EXPECT_TRUE(std::ranges::is_sorted(findings, {}, [](const Finding& f) { return static_cast<int>(f.kind); }));
    EXPECT_EQ(compare::FlaggedCount(findings, FindingKind::Untranslated), 1);
    EXPECT_EQ(compare::FlaggedCount(findings, FindingKind::WrongLanguage), 1);
    EXPECT_EQ(compare::FlaggedCount(findings, FindingKind::Structure), 0);
    // Both descriptions are missing, yet this is one finding, as a fact has one row that names the
    // problems of both editions.
    EXPECT_EQ(compare::FlaggedCount(findings, FindingKind::PageFacts), 1); // description missing
}

} // namespace
