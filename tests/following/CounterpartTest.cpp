// Following to counterparts that have other addresses in the other edition,
// in the running application on the real WebKit, against the test site's
// pair pages: every link of the pair index clicked in either tab lands the
// other tab on the page named by hreflang links, a Link header, a language
// switcher or the root swap, and the status bar says which; the root swap's
// 404 gives way to the page's alternate, and a page read once is followed
// there as the next navigation to it starts; a pair kept in the settings
// file by an earlier run is followed, and one pinned with the window menu's
// command is written there and can be forgotten again.
#include "browser/TALVERNView.h"
#include "res/CommandIds.h"
#include "shell/CompareDock.h"
#include "shell/MainFrame.h"
#include "shell/Settings.h"
#include "shell/TALVERNApp.h"
#include "tests/support/AppUnderTest.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/statusbr.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using namespace app_test;
using site::CounterpartSource;
using testing_support::RunUntil;

const std::string kPages = "game/pairs/";

std::string KrPath(const std::string& page)
{
    return "/ko-kr/" + kPages + page;
}

std::string UsPath(const std::string& page)
{
    return "/en-us/" + kPages + page;
}

std::string Kr(const std::string& page)
{
    return KrUrl(KrPath(page));
}

std::string Us(const std::string& page)
{
    return UsUrl(UsPath(page));
}

// The pair an earlier run pinned, in the settings file before the program starts.
const std::string kEarlierKrPage = "faq/";
const std::string kEarlierUsPage = "help/";

std::filesystem::path SettingsFile()
{
    return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "TALVERN.conf";
}

wxString StatusMessage()
{
    const wxStatusBar* const bar = MainFrame().GetStatusBar();
    return bar ? bar->GetStatusText(0) : wxString();
}

void Command(int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(&MainFrame());
    MainFrame().ProcessWindowEvent(command);
}

bool CommandEnabled(int id)
{
    wxUpdateUIEvent update(id);
    update.SetEventObject(&MainFrame());
    MainFrame().ProcessWindowEvent(update);
    return update.GetEnabled();
}

// The status bar's message, once it says where the counterpart came from:
// for the root swap, that it says none of the sources.
::testing::AssertionResult StatusTells(CounterpartSource source)
{
    const auto tells = [source] {
        const wxString message = StatusMessage();
        if (source != CounterpartSource::RootSwap)
            return message == shell::CounterpartText(source);
        for (const CounterpartSource other :
             {CounterpartSource::Pinned, CounterpartSource::Alternate, CounterpartSource::Switcher})
            if (message == shell::CounterpartText(other))
                return false;
        return true;
    };
    if (RunUntil(tells, kEventTimeout))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the status bar says \"" << StatusMessage().utf8_string() << "\"";
}

// A link of the pair index, clicked in one tab, and where the other tab lands.
struct PairCase {
    const char* linkId;
    std::string clicked;
    std::string followed;
    CounterpartSource source;
};

const PairCase kFromKorean[] = {
    {"pair-news-a", "news/101", "news/7", CounterpartSource::Alternate},
    {"pair-news-b", "news/102", "news/8", CounterpartSource::Alternate},
    {"pair-guide", "guide/chobo", "guide/beginners", CounterpartSource::Alternate},
    {"pair-event", "event/bom", "event/spring", CounterpartSource::Switcher},
    // Its alternate points outside the site.
    {"pair-shop", "shop/", "shop/", CounterpartSource::RootSwap},
    // Its alternate does not point back: patch/notes names patch/2.
    {"pair-patch", "patch/3", "patch/notes", CounterpartSource::Alternate},
    {"pair-patch-2", "patch/2", "patch/notes", CounterpartSource::Alternate},
    // Missing in the US edition: the root swap's 404 is all there is.
    {"pair-kr-only", "kr-notice/", "kr-notice/", CounterpartSource::RootSwap},
    {"pair-private", "private/", "private/", CounterpartSource::RootSwap},
    {"pair-faq", kEarlierKrPage, kEarlierUsPage, CounterpartSource::Pinned},
};

const PairCase kFromUs[] = {
    {"pair-news-a", "news/7", "news/101", CounterpartSource::Alternate},
    {"pair-news-b", "news/8", "news/102", CounterpartSource::Alternate},
    {"pair-guide", "guide/beginners", "guide/chobo", CounterpartSource::Alternate},
    {"pair-event", "event/spring", "event/bom", CounterpartSource::Switcher},
    {"pair-shop", "shop/", "shop/", CounterpartSource::RootSwap},
    {"pair-patch", "patch/notes", "patch/2", CounterpartSource::Alternate},
    {"pair-private", "private/", "private/", CounterpartSource::RootSwap},
    {"pair-faq", kEarlierUsPage, kEarlierKrPage, CounterpartSource::Pinned},
};

class Counterparts : public FollowingPair {
protected:
    void SetUp() override
    {
        FollowingPair::SetUp();
        if (HasFatalFailure())
            return;
        ShowIndexes();
    }

    // Both tabs on the pair index, the Korean one clicked; `query` goes on
    // to the pages it links.
    void ShowIndexes(const std::string& query = "")
    {
        ClickTo(*m_kr, Kr(query));
        ASSERT_TRUE(WaitForPage(*m_kr, Kr(query)));
        ASSERT_TRUE(WaitForPage(*m_us, Us(query)));
        ASSERT_TRUE(WaitForRest());
        Site().ClearRequests();
    }

    // Clicks `c.linkId` in `clicked` and waits for both tabs to settle.
    void ExpectFollowed(const PairCase& c, bool fromKorean)
    {
        CTALVERNView& clicked = fromKorean ? *m_kr : *m_us;
        CTALVERNView& other = fromKorean ? *m_us : *m_kr;
        const auto clickedUrl = fromKorean ? Kr(c.clicked) : Us(c.clicked);
        const auto followedUrl = fromKorean ? Us(c.followed) : Kr(c.followed);
        ASSERT_TRUE(Click(clicked, c.linkId));
        EXPECT_TRUE(WaitForPage(clicked, clickedUrl));
        EXPECT_TRUE(WaitForPage(other, followedUrl));
        EXPECT_TRUE(WaitForRest());
        // Nothing moved either tab on after it came.
        EXPECT_EQ(SourceOf(clicked), clickedUrl);
        EXPECT_EQ(SourceOf(other), followedUrl);
        EXPECT_TRUE(StatusTells(c.source));
    }
};

// The US tab, sent to the root swap as the click starts, finds a 404 there
// and is sent on to the page's alternate; the next time, it goes there at
// once. First of the tests, so that no page of the pair was read before;
// the site holds the Korean page until the US tab's request has come, so
// that the root swap is asked for before the page can name its alternate.
TEST_F(Counterparts, TheRootSwapsMissingPageGivesWayToTheAlternateAndIsNotAskedForAgain)
{
    const std::string held = "?hold=1";
    ShowIndexes(held);
    ASSERT_TRUE(Click(*m_kr, "pair-news-b"));
    EXPECT_TRUE(WaitForPage(*m_kr, Kr("news/102" + held)));
    EXPECT_TRUE(WaitForPage(*m_us, Us("news/8")));
    EXPECT_TRUE(WaitForRest());
    const std::string& us = Site().Hosts().us;
    EXPECT_EQ(CountArrivals(us, UsPath("news/102" + held)), 1u);
    EXPECT_EQ(CountRequests(us, UsPath("news/8")), 1u);
    EXPECT_TRUE(StatusTells(CounterpartSource::Alternate));

    ShowIndexes(held);
    ASSERT_TRUE(Click(*m_kr, "pair-news-b"));
    EXPECT_TRUE(WaitForPage(*m_kr, Kr("news/102" + held)));
    EXPECT_TRUE(WaitForPage(*m_us, Us("news/8")));
    EXPECT_TRUE(WaitForRest());
    EXPECT_EQ(CountArrivals(us, UsPath("news/102" + held)), 0u);
    EXPECT_EQ(CountRequests(us, UsPath("news/8")), 1u);
    EXPECT_TRUE(StatusTells(CounterpartSource::Alternate));
}

TEST_F(Counterparts, EveryLinkClickedInTheKoreanTabLandsTheUsTabOnItsCounterpart)
{
    for (const PairCase& c : kFromKorean) {
        SCOPED_TRACE(c.linkId);
        ShowIndexes();
        ExpectFollowed(c, true);
    }
}

TEST_F(Counterparts, EveryLinkClickedInTheUsTabLandsTheKoreanTabOnItsCounterpart)
{
    for (const PairCase& c : kFromUs) {
        SCOPED_TRACE(c.linkId);
        ClickTo(*m_us, Us(""));
        ASSERT_TRUE(WaitForPage(*m_kr, Kr("")));
        ASSERT_TRUE(WaitForRest());
        ExpectFollowed(c, false);
    }
}

TEST_F(Counterparts, APairPinnedByAnEarlierRunIsFollowedFromTheSettingsFile)
{
    const site::PinnedPairs& pinned = wxGetApp().m_pairing.m_pinned;
    EXPECT_TRUE(pinned.IsPinned(Kr(kEarlierKrPage), Us(kEarlierUsPage)));
    ASSERT_TRUE(Click(*m_kr, "pair-faq"));
    EXPECT_TRUE(WaitForPage(*m_us, Us(kEarlierUsPage)));
    EXPECT_TRUE(WaitForRest());
    // Never by way of the root swap.
    EXPECT_EQ(CountRequests(Site().Hosts().us, UsPath(kEarlierKrPage)), 0u);
    EXPECT_TRUE(StatusTells(CounterpartSource::Pinned));
}

// With following off, the two tabs are brought to pages that name nothing
// of each other; pinned with the window menu, each is followed to the other,
// the settings file keeps the pair for the next run, and forgetting it
// leaves the root swap.
TEST_F(Counterparts, APairPinnedWithTheMenuIsFollowedKeptInTheSettingsFileAndForgotten)
{
    const std::string krPage = Kr("kr-notice/");
    const std::string usPage = UsUrl("/en-us/game/us-only/");
    wxGetApp().SetFollowing(false);
    ClickTo(*m_kr, krPage);
    ClickTo(*m_us, usPage);
    ASSERT_TRUE(WaitForPage(*m_kr, krPage));
    ASSERT_TRUE(WaitForPage(*m_us, usPage));
    EXPECT_FALSE(CommandEnabled(res::ID_WINDOW_FORGET_PAIR));
    ASSERT_TRUE(CommandEnabled(res::ID_WINDOW_PIN_PAIR));
    Command(res::ID_WINDOW_PIN_PAIR);
    EXPECT_FALSE(CommandEnabled(res::ID_WINDOW_PIN_PAIR));
    EXPECT_TRUE(CommandEnabled(res::ID_WINDOW_FORGET_PAIR));
    // Turned on again, following finds the active tab's counterpart shown already.
    wxGetApp().SetFollowing(true);
    EXPECT_TRUE(WaitForRest());
    EXPECT_EQ(SourceOf(*m_kr), krPage);
    EXPECT_EQ(SourceOf(*m_us), usPage);

    {
        const wxFileConfig fromFile(wxEmptyString, wxEmptyString, SettingsFile().string(), wxEmptyString,
                                    wxCONFIG_USE_LOCAL_FILE);
        const site::PinnedPairs read = settings::ReadPinnedPairs(fromFile, *wxGetApp().m_site);
        EXPECT_TRUE(read.IsPinned(krPage, usPage));
        EXPECT_TRUE(read.IsPinned(Kr(kEarlierKrPage), Us(kEarlierUsPage)));
    }

    for (const bool fromKorean : {true, false}) {
        SCOPED_TRACE(fromKorean ? "from the Korean tab" : "from the US tab");
        ShowIndexes();
        ClickTo(fromKorean ? *m_kr : *m_us, fromKorean ? krPage : usPage);
        EXPECT_TRUE(WaitForPage(*m_kr, krPage));
        EXPECT_TRUE(WaitForPage(*m_us, usPage));
        EXPECT_TRUE(WaitForRest());
        EXPECT_TRUE(StatusTells(CounterpartSource::Pinned));
    }

    Command(res::ID_WINDOW_FORGET_PAIR);
    EXPECT_FALSE(wxGetApp().m_pairing.m_pinned.IsPinned(krPage, usPage));
    ShowIndexes();
    ClickTo(*m_kr, krPage);
    EXPECT_TRUE(WaitForPage(*m_us, Us("kr-notice/")));
    EXPECT_TRUE(WaitForRest());
    const wxFileConfig fromFile(wxEmptyString, wxEmptyString, SettingsFile().string(), wxEmptyString,
                                wxCONFIG_USE_LOCAL_FILE);
    EXPECT_FALSE(settings::ReadPinnedPairs(fromFile, *wxGetApp().m_site).IsPinned(krPage, usPage));
}

// `path` on the address beside the two editions' that the test site's pages
// point to as outside the site.
std::string OutsideSite(const std::string& path)
{
    const std::string& us = Site().Hosts().us;
    return "https://127.0.0.4" + us.substr(us.find(':')) + path;
}

// The counterpart rows of the pair compared, as "problem subject" and the
// pair's own row as "source problem".
std::vector<std::string> CounterpartRows(const ComparedPair& pair)
{
    std::vector<std::string> rows;
    for (const compare::Finding& finding : pair.findings) {
        if (finding.kind == compare::FindingKind::Counterpart)
            rows.push_back(finding.flagged ? finding.problem + " " + finding.subject : "source " + finding.problem);
    }
    return rows;
}

// Pages paired by what they say are compared as counterparts, and the
// pane's counterpart rows say how, and which alternate does not point back.
TEST_F(Counterparts, PagesPairedByTheirAlternatesAreComparedWithTheirCounterpartRows)
{
    CCompareDock& dock = MainFrame().CompareDock();
    if (!dock.IsShown())
        dock.Show(true);
    const struct {
        const char* linkId;
        std::string kr;
        std::string us;
        std::vector<std::string> rows;
    } cases[] = {
        {"pair-news-a", "news/101", "news/7", {"source alternate"}},
        {"pair-patch", "patch/3", "patch/notes", {"source alternate", "not-reciprocal " + Us("patch/notes")}},
        {"pair-shop", "shop/", "shop/", {"outside-site " + OutsideSite(UsPath("shop/"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linkId);
        ShowIndexes();
        ASSERT_TRUE(Click(*m_kr, c.linkId));
        ASSERT_TRUE(WaitForPage(*m_us, Us(c.us)));
        const auto compared = [&] {
            const ComparedPair& pair = dock.Controller().Current();
            return pair.krUrl == Kr(c.kr) && pair.usUrl == Us(c.us);
        };
        ASSERT_TRUE(RunUntil(compared, kLoadTimeout));
        const ComparedPair& pair = dock.Controller().Current();
        EXPECT_EQ(pair.error, "");
        EXPECT_EQ(CounterpartRows(pair), c.rows);
    }
}

} // namespace

// The settings file as an earlier run left it, with one pinned pair, before
// the program starts.
int main(int argc, char** argv)
{
    // The site and the home are made here, and the environment names them.
    const std::string pair = Kr(kEarlierKrPage) + "\\t" + Us(kEarlierUsPage);
    std::ofstream(SettingsFile()) << "[Following]\nPinnedPairs=" << pair << "\n";
    return RunAppTests(argc, argv);
}
