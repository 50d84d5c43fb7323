// The short name of an element in a report: the nearest element with an id,
// then at most three steps down to the element, in at most 100 characters
// ("#content > div > p:nth-of-type(4)"), from the full CSS path the
// extraction gives.
#pragma once

#include <string>
#include <string_view>

namespace compare {

inline constexpr std::size_t kLocatorSteps = 3;
inline constexpr std::size_t kLocatorLength = 100; // code points

// Still a CSS selector of the element: steps left out between the id and
// the last steps become a descendant combinator ("#content ul > li > a"),
// and a path without an id keeps only its last steps. A last step too long
// by itself is cut and ends in "…".
std::string Locator(std::string_view path);

} // namespace compare
