/*
 * Reports how two pages were matched and where their declared alternates disagree with that match.
 * A source other than RootSwap yields one unflagged finding, placed first, with both URLs; each
 * fault CheckAlternates returns then becomes a flagged one.
 */
#include "compare/CounterpartFindings.h"

namespace compare {

std::vector<Finding> CounterpartFindings(const site::SiteTable& table, const site::LoadedPage& kr,
                                         const site::LoadedPage& us, site::CounterpartSource source)
{
    std::vector<Finding> findings;
    if (source != site::CounterpartSource::RootSwap) {
        findings.push_back({.kind = FindingKind::Counterpart,
                            .subject = "source",
                            .problem = std::string(site::SourceName(source)),
                            .flagged = false,
                            .kr = {kr.url, {}},
                            .us = {us.url, {}}});
    }
    // The same check runs in both directions, each page's facts against the other page, with the
    // Korean page's faults listed first.
    for (const auto& [page, other, edition] :
         {std::tuple{&kr, &us, site::RegionKr}, std::tuple{&us, &kr, site::RegionUs}}) {
        for (const site::AlternateFinding& fault :
             site::CheckAlternates(table, page->url, edition, page->facts, *other)) {
            // The hreflang goes on the side of the page that declared the alternate; the other
            // side stays empty.
            const Side giver{fault.alternate.hreflang, {}};
            findings.push_back({.kind = FindingKind::Counterpart,
                                .subject = fault.alternate.href,
                                .problem = std::string(site::FaultName(fault.fault)),
                                .flagged = true,
                                .kr = edition == site::RegionKr ? giver : Side{},
                                .us = edition == site::RegionUs ? giver : Side{}});
        }
    }
    return findings;
}

} // namespace compare
