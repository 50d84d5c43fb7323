// What the user typed or pasted into the address field, read as a page to
// open: an address of either edition, a path under an edition's root, an
// address elsewhere on the web, or nothing that can be opened.
#pragma once

#include "site/SiteTable.h"

#include <string>
#include <string_view>
#include <variant>

namespace site {

// A page of `edition`, as the address its tab is sent to.
struct EditionPage {
    SiteRegion edition;
    std::u16string url;
    friend bool operator==(const EditionPage&, const EditionPage&) = default;
};

// An http or https address outside both editions.
struct OutsideAddress {
    std::u16string url;
    friend bool operator==(const OutsideAddress&, const OutsideAddress&) = default;
};

// Empty, a path outside the editions' roots, another scheme (javascript:,
// file:, data:, ...), or text with spaces.
struct NotAnAddress {
    friend bool operator==(const NotAnAddress&, const NotAnAddress&) = default;
};

using TypedAddress = std::variant<EditionPage, OutsideAddress, NotAnAddress>;

// Spaces around the text are dropped. A path ("/ko-kr/game/news/3") belongs
// to the edition whose locale it starts with; an address without a scheme
// ("kr.example.com/ko-kr/") is taken as https; an http address of an
// edition's root is that page over https, as the site is served.
TypedAddress ReadTypedAddress(const SiteTable& table, std::u16string_view typed);

} // namespace site
