// The step a page's pictures are taken at, chosen from the snapshots' sizes
// before any is encoded: an ordinary pair of screens at the largest, longer
// pages never at a larger step than shorter ones, and nothing past the last.
#include "compare/PictureSteps.h"
#include "compare/ReportHtml.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using compare::FirstStepWithin;
using compare::kPagePictureBudget;
using compare::kPictureSteps;
using compare::PicturePixels;
using compare::SnapshotSize;

TEST(PictureStepsTest, PicturePixelsKeepANarrowPagesWidthAndCutALongPage)
{
    struct Case {
        SnapshotSize size;
        std::size_t pixels;
    } const cases[] = {
        {{1280, 1024}, 480u * 384u},   // scaled to the step's width
        {{400, 300}, 400u * 300u},     // narrower than the step: its own width
        {{1280, 40000}, 480u * 4000u}, // cut at the step's height
        {{0, 1024}, 0u},
        {{1280, 0}, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height));
        EXPECT_EQ(PicturePixels(c.size, kPictureSteps[0]), c.pixels);
    }
}

TEST(PictureStepsTest, StepsGrowSmallerWithTheSnapshotsAndStopAtTheLast)
{
    const std::size_t last = std::size(kPictureSteps) - 1;
    struct Case {
        const char* name;
        std::vector<SnapshotSize> snapshots;
        std::size_t step;
    } const cases[] = {
        {"an ordinary pair of screens", {{1280, 1024}, {1280, 1059}}, 0},
        {"no snapshot at all", {{0, 0}, {0, 0}}, 0},
        {"one edition not drawn", {{1280, 1024}, {0, 0}}, 0},
        {"a pair too tall for the largest", {{1280, 40000}, {1280, 40000}}, 1},
        {"more than even the smallest fits", std::vector<SnapshotSize>(40, {1280, 40000}), last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FirstStepWithin(c.snapshots, kPagePictureBudget), c.step);
    }

    std::size_t previous = 0;
    for (int height = 500; height <= 60000; height += 500) {
        const SnapshotSize pair[] = {{1280, height}, {1280, height}};
        const std::size_t step = FirstStepWithin(pair, kPagePictureBudget);
        EXPECT_GE(step, previous) << height;
        previous = step;
    }
    EXPECT_GT(previous, 0u);
}

} // namespace
