/*
 * Checks that a host loses its port and its IPv6 brackets, and that a certificate file that does
 * not exist is reported by its path.
 */
#include "platform/CertificateTrust.h"

#include <gtest/gtest.h>

namespace {

TEST(HostWithoutPort, KeepsTheHostNameOnly)
{
    // A bare ::1 must stay whole, since its last colon introduces no port.
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.2:8443", "127.0.0.2"},
        {"kr.talvern.com", "kr.talvern.com"},
        {"kr.talvern.com:443", "kr.talvern.com"},
        {"[::1]:8443", "::1"},
        {"[::1]", "::1"},
        {"::1", "::1"},
    };
    for (const auto& [host, expected] : cases)
        EXPECT_EQ(platform::HostWithoutPort(host), expected) << host;
}

TEST(TrustCertificateForHosts, ReportsAMissingCertificate)
{
    const std::string error = platform::TrustCertificateForHosts("/nonexistent/cert.pem", {"127.0.0.2:1"});
    EXPECT_NE(error.find("/nonexistent/cert.pem"), std::string::npos) << error;
}

} // namespace
