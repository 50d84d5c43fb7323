/*
 * Builds the report as HTML text and hands it to a sink in pieces. The head, summary and site-wide
 * list form the first piece, and each page's section follows as its own, in the order the layout
 * gives. The Append functions add to one shared string that is emptied after each piece is taken.
 * A page's position in that order gives both its heading number and the anchor the summary links
 * to, while its index in the report finds its data, pictures and site-wide flags.
 */
#include "compare/ReportHtml.h"

#include "compare/FindingRows.h"
#include "compare/Locator.h"
#include "compare/ReportLayout.h"
#include "res/TextTable.h"

#include <cmath>
#include <map>

namespace compare {
namespace {

using res::TextId;
using res::Utf8Text;

// The boxes on a picture rely on these rules: .shot is the positioned parent their percentages
// refer to, and the image fills its width, so boxes and picture scale together. The minimum size
// keeps the box of a tiny or empty element visible.
constexpr const char* kStyle = R"(
body { font: 14px/1.45 sans-serif; margin: 16px; color: #222; }
h1 { font-size: 22px; } h2 { font-size: 17px; margin-top: 28px; }
table.summary { border-collapse: collapse; }
table.summary th, table.summary td { border: 1px solid #bbb; padding: 2px 6px; text-align: left; }
table.summary td.number { text-align: right; }
.partial { background: #fff3c4; padding: 4px 8px; }
.failed { color: #a00; }
.pictures { display: flex; gap: 12px; align-items: flex-start; }
figure { margin: 0; flex: 1 1 0; min-width: 0; }
figcaption { font-weight: bold; }
.shot { position: relative; border: 1px solid #999; }
.shot img { display: block; width: 100%; height: auto; }
.box { position: absolute; border: 2px solid #e00; box-sizing: border-box; min-width: 6px; min-height: 6px; }
.box span { position: absolute; left: -2px; top: -2px; background: #e00; color: #fff; font: bold 11px sans-serif;
            padding: 0 3px; }
ol.findings li, ol.site-wide li { margin: 2px 0; }
.kind { color: #555; }
code { background: #f2f2f2; padding: 0 2px; }
)";

// Three outcomes: empty text when the page has no share, a fixed text when the share has no
// percentage to give, otherwise the percentage with its sign.
std::string ShareText(const std::optional<TranslationShare>& share)
{
    if (!share)
        return "";
    const std::optional<double> percent = share->Percent();
    return percent ? PercentText(*percent) + "%" : Utf8Text(TextId::ReportHtmlNoLetters);
}

std::string PageCountText(std::size_t count)
{
    std::string text = Utf8Text(TextId::ReportHtmlPageCount);
    // The translated text holds the place of the number as "%d". It is replaced by hand instead of
    // being used as a printf format, so a text without it comes back unchanged.
    const std::size_t at = text.find("%d");
    return at == std::string::npos ? text : text.replace(at, 2, std::to_string(count));
}

std::string FindingLine(const Finding& f)
{
    std::string line = "<span class=\"kind\">[" + HtmlEscaped(KindText(f.kind)) + "]</span> " +
                       HtmlEscaped(FindingText(f));
    // A side with an empty path has no element to point at, so a finding shows two locators, one
    // or none.
    for (const Side* side : {&f.kr, &f.us}) {
        if (!side->path.empty())
            line += " <code>" + HtmlEscaped(Locator(side->path)) + "</code>";
    }
    return line;
}

// Percent of `whole` to a hundredth, for a box that scales with its
// picture; written by hand, as the program's locale may not write a
// decimal point.
std::string Share(int part, int whole)
{
    // Rounded in whole hundredths: 1 of 3 gives 3333, written "33.33%". A whole of zero or less
    // gives "0.00%" instead of a division by zero.
    const long long hundredths = whole > 0 ? std::llround(10000.0 * part / whole) : 0;
    // The sign is kept apart because integer division would lose it: -5 of 1000 is -50 hundredths,
    // and -50 / 100 is 0, yet the result must read "-0.50%".
    const long long magnitude = hundredths < 0 ? -hundredths : hundredths;
    const std::string cents = std::to_string(magnitude % 100);
    // A single digit of cents needs its zero: 1 of 2000 is 5 hundredths, which is "0.05%" and not
    // "0.5%".
    return (hundredths < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + (cents.size() < 2 ? "0" : "") + cents +
           "%";
}

// `numbers` maps a finding's index in its page to the number shown for it. AppendPage passes the
// same map for both editions, so one finding carries one number on both pictures and in the list.
void AppendPicture(std::string& out, const EditionPicture& picture, TextId edition, const char* side,
                   const std::map<std::size_t, int>& numbers)
{
    out += "<figure><figcaption>" + Utf8Text(edition) + "</figcaption>";
    // Without a positive width and height the boxes could not be placed, so bytes alone are not
    // enough to show a picture.
    if (picture.bytes.empty() || picture.width <= 0 || picture.height <= 0) {
        out += "<p>" + Utf8Text(TextId::ReportHtmlNoPicture) + "</p></figure>";
        return;
    }
    out += "<div class=\"shot\" data-side=\"" + std::string(side) + "\"><img alt=\"\" width=\"" +
           std::to_string(picture.width) + "\" height=\"" + std::to_string(picture.height) +
           "\" src=\"data:" + HtmlEscaped(picture.mimeType) + ";base64," + Base64(picture.bytes) + "\">";
    for (const ElementBox& box : picture.boxes) {
        const auto number = numbers.find(box.finding);
        // A box whose finding has no number is not in this page's list, being unflagged or said in
        // the site-wide section, so it is not drawn.
        if (number == numbers.end())
            continue;
        const std::string label = std::to_string(number->second);
        out += "<div class=\"box\" data-finding=\"" + label + "\" style=\"left:" + Share(box.x, picture.width) +
               ";top:" + Share(box.y, picture.height) + ";width:" + Share(box.width, picture.width) +
               ";height:" + Share(box.height, picture.height) + "\"><span>" + label + "</span></div>";
    }
    out += "</div></figure>";
}

void AppendSummary(std::string& out, const std::vector<PageReport>& pages, const ReportLayout& layout)
{
    out += "<h2>" + Utf8Text(TextId::ReportHtmlSummary) + "</h2><table class=\"summary\"><tr><th>" +
           Utf8Text(TextId::ReportHtmlPage) + "</th><th>" + Utf8Text(TextId::ReportColumnUntranslated) + "</th>";
    for (const FindingKind kind : kAllKinds)
        out += "<th>" + HtmlEscaped(KindText(kind)) + "</th>";
    out += "</tr>";
    int totals[std::size(kAllKinds)] = {};
    // `at` is the place in the reading order and `p` the index into `pages`. The link uses at + 1,
    // which must match the id AppendPage gives the section.
    for (std::size_t at = 0; at < layout.order.size(); ++at) {
        const std::size_t p = layout.order[at];
        const PageReport& page = pages[p];
        out += "<tr><td><a href=\"#page-" + std::to_string(at + 1) + "\">" + HtmlEscaped(page.krUrl) + "</a></td>";
        if (!page.error.empty()) {
            // One cell spans the share column and one column per kind, which keeps the row as wide
            // as the others. A failed page adds nothing to the totals.
            out += "<td class=\"failed\" colspan=\"" + std::to_string(std::size(kAllKinds) + 1) + "\">" +
                   HtmlEscaped(Utf8Text(TextId::ReportHtmlNotCompared) + page.error) + "</td></tr>";
            continue;
        }
        out += "<td class=\"number\">" + HtmlEscaped(ShareText(page.share)) + "</td>";
        for (std::size_t k = 0; k < std::size(kAllKinds); ++k) {
            // Findings moved to the site-wide section are left out, so a row matches the list in
            // its page's section and the totals are sums of these rows.
            const int count = ListedFlaggedCount(page, layout.inSiteWide[p], kAllKinds[k]);
            totals[k] += count;
            out += "<td class=\"number\">" + std::to_string(count) + "</td>";
        }
        out += "</tr>";
    }
    // The share column gets an empty cell, since percentages of different pages do not add up.
    out += "<tr><th>" + Utf8Text(TextId::ReportHtmlTotal) + "</th><td></td>";
    for (const int total : totals)
        out += "<td class=\"number\">" + std::to_string(total) + "</td>";
    out += "</tr></table>";
}

void AppendSiteWide(std::string& out, const std::vector<PageReport>& pages, const ReportLayout& layout)
{
    if (layout.siteWide.empty())
        return;
    out += "<h2 id=\"site-wide\">" + Utf8Text(TextId::ReportSiteWide) + "</h2><p>" +
           Utf8Text(TextId::ReportHtmlSiteWideHint) + "</p><ol class=\"site-wide\">";
    for (const SiteWideFinding& found : layout.siteWide) {
        // The line shows the finding as first met; the pages it was found on fold out below it
        // without any script.
        out += "<li>" + FindingLine(found.finding) + " \u2014 " + PageCountText(found.pages.size()) +
               "<details><summary>" + Utf8Text(TextId::ReportHtmlPage) + "</summary><ul>";
        for (const std::size_t p : found.pages)
            out += "<li>" + HtmlEscaped(pages[p].krUrl) + "</li>";
        out += "</ul></details></li>";
    }
    out += "</ol>";
}

void AppendPage(std::string& out, const PageReport& page, const PagePictures& pictures, std::size_t at,
                const std::vector<bool>& inSiteWide)
{
    out += "<section class=\"page\" id=\"page-" + std::to_string(at + 1) + "\"><h2>" + std::to_string(at + 1) + ". " +
           HtmlEscaped(page.krUrl) + " \u2194 " + HtmlEscaped(page.usUrl) + "</h2>";
    // A page that was not compared shows its error alone, with neither pictures nor findings.
    if (!page.error.empty()) {
        out += "<p class=\"failed\">" + HtmlEscaped(Utf8Text(TextId::ReportHtmlNotCompared) + page.error) +
               "</p></section>";
        return;
    }
    out += "<p>" + Utf8Text(TextId::ReportColumnUntranslated) + ": " + HtmlEscaped(ShareText(page.share)) + "</p>";
    // Differences listed on this page, numbered as on the pictures.
    std::map<std::size_t, int> numbers;
    // Numbers run from 1 without gaps, whatever was skipped: if findings 0 and 2 are listed and 1
    // is site-wide, the map holds 0 -> 1 and 2 -> 2.
    for (std::size_t i = 0; i < page.findings.size(); ++i) {
        if (page.findings[i].flagged && !inSiteWide[i])
            numbers.emplace(i, static_cast<int>(numbers.size()) + 1);
    }
    out += "<div class=\"pictures\">";
    AppendPicture(out, pictures.kr, TextId::ReportHtmlKrEdition, "kr", numbers);
    AppendPicture(out, pictures.us, TextId::ReportHtmlUsEdition, "us", numbers);
    out += "</div>";
    // Tested after the pictures are added, so a page with nothing to list still shows both
    // editions, without boxes.
    if (numbers.empty()) {
        out += "<p>" + Utf8Text(TextId::ReportHtmlNoFindings) + "</p></section>";
        return;
    }
    out += "<ol class=\"findings\">";
    // The map is ordered by finding index and numbers were given in that order, so the list counts
    // upwards.
    for (const auto& [index, number] : numbers) {
        const Finding& f = page.findings[index];
        // The explicit value ties the visible list number to the label on the boxes. data-kr and
        // data-us say whether the finding names an element in that edition.
        out += "<li value=\"" + std::to_string(number) + "\" data-finding=\"" + std::to_string(number) +
               "\" data-kr=\"" + (f.kr.path.empty() ? "" : "element") + "\" data-us=\"" +
               (f.us.path.empty() ? "" : "element") + "\">" + FindingLine(f) + "</li>";
    }
    out += "</ol></section>";
}

} // namespace

// Works in one pass, so the "&" of an entity it has just written is not escaped again. Going byte
// by byte suits UTF-8, as the bytes of a multi-byte character never equal one of these ASCII
// characters.
std::string HtmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Base64(std::string_view bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four digits for every started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        // Missing bytes of the last group count as zero. The cast to unsigned char keeps a byte of
        // 0x80 or more from spreading its sign bit over the whole group.
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes fill n + 1 digits and "=" pads the rest: the single byte "A" makes the group
        // 0x410000 and comes out as "QQ==".
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

bool WriteReportHtml(const std::vector<PageReport>& pages, ReportStatus status, const PicturesOf& picturesOf,
                     const HtmlSink& sink)
{
    return WriteReportHtml(pages, LayOutReport(pages), status, picturesOf, sink);
}

bool WriteReportHtml(const std::vector<PageReport>& pages, const ReportLayout& layout, ReportStatus status,
                     const PicturesOf& picturesOf, const HtmlSink& sink)
{
    const std::string title = Utf8Text(TextId::ReportHtmlTitle);
    std::string out = "<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"utf-8\"><title>" + title +
                      "</title><style>" + kStyle + "</style></head><body><h1>" + title + "</h1>";
    // Marks a report whose run has not finished, so that its figures are not taken for final.
    if (status == ReportStatus::Partial)
        out += "<p class=\"partial\">" + Utf8Text(TextId::ReportHtmlPartial) + "</p>";
    AppendSummary(out, pages, layout);
    AppendSiteWide(out, pages, layout);
    for (std::size_t at = 0; at < layout.order.size(); ++at) {
        // A page's pictures are asked for only once the text before them has
        // gone, and dropped before the next page's.
        if (!sink(out))
            return false;
        out.clear();
        const std::size_t p = layout.order[at];
        // The pictures are a temporary that lasts until the end of this statement, though their
        // encoded copy stays in `out` until the next piece is taken. picturesOf is asked for
        // failed pages too, whose pictures go unused.
        AppendPage(out, pages[p], picturesOf(p), at, layout.inSiteWide[p]);
    }
    // The last page's section goes out together with the closing tags, so two pages make three
    // pieces and a report without pages makes one.
    return sink(out + "</body></html>\n");
}

std::string ReportHtml(const std::vector<PageReport>& pages, ReportStatus status)
{
    std::string out;
    // This sink accepts every piece, so there is no refusal to report and the result is dropped.
    WriteReportHtml(
        pages, status, [&pages](std::size_t page) { return pages[page].pictures; },
        [&out](std::string_view piece) {
            out += piece;
            return true;
        });
    return out;
}

} // namespace compare
