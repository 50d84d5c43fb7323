// One run of the program against the test site: the Korean document first,
// the US document half a second later as the active tab, mirroring from the
// third second on; then links followed in either edition, and both editions
// side by side in a screenshot. The schedule is checked first, while it runs.
#include "tests/support/AppUnderTest.h"

#include "browser/TALVERNView.h"
#include "shell/MainFrame.h"
#include "shell/TALVERNApp.h"

#include <wx/aui/auibook.h>
#include <wx/image.h>
#include <wx/webview.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace app_test;
using testing_support::RunUntil;

bool Before(std::chrono::milliseconds sinceStart)
{
    return std::chrono::steady_clock::now() < AppStarted() + sinceStart;
}

// Both editions open and mirroring on.
void WaitForPair()
{
    ASSERT_TRUE(RunUntil([] { return wxGetApp().m_pairing.m_bMirrorEnabled; }, kLoadTimeout));
    ASSERT_EQ(Documents().size(), 2u);
    ASSERT_TRUE(ViewOf(Documents()[0]) && ViewOf(Documents()[1]));
}

TEST(StartupSchedule, KoreanFirstThenUsThenMirroring)
{
    ASSERT_EQ(Documents().size(), 1u);
    wxDocument* const korean = Documents()[0];

    // AppStarted() is taken before start-up, so the US timer is due no
    // earlier than half a second after it.
    RunUntil([] { return Documents().size() > 1 || !Before(400ms); }, 1s);
    EXPECT_EQ(Documents().size(), 1u) << "the US document opened before its half second";
    ASSERT_TRUE(RunUntil([&] { return korean->GetTitle().utf8_string() == "탈버른"; }, kEventTimeout))
        << korean->GetTitle().utf8_string();
    ASSERT_NE(ViewOf(korean), nullptr);
    EXPECT_EQ(ViewOf(korean)->m_nRegion, site::RegionKr);

    ASSERT_TRUE(RunUntil([] { return Documents().size() == 2; }, kLoadTimeout));
    wxDocument* const us = Documents()[1];
    ASSERT_TRUE(RunUntil([&] { return us->GetTitle() == "Talvern"; }, kEventTimeout)) << us->GetTitle().utf8_string();
    const CTALVERNView* const usView = ViewOf(us);
    ASSERT_NE(usView, nullptr);
    EXPECT_EQ(usView->m_nRegion, site::RegionUs);
    EXPECT_EQ(korean->GetTitle().utf8_string(), "탈버른");
    EXPECT_EQ(wxDocManager::GetDocumentManager()->GetCurrentDocument(), us);
    const wxAuiNotebook* const notebook = MainFrame().GetNotebook();
    EXPECT_EQ(notebook->GetPage(notebook->GetSelection()), usView->GetFrame());

    const site::PairingState& pairing = wxGetApp().m_pairing;
    RunUntil([&] { return pairing.m_bMirrorEnabled || !Before(2500ms); }, 3s);
    EXPECT_FALSE(pairing.m_bMirrorEnabled) << "mirroring came on before its third second";
    EXPECT_TRUE(RunUntil([&] { return pairing.m_bMirrorEnabled; }, kLoadTimeout));

    EXPECT_TRUE(WaitForPage(*ViewOf(korean), KrUrl("/ko-kr/game/")));
    EXPECT_TRUE(WaitForPage(*usView, UsUrl("/en-us/game/")));
}

// A link clicked in one edition, and the page the other edition must follow to.
struct FollowedLink {
    const char* name;
    std::size_t fromDocument; // 0 the Korean, 1 the US document
    const char* linkId;
    const char* path;
    const char* mirroredPath;
};

// In order: the second link is on the page the first one leads to.
constexpr FollowedLink kFollowedLinks[] = {
    {"Korean article", 0, "to-article", "/ko-kr/game/news/1?tab=a", "/en-us/game/news/1?tab=a"},
    {"US article tab", 1, "to-tab-b", "/en-us/game/news/1?tab=b", "/ko-kr/game/news/1?tab=b"},
};

TEST(Mirroring, LinkFollowedInOneEditionBringsTheOtherOnce)
{
    WaitForPair();
    const auto& hosts = Site().Hosts();
    for (const FollowedLink& link : kFollowedLinks) {
        SCOPED_TRACE(link.name);
        const bool fromKorean = link.fromDocument == 0;
        const CTALVERNView& from = *ViewOf(Documents()[link.fromDocument]);
        const CTALVERNView& other = *ViewOf(Documents()[1 - link.fromDocument]);
        const std::string& fromHost = fromKorean ? hosts.kr : hosts.us;
        const std::string& otherHost = fromKorean ? hosts.us : hosts.kr;
        // Whatever the previous case set off has arrived.
        WaitForRest();
        Site().ClearRequests();

        EXPECT_TRUE(Click(from, link.linkId));
        EXPECT_TRUE(WaitForPage(other, "https://" + otherHost + link.mirroredPath));
        WaitForRest();

        const auto requests = Site().Requests();
        std::string log;
        for (const testing_support::SiteRequest& request : requests)
            log += "\n  " + request.host + request.path;
        ASSERT_EQ(requests.size(), 2u) << "requests:" << log;
        EXPECT_EQ(requests[0].host, fromHost);
        EXPECT_EQ(requests[0].path, link.path);
        EXPECT_EQ(requests[1].host, otherHost);
        EXPECT_EQ(requests[1].path, link.mirroredPath);
        EXPECT_EQ(WebViewOf(from)->GetCurrentURL().utf8_string(), "https://" + fromHost + link.path);
    }
}

// Whether `area` of `image` shows a page: mostly light, with dark text on it.
::testing::AssertionResult ShowsPage(const wxImage& image, const wxRect& area)
{
    const wxRect inside = area.Intersect(wxRect(image.GetSize()));
    long dark = 0;
    long light = 0;
    for (int y = inside.GetTop(); y <= inside.GetBottom(); ++y) {
        for (int x = inside.GetLeft(); x <= inside.GetRight(); ++x) {
            const int sum = image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
            dark += sum < 3 * 100;
            light += sum > 3 * 200;
        }
    }
    if (dark > 200 && light > inside.GetWidth() * inside.GetHeight() / 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "area " << area.x << "," << area.y << " " << area.width << "x"
                                         << area.height << " has " << dark << " dark and " << light << " light pixels";
}

TEST(SideBySide, ScreenshotShowsBothEditions)
{
    WaitForPair();
    const CTALVERNView& korean = *ViewOf(Documents()[0]);
    const CTALVERNView& us = *ViewOf(Documents()[1]);
    CMainFrame& frame = MainFrame();
    wxAuiNotebook* const notebook = frame.GetNotebook();
    notebook->Split(notebook->GetPageIndex(us.GetFrame()), wxRIGHT);
    frame.Raise();
    const auto sideBySide = [&] {
        return korean.GetWindow()->IsShownOnScreen() && us.GetWindow()->IsShownOnScreen() &&
               korean.GetWindow()->GetScreenRect().GetRight() < us.GetWindow()->GetScreenRect().GetLeft();
    };
    RunUntil(sideBySide, kEventTimeout);
    EXPECT_TRUE(WaitUntilDrawn(korean));
    EXPECT_TRUE(WaitUntilDrawn(us));

    const wxRect frameArea = frame.GetScreenRect();
    const wxRect koreanArea = korean.GetWindow()->GetScreenRect();
    const wxRect usArea = us.GetWindow()->GetScreenRect();
    ASSERT_TRUE(korean.GetWindow()->IsShownOnScreen() && us.GetWindow()->IsShownOnScreen());
    EXPECT_LT(koreanArea.GetRight(), usArea.GetLeft()) << "the US edition is not to the right";

    const std::string file = "talvern-side-by-side.png";
    const std::string command = "import -window root -crop " + std::to_string(frameArea.width) + "x" +
                                std::to_string(frameArea.height) + "+" + std::to_string(frameArea.x) + "+" +
                                std::to_string(frameArea.y) + " +repage " + file;
    const wxPoint origin = frameArea.GetPosition();
    const wxRect koreanShown(koreanArea.GetPosition() - origin, koreanArea.GetSize());
    const wxRect usShown(usArea.GetPosition() - origin, usArea.GetSize());
    // The drawn pages reach the display as the toolkit paints next: taken
    // again until both show, or the time is up.
    wxImage shot;
    RunUntil(
        [&] {
            std::filesystem::remove(file);
            if (std::system(command.c_str()) != 0 || !shot.LoadFile(file, wxBITMAP_TYPE_PNG))
                return false;
            return shot.GetSize() == frameArea.GetSize() && ShowsPage(shot, koreanShown) && ShowsPage(shot, usShown);
        },
        kEventTimeout);
    ASSERT_TRUE(shot.IsOk()) << command;
    EXPECT_EQ(shot.GetSize(), frameArea.GetSize());
    EXPECT_TRUE(ShowsPage(shot, koreanShown));
    EXPECT_TRUE(ShowsPage(shot, usShown));
}

} // namespace
