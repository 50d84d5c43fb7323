// What the extraction script reports about one page: its text blocks, the
// counts of its parts, its links and images, and the facts in its head. All
// text is UTF-8.
#pragma once

#include "site/Counterpart.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace compare {

struct TextBlock {
    std::string text;
    // CSS selector of the element holding the text: from the nearest element
    // with an id of its own, a step's :nth-of-type only where it has
    // siblings of its name.
    std::string path;
    bool visible = true;
    bool code = false;           // inside code, pre, kbd, samp or var
    bool doNotTranslate = false; // under translate="no" or its-translate="no"
    int langElement = -1;        // index in PageExtract::langElements; -1: no lang above
};

// An element whose lang or xml:lang is the nearest above some text block.
struct LangElement {
    std::string lang;
    std::string path; // empty for <html>
};

struct Link {
    std::string href; // absolute, as the page resolved it
    std::string path;
    // What may mark it as a language switcher: its hreflang and lang, and
    // its text when that is short.
    std::string hreflang;
    std::string lang;
    std::string text;
};

struct Image {
    std::string src;
    std::string path;
    bool failed = false; // finished loading without a picture
};

struct PageExtract {
    std::string url;
    std::optional<std::string> title; // nullopt: the page has no <title>
    std::optional<std::string> lang;  // of <html>
    std::vector<LangElement> langElements;
    std::optional<std::string> description;
    std::vector<TextBlock> blocks;
    std::array<int, 6> headings{}; // h1 to h6
    int paragraphs = 0;
    int listItems = 0;
    int tables = 0;
    int formFields = 0;
    std::vector<Link> links;
    // The head's rel="alternate" links with an hreflang.
    std::vector<site::PageAlternate> alternates;
    std::vector<Image> images;
    // HTTP status of checked link targets, by target; 0 when the request
    // itself failed.
    std::map<std::string, int> linkStatus;
};

// Whether the text checks read a block: shown, and neither code nor marked
// to be left as written.
bool IsCheckedText(const TextBlock& block);

// The language of a page's main text: the lang of the element that is the
// nearest lang above the most letters of visible text the comparison reads
// (code and text marked not to be translated left out), the earlier one of
// a tie; <html>'s when no element is, with an empty path.
LangElement EffectiveLang(const PageExtract& page);

// What the page says of its counterparts in the other edition.
site::CounterpartFacts CounterpartFactsOf(const PageExtract& page);

// The extraction script's JSON, or why it cannot be read.
std::variant<PageExtract, std::string> ParseExtract(std::string_view json);

// Results of the link check script: {"target": status, ...}.
std::variant<std::map<std::string, int>, std::string> ParseLinkStatus(std::string_view json);

} // namespace compare
