#include "compare/PageExtract.h"

#include <nlohmann/json.hpp>

namespace compare {
namespace {

using nlohmann::json;

std::optional<std::string> OptionalString(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return it->get<std::string>();
}

std::string StringOr(const json& object, const char* key)
{
    return object.value(key, std::string());
}

PageExtract FromJson(const json& page)
{
    PageExtract extract;
    extract.url = StringOr(page, "url");
    extract.title = OptionalString(page, "title");
    extract.lang = OptionalString(page, "lang");
    extract.description = OptionalString(page, "description");
    for (const json& block : page.at("blocks"))
        extract.blocks.push_back({block.at("text").get<std::string>(), StringOr(block, "path"),
                                  block.value("visible", true), block.value("code", false)});
    const json& counts = page.at("counts");
    const json& headings = counts.at("headings");
    for (std::size_t level = 0; level < extract.headings.size() && level < headings.size(); ++level)
        extract.headings[level] = headings[level].get<int>();
    extract.paragraphs = counts.value("paragraphs", 0);
    extract.listItems = counts.value("listItems", 0);
    extract.tables = counts.value("tables", 0);
    extract.formFields = counts.value("formFields", 0);
    for (const json& link : page.at("links"))
        extract.links.push_back({link.at("href").get<std::string>(), StringOr(link, "path")});
    for (const json& image : page.at("images"))
        extract.images.push_back({StringOr(image, "src"), StringOr(image, "path"), image.value("failed", false)});
    return extract;
}

} // namespace

std::variant<PageExtract, std::string> ParseExtract(std::string_view text)
{
    try {
        return FromJson(json::parse(text));
    } catch (const json::exception& error) {
        return std::string(error.what());
    }
}

std::variant<std::map<std::string, int>, std::string> ParseLinkStatus(std::string_view text)
{
    try {
        return json::parse(text).get<std::map<std::string, int>>();
    } catch (const json::exception& error) {
        return std::string(error.what());
    }
}

} // namespace compare
