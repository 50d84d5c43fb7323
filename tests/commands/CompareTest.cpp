// The compare pane of the running application against the test site's pages
// with planted differences: shown by its command, key and toolbar toggle and
// remembered; moved by its place commands and by dragging its caption, never
// left floating; its groups and counts; a selected finding scrolled to and
// outlined in both pages; the report saved and read back; a screenshot of
// the pane beside the two editions.
#include "tests/commands/AppTest.h"

#include "browser/TALVERNView.h"
#include "compare/Report.h"
#include "res/CommandIds.h"
#include "shell/AllowListDialog.h"
#include "shell/CompareDock.h"
#include "shell/ComparePane.h"
#include "shell/ComparePanePlace.h"
#include "shell/MainFrame.h"
#include "shell/Settings.h"

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/aui/dockart.h>
#include <wx/menu.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/config.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace {

using namespace commands_test;
using shell::PaneSide;
using site::RegionKr;
using site::RegionUs;
using testing_support::RunUntil;

constexpr const char* kPlanted = "game/compare/planted";

class CompareTest : public AppTest {
protected:
    static CCompareDock& Dock() { return MainFrame().CompareDock(); }

    // Opens the planted pair with the pane shown and waits for its final findings.
    void ShowPlanted()
    {
        if (!Dock().IsShown())
            Dock().Show(true);
        ASSERT_TRUE(View(RegionKr).Browser());
        // A pair already compared is left first, so that the comparison
        // waited for is of the pages shown, not of the ones they replace.
        if (Dock().Controller().Current().krUrl.ends_with(kPlanted)) {
            View(RegionKr).Browser()->Navigate(testing_support::U16(Url(RegionKr, "game/")));
            ASSERT_TRUE(WaitForBoth("game/"));
        }
        View(RegionKr).Browser()->Navigate(testing_support::U16(Url(RegionKr, kPlanted)));
        ASSERT_TRUE(WaitForBoth(kPlanted));
        ASSERT_TRUE(RunUntil(
            [] {
                const ComparedPair& pair = Dock().Controller().Current();
                return pair.linksChecked && pair.krUrl.ends_with(kPlanted) && pair.usUrl.ends_with(kPlanted);
            },
            kLoadTimeout));
    }

    static std::vector<std::string> GroupLabels()
    {
        const wxTreeCtrl& list = *Dock().Pane().List();
        std::vector<std::string> labels;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = list.GetFirstChild(list.GetRootItem(), cookie); item.IsOk();
             item = list.GetNextChild(list.GetRootItem(), cookie))
            labels.emplace_back(list.GetItemText(item).utf8_str());
        return labels;
    }

    // The frame's client area on the screen: what the pane docks in.
    static wxRect ClientArea() { return {MainFrame().ClientToScreen(wxPoint(0, 0)), MainFrame().GetClientSize()}; }

    static wxFrame* FloatingFrame() { return Dock().Manager().GetPane("compare").frame; }

    // The edge the pane is shown along, from where its window is on the
    // screen: across the bottom of the client area or down its right side.
    static std::optional<PaneSide> ShownSide()
    {
        const wxWindow& pane = Dock().Pane();
        if (!pane.IsShownOnScreen() || FloatingFrame())
            return std::nullopt;
        const wxRect at = pane.GetScreenRect();
        const wxRect client = ClientArea();
        if (at.width > client.width * 9 / 10 && at.GetBottom() > client.GetBottom() - 10)
            return PaneSide::Bottom;
        if (at.height > client.height * 3 / 4 && at.GetRight() > client.GetRight() - 10)
            return PaneSide::Right;
        return std::nullopt;
    }

    static bool ShownAndSavedAt(PaneSide side)
    {
        const shell::ComparePanePlace saved = shell::PlaceFromLayout(
            settings::ReadComparePaneLayout(*wxConfigBase::Get()));
        return ShownSide() == side && saved.side == side && saved.shown;
    }

    // Whether the place command's menu item is checked once the menus are
    // brought up to date, as they are when the menu opens.
    static bool PlaceItemChecked(int command)
    {
        MainFrame().UpdateWindowUI();
        const wxMenuItem* const item = MainFrame().GetMenuBar()->FindItem(command);
        return item && item->IsChecked();
    }

    // A window of the dock's hint shown over the client area's half on that
    // side: a top-level child of the frame other than the floating pane.
    static bool HintShownAt(PaneSide side)
    {
        const wxRect client = ClientArea();
        const wxPoint middle = client.GetPosition() + client.GetSize() / 2;
        for (const wxWindow* window : MainFrame().GetChildren()) {
            if (!window->IsTopLevel() || window == FloatingFrame() || !window->IsShown())
                continue;
            const wxRect hint = window->GetScreenRect();
            const wxPoint centre = hint.GetPosition() + hint.GetSize() / 2;
            const bool onSide = side == PaneSide::Right ? centre.x > middle.x : centre.y > middle.y;
            if (onSide && client.Contains(centre))
                return true;
        }
        return false;
    }

    // Presses the pane's caption, moves the pointer to `target` in steps of
    // 40 pixels and, when `slowly`, ten of 2 pixels at the end, as a hand
    // does that aims at a dock; the framework takes a pane moved in bigger
    // steps to be flung past. Releases the caption once a hint shows at
    // `hintAt`, when one is expected.
    void DragCaption(const wxPoint& target, bool slowly, std::optional<PaneSide> hintAt)
    {
        const wxRect pane = Dock().Pane().GetScreenRect();
        const int caption = Dock().Manager().GetArtProvider()->GetMetric(wxAUI_DOCKART_CAPTION_SIZE);
        const wxPoint start(pane.x + pane.width / 3, pane.y - caption / 2);
        const int fineSteps = slowly ? 10 : 0;
        const wxPoint approach = target - wxPoint(2 * fineSteps, 2 * fineSteps);
        m_input.MouseMove(start);
        testing_support::PaceInput();
        m_input.MouseDown();
        testing_support::PaceInput();
        const wxPoint distance = approach - start;
        const int coarseSteps = std::max(std::abs(distance.x), std::abs(distance.y)) / 40 + 1;
        for (int i = 1; i <= coarseSteps; ++i) {
            m_input.MouseMove(start + wxPoint(distance.x * i / coarseSteps, distance.y * i / coarseSteps));
            testing_support::PaceInput();
        }
        ASSERT_TRUE(RunUntil([] { return FloatingFrame() != nullptr; }, kEventTimeout))
            << "the pane did not come away with its caption";
        for (int i = 1; i <= fineSteps; ++i) {
            const wxPoint before = FloatingFrame()->GetScreenPosition();
            m_input.MouseMove(approach + wxPoint(2 * i, 2 * i));
            // One step at a time: the toolkit merges pointer moves it has not
            // yet handled into one bigger step.
            EXPECT_TRUE(RunUntil([&] { return FloatingFrame() && FloatingFrame()->GetScreenPosition() != before; },
                                 kEventTimeout));
        }
        if (hintAt) {
            EXPECT_TRUE(RunUntil([&] { return HintShownAt(*hintAt); }, kEventTimeout)) << "no dock hint showed";
        }
        m_input.MouseUp();
        testing_support::PaceInput();
    }

    static wxTreeItemId ItemWithText(const wxString& text)
    {
        const wxTreeCtrl& list = *Dock().Pane().List();
        wxTreeItemIdValue groups;
        for (wxTreeItemId group = list.GetFirstChild(list.GetRootItem(), groups); group.IsOk();
             group = list.GetNextChild(list.GetRootItem(), groups)) {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId item = list.GetFirstChild(group, cookie); item.IsOk();
                 item = list.GetNextChild(group, cookie)) {
                if (list.GetItemText(item).Contains(text))
                    return item;
            }
        }
        return {};
    }
};

const std::vector<std::string> kPlantedGroups = {
    "번역되지 않은 텍스트 후보 (2)", "잘못된 언어 (2)", "구조 (1)",
    "대응 페이지가 없는 링크 (2)",   "깨진 부분 (3)",   "페이지 정보 (1)",
};

TEST_F(CompareTest, CommandKeyAndToolbarToggleThePaneAndTheStoreRemembersIt)
{
    const bool before = Dock().IsShown();
    wxCommandEvent toggle(wxEVT_MENU, res::ID_VIEW_COMPARE);
    MainFrame().ProcessWindowEvent(toggle);
    EXPECT_NE(Dock().IsShown(), before);

    ClickIntoPage(View(RegionKr));
    PressKey('C', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(Dock().IsShown(), before) << "Ctrl+Shift+C did not toggle the pane";

    ClickTool(res::ID_VIEW_COMPARE);
    RunUntil([&] { return Dock().IsShown() != before; }, kEventTimeout);
    EXPECT_NE(Dock().IsShown(), before) << "the toolbar toggle did not toggle the pane";
    EXPECT_EQ(MainFrame().GetToolBar()->GetToolState(res::ID_VIEW_COMPARE), Dock().IsShown());

    const std::string layout = settings::ReadComparePaneLayout(*wxConfigBase::Get());
    wxAuiPaneInfo remembered;
    Dock().Manager().LoadPaneInfo(wxString::FromUTF8(layout), remembered);
    EXPECT_EQ(remembered.IsShown(), Dock().IsShown()) << layout;
    Dock().Show(true);
}

// A hidden pane shows where it is moved; the checked item is where it is.
TEST_F(CompareTest, PlaceCommandsMoveThePaneAndTheirCheckFollowsIt)
{
    Dock().Show(false);
    for (const auto& [command, side] : {std::pair{res::ID_VIEW_COMPARE_RIGHT, PaneSide::Right},
                                        std::pair{res::ID_VIEW_COMPARE_BOTTOM, PaneSide::Bottom}}) {
        wxCommandEvent move(wxEVT_MENU, command);
        MainFrame().ProcessWindowEvent(move);
        EXPECT_TRUE(RunUntil([&] { return ShownAndSavedAt(side); }, kEventTimeout)) << "command " << command;
        EXPECT_EQ(PlaceItemChecked(res::ID_VIEW_COMPARE_RIGHT), side == PaneSide::Right);
        EXPECT_EQ(PlaceItemChecked(res::ID_VIEW_COMPARE_BOTTOM), side == PaneSide::Bottom);
    }
}

struct DragCase {
    const char* name;
    PaneSide from;
    // Where the caption is let go in the frame's client area.
    wxPoint (*target)(const wxRect& client);
    bool slowly;
    PaneSide to;
};

// Dragged onto the inner strip along an edge it may dock on, the pane docks
// there with the framework's hint showing the way; let go anywhere else, or
// flung too fast for a dock to catch it, it goes back where it was.
TEST_F(CompareTest, DraggingTheCaptionDocksThePaneOrPutsItBack)
{
    const auto rightEdge = [](const wxRect& c) { return wxPoint(c.GetRight() - 12, c.y + c.height / 2); };
    const auto bottomEdge = [](const wxRect& c) { return wxPoint(c.x + c.width / 2, c.GetBottom() - 12); };
    const auto middle = [](const wxRect& c) { return wxPoint(c.x + c.width / 2, c.y + c.height / 2); };
    const DragCase cases[] = {
        {"slowly onto the right edge", PaneSide::Bottom, rightEdge, true, PaneSide::Right},
        {"let go over the documents", PaneSide::Right, middle, true, PaneSide::Right},
        {"flung onto the bottom edge", PaneSide::Right, bottomEdge, false, PaneSide::Right},
        {"slowly onto the bottom edge", PaneSide::Right, bottomEdge, true, PaneSide::Bottom},
        {"flung onto the right edge", PaneSide::Bottom, rightEdge, false, PaneSide::Bottom},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        Dock().MoveTo(c.from);
        ASSERT_TRUE(RunUntil([&] { return ShownAndSavedAt(c.from); }, kEventTimeout));
        const bool docks = c.slowly && c.to != c.from;
        DragCaption(c.target(ClientArea()), c.slowly, docks ? std::optional(c.to) : std::nullopt);
        EXPECT_TRUE(RunUntil([&] { return ShownAndSavedAt(c.to); }, kEventTimeout));
        EXPECT_FALSE(FloatingFrame());
        EXPECT_TRUE(
            PlaceItemChecked(c.to == PaneSide::Right ? res::ID_VIEW_COMPARE_RIGHT : res::ID_VIEW_COMPARE_BOTTOM));
    }
}

TEST_F(CompareTest, PlantedDifferencesAreListedByKindWithCounts)
{
    ShowPlanted();
    EXPECT_EQ(GroupLabels(), kPlantedGroups);
    EXPECT_TRUE(ItemWithText(L"Limited time offer for new players at the bottom").IsOk());
    EXPECT_TRUE(ItemWithText(L"한국판의 영어 텍스트: \u201CRead the full patch notes\u201D").IsOk());
    EXPECT_TRUE(ItemWithText(L"\u2260 li: 한국판 3, 미국판 2").IsOk());
    EXPECT_TRUE(ItemWithText(L"링크가 HTTP 404 응답").IsOk());
    EXPECT_TRUE(ItemWithText(L"이미지를 불러오지 못함").IsOk());
    EXPECT_TRUE(ItemWithText(L"미국판에 없음").IsOk());
    EXPECT_TRUE(Dock().Pane().Summary()->GetLabel().Contains(L"발견 11건"));

    // Without the allow-list the game's name in a line of its own is one more candidate.
    const auto names = Dock().Controller().SameInBoth();
    Dock().Controller().SetSameInBoth({});
    EXPECT_EQ(GroupLabels()[0], "번역되지 않은 텍스트 후보 (3)");
    Dock().Controller().SetSameInBoth(names);
    EXPECT_EQ(GroupLabels()[0], "번역되지 않은 텍스트 후보 (2)");
}

TEST_F(CompareTest, AHistoryRouteOfBothPagesIsComparedAgain)
{
    if (!Dock().IsShown())
        Dock().Show(true);
    const std::string path = "game/compare/route";
    View(RegionKr).Browser()->Navigate(testing_support::U16(Url(RegionKr, path)));
    ASSERT_TRUE(WaitForBoth(path));
    ASSERT_TRUE(RunUntil([&] { return Dock().Controller().Current().krUrl.ends_with(path); }, kLoadTimeout));
    // The pane lists its groups once the pair's comparison has come back.
    ASSERT_TRUE(RunUntil([] { return !GroupLabels().empty(); }, kEventTimeout));
    EXPECT_EQ(GroupLabels()[0], "번역되지 않은 텍스트 후보 (0)");

    for (const site::SiteRegion region : {RegionKr, RegionUs})
        RunScript(View(region), "go()");
    ASSERT_TRUE(RunUntil(
        [] {
            const ComparedPair& pair = Dock().Controller().Current();
            return pair.krUrl.ends_with("route-2") && pair.usUrl.ends_with("route-2");
        },
        kLoadTimeout));
    EXPECT_TRUE(RunUntil([] { return ItemWithText(L"Second route offer for new players").IsOk(); }, kEventTimeout));
}

struct NotComparedCase {
    const char* name;
    site::SiteRegion region;
    // Where that edition's view goes from the planted pair: a path of its
    // host.
    const char* path;
    const wchar_t* summary;
};

// A pair with a failed page or a page outside the site is not compared: the
// pane says why and lists nothing of the pair it showed before.
TEST_F(CompareTest, APairWithAFailedOrOutsidePageIsNotComparedAndSaysWhy)
{
    const NotComparedCase cases[] = {
        {"US counterpart missing", RegionKr, "/ko-kr/game/kr-only/",
         L"비교하지 않았습니다: 미국판 페이지를 불러오지 못했습니다 (HTTP 404)"},
        {"Korean page outside the site", RegionKr, "/en-us/game/",
         L"비교하지 않았습니다: 한국판 페이지가 사이트 밖에 있습니다"},
        {"Korean page missing outside the site", RegionKr, "/elsewhere/",
         L"비교하지 않았습니다: 한국판 페이지를 불러오지 못했습니다 (HTTP 404)"},
        // The Korean counterpart, sent along as the US load began, exists.
        {"US page missing", RegionUs, "/en-us/game/kr-only/",
         L"비교하지 않았습니다: 미국판 페이지를 불러오지 못했습니다 (HTTP 404)"},
    };
    for (const NotComparedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShowPlanted();
        ASSERT_GT(Dock().Pane().List()->GetChildrenCount(Dock().Pane().List()->GetRootItem()), 0u);
        const std::string url = c.region == RegionKr ? app_test::KrUrl(c.path) : app_test::UsUrl(c.path);
        app_test::ClickTo(View(c.region), url);
        EXPECT_TRUE(RunUntil([&] { return Dock().Pane().Summary()->GetLabel() == wxString(c.summary); }, kLoadTimeout))
            << Dock().Pane().Summary()->GetLabel().utf8_string();
        EXPECT_EQ(Dock().Pane().List()->GetChildrenCount(Dock().Pane().List()->GetRootItem()), 0u);
        EXPECT_TRUE(Dock().Controller().Current().findings.empty());
        EXPECT_NE(Dock().Controller().Current().error, "");
    }
}

// The pane's button opens the dialog; what is confirmed there is the
// comparison's allow-list from then on and is kept in the settings store.
TEST_F(CompareTest, AllowListDialogChangesTheListAndTheStore)
{
    ShowPlanted();
    const auto edit = [](const wxString& text) {
        wxTheApp->CallAfter([text] {
            for (wxWindow* window : wxTopLevelWindows) {
                if (auto* dialog = dynamic_cast<CAllowListDialog*>(window)) {
                    dialog->Editor()->SetValue(text);
                    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                    ok.SetEventObject(dialog->FindWindow(wxID_OK));
                    dialog->FindWindow(wxID_OK)->ProcessWindowEvent(ok);
                }
            }
        });
        auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel(L"허용 목록(&L)...", &Dock().Pane()));
        ASSERT_TRUE(button);
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    };
    edit("  Limited time offer for new players \n\n");
    EXPECT_EQ(Dock().Controller().SameInBoth(), std::vector<std::string>{"Limited time offer for new players"});
    EXPECT_EQ(settings::ReadSameInBoth(*wxConfigBase::Get()), Dock().Controller().SameInBoth());
    EXPECT_EQ(GroupLabels()[0], "번역되지 않은 텍스트 후보 (2)") << "the list is not the new one";
    EXPECT_TRUE(ItemWithText(L"\u201CTALVERN Online\u201D").IsOk());
    EXPECT_FALSE(ItemWithText(L"\u201CLimited time offer for new players\u201D").IsOk());
    edit("TALVERN");
    EXPECT_EQ(settings::ReadSameInBoth(*wxConfigBase::Get()), std::vector<std::string>{"TALVERN"});
}

TEST_F(CompareTest, SelectingAFindingScrollsBothPagesToItAndOutlinesIt)
{
    ShowPlanted();
    for (const site::SiteRegion region : {RegionKr, RegionUs})
        ASSERT_EQ(RunScript(View(region), "window.scrollY"), "0");
    const wxTreeItemId far = ItemWithText(L"at the bottom");
    ASSERT_TRUE(far.IsOk());
    Dock().Pane().List()->SelectItem(far);
    // The outline lasts two seconds in each page; each page is seen outlined
    // on its own, so a busy machine that shows one later still passes.
    std::map<site::SiteRegion, bool> seen;
    const auto scrolledAndOutlined = [&](site::SiteRegion region) {
        seen[region] = seen[region] || (RunScript(View(region), "window.scrollY") != "0" &&
                                        RunScript(View(region), "document.getElementById('far').style.outline") != "");
        return seen[region];
    };
    EXPECT_TRUE(RunUntil(
        [&] {
            const bool kr = scrolledAndOutlined(RegionKr);
            return scrolledAndOutlined(RegionUs) && kr;
        },
        kEventTimeout))
        << "Korean " << seen[RegionKr] << ", US " << seen[RegionUs];
    EXPECT_TRUE(
        RunUntil([&] { return RunScript(View(RegionUs), "document.getElementById('far').style.outline").empty(); },
                 kEventTimeout));
}

TEST_F(CompareTest, SavedReportReadsBackAsJsonAndCsv)
{
    ShowPlanted();
    const std::filesystem::path json = std::filesystem::temp_directory_path() / "talvern-compare-test.json";
    ASSERT_TRUE(Dock().SaveReport(json.string()));
    std::ifstream jsonFile(json);
    const auto report = nlohmann::json::parse(jsonFile);
    ASSERT_EQ(report["pages"].size(), 1u);
    EXPECT_EQ(report["pages"][0]["kr_url"], Url(RegionKr, kPlanted));
    EXPECT_EQ(report["pages"][0]["us_url"], Url(RegionUs, kPlanted));
    EXPECT_EQ(report["pages"][0]["counts"]["broken"], 3);

    std::ifstream csvFile(std::filesystem::path(json).replace_extension(".csv"), std::ios::binary);
    std::stringstream csv;
    csv << csvFile.rdbuf();
    EXPECT_TRUE(csv.str().starts_with("\xEF\xBB\xBF\"한국판 주소\""));
    EXPECT_NE(csv.str().find("\"잘못된 언어\",\"\",\"hangul-on-us\",\"\",\"\",\"Welcome, all 용사님\",\"#hangul\""),
              std::string::npos);
    std::filesystem::remove(json);
    std::filesystem::remove(std::filesystem::path(json).replace_extension(".csv"));
}

TEST_F(CompareTest, ScreenshotShowsThePaneBesideBothEditions)
{
    ShowPlanted();
    CMainFrame& frame = MainFrame();
    wxAuiNotebook* const notebook = frame.GetNotebook();
    // Docked right the pane is tall enough for every group at once.
    Dock().Manager().GetPane("compare").Right().BestSize(500, -1);
    Dock().Manager().Update();
    const auto paneOnTheRight = [] {
        return Dock().Pane().IsShownOnScreen() &&
               Dock().Pane().GetScreenRect().GetLeft() > View(RegionKr).GetWindow()->GetScreenRect().GetLeft();
    };
    RunUntil(paneOnTheRight, kEventTimeout);
    notebook->Split(notebook->GetPageIndex(View(RegionUs).GetFrame()), wxRIGHT);
    frame.Raise();
    const auto sideBySide = [] {
        const wxWindow& kr = *View(RegionKr).GetWindow();
        const wxWindow& us = *View(RegionUs).GetWindow();
        return kr.IsShownOnScreen() && us.IsShownOnScreen() &&
               kr.GetScreenRect().GetRight() < us.GetScreenRect().GetLeft();
    };
    RunUntil(sideBySide, kEventTimeout);
    EXPECT_TRUE(app_test::WaitUntilDrawn(View(RegionKr)));
    EXPECT_TRUE(app_test::WaitUntilDrawn(View(RegionUs)));
    ASSERT_TRUE(Dock().Pane().IsShownOnScreen());
    ASSERT_TRUE(View(RegionKr).GetWindow()->IsShownOnScreen() && View(RegionUs).GetWindow()->IsShownOnScreen());
    const wxRect area = frame.GetScreenRect();
    const std::string file = "talvern-compare-pane.png";
    std::filesystem::remove(file);
    const std::string command = "import -window root -crop " + std::to_string(area.width) + "x" +
                                std::to_string(area.height) + "+" + std::to_string(area.x) + "+" +
                                std::to_string(area.y) + " +repage " + file;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(std::filesystem::file_size(file) > 0);
}

} // namespace
