/*
 * Makes two network paths accept one extra certificate for named hosts. The WebKit engine gets an
 * exception per host in its default context. A libsoup message gets a network-event handler, which
 * waits for the TLS handshake and then hangs an accept-certificate handler on that connection;
 * this one asks Vouches. Each handler owns a heap copy of its data, freed with its closure, so the
 * caller's ExtraCertificate need not outlive the call.
 */
#include "platform/CertificateTrust.h"

#include "res/TextTable.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// The certificate a handshake may offer, and the host it was asked of.
struct HostTrust {
    ExtraCertificate certificate;
    std::string host;
};

gboolean OnAcceptCertificate(GTlsConnection* /*connection*/, GTlsCertificate* certificate,
                             GTlsCertificateFlags /*errors*/, gpointer held)
{
    const auto* trust = static_cast<const HostTrust*>(held);
    // GIO asks this for a certificate its own checks did not pass. TRUE accepts it despite the
    // errors; FALSE adds no trust.
    return trust->certificate.Vouches(certificate, trust->host);
}

void ForgetHostTrust(gpointer held, GClosure* /*closure*/)
{
    // The unnamed unique_ptr takes the object back and deletes it at the end of this statement.
    std::unique_ptr<HostTrust>(static_cast<HostTrust*>(held));
}

void ForgetCertificate(gpointer held, GClosure* /*closure*/)
{
    std::unique_ptr<ExtraCertificate>(static_cast<ExtraCertificate*>(held));
}

void OnNetworkEvent(SoupMessage* message, GSocketClientEvent event, GIOStream* connection, gpointer held)
{
    SoupURI* const uri = soup_message_get_uri(message);
    const char* const host = uri ? soup_uri_get_host(uri) : nullptr;
    // Earlier events have no TLS connection to attach to, and after the handshake the decision has
    // already been made.
    if (event != G_SOCKET_CLIENT_TLS_HANDSHAKING || !G_IS_TLS_CLIENT_CONNECTION(connection) || !host)
        return;
    // The host is copied for each handshake, since a redirect can give the message another URI.
    auto trust = std::make_unique<HostTrust>(HostTrust{*static_cast<const ExtraCertificate*>(held), host});
    g_signal_connect_data(connection, "accept-certificate", G_CALLBACK(&OnAcceptCertificate), trust.release(),
                          &ForgetHostTrust, GConnectFlags{});
}

} // namespace

void TrustForMessage(SoupMessage* message, const ExtraCertificate& trusted)
{
    g_signal_connect_data(message, "network-event", G_CALLBACK(&OnNetworkEvent),
                          std::make_unique<ExtraCertificate>(trusted).release(), &ForgetCertificate, GConnectFlags{});
}

std::string HostWithoutPort(std::string_view host)
{
    if (host.starts_with('[')) {
        const auto close = host.find(']');
        // For "[::1]:443" the bracket closes at 4, so three characters from 1 on give "::1".
        // Without a closing bracket everything after the opening one is taken.
        return std::string(host.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    const auto colon = host.find(':');
    // More than one colon is a bare IPv6 literal, which has no port.
    if (colon == std::string_view::npos || host.find(':', colon + 1) != std::string_view::npos)
        return std::string(host);
    return std::string(host.substr(0, colon));
}

ExtraCertificate::ExtraCertificate(std::shared_ptr<GTlsCertificate> certificate, std::vector<std::string> hosts)
    : m_certificate(std::move(certificate)), m_hosts(std::move(hosts))
{
}

std::variant<ExtraCertificate, std::string> ExtraCertificate::Read(const std::string& pemPath,
                                                                   const std::vector<std::string>& hosts)
{
    GError* rawError = nullptr;
    std::shared_ptr<GTlsCertificate> certificate(g_tls_certificate_new_from_file(pemPath.c_str(), &rawError),
                                                 &g_object_unref);
    if (!certificate) {
        const std::unique_ptr<GError, decltype(&g_error_free)> error(rawError, &g_error_free);
        return res::Utf8Text(res::TextId::CertificateStart) + pemPath +
               res::Utf8Text(res::TextId::CertificateUnreadable) + error->message;
    }
    std::vector<std::string> names;
    // Ports go here, once, because both Vouches and the engine's exceptions go by the bare host.
    for (const std::string& host : hosts)
        names.push_back(HostWithoutPort(host));
    return ExtraCertificate(std::move(certificate), std::move(names));
}

void ExtraCertificate::GiveToEngine() const
{
    WebKitWebContext* const context = webkit_web_context_get_default();
    for (const std::string& host : m_hosts)
        webkit_web_context_allow_tls_certificate_for_host(context, m_certificate.get(), host.c_str());
}

bool ExtraCertificate::Vouches(GTlsCertificate* certificate, std::string_view host) const
{
    // The host must equal a listed one exactly, so letter case counts and a subdomain does not
    // match. The certificate must be the same one, not merely one from the same issuer.
    return certificate && std::ranges::find(m_hosts, host) != m_hosts.end() &&
           g_tls_certificate_is_same(certificate, m_certificate.get());
}

std::string TrustCertificateForHosts(const std::string& pemPath, const std::vector<std::string>& hosts)
{
    auto certificate = ExtraCertificate::Read(pemPath, hosts);
    if (const auto* problem = std::get_if<std::string>(&certificate))
        return *problem;
    std::get<ExtraCertificate>(certificate).GiveToEngine();
    return {};
}

} // namespace platform
