/*
 * Reads robots.txt text into a flat list of rules and answers whether a path may be fetched. Parse
 * collects the rules for the named agent and for "*" side by side and picks one list at the end,
 * because a group for the agent may come after the general one. Allows then tries every rule kept
 * and lets the longest matching pattern decide, so the order of rules in the text does not matter.
 */
#include "crawl/Robots.h"

#include <algorithm>
#include <cctype>

namespace crawl {

namespace {

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

struct Line {
    std::string key; // lower case
    // A view into the text being parsed, so a rule or sitemap that outlives the parsing needs its
    // own copy.
    std::string_view value;
};

// "Key: value # comment" as its key and value; no key for a line without a colon.
Line ReadLine(std::string_view line)
{
    // Comments are cut first, so a colon inside one does not make a key. Only the first colon
    // splits the line, which keeps the colons of a sitemap's address.
    if (const auto hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return {};
    return {Lower(Trimmed(line.substr(0, colon))), Trimmed(line.substr(colon + 1))};
}

// A group's agent line names `agent` when its token is the agent's name, in any case.
bool NamesAgent(std::string_view token, std::string_view agent)
{
    return !token.empty() && Lower(token) == Lower(agent);
}

} // namespace

bool RobotsPatternMatches(std::string_view pattern, std::string_view pathAndQuery)
{
    // A pattern used up is a match whatever remains of the path, which is what makes patterns
    // match by prefix.
    if (pattern.empty())
        return true;
    if (pattern == "$")
        return pathAndQuery.empty();
    if (pattern.front() == '*') {
        // The star may stand for nothing or for the whole rest, so both ends of the range are
        // tried.
        for (std::size_t skip = 0; skip <= pathAndQuery.size(); ++skip) {
            if (RobotsPatternMatches(pattern.substr(1), pathAndQuery.substr(skip)))
                return true;
        }
        return false;
    }
    return !pathAndQuery.empty() && pattern.front() == pathAndQuery.front() &&
           RobotsPatternMatches(pattern.substr(1), pathAndQuery.substr(1));
}

RobotsRules RobotsRules::DisallowAll()
{
    RobotsRules rules;
    // One Disallow of "/" covers everything, as the path of a normalised address starts with "/".
    rules.m_rules.push_back({false, "/"});
    return rules;
}

RobotsRules RobotsRules::Parse(std::string_view text, std::string_view agent)
{
    std::vector<RobotsRule> own;
    std::vector<RobotsRule> anyone;
    RobotsRules parsed;
    // The group being read: whether its agent lines named us or "*"; a
    // rule line ends the run of agent lines that open a group.
    bool forUs = false;
    bool forAnyone = false;
    bool inAgentLines = false;
    // Tells a group of our own without rules from no such group; the list of rules would be empty
    // in both cases.
    bool anyOwnGroup = false;
    while (!text.empty()) {
        const auto end = text.find_first_of("\r\n");
        const Line line = ReadLine(text.substr(0, end));
        // Takes off one line-break character, so "\r\n" leaves an empty line that has no key and
        // changes nothing.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.key == "user-agent") {
            // Agent lines in a row share one group; only the first after a rule line starts
            // afresh. Rules before any agent line belong to nobody and are dropped.
            if (!inAgentLines)
                forUs = forAnyone = false;
            inAgentLines = true;
            forUs = forUs || NamesAgent(line.value, agent);
            forAnyone = forAnyone || line.value == "*";
            anyOwnGroup = anyOwnGroup || forUs;
        } else if (line.key == "allow" || line.key == "disallow") {
            inAgentLines = false;
            // An empty Disallow allows everything, as no rule does.
            if (line.value.empty())
                continue;
            const RobotsRule rule{line.key == "allow", std::string(line.value)};
            if (forUs)
                own.push_back(rule);
            if (forAnyone)
                anyone.push_back(rule);
        } else if (line.key == "sitemap") {
            if (!line.value.empty())
                parsed.m_sitemaps.emplace_back(line.value);
        } else if (!line.key.empty()) {
            // An unknown key closes the run of agent lines as a rule does, while sitemap lines,
            // blank lines and comments leave it open.
            inAgentLines = false;
        }
    }
    // A group that names the agent replaces the "*" rules entirely, even with only an empty
    // Disallow in it, in which case everything is allowed.
    parsed.m_rules = anyOwnGroup ? std::move(own) : std::move(anyone);
    return parsed;
}

bool RobotsRules::Allows(std::string_view pathAndQuery) const
{
    const RobotsRule* longest = nullptr;
    for (const RobotsRule& rule : m_rules) {
        if (!RobotsPatternMatches(rule.path, pathAndQuery))
            continue;
        // Length is that of the pattern as written, "*" and "$" included. For "/game/x", Allow
        // "/game/" with 6 characters beats Disallow "/" with 1.
        if (!longest || rule.path.size() > longest->path.size() ||
            (rule.path.size() == longest->path.size() && rule.allow))
            longest = &rule;
    }
    return !longest || longest->allow;
}

} // namespace crawl
