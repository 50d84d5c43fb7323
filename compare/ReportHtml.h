// The report as one HTML file for a tester: a summary of the pages, least
// translated first, the site-wide findings, then each page with both
// editions' pictures, each finding's element outlined and numbered on them,
// and the findings listed in Korean. It needs no network and no script:
// styles are inline, pictures data: URIs; every page text is escaped.
#pragma once

#include "compare/Report.h"

#include <string>
#include <string_view>
#include <vector>

namespace compare {

// Bytes both pictures of one page may take together.
inline constexpr std::size_t kPagePictureBudget = 200 * 1024;

std::string ReportHtml(const std::vector<PageReport>& pages, ReportStatus status);

// `text` safe inside an element or a quoted attribute.
std::string HtmlEscaped(std::string_view text);

std::string Base64(std::string_view bytes);

} // namespace compare
