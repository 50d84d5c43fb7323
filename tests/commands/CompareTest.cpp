// The compare pane of the running application against the test site's pages
// with planted differences: shown by its command, key and toolbar toggle and
// remembered; moved by its place commands and by dragging its caption, never
// left floating; its groups and counts, only the differences unless the
// agreeing rows are asked for, in columns of the two editions; the selected
// finding's whole texts wrapped beside the list; a selected finding scrolled
// into both pages' viewports and outlined until the next one; the report
// saved and read back; screenshots of the pane beside the two editions.
#include "tests/commands/AppTest.h"

#include "browser/TALVERNView.h"
#include "compare/Report.h"
#include "compare/UntranslatedShare.h"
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
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/config.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/dataview.h>
#include <wx/treelist.h>
#include <wx/webview.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

using namespace commands_test;
using shell::PaneSide;
using site::RegionKr;
using site::RegionUs;
using testing_support::RunUntil;

constexpr const char* kPlanted = "game/compare/planted";
// The untranslated sentence far down the long page.
constexpr const wchar_t* kLongText =
    L"Limited time offer for new players far down the long page, with every reward of the season and a second "
    L"chance for the players who missed the first one";
// The row of the English sentence near the top of the long Korean page.
constexpr const wchar_t* kLatinRow = L"한국판의 영어 텍스트 | Read the full patch notes";

class CompareTest : public AppTest {
protected:
    static CCompareDock& Dock() { return MainFrame().CompareDock(); }

    // Opens the pair at `path` with the pane shown and waits for its final findings.
    static void ShowPair(const std::string& path)
    {
        if (!Dock().IsShown())
            Dock().Show(true);
        ASSERT_TRUE(View(RegionKr).Browser());
        // A pair already compared is left first, so that the comparison
        // waited for is of the pages shown, not of the ones they replace.
        if (Dock().Controller().Current().krUrl.ends_with(path)) {
            View(RegionKr).Browser()->Navigate(testing_support::U16(Url(RegionKr, "game/")));
            ASSERT_TRUE(WaitForBoth("game/"));
        }
        View(RegionKr).Browser()->Navigate(testing_support::U16(Url(RegionKr, path)));
        ASSERT_TRUE(WaitForBoth(path));
        ASSERT_TRUE(RunUntil(
            [&] {
                const ComparedPair& pair = Dock().Controller().Current();
                return pair.linksChecked && pair.krUrl.ends_with(path) && pair.usUrl.ends_with(path);
            },
            kLoadTimeout));
    }

    static void ShowPlanted() { ShowPair(kPlanted); }

    static std::vector<std::string> GroupLabels()
    {
        const wxTreeListCtrl& list = *Dock().Pane().List();
        std::vector<std::string> labels;
        for (wxTreeListItem item = list.GetFirstChild(list.GetRootItem()); item.IsOk();
             item = list.GetNextSibling(item))
            labels.emplace_back(list.GetItemText(item).utf8_str());
        return labels;
    }

    // A finding's row as "what | Korean side | US side".
    static wxString RowText(wxTreeListItem item)
    {
        const wxTreeListCtrl& list = *Dock().Pane().List();
        return list.GetItemText(item, CComparePane::kWhatColumn) + " | " +
               list.GetItemText(item, CComparePane::kKrColumn) + " | " +
               list.GetItemText(item, CComparePane::kUsColumn);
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

    // The first finding's row whose text holds `text`.
    static wxTreeListItem ItemWithText(const wxString& text)
    {
        const wxTreeListCtrl& list = *Dock().Pane().List();
        for (wxTreeListItem group = list.GetFirstChild(list.GetRootItem()); group.IsOk();
             group = list.GetNextSibling(group)) {
            for (wxTreeListItem item = list.GetFirstChild(group); item.IsOk(); item = list.GetNextSibling(item)) {
                if (RowText(item).Contains(text))
                    return item;
            }
        }
        return {};
    }

    static std::size_t RowCount()
    {
        const wxTreeListCtrl& list = *Dock().Pane().List();
        std::size_t rows = 0;
        for (wxTreeListItem item = list.GetFirstItem(); item.IsOk(); item = list.GetNextItem(item))
            ++rows;
        return rows;
    }

    // The row's place in the list, counting group headings.
    static int RowIndex(wxTreeListItem row)
    {
        const wxTreeListCtrl& list = *Dock().Pane().List();
        int index = 0;
        for (wxTreeListItem item = list.GetFirstItem(); item.IsOk(); item = list.GetNextItem(item), ++index) {
            if (item == row)
                return index;
        }
        return -1;
    }

    // Picks the first row holding `text` with the arrow keys in the focused
    // list, as a user of the keyboard does. The row is looked up at each step:
    // a comparison that comes late lists the rows anew, the selected one
    // kept selected.
    void SelectRow(const wxString& text)
    {
        wxTreeListCtrl& list = *Dock().Pane().List();
        ASSERT_TRUE(ItemWithText(text).IsOk()) << text.utf8_string();
        list.GetDataView()->SetFocus();
        for (std::size_t presses = 0; list.GetSelection() != ItemWithText(text) && presses <= RowCount(); ++presses) {
            const int at = list.GetSelection().IsOk() ? RowIndex(list.GetSelection()) : -1;
            PressKey(at < RowIndex(ItemWithText(text)) ? WXK_DOWN : WXK_UP);
            ASSERT_TRUE(RunUntil([&] { return list.GetSelection().IsOk() && RowIndex(list.GetSelection()) != at; },
                                 kEventTimeout))
                << "the arrow key did not move the selection";
        }
        ASSERT_TRUE(list.GetSelection() == ItemWithText(text)) << text.utf8_string();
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
    for (const wchar_t* row : {
             L"\u2260 목록 항목 | 3 | 2",
             L"두 판의 텍스트가 같음 | Limited time offer for new players at the bottom | "
             L"Limited time offer for new players at the bottom",
             L"한국판의 영어 텍스트 | Read the full patch notes | ",
             L"미국판의 한글 텍스트 |  | Welcome, all 용사님",
             L"링크가 HTTP 404 응답 | ",
             L"이미지를 불러오지 못함 | ",
             L"대응하는 미국판 링크 없음 | ",
             L"대응하는 한국판 링크 없음 | ",
             L"\u2260 설명: 미국판에 없음 | 두 판을 비교하는 시험 페이지 | ",
         })
        EXPECT_TRUE(ItemWithText(row).IsOk()) << wxString(row).utf8_string();
    EXPECT_TRUE(Dock().Pane().Summary()->GetLabel().Contains(L"발견 11건"));
    // The header says how much of the Korean page is left untranslated.
    const auto share = Dock().Controller().Current().share;
    ASSERT_TRUE(share && share->untranslatedLetters > 0 && share->Percent());
    EXPECT_TRUE(Dock().Pane().Summary()->GetLabel().Contains(
        wxString::FromUTF8(", 번역되지 않은 비율 " + compare::PercentText(*share->Percent()) + "%")))
        << Dock().Pane().Summary()->GetLabel().utf8_string();

    // Without the allow-list the game's name in a line of its own is one more candidate.
    const auto names = Dock().Controller().SameInBoth();
    Dock().Controller().SetSameInBoth({});
    EXPECT_EQ(GroupLabels()[0], "번역되지 않은 텍스트 후보 (3)");
    Dock().Controller().SetSameInBoth(names);
    EXPECT_EQ(GroupLabels()[0], "번역되지 않은 텍스트 후보 (2)");
}

struct AgreeingCase {
    const char* name;
    bool showAgreeing;
    // Rows of the structure and the page-fact group.
    std::size_t structureRows;
    std::size_t factRows;
};

// By default only the rows where the editions differ are listed; the check
// box adds the agreeing ones, with the Korean names of what they count, and
// the store keeps the choice.
TEST_F(CompareTest, AgreeingRowsAreListedOnlyWhenTheirCheckBoxIsOn)
{
    ShowPlanted();
    ASSERT_FALSE(Dock().Pane().AgreeingToggle()->GetValue()) << "a test left the agreeing rows on";
    const auto rowsOf = [](const std::string& heading) {
        const wxTreeListCtrl& list = *Dock().Pane().List();
        std::size_t rows = 0;
        for (wxTreeListItem group = list.GetFirstChild(list.GetRootItem()); group.IsOk();
             group = list.GetNextSibling(group)) {
            if (list.GetItemText(group).utf8_string() != heading)
                continue;
            for (wxTreeListItem item = list.GetFirstChild(group); item.IsOk(); item = list.GetNextSibling(item))
                ++rows;
        }
        return rows;
    };
    const AgreeingCase cases[] = {
        {"agreeing rows shown", true, 12, 3},
        {"only differences", false, 1, 1},
    };
    for (const AgreeingCase& c : cases) {
        SCOPED_TRACE(c.name);
        wxCheckBox& toggle = *Dock().Pane().AgreeingToggle();
        const wxRect box = toggle.GetScreenRect();
        ClickAt({box.x + 8, box.y + box.height / 2});
        ASSERT_TRUE(RunUntil([&] { return toggle.GetValue() == c.showAgreeing; }, kEventTimeout));
        EXPECT_TRUE(RunUntil([&] { return rowsOf("구조 (1)") == c.structureRows; }, kEventTimeout))
            << rowsOf("구조 (1)");
        EXPECT_EQ(rowsOf("페이지 정보 (1)"), c.factRows);
        // The counts are of differences only; a kind without one is listed
        // only with the agreeing rows.
        std::vector<std::string> groups = kPlantedGroups;
        if (c.showAgreeing)
            groups.push_back("대응 관계 (0)");
        EXPECT_EQ(GroupLabels(), groups);
        EXPECT_EQ(settings::ReadShowAgreeing(*wxConfigBase::Get()), c.showAgreeing);
        for (const wchar_t* row : {L"= 제목 1 | 1 | 1", L"= 문단 | ", L"= 표 | 1 | 1", L"= 입력 칸 | 0 | 0",
                                   L"= 링크 | 3 | 3", L"= 이미지 | 1 | 1", L"= 페이지 제목: 문제 없음 | "})
            EXPECT_EQ(ItemWithText(row).IsOk(), c.showAgreeing) << wxString(row).utf8_string();
    }
}

TEST_F(CompareTest, AHistoryRouteOfBothPagesIsComparedAgain)
{
    if (!Dock().IsShown())
        Dock().Show(true);
    const std::string path = "game/compare/route";
    View(RegionKr).Browser()->Navigate(testing_support::U16(Url(RegionKr, path)));
    ASSERT_TRUE(WaitForBoth(path));
    ASSERT_TRUE(RunUntil([&] { return Dock().Controller().Current().krUrl.ends_with(path); }, kLoadTimeout));
    // The pane lists its groups once the pair's comparison has come back;
    // a kind without a difference is not among them.
    ASSERT_TRUE(RunUntil([] { return !GroupLabels().empty(); }, kEventTimeout));
    EXPECT_TRUE(std::ranges::none_of(
        GroupLabels(), [](const std::string& label) { return label.starts_with("번역되지 않은 텍스트 후보"); }));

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
        ASSERT_GT(RowCount(), 0u);
        const std::string url = c.region == RegionKr ? app_test::KrUrl(c.path) : app_test::UsUrl(c.path);
        app_test::ClickTo(View(c.region), url);
        EXPECT_TRUE(RunUntil([&] { return Dock().Pane().Summary()->GetLabel() == wxString(c.summary); }, kLoadTimeout))
            << Dock().Pane().Summary()->GetLabel().utf8_string();
        EXPECT_EQ(RowCount(), 0u);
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
    EXPECT_TRUE(ItemWithText(L"| TALVERN Online |").IsOk());
    EXPECT_FALSE(ItemWithText(L"| Limited time offer for new players |").IsOk());
    edit("TALVERN");
    EXPECT_EQ(settings::ReadSameInBoth(*wxConfigBase::Get()), std::vector<std::string>{"TALVERN"});
}

// The element's bounding box in the page and the viewport's height, as
// "top bottom height"; empty when the page has no such element.
std::optional<std::array<double, 3>> BoxInViewport(const CTALVERNView& view, const std::string& id)
{
    std::istringstream box(app_test::RunScript(view, "(() => { const r = document.getElementById('" + id +
                                                         "').getBoundingClientRect(); return r.top + ' ' + r.bottom"
                                                         " + ' ' + document.documentElement.clientHeight; })()")
                               .value_or(""));
    std::array<double, 3> values{};
    if (!(box >> values[0] >> values[1] >> values[2]))
        return std::nullopt;
    return values;
}

bool InViewport(const CTALVERNView& view, const std::string& id)
{
    const auto box = BoxInViewport(view, id);
    return box && (*box)[0] >= 0 && (*box)[1] <= (*box)[2] && (*box)[1] > (*box)[0];
}

bool Outlined(const CTALVERNView& view, const std::string& id)
{
    return app_test::RunScript(view, "document.getElementById('" + id + "').style.outline").value_or("") != "";
}

// On a long page whose content above the finding grows once it has been
// scrolled to (lazy images without a size), a selected finding ends up
// inside the viewport of both pages, outlined, and stays so past the two
// seconds an outline once lasted, until another finding is selected. The
// pane sits below the views and covers none of them, so the viewport is the
// part of each page on show.
TEST_F(CompareTest, ASelectedFindingIsScrolledIntoTheViewportAndStaysOutlined)
{
    // Moved first: showing the pane compares the pair again, which lists its rows anew.
    Dock().MoveTo(PaneSide::Bottom);
    ASSERT_TRUE(RunUntil([] { return ShownSide() == PaneSide::Bottom; }, kEventTimeout));
    ShowPair("game/compare/long");
    for (const site::SiteRegion region : {RegionKr, RegionUs}) {
        ASSERT_FALSE(WebViewOf(View(region)).GetScreenRect().Intersects(Dock().Pane().GetScreenRect()));
        ASSERT_TRUE(BoxInViewport(View(region), "far"));
        ASSERT_FALSE(InViewport(View(region), "far")) << "the finding is on show before it is selected";
    }
    ASSERT_NO_FATAL_FAILURE(SelectRow(kLongText));
    const auto shownAndSettled = [](site::SiteRegion region) {
        // The images next to it load once it is scrolled to; only then has the page stopped growing above it.
        return app_test::RunScript(View(region), "[...document.querySelectorAll('#gallery img')].every("
                                                 "i => i.complete && i.naturalHeight > 0)")
                       .value_or("") == "true" &&
               InViewport(View(region), "far") && Outlined(View(region), "far");
    };
    for (const site::SiteRegion region : {RegionKr, RegionUs}) {
        EXPECT_TRUE(RunUntil([&] { return shownAndSettled(region); }, kLoadTimeout))
            << "edition " << region << ": " << ::testing::PrintToString(BoxInViewport(View(region), "far"));
    }

    // A timer of the page's own marks when the outline of old would have gone.
    for (const site::SiteRegion region : {RegionKr, RegionUs})
        RunScript(View(region), "window.pastFade = false; setTimeout(() => { window.pastFade = true; }, 2500); 0");
    for (const site::SiteRegion region : {RegionKr, RegionUs}) {
        EXPECT_TRUE(RunUntil([&] { return RunScript(View(region), "window.pastFade") == "true"; }, kEventTimeout));
        EXPECT_TRUE(Outlined(View(region), "far")) << "edition " << region;
        EXPECT_TRUE(InViewport(View(region), "far")) << "edition " << region;
    }

    // English text on the Korean page is in that page only: the US page just loses its outline.
    ASSERT_NO_FATAL_FAILURE(SelectRow(kLatinRow));
    EXPECT_TRUE(RunUntil([] { return Outlined(View(RegionKr), "latin") && InViewport(View(RegionKr), "latin"); },
                         kEventTimeout));
    for (const site::SiteRegion region : {RegionKr, RegionUs})
        EXPECT_TRUE(RunUntil([&] { return !Outlined(View(region), "far"); }, kEventTimeout)) << "edition " << region;
    EXPECT_FALSE(Outlined(View(RegionUs), "latin"));
}

// The comparison is published again once the links are checked, and after
// the allow-list changes: the selected finding stays selected and outlined
// while it is still listed, and loses both once it is not.
TEST_F(CompareTest, TheSelectedFindingOutlivesARefreshOfItsPairButNotItsRemoval)
{
    ShowPlanted();
    const auto names = Dock().Controller().SameInBoth();
    Dock().Controller().SetSameInBoth({});
    ASSERT_NO_FATAL_FAILURE(SelectRow(L"| TALVERN Online |"));
    for (const site::SiteRegion region : {RegionKr, RegionUs})
        EXPECT_TRUE(RunUntil([&] { return Outlined(View(region), "brand"); }, kEventTimeout)) << "edition " << region;

    Dock().Pane().ShowPair(Dock().Controller().Current());
    const wxTreeListItem selected = Dock().Pane().List()->GetSelection();
    ASSERT_TRUE(selected.IsOk());
    EXPECT_TRUE(RowText(selected).Contains(L"| TALVERN Online |"));
    EXPECT_TRUE(Dock().Pane().Detail()->GetValue().Contains(L"한국판: TALVERN Online"));

    Dock().Controller().SetSameInBoth(names);
    EXPECT_FALSE(ItemWithText(L"| TALVERN Online |").IsOk());
    EXPECT_FALSE(Dock().Pane().List()->GetSelection().IsOk());
    for (const site::SiteRegion region : {RegionKr, RegionUs})
        EXPECT_TRUE(RunUntil([&] { return !Outlined(View(region), "brand"); }, kEventTimeout)) << "edition " << region;
}

// The selected finding's texts show in full in the area beside the list,
// wrapped at its width; the arrow keys move through the list.
TEST_F(CompareTest, TheDetailAreaWrapsTheSelectedFindingsWholeTexts)
{
    // Moved first: showing the pane compares the pair again, which lists its rows anew.
    Dock().MoveTo(PaneSide::Bottom);
    ASSERT_TRUE(RunUntil([] { return ShownSide() == PaneSide::Bottom; }, kEventTimeout));
    ShowPair("game/compare/long");
    wxTextCtrl& detail = *Dock().Pane().Detail();
    ASSERT_NO_FATAL_FAILURE(SelectRow(kLongText));
    const wxString text = detail.GetValue();
    EXPECT_TRUE(text.StartsWith(L"두 판의 텍스트가 같음\n")) << text.utf8_string();
    EXPECT_TRUE(text.Contains(L"\n한국판: " + wxString(kLongText) + L"\n미국판: " + wxString(kLongText)))
        << text.utf8_string();

    // The text is wider than the area: its end is on a lower line, within the width.
    const long start = text.Find(L"한국판: ") + 5;
    const long end = start + static_cast<long>(wxString(kLongText).length()) - 1;
    const wxPoint first = detail.PositionToCoords(start);
    const wxPoint last = detail.PositionToCoords(end);
    ASSERT_NE(first, wxDefaultPosition);
    ASSERT_NE(last, wxDefaultPosition);
    EXPECT_GT(last.y, first.y + detail.GetCharHeight() / 2);
    EXPECT_LT(last.x, detail.GetClientSize().x);

    // Down past the next group's heading to its first row.
    ASSERT_EQ(RowIndex(ItemWithText(kLatinRow)), RowIndex(ItemWithText(kLongText)) + 2);
    PressKey(WXK_DOWN);
    PressKey(WXK_DOWN);
    EXPECT_TRUE(RunUntil(
        [] {
            const wxTreeListItem selected = Dock().Pane().List()->GetSelection();
            return selected.IsOk() && RowText(selected).Contains(kLatinRow);
        },
        kEventTimeout));
    EXPECT_TRUE(RunUntil([&] { return detail.GetValue().StartsWith(L"한국판의 영어 텍스트\n"); }, kEventTimeout))
        << detail.GetValue().utf8_string();
    EXPECT_TRUE(RunUntil([] { return Outlined(View(RegionKr), "latin"); }, kEventTimeout));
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

struct ScreenshotCase {
    const char* file;
    PaneSide side;
    const char* path;
    // The finding selected before the picture is taken; none when empty.
    const wchar_t* selected;
};

// Pictures of the window with the pane beside both editions, under the
// build tree's artifacts folder: docked right on the planted pair, and at the
// bottom on the long pair with its far finding selected and outlined.
TEST_F(CompareTest, ScreenshotShowsThePaneBesideBothEditions)
{
    const ScreenshotCase cases[] = {
        {"compare-pane.png", PaneSide::Right, kPlanted, L""},
        {"compare-pane-selected.png", PaneSide::Bottom, "game/compare/long", kLongText},
    };
    const std::filesystem::path folder = TALVERN_ARTIFACT_DIR;
    std::filesystem::create_directories(folder);
    for (const ScreenshotCase& c : cases) {
        SCOPED_TRACE(c.file);
        CMainFrame& frame = MainFrame();
        wxAuiNotebook* const notebook = frame.GetNotebook();
        Dock().MoveTo(c.side);
        ASSERT_TRUE(RunUntil([&] { return ShownSide() == c.side; }, kEventTimeout));
        ShowPair(c.path);
        notebook->Split(notebook->GetPageIndex(View(RegionUs).GetFrame()), wxRIGHT);
        frame.Raise();
        const auto sideBySide = [] {
            const wxWindow& kr = *View(RegionKr).GetWindow();
            const wxWindow& us = *View(RegionUs).GetWindow();
            return kr.IsShownOnScreen() && us.IsShownOnScreen() &&
                   kr.GetScreenRect().GetRight() < us.GetScreenRect().GetLeft();
        };
        RunUntil(sideBySide, kEventTimeout);
        if (*c.selected) {
            ASSERT_NO_FATAL_FAILURE(SelectRow(c.selected));
            EXPECT_TRUE(RunUntil([] { return InViewport(View(RegionKr), "far") && Outlined(View(RegionKr), "far"); },
                                 kLoadTimeout));
        }
        EXPECT_TRUE(app_test::WaitUntilDrawn(View(RegionKr)));
        EXPECT_TRUE(app_test::WaitUntilDrawn(View(RegionUs)));
        ASSERT_TRUE(Dock().Pane().IsShownOnScreen());
        ASSERT_TRUE(View(RegionKr).GetWindow()->IsShownOnScreen() && View(RegionUs).GetWindow()->IsShownOnScreen());
        const wxRect area = frame.GetScreenRect();
        const std::filesystem::path file = folder / c.file;
        std::filesystem::remove(file);
        const std::string command = "import -window root -crop " + std::to_string(area.width) + "x" +
                                    std::to_string(area.height) + "+" + std::to_string(area.x) + "+" +
                                    std::to_string(area.y) + " +repage " + file.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_TRUE(std::filesystem::file_size(file) > 0);
    }
}

} // namespace
