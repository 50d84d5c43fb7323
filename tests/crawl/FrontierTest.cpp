/*
 * Pins down how crawl addresses are reduced to one spelling, filtered and handed out in order. Add
 * decides at once whether an address enters the queue, judging its normalised form against the
 * site table, the robots rules, the bound and what is already known; Next then takes pages from
 * the front. Links found on a page go back in through Add while the queue is being emptied, which
 * is what makes the crawl breadth-first. Each test that needs a Frontier builds its own over the
 * shared table, so no queue state passes between tests.
 */
#include "crawl/Frontier.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using crawl::Discovery;
using crawl::FoundBy;
using crawl::Frontier;

// The Korean host comes first and the US host second. The port is part of the host here, so every
// address the tests expect to be queued carries 8443.
const site::SiteTable kTable({"kr.test:8443", "us.test:8443"});
const Discovery kHome{FoundBy::Home, ""};

struct NormalCase {
    const char* url;
    const char* normalised;
};

TEST(Frontier, OneSpellingPerAddress)
{
    // The scheme and host are lowered, but the case of the path is kept, since /Game/ and /game/
    // may be different pages. Port 443 is the https default and is dropped, while 8443 stays. The
    // fragment goes and the query stays. An empty path becomes a slash, even in front of a query,
    // and a mailto address comes back unchanged.
    const NormalCase cases[] = {
        {"https://KR.test:8443/ko-kr/game/#top", "https://kr.test:8443/ko-kr/game/"},
        {"HTTPS://kr.test:443/ko-kr/Game/", "https://kr.test/ko-kr/Game/"},
        {"https://kr.test:8443", "https://kr.test:8443/"},
        {"https://kr.test:8443?q=1", "https://kr.test:8443/?q=1"},
        {"https://kr.test:8443/ko-kr/news/1?tab=a#x", "https://kr.test:8443/ko-kr/news/1?tab=a"},
        {"mailto:someone@kr.test", "mailto:someone@kr.test"},
    };
    for (const NormalCase& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(crawl::NormalisedUrl(c.url), c.normalised);
    }
    EXPECT_EQ(crawl::OriginOfUrl("https://kr.test:8443/ko-kr/a?b"), "https://kr.test:8443");
    EXPECT_EQ(crawl::PathAndQueryOf("https://kr.test:8443/ko-kr/a?b"), "/ko-kr/a?b");
    EXPECT_EQ(crawl::PathAndQueryOf("https://kr.test:8443"), "/");
}

TEST(Frontier, TheBoundIsAWholeNumberFromOne)
{
    // The range is 1 to 1000000, both ends included, and the whole text must be digits: a sign, a
    // space or a trailing letter gives no bound. The last case is too large for 64 bits and has to
    // be refused, not wrapped round to a small number.
    const std::pair<const char*, std::optional<std::size_t>> cases[] = {
        {"1", 1},
        {"250", 250},
        {"1000000", 1000000},
        {"1000001", std::nullopt},
        {"0", std::nullopt},
        {"-3", std::nullopt},
        {"+3", std::nullopt},
        {"3.5", std::nullopt},
        {"", std::nullopt},
        {" 3", std::nullopt},
        {"3x", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& [text, bound] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(crawl::ParseVisitBound(text), bound);
    }
}

// Empties the queue through Next, so each page taken also counts as a visit. Its address stays
// known, and adding it again later is still refused.
std::vector<std::string> Drain(Frontier& frontier)
{
    std::vector<std::string> urls;
    while (const auto page = frontier.Next())
        urls.push_back(page->url);
    return urls;
}

TEST(Frontier, QueuesEachInSitePageOnceInTheOrderFound)
{
    // A bound of 0 holds nothing back here, although ParseVisitBound refuses "0" as text.
    Frontier frontier(kTable, 0);
    struct AddCase {
        const char* url;
        bool queued;
    };
    // The order matters, because a refusal as a duplicate needs the earlier line: the #section and
    // KR.TEST forms both normalise to the first address. An English path on the Korean host is
    // outside the site, as are plain http and /ko-kr without its closing slash. Two queries on one
    // path are two pages.
    const AddCase cases[] = {
        {"https://kr.test:8443/ko-kr/game/", true},
        {"https://us.test:8443/en-us/game/", true},
        {"https://kr.test:8443/ko-kr/game/#section", false},
        {"https://KR.TEST:8443/ko-kr/game/", false},
        {"https://kr.test:8443/ko-kr/game/news/", true},
        {"https://kr.test:8443/en-us/game/", false},
        {"https://elsewhere.test/ko-kr/game/", false},
        {"http://kr.test:8443/ko-kr/game/a", false},
        {"https://kr.test:8443/outside/", false},
        {"https://kr.test:8443/ko-kr", false},
        {"https://us.test:8443/en-us/game/news/1?tab=a", true},
        {"https://us.test:8443/en-us/game/news/1?tab=b", true},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(frontier.Add(c.url, kHome), c.queued);
    }
    EXPECT_EQ(frontier.Known(), 5u);
    const auto first = frontier.Next();
    // The optional is dereferenced on the next line, so an empty one must stop the test here.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->edition, site::RegionKr);
    const auto second = frontier.Next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->edition, site::RegionUs);
    EXPECT_EQ(Drain(frontier), (std::vector<std::string>{"https://kr.test:8443/ko-kr/game/news/",
                                                         "https://us.test:8443/en-us/game/news/1?tab=a",
                                                         "https://us.test:8443/en-us/game/news/1?tab=b"}));
    // The queue is empty by now, so this refusal comes from the memory of addresses, not from a
    // waiting entry.
    EXPECT_FALSE(frontier.Add("https://kr.test:8443/ko-kr/game/news/", kHome));
}

TEST(Frontier, BreadthFirstWithLinksFoundWhileVisiting)
{
    Frontier frontier(kTable, 0);
    frontier.Add("https://kr.test:8443/ko-kr/a", kHome);
    frontier.Add("https://kr.test:8443/ko-kr/b", kHome);
    std::vector<std::string> order;
    // a links to a1 and a2, b to b1; a1 to a11: levels come out whole.
    const std::map<std::string, std::vector<std::string>> links = {
        {"https://kr.test:8443/ko-kr/a", {"https://kr.test:8443/ko-kr/a1", "https://kr.test:8443/ko-kr/a2"}},
        {"https://kr.test:8443/ko-kr/b", {"https://kr.test:8443/ko-kr/b1", "https://kr.test:8443/ko-kr/a"}},
        {"https://kr.test:8443/ko-kr/a1", {"https://kr.test:8443/ko-kr/a11"}},
    };
    // Add is called inside the loop that drains the queue. After a is taken the queue is b, a1,
    // a2; b puts b1 behind them, and a1 puts a11 behind b1. The link from b back to a is refused,
    // otherwise a would be visited twice.
    while (const auto page = frontier.Next()) {
        // The label is what follows the last slash, so .../ko-kr/a11 is recorded as a11.
        order.push_back(page->url.substr(page->url.rfind('/') + 1));
        if (const auto found = links.find(page->url); found != links.end()) {
            for (const std::string& link : found->second)
                frontier.Add(link, {FoundBy::Link, page->url});
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a1", "a2", "b1", "a11"}));
}

TEST(Frontier, TheBoundCountsVisitsAndCounterpartsAreNotVisitedTwice)
{
    Frontier frontier(kTable, 3);
    for (const char* path : {"/ko-kr/a", "/ko-kr/b", "/ko-kr/c", "/ko-kr/d", "/ko-kr/e"})
        frontier.Add(std::string("https://kr.test:8443") + path, kHome);
    frontier.Add("https://us.test:8443/en-us/a", kHome);
    // The bound already holds when pages are added: a, b and c fill it, and d, e and the US page
    // never become known.
    EXPECT_EQ(frontier.Known(), 3u);
    // a's counterpart, loaded beside it, does not take a visit of its own.
    frontier.MarkVisited("https://us.test:8443/en-us/a");
    EXPECT_FALSE(frontier.Add("https://us.test:8443/en-us/a#x", kHome));
    EXPECT_EQ(Drain(frontier), (std::vector<std::string>{"https://kr.test:8443/ko-kr/a", "https://kr.test:8443/ko-kr/b",
                                                         "https://kr.test:8443/ko-kr/c"}));
    // Marking the counterpart used up none of the three visits, and it did not raise the number of
    // known pages either.
    EXPECT_EQ(frontier.Visits(), 3u);
    EXPECT_EQ(frontier.Known(), 3u);
}

TEST(Frontier, RobotsOfEachHostExcludePagesWhichAreRemembered)
{
    Frontier frontier(kTable, 0);
    // Rules are kept by origin, that is scheme, host and port. They are set before the first Add
    // because Add consults them as it queues; the US host has none, so its own /private/ page is
    // accepted.
    frontier.SetRobots("https://kr.test:8443", crawl::RobotsRules::Parse("User-agent: *\nDisallow: /ko-kr/private/\n"));
    EXPECT_FALSE(frontier.Add("https://kr.test:8443/ko-kr/private/1", kHome));
    EXPECT_FALSE(frontier.Add("https://kr.test:8443/ko-kr/private/1", kHome));
    EXPECT_TRUE(frontier.Add("https://us.test:8443/en-us/private/1", kHome));
    EXPECT_TRUE(frontier.Add("https://kr.test:8443/ko-kr/public/", kHome));
    EXPECT_FALSE(frontier.Allows("https://kr.test:8443/ko-kr/private/2"));
    // The page refused twice is listed once. Allows only asks: /private/2 was refused there but is
    // not recorded.
    EXPECT_EQ(frontier.Excluded(), (std::vector<std::string>{"https://kr.test:8443/ko-kr/private/1"}));
}

} // namespace
