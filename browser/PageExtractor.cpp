/*
 * Runs embedded scripts in a separate script world of one browser and hands their JSON results to
 * callbacks. Extraction and highlighting end with the evaluation, while a link check merely starts
 * there: its statuses come later as a posted message, matched by token to the handler waiting in
 * m_pendingChecks. Both the failed start and the message take the handler out of that map before
 * calling it, so it cannot run twice.
 */
#include "browser/PageExtractor.h"

#include "browser/EmbeddedScripts.h"
#include "res/EmbeddedFiles.h"

#include <nlohmann/json.hpp>

namespace {

constexpr const char* kWorldName = "talvern-compare";
constexpr const char* kLinkCheckHandler = "talvernLinkCheck";

} // namespace

PageExtractor::PageExtractor(const platform::ICoreWebView2* browser) : m_world(browser, kWorldName)
{
    m_world.AddMessageHandler(kLinkCheckHandler, [this](std::string json) { OnLinkCheckMessage(json); });
}

void PageExtractor::Extract(ExtractHandler onExtract)
{
    m_world.Evaluate(std::string(res::EmbeddedText("scripts/extract.js")),
                     [onExtract = std::move(onExtract)](std::optional<std::string> json) {
                         if (const auto text = ScriptText(json))
                             onExtract(compare::ParseExtract(*text));
                         else
                             onExtract(std::string("the extraction script failed"));
                     });
}

void PageExtractor::CheckLinks(const std::vector<std::string>& targets, StatusHandler onStatuses, int workers)
{
    if (targets.empty()) {
        onStatuses({});
        return;
    }
    const int token = m_nextToken++;
    // Stored before the script is started, so that the message with the statuses finds its
    // handler.
    m_pendingChecks.emplace(token, std::move(onStatuses));
    m_world.Evaluate(
        ScriptWith("scripts/check-links.js", {{"TARGETS", targets}, {"TOKEN", token}, {"WORKERS", workers}}),
        [this, token](std::optional<std::string> started) {
            if (started)
                return;
            // The script did not start, so no message will follow; the waiting handler gets an
            // empty map instead.
            const auto pending = m_pendingChecks.extract(token);
            if (!pending.empty())
                pending.mapped()({});
        });
}

void PageExtractor::OnLinkCheckMessage(const std::string& json)
{
    try {
        const auto message = nlohmann::json::parse(json);
        // A token without a waiting handler gives an empty node and the message is ignored.
        const auto pending = m_pendingChecks.extract(message.at("token").get<int>());
        if (!pending.empty())
            pending.mapped()(message.at("statuses").get<std::map<std::string, int>>());
    } catch (const nlohmann::json::exception&) {
        // Only this world's own script posts here; a malformed message has no owner to tell.
    }
}

void PageExtractor::Highlight(const std::vector<std::string>& paths)
{
    m_world.Evaluate(ScriptWith("scripts/highlight.js", {{"PATHS", paths}}), [](std::optional<std::string>) {});
}
