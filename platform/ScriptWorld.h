// Scripts of the program's own in the pages of one browser, run in a script
// world of their own: they share the page's document but not its JavaScript
// globals, so the page can neither see nor change them.
//
// Results and messages arrive as JSON text through the message loop, and
// only while both this object and the browser's view still exist: calls still
// pending when either goes are cancelled and their handlers never run.
#pragma once

#include "platform/WebView2.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class ScriptWorld {
public:
    // Where in each new document of the main frame a user script runs.
    enum class RunAt { DocumentStart, DocumentEnd };

    // The script's value as JSON ("null" for undefined), or nullopt when it
    // threw or its page went away before it finished.
    using ResultHandler = std::function<void(std::optional<std::string> json)>;
    // The value a script of the world posted, as JSON.
    using MessageHandler = std::function<void(std::string json)>;

    // The world `worldName` in the pages of `browser`. Detached, doing
    // nothing, when the browser is not a WebKit one or is already closed.
    ScriptWorld(const ICoreWebView2* browser, std::string worldName);
    // Cancels the pending calls and takes back the user scripts and message
    // handlers it added.
    ~ScriptWorld();

    ScriptWorld(const ScriptWorld&) = delete;
    ScriptWorld& operator=(const ScriptWorld&) = delete;

    // False once the browser's view is gone.
    bool IsAttached() const;

    // Runs `code` in the world in the current document of the main frame.
    // A promise is not waited for; `onResult` may be empty.
    void Evaluate(const std::string& code, ResultHandler onResult);

    // Runs `source` in the world in every document of the main frame loaded
    // from now on (not in the current one: Evaluate it for that).
    void AddUserScript(const std::string& source, RunAt at);

    // Calls `onMessage` for every `window.webkit.messageHandlers.<name>
    // .postMessage(value)` made by a script of this world. A name is taken
    // once per browser: false when it already is, or when detached.
    bool AddMessageHandler(const std::string& name, MessageHandler onMessage);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform
