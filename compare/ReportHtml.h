// The report as one HTML file for a tester: a summary of the pages, least
// translated first, the site-wide findings, then each page with both
// editions' pictures, each finding's element outlined and numbered on them,
// and the findings listed in Korean. It needs no network and no script:
// styles are inline, pictures data: URIs; every page text is escaped.
#pragma once

#include "compare/Report.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace compare {

// Bytes both pictures of one page may take together.
inline constexpr std::size_t kPagePictureBudget = 200 * 1024;

// A page's pictures, by its index in the report's pages: those it holds, or
// those kept for it elsewhere while the report grows.
using PicturesOf = std::function<PagePictures(std::size_t page)>;
// Takes the report a piece at a time; false when it could not.
using HtmlSink = std::function<bool(std::string_view piece)>;

// Gives the report to `sink` in pieces, asking `picturesOf` for each page's
// pictures only as its section comes, so that no more than one page's are
// held at a time; false when `sink` refused a piece.
bool WriteReportHtml(const std::vector<PageReport>& pages, ReportStatus status, const PicturesOf& picturesOf,
                     const HtmlSink& sink);
// As above, with `layout` the LayOutReport of `pages`.
bool WriteReportHtml(const std::vector<PageReport>& pages, const ReportLayout& layout, ReportStatus status,
                     const PicturesOf& picturesOf, const HtmlSink& sink);

// The whole report at once, with the pictures the pages hold.
std::string ReportHtml(const std::vector<PageReport>& pages, ReportStatus status);

// `text` safe inside an element or a quoted attribute.
std::string HtmlEscaped(std::string_view text);

std::string Base64(std::string_view bytes);

} // namespace compare
