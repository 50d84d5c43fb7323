// Whether the two pages shown can be compared at all: a page that failed, our
// own page about a failure, a blank view or a page outside the site is never
// read, and the pane says why instead.
#pragma once

#include "site/FollowingEngine.h"
#include "site/SiteTable.h"

#include <wx/string.h>

#include <optional>
#include <string>

struct PageShown {
    std::u16string source;
    bool showsErrorPage = false;
    // How the view's last navigation that ran to its end ended.
    site::NavigationOutcome outcome;
    // What the page says of its counterparts; empty while unread.
    site::CounterpartFacts facts;
};

// Why the pair is not compared, in Korean; nothing when it can be. Pages that
// are no counterparts of each other (by what they say, the pairs the user
// pinned, or the root swap), or outside the site, are compared only when
// `anyPair` says so.
std::optional<wxString> NotComparedReason(const PageShown& kr, const PageShown& us, const site::SiteTable& table,
                                          bool anyPair, const site::PinnedPairs& pinned = {});

// The same when the pages' addresses are known only once they were read.
std::optional<wxString> NotCounterpartsReason(const std::u16string& krUrl, const std::u16string& usUrl,
                                              const site::SiteTable& table, const site::CounterpartFacts& krFacts = {},
                                              const site::CounterpartFacts& usFacts = {},
                                              const site::PinnedPairs& pinned = {});
