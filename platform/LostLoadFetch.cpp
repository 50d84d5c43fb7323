/*
 * Asks for one address again through libsoup, carrying WebKit's cookies, and keeps the body only
 * when a successful answer names an attachment. The work is a chain of callbacks: cookies are
 * read, the request is sent, the answer is judged, the body is streamed to a partial file, and
 * that file is moved to a free name. The steps share one State, which the LostLoadFetch owns;
 * pending callbacks refer to it weakly and do nothing once it is gone. A chain that is not
 * abandoned ends in State::Finish, which reports the outcome.
 */
#include "platform/LostLoadFetch.h"

#include "platform/DownloadNames.h"
#include "platform/GObjectRef.h"

#include <gio/gunixoutputstream.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace platform {

namespace {

namespace fs = std::filesystem;

// Where the file is written until it is complete, as the engine's downloads are.
constexpr char kPartialPattern[] = ".talvern-XXXXXX.part";
// The length of ".part", which follows the six X's. mkstemps needs it to find the characters it
// replaces, so it must change along with the pattern.
constexpr int kPartialSuffixLength = 5;

// Joins cookies into one header value: a=1 and b=2 give "a=1; b=2". A null list gives an empty
// string, for which Send adds no header.
std::string CookieHeader(GList* cookies)
{
    std::string header;
    for (GList* item = cookies; item; item = item->next) {
        auto* const cookie = static_cast<SoupCookie*>(item->data);
        if (!header.empty())
            header += "; ";
        header += std::string(soup_cookie_get_name(cookie)) + "=" + soup_cookie_get_value(cookie);
    }
    return header;
}

// The name the answer is to be saved under, when it is a file to save. The
// header is read here, not by libsoup, whose reading of a name with "/" frees
// memory it does not own: what ends the engine's network process on it.
std::optional<std::string> AttachmentName(SoupMessage* message)
{
    const char* const disposition = soup_message_headers_get_one(message->response_headers, "Content-Disposition");
    if (!disposition)
        return std::nullopt;
    const std::optional<std::string> suggested = AttachmentFileName(disposition);
    return suggested ? std::optional(SafeFileName(*suggested)) : std::nullopt;
}

} // namespace

struct LostLoadFetch::State {
    std::string uri;
    std::string userAgent;
    std::optional<ExtraCertificate> trusted;
    fs::path folder;
    std::function<void(const LostLoadResult&)> done;
    GObjectRef<GCancellable> cancellable = Adopt(g_cancellable_new());
    GObjectRef<SoupSession> session;
    GObjectRef<SoupMessage> message;
    std::string name;
    // The temporary file to delete on failure or destruction; empty while there is none, and again
    // once the file has been moved.
    fs::path partial;

    void Finish(LostLoadResult::Kind kind, fs::path saved = {})
    {
        if (!partial.empty()) {
            std::error_code ignored;
            fs::remove(partial, ignored);
        }
        // Moved to a local so that the callback and its captures go when this call returns. The
        // callback may destroy the LostLoadFetch: the calling step still holds a shared_ptr that
        // keeps this state alive.
        auto finished = std::move(done);
        finished({kind, name, std::move(saved)});
    }
};

namespace {

using State = LostLoadFetch::State;

// Each step of the request gets the state only while its owner still wants it.
using WeakState = std::weak_ptr<State>;

// Boxes a weak reference as the user data of a C callback. Each box needs exactly one Take, which
// frees it and returns null if the state is gone.
gpointer Hold(const std::shared_ptr<State>& state)
{
    return std::make_unique<WeakState>(state).release();
}

std::shared_ptr<State> Take(gpointer held)
{
    return std::unique_ptr<WeakState>(static_cast<WeakState*>(held))->lock();
}

void OnSaved(GObject* target, GAsyncResult* result, gpointer held)
{
    GError* rawError = nullptr;
    const gssize written = g_output_stream_splice_finish(G_OUTPUT_STREAM(target), result, &rawError);
    g_clear_error(&rawError);
    const auto state = Take(held);
    if (!state)
        return;
    if (written < 0)
        return state->Finish(LostLoadResult::Kind::Failed);
    const std::optional<fs::path> saved = MoveToFreeName(state->partial, state->folder, state->name);
    if (!saved)
        return state->Finish(LostLoadResult::Kind::Failed);
    // The file has left its partial path, so neither Finish nor the destructor has anything to
    // delete.
    state->partial.clear();
    state->Finish(LostLoadResult::Kind::Saved, *saved);
}

void Save(const std::shared_ptr<State>& state, GInputStream* body)
{
    std::error_code error;
    fs::create_directories(state->folder, error);
    std::string partial = (state->folder / kPartialPattern).string();
    // mkstemps writes the chosen name into `partial`, which is why the string is mutable. A folder
    // that could not be made skips the call.
    const int file = error ? -1 : mkstemps(partial.data(), kPartialSuffixLength);
    if (file < 0)
        return state->Finish(LostLoadResult::Kind::Failed);
    state->partial = partial;
    const auto target = Adopt(G_OUTPUT_STREAM(g_unix_output_stream_new(file, TRUE)));
    // The splice closes both streams itself, and with the target the descriptor it was given, so
    // the file is complete before OnSaved moves it.
    g_output_stream_splice_async(target.get(), body,
                                 static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                                                       G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
                                 G_PRIORITY_DEFAULT, state->cancellable.get(), &OnSaved, Hold(state));
}

void OnAnswered(GObject* session, GAsyncResult* result, gpointer held)
{
    GError* rawError = nullptr;
    const auto body = Adopt(soup_session_send_finish(SOUP_SESSION(session), result, &rawError));
    const auto state = Take(held);
    if (!state)
        return;
    g_clear_error(&rawError);
    if (!body)
        return state->Finish(LostLoadResult::Kind::Unanswered);
    const guint status = state->message->status_code;
    // Only a 2xx answer can be a file: a 404 with a Content-Disposition header is still a page for
    // the engine to show.
    const std::optional<std::string> name = SOUP_STATUS_IS_SUCCESSFUL(status) ? AttachmentName(state->message.get())
                                                                              : std::nullopt;
    if (!name) {
        // A page: the engine asks for it again and shows it.
        g_cancellable_cancel(state->cancellable.get());
        return state->Finish(LostLoadResult::Kind::Page);
    }
    state->name = *name;
    Save(state, body.get());
}

void Send(const std::shared_ptr<State>& state, const std::string& cookies)
{
    state->session = Adopt(soup_session_new_with_options(SOUP_SESSION_USER_AGENT, state->userAgent.c_str(),
                                                         SOUP_SESSION_SSL_STRICT, TRUE, nullptr));
    state->message = Adopt(soup_message_new("GET", state->uri.c_str()));
    if (!state->message)
        return state->Finish(LostLoadResult::Kind::Unanswered);
    if (!cookies.empty())
        soup_message_headers_append(state->message->request_headers, "Cookie", cookies.c_str());
    if (state->trusted)
        TrustForMessage(state->message.get(), *state->trusted);
    soup_session_send_async(state->session.get(), state->message.get(), state->cancellable.get(), &OnAnswered,
                            Hold(state));
}

// A failed look-up leaves a null list, and the request then goes out without cookies. The list is
// freed even when the owner has gone.
void OnCookies(GObject* manager, GAsyncResult* result, gpointer held)
{
    GError* rawError = nullptr;
    GList* const cookies = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(manager), result, &rawError);
    g_clear_error(&rawError);
    const std::string header = CookieHeader(cookies);
    g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(&soup_cookie_free));
    if (const auto state = Take(held))
        Send(state, header);
}

} // namespace

LostLoadFetch::LostLoadFetch(const std::string& uri, const std::string& userAgent, const ExtraCertificate* trusted,
                             fs::path folder, std::function<void(const LostLoadResult&)> done)
    : m_state(std::make_shared<State>())
{
    m_state->uri = uri;
    m_state->userAgent = userAgent;
    if (trusted)
        m_state->trusted = *trusted;
    m_state->folder = std::move(folder);
    m_state->done = std::move(done);
    WebKitCookieManager* const cookies = webkit_web_context_get_cookie_manager(webkit_web_context_get_default());
    webkit_cookie_manager_get_cookies(cookies, uri.c_str(), m_state->cancellable.get(), &OnCookies, Hold(m_state));
}

LostLoadFetch::~LostLoadFetch()
{
    // Pending operations still call back after cancellation, but Take then finds no state and they
    // stop. The partial file is removed here because those callbacks no longer reach Finish.
    g_cancellable_cancel(m_state->cancellable.get());
    if (!m_state->partial.empty()) {
        std::error_code ignored;
        fs::remove(m_state->partial, ignored);
    }
}

} // namespace platform
