// Command, resource and timer IDs of TALVERN, defined once, so that every
// table in res/ speaks of the same commands. The program's own commands are
// numbered from 200 up; the framework's standard commands and strings keep
// their classic numbers from 57344 up, less 0x8000, because wxWidgets takes
// IDs up to 32767 only.
#pragma once

namespace res {

constexpr int Standard(int classicId)
{
    return classicId - 0x8000;
}

enum ResourceId : int {
    IDD_ABOUTBOX = 100,
    IDR_MAINFRAME = 128,
    IDR_TALVERNTYPE = 130,
};

enum CommandId : int {
    ID_VIEW_APPLOOK_WIN_2000 = 205,
    ID_VIEW_APPLOOK_OFF_XP = 206,
    ID_VIEW_APPLOOK_WIN_XP = 207,
    ID_VIEW_APPLOOK_OFF_2003 = 208,
    ID_VIEW_APPLOOK_VS_2005 = 209,
    ID_VIEW_APPLOOK_VS_2008 = 210,
    ID_VIEW_APPLOOK_OFF_2007_FIRST = 211,
    ID_VIEW_APPLOOK_OFF_2007_LAST_UNUSED = 214,
    ID_VIEW_APPLOOK_OFF_2007_BLUE = 215,
    ID_VIEW_APPLOOK_OFF_2007_BLACK = 216,
    ID_VIEW_APPLOOK_OFF_2007_SILVER = 217,
    ID_VIEW_APPLOOK_OFF_2007_AQUA = 218,
    ID_VIEW_APPLOOK_WINDOWS_7 = 219,

    ID_NAV_HOME = 220,
    ID_NAV_BACK = 221,
    ID_NAV_FORWARD = 222,
    ID_NAV_RELOAD = 223,
    // The toolbar's address field, and the key that takes the keyboard there.
    ID_ADDRESS_FIELD = 224,
    ID_EDIT_ADDRESS = 225,

    // The compare pane and its report.
    ID_VIEW_COMPARE = 260,
    ID_FILE_SAVE_COMPARE = 261,
    ID_VIEW_COMPARE_BOTTOM = 262,
    ID_VIEW_COMPARE_RIGHT = 263,
    // The comparison workspace.
    ID_VIEW_SIDE_BY_SIDE = 230,
    ID_VIEW_SCROLL_TOGETHER = 231,
    ID_VIEW_FOLLOW = 232,
    ID_WINDOW_REOPEN_PAIR = 233,
    // Where pages' downloads go.
    ID_WINDOW_OPEN_DOWNLOADS = 270,
    // The two pages shown kept as each other's counterpart, or no longer.
    ID_WINDOW_PIN_PAIR = 280,
    ID_WINDOW_FORGET_PAIR = 281,

    ID_FILE_NEW = Standard(57600),
    ID_FILE_OPEN = Standard(57601),
    ID_FILE_CLOSE = Standard(57602),
    ID_FILE_PRINT_SETUP = Standard(57606),
    ID_FILE_PRINT = Standard(57607),
    ID_FILE_MRU_FILE1 = Standard(57616),
    ID_EDIT_COPY = Standard(57634),
    ID_EDIT_CUT = Standard(57635),
    ID_EDIT_PASTE = Standard(57637),
    ID_EDIT_UNDO = Standard(57643),
    ID_WINDOW_NEW = Standard(57648),
    ID_APP_ABOUT = Standard(57664),
    ID_APP_EXIT = Standard(57665),
    ID_NEXT_PANE = Standard(57680),
    ID_PREV_PANE = Standard(57681),
    ID_VIEW_TOOLBAR = Standard(59392),
    ID_VIEW_STATUS_BAR = Standard(59393),
};

enum StringId : int {
    IDP_OLE_INIT_FAILED = 100,
    IDS_MAINFRAME_TITLE = 128,
    IDS_DOCUMENT_STRING = 130,
    AFX_IDS_APP_TITLE = Standard(57344),
    AFX_IDS_IDLEMESSAGE = Standard(57345),
    ID_INDICATOR_CAPS = Standard(59137),
    ID_INDICATOR_NUM = Standard(59138),
    ID_INDICATOR_SCRL = Standard(59139),

    // Status texts of the comparison workspace; %s is an edition's name.
    IDS_EDITION_KR = 240,
    IDS_EDITION_US = 241,
    IDS_FOLLOWING_ON = 242,
    IDS_FOLLOWING_OFF = 243,
    IDS_LOAD_PROGRESS = 244,        // and %s how far: "35%" or "…"
    IDS_NOT_FOLLOWED_MISSING = 245, // and %d the HTTP status
    IDS_NOT_FOLLOWED_HTTP_ERROR = 246,
    IDS_NOT_FOLLOWED_NETWORK_ERROR = 247,
    IDS_NOT_FOLLOWED_OUTSIDE = 248,
    IDS_NOT_FOLLOWED_OFF = 249,
    IDS_NOT_FOLLOWED_LOOP = 250,
    IDS_NOT_FOLLOWED_TYPED = 260,
    IDS_DIALOGS_BLOCKED = 251,
};

enum TimerId : int {
    IDT_OPEN_US_VIEW = 100,
    IDT_ENABLE_MIRRORING = 101,
};

} // namespace res
