#include "platform/CertificateTrust.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace platform {

std::string HostWithoutPort(std::string_view host)
{
    if (host.starts_with('[')) {
        const auto close = host.find(']');
        return std::string(host.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    const auto colon = host.find(':');
    // More than one colon is a bare IPv6 literal, which has no port.
    if (colon == std::string_view::npos || host.find(':', colon + 1) != std::string_view::npos)
        return std::string(host);
    return std::string(host.substr(0, colon));
}

std::string TrustCertificateForHosts(const std::string& pemPath, const std::vector<std::string>& hosts)
{
    GError* rawError = nullptr;
    const std::unique_ptr<GTlsCertificate, decltype(&g_object_unref)> certificate(
        g_tls_certificate_new_from_file(pemPath.c_str(), &rawError), &g_object_unref);
    if (!certificate) {
        const std::unique_ptr<GError, decltype(&g_error_free)> error(rawError, &g_error_free);
        return "인증서 " + pemPath + "을(를) 읽을 수 없습니다: " + error->message;
    }
    WebKitWebContext* const context = webkit_web_context_get_default();
    for (const std::string& host : hosts)
        webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), HostWithoutPort(host).c_str());
    return {};
}

} // namespace platform
