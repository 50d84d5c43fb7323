// One small text file of a host (robots.txt, sitemap.xml) asked for by the
// program's own HTTP client, trusting what the views trust: the system's
// certificates and the extra one the engine was given for the two hosts.
#pragma once

#include "platform/CertificateTrust.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct FetchedText {
    // 0 when no answer came (refused, timed out, a certificate not trusted).
    int httpStatus = 0;
    std::string body;
    // The answer's Retry-After header, empty without one.
    std::string retryAfter;
};

class TextFetch {
public:
    // Starts at once; `done` runs once from the message loop, unless this
    // goes first, which stops the request. `trusted` may be null.
    TextFetch(const std::string& uri, const std::string& userAgent, const ExtraCertificate* trusted,
              std::chrono::seconds timeout, std::function<void(const FetchedText&)> done);
    ~TextFetch();
    TextFetch(const TextFetch&) = delete;
    TextFetch& operator=(const TextFetch&) = delete;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace platform
