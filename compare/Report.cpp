#include "compare/Report.h"

#include "compare/Locator.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace compare {
namespace {

using nlohmann::ordered_json;

constexpr const char* kFormat = "talvern-compare-1";

ordered_json SideJson(const Side& side)
{
    return {{"text", side.text}, {"locator", Locator(side.path)}, {"path", side.path}};
}

// Quoted always, inner quotes doubled, so that commas and line breaks in
// page texts stay inside their field.
std::string CsvField(std::string_view text)
{
    std::string field = "\"";
    for (const char c : text)
        field += c == '"' ? std::string("\"\"") : std::string(1, c);
    return field + "\"";
}

void AppendCsvRow(std::string& out, const std::vector<std::string_view>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += (i ? "," : "") + CsvField(fields[i]);
    out += "\r\n";
}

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

PageReport PageOf(const nlohmann::json& entry)
{
    const nlohmann::json& error = entry.at("error");
    PageReport page{
        Text(entry, "kr_url"), Text(entry, "us_url"), error.is_null() ? std::string() : error.get<std::string>(), {}};
    for (const nlohmann::json& finding : Items(entry, "findings"))
        page.findings.push_back(FindingOf(finding));
    return page;
}

} // namespace

std::string ReportJson(const std::vector<PageReport>& pages, ReportStatus status)
{
    ordered_json list = ordered_json::array();
    for (const PageReport& page : pages) {
        ordered_json findings = ordered_json::array();
        for (const Finding& f : page.findings) {
            findings.push_back({{"kind", KindName(f.kind)},
                                {"subject", f.subject},
                                {"problem", f.problem},
                                {"flagged", f.flagged},
                                {"kr", SideJson(f.kr)},
                                {"us", SideJson(f.us)}});
        }
        ordered_json entry = {{"kr_url", page.krUrl}, {"us_url", page.usUrl}};
        entry["error"] = page.error.empty() ? ordered_json(nullptr) : ordered_json(page.error);
        ordered_json counts = ordered_json::object();
        for (const FindingKind kind : kAllKinds)
            counts[std::string(KindName(kind))] = FlaggedCount(page.findings, kind);
        entry["counts"] = std::move(counts);
        entry["findings"] = std::move(findings);
        list.push_back(std::move(entry));
    }
    return ordered_json{{"format", kFormat}, {"complete", status == ReportStatus::Complete}, {"pages", std::move(list)}}
               .dump(2, ' ', false, ordered_json::error_handler_t::replace) +
           "\n";
}

std::variant<std::vector<PageReport>, ReportProblem> ParseReportJson(std::string_view json)
{
    const nlohmann::json report = nlohmann::json::parse(json, nullptr, false);
    if (report.is_discarded())
        return ReportProblem::NotJson;
    try {
        if (!report.is_object() || Text(report, "format") != kFormat)
            return ReportProblem::OtherFormat;
        std::vector<PageReport> pages;
        for (const nlohmann::json& entry : Items(report, "pages"))
            pages.push_back(PageOf(entry));
        return pages;
    } catch (const std::exception&) {
        // A field missing or of another type: not a report this program wrote.
        return ReportProblem::OtherFormat;
    }
}

std::string ReportCsv(const std::vector<PageReport>& pages)
{
    std::string out = "\xEF\xBB\xBF";
    AppendCsvRow(out, {std::begin(kCsvColumns), std::end(kCsvColumns)});
    for (const PageReport& page : pages) {
        if (!page.error.empty())
            AppendCsvRow(out, {page.krUrl, page.usUrl, "page-failed", "", page.error, "true", "", "", "", ""});
        for (const Finding& f : page.findings) {
            AppendCsvRow(out,
                         {page.krUrl, page.usUrl, KindName(f.kind), f.subject, f.problem, f.flagged ? "true" : "false",
                          f.kr.text, Locator(f.kr.path), f.us.text, Locator(f.us.path)});
        }
    }
    return out;
}

} // namespace compare
