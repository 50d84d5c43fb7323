// The accelerator table and the prompts, without a display.
#include <array>
#include <optional>

#include <gtest/gtest.h>

#include "res/Accelerators.h"
#include "res/StringTable.h"

namespace {

// Feeds key presses, command ids and string ids to the res lookups and compares each answer with a
// value written out by hand. A KeyCase row holds one press and the command it must give, with
// std::nullopt for a press that must give none. A PromptCase row holds the two halves expected
// from one command's prompt. The tests share no changing state, so they may run in any order.
struct KeyCase {
    int flags;
    int keyCode;
    std::optional<int> command;
};

// Every row of accelerator table 128, then keys that must not act.
constexpr std::array<KeyCase, 35> kKeys{{
    {wxACCEL_NORMAL, 'H', res::ID_NAV_HOME},
    {wxACCEL_NORMAL, 'B', res::ID_NAV_BACK},
    {wxACCEL_NORMAL, 'F', res::ID_NAV_FORWARD},
    {wxACCEL_CTRL, 'P', res::ID_FILE_PRINT},
    {wxACCEL_CTRL, 'Z', res::ID_EDIT_UNDO},
    {wxACCEL_CTRL, 'X', res::ID_EDIT_CUT},
    {wxACCEL_CTRL, 'C', res::ID_EDIT_COPY},
    {wxACCEL_CTRL, 'V', res::ID_EDIT_PASTE},
    {wxACCEL_ALT, WXK_BACK, res::ID_EDIT_UNDO},
    {wxACCEL_SHIFT, WXK_DELETE, res::ID_EDIT_CUT},
    {wxACCEL_CTRL, WXK_INSERT, res::ID_EDIT_COPY},
    {wxACCEL_SHIFT, WXK_INSERT, res::ID_EDIT_PASTE},
    {wxACCEL_NORMAL, WXK_F6, res::ID_NEXT_PANE},
    {wxACCEL_SHIFT, WXK_F6, res::ID_PREV_PANE},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'C', res::ID_VIEW_COMPARE},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'S', res::ID_VIEW_SIDE_BY_SIDE},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'L', res::ID_VIEW_SCROLL_TOGETHER},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'F', res::ID_VIEW_FOLLOW},
    {wxACCEL_ALT, WXK_HOME, res::ID_NAV_HOME},
    {wxACCEL_ALT, WXK_LEFT, res::ID_NAV_BACK},
    {wxACCEL_ALT, WXK_RIGHT, res::ID_NAV_FORWARD},
    {wxACCEL_NORMAL, WXK_F5, res::ID_NAV_RELOAD},
    {wxACCEL_CTRL, 'R', res::ID_NAV_RELOAD},
    {wxACCEL_CTRL, 'L', res::ID_EDIT_ADDRESS},
    {wxACCEL_CTRL, 'Q', res::ID_APP_EXIT},
    {wxACCEL_NORMAL, WXK_LEFT, std::nullopt},
    {wxACCEL_CTRL, 'S', std::nullopt},
    {wxACCEL_SHIFT, 'F', std::nullopt},
    {wxACCEL_CTRL | wxACCEL_ALT, 'L', std::nullopt},
    {wxACCEL_CTRL, 'N', std::nullopt},
    {wxACCEL_CTRL, 'O', std::nullopt},
    {wxACCEL_SHIFT, 'H', std::nullopt},
    {wxACCEL_CTRL, 'H', std::nullopt},
    {wxACCEL_NORMAL, 'P', std::nullopt},
    {wxACCEL_NORMAL, WXK_BACK, std::nullopt},
}};

// Modifiers must match as a whole: Ctrl+L and Ctrl+Shift+L give different commands, and Ctrl+Alt+L
// gives none even though it contains Ctrl+L.
TEST(AcceleratorTable, EachKeyHasItsCommandAndNoOther)
{
    for (const KeyCase& key : kKeys)
        EXPECT_EQ(res::AcceleratorCommand(key.flags, key.keyCode), key.command)
            << "flags " << key.flags << ", key " << key.keyCode;
}

TEST(AcceleratorTable, HasTheFourteenRowsThenTheBrowserKeysTheCompareToggleAndTheWorkspacesThreeAndNoMore)
{
    // 25 is also the number of rows in kKeys that expect a command, so a row added to the
    // accelerator table needs a case above as well as a new count here.
    EXPECT_EQ(res::kAccelerators.size(), 25u);
    EXPECT_TRUE(res::BuildAcceleratorTable().IsOk());
}

struct PromptCase {
    int command;
    const wchar_t* status;
    const wchar_t* toolTip;
};

// A prompt is stored as status text, a newline, then the tool tip. The idle message has no
// newline, so its tool tip is empty, and ID_NAV_HOME has no string at all, so both halves are
// empty.
TEST(Prompts, SplitIntoStatusTextAndToolTip)
{
    constexpr std::array<PromptCase, 5> cases{{
        {res::ID_FILE_NEW, L"새 문서를 만듭니다.", L"새로 만들기"},
        {res::ID_APP_EXIT, L"문서를 저장할지를 묻고 응용 프로그램을 끝냅니다.", L"끝내기"},
        {res::ID_VIEW_STATUS_BAR, L"상태 표시줄을 표시하거나 숨깁니다.", L"상태 표시줄 설정/해제"},
        {res::AFX_IDS_IDLEMESSAGE, L"준비", L""},
        {res::ID_NAV_HOME, L"", L""},
    }};
    for (const PromptCase& c : cases) {
        EXPECT_EQ(res::PromptFor(c.command), wxString(c.status)) << c.command;
        EXPECT_EQ(res::ToolTipFor(c.command), wxString(c.toolTip)) << c.command;
    }
}

TEST(StringTable, UnknownIdHasNoText)
{
    // ID_NAV_HOME is a real command without a string. LoadString reports that as no value, while
    // PromptFor turns the same absence into empty text.
    EXPECT_FALSE(res::LoadString(res::ID_NAV_HOME).has_value());
    EXPECT_FALSE(res::LoadString(0).has_value());
}

} // namespace
