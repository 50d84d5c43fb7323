/*
 * Shortens a full CSS path to a selector that fits a report. The path is split into steps, the
 * last step with an id becomes the anchor, and steps are dropped from the top until the joined
 * text fits. Lengths count code points and not bytes, so text outside ASCII is neither overcounted
 * nor cut inside a character.
 */
#include "compare/Locator.h"

#include <numeric>
#include <vector>

namespace compare {
namespace {

constexpr std::string_view kChild = " > ";

std::vector<std::string_view> Steps(std::string_view path)
{
    std::vector<std::string_view> steps;
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find(kChild, start);
        // For the last step `end` is npos; the length is then far too large, and substr limits it
        // to the rest of the path.
        steps.push_back(path.substr(start, end - start));
        if (end == std::string_view::npos)
            return steps;
        start = end + kChild.size();
    }
}

std::size_t CodePoints(std::string_view text)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so only the others are counted.
    return std::accumulate(text.begin(), text.end(), std::size_t{0},
                           [](std::size_t n, char c) { return n + ((static_cast<unsigned char>(c) & 0xC0) != 0x80); });
}

// The first `count` code points of `text`.
std::string_view Prefix(std::string_view text, std::size_t count)
{
    std::size_t pos = 0;
    for (std::size_t seen = 0; pos < text.size(); ++pos) {
        // `seen` advances only at the first byte of a character, and the loop stops at the one
        // after the last wanted, so a character of several bytes stays whole.
        if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80 && seen++ == count)
            break;
    }
    return text.substr(0, pos);
}

// The first step follows the anchor by " > " when nothing was left out between them, otherwise by
// a space. Without an anchor nothing precedes the first step.
std::string Joined(std::string_view anchor, const std::vector<std::string_view>& tail, bool contiguous)
{
    std::string locator(anchor);
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (!locator.empty())
            locator += i == 0 && !contiguous ? std::string_view(" ") : kChild;
        locator += tail[i];
    }
    return locator;
}

} // namespace

std::string Locator(std::string_view path)
{
    if (path.empty())
        return {};
    std::vector<std::string_view> steps = Steps(path);
    std::string_view anchor;
    // Searched from the end, so the id nearest to the element wins. The steps up to and including
    // it are erased; if the element itself has the id, none remain.
    for (std::size_t i = steps.size(); i-- > 0;) {
        if (steps[i].starts_with('#')) {
            anchor = steps[i];
            steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
        }
    }
    // Steps go from the top, then the id, while the whole is too long.
    std::size_t dropped = steps.size() > kLocatorSteps ? steps.size() - kLocatorSteps : 0;
    const auto locator = [&] {
        const std::vector<std::string_view> tail(steps.begin() + static_cast<std::ptrdiff_t>(dropped), steps.end());
        return Joined(anchor, tail, dropped == 0);
    };
    // The last step is never dropped, since it names the element itself.
    while (CodePoints(locator()) > kLocatorLength && dropped + 1 < steps.size())
        ++dropped;
    // The id is given up only when a step remains to name the element; an overlong id standing
    // alone is cut below instead.
    if (CodePoints(locator()) > kLocatorLength && !steps.empty())
        anchor = {};
    std::string result = locator();
    if (CodePoints(result) > kLocatorLength)
        result = std::string(Prefix(result, kLocatorLength - 1)) + "\u2026";
    return result;
}

} // namespace compare
