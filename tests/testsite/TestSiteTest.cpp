/*
 * Checks the test site from outside: each test starts a TestSite, builds addresses from its host
 * names and lets a separate Python process fetch them. Fetch turns that process's output into one
 * Answer per line, so answers and URLs are matched by position alone. Tests about the site's own
 * log read Requests or Arrivals after Fetch has returned, when the whole batch has been asked for.
 * Expected results stand in tables whose row order is the order of fetching.
 */
#include "tests/support/TestSite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>

namespace {

using testing_support::SiteRequest;
using testing_support::TestSite;

// One line of the fetch script's output. A failed connection is an ordinary value here, so one URL
// without an answer does not cost the others theirs.
struct Answer {
    std::string status;   // the HTTP status, or "error" when no answer came
    std::string location; // the Location header, or why no answer came
    std::string title;
};

// Single quotes keep the shell from acting on characters such as the ? and & of a query. A quote
// in the text closes the quoted part, adds an escaped quote and opens a new part: it's becomes
// 'it'\''s'.
std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A stream from popen must be closed with pclose, which also waits for the child to end.
struct PipeCloser {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

// Fetches the URLs in order with a plain Python HTTPS client that trusts
// `cafile` alone, or the system's trust store when there is none.
std::vector<Answer> Fetch(const std::optional<std::string>& cafile, const std::vector<std::string>& urls)
{
    // popen hands the whole string to a shell, so each part that is not a fixed option is quoted.
    std::string command = ShellQuote(TALVERN_PYTHON3) + " " + ShellQuote(TALVERN_TEST_SITE_FETCH);
    if (cafile)
        command += " --cafile " + ShellQuote(*cafile);
    for (const std::string& url : urls)
        command += " " + ShellQuote(url);

    // Null means that no pipe or process could be made. A command the shell cannot find still
    // gives a pipe, one that ends without output.
    const std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    // A chunk may end in the middle of a line, so the output is gathered whole before it is split.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        output.append(buffer, n);

    std::vector<Answer> answers;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        Answer answer;
        // An empty location still has its tab, which keeps the title in the third place. The title
        // runs to the end of the line, further tabs included, and a field that is absent stays
        // empty.
        std::getline(fields, answer.status, '\t');
        std::getline(fields, answer.location, '\t');
        std::getline(fields, answer.title);
        answers.push_back(answer);
    }
    return answers;
}

// The path must bring its own leading slash, as nothing is put between it and the host.
std::string Url(const std::string& host, const std::string& path)
{
    return "https://" + host + path;
}

// One page to ask for and its expected answer. The host is chosen apart from the path, so a row
// can ask either host for either edition; an empty location means that no redirect is expected.
struct PageCase {
    const char* name;
    bool krHost;
    std::string path;
    std::string status;
    std::string location;
};

// The first three rows are also compared with each other by index for their titles, so new rows
// belong after them.
const PageCase kPageCases[] = {
    {"korean home", true, "/ko-kr/game/", "200", ""},
    {"us home", false, "/en-us/game/", "200", ""},
    {"us edition on the korean host", true, "/en-us/game/", "200", ""},
    {"page with a query", true, "/ko-kr/game/news/1?tab=a", "200", ""},
    {"korean-only page in its edition", true, "/ko-kr/game/kr-only/", "200", ""},
    {"korean-only page in the us edition", false, "/en-us/game/kr-only/", "404", ""},
    {"korean redirect", true, "/ko-kr/game/old/", "302", "/ko-kr/game/news/"},
    {"us redirect", false, "/en-us/game/old/", "302", "/en-us/game/news/"},
    {"slow page", false, "/en-us/game/slow/?ms=10", "200", ""},
    {"form page", true, "/ko-kr/game/form/", "200", ""},
    {"server error", false, "/en-us/game/500/", "500", ""},
    {"unknown page of an edition", true, "/ko-kr/game/missing/", "404", ""},
    {"outside both editions", false, "/game/", "404", ""},
    {"a pair page by its korean address", true, "/ko-kr/game/pairs/news/101", "200", ""},
    {"the same page's root swap", false, "/en-us/game/pairs/news/101", "404", ""},
    {"its us address", false, "/en-us/game/pairs/news/7", "200", ""},
    {"a pair page of the korean edition only", false, "/en-us/game/pairs/kr-notice/", "404", ""},
};

TEST(TestSite, AnswersEachPageByPathAndLogsItInOrder)
{
    const TestSite site;
    std::vector<std::string> urls;
    std::vector<SiteRequest> expected;
    for (const PageCase& page : kPageCases) {
        const std::string& host = page.krHost ? site.Hosts().kr : site.Hosts().us;
        urls.push_back(Url(host, page.path));
        // The log is expected to keep the query as part of the path and the status as a number, so
        // "404" becomes 404 here.
        expected.push_back({host, page.path, std::stoi(page.status)});
    }

    const std::vector<Answer> answers = Fetch(site.CertificatePath(), urls);
    // Fatal on a mismatch, because the loop below uses one index for both the answers and the
    // table.
    ASSERT_EQ(answers.size(), std::size(kPageCases));
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(kPageCases[i].name);
        // With the status "error" the location holds the reason, so it is printed when the check
        // fails.
        EXPECT_EQ(answers[i].status, kPageCases[i].status) << answers[i].location;
        EXPECT_EQ(answers[i].location, kPageCases[i].location);
        EXPECT_FALSE(answers[i].title.empty());
    }
    // The edition follows the path, whichever host serves it.
    EXPECT_NE(answers[0].title, answers[1].title);
    // Row 2 is the US home asked of the Korean host, row 1 the same path on the US host.
    EXPECT_EQ(answers[2].title, answers[1].title);

    const std::vector<SiteRequest> requests = site.Requests();
    ASSERT_EQ(requests.size(), expected.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(kPageCases[i].name);
        EXPECT_EQ(requests[i].host, expected[i].host);
        EXPECT_EQ(requests[i].path, expected[i].path);
        EXPECT_EQ(requests[i].status, expected[i].status);
    }
    // Asked one after the other, they arrived in the same order.
    const std::vector<SiteRequest> arrivals = site.Arrivals();
    ASSERT_EQ(arrivals.size(), expected.size());
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        SCOPED_TRACE(kPageCases[i].name);
        EXPECT_EQ(arrivals[i].host, expected[i].host);
        EXPECT_EQ(arrivals[i].path, expected[i].path);
    }
}

// With --redirect, the pages named answer with a 302 that keeps the query,
// ahead of the site's own pages, and nothing else changes.
const PageCase kRedirectCases[] = {
    {"redirected page with a query", false, "/en-us/game/news/1?tab=a", "302", "/en-us/game/news/2?tab=a"},
    {"redirected page without a query", false, "/en-us/game/news/1", "302", "/en-us/game/news/2"},
    {"redirected on the other host too", true, "/en-us/game/news/1?tab=b", "302", "/en-us/game/news/2?tab=b"},
    {"the other edition's page", true, "/ko-kr/game/news/1?tab=a", "200", ""},
    {"the redirect's target", false, "/en-us/game/news/2?tab=a", "200", ""},
    {"a longer path", false, "/en-us/game/news/1/", "404", ""},
    {"a page of the site redirected", true, "/ko-kr/game/form/", "302", "/ko-kr/game/"},
    {"the site's own redirect", true, "/ko-kr/game/old/", "302", "/ko-kr/game/news/"},
};

TEST(TestSite, RedirectOptionAnswersThePathWithA302KeepingTheQuery)
{
    // Each --redirect takes one from=to argument and may be repeated. The first one turns
    // /en-us/game/news/1?tab=a into /en-us/game/news/2?tab=a, while /en-us/game/news/1/ with its
    // trailing slash is another path and gets a 404.
    const TestSite site(
        0, {"--redirect", "/en-us/game/news/1=/en-us/game/news/2", "--redirect", "/ko-kr/game/form/=/ko-kr/game/"});
    std::vector<std::string> urls;
    for (const PageCase& page : kRedirectCases)
        urls.push_back(Url(page.krHost ? site.Hosts().kr : site.Hosts().us, page.path));

    const std::vector<Answer> answers = Fetch(site.CertificatePath(), urls);
    ASSERT_EQ(answers.size(), std::size(kRedirectCases));
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(kRedirectCases[i].name);
        EXPECT_EQ(answers[i].status, kRedirectCases[i].status) << answers[i].location;
        EXPECT_EQ(answers[i].location, kRedirectCases[i].location);
    }
    const std::vector<SiteRequest> requests = site.Requests();
    ASSERT_EQ(requests.size(), std::size(kRedirectCases));
    // The redirect answer is logged like a page's, under the status that was sent.
    EXPECT_EQ(requests[0].status, 302);
}

TEST(TestSite, RedirectOptionRefusesWhatIsNotAPathOfAnEdition)
{
    // In turn: a source without a leading slash, no target, a query in the source, a source
    // outside both editions, and a target without a leading slash.
    for (const char* option : {"game/news/1=/en-us/game/news/2", "/en-us/game/news/1", "/en-us/game/news/1?tab=a=/x",
                               "/outside/=/en-us/game/", "/en-us/game/news/1=news/2"}) {
        SCOPED_TRACE(option);
        EXPECT_THROW(TestSite(0, {"--redirect", option}), std::runtime_error);
    }
}

// What a crawler reads besides pages: robots.txt on either host, a sitemap per edition.
TEST(TestSite, ServesRobotsTxtOnBothHostsAndASitemapPerEdition)
{
    const TestSite site;
    const std::vector<Answer> answers = Fetch(
        site.CertificatePath(), {Url(site.Hosts().kr, "/robots.txt"), Url(site.Hosts().us, "/robots.txt"),
                                 Url(site.Hosts().kr, "/ko-kr/sitemap.xml"), Url(site.Hosts().us, "/en-us/sitemap.xml"),
                                 Url(site.Hosts().kr, "/sitemap.xml")});
    ASSERT_EQ(answers.size(), 5u);
    // The fifth address, a sitemap outside both editions, is left out of this loop and must be a
    // 404.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(answers[i].status, "200") << i;
    EXPECT_EQ(answers[4].status, "404");
}

TEST(TestSite, ClearRequestsForgetsOnlyEarlierAnswersAndArrivals)
{
    TestSite site;
    Fetch(site.CertificatePath(), {Url(site.Hosts().kr, "/ko-kr/game/")});
    site.ClearRequests();
    Fetch(site.CertificatePath(), {Url(site.Hosts().us, "/en-us/game/news/")});

    // Both logs must hold the second fetch alone; an entry left from the first would make the size
    // 2.
    for (const std::vector<SiteRequest>& requests : {site.Requests(), site.Arrivals()}) {
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].host, site.Hosts().us);
        EXPECT_EQ(requests[0].path, "/en-us/game/news/");
    }
}

TEST(TestSite, CertificateIsTrustedOnlyWhereItIsGiven)
{
    const TestSite site;
    const std::vector<std::string> homes = {Url(site.Hosts().kr, "/ko-kr/game/"), Url(site.Hosts().us, "/en-us/game/")};

    for (const Answer& answer : Fetch(site.CertificatePath(), homes))
        EXPECT_EQ(answer.status, "200") << answer.location;
    // Without a cafile the handshake itself fails, so there is no HTTP status and the reason
    // stands in the location.
    for (const Answer& answer : Fetch(std::nullopt, homes)) {
        EXPECT_EQ(answer.status, "error");
        EXPECT_NE(answer.location.find("CERTIFICATE_VERIFY_FAILED"), std::string::npos) << answer.location;
    }
}

TEST(TestSite, StopsServingWhenDestroyed)
{
    // The optional lets the site be destroyed in the middle of the test.
    std::optional<TestSite> site(std::in_place);
    const std::string certificate = site->CertificatePath();
    // Built while the site lives, since its hosts cannot be asked for after the reset.
    const std::string home = Url(site->Hosts().kr, "/ko-kr/game/");
    ASSERT_EQ(Fetch(certificate, {home}).at(0).status, "200");

    site.reset();
    EXPECT_EQ(Fetch(std::nullopt, {home}).at(0).status, "error");
}

} // namespace
