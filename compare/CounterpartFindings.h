// The comparison's findings about how the two pages are each other's
// counterpart: how they were paired, and the alternates either page gives
// for the other edition that point outside the site, do not point back, or
// lead to a page that failed.
#pragma once

#include "compare/Findings.h"
#include "site/Counterpart.h"

#include <vector>

namespace compare {

// The pair's row when it is not the root swap that pairs them (problem: the
// source's name, never flagged), and one flagged row per faulty alternate,
// `subject` its address and the giving page's side its hreflang.
std::vector<Finding> CounterpartFindings(const site::SiteTable& table, const site::LoadedPage& kr,
                                         const site::LoadedPage& us, site::CounterpartSource source);

} // namespace compare
