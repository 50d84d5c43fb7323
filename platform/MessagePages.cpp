/*
 * Turns load failures, HTTP error statuses and ended web processes into complete HTML pages in
 * Korean, and load failures also into a status for the status bar. A GError goes through
 * Recognise, which looks first for a precise cause in the message's words and then for the error's
 * domain and code alone. The table entry it finds supplies the page's reason, the engine line and
 * the status, so these agree with each other. MessagePage builds the HTML for all the page
 * functions and escapes the texts on the way in. Nothing is kept between calls; the tables are
 * constant.
 */
#include "platform/MessagePages.h"

#include <locale.h>
#include <netdb.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

#include "res/TextTable.h"

namespace platform {

// The domain of the program's own blank-page error, so that it can pass through the same tables as
// the library errors. GLib keeps the pointer it is given, which a string literal allows.
GQuark BlankPageErrorDomain()
{
    return g_quark_from_static_string("talvern-blank-page-error-quark");
}

namespace {

using res::TextId;

// What the user reads of a failure: the page's explanation, the engine's
// own words in Korean, and the short reason of the status bar.
struct ErrorText {
    TextId reason;
    TextId detail;
    WebErrorStatus status;
    // How to trust the site's own certificate, for a certificate refused.
    bool certificateHint = false;
};

// One row per domain and code. The domain is a function, not a value, because GLib assigns quark
// numbers at run time and they cannot stand in a constant table.
struct KnownError {
    GQuark (*domain)();
    int code;
    ErrorText text;
    // The code names only the step that failed, and the engine's words say
    // why: kept below the Korean line unless the cause is one known here.
    bool causeInWords = false;
};

using Status = WebErrorStatus;

constexpr ErrorText kCannotResolve{TextId::CannotResolve, TextId::EngineCannotResolve, Status::HostNameNotResolved};
constexpr ErrorText kCannotResolveNow{TextId::CannotResolveNow, TextId::EngineCannotResolveNow,
                                      Status::HostNameNotResolved};
constexpr ErrorText kCannotResolveProxy{TextId::CannotResolveProxy, TextId::EngineCannotResolveProxy,
                                        Status::HostNameNotResolved};
// Entries may share a reason and a status and differ only in the engine line: this one and
// kConnectionRefused show the same explanation, but the second names the refusal.
constexpr ErrorText kCannotConnect{TextId::CannotConnect, TextId::EngineCannotConnect, Status::ConnectionRefused};
constexpr ErrorText kConnectionRefused{TextId::CannotConnect, TextId::EngineConnectionRefused,
                                       Status::ConnectionRefused};
constexpr ErrorText kCannotConnectProxy{TextId::CannotConnectProxy, TextId::EngineCannotConnectProxy,
                                        Status::ConnectionRefused};
constexpr ErrorText kTimedOut{TextId::ServerTimedOut, TextId::EngineTimedOut, Status::TimedOut};
constexpr ErrorText kHostUnreachable{TextId::HostUnreachable, TextId::EngineHostUnreachable, Status::ServerUnreachable};
constexpr ErrorText kNetworkUnreachable{TextId::NetworkUnreachable, TextId::EngineNetworkUnreachable,
                                        Status::ServerUnreachable};
constexpr ErrorText kConnectionLost{TextId::ConnectionLost, TextId::EngineConnectionLost, Status::Disconnected};
constexpr ErrorText kConnectionReset{TextId::ConnectionLost, TextId::EngineConnectionReset, Status::Disconnected};
constexpr ErrorText kBrokenPipe{TextId::ConnectionLost, TextId::EngineBrokenPipe, Status::Disconnected};
constexpr ErrorText kTlsFailed{TextId::NotSecure, TextId::EngineTlsFailed, Status::CertificateIsInvalid};
constexpr ErrorText kTlsHandshake{TextId::NotSecure, TextId::EngineTlsHandshake, Status::CertificateIsInvalid};
constexpr ErrorText kNotTls{TextId::NotSecure, TextId::EngineNotTls, Status::CertificateIsInvalid};
// The one entry that turns on the certificate hint. The other TLS failures are not about a
// certificate the user could choose to trust, and leave it off.
constexpr ErrorText kBadCertificate{TextId::BadCertificate, TextId::EngineBadCertificate, Status::CertificateIsInvalid,
                                    true};
constexpr ErrorText kMalformed{TextId::MalformedResponse, TextId::EngineMalformedResponse, Status::Unknown};
constexpr ErrorText kTooManyRedirects{TextId::TooManyRedirects, TextId::EngineTooManyRedirects, Status::Unknown};
constexpr ErrorText kCancelled{TextId::OtherLoadError, TextId::EngineCancelled, Status::Unknown};
constexpr ErrorText kTransport{TextId::TransportError, TextId::EngineTransportError, Status::Unknown};
constexpr ErrorText kUnknownProtocol{TextId::UnknownProtocol, TextId::EngineUnknownProtocol, Status::Unknown};
constexpr ErrorText kFileMissing{TextId::FileDoesNotExist, TextId::EngineFileDoesNotExist, Status::Unknown};
constexpr ErrorText kCannotShowType{TextId::CannotShowType, TextId::EngineCannotShowType, Status::Unknown};
constexpr ErrorText kCannotShowAddress{TextId::CannotShowAddress, TextId::EngineCannotShowAddress, Status::Unknown};
constexpr ErrorText kRestrictedPort{TextId::RestrictedPort, TextId::EngineRestrictedPort, Status::BlockedPort};
constexpr ErrorText kBlankPage{TextId::OtherLoadError, TextId::EngineBlankPage, Status::NothingShown};

// The common failures, by the error the engine reports for them: its
// network library's transport codes, or the GIO error underneath.
const KnownError kKnownErrors[] = {
    {&soup_http_error_quark, SOUP_STATUS_CANT_RESOLVE, kCannotResolve, true},
    {&soup_http_error_quark, SOUP_STATUS_CANT_RESOLVE_PROXY, kCannotResolveProxy},
    {&soup_http_error_quark, SOUP_STATUS_CANT_CONNECT, kCannotConnect, true},
    {&soup_http_error_quark, SOUP_STATUS_CANT_CONNECT_PROXY, kCannotConnectProxy},
    {&soup_http_error_quark, SOUP_STATUS_SSL_FAILED, kTlsFailed},
    {&soup_http_error_quark, SOUP_STATUS_TLS_FAILED, kTlsFailed},
    {&soup_http_error_quark, SOUP_STATUS_IO_ERROR, kConnectionLost},
    {&soup_http_error_quark, SOUP_STATUS_MALFORMED, kMalformed},
    {&soup_http_error_quark, SOUP_STATUS_TOO_MANY_REDIRECTS, kTooManyRedirects},
    {&soup_http_error_quark, SOUP_STATUS_CANCELLED, kCancelled},
    {&g_io_error_quark, G_IO_ERROR_CONNECTION_REFUSED, kConnectionRefused},
    {&g_resolver_error_quark, G_RESOLVER_ERROR_NOT_FOUND, kCannotResolve},
    {&g_resolver_error_quark, G_RESOLVER_ERROR_TEMPORARY_FAILURE, kCannotResolveNow},
    {&g_io_error_quark, G_IO_ERROR_HOST_NOT_FOUND, kCannotResolve},
    {&g_io_error_quark, G_IO_ERROR_TIMED_OUT, kTimedOut},
    {&g_io_error_quark, G_IO_ERROR_NETWORK_UNREACHABLE, kNetworkUnreachable},
    {&g_io_error_quark, G_IO_ERROR_HOST_UNREACHABLE, kHostUnreachable},
    {&g_io_error_quark, G_IO_ERROR_CONNECTION_CLOSED, kConnectionLost},
    {&g_io_error_quark, G_IO_ERROR_BROKEN_PIPE, kBrokenPipe},
    {&g_io_error_quark, G_IO_ERROR_CANCELLED, kCancelled},
    {&g_tls_error_quark, G_TLS_ERROR_BAD_CERTIFICATE, kBadCertificate},
    {&g_tls_error_quark, G_TLS_ERROR_HANDSHAKE, kTlsHandshake},
    {&g_tls_error_quark, G_TLS_ERROR_NOT_TLS, kNotTls},
    {&webkit_network_error_quark, WEBKIT_NETWORK_ERROR_TRANSPORT, kTransport},
    {&webkit_network_error_quark, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, kUnknownProtocol},
    {&webkit_network_error_quark, WEBKIT_NETWORK_ERROR_CANCELLED, kCancelled},
    {&webkit_network_error_quark, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, kFileMissing},
    {&webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, kCannotShowType},
    {&webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, kCannotShowAddress},
    {&webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, kRestrictedPort},
    {&BlankPageErrorDomain, kBlankPageError, kBlankPage},
};

// The network library reports a failed connect or look-up by one code and
// keeps why only in its words: the C library's own text for the socket's
// errno or the resolver's answer, which ends the message after ": ". The
// engine's network process may write it untranslated while this process
// reads the C library in Korean, so both are compared.
const char* SocketErrorWords(int error)
{
    // Wrapped because strerror returns a plain char pointer, so its own address does not fit the
    // `describe` member. The words follow the locale in force at the call, which UntranslatedWords
    // relies on.
    return std::strerror(error);
}

// A finer reading of one error: `domain` and `code` must match, and the message must end in what
// `describe` says of `cause`. Only then does `text` replace the general entry for that code.
struct UnderlyingCause {
    GQuark (*domain)();
    int code;
    const char* (*describe)(int);
    int cause;
    ErrorText text;
};

// Searched before kKnownErrors. A failed connect whose message ends in ": " and the words for
// ECONNREFUSED becomes kConnectionRefused; with words not listed here it falls through to
// kCannotConnect, and the message is kept for the user.
const UnderlyingCause kUnderlyingCauses[] = {
    {&soup_http_error_quark, SOUP_STATUS_CANT_CONNECT, &SocketErrorWords, ECONNREFUSED, kConnectionRefused},
    {&soup_http_error_quark, SOUP_STATUS_CANT_CONNECT, &SocketErrorWords, ETIMEDOUT, kTimedOut},
    {&soup_http_error_quark, SOUP_STATUS_CANT_CONNECT, &SocketErrorWords, EHOSTUNREACH, kHostUnreachable},
    {&soup_http_error_quark, SOUP_STATUS_CANT_CONNECT, &SocketErrorWords, ENETUNREACH, kNetworkUnreachable},
    {&soup_http_error_quark, SOUP_STATUS_CANT_CONNECT, &SocketErrorWords, ECONNRESET, kConnectionReset},
    {&soup_http_error_quark, SOUP_STATUS_IO_ERROR, &SocketErrorWords, ECONNRESET, kConnectionReset},
    {&g_io_error_quark, G_IO_ERROR_CONNECTION_CLOSED, &SocketErrorWords, ECONNRESET, kConnectionReset},
    {&soup_http_error_quark, SOUP_STATUS_CANT_RESOLVE, &gai_strerror, EAI_NONAME, kCannotResolve},
    {&soup_http_error_quark, SOUP_STATUS_CANT_RESOLVE, &gai_strerror, EAI_NODATA, kCannotResolve},
    {&soup_http_error_quark, SOUP_STATUS_CANT_RESOLVE, &gai_strerror, EAI_AGAIN, kCannotResolveNow},
};

// A status with an explanation of its own; ReasonFor covers the rest by range.
struct StatusReason {
    int status;
    TextId reason;
};

const StatusReason kStatusReasons[] = {
    {400, TextId::HttpBadRequest},      {401, TextId::HttpUnauthorized},   {403, TextId::HttpForbidden},
    {404, TextId::HttpNotFound},        {408, TextId::HttpRequestTimeout}, {410, TextId::HttpGone},
    {429, TextId::HttpTooManyRequests}, {500, TextId::HttpInternalError},  {502, TextId::HttpBadGateway},
    {503, TextId::HttpUnavailable},     {504, TextId::HttpGatewayTimeout},
};

// Makes text fit for HTML content, so that "<" in an address or an engine message is shown and not
// read as markup. GLib returns a new string, freed here after the copy. The length is passed
// because a string_view need not end in a null.
std::string Escaped(std::string_view text)
{
    const std::unique_ptr<gchar, decltype(&g_free)> escaped(
        g_markup_escape_text(text.data(), static_cast<gssize>(text.size())), &g_free);
    return escaped.get();
}

// True when the message is some text, then ": ", then the cause. For "Cannot connect: Timed out"
// the sizes are 25 and 9, so the two characters at 25 - 9 - 2 = 14 are compared with ": ". The
// size test comes first and keeps that subtraction from wrapping; it also demands at least one
// character before the colon. An empty cause never matches.
bool EndsWithCause(std::string_view message, std::string_view cause)
{
    return !cause.empty() && message.size() > cause.size() + 2 && message.ends_with(cause) &&
           message.substr(message.size() - cause.size() - 2, 2) == ": ";
}

// The C library's words for the cause in the C locale, untranslated.
std::string UntranslatedWords(const UnderlyingCause& known)
{
    const std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)> plain(
        newlocale(LC_ALL_MASK, "C", nullptr), &freelocale);
    // Without the locale the words are empty, which EndsWithCause never matches, so only the
    // comparison in the current locale counts.
    if (!plain)
        return {};
    // uselocale changes the calling thread alone, so other threads keep their language meanwhile.
    const locale_t previous = uselocale(plain.get());
    // Copied while the C locale is still in force, so the result does not depend on memory the
    // library may reuse or on the locale freed below.
    std::string words = known.describe(known.cause);
    // Must come before `plain` goes out of scope: a locale may not be freed while a thread is
    // using it.
    uselocale(previous);
    return words;
}

// Tries the current language first; the locale is switched only if that comparison fails.
bool CarriesCause(std::string_view message, const UnderlyingCause& known)
{
    return EndsWithCause(message, known.describe(known.cause)) || EndsWithCause(message, UntranslatedWords(known));
}

// The error as the program knows it; nothing for one it does not.
struct Recognised {
    // Points into the constant tables, so it stays valid after Recognise returns. Null means the
    // error is in neither table.
    const ErrorText* text = nullptr;
    // Whether the engine's message is to be shown below the Korean line as well.
    bool keepWords = false;
};

// The order of the two searches matters: the general table also has rows for the codes of the
// first one, and would hide the precise cause if it were asked first.
Recognised Recognise(const GError& error)
{
    // GError allows a null message, which a string_view cannot be built from. An empty one matches
    // no cause and leaves the code to decide.
    const std::string_view message = error.message ? error.message : "";
    for (const UnderlyingCause& known : kUnderlyingCauses)
        if (error.domain == known.domain() && error.code == known.code && CarriesCause(message, known))
            return {&known.text};
    for (const KnownError& known : kKnownErrors)
        if (error.domain == known.domain() && error.code == known.code)
            return {&known.text, known.causeInWords && !message.empty()};
    return {};
}

// Falls back to the whole address when it does not parse or has no host, as with a file address,
// and to an empty string for null.
std::string HostOf(const char* uri)
{
    const std::unique_ptr<GUri, decltype(&g_uri_unref)> parsed(
        uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr, &g_uri_unref);
    // The host belongs to `parsed`; the returned string copies it before `parsed` is released.
    const char* const host = parsed ? g_uri_get_host(parsed.get()) : nullptr;
    return host ? host : (uri ? uri : "");
}

// A detail's "%s" stands for the page's host.
std::string DetailText(TextId detail, const char* uri)
{
    std::string text = res::Utf8Text(detail);
    // Replaces the first "%s" only, and leaves a text without one as it is. The result is not
    // escaped yet: MessagePage does that when it inserts the line.
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, HostOf(uri));
    return text;
}

// Shown under the page's own address, in the look of the program's windows.
std::string MessagePage(std::string_view bodyId, TextId headingText, const char* uri, TextId reasonText,
                        const std::vector<std::string>& engineLines, bool certificateHint)
{
    const std::string heading = res::Utf8Text(headingText);
    const std::string reason = res::Utf8Text(reasonText);
    std::string page = "<!DOCTYPE html><html lang=\"ko\"><head><meta charset=\"utf-8\"><title>";
    page += Escaped(heading);
    page += "</title><style>"
            "body{font-family:'NanumGothic','Nanum Gothic',sans-serif;background:#f3f3f3;color:#222;margin:0;}"
            "main{max-width:40em;margin:4em auto;padding:1.5em 2em;background:#fff;border:1px solid #c8c8c8;"
            "border-top:4px solid #2b5797;}"
            "h1{font-size:1.4em;margin:0 0 .8em;}"
            "#address{font-family:monospace;background:#f3f3f3;padding:.4em .6em;word-break:break-all;}"
            "#hint{background:#fff8e0;border-left:3px solid #d0a000;padding:.4em .6em;}"
            "#engine-message{color:#666;font-size:.9em;border-top:1px solid #e0e0e0;padding-top:.8em;}"
            "</style></head><body id=\"";
    // Inserted without escaping, so it must be a plain identifier; the callers here pass literals.
    page += bodyId;
    page += "\"><main><h1>";
    page += Escaped(heading);
    page += "</h1><p id=\"address\">";
    page += Escaped(uri ? uri : "");
    page += "</p><p id=\"reason\">";
    page += Escaped(reason);
    page += "</p>";
    if (certificateHint) {
        page += "<p id=\"hint\">";
        page += Escaped(res::Utf8Text(TextId::ExtraCertificateHint));
        page += "</p>";
    }
    // Leaves out the paragraph, with its dividing line, when the engine said nothing, as for a
    // stopped page.
    if (!engineLines.empty()) {
        page += "<p id=\"engine-message\">";
        for (std::size_t i = 0; i < engineLines.size(); ++i) {
            if (i > 0)
                page += "<br>";
            // Escaped line by line, so that the "<br>" between lines stays markup while the
            // engine's words do not become any.
            page += Escaped(engineLines[i]);
        }
        page += "</p>";
    }
    page += "</main></body></html>";
    return page;
}

TextId ReasonFor(int status)
{
    for (const StatusReason& known : kStatusReasons)
        if (known.status == status)
            return known.reason;
    // Statuses without a row are split at 500: 418 gives the general client text, 505 the general
    // server text. Nothing checks here that the status is an error; the caller decides that.
    return status < 500 ? TextId::HttpOtherClientError : TextId::HttpOtherServerError;
}

} // namespace

// Gives no line, one or two. A recognised error gives its Korean line, followed by the engine's
// message if the code alone does not say why. An unrecognised one gives a general line and the
// message, or nothing at all when there is no message.
std::vector<std::string> EngineErrorLines(const char* uri, const GError& error)
{
    const Recognised known = Recognise(error);
    std::vector<std::string> lines;
    if (known.text)
        lines.push_back(DetailText(known.text->detail, uri));
    else if (error.message && *error.message)
        lines.push_back(res::Utf8Text(TextId::EngineOther));
    if ((!known.text || known.keepWords) && error.message && *error.message)
        lines.emplace_back(error.message);
    return lines;
}

std::string LoadErrorPage(const char* uri, const GError& error)
{
    const Recognised known = Recognise(error);
    // EngineErrorLines recognises the error again by itself; both look-ups read the same error and
    // tables, so reason and lines belong together. An unknown error gets the general reason and no
    // hint.
    return MessagePage("talvern-load-error", TextId::LoadErrorHeading, uri,
                       known.text ? known.text->reason : TextId::OtherLoadError, EngineErrorLines(uri, error),
                       known.text && known.text->certificateHint);
}

// Uses the same look-up as the page, so the status bar cannot name a different failure from the
// one explained there.
WebErrorStatus ErrorStatusOf(const GError& error)
{
    const Recognised known = Recognise(error);
    return known.text ? known.text->status : WebErrorStatus::Unknown;
}

std::string HttpErrorPage(const char* uri, int status)
{
    // Carries the same body id as a load error. The number itself, such as "HTTP 404", takes the
    // place of the engine's words.
    return MessagePage("talvern-load-error", TextId::LoadErrorHeading, uri, ReasonFor(status),
                       {"HTTP " + std::to_string(status)}, false);
}

std::string StoppedPage(const char* uri, WebKitWebProcessTerminationReason reason)
{
    // Has a body id of its own, which sets it apart from the load error pages. Only the memory
    // limit has a separate explanation; any other reason reads as a process that ended.
    return MessagePage("talvern-page-stopped", TextId::StoppedHeading, uri,
                       reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? TextId::ProcessOutOfMemory
                                                                          : TextId::ProcessEnded,
                       {}, false);
}

} // namespace platform
