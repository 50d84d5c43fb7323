// The sizes and JPEG qualities a page's pictures are taken at, largest
// first, and the one a page's pair of snapshots is expected to fit the
// report's budget at: chosen from the snapshots' sizes, so that most pages
// are encoded once.
#pragma once

#include <cstddef>
#include <span>

namespace compare {

struct PictureStep {
    int width = 0;     // of the picture, in pixels; a narrower page keeps its own
    int maxHeight = 0; // of the picture: a longer page is cut below that
    int jpegQuality = 0;
};

inline constexpr PictureStep kPictureSteps[] = {
    {480, 4000, 70}, {400, 3200, 55}, {320, 2400, 45}, {240, 1800, 35}, {160, 1200, 30},
};

struct SnapshotSize {
    int width = 0; // in device pixels
    int height = 0;
};

// The pixels of the picture `step` makes of a snapshot of `size`.
std::size_t PicturePixels(SnapshotSize size, const PictureStep& step);

// The index of the first of kPictureSteps at which the pictures of
// `snapshots` are expected to keep within `budget` bytes together, the last
// when none is; from a rate of JPEG bytes a pixel that holds for pages of
// text and flat colour, with room to spare. A snapshot of no size counts
// for nothing.
std::size_t FirstStepWithin(std::span<const SnapshotSize> snapshots, std::size_t budget);

} // namespace compare
