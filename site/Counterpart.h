// Which page of the other edition is the counterpart of a page: the same
// page often has another address per language (news numbered per region,
// translated names, a home that redirects by language), and the site says
// so in the page. Addresses here are UTF-8, as pages give them.
#pragma once

#include "site/SiteTable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace site {

// Where a counterpart came from, most trusted first.
enum class CounterpartSource {
    Pinned,    // the user pinned the two pages as a pair
    Alternate, // the page's rel="alternate" hreflang link, in its head or its Link header
    Switcher,  // the page's language switcher
    RootSwap,  // the edition's root swapped for the other's
};

// A rel="alternate" link of a page; `href` absolute.
struct PageAlternate {
    std::string hreflang;
    std::string href;
    friend bool operator==(const PageAlternate&, const PageAlternate&) = default;
};

// A link of a page that may be its language switcher: its absolute `href`,
// its hreflang and lang attributes and its text.
struct PageLinkFact {
    std::string href;
    std::string hreflang;
    std::string lang;
    std::string text;
    friend bool operator==(const PageLinkFact&, const PageLinkFact&) = default;
};

// What a page says of its counterparts, read as it is shown.
struct CounterpartFacts {
    std::vector<PageAlternate> alternates;
    std::vector<PageLinkFact> links;
    friend bool operator==(const CounterpartFacts&, const CounterpartFacts&) = default;
};

struct Counterpart {
    std::string url;
    CounterpartSource source = CounterpartSource::RootSwap;
    friend bool operator==(const Counterpart&, const Counterpart&) = default;
};

struct PinnedPair {
    std::string kr;
    std::string us;
    friend bool operator==(const PinnedPair&, const PinnedPair&) = default;
};

// The pairs the user pinned: a Korean page and a US page that are each
// other's counterpart whatever the pages say. A page is in one pair at most;
// pages are compared without their fragments.
class PinnedPairs {
public:
    // In place of any pair either page was in.
    void Pin(std::string_view krUrl, std::string_view usUrl);
    // Forgets the pair `url` is in; false when it is in none.
    bool Forget(std::string_view url);
    // The page pinned to `url`, a page of `edition`.
    std::optional<std::string> CounterpartOf(std::string_view url, SiteRegion edition) const;
    // The pinned pair of exactly these two pages, either order.
    bool IsPinned(std::string_view url, std::string_view other) const;
    const std::vector<PinnedPair>& Pairs() const { return m_pairs; }

private:
    std::vector<PinnedPair> m_pairs;
};

// The rel="alternate" links with an hreflang of an HTTP Link header (the
// header's lines joined with commas), their addresses made absolute against
// `pageUrl`; anything else in the header is passed over.
std::vector<PageAlternate> AlternatesFromLinkHeader(std::string_view header, std::string_view pageUrl);

// The other edition's address for the page `url` of `edition`, and where it
// came from: a pinned pair, the page's alternates for the other edition that
// lie in its site, its language switcher, the root swap, in that order.
// nullopt when `url` is not a page of `edition`.
std::optional<Counterpart> ResolveCounterpart(const SiteTable& table, std::string_view url, SiteRegion edition,
                                              const CounterpartFacts& facts, const PinnedPairs& pinned);

// How the Korean page `krUrl` and the US page `usUrl` are each other's
// counterpart: the more trusted of what either resolves to (by what it says
// in its facts, the pinned pairs or the root swap), when that is the other
// page; nullopt when neither is, or when only the root swap pairs them and
// one names another page. Fragments aside.
std::optional<CounterpartSource> PairSource(const SiteTable& table, std::string_view krUrl,
                                            const CounterpartFacts& krFacts, std::string_view usUrl,
                                            const CounterpartFacts& usFacts, const PinnedPairs& pinned);

// The name a report gives a source: "pinned", "alternate", "switcher", "root-swap".
std::string_view SourceName(CounterpartSource source);

// What is wrong with an alternate a page gives for the other edition.
enum class AlternateFault {
    OutsideSite,      // it is no page of the other edition
    DoesNotPointBack, // its page gives no alternate back to the page
    PageFailed,       // its page did not load, or answered an error
};

// "outside-site", "not-reciprocal", "page-failed".
std::string_view FaultName(AlternateFault fault);

struct AlternateFinding {
    PageAlternate alternate;
    AlternateFault fault;
    friend bool operator==(const AlternateFinding&, const AlternateFinding&) = default;
};

// A page as it was loaded: where it ended, its status (400 and up an error),
// whether it failed without an answer, and what it says of its counterparts.
struct LoadedPage {
    std::string url;
    int httpStatus = 0;
    bool failed = false;
    CounterpartFacts facts;
};

// The faults of the alternates for the other edition that the page `url` of
// `edition` gives in `facts`. The page an alternate leads to is known when it
// is `target` (the page the other view shows); an alternate to another page
// is checked only for where it points.
std::vector<AlternateFinding> CheckAlternates(const SiteTable& table, std::string_view url, SiteRegion edition,
                                              const CounterpartFacts& facts, const std::optional<LoadedPage>& target);

} // namespace site
