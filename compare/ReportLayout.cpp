/*
 * Decides the order of a report's pages and which findings are said once for the whole site.
 * LayOutReport first gathers equal findings across the compared pages, together with the size of
 * each section, and only then judges them, since the thresholds depend on totals known after the
 * last page. Its result refers to pages and findings by index, so it fits only the page list it
 * was made from, in unchanged order.
 */
#include "compare/ReportLayout.h"

#include "site/Url.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <tuple>

namespace compare {
namespace {

// What makes two findings on different pages the same one: all but where
// on its page it is.
using FindingKey = std::tuple<FindingKind, std::string, std::string, std::string, std::string>;

// Locators are left out of the key because the same text may sit at a different place on each
// page.
FindingKey KeyOf(const Finding& f)
{
    return {f.kind, f.subject, f.problem, f.kr.text, f.us.text};
}

bool IsTextFinding(const Finding& f)
{
    return f.flagged && (f.kind == FindingKind::Untranslated || f.kind == FindingKind::WrongLanguage);
}

// The problem must match as a whole, so a fact missing from one edition only does not qualify.
bool IsFactMissingFromBoth(const Finding& f)
{
    return f.flagged && f.kind == FindingKind::PageFacts && f.problem == "missing-kr,missing-us";
}

bool IsCompared(const PageReport& page)
{
    return page.error.empty();
}

// isFact picks the rule applied at the end: a fact needs every compared page, a text needs most of
// them or a whole section.
struct Candidate {
    SiteWideFinding siteWide;
    bool isFact = false;
};

// Whether the pages a text was found on hold every compared page of some
// section of at least kSiteWideMinPages pages.
bool CoversASection(const std::vector<std::size_t>& found, const std::map<std::string, std::size_t>& sectionSizes,
                    const std::vector<PageReport>& pages)
{
    std::map<std::string, std::size_t> foundBySection;
    // `found` names each page once, so these counts can be compared with the section sizes. With 4
    // compared pages in "docs", a text on 3 of them does not cover it.
    for (const std::size_t page : found)
        ++foundBySection[SectionOf(pages[page].krUrl)];
    return std::ranges::any_of(foundBySection, [&](const auto& entry) {
        // at() finds an entry, since findings are gathered only from compared pages and those were
        // counted into the same map.
        const std::size_t size = sectionSizes.at(entry.first);
        return size >= kSiteWideMinPages && entry.second == size;
    });
}

std::vector<std::size_t> LeastTranslatedFirst(const std::vector<PageReport>& pages)
{
    std::vector<std::size_t> order(pages.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto percent = [&](std::size_t page) {
        return pages[page].share ? pages[page].share->Percent() : std::nullopt;
    };
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        const auto pa = percent(a);
        const auto pb = percent(b);
        // A page with a percentage goes before one without. Two pages without compare as equal,
        // and the stable sort keeps them in report order.
        if (pa.has_value() != pb.has_value())
            return pa.has_value();
        return pa && *pa > *pb;
    });
    return order;
}

} // namespace

std::string SectionOf(std::string_view krUrl)
{
    std::string_view path = site::PathOf(krUrl);
    // The query and fragment go first, so that a "/" inside them is not taken for a segment.
    path = path.substr(0, path.find_first_of("?#"));
    if (!path.starts_with('/'))
        return {};
    // The edition's root is the locale segment: the section is the next one.
    std::size_t start = path.find('/', 1);
    if (start == std::string_view::npos)
        return {};
    ++start;
    // In "/ko-kr/docs/a" the second slash is at 6, so start is 7 and the next slash at 11 gives
    // "docs". For "/ko-kr/" nothing follows and the result is empty.
    return std::string(path.substr(start, path.find('/', start) - start));
}

ReportLayout LayOutReport(const std::vector<PageReport>& pages)
{
    ReportLayout layout;
    layout.order = LeastTranslatedFirst(pages);
    layout.inSiteWide.resize(pages.size());
    std::size_t compared = 0;
    std::map<std::string, std::size_t> sectionSizes;
    std::map<FindingKey, Candidate> candidates;
    std::vector<FindingKey> firstSeen;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // Failed pages get their row of flags too, so a row can be indexed by page and finding
        // without a check.
        layout.inSiteWide[p].assign(pages[p].findings.size(), false);
        if (!IsCompared(pages[p]))
            continue;
        ++compared;
        ++sectionSizes[SectionOf(pages[p].krUrl)];
        for (std::size_t i = 0; i < pages[p].findings.size(); ++i) {
            const Finding& f = pages[p].findings[i];
            const bool isFact = IsFactMissingFromBoth(f);
            if (!isFact && !IsTextFinding(f))
                continue;
            const FindingKey key = KeyOf(f);
            // The finding is kept from the page that adds the key; later ones only add to its
            // occurrences. firstSeen remembers the order of arrival, which the map, sorted by key,
            // would lose.
            auto [entry, added] = candidates.try_emplace(key, Candidate{{f, {}, {}}, isFact});
            if (added)
                firstSeen.push_back(key);
            SiteWideFinding& found = entry->second.siteWide;
            found.occurrences.emplace_back(p, i);
            // Pages are visited in rising order, so comparing with the last one is enough to keep
            // each page once.
            if (found.pages.empty() || found.pages.back() != p)
                found.pages.push_back(p);
        }
    }
    for (const FindingKey& key : firstSeen) {
        Candidate& candidate = candidates.at(key);
        const std::size_t count = candidate.siteWide.pages.size();
        // "Most" is strictly more than half: 5 of 9 pages pass, as 10 > 9, but 5 of 10 do not,
        // unless they cover a section.
        const bool siteWide = count >= kSiteWideMinPages &&
                              (candidate.isFact ? count == compared
                                                : 2 * count > compared ||
                                                      CoversASection(candidate.siteWide.pages, sectionSizes, pages));
        if (!siteWide)
            continue;
        for (const auto& [page, finding] : candidate.siteWide.occurrences)
            layout.inSiteWide[page][finding] = true;
        // Moved last, as the loop above still reads the occurrences.
        layout.siteWide.push_back(std::move(candidate.siteWide));
    }
    return layout;
}

// `inSiteWide` must hold one flag per finding of the page. Each finding that meets the three
// conditions adds one.
int ListedFlaggedCount(const PageReport& page, const std::vector<bool>& inSiteWide, FindingKind kind)
{
    int count = 0;
    for (std::size_t i = 0; i < page.findings.size(); ++i)
        count += page.findings[i].flagged && page.findings[i].kind == kind && !inSiteWide[i];
    return count;
}

} // namespace compare
