// Compares the pages the Korean and the US browser show: extracts both,
// finds what differs, then checks the in-site link targets of both pages and
// finds again. Each result goes to the listener; a newer comparison makes
// the results of an older one be dropped.
#pragma once

#include "browser/PageExtractor.h"
#include "compare/Findings.h"
#include "compare/UntranslatedShare.h"
#include "platform/WebView2.h"
#include "site/FollowingEngine.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace site {
class SiteTable;
}

struct ComparedPair {
    std::string krUrl;
    std::string usUrl;
    // Why the pages were not compared, in Korean; empty when they were.
    std::string error;
    std::vector<compare::Finding> findings;
    // False while the link targets are still being checked.
    bool linksChecked = false;
    // What each page says of its counterparts, its links among it; empty
    // when the pages were not read.
    site::CounterpartFacts krFacts;
    site::CounterpartFacts usFacts;
    // How much of the Korean page is untranslated; nullopt unless compared.
    std::optional<compare::TranslationShare> share;
};

// A view's browser and how its last navigation that ran to its end ended.
struct ViewPage {
    platform::ICoreWebView2* browser = nullptr;
    site::NavigationOutcome outcome;
    // What its page says of its counterparts; empty while unread.
    site::CounterpartFacts facts;
};

class CompareController {
public:
    using Listener = std::function<void(const ComparedPair& pair)>;
    // Asked before one page's link targets are checked on `origin`, with how
    // many there are; calls `start` with how many requests may run at once,
    // or never when the check is not to run.
    using LinkCheckGate =
        std::function<void(const std::string& origin, std::size_t targets, std::function<void(int workers)> start)>;

    // At most this many link targets of each page get a HEAD request.
    static constexpr std::size_t kMaxChecksPerPage = 100;

    CompareController(const site::SiteTable& table, Listener listener);

    // Compares what the two browsers show now, or says why not: a page that
    // failed, or a missing browser, is never read. Pages that are no counterparts of each other are
    // not compared, unless `anyPair` says so.
    void Compare(const ViewPage& kr, const ViewPage& us, bool anyPair = false);
    // Reads the page one browser shows, through the same extractor a
    // comparison of that side uses, for a pair that is not compared.
    void ReadPage(platform::ICoreWebView2* browser, bool korean, PageExtractor::ExtractHandler onExtract);
    void SetSameInBoth(std::vector<std::string> names);
    void SetLinkCheckGate(LinkCheckGate gate) { m_linkCheckGate = std::move(gate); }
    // Link targets `mayCheck` refuses get no request.
    void SetLinkCheckFilter(std::function<bool(const std::string& target)> mayCheck)
    {
        m_mayCheck = std::move(mayCheck);
    }
    // The pairs the user pinned count as counterparts too; none until set.
    void SetPinnedPairs(const site::PinnedPairs* pinned) { m_pinned = pinned; }
    // Link targets whose lasting status is known already, by URL: those are
    // not asked again, and what is asked and lasts is added. Shared by the
    // comparisons of a batch, whose pages link to the same navigation.
    using KnownStatuses = std::map<std::string, int>;
    void ShareKnownStatuses(std::shared_ptr<KnownStatuses> known) { m_known = std::move(known); }
    const std::vector<std::string>& SameInBoth() const { return m_options.sameInBoth; }

    // Scrolls each page to the element the finding names there and outlines
    // it until the next highlight; a page the finding names nothing in loses
    // the outline it had.
    void Highlight(const compare::Finding& finding);
    // Takes the outline of the last highlight off both pages.
    void ClearHighlight();

    // The latest result; empty URLs before the first.
    const ComparedPair& Current() const { return m_current; }

private:
    struct Slot {
        platform::ComRef<platform::ICoreWebView2> browser;
        std::unique_ptr<PageExtractor> extractor;
        std::optional<compare::PageExtract> extract;
        std::optional<std::map<std::string, int>> statuses;
        site::NavigationOutcome outcome;
        site::CounterpartFacts facts;
    };

    PageExtractor* ExtractorFor(Slot& slot, platform::ICoreWebView2* browser);
    void OnExtracted(int run, bool korean, std::variant<compare::PageExtract, std::string> extract, bool anyPair);
    void StartLinkChecks(int run);
    void OnChecked(int run, bool korean, std::map<std::string, int> statuses);
    void Publish(bool linksChecked);
    const site::PinnedPairs& Pinned() const;
    static site::LoadedPage LoadedPageOf(const Slot& slot);
    void PublishNotCompared(std::string krUrl, std::string usUrl, std::string reason);

    const site::SiteTable& m_table;
    const site::PinnedPairs* m_pinned = nullptr;
    Listener m_listener;
    LinkCheckGate m_linkCheckGate;
    std::function<bool(const std::string& target)> m_mayCheck;
    std::shared_ptr<KnownStatuses> m_known;
    // The statuses of this run's targets taken from m_known.
    KnownStatuses m_reused;
    compare::CompareOptions m_options;
    Slot m_kr;
    Slot m_us;
    int m_run = 0;
    std::string m_error;
    ComparedPair m_current;
};
