// Following with both hosts set as "address:443", as a user may write them:
// the engine shows and asks for these pages without the port, and each
// click in either view is followed once in the other. The site has to listen
// on port 443; where that port cannot be had, the program reports itself
// skipped.
#include "browser/TALVERNView.h"
#include "tests/support/AppUnderTest.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>

namespace {

using namespace app_test;
using testing_support::RunUntil;

constexpr int kDefaultPort = 443;
// What ctest takes for a skipped test.
constexpr int kSkipped = 77;

// Whether both addresses of the test site can listen on `port`; says why not.
bool CanListenOn(int port)
{
    for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // As the site's server does: connections of a run before may linger.
        const int reuse = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, address, &where.sin_addr);
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (!bound) {
            std::cout << "skipped: cannot listen on " << address << ":" << port << " (" << std::strerror(error)
                      << ")\n";
            return false;
        }
    }
    return true;
}

using FollowingOnTheDefaultPort = StartedPair;

TEST_F(FollowingOnTheDefaultPort, EachClickInEitherViewIsFollowedOnce)
{
    ASSERT_TRUE(Site().Hosts().kr.ends_with(":443")) << Site().Hosts().kr;
    const std::string krHost = ShownHost(Site().Hosts().kr);
    const std::string usHost = ShownHost(Site().Hosts().us);
    struct Step {
        bool inUsView;
        std::string page;
    };
    const Step steps[] = {
        {true, "news/"}, {false, "news/1?tab=a"}, {true, "news/2?tab=a"}, {false, "news/"}, {true, "news/1?tab=a"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.page);
        Site().ClearRequests();
        const std::string kr = "/ko-kr/game/" + step.page;
        const std::string us = "/en-us/game/" + step.page;
        ClickTo(step.inUsView ? *m_us : *m_kr, step.inUsView ? UsUrl(us) : KrUrl(kr));
        EXPECT_TRUE(WaitForPage(*m_kr, KrUrl(kr)));
        EXPECT_TRUE(WaitForPage(*m_us, UsUrl(us)));
        EXPECT_TRUE(RunUntil(NothingOwed, kLoadTimeout));
        testing_support::RunFor(kSettle);
        // Loaded once each: neither page only shown as an address in the
        // other view, nor sent back.
        EXPECT_EQ(CountRequests(krHost, kr), 1u);
        EXPECT_EQ(CountRequests(usHost, us), 1u);
        EXPECT_EQ(RunScript(*m_kr, "document.readyState"), "complete");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!CanListenOn(kDefaultPort))
        return kSkipped;
    return RunAppTests(argc, argv, kDefaultPort);
}
