/*
 * Reads a page's extraction from JSON into a PageExtract and answers questions about it: which
 * text counts as content, which language most of it is in, and what the search for a counterpart
 * needs. FromJson and its helpers let JSON errors pass through as exceptions; ParseExtract and
 * ParseLinkStatus catch them and return the message in place of the result.
 */
#include "compare/PageExtract.h"

#include "compare/TextRules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace compare {
namespace {

using nlohmann::json;

// A key that is absent or null gives no value; a value that is not a string throws.
std::optional<std::string> OptionalString(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return it->get<std::string>();
}

std::string StringOr(const json& object, const char* key)
{
    // The default stands in only for an absent key. A null or another type under the key throws,
    // unlike in OptionalString.
    return object.value(key, std::string());
}

// Keys read with at() are required and throw when absent: blocks, counts with its headings, links
// and images. The language elements and the alternates may be left out.
PageExtract FromJson(const json& page)
{
    PageExtract extract;
    extract.url = StringOr(page, "url");
    extract.title = OptionalString(page, "title");
    extract.lang = OptionalString(page, "lang");
    extract.description = OptionalString(page, "description");
    for (const json& block : page.at("blocks"))
        extract.blocks.push_back({block.at("text").get<std::string>(), StringOr(block, "path"),
                                  block.value("visible", true), block.value("code", false),
                                  block.value("doNotTranslate", false), block.value("langElement", -1)});
    if (const auto langs = page.find("langElements"); langs != page.end()) {
        for (const json& element : *langs)
            extract.langElements.push_back({StringOr(element, "lang"), StringOr(element, "path")});
    }
    const json& counts = page.at("counts");
    const json& headings = counts.at("headings");
    // Bounded by both sizes: extra levels in the JSON are ignored, and levels it lacks keep their
    // initial value.
    for (std::size_t level = 0; level < extract.headings.size() && level < headings.size(); ++level)
        extract.headings[level] = headings[level].get<int>();
    extract.paragraphs = counts.value("paragraphs", 0);
    extract.listItems = counts.value("listItems", 0);
    extract.tables = counts.value("tables", 0);
    extract.formFields = counts.value("formFields", 0);
    for (const json& link : page.at("links"))
        extract.links.push_back({link.at("href").get<std::string>(), StringOr(link, "path"), StringOr(link, "hreflang"),
                                 StringOr(link, "lang"), StringOr(link, "text")});
    if (const auto alternates = page.find("alternates"); alternates != page.end()) {
        for (const json& alternate : *alternates)
            extract.alternates.push_back({StringOr(alternate, "hreflang"), StringOr(alternate, "href")});
    }
    for (const json& image : page.at("images"))
        extract.images.push_back({StringOr(image, "src"), StringOr(image, "path"), image.value("failed", false)});
    return extract;
}

} // namespace

site::CounterpartFacts CounterpartFactsOf(const PageExtract& page)
{
    site::CounterpartFacts facts{page.alternates, {}};
    for (const Link& link : page.links)
        facts.links.push_back({link.href, link.hreflang, link.lang, link.text});
    return facts;
}

// The one test of which text is judged. The comparison of texts and EffectiveLang share it, so a
// change here shifts both.
bool IsCheckedText(const TextBlock& block)
{
    return block.visible && !block.code && !block.doNotTranslate;
}

// Finds the language that covers the most letters of the checked text, which need not be the one
// the page declares for itself.
LangElement EffectiveLang(const PageExtract& page)
{
    // Letters by element; the last entry for text with no lang above it.
    std::vector<int> letters(page.langElements.size() + 1, 0);
    for (const TextBlock& block : page.blocks) {
        if (!IsCheckedText(block))
            continue;
        // std::cmp_less compares the signed index with the unsigned size without converting a
        // negative one. An index of -1 or past the end is counted in the extra last slot.
        const bool known = block.langElement >= 0 && std::cmp_less(block.langElement, page.langElements.size());
        letters[known ? static_cast<std::size_t>(block.langElement) : page.langElements.size()] += CountLetters(
            block.text);
    }
    // The first of equal maxima is returned, so the earlier element wins a tie. With two elements
    // and letters of 10, 40 and 5, index 1 is chosen.
    const auto most = std::ranges::max_element(letters, std::less<>{});
    const std::size_t index = static_cast<std::size_t>(most - letters.begin());
    // The page's own language, without a path, is used when there are no letters at all or when
    // most of them lie under no language element.
    if (*most == 0 || index == page.langElements.size())
        return {page.lang.value_or(""), {}};
    return page.langElements[index];
}

std::variant<PageExtract, std::string> ParseExtract(std::string_view text)
{
    try {
        return FromJson(json::parse(text));
    } catch (const json::exception& error) {
        // Covers malformed text as well as absent keys and wrong types, since the library derives
        // all of these errors from json::exception.
        return std::string(error.what());
    }
}

std::variant<std::map<std::string, int>, std::string> ParseLinkStatus(std::string_view text)
{
    try {
        // Expects an object of addresses with whole numbers; one value of another type, such as a
        // string, fails the entire text.
        return json::parse(text).get<std::map<std::string, int>>();
    } catch (const json::exception& error) {
        return std::string(error.what());
    }
}

} // namespace compare
