/*
 * Runs the text rules of the comparison on fixed samples: folding space, removing names, deciding
 * whether a text is worth translating, and dropping a Hangul reading after a Latin name. Most
 * tests loop over a table of inputs and expected results and print the input on a mismatch, so a
 * new case is usually one more row. Many rows are near pairs, where a small change in the text
 * flips the answer.
 */
#include "compare/TextRules.h"

#include <gtest/gtest.h>

namespace {

using compare::IsTranslatable;
using compare::NormaliseText;
using compare::WithoutNames;

TEST(TextRules, NormalisingFoldsEveryKindOfSpaceAndDropsZeroWidthCharacters)
{
    // A run may mix kinds of space: a no-break space followed by a plain one still folds to one.
    // Zero-width characters leave no space behind, so a split word closes up again.
    const std::pair<std::string, std::string> cases[] = {
        {"  Join   the\tbattle\n", "Join the battle"},
        {"Join\u00A0the\u3000battle", "Join the battle"},
        {"Join\u2009the\u202Fbattle", "Join the battle"},
        {"Jo\u200Bin the bat\uFEFFtle", "Join the battle"},
        {"소식\u00A0 보기", "소식 보기"},
        {"", ""},
        {" \u00A0 ", ""},
    };
    for (const auto& [text, normalised] : cases)
        EXPECT_EQ(NormaliseText(text), normalised) << text;
}

TEST(TextRules, NamesAreRemovedAsWholeWordsOnly)
{
    const std::vector<std::string> names = {"TALVERN", "Star Forge"};
    EXPECT_EQ(WithoutNames("TALVERN", names), "");
    EXPECT_EQ(WithoutNames("Welcome to TALVERN", names), "Welcome to");
    // The two-word name matches across two spaces. Only names go, so the colon stays, and the
    // space around it is trimmed.
    EXPECT_EQ(WithoutNames("TALVERN: Star  Forge", names), ":");
    EXPECT_EQ(WithoutNames("TALVERNS and more", names), "TALVERNS and more");
    EXPECT_EQ(WithoutNames("TALVERN 소식", names), "소식");
    // A Hangul syllable directly before the name makes it part of a longer word, as the final S
    // does in TALVERNS.
    EXPECT_EQ(WithoutNames("탈TALVERN", names), "탈TALVERN");
}

struct TranslatableCase {
    const char* text;
    bool translatable;
};

TEST(TextRules, TranslatableTextIsTwoWordsOrEightLettersAndNotNeutral)
{
    // Neutral shapes win over the size rule: getPlayerName() has thirteen letters and "3 pm" two
    // words, yet neither is translatable. "Season 3" passes because a number beside a real word
    // counts as the second word.
    const TranslatableCase cases[] = {
        {"Play now", true},
        {"Download", true}, // eight letters
        {"Shop", false},    // one short word
        {"소식", false},
        {"업데이트 소식", true},
        {"캐릭터커스터마이징", true}, // nine Hangul letters
        {"12,345", false},
        {"$19.99 - 20%", false},
        {"2024-05-01 10:00", false},
        {"05/01/2024", false},
        {"1 2 3 4", false},
        {"3 pm", false},
        {"https://example.test/ko-kr/game/news", false},
        {"www.example.test/page", false},
        {"support@example.test", false},
        {"getPlayerName()", false},
        {"player_account_id", false},
        {"<div>", false},
        {"Season 3", true},
        {"Contact support@example.test", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTranslatable(c.text), c.translatable) << c.text;
}

TEST(TextRules, LanguageNeutralShapesAreNotTranslatableButProseAroundThemIs)
{
    // A shape counts only when it covers the whole text. The near misses mark the limits: Click is
    // no key, days is no unit and final is no file extension. Backspace has nine letters, so only
    // the key rule keeps it out.
    const TranslatableCase cases[] = {
        // key combinations
        {"Ctrl + Z", false},
        {"Shift + U", false},
        {"Alt + F4", false},
        {"Cmd+Shift+P", false},
        {"CTRL + ALT + DEL", false},
        {"Ctrl+C / Ctrl+V", false},
        {"Ctrl + +", false},
        {"Shift + Page Up", false},
        {"Backspace", false},
        {"Press Ctrl+Z to undo the last change", true},
        {"Undo: Ctrl + Z", true},
        {"Ctrl + Click", true},
        {"Return Home", true},
        // acronyms
        {"PNG, JPEG, BMP, GIF, TIFF", false},
        {"MP3 / MP4", false},
        {"JOIN THE BATTLE", true},
        {"PNG files only", true},
        // single letters and axis names
        {"X, Y", false},
        {"X Y Z", false},
        {"X-axis rotation", true},
        // numbers with units
        {"1920 x 1080", false},
        {"1920×1080", false},
        {"60 fps", false},
        {"16 GB", false},
        {"3.5 mm", false},
        {"2.4 GHz / 5 GHz", false},
        {"10-20 GB", false},
        {"±0.5 mm", false},
        {"100 Mbps", false},
        {"16 GB of memory", true},
        {"3 days", true},
        // file names and extensions
        {"config.json", false},
        {".png, .jpg", false},
        {"setup.exe", false},
        {"*.tar.gz", false},
        {"data/save/slot1.sav", false},
        {"Open config.json to change it", true},
        {"Screenshot.final", true},
        // names with their Hangul form
        {"Choi Ji-Hui(최지희)", false},
        {"Kim Min-su (김민수), Lee Seo-yeon (이서연)", false},
        {"Choi Ji-Hui(최지희) joins the team", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTranslatable(c.text), c.translatable) << c.text;
}

// Text that nearly has a neutral shape, as long as the shapes are looked
// for: each is read in one pass, not tried every way it could be split.
TEST(TextRules, NearMatchesOfTheNeutralShapesAreProse)
{
    // Adds copies of part while one more copy and end still fit in 200 bytes: "a.png " takes 6 and
    // "and more" 8, so 32 copies give exactly 200. An empty part would loop forever.
    const auto repeated = [](const std::string& part, const std::string& end) {
        std::string text;
        while (text.size() + part.size() + end.size() <= 200)
            text += part;
        return text + end;
    };
    for (const std::string& text :
         {repeated("Ctrl+C ", "then paste"), repeated("Ctrl + C, ", "then paste"), repeated("1 x ", "1 apples"),
          repeated("1, ", "1 apples"), repeated("PNG, ", "and more"), repeated("a.png ", "and more")})
        EXPECT_TRUE(IsTranslatable(text)) << text;
}

TEST(TextRules, AHangulFormInBracketsGoesOnlyAfterTheLatinNameItRenders)
{
    // The space before the bracket goes with it, and full-width and square brackets count too.
    // Four syllables match Namgoong Min-soo, so the length is not fixed at three.
    const std::pair<std::string, std::string> cases[] = {
        {"Choi Ji-Hui(최지희)", "Choi Ji-Hui"},
        {"Kim Min-su (김민수)", "Kim Min-su"},
        {"Art by Park Jimin（박지민） and Kim Min-su [김민수]", "Art by Park Jimin and Kim Min-su"},
        {"Namgoong Min-soo(남궁민수)", "Namgoong Min-soo"},
        {"Welcome (환영)", "Welcome (환영)"},                   // two syllables, not three
        {"Season Pass (시즌 패스)", "Season Pass (시즌 패스)"}, // no name's reading
        {"choi ji-hui(최지희)", "choi ji-hui(최지희)"},         // not written as a name
        {"Choi Ji-Hui(최지희 님)", "Choi Ji-Hui(최지희 님)"},   // more than the name
        {"Choi Ji-Hui(최지희", "Choi Ji-Hui(최지희"},
        {"(최지희)", "(최지희)"},
    };
    for (const auto& [text, without] : cases)
        EXPECT_EQ(compare::WithoutHangulFormsOfNames(text), without) << text;
}

TEST(TextRules, ScriptsAreToldApart)
{
    EXPECT_TRUE(compare::HasHangul("New 소식"));
    EXPECT_TRUE(compare::HasHangul("ㅋㅋ"));
    EXPECT_FALSE(compare::HasHangul("日本語 中文"));
    EXPECT_EQ(compare::CountLatinWords("Café crème 소식 2024"), 2);
    EXPECT_EQ(compare::CountWords("Café crème 소식 2024 -"), 4);
    // Characters are counted, not bytes: a, é and 소 are three letters in six bytes, and the digit
    // and space add nothing.
    EXPECT_EQ(compare::CountLetters("a1 é소"), 3);
    EXPECT_FALSE(compare::HasHangul("\xEA\xB0")); // cut short: no crash, no Hangul
}

} // namespace
