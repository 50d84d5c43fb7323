/*
 * Reads robots.txt and the sitemaps of both editions' hosts, then hands a crawl source filled from
 * them to the batch, and sums up the result at the end. Begin fills a queue that FetchNext and
 * OnFetched work off from the front, one request at a time, with m_retryTimer leading from each
 * answer to the next request. Sitemaps named by robots.txt or by an index join the back of the
 * queue, and StartPages runs once it is empty. The source's ownership then passes on, while
 * m_source still points to it for Finished.
 */
#include "shell/CrawlRun.h"

#include "compare/BatchLimits.h"
#include "compare/ReportFile.h"
#include "crawl/Sitemap.h"
#include "res/TextTable.h"
#include "site/Url.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using res::TextId;
using res::Utf8Text;

// The agent robots.txt groups name, and what the crawl's own requests say they are.
const std::string kUserAgent = "TALVERN";

std::string RootOf(const site::SiteTable& table, site::SiteRegion edition)
{
    return site::Utf8FromUtf16(edition == site::RegionKr ? table.m_strKrRootUrl : table.m_strUsRootUrl);
}

} // namespace

CCrawlRun::CCrawlRun(const site::SiteTable& table, const platform::ExtraCertificate* trusted, std::size_t maxVisits,
                     site::PinnedPairs pinned, BatchReport report, std::optional<crawl::ResumedCrawl> resumed,
                     StartBatch start)
    : m_table(table), m_trusted(trusted),
      m_ownedSource(std::make_unique<crawl::CrawlSource>(table, maxVisits, std::move(pinned),
                                                         crawl::CrawlRecordPath(report.files))),
      m_source(m_ownedSource.get()), m_recordPath(crawl::CrawlRecordPath(report.files)), m_report(std::move(report)),
      m_resumed(std::move(resumed)), m_start(std::move(start))
{
    // The timer only goes on with the front of the queue, which is the same request after a wait
    // and the next one after an answer was taken.
    m_retryTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FetchNext(); });
}

// Three results: an empty optional when there is no record, the crawl to resume when the record
// can be read, and a message for the user when a file is there but cannot be read or parsed.
std::variant<std::optional<crawl::ResumedCrawl>, std::string>
CCrawlRun::ReadEarlierRecord(const compare::ReportFiles& files)
{
    const std::filesystem::path path = crawl::CrawlRecordPath(files);
    // With an error code, exists does not throw; a path that cannot be examined counts as having
    // no record.
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::optional<crawl::ResumedCrawl>();
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::optional<crawl::CrawlRecord> record = file ? crawl::ParseCrawlRecord(text.str()) : std::nullopt;
    if (!record)
        return Utf8Text(TextId::CrawlRecordStart) + compare::Utf8Path(path) + Utf8Text(TextId::CrawlRecordNotOurs);
    return std::optional(crawl::Resume(*record));
}

// Robots files and sitemap indexes may name sitemaps on other hosts; this test limits the requests
// to the hosts of the two editions.
bool CCrawlRun::IsEditionOrigin(const std::string& origin) const
{
    for (const site::SiteRegion edition : {site::RegionKr, site::RegionUs}) {
        if (crawl::OriginOfUrl(RootOf(m_table, edition)) == origin)
            return true;
    }
    return false;
}

void CCrawlRun::Begin()
{
    // Robots first, each host's once, so that no sitemap is asked for against them.
    for (const site::SiteRegion edition : {site::RegionKr, site::RegionUs}) {
        const std::string origin = crawl::OriginOfUrl(RootOf(m_table, edition));
        const std::string robots = origin + "/robots.txt";
        if (std::none_of(m_fetches.begin(), m_fetches.end(), [&](const Fetch& fetch) { return fetch.url == robots; }))
            m_fetches.push_back({robots, Fetch::Kind::Robots});
    }
    for (const site::SiteRegion edition : {site::RegionKr, site::RegionUs}) {
        QueueSitemap(crawl::OriginOfUrl(RootOf(m_table, edition)) + "/sitemap.xml");
        // The file name is joined on directly, so the root has to end in a slash. A root at /kr/
        // gives /sitemap.xml and /kr/sitemap.xml; a root at / gives the same address twice, and
        // QueueSitemap drops the second.
        QueueSitemap(RootOf(m_table, edition) + "sitemap.xml");
    }
    FetchNext();
}

void CCrawlRun::QueueSitemap(const std::string& url)
{
    const std::string normalised = crawl::NormalisedUrl(url);
    // The insertion is tested last, so that only accepted addresses use up the limit. The set
    // keeps addresses already fetched, so kMaxSitemaps bounds the whole run, and an index that
    // names itself or its parent cannot make it go round.
    if (m_sitemapsQueued.size() >= kMaxSitemaps || !IsEditionOrigin(crawl::OriginOfUrl(normalised)) ||
        !m_sitemapsQueued.insert(normalised).second)
        return;
    // Joins the back, behind the robots.txt requests Begin queued first, so the rules of both
    // hosts are set before the first sitemap gets to the front.
    m_fetches.push_back({normalised, Fetch::Kind::Sitemap});
}

void CCrawlRun::FetchNext()
{
    // robots.txt of a sitemap's host is known before it is asked for.
    while (!m_fetches.empty() && m_fetches.front().kind == Fetch::Kind::Sitemap &&
           !m_source->Pages().Allows(m_fetches.front().url))
        m_fetches.pop_front();
    if (m_fetches.empty()) {
        StartPages();
        return;
    }
    // The request stays at the front until OnFetched takes its answer, so that a retry finds it
    // there with its count of tries.
    m_fetch = std::make_unique<platform::TextFetch>(
        m_fetches.front().url, kUserAgent, m_trusted, kFetchTimeout,
        [this](const platform::FetchedText& fetched) { OnFetched(fetched); });
}

void CCrawlRun::OnFetched(const platform::FetchedText& fetched)
{
    // A copy, as the handlers below still need the address after the entry has left the queue.
    Fetch fetch = m_fetches.front();
    // A host that asks to wait is waited for as the batch waits for it.
    if (compare::AsksToWait(fetched.httpStatus) && ++m_fetches.front().tries < compare::kMaxLoads) {
        // Only a host with tries left is waited for. The last answer goes on to the handlers even
        // if it asks to wait, so a busy host cannot hold up the crawl for good.
        const auto wait = compare::HostWait(fetched.retryAfter, std::chrono::system_clock::now());
        m_retryTimer.StartOnce(static_cast<int>(std::chrono::milliseconds(wait).count()));
        return;
    }
    m_fetches.pop_front();
    if (fetch.kind == Fetch::Kind::Robots)
        OnRobots(fetch, fetched);
    else
        OnSitemap(fetch, fetched);
    // The request's own object goes once its answer is taken, not inside its handler.
    m_retryTimer.StartOnce(1);
}

void CCrawlRun::OnRobots(const Fetch& fetch, const platform::FetchedText& fetched)
{
    const std::string origin = crawl::OriginOfUrl(fetch.url);
    // None there, or a client's error: nothing is forbidden. A server that
    // cannot say what is allowed is taken to allow nothing.
    if (fetched.httpStatus >= 200 && fetched.httpStatus < 300) {
        crawl::RobotsRules rules = crawl::RobotsRules::Parse(fetched.body);
        // The sitemaps are read out before the rules are moved into the source.
        for (const std::string& sitemap : rules.Sitemaps())
            QueueSitemap(sitemap);
        m_source->Pages().SetRobots(origin, std::move(rules));
    } else if (fetched.httpStatus >= 400 && fetched.httpStatus < 500) {
        m_source->Pages().SetRobots(origin, {});
    } else {
        // A 503 ends here, for example. Sitemaps of this host already in the queue are then
        // dropped by FetchNext, as its rules allow none of them.
        m_source->Pages().SetRobots(origin, crawl::RobotsRules::DisallowAll());
    }
}

void CCrawlRun::OnSitemap(const Fetch& fetch, const platform::FetchedText& fetched)
{
    // Begin asks for sitemaps at customary addresses without knowing that they exist, so a missing
    // one is passed over without a message.
    if (fetched.httpStatus == 404 || fetched.httpStatus == 410)
        return;
    const crawl::Sitemap sitemap = fetched.httpStatus >= 200 && fetched.httpStatus < 300
                                       ? crawl::ParseSitemap(fetched.body)
                                       : crawl::Sitemap{};
    switch (sitemap.kind) {
    case crawl::Sitemap::Kind::Pages:
        // Held back until StartPages, which adds them after the resumed state and the home pages.
        m_sitemapPages.emplace_back(fetch.url, sitemap.locations);
        break;
    case crawl::Sitemap::Kind::Index:
        for (const std::string& location : sitemap.locations)
            QueueSitemap(location);
        break;
    case crawl::Sitemap::Kind::NotASitemap:
        // An unreadable sitemap costs only its own pages: it is reported, and the queue goes on.
        std::cerr << "TALVERN: " << Utf8Text(TextId::CrawlSitemapUnreadable) << fetch.url << '\n';
        break;
    }
}

void CCrawlRun::StartPages()
{
    m_fetch.reset();
    if (m_resumed) {
        m_source->Resume(*m_resumed);
        if (!m_resumed->finished.empty()) {
            std::cerr << "TALVERN: " << Utf8Text(TextId::CrawlKeptStart) << m_resumed->finished.size()
                      << Utf8Text(TextId::CrawlKeptEnd) << '\n';
        }
        m_report.kept = crawl::KeptReports(m_report.kept, m_resumed->finished);
        m_report.keepsFailed = true;
    }
    m_source->AddHomes();
    for (const auto& [sitemap, pages] : m_sitemapPages)
        m_source->AddSitemapPages(sitemap, pages);
    // A first record is there before any page is visited. Its result is not looked at here, as
    // Finished writes the record again and reports a failure.
    m_source->WriteRecord();
    m_started = true;
    // Both members are empty after the move, so this can run only once. m_source stays usable only
    // as long as the receiver keeps the source alive.
    m_start(std::move(m_ownedSource), std::move(m_report));
}

// Gives 0 only if the record was written and no visited page failed. Pages found in one edition
// are counted and reported but do not count as failures: twelve of them and no failed page still
// give 0, while a single failed page gives 1.
int CCrawlRun::Finished() const
{
    std::size_t oneEdition = 0;
    bool anyFailed = false;
    for (const crawl::VisitedPage& page : m_source->Visited()) {
        oneEdition += page.verdict == crawl::Verdict::OneEdition ? 1 : 0;
        anyFailed = anyFailed || page.verdict == crawl::Verdict::Failed;
    }
    const bool written = m_source->WriteRecord();
    if (!written)
        std::cerr << "TALVERN: " << Utf8Text(TextId::ReportCannotBeWritten) << compare::Utf8Path(m_recordPath) << '\n';
    std::cerr << Utf8Text(TextId::CrawlOneEditionStart) << oneEdition << Utf8Text(TextId::CrawlOneEditionEnd)
              << compare::Utf8Path(m_recordPath) << '\n';
    return written && !anyFailed ? 0 : 1;
}
