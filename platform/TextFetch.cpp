/*
 * Fetches one text over HTTP with libsoup and reports it through a callback that runs at most
 * once. The constructor queues the request, OnAnswered turns the reply into a FetchedText, and the
 * destructor aborts what is still running. Callbacks hold the State weakly, so an answer that
 * comes after the TextFetch has gone is dropped.
 */
#include "platform/TextFetch.h"

#include "platform/GObjectRef.h"

#include <libsoup/soup.h>

#include <optional>
#include <utility>

namespace platform {

struct TextFetch::State {
    std::function<void(const FetchedText&)> done;
    GObjectRef<SoupSession> session;
};

namespace {

using State = TextFetch::State;
using WeakState = std::weak_ptr<State>;

// Puts a weak pointer on the heap to pass through a C callback's data argument. The callback must
// take it back into a unique_ptr exactly once, or it leaks.
gpointer Hold(const std::shared_ptr<State>& state)
{
    return std::make_unique<WeakState>(state).release();
}

void OnAnswered(SoupSession* /*session*/, SoupMessage* message, gpointer held)
{
    const auto state = std::unique_ptr<WeakState>(static_cast<WeakState*>(held))->lock();
    if (!state || !state->done)
        return;
    FetchedText fetched;
    // libsoup reports its own failures as status codes below 100. A certificate refused under the
    // strict setting, for instance, ends up here and is reported as 0.
    if (SOUP_STATUS_IS_TRANSPORT_ERROR(message->status_code) || message->status_code == SOUP_STATUS_NONE) {
        fetched.httpStatus = 0;
    } else {
        fetched.httpStatus = static_cast<int>(message->status_code);
        if (message->response_body && message->response_body->data)
            fetched.body.assign(message->response_body->data, message->response_body->length);
        if (const char* retry = soup_message_headers_get_one(message->response_headers, "Retry-After"))
            fetched.retryAfter = retry;
    }
    // Moved out before the call, so it cannot run twice, and the callback may destroy the
    // TextFetch without destroying the function that is running.
    auto done = std::move(state->done);
    done(fetched);
}

} // namespace

TextFetch::TextFetch(const std::string& uri, const std::string& userAgent, const ExtraCertificate* trusted,
                     std::chrono::seconds timeout, std::function<void(const FetchedText&)> done)
    : m_state(std::make_shared<State>())
{
    m_state->done = std::move(done);
    // The same number of seconds limits a stalled socket and an idle connection; it is not a limit
    // on the whole transfer.
    const auto seconds = static_cast<guint>(timeout.count());
    m_state->session = Adopt(soup_session_new_with_options(SOUP_SESSION_USER_AGENT, userAgent.c_str(),
                                                           SOUP_SESSION_SSL_STRICT, TRUE, SOUP_SESSION_TIMEOUT, seconds,
                                                           SOUP_SESSION_IDLE_TIMEOUT, seconds, nullptr));
    SoupMessage* const message = soup_message_new("GET", uri.c_str());
    // Null when `uri` cannot be parsed as an address. The caller then gets an empty FetchedText
    // with status 0.
    if (!message) {
        // Told from the loop, as an answer would be.
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer held) -> gboolean {
                if (const auto state = std::unique_ptr<WeakState>(static_cast<WeakState*>(held))->lock()) {
                    auto finished = std::move(state->done);
                    if (finished)
                        finished({});
                }
                return G_SOURCE_REMOVE;
            },
            Hold(m_state), nullptr);
        return;
    }
    if (trusted)
        TrustForMessage(message, *trusted);
    // The session takes the message over.
    soup_session_queue_message(m_state->session.get(), message, &OnAnswered, Hold(m_state));
}

TextFetch::~TextFetch()
{
    // Cleared before the abort, because aborting can run OnAnswered for the cancelled message, and
    // that must find nothing to call.
    m_state->done = nullptr;
    if (m_state->session)
        soup_session_abort(m_state->session.get());
}

} // namespace platform
