/*
 * Keeps the program's numbered texts in one compile-time table and finds them by ID with a linear
 * search. LoadString hands out an entry's whole text, while PromptFor and ToolTipFor both go
 * through PromptPart, which cuts the text at its first line feed. The table is constant, so the
 * functions share no changing state and need no order of calls.
 */
#include "res/StringTable.h"

#include <algorithm>
#include <array>

#include "res/CommandIds.h"

namespace res {
namespace {

// The size is written out: an entry too many does not compile, while one too few leaves a last
// entry with ID 0 and empty text, so change the 40 along with the list.
constexpr std::array<StringEntry, 40> kStrings{{
    {IDP_OLE_INIT_FAILED, L"OLE를 초기화할 수 없습니다. OLE 라이브러리 버전이 올바른지 확인하십시오."},
    {IDS_MAINFRAME_TITLE, L"TALVERN"},
    {IDS_DOCUMENT_STRING, L"\nTALVERN\nTALVERN\n\n\nTALVERN.Document\nTALVERN.Document"},
    {AFX_IDS_APP_TITLE, L"TALVERN"},
    {AFX_IDS_IDLEMESSAGE, L"준비"},
    {ID_FILE_NEW, L"새 문서를 만듭니다.\n새로 만들기"},
    {ID_FILE_OPEN, L"기존 문서를 엽니다.\n열기"},
    {ID_FILE_CLOSE, L"활성 문서를 닫습니다.\n닫기"},
    {ID_FILE_PRINT_SETUP, L"프린터 및 인쇄 옵션을 변경합니다.\n인쇄 설정"},
    {ID_FILE_PRINT, L"활성 문서를 인쇄합니다.\n인쇄"},
    {ID_WINDOW_NEW, L"활성 문서에 대해 다른 창을 엽니다.\n새 창"},
    {ID_WINDOW_OPEN_DOWNLOADS, L"다운로드한 파일이 있는 폴더를 엽니다.\n다운로드 폴더 열기"},
    {ID_APP_ABOUT, L"프로그램 정보, 버전 번호 및 저작권을 표시합니다.\n정보"},
    {ID_APP_EXIT, L"문서를 저장할지를 묻고 응용 프로그램을 끝냅니다.\n끝내기"},
    {ID_INDICATOR_CAPS, L"CAP"},
    {ID_INDICATOR_NUM, L"NUM"},
    {ID_INDICATOR_SCRL, L"SCRL"},
    {ID_VIEW_TOOLBAR, L"도구 모음을 표시하거나 숨깁니다.\n도구 모음 설정/해제"},
    {ID_VIEW_STATUS_BAR, L"상태 표시줄을 표시하거나 숨깁니다.\n상태 표시줄 설정/해제"},
    {ID_VIEW_SIDE_BY_SIDE, L"두 판을 왼쪽과 오른쪽에 나란히 놓거나 한 탭 묶음으로 모읍니다.\n나란히 보기"},
    {ID_VIEW_SCROLL_TOGETHER, L"한 판을 스크롤하면 다른 판도 같은 곳으로 스크롤합니다.\n스크롤 맞추기"},
    {ID_VIEW_FOLLOW, L"한 판에서 연 페이지를 다른 판에서도 엽니다.\n따라가기"},
    {ID_WINDOW_REOPEN_PAIR, L"닫힌 판의 탭을 제자리에 다시 엽니다.\n두 판 다시 열기"},
    {ID_WINDOW_PIN_PAIR, L"두 탭이 보여 주는 페이지를 서로의 대응 페이지로 기억합니다.\n짝으로 기억"},
    {ID_WINDOW_FORGET_PAIR, L"두 탭이 보여 주는 페이지의 짝을 잊습니다.\n짝 잊기"},
    {ID_VIEW_COMPARE_BOTTOM, L"비교 창을 창의 아래쪽에 붙입니다.\n비교 창 아래"},
    {ID_VIEW_COMPARE_RIGHT, L"비교 창을 창의 오른쪽에 붙입니다.\n비교 창 오른쪽"},
    {IDS_EDITION_KR, L"한국판"},
    {IDS_EDITION_US, L"미국판"},
    {IDS_FOLLOWING_ON, L"따라가기 켬"},
    {IDS_FOLLOWING_OFF, L"따라가기 끔"},
    {IDS_LOAD_PROGRESS, L"%s 불러오는 중 %s"},
    {IDS_NOT_FOLLOWED_MISSING, L"%s에 이 페이지가 없습니다 (%d)"},
    {IDS_NOT_FOLLOWED_HTTP_ERROR, L"%s에서 이 페이지를 열지 못했습니다 (%d)"},
    {IDS_NOT_FOLLOWED_NETWORK_ERROR, L"%s에서 이 페이지를 열지 못했습니다 (%s)"},
    {IDS_NOT_FOLLOWED_OUTSIDE, L"사이트 밖의 페이지라 %s이 따라가지 않았습니다"},
    {IDS_NOT_FOLLOWED_OFF, L"따라가기가 꺼져 있어 %s이 따라가지 않았습니다"},
    {IDS_NOT_FOLLOWED_LOOP, L"서로 되부르는 이동을 멈춰 %s이 따라가지 않았습니다"},
    {IDS_NOT_FOLLOWED_TYPED, L"%s에 입력한 내용이 있어 따라가지 않았습니다"},
    {IDS_DIALOGS_BLOCKED, L"%s 페이지의 대화 상자를 막았습니다"},
}};

wxString ToWx(std::wstring_view text)
{
    return wxString(text.data(), text.size());
}

// Cuts at the first line feed only. ID_FILE_PRINT gives "활성 문서를 인쇄합니다." as its prompt and "인쇄" as
// its tool tip; ID_INDICATOR_CAPS has no line feed, so "CAP" is all prompt and its tool tip is
// empty. An unknown ID gives an empty view for both.
std::wstring_view PromptPart(int commandId, bool toolTip)
{
    const auto entry = std::ranges::find(kStrings, commandId, &StringEntry::id);
    if (entry == kStrings.end())
        return {};
    const std::wstring_view text = entry->text;
    const auto lineFeed = text.find(L'\n');
    if (lineFeed == std::wstring_view::npos)
        return toolTip ? std::wstring_view{} : text;
    return toolTip ? text.substr(lineFeed + 1) : text.substr(0, lineFeed);
}

} // namespace

std::span<const StringEntry> StringTable()
{
    return kStrings;
}

// Line feeds stay in the text here, so a command's entry comes back with both parts. nullopt tells
// a missing ID from an entry whose text is empty.
std::optional<wxString> LoadString(int id)
{
    const auto entry = std::ranges::find(kStrings, id, &StringEntry::id);
    if (entry == kStrings.end())
        return std::nullopt;
    return ToWx(entry->text);
}

wxString PromptFor(int commandId)
{
    return ToWx(PromptPart(commandId, false));
}

wxString ToolTipFor(int commandId)
{
    return ToWx(PromptPart(commandId, true));
}

} // namespace res
