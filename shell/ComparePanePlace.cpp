#include "shell/ComparePanePlace.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string>

namespace shell {

namespace {

// The numbers the pane layout writes: its state bits and dock directions.
constexpr long kStateFloating = 1 << 0;
constexpr long kStateHidden = 1 << 1;
constexpr long kDockRight = 2;
constexpr long kDockBottom = 3;

// The layout's fields by key; a backslash keeps the next character, as in a
// caption holding ';'.
std::map<std::string, std::string, std::less<>> Fields(std::string_view layout)
{
    std::map<std::string, std::string, std::less<>> fields;
    std::string field;
    const auto take = [&] {
        const auto equals = field.find('=');
        if (equals != std::string::npos)
            fields.emplace(field.substr(0, equals), field.substr(equals + 1));
        field.clear();
    };
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (layout[i] == '\\' && i + 1 < layout.size())
            field += layout[++i];
        else if (layout[i] == ';')
            take();
        else
            field += layout[i];
    }
    take();
    return fields;
}

std::optional<long> Number(const std::map<std::string, std::string, std::less<>>& fields, std::string_view key)
{
    const auto found = fields.find(key);
    if (found == fields.end())
        return std::nullopt;
    long value = 0;
    const std::string& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A saved size no smaller than the pane's minimum; the default for one never
// set (the layout writes -1). The frame's layout keeps a dock within the frame
// whatever its size, so the upper bound only keeps the number an int.
int SizeOr(std::optional<long> saved, int minimum, int fallback)
{
    if (!saved || *saved <= 0)
        return fallback;
    return static_cast<int>(std::clamp<long>(*saved, minimum, 1L << 16));
}

} // namespace

ComparePanePlace PlaceFromLayout(std::string_view layout)
{
    const auto fields = Fields(layout);
    const auto name = fields.find("name");
    const std::optional<long> state = Number(fields, "state");
    ComparePanePlace place;
    if (name == fields.end() || name->second != kComparePaneName || !state)
        return place;
    place.shown = (*state & kStateHidden) == 0;
    const std::optional<long> direction = Number(fields, "dir");
    if ((*state & kStateFloating) != 0 || (direction != kDockRight && direction != kDockBottom))
        return place;
    place.side = direction == kDockRight ? PaneSide::Right : PaneSide::Bottom;
    place.width = SizeOr(Number(fields, "bestw"), ComparePanePlace::kMinWidth, ComparePanePlace::kDefaultWidth);
    place.height = SizeOr(Number(fields, "besth"), ComparePanePlace::kMinHeight, ComparePanePlace::kDefaultHeight);
    return place;
}

} // namespace shell
