// What a saved layout of the compare pane brings back: layouts as the frame's
// pane layout writes them, from this run's kind and from older runs', and
// ones that are not the pane's at all.
#include "shell/ComparePanePlace.h"

#include <gtest/gtest.h>

namespace {

using shell::ComparePanePlace;
using shell::PaneSide;

// The pane's layout with these fields; the rest as a run writes them.
std::string Layout(const std::string& state, const std::string& dir, const std::string& bestw, const std::string& besth)
{
    return "name=compare;caption=\xEB\xB9\x84\xEA\xB5\x90;state=" + state + ";dir=" + dir +
           ";layer=0;row=1;pos=0;prop=100000;bestw=" + bestw + ";besth=" + besth +
           ";minw=160;minh=120;maxw=-1;maxh=-1;floatx=971;floaty=294;floatw=700;floath=400";
}

// State bits: 2099176 is docked and shown, +2 hidden, +1 floating.
struct PlaceCase {
    const char* name;
    std::string layout;
    ComparePanePlace place;
};

TEST(ComparePanePlace, ASavedLayoutBringsBackOnlyADockedPlace)
{
    const PlaceCase cases[] = {
        {"shown at the bottom", Layout("2099176", "3", "460", "300"), {PaneSide::Bottom, true, 460, 300}},
        {"hidden on the right", Layout("2099178", "2", "575", "260"), {PaneSide::Right, false, 575, 260}},
        {"an older run's bottom pane without a width",
         Layout("2099176", "3", "-1", "260"),
         {PaneSide::Bottom, true, ComparePanePlace::kDefaultWidth, 260}},
        {"sizes below the minimum",
         Layout("2099176", "2", "20", "0"),
         {PaneSide::Right, true, ComparePanePlace::kMinWidth, ComparePanePlace::kDefaultHeight}},
        {"a size past any screen", Layout("2099176", "2", "99999999999", "260"), {PaneSide::Right, true, 65536, 260}},
        {"floating, shown", Layout("2099177", "2", "575", "300"), {PaneSide::Bottom, true}},
        {"floating, hidden", Layout("2099179", "3", "575", "300"), {PaneSide::Bottom, false}},
        {"docked left", Layout("2099176", "4", "575", "300"), {PaneSide::Bottom, true}},
        {"docked at the top", Layout("2099176", "1", "575", "300"), {PaneSide::Bottom, true}},
        {"in the centre", Layout("2099176", "5", "575", "300"), {PaneSide::Bottom, true}},
        {"no direction", Layout("2099176", "right", "575", "300"), {PaneSide::Bottom, true}},
        {"another pane's", "name=documents;state=2099176;dir=2;bestw=575", {}},
        {"no state", "name=compare;dir=2;bestw=575", {}},
        {"not a number of a state", "name=compare;state=2099176x;dir=2;bestw=575", {}},
        {"nothing saved", "", {}},
        {"not a layout", "\x01garbage;;==;", {}},
        {"a caption with an escaped separator",
         "name=compare;caption=a\\;dir=4;state=2099176;dir=2;bestw=500",
         {PaneSide::Right, true, 500, ComparePanePlace::kDefaultHeight}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ComparePanePlace place = shell::PlaceFromLayout(c.layout);
        EXPECT_EQ(place.side, c.place.side);
        EXPECT_EQ(place.shown, c.place.shown);
        EXPECT_EQ(place.width, c.place.width);
        EXPECT_EQ(place.height, c.place.height);
    }
}

} // namespace
