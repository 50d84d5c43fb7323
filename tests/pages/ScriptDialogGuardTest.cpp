// Which of a page's script dialogs reach the user, without a display: the
// third within 10 s offers the way out, a blocked document is answered at
// once, and a new document, or a choice made for an old one, blocks nothing.
#include "browser/ScriptDialogGuard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using Verdict = ScriptDialogGuard::Verdict;

const ScriptDialogGuard::Clock::time_point kStart{};

struct BurstCase {
    const char* name;
    std::vector<std::chrono::milliseconds> askedAt;
    std::vector<Verdict> expected;
};

TEST(ScriptDialogGuard, TheThirdWithinTenSecondsOffersTheWayOut)
{
    const BurstCase cases[] = {
        {"one after another",
         {0ms, 1ms, 2ms, 3ms},
         {Verdict::Ask, Verdict::Ask, Verdict::AskOfferingBlock, Verdict::AskOfferingBlock}},
        {"the third just inside", {0ms, 5s, 10s}, {Verdict::Ask, Verdict::Ask, Verdict::AskOfferingBlock}},
        {"the third just outside", {0ms, 5s, 10001ms}, {Verdict::Ask, Verdict::Ask, Verdict::Ask}},
        {"slow, then a burst",
         {0ms, 20s, 40s, 41s, 42s},
         {Verdict::Ask, Verdict::Ask, Verdict::Ask, Verdict::Ask, Verdict::AskOfferingBlock}},
        {"a pause ends the burst",
         {0ms, 1s, 2s, 30s, 31s},
         {Verdict::Ask, Verdict::Ask, Verdict::AskOfferingBlock, Verdict::Ask, Verdict::Ask}},
    };
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptDialogGuard guard;
        std::vector<Verdict> verdicts;
        for (const auto at : c.askedAt)
            verdicts.push_back(guard.OnDialog(kStart + at, 1).verdict);
        EXPECT_EQ(verdicts, c.expected);
    }
}

TEST(ScriptDialogGuard, ABlockedDocumentIsAnsweredAtOnceUntilTheNextOne)
{
    ScriptDialogGuard guard;
    guard.OnDialog(kStart, 1);
    guard.OnDialog(kStart + 1ms, 1);
    const auto offered = guard.OnDialog(kStart + 2ms, 1);
    ASSERT_EQ(offered.verdict, Verdict::AskOfferingBlock);
    guard.Block(offered.document);
    EXPECT_EQ(guard.OnDialog(kStart + 3ms, 1).verdict, Verdict::AnswerAtOnce);
    EXPECT_EQ(guard.OnDialog(kStart + 1h, 1).verdict, Verdict::AnswerAtOnce);

    EXPECT_EQ(guard.OnDialog(kStart + 1h + 1ms, 2).verdict, Verdict::Ask);
    EXPECT_EQ(guard.OnDialog(kStart + 1h + 2ms, 2).verdict, Verdict::Ask) << "the old document's burst was kept";
}

// The user ticks the box of a dialog asked before the next page asked its
// own: the new page's dialogs still reach the user.
TEST(ScriptDialogGuard, AChoiceForAnEarlierDocumentBlocksNothing)
{
    ScriptDialogGuard guard;
    guard.OnDialog(kStart, 1);
    guard.OnDialog(kStart + 1ms, 1);
    const auto offered = guard.OnDialog(kStart + 2ms, 1);
    EXPECT_EQ(guard.OnDialog(kStart + 3ms, 2).verdict, Verdict::Ask);
    guard.Block(offered.document);
    EXPECT_EQ(guard.OnDialog(kStart + 4ms, 2).verdict, Verdict::Ask);
}

} // namespace
