// Dialog templates of the platform and unit displays: Platform Display (106), Unit Display
// (107), Weapon Detail (110) and Active Unit Display (117).
#include "resources/MenuTables.h"

#include "platform/Win.h"

namespace {

// Lays out the displays for platforms, units and weapons as constant tables and registers them.
// Most of their content is filled in at run time: many texts are empty here, and pictures are
// owner-drawn statics that the dialog's code must paint. The two unit displays, 107 and 117, share
// the STAT_LINE macro and thus the numbers of their statistics lines.
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Differs from kModal only in lacking DS_MODALFRAME.
constexpr DWORD kSheet = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kRadioFirst = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_GROUP | kTab;
constexpr DWORD kButton = BS_PUSHBUTTON | kTab;
constexpr DWORD kList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | kTab;
constexpr DWORD kListView = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | kTab;
// SS_OWNERDRAW is a static type of its own and not a flag, so it must not be combined with SS_LEFT
// or another type.
constexpr DWORD kOwnerDraw = SS_OWNERDRAW;
// Without ES_AUTOHSCROLL long lines wrap at the edge. The tab stop lets the keyboard scroll the
// read-only text.
constexpr DWORD kText = ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | kTab;
constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX;

const DialogItem k106[] = {
    {"STATIC", -1, "&Type:", 6, 6, 60, 8, SS_LEFT},
    {"LISTBOX", 1019, "", 6, 16, 60, 34, kList},
    {"BUTTON", -1, "Show", 6, 54, 60, 36, BS_GROUPBOX},
    {"BUTTON", 1020, "&Active Units", 12, 66, 50, 10, kRadioFirst},
    {"BUTTON", 1021, "A&ll Units", 12, 78, 50, 10, kRadio},
    {"STATIC", 1022, "Active Classes Only", 72, 6, 110, 8, kLabel},
    {"LISTBOX", 1023, "", 72, 16, 110, 120, kList},
    {"BUTTON", 1018, "&Display...", 188, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Close", 188, 23, 50, 14, kButton},
};

// The six statistics lines: labels 1042 (line 0) down to 1037, values 1031 to 1036.
#define STAT_LINE(i, valueWidth)                                                       \
  {"STATIC", 1042 - (i), "", 6, 80 + 10 * (i), 62, 8, kLabel},                         \
  {"STATIC", 1031 + (i), "", 70, 80 + 10 * (i), valueWidth, 8, kLabel}

const DialogItem k107[] = {
    {"STATIC", 1024, "", 6, 6, 140, 68, kOwnerDraw},
    {"EDIT", 1026, "", 152, 6, 170, 68, kText},
    STAT_LINE(0, 252), STAT_LINE(1, 252), STAT_LINE(2, 252),
    STAT_LINE(3, 252), STAT_LINE(4, 252), STAT_LINE(5, 252),
    {"STATIC", 1043, "", 6, 146, 316, 100, kOwnerDraw},
    {"BUTTON", 2, "Close", 328, 6, 50, 14, kDefault},
    {"BUTTON", 1027, "&Weapons...", 328, 23, 50, 14, kButton},
    {"BUTTON", 1029, "&Next", 328, 40, 50, 14, kButton},
    {"BUTTON", 1030, "&Previous", 328, 57, 50, 14, kButton},
    {"BUTTON", 1044, "&Sonar", 328, 146, 50, 14, kButton},
};

// Numbers 1038 to 1042 are statistics labels in k107 but other controls here, so code for one
// dialog must not be used on the other.
const DialogItem k110[] = {
    {"STATIC", 1040, "", 6, 6, 186, 8, kLabel},
    {WC_LISTVIEW, 1039, "", 6, 16, 135, 70, kListView},
    {"BUTTON", 1038, "Un&group", 147, 16, 50, 14, kButton},
    {"STATIC", -1, "Ammunition:", 6, 92, 100, 8, SS_LEFT},
    {WC_LISTVIEW, 1041, "", 6, 102, 310, 94, kListView},
    {"STATIC", 1042, "", 322, 6, 133, 190, kOwnerDraw},
    {"BUTTON", 2, "Close", 461, 6, 50, 14, kDefault},
};

// The values are only 80 wide, ending at 150, to leave room for the pictures at 156. Statistics,
// 1043 and 1044 keep their k107 numbers, while the Weapons button is 1060 instead of 1027.
const DialogItem k117[] = {
    {"STATIC", 1061, "", 6, 6, 140, 68, kOwnerDraw},
    {"EDIT", 1065, "", 152, 6, 170, 68, kText},
    STAT_LINE(0, 80), STAT_LINE(1, 80), STAT_LINE(2, 80),
    STAT_LINE(3, 80), STAT_LINE(4, 80), STAT_LINE(5, 80),
    {"STATIC", 1066, "", 156, 80, 166, 46, kOwnerDraw},
    {"STATIC", 1067, "", 156, 130, 166, 40, kOwnerDraw},
    {"STATIC", 1043, "", 6, 176, 316, 100, kOwnerDraw},
    {"BUTTON", 2, "&Close", 328, 6, 50, 14, kDefault},
    {"BUTTON", 1060, "&Weapons...", 328, 23, 50, 14, kButton},
    {"BUTTON", 1044, "&Sonar", 328, 176, 50, 14, kButton},
};

#undef STAT_LINE

const DialogTemplate kDisplayTemplates[] = {
    {106, "Platform Display", kModal, 0, 0, 244, 142, nullptr, nullptr, 0, k106, std::size(k106)},
    {107, "", kModal, 0, 0, 384, 252, nullptr, nullptr, 0, k107, std::size(k107)},
    {110, "Weapon Detail", kSheet, 0, 0, 517, 202, nullptr, nullptr, 0, k110, std::size(k110)},
    {117, "Active Unit Display", kModal, 0, 0, 384, 282, nullptr, nullptr, 0, k117, std::size(k117)},
};

}  // namespace

void RegisterDisplayDialogs() { RegisterDialogTemplates(kDisplayTemplates, std::size(kDisplayTemplates)); }
