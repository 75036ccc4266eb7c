// Dialog templates of the attack orders: the group picker (130), the attack kinds (131, 142,
// 143), the weapons allocation (132), the target type (134), the activation distance (141) and
// the bearing-only aim point (162).
#include "resources/MenuTables.h"

#include "platform/Win.h"

namespace {

// Describes the attack order dialogs as constant tables and registers them together. A dialog is
// spread over two places: its controls in an item array, its frame and size in a row of
// kAttackTemplates, so adding a control at the edge usually means changing both. Two kinds of
// window occur: kModal dialogs with a system caption, and the kSelect pickers 130 and 162, which
// name their own window class and have an empty caption here.
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// The select modes: bordered pop-ups of the program's small dialog class, which draws their
// caption in the top rows of the client area; shown as soon as they are made.
constexpr DWORD kSelect = WS_POPUP | WS_BORDER | WS_VISIBLE;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kRadioFirst = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// WS_GROUP ends the radio group listed before the button; without it the group would run on over
// OK and Cancel.
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_GROUP | kTab;
constexpr DWORD kButton = BS_PUSHBUTTON | kTab;
constexpr DWORD kListView = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | kTab;

// Without LBS_SORT the rows stay in the order they are added, so a row index can match a position
// in the caller's own list. The list ends at 17 + 86 = 103 in a height of 115, leaving 12 units
// where dialog 131 leaves 6, as the caption takes part of the client area.
const DialogItem k130[] = {
    {"STATIC", 100, "", 6, 6, 113, 8, SS_LEFT | SS_NOPREFIX},
    {"LISTBOX", 1143, "", 6, 17, 113, 86, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | kTab},
    {"BUTTON", 1, "OK", 129, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 129, 23, 50, 14, kButton},
};

// Buttons 1145 and 1147 each open a group, so choosing a fuse leaves the chosen weapon alone. The
// text of 1144 is a pattern with two %s places, to be filled in at run time.
const DialogItem k131[] = {
    {"STATIC", 1144, "Group %s vs. %s", 6, 6, 126, 8, SS_LEFT | SS_NOPREFIX},
    {"BUTTON", -1, "Weapon", 6, 18, 60, 40, BS_GROUPBOX},
    {"BUTTON", 1145, "&Missiles", 12, 30, 48, 10, kRadioFirst},
    {"BUTTON", 1146, "&Guns", 12, 42, 48, 10, kRadio},
    {"BUTTON", -1, "Fuse", 72, 18, 60, 40, BS_GROUPBOX},
    {"BUTTON", 1147, "&Impact", 78, 30, 48, 10, kRadioFirst},
    {"BUTTON", 1148, "&Airburst", 78, 42, 48, 10, kRadio},
    {"BUTTON", 1, "OK", 142, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 142, 23, 50, 14, kButton},
};

// The shortcut letters T, U, E, W, X, A and D are all different, which is why some sit inside a
// word: Execute uses X because Enemy Units has E. A label must stay directly before its list,
// since its shortcut moves the focus to the next control that can take it.
const DialogItem k132[] = {
    {"STATIC", -1, "A&ttacking Units:", 6, 6, 136, 8, SS_LEFT},
    {WC_LISTVIEW, 1151, "", 6, 16, 136, 60, kListView},
    {"STATIC", -1, "&Unit Weapons Loaded:", 6, 82, 136, 8, SS_LEFT},
    {WC_LISTVIEW, 1152, "", 6, 92, 136, 59, kListView},
    {"STATIC", -1, "&Enemy Units:", 146, 6, 136, 8, SS_LEFT},
    {WC_LISTVIEW, 1153, "", 146, 16, 136, 60, kListView},
    {"STATIC", -1, "&Weapons Allocated:", 146, 82, 136, 8, SS_LEFT},
    {WC_LISTVIEW, 1154, "", 146, 92, 136, 59, kListView},
    {"BUTTON", 1, "E&xecute", 288, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 288, 23, 50, 14, kButton},
    {"BUTTON", 1149, "&Allocate", 288, 92, 50, 14, kButton},
    {"BUTTON", 1150, "&Deallocate", 288, 109, 50, 14, kButton},
};

// The radios are numbered without a gap, 1160 to 1162, so CheckRadioButton can treat them as one
// range.
const DialogItem k134[] = {
    {"BUTTON", -1, "Target", 6, 6, 80, 52, BS_GROUPBOX},
    {"BUTTON", 1160, "&Surface", 12, 18, 68, 10, kRadioFirst},
    {"BUTTON", 1161, "S&ubmarine", 12, 30, 68, 10, kRadio},
    {"BUTTON", 1162, "&Aircraft", 12, 42, 68, 10, kRadio},
    {"BUTTON", 1, "OK", 96, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 96, 23, 50, 14, kButton},
};

// Edit 7 has no ES_NUMBER, so it accepts a decimal point, and any other character too. The limits
// in statics 4 and 10 are right-aligned in the same column, ending at 108 + 30 = 138.
const DialogItem k141[] = {
    {"STATIC", 111, "", 6, 6, 154, 8, SS_LEFT | SS_NOPREFIX},
    {"STATIC", 3, "Minimum target distance:", 6, 22, 100, 8, SS_LEFT},
    {"STATIC", 4, "", 108, 22, 30, 8, SS_RIGHT},
    {"STATIC", -1, "NM", 142, 22, 18, 8, SS_LEFT},
    {"STATIC", 6, "Weapon activation distance:", 6, 38, 100, 8, SS_LEFT},
    {"EDIT", 7, "", 108, 36, 30, 12, ES_RIGHT | WS_BORDER | kTab},
    {"STATIC", -1, "NM", 142, 38, 18, 8, SS_LEFT},
    {"STATIC", 9, "Maximum target distance:", 6, 54, 100, 8, SS_LEFT},
    {"STATIC", 10, "", 108, 54, 30, 8, SS_RIGHT},
    {"STATIC", -1, "NM", 142, 54, 18, 8, SS_LEFT},
    {"BUTTON", 1, "OK", 166, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 166, 23, 50, 14, kButton},
};

// The two submarine attack dialogs differ in caption and radio texts only.
const DialogItem k142[] = {
    {"STATIC", 3, "Group %s vs. %s", 6, 6, 110, 8, SS_LEFT | SS_NOPREFIX},
    {"BUTTON", -1, "Attack", 6, 18, 110, 40, BS_GROUPBOX},
    {"BUTTON", 6, "Standoff Attack", 12, 30, 98, 10, kRadioFirst},
    {"BUTTON", 7, "Torpedo Attack", 12, 42, 98, 10, kRadio},
    {"BUTTON", 1, "OK", 126, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 126, 23, 50, 14, kButton},
};

// Keep the control numbers equal to those of k142: with 3, 6 and 7 in both, the same code can
// serve either dialog.
const DialogItem k143[] = {
    {"STATIC", 3, "Group %s vs. %s", 6, 6, 110, 8, SS_LEFT | SS_NOPREFIX},
    {"BUTTON", -1, "Attack", 6, 18, 110, 40, BS_GROUPBOX},
    {"BUTTON", 6, "Standoff ASW", 12, 30, 98, 10, kRadioFirst},
    {"BUTTON", 7, "Short Range ASW", 12, 42, 98, 10, kRadio},
    {"BUTTON", 1, "OK", 126, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 126, 23, 50, 14, kButton},
};

// The bearing is clicked in the group window, which must stay enabled meanwhile, so this too is a
// kSelect window.
const DialogItem k162[] = {
    {"STATIC", -1, "Click in the group window with the mouse to select the bearing of the attack.", 6, 6, 120, 26,
     SS_LEFT},
    {"BUTTON", 1, "OK", 132, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 132, 23, 50, 14, kButton},
};

// Rows are told apart by their number, so their order is free.
const DialogTemplate kAttackTemplates[] = {
    {130, "", kSelect, 0, 0, 185, 115, "SEAVANEDLG", nullptr, 0, k130, std::size(k130)},
    {131, "Ship vs. Ship Attack", kModal, 0, 0, 198, 64, nullptr, nullptr, 0, k131, std::size(k131)},
    {132, "Weapons Allocation", kModal, 0, 0, 344, 157, nullptr, nullptr, 0, k132, std::size(k132)},
    {134, "Attack Target Type", kModal, 0, 0, 152, 64, nullptr, nullptr, 0, k134, std::size(k134)},
    {141, "Bearing Only Attack", kModal, 0, 0, 222, 70, nullptr, nullptr, 0, k141, std::size(k141)},
    {142, "Sub vs. Ship Attack", kModal, 0, 0, 182, 64, nullptr, nullptr, 0, k142, std::size(k142)},
    {143, "Ship vs. Sub Attack", kModal, 0, 0, 182, 64, nullptr, nullptr, 0, k143, std::size(k143)},
    {162, "", kSelect, 0, 0, 188, 49, "SEAVANEDLG", nullptr, 0, k162, std::size(k162)},
};

}  // namespace

void RegisterAttackDialogs() { RegisterDialogTemplates(kAttackTemplates, std::size(kAttackTemplates)); }
