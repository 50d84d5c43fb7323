// The project's own two-edition test site, served over HTTPS on loopback by a
// child process for as long as this object lives.
#pragma once

#include "site/SiteTable.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct SiteRequest {
    std::string host; // the Host header, "127.0.0.2:PORT"
    std::string path; // path and query, "/ko-kr/game/?q=1"
    int status = 0;   // the answer's; 0 for an arrival
    std::string method;
};

// ASCII text, as URLs of the test site are, in the browser layer's UTF-16
// and back.
std::u16string U16(std::string_view ascii);
std::string Narrow(std::u16string_view text);

// A port on 127.0.0.2 that nothing listens on, for refused connections.
int ClosedPort();

class TestSite {
public:
    // Starts the server on `port` for both hosts (0: a free one), with
    // `options` added to its command line (--redirect FROM=TO, say), and waits
    // until it answers; throws on failure.
    explicit TestSite(int port = 0, const std::vector<std::string>& options = {});
    ~TestSite(); // stops it

    TestSite(const TestSite&) = delete;
    TestSite& operator=(const TestSite&) = delete;

    const site::SiteHosts& Hosts() const { return m_hosts; }
    // The PEM certificate the server presents, to be trusted for its two hosts.
    const std::string& CertificatePath() const { return m_certificatePath; }
    // What the built program, started as a child, needs in its environment to
    // run against this site with `home` and `configHome` as its own.
    std::map<std::string, std::string> ProgramEnvironment(const std::filesystem::path& home,
                                                          const std::filesystem::path& configHome) const;
    // Every request answered so far, in the order the server saw them.
    std::vector<SiteRequest> Requests() const;
    // How many of them were for `host` with exactly this path and query, or
    // with one that starts with `prefix`.
    std::size_t CountRequests(const std::string& host, const std::string& path) const;
    std::size_t CountRequestsFrom(const std::string& host, const std::string& prefix) const;
    // Every request the server has taken so far, answered or not, in the
    // order they came: a slow page is here while it is still being answered.
    std::vector<SiteRequest> Arrivals() const;
    // Clears both lists.
    void ClearRequests();

private:
    void Start(int port, const std::vector<std::string>& options);
    void Stop() noexcept;

    site::SiteHosts m_hosts;
    std::string m_directory;
    std::string m_certificatePath;
    std::string m_logPath;
    std::string m_arrivalsPath;
    // Where the requests not yet cleared begin in either log.
    std::size_t m_logOffset = 0;
    std::size_t m_arrivalsOffset = 0;
    int m_pid = -1;
};

} // namespace testing_support
