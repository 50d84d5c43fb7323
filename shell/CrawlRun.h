// A whole-site crawl before its pages are loaded: each host's robots.txt
// and the sitemaps (the host's /sitemap.xml, each edition's, and those
// robots.txt names) asked for one at a time, a host that asks to wait waited
// for, then the crawl's pages handed to the batch runner; at the end, how
// many pages were found in one edition only.
#pragma once

#include "crawl/CrawlSource.h"
#include "platform/TextFetch.h"
#include "shell/CompareBatch.h"

#include <wx/timer.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

class CCrawlRun {
public:
    using StartBatch = std::function<void(std::unique_ptr<compare::PageSource> source, BatchReport report)>;

    // robots.txt and sitemaps are given up after this long.
    static constexpr std::chrono::seconds kFetchTimeout{30};
    // At most this many sitemaps are read, indexes included.
    static constexpr std::size_t kMaxSitemaps = 50;

    // `resumed` is what an earlier run's record leaves, when resuming one.
    CCrawlRun(const site::SiteTable& table, const platform::ExtraCertificate* trusted, std::size_t maxVisits,
              site::PinnedPairs pinned, BatchReport report, std::optional<crawl::ResumedCrawl> resumed,
              StartBatch start);

    // Reads robots.txt and the sitemaps, then starts the batch.
    void Begin();
    // Whether the batch has its pages: a stop before that ends the run here.
    bool Started() const { return m_started; }
    // Writes the record a last time and ends the output on stderr with how
    // many pages were found in one edition only. The run's status: 0 when
    // every page found loaded and the record is written, else 1; a page of
    // one edition only is a finding, not a failure.
    int Finished() const;

    // The crawl's record beside the report, and what it holds: nothing when
    // there is none yet, or the message that refuses to resume from it.
    static std::variant<std::optional<crawl::ResumedCrawl>, std::string>
    ReadEarlierRecord(const compare::ReportFiles& files);

private:
    struct Fetch {
        std::string url;
        enum class Kind { Robots, Sitemap } kind;
        int tries = 0;
    };

    void FetchNext();
    // Takes the answer to the first fetch waiting; the next one starts from the loop.
    void OnFetched(const platform::FetchedText& fetched);
    void OnRobots(const Fetch& fetch, const platform::FetchedText& fetched);
    void OnSitemap(const Fetch& fetch, const platform::FetchedText& fetched);
    void QueueSitemap(const std::string& url);
    bool IsEditionOrigin(const std::string& origin) const;
    void StartPages();

    const site::SiteTable& m_table;
    const platform::ExtraCertificate* m_trusted;
    std::unique_ptr<crawl::CrawlSource> m_ownedSource;
    // The runner owns the source once the batch starts; it outlives this run's end.
    crawl::CrawlSource* m_source;
    std::filesystem::path m_recordPath;
    BatchReport m_report;
    std::optional<crawl::ResumedCrawl> m_resumed;
    StartBatch m_start;

    std::deque<Fetch> m_fetches;
    std::set<std::string> m_sitemapsQueued;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_sitemapPages;
    std::unique_ptr<platform::TextFetch> m_fetch;
    wxTimer m_retryTimer;
    bool m_started = false;
};
