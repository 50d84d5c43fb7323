// The program's embedded page scripts as the views run them: filled in with
// JSON values, and their answers read back.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The embedded script `name` with each placeholder replaced by a JSON value.
std::string ScriptWith(std::string_view name, const std::vector<std::pair<std::string, nlohmann::json>>& values);

// The JSON text a script returned as a string, out of the JSON of that
// string; nothing when the script threw or returned something else.
std::optional<std::string> ScriptText(const std::optional<std::string>& json);
