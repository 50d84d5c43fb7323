/*
 * Decides whether the Korean and the US page on show can be compared, and words the reason when
 * they cannot. Each page is first checked on its own, and only if both pass are they checked as a
 * pair. An empty optional means go ahead; a filled one holds text for the user.
 */
#include "shell/NotCompared.h"

#include "res/Text.h"
#include "shell/StatusTexts.h"
#include "site/Url.h"

#include <vector>

namespace {

bool IsBlank(const std::u16string& source)
{
    return source.empty() || source == u"about:blank";
}

// Why this one page cannot be read, if it cannot.
std::optional<wxString> PageProblem(const PageShown& page, site::SiteRegion region, const site::SiteTable& table,
                                    bool anyPair)
{
    const wxString edition = shell::EditionText(region);
    // The order of the tests picks the message: a failure is named with its own status or cause
    // before the weaker signs below, which such a page may show as well.
    if (page.outcome.kind == site::CompletionKind::Failed)
        return wxString::Format(res::Text(res::TextId::EditionPageFailed), edition,
                                shell::FailureReasonText(page.outcome.httpStatus, page.outcome.cause));
    // Our own page without a failed navigation before it stands for a page
    // whose process ended.
    if (page.showsErrorPage)
        return wxString::Format(res::Text(res::TextId::EditionPageFailed), edition,
                                shell::FailureReasonText(0, site::LoadFailure::PageProcessEnded));
    if (IsBlank(page.source))
        return wxString::Format(res::Text(res::TextId::EditionPageNotLoaded), edition);
    // anyPair lifts only this rule and the pair check; a failed or blank page stays refused.
    if (!anyPair && !table.IsInEdition(page.source, region))
        return wxString::Format(res::Text(res::TextId::EditionPageOutsideSite), edition);
    return std::nullopt;
}

} // namespace

std::optional<wxString> NotComparedReason(const PageShown& kr, const PageShown& us, const site::SiteTable& table,
                                          bool anyPair, const site::PinnedPairs& pinned)
{
    std::vector<wxString> problems;
    // Pointers spare a copy of both pages; the Korean one comes first, so its problem leads the
    // text.
    for (const auto& [page, region] : {std::pair{&kr, site::RegionKr}, std::pair{&us, site::RegionUs}}) {
        if (auto problem = PageProblem(*page, region, table, anyPair))
            problems.push_back(std::move(*problem));
    }
    if (problems.empty())
        return anyPair ? std::nullopt : NotCounterpartsReason(kr.source, us.source, table, kr.facts, us.facts, pinned);
    // Two problems become one line: A and B read "A; B".
    wxString reason = problems.front();
    for (std::size_t i = 1; i < problems.size(); ++i)
        reason += L"; " + problems[i];
    return reason;
}

std::optional<wxString> NotCounterpartsReason(const std::u16string& krUrl, const std::u16string& usUrl,
                                              const site::SiteTable& table, const site::CounterpartFacts& krFacts,
                                              const site::CounterpartFacts& usFacts, const site::PinnedPairs& pinned)
{
    if (!site::PairSource(table, site::Utf8FromUtf16(krUrl), krFacts, site::Utf8FromUtf16(usUrl), usFacts, pinned))
        return res::Text(res::TextId::PagesNotCounterparts);
    return std::nullopt;
}
