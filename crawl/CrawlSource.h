// The pages of a whole-site crawl, handed to the batch runner as they are
// found: the two homes and the sitemaps' pages first, then the in-site links
// of every page visited, breadth-first. Each page found is loaded with its
// counterpart; a counterpart that fails makes the page one edition's only,
// unless what the page says of its counterparts names another address, which
// is then loaded in its place. The crawl's record is written again after
// every page, so that a stopped run can be resumed.
#pragma once

#include "compare/PageSource.h"
#include "crawl/CrawlRecord.h"

#include <filesystem>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace crawl {

class CrawlSource final : public compare::PageSource {
public:
    // `record` is where the crawl's record is written; `maxVisits` bounds the
    // pages visited (0: no bound).
    CrawlSource(const site::SiteTable& table, std::size_t maxVisits, site::PinnedPairs pinned,
                std::filesystem::path record);

    // Before the run: what robots.txt says on each host, the pages an earlier
    // run left, then the homes and the sitemaps' pages.
    Frontier& Pages() { return m_frontier; }
    void Resume(const ResumedCrawl& resumed);
    void AddHomes();
    void AddSitemapPages(const std::string& sitemapUrl, const std::vector<std::string>& pages);

    std::optional<compare::BatchPage> Next() override;
    bool Exhausted() const override;
    std::size_t KnownCount() const override;
    bool Reads() const override { return true; }
    void Read(const compare::BatchPage& page, const compare::PairReading& reading) override;
    bool MayRequest(const std::string& url) const override { return m_frontier.Allows(url); }
    void Completed(const compare::BatchPage& page, const compare::PageReport& report) override;

    CrawlRecord Record() const;
    // Writes the record, complete once nothing is left to visit; false when
    // it could not be written.
    bool WriteRecord() const;
    const std::vector<VisitedPage>& Visited() const { return m_visited; }

private:
    struct InFlight {
        FoundPage page;
        std::string counterpart;
        std::optional<compare::PairReading> reading;
    };

    compare::BatchPage PairFor(FoundPage page, std::string counterpart);
    void Visit(FoundPage page, std::string counterpart, Verdict verdict, std::string reason);
    // A page whose counterpart failed but names another address: loaded
    // again with that one, before any page found later.
    bool RetryWithNamedCounterpart(const FoundPage& page, const std::string& failed,
                                   const compare::PageReading& reading);

    const site::SiteTable& m_table;
    site::PinnedPairs m_pinned;
    std::filesystem::path m_recordPath;
    Frontier m_frontier;
    struct Retry {
        FoundPage page;
        std::string counterpart;
    };
    std::deque<Retry> m_retries;
    // By the number the batch page carries.
    std::map<int, InFlight> m_inFlight;
    int m_lastNumber = 0;
    std::vector<VisitedPage> m_visited;
    // Pages handed out again with another counterpart, which count as one visit.
    std::set<std::string> m_retried;
};

} // namespace crawl
