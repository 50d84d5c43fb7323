/*
 * Feeds a batch run with pairs of addresses, one from each edition, and turns each result into new
 * links to visit, a retry or a finished visit. A pair leaves through Next, its reading arrives in
 * Read, and Completed judges it; the number given to the pair ties the three together. Pages that
 * Next finds without an allowed counterpart are finished on the spot, with no load. The frontier
 * decides what is new and within the bound, while retries bypass its queue because their visit is
 * already counted. Earlier results and robots rules must be in place before pages are added.
 */
#include "crawl/CrawlSource.h"

#include "res/TextTable.h"
#include "site/Url.h"

namespace crawl {

// The table is kept by reference, here and in the frontier, so it must outlive this object.
CrawlSource::CrawlSource(const site::SiteTable& table, std::size_t maxVisits, site::PinnedPairs pinned,
                         std::filesystem::path record)
    : m_table(table), m_pinned(std::move(pinned)), m_recordPath(std::move(record)), m_frontier(table, maxVisits)
{
}

// Replaces the list of visits instead of adding to it, so it belongs before the first call of
// Next.
void CrawlSource::Resume(const ResumedCrawl& resumed)
{
    m_visited = resumed.finished;
    crawl::Restore(m_frontier, resumed);
}

void CrawlSource::AddHomes()
{
    for (const site::SiteRegion edition : {site::RegionKr, site::RegionUs})
        m_frontier.Add(site::Utf8FromUtf16(m_table.HomeUrlFor(edition)), {FoundBy::Home, ""});
}

void CrawlSource::AddSitemapPages(const std::string& sitemapUrl, const std::vector<std::string>& pages)
{
    for (const std::string& page : pages)
        m_frontier.Add(page, {FoundBy::Sitemap, sitemapUrl});
}

compare::BatchPage CrawlSource::PairFor(FoundPage page, std::string counterpart)
{
    // Numbers start at 1 and are not reused. The pair is first filled as if the page were Korean;
    // for a US page U with counterpart K it reads U, K and the swap makes it K, U.
    compare::BatchPage pair{++m_lastNumber, page.url, counterpart};
    if (page.edition == site::RegionUs)
        std::swap(pair.krUrl, pair.usUrl);
    // Comes after the pair has copied both addresses, since the page and its counterpart are moved
    // away here.
    m_inFlight[pair.line] = {std::move(page), std::move(counterpart), std::nullopt};
    return pair;
}

void CrawlSource::Visit(FoundPage page, std::string counterpart, Verdict verdict, std::string reason)
{
    m_visited.push_back({std::move(page), std::move(counterpart), verdict, std::move(reason)});
}

std::optional<compare::BatchPage> CrawlSource::Next()
{
    // Retries go first and skip the frontier, so that they neither wait behind the queue nor use
    // up another visit of the bound.
    if (!m_retries.empty()) {
        Retry retry = std::move(m_retries.front());
        m_retries.pop_front();
        return PairFor(std::move(retry.page), std::move(retry.counterpart));
    }
    while (std::optional<FoundPage> page = m_frontier.Next()) {
        // Nothing has been loaded yet, so the counterpart is worked out with empty facts; what the
        // page itself names is only used in a retry.
        const std::optional<std::string> counterpart = CounterpartOf(m_table, *page, {}, m_pinned);
        if (counterpart && !m_frontier.Allows(*counterpart)) {
            Visit(std::move(*page), *counterpart, Verdict::Excluded,
                  res::Utf8Text(res::TextId::CrawlCounterpartExcluded));
            // No Completed call follows for a page finished here, so the record has to be written
            // now.
            WriteRecord();
            continue;
        }
        if (!counterpart) {
            Visit(std::move(*page), "", Verdict::OneEdition, res::Utf8Text(res::TextId::CrawlNoCounterpart));
            WriteRecord();
            continue;
        }
        // Keeps the counterpart from being handed out later as a page of its own, even if it is
        // already queued.
        m_frontier.MarkVisited(*counterpart);
        return PairFor(std::move(*page), *counterpart);
    }
    // Nothing to hand out now is not the end of the crawl: a pair in flight may still bring links
    // or a retry, which is what Exhausted checks.
    return std::nullopt;
}

bool CrawlSource::Exhausted() const
{
    if (!m_inFlight.empty() || !m_retries.empty())
        return false;
    // Known exceeds Visits by the pages still waiting, so equal counts mean that none is left to
    // hand out.
    return m_frontier.Known() == m_frontier.Visits();
}

std::size_t CrawlSource::KnownCount() const
{
    return m_frontier.Known();
}

// Holds the reading until Completed needs it; a number that is not in flight is ignored.
void CrawlSource::Read(const compare::BatchPage& page, const compare::PairReading& reading)
{
    if (const auto flight = m_inFlight.find(page.line); flight != m_inFlight.end())
        flight->second.reading = reading;
}

bool CrawlSource::RetryWithNamedCounterpart(const FoundPage& page, const std::string& failed,
                                            const compare::PageReading& reading)
{
    const std::optional<std::string> named = CounterpartOf(m_table, page, reading.facts, m_pinned);
    // The insert stands last because it has an effect: a page is noted as retried only when every
    // other test has passed. A second attempt for the same address then fails here, which keeps
    // two pages from sending the crawl round in circles.
    if (!named || *named == failed || !m_frontier.Allows(*named) || !m_retried.insert(page.url).second)
        return false;
    m_frontier.MarkVisited(*named);
    m_retries.push_back({page, *named});
    return true;
}

void CrawlSource::Completed(const compare::BatchPage& page, const compare::PageReport& report)
{
    const auto found = m_inFlight.find(page.line);
    if (found == m_inFlight.end())
        return;
    // Taken out of the map before anything else, so that the record written below lists the page
    // as visited or as a retry, and not as in flight too.
    InFlight flight = std::move(found->second);
    m_inFlight.erase(found);

    // A pair completed without a reading gets an empty one, so neither side counts as loaded.
    const compare::PairReading reading = flight.reading.value_or(compare::PairReading{});
    const bool korean = flight.page.edition == site::RegionKr;
    const std::optional<compare::PageReading>& foundSide = korean ? reading.kr : reading.us;
    const std::optional<compare::PageReading>& otherSide = korean ? reading.us : reading.kr;
    const auto addLinks = [this](const std::optional<compare::PageReading>& side, const std::string& from) {
        if (side && side->loaded) {
            for (const std::string& link : side->links)
                m_frontier.Add(link, {FoundBy::Link, from});
        }
    };
    // Links are taken from each side that loaded, whatever the verdict, and before the addresses
    // are moved into the visit.
    addLinks(foundSide, flight.page.url);
    addLinks(otherSide, flight.counterpart);

    const PageLoad foundLoad{foundSide && foundSide->loaded};
    const PageLoad otherLoad{otherSide && otherSide->loaded};
    switch (Judge(foundLoad, otherLoad)) {
    case PairLoads::Both:
        Visit(std::move(flight.page), std::move(flight.counterpart), Verdict::Paired, report.error);
        break;
    case PairLoads::Neither:
        Visit(std::move(flight.page), std::move(flight.counterpart), Verdict::Failed, report.error);
        break;
    case PairLoads::FoundOnly:
        if (RetryWithNamedCounterpart(flight.page, flight.counterpart, *foundSide))
            break;
        Visit(std::move(flight.page), std::move(flight.counterpart), Verdict::OneEdition, report.error);
        break;
    case PairLoads::CounterpartOnly: {
        const site::SiteRegion other = korean ? site::RegionUs : site::RegionKr;
        // The page that was found failed and its counterpart loaded, so the roles are swapped: the
        // counterpart becomes the page that exists, and the failed address is noted as where it
        // came from.
        FoundPage present{flight.counterpart, other, {FoundBy::Counterpart, flight.page.url}};
        if (RetryWithNamedCounterpart(present, flight.page.url, *otherSide))
            break;
        Visit(std::move(present), std::move(flight.page.url), Verdict::OneEdition, report.error);
        break;
    }
    }
    WriteRecord();
    WakeUp();
}

// Retries and pairs in flight are listed as queued, ahead of the frontier's pages, because they
// have no verdict yet and a resumed crawl must load them again.
CrawlRecord CrawlSource::Record() const
{
    std::vector<FoundPage> queued;
    for (const Retry& retry : m_retries)
        queued.push_back(retry.page);
    for (const auto& [number, flight] : m_inFlight)
        queued.push_back(flight.page);
    // Queued returns a copy, so moving pages out of it leaves the frontier's own queue intact.
    for (FoundPage& page : m_frontier.Queued())
        queued.push_back(std::move(page));
    return {m_visited, std::move(queued), m_frontier.Excluded()};
}

bool CrawlSource::WriteRecord() const
{
    const auto status = Exhausted() ? compare::ReportStatus::Complete : compare::ReportStatus::Partial;
    return compare::ReplaceFile(m_recordPath, CrawlRecordJson(Record(), status));
}

} // namespace crawl
