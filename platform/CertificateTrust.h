// Trust for one extra certificate on named hosts only, as the test site needs;
// certificate checking itself always stays on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Trusts the PEM certificate at `pemPath` for each of `hosts` ("host",
// "host:port" or "[v6]:port") in the browser context all views share.
// Returns an error message, or an empty string on success.
std::string TrustCertificateForHosts(const std::string& pemPath, const std::vector<std::string>& hosts);

// "host:port" -> "host", "[::1]:443" -> "::1"; a bare host is kept as it is.
std::string HostWithoutPort(std::string_view host);

} // namespace platform
