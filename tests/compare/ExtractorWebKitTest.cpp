// The extraction, link checks and outlining on the real WebKit, against the
// test site's pages with planted differences: what the comparison finds in
// the two editions, and that a page's own scripts cannot change it.
#include "browser/PageExtractor.h"
#include "browser/ReportPictures.h"
#include "compare/Findings.h"
#include "compare/Locator.h"
#include "compare/ReportHtml.h"
#include "platform/CertificateTrust.h"
#include "platform/PageCapture.h"
#include "platform/ScriptWorld.h"
#include "platform/WebKitBrowser.h"
#include "res/EmbeddedFiles.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/WebKitFixture.h"

#include <nlohmann/json.hpp>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace {

using compare::Finding;
using compare::FindingKind;
using platform::ComRef;
using platform::HResult;
using platform::ICoreWebView2;
using platform::ICoreWebView2NavigationCompletedEventArgs;
using testing_support::kLoadTimeout;
using testing_support::RunUntil;
using testing_support::U16;

// Holds two browsers side by side in one frame. Index 0 shows the Korean edition and index 1 the
// US one, and the helpers and tests rely on that order.
class ExtractorTest : public testing_support::WebKitFixture {
protected:
    void SetUp() override
    {
        OpenFrame(wxSize(1200, 700));
        // The first view spans x 0 to 580 and the second 590 to 1170, so both fit into the 1200
        // wide frame without overlapping.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(AddBrowser({i * 590, 0, i * 590 + 580, 650}).view);
    }

    std::string Url(int index, const std::string& page) const
    {
        return "https://" + (index == 0 ? Site().Hosts().kr + "/ko-kr/" : Site().Hosts().us + "/en-us/") + page;
    }

    // Loads the page of the same name in both editions, the Korean one first. A failed ASSERT
    // leaves only this function, so the calling test goes on with the failure recorded.
    void LoadPair(const std::string& page)
    {
        for (int i = 0; i < 2; ++i) {
            // Read before Navigate, so that a completion counted for an earlier load is not taken
            // for the end of this one.
            const int before = m_browsers[i].completions;
            ASSERT_EQ(m_browsers[i].view->Navigate(U16(Url(i, page))), HResult::Ok);
            ASSERT_TRUE(RunUntil([&] { return m_browsers[i].completions > before; }, kLoadTimeout));
        }
    }

    // Turns the extractor's callback into a return value by waiting until the callback has filled
    // the result. A timeout or an error message becomes a test failure and an empty extract, so
    // callers need no check of their own.
    static compare::PageExtract ExtractOf(PageExtractor& extractor)
    {
        std::optional<std::variant<compare::PageExtract, std::string>> result;
        extractor.Extract([&](auto extract) { result = std::move(extract); });
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }, kLoadTimeout));
        // The string alternative of the variant carries the reason an extraction failed. The order
        // of the test matters, since an empty optional must not be dereferenced.
        if (!result || std::holds_alternative<std::string>(*result)) {
            ADD_FAILURE() << (result ? std::get<std::string>(*result) : "no extraction");
            return {};
        }
        return std::get<compare::PageExtract>(*result);
    }

    // Waits for the link check in the same way. A timeout is recorded as a failure and gives an
    // empty map, which the comparison reads as links that were not checked.
    static std::map<std::string, int> StatusesOf(PageExtractor& extractor, const std::vector<std::string>& targets)
    {
        std::optional<std::map<std::string, int>> result;
        extractor.CheckLinks(targets, [&](auto statuses) { result = std::move(statuses); });
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }, kLoadTimeout));
        return result.value_or(std::map<std::string, int>{});
    }

    // What a script in a world of the program's own makes of `code` on the
    // page of browser `index`, as JSON.
    std::string Evaluate(int index, const std::string& code)
    {
        platform::ScriptWorld probe(m_browsers[index].view.Get(), "talvern-probe");
        // The outer optional tells whether the callback has run, the inner one whether the
        // evaluation gave a value.
        std::optional<std::optional<std::string>> result;
        probe.Evaluate(code, [&](auto json) { result = std::move(json); });
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }, kLoadTimeout));
        // Both kinds of emptiness become an empty string. A JavaScript string comes back as JSON
        // with its quotes, so an empty one is two quote characters and stays distinct from no
        // value.
        return result.value_or(std::nullopt).value_or("");
    }

    // Runs the whole chain on one test page: load both editions, extract each, check links,
    // compare. The statuses have to be in the extracts before ComparePages, which finds the broken
    // links through them.
    std::vector<Finding> ComparePlanted(const std::string& page)
    {
        LoadPair(page);
        PageExtractor kr(m_browsers[0].view.Get());
        PageExtractor us(m_browsers[1].view.Get());
        compare::PageExtract krPage = ExtractOf(kr);
        compare::PageExtract usPage = ExtractOf(us);
        // Each side asks about one target that is gone and one that must not be reported as
        // broken. A wrong status for the second would show up as an extra line in the summary.
        krPage.linkStatus = StatusesOf(kr, {Url(0, "game/compare/gone"), Url(0, "game/news/")});
        usPage.linkStatus = StatusesOf(us, {Url(1, "game/compare/gone"), Url(1, "game/compare/shop")});
        const site::SiteTable table(Site().Hosts());
        return compare::ComparePages(krPage, usPage, table, {{"TALVERN", "TALVERN Online"}});
    }

    // "kind problem kr-path us-path" of every flagged finding.
    static std::set<std::string> Summary(const std::vector<Finding>& findings)
    {
        // A set makes the order of the findings irrelevant and merges equal lines. Empty parts
        // still leave their separating spaces.
        std::set<std::string> lines;
        for (const Finding& f : findings) {
            if (f.flagged)
                lines.insert(std::string(compare::KindName(f.kind)) + " " + f.subject + " " + f.problem + " " +
                             f.kr.path + " " + f.us.path);
        }
        return lines;
    }

    // The findings that the planted page and its tampered twin have in common; each test adds the
    // #far line itself. Spaces count when the lines are compared: the li line ends in two because
    // both of its paths are empty, the #latin line in one because only the US path is.
    std::set<std::string> PlantedSummary() const
    {
        return {
            "untranslated  same-text #same #same",
            "wrong-language  latin-on-kr #latin ",
            "wrong-language  hangul-on-us  #hangul",
            "structure li count-differs  ",
            "no-counterpart " + Url(0, "game/compare/events") + " no-counterpart #to-only ",
            "no-counterpart " + Url(1, "game/compare/shop") + " no-counterpart  #to-only",
            "broken " + Url(0, "game/compare/missing.png") + " image-failed #picture ",
            "broken " + Url(0, "game/compare/gone") + " http-404 #to-gone ",
            "broken " + Url(1, "game/compare/gone") + " http-404  #to-gone",
            "page-facts description missing-us  ",
        };
    }
};

TEST_F(ExtractorTest, PlantedDifferencesOfEveryKindAreFound)
{
    const auto findings = ComparePlanted("game/compare/planted");
    std::set<std::string> expected = PlantedSummary();
    expected.insert("untranslated  same-text #far #far");
    EXPECT_EQ(Summary(findings), expected);
}

TEST_F(ExtractorTest, TextThatReadsTheSameInBothOrIsMarkedSoIsNotFlaggedAndTheMainTextGivesTheLang)
{
    const auto findings = ComparePlanted("game/compare/neutral");
    const std::string sentence = "#guide > div > div > ul > li:nth-of-type(2) > p";
    const std::string license = "html > body > div > div:nth-of-type(2) > p";
    // The sets must be equal, so one neutral text flagged by mistake fails the test. The first of
    // the two texts still reported reads "Press Ctrl+Z to undo the last change", which is a
    // sentence in spite of its key combination.
    EXPECT_EQ(Summary(findings), (std::set<std::string>{
                                     "untranslated  same-text " + sentence + " " + sentence,
                                     "untranslated  same-text " + license + " " + license,
                                 }));

    // Searched in the full list, because a lang row that agrees is not flagged and so does not
    // appear in the summary.
    const auto lang = std::ranges::find(findings, "lang", &Finding::subject);
    ASSERT_NE(lang, findings.end());
    EXPECT_EQ(lang->kr, (compare::Side{"ko", "html > body > div"}));
    // An empty path means that the language comes from the html element, while the Korean one
    // comes from a div.
    EXPECT_EQ(lang->us, (compare::Side{"en", ""}));

    // Both the locator and the full path find the element on the page.
    const std::string locator = compare::Locator(sentence);
    // The shorter form drops the two wrapping divs and puts a descendant combinator in their
    // place, keeping the steps from ul onward.
    EXPECT_EQ(locator, "#guide ul > li:nth-of-type(2) > p");
    for (const std::string& selector : {locator, sentence}) {
        // Dumping the selector as JSON quotes and escapes it, which makes it a valid JavaScript
        // string literal. The answer is JSON too, hence the quotes in the expected text.
        EXPECT_EQ(Evaluate(0, "document.querySelector(" + nlohmann::json(selector).dump() + ").textContent"),
                  "\"Press Ctrl+Z to undo the last change\"")
            << selector;
    }
}

TEST_F(ExtractorTest, APageScriptCanNeitherChangeNorSeeTheExtraction)
{
    // The expected findings equal those of the planted page, so whatever the page's scripts alter
    // must leave no trace in the result.
    const auto findings = ComparePlanted("game/compare/tamper");
    std::set<std::string> expected = PlantedSummary();
    expected.insert("untranslated  same-text #far #far");
    EXPECT_EQ(Summary(findings), expected);

    // The page's own scripts noticed nothing of the extraction: they write
    // what they noticed again and again, so once what is there is wiped,
    // what comes next is written after the extraction.
    platform::ScriptWorld probe(m_browsers[0].view.Get(), "talvern-probe");
    // Keeps one script world for all the calls in this test, where the fixture's Evaluate makes a
    // new one each time.
    const auto seen = [&](const std::string& code) {
        std::optional<std::optional<std::string>> result;
        probe.Evaluate(code, [&](auto json) { result = std::move(json); });
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }, kLoadTimeout));
        return result.value_or(std::nullopt).value_or("");
    };
    // Has to come after ComparePlanted, or the text read below could date from before the
    // extraction.
    seen("document.getElementById('seen').textContent = ''");
    std::string noticed;
    EXPECT_TRUE(RunUntil(
        [&] {
            // An element that is still empty reads as two quotes and keeps the wait going. A
            // failed evaluation gives a string without quotes, which ends the wait and then fails
            // the comparison with "nothing".
            noticed = seen("document.getElementById('seen').textContent");
            return noticed != "\"\"";
        },
        kLoadTimeout));
    EXPECT_EQ(noticed, "\"nothing\"");
}

// One call of Highlight and the state it must leave behind. The steps run in order on the same
// page, so each one also checks what became of the outlines of the step before.
struct OutlineStep {
    std::vector<std::string> paths;
    // Each element's inline outline once the highlight has run.
    std::vector<std::pair<const char*, const char*>> outlines;
    // The element that is then inside the viewport; none when empty.
    const char* inView;
};

// An outline stays until the next highlight, which gives the elements
// outlined before their own outline back; an empty one only does that.
TEST_F(ExtractorTest, OutlinesStayUntilTheNextHighlightAndTheElementIsScrolledTo)
{
    LoadPair("game/compare/planted");
    PageExtractor kr(m_browsers[0].view.Get());
    platform::ScriptWorld probe(m_browsers[0].view.Get(), "talvern-probe");
    const auto value = [&](const std::string& code) {
        std::optional<std::optional<std::string>> result;
        probe.Evaluate(code, [&](auto json) { result = std::move(json); });
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }, kLoadTimeout));
        return result.value_or(std::nullopt).value_or("");
    };
    // Reads the inline style only, so an element without an outline of its own gives an empty JSON
    // string.
    const auto outline = [&](const std::string& id) {
        return value("document.getElementById('" + id + "').style.outline");
    };
    // The page starts at its top, so that #far can only come into view through the highlight.
    EXPECT_EQ(value("window.scrollY"), "0");
    // Gives #latin an outline of its own, which shows that a highlight puts the old value back and
    // does not merely clear it.
    value("document.getElementById('latin').style.outline = '1px dotted blue'");
    // Written as the engine reads an outline back, with colour, style and width in that order: the
    // "1px dotted blue" set above returns as "blue dotted 1px".
    const std::string ours = "\"rgb(232, 89, 12) solid 3px\"";
    // The first step leaves #latin with its own outline, the second replaces it and clears #far,
    // and the third, with no paths, restores #latin and clears #intro. The pointers into ours stay
    // valid because that string outlives the array.
    const OutlineStep steps[] = {
        {{"#far"}, {{"far", ours.c_str()}, {"latin", "\"blue dotted 1px\""}}, "far"},
        {{"#latin", "#intro"}, {{"far", "\"\""}, {"latin", ours.c_str()}, {"intro", ours.c_str()}}, "latin"},
        {{}, {{"far", "\"\""}, {"latin", "\"blue dotted 1px\""}, {"intro", "\"\""}}, ""},
    };
    for (const OutlineStep& step : steps) {
        SCOPED_TRACE(step.paths.empty() ? std::string("none") : step.paths.front());
        kr.Highlight(step.paths);
        // Highlight is called without a callback, so the outline is polled until it has the
        // expected value.
        for (const auto& [id, expected] : step.outlines)
            EXPECT_TRUE(RunUntil([&] { return outline(id) == expected; }, kLoadTimeout)) << id << ": " << outline(id);
        // Looks at the first character, as an empty inView stands for no element to check.
        if (*step.inView) {
            // The element must lie entirely inside the viewport; one cut off at the top or bottom
            // edge does not count.
            EXPECT_EQ(value(std::string("(() => { const r = document.getElementById('") + step.inView +
                            "').getBoundingClientRect(); return r.top >= 0 && r.bottom <= innerHeight; })()"),
                      "true");
        }
    }
}

TEST_F(ExtractorTest, PicturesOfThePairBoxEveryFindingAndTheHtmlReportShowsThemWithoutANetwork)
{
    // The list is kept whole, with its unflagged findings, because the boxes refer to findings by
    // their index in it.
    const std::vector<Finding> findings = ComparePlanted("game/compare/planted");
    ReportPictures pictures;
    std::optional<compare::PagePictures> taken;
    pictures.Take(m_browsers[0].view.Get(), m_browsers[1].view.Get(), findings,
                  [&](compare::PagePictures p) { taken = std::move(p); });
    ASSERT_TRUE(RunUntil([&] { return taken.has_value(); }, kLoadTimeout));

    // The budget applies to both pictures together, not to each.
    EXPECT_LE(taken->kr.bytes.size() + taken->us.bytes.size(), compare::kPagePictureBudget);
    for (const bool korean : {true, false}) {
        SCOPED_TRACE(korean ? "kr" : "us");
        const compare::EditionPicture& picture = korean ? taken->kr : taken->us;
        EXPECT_EQ(picture.mimeType, "image/jpeg");
        // The first two bytes of a JPEG file, so the data is checked as well as the declared type.
        EXPECT_TRUE(picture.bytes.starts_with("\xFF\xD8"));
        EXPECT_GT(picture.width, 0);
        EXPECT_LE(picture.width, 480);
        // The whole page, #far at its bottom included.
        EXPECT_GT(picture.height, 4 * picture.width);
        // A box is required only for a flagged finding that names an element on this side. A link
        // without a counterpart, for example, has a path on one side and so needs a box on that
        // picture alone.
        for (std::size_t i = 0; i < findings.size(); ++i) {
            const compare::Side& side = korean ? findings[i].kr : findings[i].us;
            if (!findings[i].flagged || side.path.empty())
                continue;
            const auto box = std::ranges::find(picture.boxes, i, &compare::ElementBox::finding);
            ASSERT_NE(box, picture.boxes.end()) << side.path;
            EXPECT_GE(box->x, 0) << side.path;
            EXPECT_GE(box->y, 0) << side.path;
            // One pixel past the edge is accepted: on a picture 480 wide, a box may end at 481.
            EXPECT_LE(box->x + box->width, picture.width + 1) << side.path;
            EXPECT_LE(box->y + box->height, picture.height + 1) << side.path;
        }
    }
    // Finds the first finding with this Korean path and looks up the box by the finding's index.
    // For an unknown path the index is findings.size(), which belongs to no finding, so the result
    // is the end iterator that the assertions below reject.
    const auto boxOf = [&](const std::string& path) {
        const auto finding = std::ranges::find(findings, path, [](const Finding& f) { return f.kr.path; });
        return std::ranges::find(taken->kr.boxes, static_cast<std::size_t>(finding - findings.begin()),
                                 &compare::ElementBox::finding);
    };
    ASSERT_NE(boxOf("#same"), taken->kr.boxes.end());
    ASSERT_NE(boxOf("#far"), taken->kr.boxes.end());
    // The box of #same must end above the start of #far, which shows that the boxes lie at
    // different heights and not merely somewhere on the picture.
    EXPECT_LT(boxOf("#same")->y + boxOf("#same")->height, boxOf("#far")->y);

    const compare::PageReport page{Url(0, "game/compare/planted"),
                                   Url(1, "game/compare/planted"),
                                   "",
                                   findings,
                                   compare::TranslationShare{100, 20},
                                   *taken};
    const std::filesystem::path html = TALVERN_TEST_OUTPUT "/report.html";
    // The stream is a temporary, so it is closed at the end of this statement and the report is
    // completely written before the browser opens it.
    std::ofstream(html, std::ios::binary) << compare::ReportHtml({page}, compare::ReportStatus::Complete);

    // Opened in the engine: the pictures decode, and every listed finding
    // has its numbered box on the picture of each side it names an element on.
    const int before = m_browsers[0].completions;
    ASSERT_EQ(m_browsers[0].view->Navigate(U16("file://" + html.string())), HResult::Ok);
    ASSERT_TRUE(RunUntil([&] { return m_browsers[0].completions > before; }, kLoadTimeout));
    // Compared as JSON: the engine keeps the script's order of keys, the
    // expected object its own.
    EXPECT_EQ(nlohmann::json::parse(Evaluate(0, R"((() => {
        const shown = [...document.images].filter((i) => i.complete && i.naturalWidth > 0).length;
        const missing = [];
        for (const item of document.querySelectorAll('ol.findings li')) {
            for (const side of ['kr', 'us']) {
                if (item.dataset[side] && !document.querySelector(
                        `.shot[data-side="${side}"] .box[data-finding="${item.dataset.finding}"]`))
                    missing.push(side + item.dataset.finding);
            }
        }
        return {shown, missing, listed: document.querySelectorAll('ol.findings li').length};
    })())"),
                                    nullptr, false),
              nlohmann::json({{"shown", 2},
                              {"missing", nlohmann::json::array()},
                              {"listed", std::ranges::count(findings, true, &Finding::flagged)}}));

    std::optional<std::optional<platform::CapturedPage>> screenshot;
    // The screenshot is saved for a person to look at. The test demands that the capture succeeds
    // but checks nothing about the image.
    platform::CaptureOptions options;
    options.width = 1200;
    options.encoding = platform::CaptureOptions::Encoding::Png;
    platform::CapturePage(m_browsers[0].view.Get(), options, [&](auto shot) { screenshot = std::move(shot); });
    ASSERT_TRUE(RunUntil([&] { return screenshot.has_value(); }, kLoadTimeout));
    ASSERT_TRUE(screenshot->has_value());
    // Opening an output stream does not create missing directories, so this has to come first.
    std::filesystem::create_directories(TALVERN_ARTIFACT_DIR);
    std::ofstream(TALVERN_ARTIFACT_DIR "/report-html.png", std::ios::binary) << (*screenshot)->bytes;
}

// Runs the embedded extraction script directly, without PageExtractor, and stores its raw result.
// It fails only when no result comes or the result is not JSON holding a string.
TEST_F(ExtractorTest, RecordsTheExtractionOfThePlantedKoreanPage)
{
    LoadPair("game/compare/planted");
    platform::ScriptWorld world(m_browsers[0].view.Get(), "talvern-record");
    std::optional<std::optional<std::string>> json;
    world.Evaluate(std::string(res::EmbeddedText("scripts/extract.js")), [&](auto value) { json = std::move(value); });
    ASSERT_TRUE(RunUntil([&] { return json.has_value(); }, kLoadTimeout));
    ASSERT_TRUE(json->has_value());
    // The script returns JSON as a string, which the evaluation wraps in JSON once more. Parsing
    // removes the outer layer, and the inner text is written as it is.
    std::ofstream(TALVERN_TEST_OUTPUT "/kr-compare-page.json") << nlohmann::json::parse(**json).get<std::string>();
}

} // namespace
