// A page load the engine lost with its network process, asked for once more by
// the program's own HTTP client with the cookies the engine holds for it. An
// answer that is a file to save is saved here, in full, under a safe name: the
// engine's network process ends on some server-given names before any handler
// of the program sees the answer. Anything else is the engine's to load.
#pragma once

#include "platform/CertificateTrust.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct LostLoadResult {
    enum class Kind {
        Page,       // anything but a file to save
        Saved,      // a file, saved
        Failed,     // a file that could not be saved
        Unanswered, // no answer came
    };
    Kind kind = Kind::Page;
    // The safe name of a file, saved or not.
    std::string name;
    std::filesystem::path saved;
};

class LostLoadFetch {
public:
    // Starts at once; `done` runs once from the message loop, unless this goes
    // first, which stops the request and leaves no file. `trusted` is the
    // extra certificate the engine was given, if any.
    LostLoadFetch(const std::string& uri, const std::string& userAgent, const ExtraCertificate* trusted,
                  std::filesystem::path folder, std::function<void(const LostLoadResult&)> done);
    ~LostLoadFetch();
    LostLoadFetch(const LostLoadFetch&) = delete;
    LostLoadFetch& operator=(const LostLoadFetch&) = delete;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace platform
