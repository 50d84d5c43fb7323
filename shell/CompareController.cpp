/*
 * Takes two pages from address check to published findings. Compare judges from addresses and
 * outcomes whether the pair is comparable and starts one extraction per side; OnExtracted waits
 * for both, publishes a first result and starts the link checks, and OnChecked publishes again
 * with the link statuses. Both sides' callbacks meet in the two slots, so a step goes on only once
 * each slot holds its part. Compare and ReadPage raise m_run, and a callback of Compare's carrying
 * an older number returns without touching anything.
 */
#include "shell/CompareController.h"

#include "compare/CounterpartFindings.h"
#include "res/Text.h"
#include "shell/NotCompared.h"
#include "shell/StatusTexts.h"
#include "site/SiteTable.h"
#include "site/Url.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>

namespace {

// Needs a non-null browser. Address and error-page flag are asked of the browser at this moment,
// while outcome and facts are those the caller recorded.
PageShown ShownBy(const ViewPage& page)
{
    PageShown shown{.outcome = page.outcome, .facts = page.facts};
    page.browser->get_Source(&shown.source);
    page.browser->get_IsShowingErrorPage(&shown.showsErrorPage);
    return shown;
}

bool IsAscii(const std::string& text)
{
    // The cast matters where char is signed: the byte 0xEA would be -22 there and pass as below
    // 0x80.
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

CompareController::CompareController(const site::SiteTable& table, Listener listener)
    : m_table(table), m_listener(std::move(listener))
{
}

// Keeps the slot's extractor while it is attached to the same browser, else makes a new one.
// Either way the last extract and statuses are dropped, because OnExtracted and OnChecked take a
// filled slot as that side having answered.
PageExtractor* CompareController::ExtractorFor(Slot& slot, platform::ICoreWebView2* browser)
{
    if (slot.browser.Get() != browser || !slot.extractor || !slot.extractor->IsAttached()) {
        slot.extractor.reset();
        slot.browser = platform::ComRef<platform::ICoreWebView2>(browser);
        slot.extractor = std::make_unique<PageExtractor>(browser);
    }
    slot.extract.reset();
    slot.statuses.reset();
    return slot.extractor.get();
}

void CompareController::Compare(const ViewPage& kr, const ViewPage& us, bool anyPair)
{
    // Raised before any early return, so that even a refused comparison makes the callbacks of the
    // one before it stale.
    const int run = ++m_run;
    // Must come before ShownBy, which calls into both browsers.
    if (!kr.browser || !us.browser) {
        const site::SiteRegion missing = kr.browser ? site::RegionUs : site::RegionKr;
        const wxString reason = wxString::Format(res::Text(res::TextId::NoEditionTab), shell::EditionText(missing));
        PublishNotCompared({}, {}, reason.utf8_string());
        return;
    }
    m_error.clear();
    const PageShown shown[] = {ShownBy(kr), ShownBy(us)};
    if (const auto reason = NotComparedReason(shown[0], shown[1], m_table, anyPair, Pinned())) {
        PublishNotCompared(site::Utf8FromUtf16(shown[0].source), site::Utf8FromUtf16(shown[1].source),
                           reason->utf8_string());
        return;
    }
    for (const bool korean : {true, false}) {
        Slot& slot = korean ? m_kr : m_us;
        // Copied because extraction ends in a callback, and OnExtracted and Publish still need the
        // outcome and facts then.
        slot.outcome = (korean ? kr : us).outcome;
        slot.facts = (korean ? kr : us).facts;
        ExtractorFor(slot, (korean ? kr : us).browser)->Extract([this, run, korean, anyPair](auto extract) {
            OnExtracted(run, korean, std::move(extract), anyPair);
        });
    }
}

void CompareController::OnExtracted(int run, bool korean, std::variant<compare::PageExtract, std::string> extract,
                                    bool anyPair)
{
    if (run != m_run)
        return;
    Slot& slot = korean ? m_kr : m_us;
    if (std::holds_alternative<std::string>(extract)) {
        m_error = res::Utf8Text(korean ? res::TextId::KrPageUnreadable : res::TextId::UsPageUnreadable);
        // An empty extract marks this side as answered, so the other side's callback can go on and
        // publish m_error.
        slot.extract = compare::PageExtract{};
    } else {
        slot.extract = std::move(std::get<compare::PageExtract>(extract));
    }
    if (!m_kr.extract || !m_us.extract)
        return;
    const std::string krUrl(site::WithoutFragment(m_kr.extract->url));
    const std::string usUrl(site::WithoutFragment(m_us.extract->url));
    if (m_error.empty() && !anyPair) {
        // A page may have moved on between the start of the comparison and its reading.
        if (const auto reason = NotCounterpartsReason(site::Utf16FromUtf8(krUrl), site::Utf16FromUtf8(usUrl), m_table,
                                                      m_kr.facts, m_us.facts, Pinned())) {
            PublishNotCompared(m_kr.extract->url, m_us.extract->url, reason->utf8_string());
            return;
        }
    }
    // Findings go out before the link checks, which may take long or be held back by the gate. An
    // unreadable page gets only this one result.
    Publish(false);
    if (m_error.empty())
        StartLinkChecks(run);
}

// Each target goes to the browser whose page has its origin, so that every
// request is a same-origin one of that page's own session; only targets on
// the site's two hosts are checked.
void CompareController::StartLinkChecks(int run)
{
    const std::string origins[2] = {site::OriginOf(m_kr.extract->url), site::OriginOf(m_us.extract->url)};
    std::vector<std::string> targets[2];
    std::set<std::string> seen;
    for (const compare::PageExtract* page : {&*m_kr.extract, &*m_us.extract}) {
        std::size_t taken = 0;
        for (const compare::Link& link : page->links) {
            // Without its fragment, /a#top is the same target as /a and gets one request.
            const std::string target(site::WithoutFragment(link.href));
            // The cap counts targets taken, not links looked at: repeats, off-site links and
            // refused ones use none of it.
            if (taken >= kMaxChecksPerPage || !IsAscii(target) || !m_table.IsInSite(site::Utf16FromUtf8(target)) ||
                (m_mayCheck && !m_mayCheck(target)))
                continue;
            for (int side = 0; side < 2; ++side) {
                // A target linked from both pages is queued once and counts towards the Korean
                // page's cap, as that page is walked first.
                if (!origins[side].empty() && site::OriginOf(target) == origins[side] && seen.insert(target).second) {
                    targets[side].push_back(target);
                    ++taken;
                }
            }
        }
    }
    m_reused.clear();
    if (m_known) {
        for (std::vector<std::string>& side : targets) {
            // Known targets leave after the cap was applied: of 100 taken with 90 known, 10 are
            // requested and no further links move up. Their statuses wait in m_reused for
            // OnChecked.
            std::erase_if(side, [this](const std::string& target) {
                const auto known = m_known->find(target);
                if (known == m_known->end())
                    return false;
                m_reused.insert(*known);
                return true;
            });
        }
    }
    for (const bool korean : {true, false}) {
        const int side = korean ? 0 : 1;
        // The gate may call this much later, hence the copied targets and the renewed run test. It
        // holds a plain this, so it must not be called once the controller is gone.
        const auto start = [this, run, korean, targets = targets[side]](int workers) {
            if (run != m_run)
                return;
            (korean ? m_kr : m_us)
                .extractor->CheckLinks(
                    targets, [this, run, korean](auto statuses) { OnChecked(run, korean, std::move(statuses)); },
                    workers);
        };
        // A side without targets bypasses the gate but is still started, since OnChecked needs
        // statuses from both sides.
        if (m_linkCheckGate && !targets[side].empty())
            m_linkCheckGate(origins[side], targets[side].size(), start);
        else
            start(PageExtractor::kLinkCheckWorkers);
    }
}

void CompareController::OnChecked(int run, bool korean, std::map<std::string, int> statuses)
{
    if (run != m_run)
        return;
    (korean ? m_kr : m_us).statuses = std::move(statuses);
    if (!m_kr.statuses || !m_us.statuses)
        return;
    std::map<std::string, int> all = *m_kr.statuses;
    all.insert(m_us.statuses->begin(), m_us.statuses->end());
    if (m_known) {
        // A failed request, a timeout or a busy or failing server may answer
        // otherwise the next time.
        for (const auto& [target, status] : all) {
            // A 404 is remembered and spares later comparisons the request; a 503 or a 0 is asked
            // again.
            if (status != 0 && status != 408 && status != 429 && status < 500)
                m_known->insert({target, status});
        }
    }
    // Added after the loop above, which therefore stores only what this run requested.
    all.insert(m_reused.begin(), m_reused.end());
    // Both pages get the merged map, as a page may link to a target that was checked through the
    // other page's browser.
    m_kr.extract->linkStatus = all;
    m_us.extract->linkStatus = std::move(all);
    Publish(true);
}

// The set is read through the pointer at each call, so it must outlive its use here; the static
// empty set gives the reference something to refer to when none was given.
const site::PinnedPairs& CompareController::Pinned() const
{
    static const site::PinnedPairs none;
    return m_pinned ? *m_pinned : none;
}

// Needs slot.extract to be filled. The URL is the one read from the page, not the one the browser
// reported at the start.
site::LoadedPage CompareController::LoadedPageOf(const Slot& slot)
{
    return {.url = slot.extract->url,
            .httpStatus = slot.outcome.httpStatus,
            .failed = slot.outcome.kind == site::CompletionKind::Failed,
            .facts = slot.facts};
}

// Rebuilds the whole result from the two extracts, which must both be filled, so it can run again
// whenever statuses or options change.
void CompareController::Publish(bool linksChecked)
{
    m_current = {m_kr.extract->url,
                 m_us.extract->url,
                 m_error,
                 {},
                 linksChecked,
                 compare::CounterpartFactsOf(*m_kr.extract),
                 compare::CounterpartFactsOf(*m_us.extract)};
    if (!m_error.empty()) {
        m_listener(m_current);
        return;
    }
    m_current.findings = compare::ComparePages(*m_kr.extract, *m_us.extract, m_table, m_options);
    // Computed before the counterpart findings are appended, so those have no part in the share.
    m_current.share = compare::UntranslatedShare(*m_kr.extract, m_current.findings);
    const site::LoadedPage pages[] = {LoadedPageOf(m_kr), LoadedPageOf(m_us)};
    const std::optional<site::CounterpartSource> source = site::PairSource(m_table, pages[0].url, pages[0].facts,
                                                                           pages[1].url, pages[1].facts, Pinned());
    // Pages compared as any pair are no counterparts at all.
    if (source) {
        std::ranges::move(compare::CounterpartFindings(m_table, pages[0], pages[1], *source),
                          std::back_inserter(m_current.findings));
    }
    m_listener(m_current);
}

// Dropping the extracts keeps SetSameInBoth from publishing findings for a pair that was refused.
void CompareController::PublishNotCompared(std::string krUrl, std::string usUrl, std::string reason)
{
    m_kr.extract.reset();
    m_us.extract.reset();
    m_current = {std::move(krUrl), std::move(usUrl), std::move(reason), {}, false, {}, {}};
    m_listener(m_current);
}

// Ends a comparison under way, since it clears the slot that comparison is filling. The result
// goes to onExtract alone; m_current and the listener are left as they were.
void CompareController::ReadPage(platform::ICoreWebView2* browser, bool korean, PageExtractor::ExtractHandler onExtract)
{
    ++m_run;
    ExtractorFor(korean ? m_kr : m_us, browser)->Extract(std::move(onExtract));
}

void CompareController::SetSameInBoth(std::vector<std::string> names)
{
    m_options.sameInBoth = std::move(names);
    // Compares the stored extracts again without reading pages or asking links, and keeps
    // linksChecked as it was. With a comparison still being read, the new names take effect when
    // it publishes.
    if (m_kr.extract && m_us.extract && m_current.error.empty() && !m_current.krUrl.empty())
        Publish(m_current.linksChecked);
}

void CompareController::Highlight(const compare::Finding& finding)
{
    for (const auto& [slot, side] : {std::pair{&m_kr, &finding.kr}, std::pair{&m_us, &finding.us}}) {
        // An empty path passes an empty list, which removes the outline on that side.
        if (slot->extractor)
            slot->extractor->Highlight(side->path.empty() ? std::vector<std::string>{} : std::vector{side->path});
    }
}

void CompareController::ClearHighlight()
{
    for (const Slot* slot : {&m_kr, &m_us}) {
        if (slot->extractor)
            slot->extractor->Highlight({});
    }
}
