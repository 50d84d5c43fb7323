// Where the compare pane is docked, whether it is shown and how large it is,
// read back from the layout a run saved ([Compare] Layout: the pane's
// "key=value;..." description as the frame's pane layout writes it). Plain
// C++, so that what a saved layout may bring back is tested on its own.
#pragma once

#include <string_view>

namespace shell {

// The name the pane has in the frame's layout and in the layout it saves.
inline constexpr std::string_view kComparePaneName = "compare";

// The pane is docked along the bottom or the right edge, never floating.
enum class PaneSide { Bottom, Right };

struct ComparePanePlace {
    static constexpr int kMinWidth = 160;
    static constexpr int kMinHeight = 120;
    static constexpr int kDefaultWidth = 460;
    static constexpr int kDefaultHeight = 260;

    PaneSide side = PaneSide::Bottom;
    bool shown = false;
    // The width counts while docked right, the height while at the bottom.
    int width = kDefaultWidth;
    int height = kDefaultHeight;
};

// The place `layout` saved. A layout of another pane or none at all gives the
// default place; one that was floating or docked on an edge the pane is no
// longer offered keeps only whether it was shown, at the default place.
ComparePanePlace PlaceFromLayout(std::string_view layout);

} // namespace shell
