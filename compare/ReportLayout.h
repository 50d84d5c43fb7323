// How a report puts its pages before a reader: the least translated pages
// first, and a text found on many pages of the run said once for the whole
// site instead of on every page. Computed again from all pages each time a
// report is written.
#pragma once

#include "compare/Report.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace compare {

// A text flagged on fewer pages than this is always listed with its pages.
inline constexpr std::size_t kSiteWideMinPages = 3;

struct SiteWideFinding {
    // As found on the first of its pages.
    Finding finding;
    // Page index and finding index in that page of every occurrence, in
    // report order.
    std::vector<std::pair<std::size_t, std::size_t>> occurrences;
    // Indexes of the pages it was found on, each once, in report order.
    std::vector<std::size_t> pages;
};

struct ReportLayout {
    // Indexes of the pages: by untranslated share, the largest first; pages
    // without one (failed, without letters, read back from an older report)
    // after them; ties in report order.
    std::vector<std::size_t> order;
    std::vector<SiteWideFinding> siteWide;
    // By page and finding index: said in the site-wide section, so left out
    // of its page's list.
    std::vector<std::vector<bool>> inSiteWide;
};

// A flagged untranslated or wrong-language text is site-wide when it was
// found on kSiteWideMinPages pages or more, and either on most compared
// pages of the run or on every compared page of a section of at least that
// many pages. A page fact missing from both editions is site-wide when it is
// so on every compared page of a run of that many.
ReportLayout LayOutReport(const std::vector<PageReport>& pages);

// The flagged findings of `kind` listed with `page` itself: those not said
// in the site-wide section. `inSiteWide` is the page's row of
// ReportLayout::inSiteWide.
int ListedFlaggedCount(const PageReport& page, const std::vector<bool>& inSiteWide, FindingKind kind);

// The section a Korean page is in: the first path segment below the
// edition's root ("docs" for https://host/ko-kr/docs/a/b), empty for the
// root itself.
std::string SectionOf(std::string_view krUrl);

} // namespace compare
