/*
 * Decides which page of the other edition corresponds to a given page. Evidence comes in as page
 * facts, partly parsed here from an HTTP Link header, and as the user's pinned pairs.
 * ResolveCounterpart tries one source after another and stops at the first that answers.
 * PairSource runs it from both pages and weighs the two answers, while CheckAlternates audits the
 * alternates a page declares. Apart from the list inside PinnedPairs nothing here keeps state, so
 * results depend on the arguments alone. Page comparisons go through SamePage, which keeps
 * fragments and letter case from splitting a pair.
 */
#include "site/Counterpart.h"

#include "site/Url.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace site {

namespace {

// Bytes outside A to Z pass unchanged, so the UTF-8 bytes of Korean text are compared exactly.
constexpr char FoldAscii(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualFoldingAscii(std::string_view a, std::string_view b) noexcept
{
    return std::ranges::equal(a, b, [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

std::string_view Trimmed(std::string_view text) noexcept
{
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kSpace);
    // Text that is all whitespace must leave here: substr with a start of npos throws, which would
    // end the program in a noexcept function.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The same page: fragments aside, ASCII letters in any case, as the site
// table compares addresses.
bool SamePage(std::string_view a, std::string_view b) noexcept
{
    return EqualFoldingAscii(WithoutFragment(a), WithoutFragment(b));
}

// Relies on there being two editions: whatever is not RegionKr maps to RegionKr.
SiteRegion OtherEdition(SiteRegion edition) noexcept
{
    return edition == RegionKr ? RegionUs : RegionKr;
}

bool IsInEdition(const SiteTable& table, std::string_view url, SiteRegion edition)
{
    // The table works on UTF-16 while addresses here are UTF-8, hence the conversion.
    return table.IsInEdition(Utf16FromUtf8(url), edition);
}

// 2 for the edition's own region tag, 1 for its bare language, 0 for any other.
int HreflangRank(std::string_view hreflang, SiteRegion edition)
{
    const std::string_view tag = Trimmed(hreflang);
    if (EqualFoldingAscii(tag, edition == RegionKr ? "ko-kr" : "en-us"))
        return 2;
    return EqualFoldingAscii(tag, edition == RegionKr ? "ko" : "en") ? 1 : 0;
}

// Whether an hreflang tag names the language of `edition`: ko, ko-KR for
// the Korean edition, en, en-US for the US one, in any case.
bool HreflangNamesEdition(std::string_view hreflang, SiteRegion edition)
{
    return HreflangRank(hreflang, edition) > 0;
}

// How a switcher's link names the edition it leads to ("한국어", "한국" and
// "영어" written as escapes: the Korean texts of the program live in its table).
constexpr std::array<std::string_view, 5> kKoreanNames = {"\uD55C\uAD6D\uC5B4", "korean", "ko", "ko-kr",
                                                          "\uD55C\uAD6D"};
constexpr std::array<std::string_view, 6> kEnglishNames = {
    "english", "english (us)", "en", "en-us", "english (united states)", "\uC601\uC5B4"};

// The whole trimmed text has to equal a known name: " English " matches, "English news" does not.
bool NamesEdition(std::string_view text, SiteRegion edition)
{
    const std::string_view name = Trimmed(text);
    const auto matches = [name](std::string_view known) { return EqualFoldingAscii(name, known); };
    return edition == RegionKr ? std::ranges::any_of(kKoreanNames, matches)
                               : std::ranges::any_of(kEnglishNames, matches);
}

std::optional<std::string> AlternateFor(const SiteTable& table, const CounterpartFacts& facts, SiteRegion other)
{
    const PageAlternate* best = nullptr;
    int bestRank = 0;
    for (const PageAlternate& alternate : facts.alternates) {
        const int rank = HreflangRank(alternate.hreflang, other);
        // The comparison is strict, so the first of equally ranked links wins. For the US edition,
        // links tagged "en", "en-US", "en-us" rank 1, 2, 2 and the second is taken. A link outside
        // the edition never raises bestRank, so it cannot shut out a weaker tag that does lie
        // inside.
        if (rank > bestRank && IsInEdition(table, alternate.href, other)) {
            best = &alternate;
            bestRank = rank;
        }
    }
    return best ? std::optional<std::string>(best->href) : std::nullopt;
}

// A link into the other edition marked as leading to its language: by its
// hreflang, then its lang, then its text.
std::optional<std::string> SwitcherFor(const SiteTable& table, const CounterpartFacts& facts, SiteRegion other)
{
    // Each call scans all links for one kind of mark. Separate passes let an hreflang mark late in
    // the page beat a mere text match near its top. The pointer returned refers into facts.links.
    const auto markedBy = [&](auto&& marks) -> const PageLinkFact* {
        const auto found = std::ranges::find_if(
            facts.links, [&](const PageLinkFact& link) { return marks(link) && IsInEdition(table, link.href, other); });
        return found == facts.links.end() ? nullptr : &*found;
    };
    const PageLinkFact* link = markedBy([&](const PageLinkFact& l) { return HreflangRank(l.hreflang, other) > 0; });
    if (!link)
        link = markedBy([&](const PageLinkFact& l) { return HreflangRank(l.lang, other) > 0; });
    if (!link)
        link = markedBy([&](const PageLinkFact& l) { return NamesEdition(l.text, other); });
    return link ? std::optional<std::string>(link->href) : std::nullopt;
}

bool HasToken(std::string_view list, std::string_view token)
{
    while (!list.empty()) {
        const std::size_t end = std::min(list.find_first_of(" \t"), list.size());
        if (EqualFoldingAscii(list.substr(0, end), token))
            return true;
        // Steps over the token and its separator; the clamp covers the last token, which has none.
        // Two separators in a row give an empty token, which does no harm.
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return false;
}

// An empty result means the address could not be made absolute here, as with "news/1" or
// "//host/x", and the caller drops the link.
std::string AbsoluteAgainst(std::string_view href, std::string_view pageUrl)
{
    if (href.find("://") != std::string_view::npos)
        return std::string(href);
    if (href.starts_with('/') && !href.starts_with("//")) {
        const std::string origin = OriginOf(pageUrl);
        // The origin's last character is cut because href brings its own slash. Without the check
        // for an empty origin the bare path would be returned as if it were absolute.
        return origin.empty() ? std::string() : origin.substr(0, origin.size() - 1) + std::string(href);
    }
    return {};
}

// One link-value of a Link header: `<uri>` and its parameters, up to the
// comma that ends it outside quotes. `header` is left after that comma.
struct LinkValue {
    // A view into the caller's header text, valid only as long as that text; the parameters are
    // copies.
    std::string_view uri;
    std::string rel;
    std::string hreflang;
};

// Each value returned moves `header` at least past its closing bracket, so a caller looping until
// nullopt comes to an end. Text before the next '<' is skipped.
std::optional<LinkValue> NextLinkValue(std::string_view& header)
{
    header = header.substr(std::min(header.find('<'), header.size()));
    const std::size_t close = header.find('>');
    if (header.empty() || close == std::string_view::npos) {
        header = {};
        return std::nullopt;
    }
    LinkValue value{.uri = header.substr(1, close - 1), .rel = {}, .hreflang = {}};
    std::size_t at = close + 1;
    while (at < header.size() && header[at] != ',') {
        // Moves on to the next ';', passing over blanks left after a parameter's value.
        if (header[at] != ';') {
            ++at;
            continue;
        }
        const std::size_t nameStart = header.find_first_not_of(" \t", at + 1);
        const std::size_t equals = header.find('=', at + 1);
        if (nameStart == std::string_view::npos || equals == std::string_view::npos)
            break;
        const std::string_view name = Trimmed(header.substr(nameStart, equals - nameStart));
        std::size_t valueStart = header.find_first_not_of(" \t", equals + 1);
        std::string parameter;
        if (valueStart != std::string_view::npos && header[valueStart] == '"') {
            // A quoted value may hold commas and semicolons without ending the link. If the
            // closing quote is missing, the value takes the rest of the header.
            const std::size_t quoteEnd = std::min(header.find('"', valueStart + 1), header.size());
            parameter = header.substr(valueStart + 1, quoteEnd - valueStart - 1);
            at = quoteEnd + 1;
        } else {
            // When nothing follows the '=', valueStart is npos; clamped to the end, it yields an
            // empty parameter where substr would otherwise throw.
            valueStart = std::min(valueStart, header.size());
            const std::size_t valueEnd = std::min(header.find_first_of(";,", valueStart), header.size());
            parameter = Trimmed(header.substr(valueStart, valueEnd - valueStart));
            // Left on the delimiter itself, so the loop sees a ';' as the next parameter and a ','
            // as the end of the link.
            at = valueEnd;
        }
        if (EqualFoldingAscii(name, "rel"))
            value.rel = std::move(parameter);
        else if (EqualFoldingAscii(name, "hreflang"))
            value.hreflang = std::move(parameter);
    }
    // After an unclosed quote `at` is already one past the end, so the start is clamped before the
    // cut.
    header = header.substr(std::min(at + 1, header.size()));
    return value;
}

} // namespace

std::vector<PageAlternate> AlternatesFromLinkHeader(std::string_view header, std::string_view pageUrl)
{
    std::vector<PageAlternate> alternates;
    while (const std::optional<LinkValue> value = NextLinkValue(header)) {
        // rel can list several tokens, as in "alternate nofollow", so it is searched by token and
        // not compared whole.
        if (!HasToken(value->rel, "alternate") || value->hreflang.empty())
            continue;
        if (std::string href = AbsoluteAgainst(Trimmed(value->uri), pageUrl); !href.empty())
            alternates.push_back({value->hreflang, std::move(href)});
    }
    return alternates;
}

void PinnedPairs::Pin(std::string_view krUrl, std::string_view usUrl)
{
    // Removing first keeps each page in one pair at most. With K1-U1 and K2-U2 stored, pinning K1
    // to U2 removes both and leaves just K1-U2.
    std::erase_if(m_pairs,
                  [&](const PinnedPair& pair) { return SamePage(pair.kr, krUrl) || SamePage(pair.us, usUrl); });
    // Stored without fragments, so FollowingEngine can append the fragment of the address it is
    // following.
    m_pairs.push_back({std::string(WithoutFragment(krUrl)), std::string(WithoutFragment(usUrl))});
}

bool PinnedPairs::Forget(std::string_view url)
{
    return std::erase_if(m_pairs,
                         [&](const PinnedPair& pair) { return SamePage(pair.kr, url) || SamePage(pair.us, url); }) != 0;
}

std::optional<std::string> PinnedPairs::CounterpartOf(std::string_view url, SiteRegion edition) const
{
    for (const PinnedPair& pair : m_pairs) {
        // Looks only at the side `edition` stands for, so a US address asked for as Korean finds
        // nothing.
        if (SamePage(edition == RegionKr ? pair.kr : pair.us, url))
            return edition == RegionKr ? pair.us : pair.kr;
    }
    return std::nullopt;
}

bool PinnedPairs::IsPinned(std::string_view url, std::string_view other) const
{
    return std::ranges::any_of(m_pairs, [&](const PinnedPair& pair) {
        return (SamePage(pair.kr, url) && SamePage(pair.us, other)) ||
               (SamePage(pair.us, url) && SamePage(pair.kr, other));
    });
}

std::optional<Counterpart> ResolveCounterpart(const SiteTable& table, std::string_view url, SiteRegion edition,
                                              const CounterpartFacts& facts, const PinnedPairs& pinned)
{
    if (!IsInEdition(table, url, edition))
        return std::nullopt;
    const SiteRegion other = OtherEdition(edition);
    // A pin is returned as stored, with no check that it lies in the other edition; alternates and
    // switcher links have to pass that check.
    if (auto pinnedUrl = pinned.CounterpartOf(url, edition))
        return Counterpart{std::move(*pinnedUrl), CounterpartSource::Pinned};
    if (auto alternate = AlternateFor(table, facts, other))
        return Counterpart{std::move(*alternate), CounterpartSource::Alternate};
    if (auto switcher = SwitcherFor(table, facts, other))
        return Counterpart{std::move(*switcher), CounterpartSource::Switcher};
    // The root swap needs no evidence, so a page that passed the first check always gets an
    // answer.
    return Counterpart{Utf8FromUtf16(table.TranslateUrl(Utf16FromUtf8(url), edition)), CounterpartSource::RootSwap};
}

std::optional<CounterpartSource> PairSource(const SiteTable& table, std::string_view krUrl,
                                            const CounterpartFacts& krFacts, std::string_view usUrl,
                                            const CounterpartFacts& usFacts, const PinnedPairs& pinned)
{
    std::optional<CounterpartSource> found;
    bool namesAnother = false;
    // Runs the same test in both directions: the Korean page should resolve to usUrl, then the US
    // page to krUrl. The tuples hold pointers to the facts to avoid copying them.
    for (const auto& [page, facts, edition, other] :
         {std::tuple{krUrl, &krFacts, RegionKr, usUrl}, std::tuple{usUrl, &usFacts, RegionUs, krUrl}}) {
        const std::optional<Counterpart> resolved = ResolveCounterpart(table, page, edition, *facts, pinned);
        if (!resolved)
            continue;
        if (!SamePage(resolved->url, other))
            namesAnother = namesAnother || resolved->source != CounterpartSource::RootSwap;
        else if (!found || resolved->source < *found)
            found = resolved->source;
    }
    // A page that names another counterpart outweighs the root swap of the other.
    if (found == CounterpartSource::RootSwap && namesAnother)
        return std::nullopt;
    return found;
}

std::string_view SourceName(CounterpartSource source)
{
    // With no default case, a compiler that checks enum switches can point out a source added
    // later without a name.
    switch (source) {
    case CounterpartSource::Pinned:
        return "pinned";
    case CounterpartSource::Alternate:
        return "alternate";
    case CounterpartSource::Switcher:
        return "switcher";
    case CounterpartSource::RootSwap:
        break;
    }
    return "root-swap";
}

std::string_view FaultName(AlternateFault fault)
{
    switch (fault) {
    case AlternateFault::OutsideSite:
        return "outside-site";
    case AlternateFault::DoesNotPointBack:
        return "not-reciprocal";
    case AlternateFault::PageFailed:
        break;
    }
    return "page-failed";
}

// Gives at most one finding per alternate, in page order; each check that reports a fault skips
// those after it.
std::vector<AlternateFinding> CheckAlternates(const SiteTable& table, std::string_view url, SiteRegion edition,
                                              const CounterpartFacts& facts, const std::optional<LoadedPage>& target)
{
    const SiteRegion other = OtherEdition(edition);
    std::vector<AlternateFinding> findings;
    for (const PageAlternate& alternate : facts.alternates) {
        // Tags for other languages, "x-default" among them, are not judged.
        if (!HreflangNamesEdition(alternate.hreflang, other))
            continue;
        if (!IsInEdition(table, alternate.href, other)) {
            findings.push_back({alternate, AlternateFault::OutsideSite});
            continue;
        }
        if (!target || !SamePage(target->url, alternate.href))
            continue;
        // Comes before the check for a link back, since the alternates of an error page say
        // nothing about the real one.
        if (target->failed || target->httpStatus >= 400) {
            findings.push_back({alternate, AlternateFault::PageFailed});
            continue;
        }
        // The link back needs both a tag for this page's edition and this page's address; for a
        // Korean page, "ko" or "ko-KR" will do.
        const bool pointsBack = std::ranges::any_of(target->facts.alternates, [&](const PageAlternate& back) {
            return HreflangNamesEdition(back.hreflang, edition) && SamePage(back.href, url);
        });
        if (!pointsBack)
            findings.push_back({alternate, AlternateFault::DoesNotPointBack});
    }
    return findings;
}

} // namespace site
