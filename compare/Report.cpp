/*
 * Writes page reports as JSON and CSV, and reads the JSON back. Both writers follow a layout that
 * gives the order of the pages and the findings shown once for the whole site; those are left out
 * of the pages' own lists. The JSON notes for each such finding the page and the index it had
 * there, from which the reader rebuilds the full lists. The reader's helpers throw on a missing or
 * wrong field, and ParseReportJson turns that into a ReportProblem.
 */
#include "compare/Report.h"

#include "compare/FindingRows.h"
#include "compare/Locator.h"
#include "compare/ReportLayout.h"
#include "res/TextTable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

namespace compare {
namespace {

using nlohmann::ordered_json;

constexpr const char* kFormat = "talvern-compare";
// The first format named its version in the format's name and had no
// site-wide section and no shares.
constexpr const char* kFirstFormat = "talvern-compare-1";

// The locator is there for whoever reads the file; SideOf takes just the text and the path back.
ordered_json SideJson(const Side& side)
{
    return {{"text", side.text}, {"locator", Locator(side.path)}, {"path", side.path}};
}

// Quoted always, inner quotes doubled, so that commas and line breaks in
// page texts stay inside their field.
std::string CsvField(std::string_view text)
{
    // For example, the text 5" wide, red becomes "5"" wide, red" with its outer quotes.
    std::string field = "\"";
    for (const char c : text)
        field += c == '"' ? std::string("\"\"") : std::string(1, c);
    return field + "\"";
}

// The views are read during the call and not kept, so callers may pass temporaries.
void AppendCsvRow(std::string& out, const std::vector<std::string_view>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += (i ? "," : "") + CsvField(fields[i]);
    out += "\r\n";
}

// Compares with the names ReportJson writes. Renaming a kind makes reports that hold the old name
// unreadable, as an unknown kind fails the whole file.
std::optional<FindingKind> KindNamed(std::string_view name)
{
    for (const FindingKind kind : kAllKinds) {
        if (KindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

// A field of `object` that must be a string; throws a type error otherwise.
std::string Text(const nlohmann::json& object, const char* key)
{
    return object.at(key).get<std::string>();
}

// A field of `object` that must be an array.
const nlohmann::json& Items(const nlohmann::json& object, const char* key)
{
    const nlohmann::json& items = object.at(key);
    // Without this check a loop over an object would run through its values, and null would pass
    // for an empty list.
    if (!items.is_array())
        throw std::invalid_argument(key);
    return items;
}

Side SideOf(const nlohmann::json& side)
{
    return {Text(side, "text"), Text(side, "path")};
}

Finding FindingOf(const nlohmann::json& entry)
{
    const std::optional<FindingKind> kind = KindNamed(Text(entry, "kind"));
    if (!kind)
        throw std::invalid_argument("unknown kind");
    return {*kind,
            Text(entry, "subject"),
            Text(entry, "problem"),
            entry.at("flagged").get<bool>(),
            SideOf(entry.at("kr")),
            SideOf(entry.at("us"))};
}

// A count of letters; a negative one throws, and so rejects the report.
int Count(const nlohmann::json& object, const char* key)
{
    const int count = object.at(key).get<int>();
    if (count < 0)
        throw std::invalid_argument(key);
    return count;
}

PageReport PageOf(const nlohmann::json& entry)
{
    const nlohmann::json& error = entry.at("error");
    // A null error stands for a pair that was compared, and becomes the empty string PageReport
    // uses for that.
    PageReport page{
        Text(entry, "kr_url"), Text(entry, "us_url"), error.is_null() ? std::string() : error.get<std::string>(), {}};
    for (const nlohmann::json& finding : Items(entry, "findings"))
        page.findings.push_back(FindingOf(finding));
    // Both a missing field and null leave the share unset. The written percentage is not read,
    // since it is rounded; the two letter counts give it again.
    if (const auto share = entry.find("untranslated"); share != entry.end() && !share->is_null())
        page.share = TranslationShare{Count(*share, "letters"), Count(*share, "untranslated_letters")};
    return page;
}

// Puts the site-wide findings back into the lists of their pages, each at
// the place it had there.
void RestoreSiteWide(const nlohmann::json& siteWide, std::vector<PageReport>& pages)
{
    // One map a page, from index to finding: it sorts the findings by their place, which the merge
    // below relies on, and shows when two claim the same place.
    std::vector<std::map<std::size_t, Finding>> restored(pages.size());
    for (const nlohmann::json& entry : siteWide) {
        const std::optional<FindingKind> kind = KindNamed(Text(entry, "kind"));
        if (!kind)
            throw std::invalid_argument("unknown kind");
        for (const nlohmann::json& at : Items(entry, "occurrences")) {
            const auto page = at.at("page").get<std::size_t>();
            // The number is a position in the file's list of pages, which is the order `pages` was
            // read in.
            if (page >= pages.size())
                throw std::invalid_argument("page");
            // The section has no "flagged" field, so its findings come back as flagged. Kind,
            // subject, problem and texts are shared by the occurrences; the paths are each one's
            // own.
            const Finding finding{*kind,
                                  Text(entry, "subject"),
                                  Text(entry, "problem"),
                                  true,
                                  {Text(entry, "kr_text"), Text(at, "kr_path")},
                                  {Text(entry, "us_text"), Text(at, "us_path")}};
            if (!restored[page].emplace(at.at("index").get<std::size_t>(), finding).second)
                throw std::invalid_argument("index");
        }
    }
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (restored[p].empty())
            continue;
        std::vector<Finding> own = std::move(pages[p].findings);
        std::vector<Finding>& all = pages[p].findings;
        all.clear();
        auto next = own.begin();
        // Fills up with the page's own findings until the wanted index is reached, then puts the
        // site-wide one there. With own findings A and C and B restored at 1: A is moved, B goes
        // in at 1, and C follows after the loop.
        for (auto& [index, finding] : restored[p]) {
            while (all.size() < index && next != own.end())
                all.push_back(std::move(*next++));
            // The own findings ran out before the index was reached, so the file contradicts
            // itself: with one own finding, an index of 3 stops at size 1.
            if (all.size() != index)
                throw std::invalid_argument("index");
            all.push_back(std::move(finding));
        }
        all.insert(all.end(), std::make_move_iterator(next), std::make_move_iterator(own.end()));
    }
}

// The CSV's header row.
std::vector<std::string> CsvColumns()
{
    using res::TextId;
    // The rows in ReportCsv list their eleven fields in this same order; a column added here needs
    // a field in each of the three kinds of row there.
    std::vector<std::string> columns;
    for (const TextId id : {TextId::ReportColumnKrUrl, TextId::ReportColumnUsUrl, TextId::ReportColumnUntranslated,
                            TextId::ReportColumnKind, TextId::ReportColumnSubject, TextId::ReportColumnProblem,
                            TextId::ReportColumnKrText, TextId::ReportColumnKrLocator, TextId::ReportColumnUsText,
                            TextId::ReportColumnUsLocator, TextId::ReportColumnPages})
        columns.push_back(res::Utf8Text(id));
    return columns;
}

// Empty when the share is unknown, and also when it is known but yields no percentage.
std::string ShareText(const std::optional<TranslationShare>& share)
{
    const std::optional<double> percent = share ? share->Percent() : std::nullopt;
    return percent ? PercentText(*percent) : std::string();
}

} // namespace

std::string ReportJson(const std::vector<PageReport>& pages, ReportStatus status)
{
    return ReportJson(pages, LayOutReport(pages), status);
}

std::string ReportJson(const std::vector<PageReport>& pages, const ReportLayout& layout, ReportStatus status)
{
    // Where each page stands in the file, for the site-wide section to name.
    std::vector<std::size_t> written(pages.size());
    // Turns the layout's order round: with order {2, 0, 1}, page 2 is written first, so written[2]
    // is 0, written[0] is 1 and written[1] is 2.
    for (std::size_t at = 0; at < layout.order.size(); ++at)
        written[layout.order[at]] = at;
    ordered_json siteWide = ordered_json::array();
    for (const SiteWideFinding& found : layout.siteWide) {
        const Finding& f = found.finding;
        // In the order of the pages written, so that a report read back is written the same again.
        std::vector<std::pair<std::size_t, std::size_t>> inFileOrder = found.occurrences;
        // Being stable, the sort leaves several occurrences on one page in the order they had.
        std::ranges::stable_sort(inFileOrder, {}, [&](const auto& at) { return written[at.first]; });
        ordered_json occurrences = ordered_json::array();
        for (const auto& [page, index] : inFileOrder) {
            const Finding& here = pages[page].findings[index];
            // "index" counts in the page's full list, before site-wide findings are taken out, as
            // RestoreSiteWide expects. The address is for readers; parsing goes by "page".
            occurrences.push_back({{"page", written[page]},
                                   {"kr_url", pages[page].krUrl},
                                   {"index", index},
                                   {"kr_path", here.kr.path},
                                   {"us_path", here.us.path}});
        }
        siteWide.push_back({{"kind", KindName(f.kind)},
                            {"subject", f.subject},
                            {"problem", f.problem},
                            {"kr_text", f.kr.text},
                            {"us_text", f.us.text},
                            {"pages", found.pages.size()},
                            {"occurrences", std::move(occurrences)}});
    }
    ordered_json list = ordered_json::array();
    for (const std::size_t p : layout.order) {
        const PageReport& page = pages[p];
        ordered_json findings = ordered_json::array();
        for (std::size_t i = 0; i < page.findings.size(); ++i) {
            // Already written in the site-wide section; listing it here too would make it appear
            // twice when the report is read back.
            if (layout.inSiteWide[p][i])
                continue;
            const Finding& f = page.findings[i];
            findings.push_back({{"kind", KindName(f.kind)},
                                {"subject", f.subject},
                                {"problem", f.problem},
                                {"flagged", f.flagged},
                                {"kr", SideJson(f.kr)},
                                {"us", SideJson(f.us)}});
        }
        ordered_json entry = {{"kr_url", page.krUrl}, {"us_url", page.usUrl}};
        entry["error"] = page.error.empty() ? ordered_json(nullptr) : ordered_json(page.error);
        entry["untranslated"] = nullptr;
        if (page.share) {
            // Rounded to one decimal, so 12.34 is written as 12.3. It is null when the share
            // yields no percentage, while the letter counts are still written.
            const std::optional<double> percent = page.share->Percent();
            entry["untranslated"] = {
                {"percent", percent ? ordered_json(std::round(*percent * 10) / 10) : ordered_json(nullptr)},
                {"letters", page.share->letters},
                {"untranslated_letters", page.share->untranslatedLetters}};
        }
        ordered_json counts = ordered_json::object();
        // Every kind gets an entry, also when its count is zero, and findings moved to the
        // site-wide section are passed in to be told apart.
        for (const FindingKind kind : kAllKinds)
            counts[std::string(KindName(kind))] = ListedFlaggedCount(page, layout.inSiteWide[p], kind);
        entry["counts"] = std::move(counts);
        entry["findings"] = std::move(findings);
        list.push_back(std::move(entry));
    }
    // Page text that is not valid UTF-8 gets replacement characters; with the library's default
    // handling, dump would throw and there would be no report.
    return ordered_json{{"format", kFormat},
                        {"version", kReportVersion},
                        {"complete", status == ReportStatus::Complete},
                        {"site_wide", std::move(siteWide)},
                        {"pages", std::move(list)}}
               .dump(2, ' ', false, ordered_json::error_handler_t::replace) +
           "\n";
}

std::variant<std::vector<PageReport>, ReportProblem> ParseReportJson(std::string_view json)
{
    const nlohmann::json report = nlohmann::json::parse(json, nullptr, false);
    if (report.is_discarded())
        return ReportProblem::NotJson;
    // The JSON library's exceptions and the std::invalid_argument of the helpers above both derive
    // from std::exception, so one catch serves for all of them.
    try {
        if (!report.is_object())
            return ReportProblem::OtherFormat;
        const std::string format = Text(report, "format");
        // The first format has no version field to read, so its name alone gives 1. An unknown
        // name gives 0, which the next check turns down together with versions below 1.
        const int version = format == kFirstFormat ? 1 : format == kFormat ? report.at("version").get<int>() : 0;
        if (version < 1)
            return ReportProblem::OtherFormat;
        // Checked before the pages are read, as a newer layout might fail there and be reported as
        // OtherFormat instead.
        if (version > kReportVersion)
            return ReportProblem::NewerVersion;
        std::vector<PageReport> pages;
        for (const nlohmann::json& entry : Items(report, "pages"))
            pages.push_back(PageOf(entry));
        // Has to follow the loop over the pages: the section refers to them by position and merges
        // into their finished lists.
        if (version >= 2)
            RestoreSiteWide(Items(report, "site_wide"), pages);
        return pages;
    } catch (const std::exception&) {
        // A field missing or of another type: not a report this program wrote.
        return ReportProblem::OtherFormat;
    }
}

std::string ReportCsv(const std::vector<PageReport>& pages)
{
    return ReportCsv(pages, LayOutReport(pages));
}

std::string ReportCsv(const std::vector<PageReport>& pages, const ReportLayout& layout)
{
    // The byte order mark has to be the first bytes of the file; it tells spreadsheet programs
    // that the Korean text is UTF-8.
    std::string out = "\xEF\xBB\xBF";
    const std::vector<std::string> columns = CsvColumns();
    AppendCsvRow(out, {columns.begin(), columns.end()});
    const std::string siteWide = res::Utf8Text(res::TextId::ReportSiteWide);
    // These rows belong to no single page: the label stands in the first address column, the
    // second and the share stay empty, and the last column, empty in other rows, holds the number
    // of pages. The locators are those of the layout's sample finding.
    for (const SiteWideFinding& found : layout.siteWide) {
        const Finding& f = found.finding;
        const std::string kind = KindText(f.kind);
        const std::string count = std::to_string(found.pages.size());
        AppendCsvRow(out, {siteWide, "", "", kind, f.subject, f.problem, f.kr.text, Locator(f.kr.path), f.us.text,
                           Locator(f.us.path), count});
    }
    const std::string failed = res::Utf8Text(res::TextId::ReportPageFailed);
    for (const std::size_t p : layout.order) {
        const PageReport& page = pages[p];
        const std::string percent = ShareText(page.share);
        // A failed pair still gets a row, with the reason in the problem column, so that it does
        // not drop out of the spreadsheet unnoticed.
        if (!page.error.empty())
            AppendCsvRow(out, {page.krUrl, page.usUrl, "", failed, "", page.error, "", "", "", "", ""});
        for (std::size_t i = 0; i < page.findings.size(); ++i) {
            const Finding& f = page.findings[i];
            // Site-wide findings have had their row above, and findings that agree are no
            // differences. A compared page with nothing else therefore has no row of its own.
            if (!f.flagged || layout.inSiteWide[p][i])
                continue;
            const std::string kind = KindText(f.kind);
            AppendCsvRow(out, {page.krUrl, page.usUrl, percent, kind, f.subject, f.problem, f.kr.text,
                               Locator(f.kr.path), f.us.text, Locator(f.us.path), ""});
        }
    }
    return out;
}

} // namespace compare
