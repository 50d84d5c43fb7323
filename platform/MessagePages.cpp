#include "platform/MessagePages.h"

#include <memory>
#include <string_view>

#include "res/TextTable.h"

namespace platform {

namespace {

using res::TextId;

struct ErrorReason {
    GQuark (*domain)();
    int code;
    TextId reason;
    WebErrorStatus status;
};

// The common failures, by the error the engine reports for them: its
// network library's transport codes, or the GIO error underneath.
const ErrorReason kErrorReasons[] = {
    {&soup_http_error_quark, SOUP_STATUS_CANT_RESOLVE, TextId::CannotResolve, WebErrorStatus::HostNameNotResolved},
    {&soup_http_error_quark, SOUP_STATUS_CANT_RESOLVE_PROXY, TextId::CannotResolveProxy,
     WebErrorStatus::HostNameNotResolved},
    {&soup_http_error_quark, SOUP_STATUS_CANT_CONNECT, TextId::CannotConnect, WebErrorStatus::ConnectionRefused},
    {&soup_http_error_quark, SOUP_STATUS_CANT_CONNECT_PROXY, TextId::CannotConnectProxy,
     WebErrorStatus::ConnectionRefused},
    {&soup_http_error_quark, SOUP_STATUS_SSL_FAILED, TextId::NotSecure, WebErrorStatus::CertificateIsInvalid},
    {&soup_http_error_quark, SOUP_STATUS_TLS_FAILED, TextId::NotSecure, WebErrorStatus::CertificateIsInvalid},
    {&soup_http_error_quark, SOUP_STATUS_IO_ERROR, TextId::ConnectionLost, WebErrorStatus::Disconnected},
    {&soup_http_error_quark, SOUP_STATUS_MALFORMED, TextId::MalformedResponse, WebErrorStatus::Unknown},
    {&soup_http_error_quark, SOUP_STATUS_TOO_MANY_REDIRECTS, TextId::TooManyRedirects, WebErrorStatus::Unknown},
    {&g_io_error_quark, G_IO_ERROR_CONNECTION_REFUSED, TextId::CannotConnect, WebErrorStatus::ConnectionRefused},
    {&g_resolver_error_quark, G_RESOLVER_ERROR_NOT_FOUND, TextId::CannotResolve, WebErrorStatus::HostNameNotResolved},
    {&g_resolver_error_quark, G_RESOLVER_ERROR_TEMPORARY_FAILURE, TextId::CannotResolveNow,
     WebErrorStatus::HostNameNotResolved},
    {&g_io_error_quark, G_IO_ERROR_HOST_NOT_FOUND, TextId::CannotResolve, WebErrorStatus::HostNameNotResolved},
    {&g_io_error_quark, G_IO_ERROR_TIMED_OUT, TextId::ServerTimedOut, WebErrorStatus::TimedOut},
    {&g_io_error_quark, G_IO_ERROR_NETWORK_UNREACHABLE, TextId::NetworkUnreachable, WebErrorStatus::ServerUnreachable},
    {&g_io_error_quark, G_IO_ERROR_HOST_UNREACHABLE, TextId::HostUnreachable, WebErrorStatus::ServerUnreachable},
    {&g_io_error_quark, G_IO_ERROR_CONNECTION_CLOSED, TextId::ConnectionLost, WebErrorStatus::Disconnected},
    {&g_io_error_quark, G_IO_ERROR_BROKEN_PIPE, TextId::ConnectionLost, WebErrorStatus::Disconnected},
    {&g_tls_error_quark, G_TLS_ERROR_BAD_CERTIFICATE, TextId::BadCertificate, WebErrorStatus::CertificateIsInvalid},
    {&g_tls_error_quark, G_TLS_ERROR_HANDSHAKE, TextId::NotSecure, WebErrorStatus::CertificateIsInvalid},
    {&webkit_network_error_quark, WEBKIT_NETWORK_ERROR_TRANSPORT, TextId::TransportError, WebErrorStatus::Unknown},
    {&webkit_network_error_quark, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, TextId::UnknownProtocol,
     WebErrorStatus::Unknown},
    {&webkit_network_error_quark, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, TextId::FileDoesNotExist,
     WebErrorStatus::Unknown},
    {&webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, TextId::CannotShowType,
     WebErrorStatus::Unknown},
    {&webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, TextId::CannotShowAddress,
     WebErrorStatus::Unknown},
    {&webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, TextId::RestrictedPort,
     WebErrorStatus::BlockedPort},
};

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

std::string Escaped(std::string_view text)
{
    const std::unique_ptr<gchar, decltype(&g_free)> escaped(
        g_markup_escape_text(text.data(), static_cast<gssize>(text.size())), &g_free);
    return escaped.get();
}

// Shown under the page's own address, in the look of the program's windows.
std::string MessagePage(std::string_view bodyId, TextId headingText, const char* uri, TextId reasonText,
                        std::string_view engineMessage)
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
            "#engine-message{color:#666;font-size:.9em;border-top:1px solid #e0e0e0;padding-top:.8em;}"
            "</style></head><body id=\"";
    page += bodyId;
    page += "\"><main><h1>";
    page += Escaped(heading);
    page += "</h1><p id=\"address\">";
    page += Escaped(uri ? uri : "");
    page += "</p><p id=\"reason\">";
    page += Escaped(reason);
    page += "</p>";
    if (!engineMessage.empty()) {
        page += "<p id=\"engine-message\">";
        page += Escaped(engineMessage);
        page += "</p>";
    }
    page += "</main></body></html>";
    return page;
}

const ErrorReason* KnownReasonFor(const GError& error)
{
    for (const ErrorReason& known : kErrorReasons)
        if (error.domain == known.domain() && error.code == known.code)
            return &known;
    return nullptr;
}

TextId ReasonFor(const GError& error)
{
    const ErrorReason* const known = KnownReasonFor(error);
    return known ? known->reason : TextId::OtherLoadError;
}

TextId ReasonFor(int status)
{
    for (const StatusReason& known : kStatusReasons)
        if (known.status == status)
            return known.reason;
    return status < 500 ? TextId::HttpOtherClientError : TextId::HttpOtherServerError;
}

} // namespace

std::string LoadErrorPage(const char* uri, const GError& error)
{
    return MessagePage("talvern-load-error", TextId::LoadErrorHeading, uri, ReasonFor(error),
                       error.message ? error.message : "");
}

WebErrorStatus ErrorStatusOf(const GError& error)
{
    const ErrorReason* const known = KnownReasonFor(error);
    return known ? known->status : WebErrorStatus::Unknown;
}

std::string HttpErrorPage(const char* uri, int status)
{
    return MessagePage("talvern-load-error", TextId::LoadErrorHeading, uri, ReasonFor(status),
                       "HTTP " + std::to_string(status));
}

std::string StoppedPage(const char* uri, WebKitWebProcessTerminationReason reason)
{
    return MessagePage(
        "talvern-page-stopped", TextId::StoppedHeading, uri,
        reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? TextId::ProcessOutOfMemory : TextId::ProcessEnded, {});
}

} // namespace platform
