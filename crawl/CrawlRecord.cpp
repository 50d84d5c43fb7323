/*
 * Writes the state of a crawl as JSON, reads it back, and sorts what was read into finished work
 * and work still to do. CrawlRecordJson and ParseCrawlRecord share the name tables and the keys,
 * so a change to one side needs the same change to the other. A parsed record goes through Resume,
 * whose result Restore feeds into a frontier and whose finished pages tell KeptReports which
 * earlier reports still hold. CounterpartOf and Judge stand apart from the record: they look up a
 * page's other address and tell which side of a pair loaded.
 */
#include "crawl/CrawlRecord.h"

#include "site/Url.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace crawl {

namespace {

using nlohmann::json;

constexpr const char* kFormat = "talvern-crawl";
// ParseCrawlRecord accepts this number alone, so raising it makes every record already on disk
// unreadable.
constexpr int kVersion = 1;

// These strings are stored in records: renaming one makes the records that hold it fail to parse.
constexpr std::pair<FoundBy, const char*> kFoundByNames[] = {
    {FoundBy::Home, "home"},
    {FoundBy::Sitemap, "sitemap"},
    {FoundBy::Link, "link"},
    {FoundBy::Counterpart, "counterpart"},
};

constexpr std::pair<Verdict, const char*> kVerdictNames[] = {
    {Verdict::Paired, "paired"},
    {Verdict::OneEdition, "one-edition"},
    {Verdict::Failed, "failed"},
    {Verdict::Excluded, "excluded"},
};

// A value without a row in its table is written as an empty name, which ValueOf then does not
// find, so the whole record is refused on reading. A new enumerator therefore needs its row.
template <class Value, std::size_t N>
const char* NameOf(const std::pair<Value, const char*> (&names)[N], Value value)
{
    for (const auto& [known, name] : names) {
        if (known == value)
            return name;
    }
    return "";
}

template <class Value, std::size_t N>
std::optional<Value> ValueOf(const std::pair<Value, const char*> (&names)[N], const std::string& name)
{
    for (const auto& [value, known] : names) {
        if (name == known)
            return value;
    }
    return std::nullopt;
}

const char* EditionName(site::SiteRegion edition)
{
    return edition == site::RegionKr ? "ko-kr" : "en-us";
}

json FoundJson(const FoundPage& page)
{
    json found = {
        {"url", page.url}, {"edition", EditionName(page.edition)}, {"found_by", NameOf(kFoundByNames, page.found.by)}};
    // An empty string is stored as null, and the key is still written because FoundFromJson reads
    // it with at(), which throws when a key is absent.
    found["found_from"] = page.found.from.empty() ? json(nullptr) : json(page.found.from);
    return found;
}

FoundPage FoundFromJson(const json& item)
{
    const auto by = ValueOf(kFoundByNames, item.at("found_by").get<std::string>());
    // Thrown as a JSON exception so that the handler in ParseCrawlRecord catches it like any
    // malformed input.
    if (!by)
        throw json::other_error::create(501, "unknown found_by", &item);
    const std::string edition = item.at("edition").get<std::string>();
    if (edition != "ko-kr" && edition != "en-us")
        throw json::other_error::create(501, "unknown edition", &item);
    const json& from = item.at("found_from");
    return {item.at("url").get<std::string>(),
            edition == "ko-kr" ? site::RegionKr : site::RegionUs,
            {*by, from.is_null() ? std::string() : from.get<std::string>()}};
}

json VisitedJson(const VisitedPage& page)
{
    json visited = FoundJson(page.page);
    visited["counterpart"] = page.counterpart.empty() ? json(nullptr) : json(page.counterpart);
    visited["result"] = NameOf(kVerdictNames, page.verdict);
    visited["reason"] = page.reason.empty() ? json(nullptr) : json(page.reason);
    return visited;
}

// The Korean and the US address of a visited pair, as the report names it.
struct PairUrls {
    std::string kr;
    std::string us;
};

// The order is fixed by edition, not by which page was found first. A page without a counterpart
// leaves the other side empty.
PairUrls PairOf(const VisitedPage& page)
{
    if (page.page.edition == site::RegionKr)
        return {page.page.url, page.counterpart};
    return {page.counterpart, page.page.url};
}

} // namespace

std::optional<std::string> CounterpartOf(const site::SiteTable& table, const FoundPage& page,
                                         const site::CounterpartFacts& facts, const site::PinnedPairs& pinned)
{
    const auto counterpart = site::ResolveCounterpart(table, page.url, page.edition, facts, pinned);
    if (!counterpart)
        return std::nullopt;
    return NormalisedUrl(counterpart->url);
}

PairLoads Judge(const PageLoad& found, const std::optional<PageLoad>& counterpart)
{
    // A counterpart that failed to load and one that never existed count the same.
    const bool other = counterpart && counterpart->loaded;
    if (found.loaded)
        return other ? PairLoads::Both : PairLoads::FoundOnly;
    return other ? PairLoads::CounterpartOnly : PairLoads::Neither;
}

std::filesystem::path CrawlRecordPath(const compare::ReportFiles& files)
{
    // Only the last extension is replaced: "a.b.json" gives "a.b.crawl.json".
    std::filesystem::path path = files.json;
    return path.replace_extension(".crawl.json");
}

std::string CrawlRecordJson(const CrawlRecord& record, compare::ReportStatus status)
{
    json pages = json::array();
    json oneEdition = json::array();
    for (const VisitedPage& page : record.visited) {
        json visited = VisitedJson(page);
        // A one-edition page is written in both lists. The copy has to be taken before the move
        // below empties the object. ParseCrawlRecord reads such a page from "pages" alone.
        if (page.verdict == Verdict::OneEdition)
            oneEdition.push_back(visited);
        pages.push_back(std::move(visited));
    }
    json queued = json::array();
    for (const FoundPage& page : record.queued)
        queued.push_back(FoundJson(page));
    const json document = {
        {"format", kFormat},
        {"version", kVersion},
        {"status", status == compare::ReportStatus::Complete ? "complete" : "partial"},
        {"one_edition_only", oneEdition},
        {"pages", pages},
        {"queued", queued},
        {"robots_excluded", record.excluded},
    };
    return document.dump(2) + "\n";
}

std::optional<CrawlRecord> ParseCrawlRecord(std::string_view text)
{
    try {
        const json document = json::parse(text);
        if (document.at("format") != kFormat || document.at("version") != kVersion)
            return std::nullopt;
        CrawlRecord record;
        // One bad item refuses the whole record; no partly filled one is returned.
        for (const json& item : document.at("pages")) {
            const auto verdict = ValueOf(kVerdictNames, item.at("result").get<std::string>());
            if (!verdict)
                return std::nullopt;
            const json& counterpart = item.at("counterpart");
            const json& reason = item.at("reason");
            record.visited.push_back({FoundFromJson(item),
                                      counterpart.is_null() ? std::string() : counterpart.get<std::string>(), *verdict,
                                      reason.is_null() ? std::string() : reason.get<std::string>()});
        }
        for (const json& item : document.at("queued"))
            record.queued.push_back(FoundFromJson(item));
        record.excluded = document.at("robots_excluded").get<std::vector<std::string>>();
        return record;
    } catch (const json::exception&) {
        // Malformed text, a missing key and a value of the wrong type all end here. Exceptions of
        // other kinds pass through to the caller.
        return std::nullopt;
    }
}

ResumedCrawl Resume(const CrawlRecord& record)
{
    ResumedCrawl resumed;
    for (const VisitedPage& page : record.visited) {
        // Only the found page is carried over, so its old verdict, reason and counterpart are
        // dropped and decided anew. One-edition and excluded pages count as finished.
        if (page.verdict == Verdict::Failed)
            resumed.toVisit.push_back(page.page);
        else
            resumed.finished.push_back(page);
    }
    resumed.toVisit.insert(resumed.toVisit.end(), record.queued.begin(), record.queued.end());
    resumed.excluded = record.excluded;
    return resumed;
}

void Restore(Frontier& frontier, const ResumedCrawl& resumed)
{
    // Finished and excluded addresses go in before the pages to visit, so that the frontier has
    // them by the time Add is called.
    for (const VisitedPage& page : resumed.finished)
        frontier.AddEarlierVisit(page.page.url, page.counterpart);
    for (const std::string& url : resumed.excluded)
        frontier.AddEarlierExclusion(url);
    for (const FoundPage& page : resumed.toVisit)
        frontier.Add(page.url, page.found);
}

std::vector<compare::PageReport> KeptReports(const std::vector<compare::PageReport>& reports,
                                             const std::vector<VisitedPage>& finished)
{
    // Reports are matched by exact equality of both addresses. Failed pages are not among the
    // finished ones, so their pairs add nothing here, and a pair finished twice is held once.
    std::set<std::pair<std::string, std::string>> pairs;
    for (const VisitedPage& page : finished) {
        const PairUrls urls = PairOf(page);
        pairs.emplace(urls.kr, urls.us);
    }
    std::vector<compare::PageReport> kept;
    std::copy_if(reports.begin(), reports.end(), std::back_inserter(kept), [&](const compare::PageReport& report) {
        return pairs.contains({report.krUrl, report.usUrl});
    });
    return kept;
}

} // namespace crawl
