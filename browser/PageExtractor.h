// The program's scripts for comparing editions in the pages of one browser:
// the extraction of the page shown, HEAD checks of link targets and the
// outlining of elements, all in a script world the page cannot reach.
#pragma once

#include "compare/PageExtract.h"
#include "platform/ScriptWorld.h"

#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

class PageExtractor {
public:
    using ExtractHandler = std::function<void(std::variant<compare::PageExtract, std::string> extract)>;
    using StatusHandler = std::function<void(std::map<std::string, int> statuses)>;

    explicit PageExtractor(const platform::ICoreWebView2* browser);

    // False once the browser is gone; handlers of pending calls never run then.
    bool IsAttached() const { return m_world.IsAttached(); }

    // The page shown, or why it could not be read.
    void Extract(ExtractHandler onExtract);

    // HEAD requests for `targets` (same-origin URLs of the page shown),
    // `workers` at a time; statuses arrive once all have answered, an empty
    // map when the page went away first.
    static constexpr int kLinkCheckWorkers = 4;
    void CheckLinks(const std::vector<std::string>& targets, StatusHandler onStatuses, int workers = kLinkCheckWorkers);

    // Scrolls to the elements of `paths` and outlines them for two seconds.
    void Highlight(const std::vector<std::string>& paths);

private:
    void OnLinkCheckMessage(const std::string& json);

    platform::ScriptWorld m_world;
    int m_nextToken = 1;
    std::map<int, StatusHandler> m_pendingChecks;
};
