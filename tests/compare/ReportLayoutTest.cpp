// What a report tells a tester first: how much of each page is still
// untranslated, the least translated pages first, and texts repeated over
// the site said once; the JSON that keeps all of it for a resumed run, and
// the HTML page that shows it.
#include "compare/ReportHtml.h"
#include "compare/ReportLayout.h"
#include "compare/UntranslatedShare.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

namespace {

using compare::Finding;
using compare::FindingKind;
using compare::PageReport;
using compare::TranslationShare;

// Visible and outside code by default, the kind of block whose letters are counted; a test passes
// the two flags only to take a block out of the count.
compare::TextBlock Block(std::string text, std::string path, bool visible = true, bool code = false)
{
    return {std::move(text), std::move(path), visible, code};
}

// Both sides hold the same text and path, so whatever joins the two texts shows this one twice.
Finding Untranslated(const std::string& text, const std::string& path = "p")
{
    return {FindingKind::Untranslated, "", "same-text", true, {text, path}, {text, path}};
}

// Only the Korean side is filled; the US side stays empty, so joining the two texts gives this one
// once.
Finding LatinOnKr(const std::string& text, const std::string& path = "p")
{
    return {FindingKind::WrongLanguage, "", "latin-on-kr", true, {text, path}, {}};
}

Finding HangulOnUs(const std::string& text)
{
    return {FindingKind::WrongLanguage, "", "hangul-on-us", true, {}, {text, "p"}};
}

// Neither side has a text here, so the subject alone tells two such findings apart.
Finding FactMissingFromBoth(const std::string& subject)
{
    return {FindingKind::PageFacts, subject, "missing-kr,missing-us", true, {}, {}};
}

// The default share, 100 letters with none untranslated, is 0 %, so pages made without a share of
// their own tie and stay in run order. The part of `path` before its first slash becomes the
// section: "docs/a" lies in "docs", while "a" is a section of its own. The error is left empty; a
// test that needs a failed page sets it afterwards.
PageReport Page(const std::string& path, std::vector<Finding> findings = {},
                std::optional<TranslationShare> share = TranslationShare{100, 0})
{
    return {"https://kr.test/ko-kr/" + path, "https://us.test/en-us/" + path, "", std::move(findings), share};
}

TEST(UntranslatedShare, IsTheShareOfTheCheckedLettersInBlocksFoundUntranslated)
{
    compare::PageExtract page;
    // The visible blocks outside code have 12, 5, 8 and 12 letters, 37 in all; blanks are not
    // counted, and a Hangul syllable counts as one letter. The last block differs from the first
    // only in its blanks and must still match the same finding.
    page.blocks = {Block("Limited offer", "#a"),
                   Block("번역된 문장", "#b"),
                   Block("Read more", "#c"),
                   Block("hidden words", "#d", false),
                   Block("code words", "#e", true, true),
                   Block("  Limited   offer ", "#f")};
    // A finding marks blocks by their text, not by their path: the one at "#a" covers "#f" too, 12
    // + 12 = 24, and "Read more" adds 8 to make 32. Without any checked letters the percentage has
    // no value; a 0 there would claim a fully translated page.
    const struct {
        const char* name;
        std::vector<compare::TextBlock> blocks;
        std::vector<Finding> findings;
        TranslationShare share;
        std::optional<double> percent;
    } cases[] = {
        {"nothing untranslated", page.blocks, {}, {37, 0}, 0.0},
        {"a text in two blocks, counted in both",
         page.blocks,
         {Untranslated("Limited offer", "#a")},
         {37, 24},
         100.0 * 24 / 37},
        {"English on the Korean page counts too",
         page.blocks,
         {Untranslated("Limited offer"), LatinOnKr("Read more")},
         {37, 32},
         100.0 * 32 / 37},
        {"Hangul on the US page does not", page.blocks, {HangulOnUs("번역된 문장")}, {37, 0}, 0.0},
        {"all of it", {Block("Limited offer", "#a")}, {Untranslated("Limited offer")}, {12, 12}, 100.0},
        {"hidden and code text is no letter of the page",
         {Block("hidden", "#d", false), Block("x", "#e", true, true)},
         {Untranslated("hidden")},
         {0, 0},
         std::nullopt},
        {"a page without letters", {Block("2024-01-01 12:00", "#a")}, {}, {0, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page.blocks = c.blocks;
        const TranslationShare share = compare::UntranslatedShare(page, c.findings);
        EXPECT_EQ(share, c.share);
        // Asserted before the values are read, because the line below dereferences the optional
        // and an empty one would be undefined behaviour.
        ASSERT_EQ(share.Percent().has_value(), c.percent.has_value());
        if (c.percent) {
            EXPECT_NEAR(*share.Percent(), *c.percent, 1e-9);
        }
    }
}

// The order is a list of indices into `pages`, which is not rearranged itself. Percentages decide,
// not letter counts: f with 9 of 10 letters ranks beside c with 90 of 100, and ahead of a, which
// has 10 untranslated letters.
TEST(ReportLayout, PagesComeLeastTranslatedFirstAndThoseWithoutAShareLast)
{
    std::vector<PageReport> pages = {Page("a", {}, TranslationShare{100, 10}), Page("b", {}, std::nullopt),
                                     Page("c", {}, TranslationShare{100, 90}), Page("d", {}, TranslationShare{0, 0}),
                                     Page("e", {}, TranslationShare{50, 5}),   Page("f", {}, TranslationShare{10, 9})};
    pages[1].error = "HTTP 404";
    // c 90 %, f 90 %, a and e 10 % in their run order, then b (failed) and d (no letters) as they came.
    EXPECT_EQ(compare::LayOutReport(pages).order, (std::vector<std::size_t>{2, 5, 0, 4, 1, 3}));
}

// Query and fragment are no part of the segment, and whatever follows it is dropped. The root page
// and a string that is no URL both give an empty section instead of an error.
TEST(ReportLayout, SectionIsTheFirstSegmentBelowTheEditionsRoot)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://kr.test/ko-kr/docs/a/b", "docs"},
        {"https://kr.test/ko-kr/docs", "docs"},
        {"https://kr.test/ko-kr/", ""},
        {"https://kr.test/ko-kr/news?id=3", "news"},
        {"https://kr.test/ko-kr/a#top", "a"},
        {"not a url", ""},
    };
    for (const auto& [url, section] : cases)
        EXPECT_EQ(compare::SectionOf(url), section) << url;
}

// The texts a layout says site-wide, by their Korean side or subject.
std::vector<std::string> SiteWideTexts(const std::vector<PageReport>& pages)
{
    // An untranslated finding has its text on both sides and so appears doubled, which is why the
    // cases below expect "Privacy policyPrivacy policy"; a wrong-language finding appears once.
    // The order is that of the layout.
    std::vector<std::string> texts;
    for (const compare::SiteWideFinding& found : compare::LayOutReport(pages).siteWide)
        texts.push_back(found.finding.kind == FindingKind::PageFacts ? found.finding.subject
                                                                     : found.finding.kr.text + found.finding.us.text);
    return texts;
}

// The cases draw the line from both sides. Three pages are the least that counts, and they must be
// more than half of the pages compared or a whole section: three of five is 60 % and passes, three
// of six is exactly half and does not. A fact missing from both editions is held to more: three of
// four pages is not enough, it has to be on all of them.
TEST(ReportLayout, ATextFoundOnMostPagesOrAWholeSectionIsSaidOnceForTheSite)
{
    const Finding footer = Untranslated("Privacy policy");
    const Finding english = LatinOnKr("Read the terms of use");
    const Finding facts = FactMissingFromBoth("description");
    // Paths without a slash make each page its own section, so there only the share of the run
    // decides. With "docs/..." the section decides: 3 of 7 pages is under half, but they are all
    // of "docs". Where "docs" has two pages, the third page with the text lies in "news", so
    // neither way is met. The finding that stands twice on page a makes three findings on two
    // pages, and two is what counts.
    const struct {
        const char* name;
        std::vector<PageReport> pages;
        std::vector<std::string> siteWide;
    } cases[] = {
        {"on two of two pages: still listed with each", {Page("a", {footer}), Page("b", {footer})}, {}},
        {"on three of three pages",
         {Page("a", {footer}), Page("b", {footer}), Page("c", {footer, english})},
         {"Privacy policyPrivacy policy"}},
        {"on three of five: most of them",
         {Page("a", {footer}), Page("b", {footer}), Page("c", {footer}), Page("d"), Page("e")},
         {"Privacy policyPrivacy policy"}},
        {"on three of six, not a whole section",
         {Page("x/a", {footer}), Page("y/b", {footer}), Page("z/c", {footer}), Page("x/d"), Page("y/e"), Page("z/f")},
         {}},
        {"on every page of a section of three, few of the run",
         {Page("docs/a", {english}), Page("docs/b", {english}), Page("docs/c", {english}), Page("news/1"),
          Page("news/2"), Page("news/3"), Page("news/4")},
         {"Read the terms of use"}},
        {"on all of a section of two and one page more",
         {Page("docs/a", {english}), Page("docs/b", {english}), Page("news/1", {english}), Page("news/2"),
          Page("news/3"), Page("news/4"), Page("news/5")},
         {}},
        {"twice on one page counts as one page",
         {Page("a", {english, english}), Page("b", {english}), Page("c"), Page("d"), Page("e")},
         {}},
        {"a fact missing from both on every page",
         {Page("a", {facts}), Page("b", {facts}), Page("c", {facts})},
         {"description"}},
        {"a fact missing from both on most pages only",
         {Page("a", {facts}), Page("b", {facts}), Page("c", {facts}), Page("d")},
         {}},
        {"a fact missing from both on every page of two", {Page("a", {facts}), Page("b", {facts})}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole list is compared, so a text wrongly said site-wide fails a case just as a
        // missing one does.
        EXPECT_EQ(SiteWideTexts(c.pages), c.siteWide);
    }
    // Three of seven, but the four others failed: most of the pages compared.
    std::vector<PageReport> withFailed = {
        Page("a", {footer}), Page("b", {footer}), Page("c", {footer}), Page("d"), Page("e"), Page("f"), Page("g")};
    // Failed pages drop out of the total: the text is on 3 of the 3 pages without an error instead
    // of 3 of 7, which would be under half. The error alone marks them, as their share is still
    // the default.
    for (std::size_t p = 3; p < withFailed.size(); ++p)
        withFailed[p].error = "HTTP 500";
    EXPECT_EQ(SiteWideTexts(withFailed), std::vector<std::string>{"Privacy policyPrivacy policy"});
}

// The path is not part of what makes two findings the same: page c has the footer text at "#end >
// a" and still joins the other two.
TEST(ReportLayout, SiteWideFindingsLeaveThePageListsAndNameEveryPageAndPlace)
{
    const Finding footer = Untranslated("Privacy policy", "#footer > a");
    const Finding own = Untranslated("Patch notes for this week", "#news");
    const std::vector<PageReport> pages = {Page("a", {own, footer}), Page("b", {footer}),
                                           Page("c", {Untranslated("Privacy policy", "#end > a")})};
    const compare::ReportLayout layout = compare::LayOutReport(pages);
    ASSERT_EQ(layout.siteWide.size(), 1u);
    EXPECT_EQ(layout.siteWide[0].pages, (std::vector<std::size_t>{0, 1, 2}));
    // Each pair is a page index and the index of the finding on that page. Page a gives {0, 1}
    // because `own` stands before the footer there.
    EXPECT_EQ(layout.siteWide[0].occurrences,
              (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 0}, {2, 0}}));
    // One flag for each finding, in the order of its page's list. `own` is on a single page, so it
    // stays false and remains listed with page a.
    EXPECT_EQ(layout.inSiteWide, (std::vector<std::vector<bool>>{{false, true}, {true}, {true}}));

    // The three pages have equal shares, so the JSON keeps their order and its first page is page
    // a.
    const auto json = nlohmann::json::parse(compare::ReportJson(pages, compare::ReportStatus::Complete));
    ASSERT_EQ(json["site_wide"].size(), 1u);
    EXPECT_EQ(json["site_wide"][0]["kr_text"], "Privacy policy");
    // A number here, where the layout holds the page indices themselves.
    EXPECT_EQ(json["site_wide"][0]["pages"], 3);
    EXPECT_EQ(json["site_wide"][0]["occurrences"][2]["kr_path"], "#end > a");
    EXPECT_EQ(json["pages"][0]["findings"].size(), 1u);
    // The counts follow the shortened list: page a has two untranslated findings, one of them
    // moved to `site_wide`, so 1 remains.
    EXPECT_EQ(json["pages"][0]["counts"]["untranslated"], 1);
    EXPECT_TRUE(json["pages"][1]["findings"].empty());
}

// Reading has to undo the grouping. The footer is on all three compared pages and leaves their
// lists at index 0, 1 and 1; unless it returns to exactly these places, the comparison of whole
// pages below fails.
TEST(ReportJson, ReadsBackSharesAndSiteWideFindingsInTheirPlacesInTheOrderWritten)
{
    const Finding footer = Untranslated("Privacy policy", "#footer > a");
    const Finding agreeing = {FindingKind::Structure, "h1", "count-same", false, {"1", ""}, {"1", ""}};
    std::vector<PageReport> pages = {
        Page("a", {footer, agreeing}, TranslationShare{200, 20}),
        Page("b", {Untranslated("Patch notes for this week", "#n"), footer, agreeing}, TranslationShare{100, 60}),
        Page("c", {agreeing, footer}, TranslationShare{0, 0}),
        Page("d", {}, std::nullopt),
    };
    pages[3].error = "HTTP 404";
    const std::string json = compare::ReportJson(pages, compare::ReportStatus::Partial);
    const auto written = nlohmann::json::parse(json);
    // Page b with 60 of 100 letters comes before page a with 20 of 200, so the written order
    // differs from the run order.
    EXPECT_EQ(written["pages"][0]["kr_url"], pages[1].krUrl);
    EXPECT_EQ(written["pages"][0]["untranslated"]["percent"], 60.0);
    EXPECT_EQ(written["pages"][1]["untranslated"]["percent"], 10.0);
    // Two ways of having no percentage stay apart: page c was measured and had no letters, so only
    // its percent is null, while page d has no share at all.
    EXPECT_TRUE(written["pages"][2]["untranslated"]["percent"].is_null());
    EXPECT_TRUE(written["pages"][3]["untranslated"].is_null());

    const auto read = compare::ParseReportJson(json);
    ASSERT_TRUE(std::holds_alternative<std::vector<PageReport>>(read));
    // The pages come back in the order written, not in that of the run.
    EXPECT_EQ(std::get<std::vector<PageReport>>(read),
              (std::vector<PageReport>{pages[1], pages[0], pages[2], pages[3]}));
    // Written again, it says the same.
    EXPECT_EQ(compare::ReportJson(std::get<std::vector<PageReport>>(read), compare::ReportStatus::Partial), json);
}

// The share has to be empty and not {0, 0}, which would stand for a page that was measured and had
// no letters. The finding itself is still read.
TEST(ReportJson, AReportOfTheFirstFormatReadsBackWithoutShares)
{
    const auto read = compare::ParseReportJson(R"({"format": "talvern-compare-1", "complete": false, "pages": [
        {"kr_url": "k", "us_url": "u", "error": null, "findings": [{"kind": "untranslated", "subject": "",
         "problem": "same-text", "flagged": true, "kr": {"text": "A b", "path": "p"}, "us": {"text": "A b",
         "path": "p"}}]}]})");
    ASSERT_TRUE(std::holds_alternative<std::vector<PageReport>>(read));
    const auto& pages = std::get<std::vector<PageReport>>(read);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].findings.size(), 1u);
    EXPECT_FALSE(pages[0].share);
}

// Occurrences of `pattern` in `text`.
std::size_t Count(const std::string& text, const std::string& pattern)
{
    // The pattern is a regular expression, not plain text: that allows the lookahead `(?!data:)`
    // used below, and a literal bracket or dot would need a backslash.
    const std::regex re(pattern);
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// One page is too few for a text to go site-wide, so both flagged findings stay in the page's own
// list and get the numbers 1 and 2.
TEST(ReportHtml, EscapesPageTextsAndNumbersEachListedFindingOnItsPicture)
{
    PageReport page = Page("a<b", {Untranslated("<script>alert(1)</script>", "#x"),
                                   LatinOnKr("Tom & \"Jerry\"", "#y"),
                                   {FindingKind::Structure, "h1", "count-same", false, {"1", ""}, {"1", ""}}});
    // A box is the index of its finding, then left, top, width and height in pixels of the
    // picture. The index counts from 0, the number shown from 1.
    page.pictures.kr = {"image/jpeg", "\xFF\xD8 fake", 200, 400, {{0, 10, 20, 30, 40}, {1, 0, 100, 50, 10}}};
    // The second box belongs to the structure row, which is not flagged, so it must not be drawn.
    page.pictures.us = {"image/png", "png", 100, 100, {{0, 5, 5, 5, 5}, {2, 0, 0, 1, 1}}};
    const std::string html = compare::ReportHtml({page}, compare::ReportStatus::Complete);
    // No script tag may appear at all, so the report has to work without scripts of its own too.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("Tom &amp; &quot;Jerry&quot;"), std::string::npos);
    EXPECT_NE(html.find("ko-kr/a&lt;b"), std::string::npos);
    EXPECT_NE(html.find("src=\"data:image/jpeg;base64," + compare::Base64("\xFF\xD8 fake") + "\""), std::string::npos);
    EXPECT_EQ(Count(html, "<img "), 2u);
    // The pictures are embedded, so the report can be passed on as a single file.
    EXPECT_EQ(Count(html, "src=\"(?!data:)"), 0u);
    // Two differences listed and numbered; the agreeing row is neither listed nor boxed.
    EXPECT_EQ(Count(html, "<li value="), 2u);
    // Finding 1 has a box on both pictures, finding 2 on the Korean one only, which makes three in
    // all.
    EXPECT_EQ(Count(html, "class=\"box\" data-finding=\"1\""), 2u);
    EXPECT_EQ(Count(html, "class=\"box\" data-finding=\"2\""), 1u);
    EXPECT_EQ(Count(html, "class=\"box\""), 3u);
    // Boxes are placed in percent of the picture, so they still fit when it is shown at another
    // size. On 200 by 400 pixels the first is 10/200, 20/400, 30/200 and 40/400, that is 5, 5, 15
    // and 10 %; the second starts at 100/400, or 25 %, from the top.
    EXPECT_NE(html.find("left:5.00%;top:5.00%;width:15.00%;height:10.00%"), std::string::npos);
    EXPECT_NE(html.find("left:0.00%;top:25.00%;width:25.00%;height:2.50%"), std::string::npos);
    EXPECT_NE(html.find("번역되지 않은 텍스트 후보"), std::string::npos);
}

TEST(ReportHtml, SaysSiteWideTextsOnceAndAPartialRunAsSuch)
{
    const Finding footer = Untranslated("Privacy policy", "#footer");
    const std::vector<PageReport> pages = {Page("a", {footer}), Page("b", {footer}), Page("c", {footer})};
    const std::string html = compare::ReportHtml(pages, compare::ReportStatus::Partial);
    // Once, although three pages have the text and both of its sides hold it.
    EXPECT_EQ(Count(html, "Privacy policy"), 1u);
    EXPECT_NE(html.find("3개 페이지"), std::string::npos);
    EXPECT_NE(html.find("class=\"partial\""), std::string::npos);
    // The same pages with the other status: the mark depends on the status alone, not on what was
    // found.
    EXPECT_EQ(compare::ReportHtml(pages, compare::ReportStatus::Complete).find("class=\"partial\""), std::string::npos);
}

TEST(ReportHtml, Base64OfEveryRemainder)
{
    // One byte over a group of three gives two padding signs, two bytes give one, a full group
    // none. The last case has bytes above 127, which must not be taken as negative: FF FE splits
    // into 63, 63 and 56, which are "/", "/" and "4".
    const std::pair<const char*, const char*> cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                                                         {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xFF\xFE", "//4="}};
    for (const auto& [bytes, encoded] : cases)
        EXPECT_EQ(compare::Base64(bytes), encoded) << bytes;
}

} // namespace
