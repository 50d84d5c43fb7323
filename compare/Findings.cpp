/*
 * Compares the extractions of a Korean and a US page and lists what differs, along with the
 * agreeing rows of structure and page facts. ComparePages sets up a Context of references and runs
 * one step after another, each appending to the same list, so the order of the calls is the order
 * of the findings. AddUntranslated has to run before AddWrongLanguage, which takes the texts it
 * reported. Findings of the kind Counterpart are not made here.
 */
#include "compare/Findings.h"

#include "compare/TextRules.h"
#include "site/SiteTable.h"
#include "site/Url.h"

#include <algorithm>
#include <functional>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace compare {
namespace {

// Link targets compare as URLs do: without their fragment, A-Z folded.
std::string TargetKey(std::string_view url)
{
    // The fold covers the whole address, path and query included, so "/News#top" and "/news" get
    // the same key. Bytes outside A-Z, such as those of UTF-8 letters, stay as they are.
    std::string key(site::WithoutFragment(url));
    std::ranges::transform(key, key.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return key;
}

// Holds references only, so it must not outlive the arguments of ComparePages or its list of
// findings, which `out` refers to.
struct Context {
    const PageExtract& kr;
    const PageExtract& us;
    const site::SiteTable& table;
    const CompareOptions& options;
    std::vector<Finding>& out;
};

// Reports Korean blocks whose normalised text also stands on the US page, and returns those texts
// so that the next step can leave them out.
std::unordered_set<std::string> AddUntranslated(const Context& c)
{
    std::unordered_map<std::string, const TextBlock*> usByText;
    for (const TextBlock& block : c.us.blocks) {
        // try_emplace keeps the first US block with a text, so the finding points to the earliest
        // one. The pointers stay valid because the extraction is not changed meanwhile.
        if (IsCheckedText(block))
            usByText.try_emplace(NormaliseText(block.text), &block);
    }
    std::unordered_set<std::string> reported;
    for (const TextBlock& block : c.kr.blocks) {
        if (!IsCheckedText(block))
            continue;
        std::string text = NormaliseText(block.text);
        const auto match = usByText.find(text);
        // A text is passed over when the US page lacks it, when it was reported before, or when
        // nothing translatable is left without the shared names. A text that stands three times on
        // the Korean page therefore gives one finding, with the path of its first block.
        if (match == usByText.end() || reported.contains(text) ||
            !IsTranslatable(WithoutNames(text, c.options.sameInBoth)))
            continue;
        c.out.push_back(
            {FindingKind::Untranslated, {}, "same-text", true, {text, block.path}, {text, match->second->path}});
        // The finding above copies the text into both sides, so the move may only come after it.
        reported.insert(std::move(text));
    }
    return reported;
}

void AddWrongLanguage(const Context& c, const std::unordered_set<std::string>& untranslated)
{
    for (const TextBlock& block : c.kr.blocks) {
        if (!IsCheckedText(block))
            continue;
        const std::string text = NormaliseText(block.text);
        const std::string rest = WithoutNames(text, c.options.sameInBoth);
        // The rest after removing shared names is judged, but the finding shows the full text. Two
        // Latin words are let pass and three are reported, unless the rest is language-neutral or
        // the text is already listed as untranslated.
        if (!untranslated.contains(text) && !HasHangul(rest) && CountLatinWords(rest) >= 3 && !IsLanguageNeutral(rest))
            c.out.push_back({FindingKind::WrongLanguage, {}, "latin-on-kr", true, {text, block.path}, {}});
    }
    for (const TextBlock& block : c.us.blocks) {
        if (!IsCheckedText(block))
            continue;
        const std::string text = NormaliseText(block.text);
        // Any Hangul left after the names and their Hangul forms are removed is enough here; there
        // is no word threshold as on the Korean side. The untranslated texts are not consulted, so
        // Korean text standing on both pages can be listed under both kinds.
        if (HasHangul(WithoutHangulFormsOfNames(WithoutNames(text, c.options.sameInBoth))))
            c.out.push_back({FindingKind::WrongLanguage, {}, "hangul-on-us", true, {}, {text, block.path}});
    }
}

void AddStructure(const Context& c)
{
    // Adds a row whether or not the counts agree; only the flag and the problem word differ. The
    // counts travel as text in the two sides, without a path, since no single element is meant.
    const auto row = [&](std::string name, int kr, int us) {
        c.out.push_back({FindingKind::Structure,
                         std::move(name),
                         kr == us ? "count-same" : "count-differs",
                         kr != us,
                         {std::to_string(kr), {}},
                         {std::to_string(us), {}}});
    };
    // The array starts at 0 for h1, hence the 1 added to the name.
    for (std::size_t level = 0; level < c.kr.headings.size(); ++level)
        row("h" + std::to_string(level + 1), c.kr.headings[level], c.us.headings[level]);
    row("p", c.kr.paragraphs, c.us.paragraphs);
    row("li", c.kr.listItems, c.us.listItems);
    row("a", static_cast<int>(c.kr.links.size()), static_cast<int>(c.us.links.size()));
    row("img", static_cast<int>(c.kr.images.size()), static_cast<int>(c.us.images.size()));
    row("table", c.kr.tables, c.us.tables);
    row("form-field", c.kr.formFields, c.us.formFields);
}

// Looks for links of `from` whose translated address is not linked on `to`. `region` is the
// edition of `from`: it goes to the translation and decides which side of the finding has the
// link.
void AddMissingCounterparts(const Context& c, const PageExtract& from, const PageExtract& to, std::int32_t region)
{
    std::unordered_set<std::string> targets;
    for (const Link& link : to.links)
        targets.insert(TargetKey(link.href));
    std::set<std::string> reported;
    for (const Link& link : from.links) {
        const std::u16string href = site::Utf16FromUtf8(site::WithoutFragment(link.href));
        if (!c.table.IsInSite(href))
            continue;
        const std::string translated = site::Utf8FromUtf16(c.table.TranslateUrl(href, region));
        // The order of the tests matters: the link is entered in `reported` only once its
        // counterpart is known to be missing, and a failed insert means that the same target was
        // listed already.
        if (targets.contains(TargetKey(translated)) || !reported.insert(TargetKey(link.href)).second)
            continue;
        const Side here{link.href, link.path};
        // The path stays empty on purpose: the texts for this kind tell by it which edition lacks
        // the link.
        const Side there{translated, {}};
        c.out.push_back({FindingKind::MissingCounterpart, link.href, "no-counterpart", true,
                         region == site::RegionKr ? here : there, region == site::RegionKr ? there : here});
    }
}

void AddBroken(const Context& c, const PageExtract& page, bool korean)
{
    const auto add = [&](std::string subject, std::string problem, const std::string& path) {
        // Copies the subject before it is moved into the finding on the next line.
        Side side{subject, path};
        c.out.push_back({FindingKind::Broken, std::move(subject), std::move(problem), true, korean ? side : Side{},
                         korean ? Side{} : side});
    };
    // Each failed image element gets its own finding, while links below are reported once per
    // target.
    for (const Image& image : page.images) {
        if (image.failed)
            add(image.src, "image-failed", image.path);
    }
    std::set<std::string> reported;
    for (const Link& link : page.links) {
        // The status is looked up by the address without its fragment and without folding case, so
        // the keys of linkStatus have to be written that way.
        const std::string target(site::WithoutFragment(link.href));
        const auto status = page.linkStatus.find(target);
        // A target without a status is passed over, and 1 to 399 count as reached. What remains is
        // 0, reported as "request-failed", or a code such as 404, reported as "http-404".
        if (status == page.linkStatus.end() || (status->second > 0 && status->second < 400) ||
            !reported.insert(target).second)
            continue;
        add(target, status->second == 0 ? "request-failed" : "http-" + std::to_string(status->second), link.path);
    }
}

std::string AsciiLower(std::string text)
{
    std::ranges::transform(text, text.begin(),
                           [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; });
    return text;
}

// A page fact of one edition, empty when missing, with the path of the
// element it was read from when that is not the head or <html>.
struct Fact {
    std::string value;
    std::string path;
};

// Adds one row for a fact, with its problems joined by commas in the order of the tests, or "ok".
// The two predicates are called only with a non-empty value, so a missing fact is not also called
// wrong in language. With "en" as the language of both pages, the values are equal and the Korean
// one is wrong: "equal,wrong-language-kr".
void AddFact(const Context& c, std::string name, const Fact& krFact, const Fact& usFact,
             const std::function<bool(const std::string&)>& krWrong,
             const std::function<bool(const std::string&)>& usWrong)
{
    const std::string kr = NormaliseText(krFact.value);
    const std::string us = NormaliseText(usFact.value);
    std::vector<std::string> problems;
    if (kr.empty())
        problems.emplace_back("missing-kr");
    if (us.empty())
        problems.emplace_back("missing-us");
    // Two equal values are accepted when they consist of nothing but shared names, as a title that
    // is only the game's name.
    if (!kr.empty() && !us.empty() && kr == us && !WithoutNames(kr, c.options.sameInBoth).empty())
        problems.emplace_back("equal");
    if (!kr.empty() && krWrong(kr))
        problems.emplace_back("wrong-language-kr");
    if (!us.empty() && usWrong(us))
        problems.emplace_back("wrong-language-us");
    std::string problem;
    for (const std::string& p : problems)
        problem += (problem.empty() ? "" : ",") + p;
    c.out.push_back({FindingKind::PageFacts,
                     std::move(name),
                     problems.empty() ? "ok" : problem,
                     !problems.empty(),
                     {kr, krFact.path},
                     {us, usFact.path}});
}

void AddPageFacts(const Context& c)
{
    const auto& names = c.options.sameInBoth;
    // Stricter than for text blocks: a single Latin word is enough when no Hangul is left beside
    // the names and the rest is not language-neutral.
    const auto krTextWrong = [&](const std::string& text) {
        const std::string rest = WithoutNames(text, names);
        return !HasHangul(rest) && CountLatinWords(rest) >= 1 && !IsLanguageNeutral(rest);
    };
    const auto usTextWrong = [&](const std::string& text) {
        return HasHangul(WithoutHangulFormsOfNames(WithoutNames(text, names)));
    };
    // A title that is absent and one that is empty both become "", and so count as missing.
    AddFact(c, "title", {c.kr.title.value_or(""), {}}, {c.us.title.value_or(""), {}}, krTextWrong, usTextWrong);
    const LangElement krLang = EffectiveLang(c.kr);
    const LangElement usLang = EffectiveLang(c.us);
    // Only the start of the tag is compared, in lower case, so "ko", "ko-KR" and "KO" all fit the
    // Korean page. The path names the element that the language was taken from, if it was not the
    // page's own.
    AddFact(
        c, "lang", {krLang.lang, krLang.path}, {usLang.lang, usLang.path},
        [](const std::string& lang) { return !AsciiLower(lang).starts_with("ko"); },
        [](const std::string& lang) { return !AsciiLower(lang).starts_with("en"); });
    AddFact(c, "description", {c.kr.description.value_or(""), {}}, {c.us.description.value_or(""), {}}, krTextWrong,
            usTextWrong);
}

} // namespace

// These words are compared and written as plain text, and not all follow the enumerator's name:
// MissingCounterpart is "no-counterpart", which is also that finding's problem word.
std::string_view KindName(FindingKind kind)
{
    switch (kind) {
    case FindingKind::Untranslated:
        return "untranslated";
    case FindingKind::WrongLanguage:
        return "wrong-language";
    case FindingKind::Structure:
        return "structure";
    case FindingKind::MissingCounterpart:
        return "no-counterpart";
    case FindingKind::Broken:
        return "broken";
    case FindingKind::PageFacts:
        return "page-facts";
    case FindingKind::Counterpart:
        return "counterpart";
    }
    return {};
}

std::vector<Finding> ComparePages(const PageExtract& kr, const PageExtract& us, const site::SiteTable& table,
                                  const CompareOptions& options)
{
    std::vector<Finding> findings;
    // The context refers to `findings`, so the steps below fill the list that is returned.
    const Context c{kr, us, table, options, findings};
    const auto untranslated = AddUntranslated(c);
    AddWrongLanguage(c, untranslated);
    AddStructure(c);
    // Run in both directions, because a link can be missing on either page; the Korean page's
    // links come first.
    AddMissingCounterparts(c, kr, us, site::RegionKr);
    AddMissingCounterparts(c, us, kr, site::RegionUs);
    AddBroken(c, kr, true);
    AddBroken(c, us, false);
    AddPageFacts(c);
    return findings;
}

int FlaggedCount(const std::vector<Finding>& findings, FindingKind kind)
{
    return static_cast<int>(
        std::ranges::count_if(findings, [&](const Finding& f) { return f.flagged && f.kind == kind; }));
}

} // namespace compare
