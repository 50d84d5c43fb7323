// Trust for one extra certificate on named hosts only, as the test site needs;
// certificate checking itself always stays on.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

typedef struct _GTlsCertificate GTlsCertificate;
typedef struct _SoupMessage SoupMessage;

namespace platform {

// A PEM certificate trusted for some hosts, kept for the whole run: a network
// process the engine starts again has forgotten it and is given it again.
class ExtraCertificate {
public:
    // Reads the certificate at `pemPath` for `hosts` ("host", "host:port" or
    // "[v6]:port"); an error message when it cannot be read.
    static std::variant<ExtraCertificate, std::string> Read(const std::string& pemPath,
                                                            const std::vector<std::string>& hosts);

    // Trusts it for its hosts in the browser context all views share.
    void GiveToEngine() const;
    // Whether `certificate` is this one, offered by one of its hosts (a name
    // without port).
    bool Vouches(GTlsCertificate* certificate, std::string_view host) const;

private:
    ExtraCertificate(std::shared_ptr<GTlsCertificate> certificate, std::vector<std::string> hosts);

    std::shared_ptr<GTlsCertificate> m_certificate;
    // Without ports.
    std::vector<std::string> m_hosts;
};

// Lets `message`, a request of the program's own HTTP client, accept the
// certificate `trusted` vouches for its host besides those the system
// trusts: what the views trust.
void TrustForMessage(SoupMessage* message, const ExtraCertificate& trusted);

// Reads the certificate and trusts it at once. Returns an error message, or
// an empty string on success.
std::string TrustCertificateForHosts(const std::string& pemPath, const std::vector<std::string>& hosts);

// "host:port" -> "host", "[::1]:443" -> "::1"; a bare host is kept as it is.
std::string HostWithoutPort(std::string_view host);

} // namespace platform
