/*
 * Fills values into embedded scripts as JSON literals, and unwraps the JSON string in which a
 * script's answer arrives.
 */
#include "browser/EmbeddedScripts.h"

#include "res/EmbeddedFiles.h"

std::string ScriptWith(std::string_view name, const std::vector<std::pair<std::string, nlohmann::json>>& values)
{
    std::string script(res::EmbeddedText(name));
    for (const auto& [placeholder, value] : values) {
        // Only the last occurrence is replaced; a placeholder that is not found is skipped.
        const std::size_t at = script.rfind(placeholder);
        if (at != std::string::npos)
            script.replace(at, placeholder.size(), value.dump());
    }
    return script;
}

std::optional<std::string> ScriptText(const std::optional<std::string>& json)
{
    if (!json)
        return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which is_string rejects.
    const auto value = nlohmann::json::parse(*json, nullptr, false);
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}
