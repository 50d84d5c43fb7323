/*
 * Pins down which host settings are accepted and where the host of each edition comes from.
 * HostValueProblem answers an empty string for a usable host and a reason for any other.
 * ResolveHosts lays the environment over the store over the defaults, separately for the two
 * editions, and returns a variant: the two hosts, or a message that refuses them. The tests read
 * that message for the setting's name and the quoted value, so rewording it can break them.
 */
#include "site/HostSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(HostValue, AcceptsHostsWithOptionalPorts)
{
    for (const char* good : {"kr.talvern.com", "localhost", "a-b.c1.example", "127.0.0.2", "127.0.0.2:8443",
                             "kr.talvern.com:1", "kr.talvern.com:65535", "[::1]", "[::1]:443", "[2001:db8::1]",
                             "[fe80::1:2:3:4:5:6]", "[::ffff:127.0.0.1]:8443", "[1:2:3:4:5:6:7:8]", "KR.Talvern.COM"})
        EXPECT_EQ(site::HostValueProblem(good), "") << good;
}

TEST(HostValue, RefusesEverythingElseWithAReason)
{
    // Ports run from 1 to 65535, so ":0" and ":65536" are refused, and so is a colon with nothing
    // after it. A name made only of numbers has to be a full IPv4 address, which is why "1.2.3"
    // fails, and IPv6 needs its brackets.
    for (const char* bad : {"",
                            " ",
                            "kr.talvern.com ",
                            "https://kr.talvern.com",
                            "kr.talvern.com/ko-kr/",
                            "kr.talvern.com?x",
                            "user@kr.talvern.com",
                            "kr talvern.com",
                            "kr.talvern.com:",
                            "kr.talvern.com:0",
                            "kr.talvern.com:65536",
                            "kr.talvern.com:80a",
                            "kr..talvern.com",
                            "-kr.talvern.com",
                            "kr-.talvern.com",
                            "kr_x.talvern.com",
                            ".kr.talvern.com",
                            "256.0.0.1",
                            "1.2.3",
                            "1.2.3.4.5",
                            "::1",
                            "[::1",
                            "[1:2:3:4:5:6:7:8:9]",
                            "[1::2::3]",
                            "[::1]x",
                            "[g::1]",
                            "한국.example",
                            "kr.talvern.com:443:1",
                            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example"})
        EXPECT_NE(site::HostValueProblem(bad), "") << '"' << bad << '"';
}

TEST(ResolveHosts, EnvironmentOverridesStoreOverridesDefaults)
{
    const site::SiteHosts defaults{"kr.talvern.com", "us.talvern.com"};
    struct Case {
        site::HostSource source;
        site::SiteHosts expected;
    };
    // A field left out of the source is unset and lets the next layer through. In the third case
    // the store and the environment both give a Korean host and the environment wins, while the US
    // host stays the default.
    const Case cases[] = {
        {{}, defaults},
        {{.storeKr = "kr.store.test"}, {"kr.store.test", "us.talvern.com"}},
        {{.storeKr = "kr.store.test", .envKr = "127.0.0.2:8443"}, {"127.0.0.2:8443", "us.talvern.com"}},
        {{.storeUs = "us.store.test", .envKr = "127.0.0.2:8443", .envUs = "127.0.0.3:8443"},
         {"127.0.0.2:8443", "127.0.0.3:8443"}},
    };
    for (const Case& c : cases) {
        const auto resolved = site::ResolveHosts(defaults, c.source);
        // The streamed std::get runs only when the assertion fails. On success the variant holds
        // no string and the call would throw.
        ASSERT_TRUE(std::holds_alternative<site::SiteHosts>(resolved)) << std::get<std::string>(resolved);
        EXPECT_EQ(std::get<site::SiteHosts>(resolved), c.expected);
    }
}

TEST(ResolveHosts, RefusalNamesTheSettingAndTheValue)
{
    const site::SiteHosts defaults{"kr.talvern.com", "us.talvern.com"};
    struct Case {
        site::HostSource source;
        std::vector<std::string> mentions;
    };
    // An empty stored value is refused, not treated as unset. The last two cases clash after
    // layering: envKr equals the built-in US host, and "x.test" equals "X.TEST" because host case
    // does not count.
    const Case cases[] = {
        {{.envUs = "https://us.talvern.com"}, {"환경 변수 TALVERN_US_HOST", "\"https://us.talvern.com\""}},
        {{.storeKr = ""}, {"설정 Site/KrHost", "\"\""}},
        {{.envKr = "us.talvern.com"}, {"TALVERN_KR_HOST", "빌드에 넣은 TALVERN_US_HOST", "\"us.talvern.com\""}},
        {{.storeKr = "x.test", .storeUs = "X.TEST"}, {"Site/KrHost", "Site/UsHost", "서로 다른 호스트"}},
    };
    for (const Case& c : cases) {
        const auto resolved = site::ResolveHosts(defaults, c.source);
        ASSERT_TRUE(std::holds_alternative<std::string>(resolved));
        for (const std::string& mention : c.mentions)
            EXPECT_NE(std::get<std::string>(resolved).find(mention), std::string::npos)
                << std::get<std::string>(resolved) << " lacks " << mention;
    }
}

TEST(ResolveHosts, BuiltInDefaultsAreValid)
{
    // With nothing set the defaults go through the same checks, so a build given a malformed host,
    // or one host for both editions, fails here.
    EXPECT_TRUE(std::holds_alternative<site::SiteHosts>(site::ResolveHosts(site::DefaultHosts(), {})));
}

} // namespace
