/*
 * Feeds CSS-style element paths to Locator and compares the shortened text with the expected one.
 * Lengths are taken with CodePoints, since the limit is in characters while std::string counts
 * bytes.
 */
#include "compare/Locator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using compare::Locator;

// Skips UTF-8 continuation bytes, whose top bits are 10, so a three-byte Hangul syllable counts as
// 1.
std::size_t CodePoints(const std::string& text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

struct LocatorCase {
    const char* name;
    std::string path;
    std::string locator;
};

TEST(Locator, TheNearestIdThenAtMostThreeStepsInAtMostAHundredCharacters)
{
    // 121 characters, too long even alone: 99 stay and the ellipsis makes 100.
    const std::string longId = "#" + std::string(120, 'i');
    const std::string longName = "custom-" + std::string(60, 'e');
    // Where steps are left out after the id, a space replaces the >, as the next step is then a
    // descendant and no longer a child.
    const LocatorCase cases[] = {
        {"an id alone", "#far", "#far"},
        {"an id and three steps", "#content > div > p:nth-of-type(4)", "#content > div > p:nth-of-type(4)"},
        {"steps between the id and the last three",
         "#content > section > div:nth-of-type(2) > ul > li:nth-of-type(3) > a", "#content ul > li:nth-of-type(3) > a"},
        {"no id: the last three steps", "html > body > div:nth-of-type(2) > main > article > p:nth-of-type(7)",
         "main > article > p:nth-of-type(7)"},
        {"no id and a short path", "html > body > p", "html > body > p"},
        {"an escaped id", "#\\31 23 > p", "#\\31 23 > p"},
        {"too long: steps go from the top first", "#content > " + longName + " > " + longName + " > p",
         "#content " + longName + " > p"},
        {"too long with one step: the id goes", longId + " > p:nth-of-type(2)", "p:nth-of-type(2)"},
        {"an id too long alone is cut", longId, longId.substr(0, 99) + "\u2026"},
        {"no element", "", ""},
    };
    for (const auto& c : cases) {
        const std::string locator = Locator(c.path);
        EXPECT_EQ(locator, c.locator) << c.name;
        EXPECT_LE(CodePoints(locator), compare::kLocatorLength) << c.name;
    }
}

TEST(Locator, TheLimitCountsCharactersNotBytes)
{
    std::string hangulId = "#";
    for (int i = 0; i < 60; ++i)
        hangulId += "본문";
    const std::string locator = Locator(hangulId);
    EXPECT_EQ(CodePoints(locator), compare::kLocatorLength);
    // The # and 98 syllables fill 99 places, so the cut falls after 49 whole pairs.
    EXPECT_TRUE(locator.ends_with("본문\u2026")) << locator;
}

} // namespace
