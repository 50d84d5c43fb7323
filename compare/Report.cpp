#include "compare/Report.h"

#include <nlohmann/json.hpp>

namespace compare {
namespace {

using nlohmann::ordered_json;

ordered_json SideJson(const Side& side)
{
    return {{"text", side.text}, {"path", side.path}};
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

} // namespace

std::string ReportJson(const std::vector<PageReport>& pages)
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
    return ordered_json{{"format", "talvern-compare-1"}, {"pages", std::move(list)}}.dump(
               2, ' ', false, ordered_json::error_handler_t::replace)
           + "\n";
}

std::string ReportCsv(const std::vector<PageReport>& pages)
{
    std::string out = "\xEF\xBB\xBF";
    AppendCsvRow(out, {std::begin(kCsvColumns), std::end(kCsvColumns)});
    for (const PageReport& page : pages) {
        if (!page.error.empty())
            AppendCsvRow(out, {page.krUrl, page.usUrl, "page-failed", "", page.error, "true", "", "", "", ""});
        for (const Finding& f : page.findings) {
            AppendCsvRow(out, {page.krUrl, page.usUrl, KindName(f.kind), f.subject, f.problem,
                               f.flagged ? "true" : "false", f.kr.text, f.kr.path, f.us.text, f.us.path});
        }
    }
    return out;
}

} // namespace compare
