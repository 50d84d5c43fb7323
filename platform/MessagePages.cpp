#include "platform/MessagePages.h"

#include <memory>
#include <string_view>

namespace platform {

namespace {

struct ErrorReason {
    GQuark (*domain)();
    int code;
    const char* reason;
    WebErrorStatus status;
};

constexpr const char* kCannotResolve =
    "서버의 주소를 찾을 수 없습니다. 주소가 맞는지, 인터넷에 연결되어 있는지 확인하십시오.";
constexpr const char* kCannotConnect =
    "서버에 연결할 수 없습니다. 서버가 연결을 거부했거나 서버에 닿을 수 없습니다. 주소가 맞는지, 서버가 실행 중인지 "
    "확인하십시오.";
constexpr const char* kConnectionLost = "서버와의 연결이 끊어졌습니다. 잠시 후 다시 시도하십시오.";
constexpr const char* kNotSecure = "서버와 안전하게 연결하지 못했습니다.";

// The common failures, by the error the engine reports for them: its
// network library's transport codes, or the GIO error underneath.
const ErrorReason kErrorReasons[] = {
    {&soup_http_error_quark, SOUP_STATUS_CANT_RESOLVE, kCannotResolve, WebErrorStatus::HostNameNotResolved},
    {&soup_http_error_quark, SOUP_STATUS_CANT_RESOLVE_PROXY, "프록시 서버의 주소를 찾을 수 없습니다. 프록시 설정을 확인하십시오.", WebErrorStatus::HostNameNotResolved},
    {&soup_http_error_quark, SOUP_STATUS_CANT_CONNECT, kCannotConnect, WebErrorStatus::ConnectionRefused},
    {&soup_http_error_quark, SOUP_STATUS_CANT_CONNECT_PROXY, "프록시 서버에 연결할 수 없습니다. 프록시 설정을 확인하십시오.", WebErrorStatus::ConnectionRefused},
    {&soup_http_error_quark, SOUP_STATUS_SSL_FAILED, kNotSecure, WebErrorStatus::CertificateIsInvalid},
    {&soup_http_error_quark, SOUP_STATUS_TLS_FAILED, kNotSecure, WebErrorStatus::CertificateIsInvalid},
    {&soup_http_error_quark, SOUP_STATUS_IO_ERROR, kConnectionLost, WebErrorStatus::Disconnected},
    {&soup_http_error_quark, SOUP_STATUS_MALFORMED, "서버의 응답을 알아볼 수 없습니다.", WebErrorStatus::Unknown},
    {&soup_http_error_quark, SOUP_STATUS_TOO_MANY_REDIRECTS, "서버가 이 페이지를 너무 여러 번 다른 주소로 보냈습니다.", WebErrorStatus::Unknown},
    {&g_io_error_quark, G_IO_ERROR_CONNECTION_REFUSED, kCannotConnect, WebErrorStatus::ConnectionRefused},
    {&g_resolver_error_quark, G_RESOLVER_ERROR_NOT_FOUND, kCannotResolve, WebErrorStatus::HostNameNotResolved},
    {&g_resolver_error_quark, G_RESOLVER_ERROR_TEMPORARY_FAILURE,
     "서버의 주소를 지금은 찾을 수 없습니다. 인터넷 연결을 확인하고 잠시 후 다시 시도하십시오.", WebErrorStatus::HostNameNotResolved},
    {&g_io_error_quark, G_IO_ERROR_HOST_NOT_FOUND, kCannotResolve, WebErrorStatus::HostNameNotResolved},
    {&g_io_error_quark, G_IO_ERROR_TIMED_OUT, "서버가 제시간에 응답하지 않았습니다. 잠시 후 다시 시도하십시오.", WebErrorStatus::TimedOut},
    {&g_io_error_quark, G_IO_ERROR_NETWORK_UNREACHABLE, "네트워크에 연결할 수 없습니다. 인터넷 연결을 확인하십시오.", WebErrorStatus::ServerUnreachable},
    {&g_io_error_quark, G_IO_ERROR_HOST_UNREACHABLE, "서버에 연결할 수 없습니다. 인터넷 연결을 확인하십시오.", WebErrorStatus::ServerUnreachable},
    {&g_io_error_quark, G_IO_ERROR_CONNECTION_CLOSED, kConnectionLost, WebErrorStatus::Disconnected},
    {&g_io_error_quark, G_IO_ERROR_BROKEN_PIPE, kConnectionLost, WebErrorStatus::Disconnected},
    {&g_tls_error_quark, G_TLS_ERROR_BAD_CERTIFICATE,
     "서버의 인증서를 신뢰할 수 없어 안전하게 연결하지 않았습니다.", WebErrorStatus::CertificateIsInvalid},
    {&g_tls_error_quark, G_TLS_ERROR_HANDSHAKE, kNotSecure, WebErrorStatus::CertificateIsInvalid},
    {&webkit_network_error_quark, WEBKIT_NETWORK_ERROR_TRANSPORT, "서버와 주고받는 중에 오류가 생겼습니다.", WebErrorStatus::Unknown},
    {&webkit_network_error_quark, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, "이 주소의 프로토콜은 열 수 없습니다.", WebErrorStatus::Unknown},
    {&webkit_network_error_quark, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, "파일이 없습니다.", WebErrorStatus::Unknown},
    {&webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, "이 형식의 내용은 보여 줄 수 없습니다.", WebErrorStatus::Unknown},
    {&webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, "이 주소는 열 수 없습니다.", WebErrorStatus::Unknown},
    {&webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
     "이 주소의 포트는 보안을 위해 막혀 있어 연결하지 않았습니다.", WebErrorStatus::BlockedPort},
};

constexpr const char* kOtherError = "페이지를 불러오는 중에 오류가 생겼습니다.";

struct StatusReason {
    int status;
    const char* reason;
};

const StatusReason kStatusReasons[] = {
    {400, "서버가 요청을 잘못된 것으로 보고 처리하지 않았습니다."},
    {401, "이 페이지를 보려면 로그인해야 합니다."},
    {403, "이 페이지를 볼 권한이 없습니다."},
    {404, "페이지를 찾을 수 없습니다. 주소가 바뀌었거나 페이지가 없어졌을 수 있습니다."},
    {408, "서버가 요청을 기다리다가 시간이 지났습니다. 다시 시도하십시오."},
    {410, "이 페이지는 없어졌습니다."},
    {429, "요청이 너무 많습니다. 잠시 후 다시 시도하십시오."},
    {500, "서버에 내부 오류가 생겼습니다. 잠시 후 다시 시도하십시오."},
    {502, "서버가 다른 서버에서 잘못된 응답을 받았습니다. 잠시 후 다시 시도하십시오."},
    {503, "서버가 지금은 요청을 처리할 수 없습니다. 잠시 후 다시 시도하십시오."},
    {504, "서버가 다른 서버의 응답을 제시간에 받지 못했습니다. 잠시 후 다시 시도하십시오."},
};

constexpr const char* kOtherClientError = "서버가 요청을 처리하지 않았습니다.";
constexpr const char* kOtherServerError = "서버에 오류가 생겼습니다. 잠시 후 다시 시도하십시오.";

constexpr const char* kLoadErrorHeading = "페이지를 열 수 없습니다";
constexpr const char* kStoppedHeading = "페이지가 작동을 멈췄습니다";

std::string Escaped(std::string_view text)
{
    const std::unique_ptr<gchar, decltype(&g_free)> escaped(
        g_markup_escape_text(text.data(), static_cast<gssize>(text.size())), &g_free);
    return escaped.get();
}

// Shown under the page's own address, in the look of the program's windows.
std::string MessagePage(std::string_view bodyId, std::string_view heading, const char* uri, std::string_view reason,
                        std::string_view engineMessage)
{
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

const char* ReasonFor(const GError& error)
{
    const ErrorReason* const known = KnownReasonFor(error);
    return known ? known->reason : kOtherError;
}

const char* ReasonFor(int status)
{
    for (const StatusReason& known : kStatusReasons)
        if (known.status == status)
            return known.reason;
    return status < 500 ? kOtherClientError : kOtherServerError;
}

} // namespace

std::string LoadErrorPage(const char* uri, const GError& error)
{
    return MessagePage("talvern-load-error", kLoadErrorHeading, uri, ReasonFor(error),
                       error.message ? error.message : "");
}

WebErrorStatus ErrorStatusOf(const GError& error)
{
    const ErrorReason* const known = KnownReasonFor(error);
    return known ? known->status : WebErrorStatus::Unknown;
}

std::string HttpErrorPage(const char* uri, int status)
{
    return MessagePage("talvern-load-error", kLoadErrorHeading, uri, ReasonFor(status),
                       "HTTP " + std::to_string(status));
}

std::string StoppedPage(const char* uri, WebKitWebProcessTerminationReason reason)
{
    return MessagePage("talvern-page-stopped", kStoppedHeading, uri,
                       reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                           ? "이 페이지를 실행하던 프로세스가 허용된 것보다 많은 메모리를 써서 끝났습니다."
                           : "이 페이지를 실행하던 프로세스가 예기치 않게 끝났습니다.",
                       {});
}

} // namespace platform
