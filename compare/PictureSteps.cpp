#include "compare/PictureSteps.h"

#include <algorithm>
#include <cmath>

namespace compare {

namespace {

// Pages of text and flat colour come to about 0.06 bytes a pixel at quality
// 70; half as much again leaves room for pictures on the page.
double ExpectedBytesPerPixel(int jpegQuality)
{
    return 0.1 * jpegQuality / 70.0;
}

} // namespace

std::size_t PicturePixels(SnapshotSize size, const PictureStep& step)
{
    if (size.width <= 0 || size.height <= 0)
        return 0;
    const int width = std::min(step.width, size.width);
    const double scale = static_cast<double>(width) / size.width;
    const double height = std::min(static_cast<double>(step.maxHeight), std::round(size.height * scale));
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(std::max(1.0, height));
}

std::size_t FirstStepWithin(std::span<const SnapshotSize> snapshots, std::size_t budget)
{
    const std::size_t last = std::size(kPictureSteps) - 1;
    for (std::size_t i = 0; i < last; ++i) {
        double expected = 0;
        for (const SnapshotSize& size : snapshots)
            expected += PicturePixels(size, kPictureSteps[i]) * ExpectedBytesPerPixel(kPictureSteps[i].jpegQuality);
        if (expected <= static_cast<double>(budget))
            return i;
    }
    return last;
}

} // namespace compare
