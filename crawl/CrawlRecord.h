// What a crawl decides about each page it visits, and its record on disk:
// the page found, the counterpart it was paired with, whether that pair
// exists in both editions, and the pages still queued, so that a resumed
// run goes on where the last one stopped without loading again what it
// finished.
#pragma once

#include "compare/Report.h"
#include "compare/ReportFile.h"
#include "crawl/Frontier.h"
#include "site/Counterpart.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crawl {

// The other edition's address of a found page, by what the page says of its
// counterparts (nothing known before it is loaded) and the pairs the user
// pinned; nothing when it has none.
std::optional<std::string> CounterpartOf(const site::SiteTable& table, const FoundPage& page,
                                         const site::CounterpartFacts& facts = {},
                                         const site::PinnedPairs& pinned = {});

// How one page's load ended.
struct PageLoad {
    bool loaded = false;
};

enum class Verdict {
    Paired,     // both editions have the page
    OneEdition, // the counterpart failed, answered an error, or there is none
    Failed,     // the found page itself did not load
    Excluded,   // robots.txt forbids its counterpart: neither was loaded
};

// Which pages of a pair loaded. A found page that failed while its
// counterpart loaded was a dead link: the counterpart is the page, and it
// is one edition's only.
enum class PairLoads { Both, FoundOnly, CounterpartOnly, Neither };

// `counterpart` is nothing when the page has no counterpart to load.
PairLoads Judge(const PageLoad& found, const std::optional<PageLoad>& counterpart);

struct VisitedPage {
    FoundPage page;
    std::string counterpart; // empty when none is known
    Verdict verdict = Verdict::Paired;
    // Why the counterpart, or the page itself, failed.
    std::string reason;
    friend bool operator==(const VisitedPage&, const VisitedPage&) = default;
};

struct CrawlRecord {
    std::vector<VisitedPage> visited;
    std::vector<FoundPage> queued;
    std::vector<std::string> excluded;
    friend bool operator==(const CrawlRecord&, const CrawlRecord&) = default;
};

// "out.crawl.json" beside "out.json".
std::filesystem::path CrawlRecordPath(const compare::ReportFiles& files);

std::string CrawlRecordJson(const CrawlRecord& record, compare::ReportStatus status);
// A record CrawlRecordJson wrote; nothing for any other text.
std::optional<CrawlRecord> ParseCrawlRecord(std::string_view json);

// What a resumed run starts from: the pages it finished, never loaded
// again; the pages to visit, those that failed first, then those queued.
struct ResumedCrawl {
    std::vector<VisitedPage> finished;
    std::vector<FoundPage> toVisit;
    std::vector<std::string> excluded;
};

ResumedCrawl Resume(const CrawlRecord& record);
// Puts a resumed run's state into a new frontier, its robots.txt already set.
void Restore(Frontier& frontier, const ResumedCrawl& resumed);

// The report pages of an earlier run that belong to finished pages.
std::vector<compare::PageReport> KeptReports(const std::vector<compare::PageReport>& reports,
                                             const std::vector<VisitedPage>& finished);

} // namespace crawl
