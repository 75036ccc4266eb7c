// Dialog templates of the aircraft orders: the loadout report (111), the aircraft transfer count
// (135), the patrol point (144), the destination type (145), the repeat air operation (146), Ready
// Aircraft (156) and Launch Aircraft (157).
#include "resources/MenuTables.h"

#include "platform/Win.h"

namespace {

// Declares the aircraft order dialogs as constant data; no window is made here. The item arrays
// list the controls of one dialog each, kAircraftTemplates ties them to a number, caption, style
// and size, and RegisterAircraftDialogs hands that table over in one call. Order inside an array
// matters, since Windows takes the tab order, the radio groups and the target of a label's
// shortcut key from it. Items numbered -1 are labels and frames with fixed text.
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// The select modes: the program's small dialog class, shown as soon as they are made.
// The patrol-point picker: a bordered pop-up of the program's small dialog class, which draws its
// caption in the top rows of the client area; shown as soon as it is made.
constexpr DWORD kSelect = WS_POPUP | WS_BORDER | WS_VISIBLE;
// WS_GROUP opens a radio group that runs up to the next control with WS_GROUP; checking one button
// clears the others of that group only.
constexpr DWORD kRadioFirst = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_GROUP | kTab;
constexpr DWORD kButton = BS_PUSHBUTTON | kTab;
// LVS_SHOWSELALWAYS keeps the chosen row marked after the focus moves to a button or another list.
constexpr DWORD kListView = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | kTab;

const DialogItem k111[] = {
    {"STATIC", -1, "&Loadouts:", 6, 6, 229, 8, SS_LEFT},
    {WC_LISTVIEW, 1044, "", 6, 16, 229, 62, kListView},
    {"STATIC", -1, "A&mmunition:", 6, 84, 229, 8, SS_LEFT},
    {WC_LISTVIEW, 1043, "", 6, 94, 229, 84, kListView},
    {"BUTTON", 1, "OK", 241, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 241, 23, 50, 14, kButton},
};

// The up-down has no UDS_AUTOBUDDY, so it writes its number into edit 5 only once UDM_SETBUDDY has
// joined the two. It starts at the edit's right end, 74 + 36 = 110, and its number is the edit's
// plus ten, 15.
const DialogItem k135[] = {
    {"STATIC", -1, "Available aircraft:", 6, 8, 66, 8, SS_LEFT},
    {"STATIC", 3, "", 74, 8, 30, 8, SS_LEFT | SS_NOPREFIX},
    {"STATIC", 4, "", 6, 25, 66, 8, SS_LEFT | SS_NOPREFIX},
    {"EDIT", 5, "", 74, 23, 36, 12, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kTab},
    {UPDOWN_CLASS, 15, "", 110, 23, 10, 12, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS},
    {"BUTTON", 1, "OK", 129, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 129, 23, 50, 14, kButton},
};

// The awaited click lands in another window, and a modal box would disable its owner; this one
// therefore uses kSelect, not kModal.
const DialogItem k144[] = {
    {"STATIC", -1, "Sir, select the patrol destination on the Group Map.", 6, 6, 120, 26, SS_LEFT},
    {"BUTTON", 1, "OK", 132, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 132, 23, 50, 14, kButton},
};

const DialogItem k145[] = {
    {"BUTTON", -1, "Destination", 6, 6, 80, 52, BS_GROUPBOX},
    {"BUTTON", 1189, "&Attack", 12, 18, 68, 10, kRadioFirst},
    {"BUTTON", 1190, "&Ferry", 12, 30, 68, 10, kRadio},
    {"BUTTON", 1191, "&Patrol", 12, 42, 68, 10, kRadio},
    {"BUTTON", 1, "OK", 96, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 96, 23, 50, 14, kButton},
};

// Both radios form one group although static 3 stands between them, because the next WS_GROUP is
// on OK. The up-downs follow k135: 17 goes with edit 7 and 20 with edit 10, both at 48 + 30 = 78.
const DialogItem k146[] = {
    {"BUTTON", -1, "Repeat", 6, 6, 120, 40, BS_GROUPBOX},
    {"BUTTON", 1192, "&Continuous", 12, 18, 56, 10, kRadioFirst},
    {"STATIC", 3, "", 70, 19, 50, 8, SS_LEFT | SS_NOPREFIX},
    {"BUTTON", 1193, "&Variable", 12, 30, 56, 10, kRadio},
    {"STATIC", 5, "", 70, 31, 50, 8, SS_LEFT | SS_NOPREFIX},
    {"STATIC", -1, "&Interval:", 6, 54, 40, 8, SS_LEFT},
    {"EDIT", 7, "", 48, 52, 30, 12, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kTab},
    {UPDOWN_CLASS, 17, "", 78, 52, 10, 12, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS},
    {"STATIC", -1, "hrs", 92, 54, 30, 8, SS_LEFT},
    {"STATIC", -1, "V&ariance:", 6, 70, 40, 8, SS_LEFT},
    {"EDIT", 10, "", 48, 68, 30, 12, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kTab},
    {UPDOWN_CLASS, 20, "", 78, 68, 10, 12, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS},
    {"STATIC", -1, "min", 92, 70, 30, 8, SS_LEFT},
    {"BUTTON", 1, "OK", 138, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 138, 23, 50, 14, kButton},
};

// Statics 1234 to 1236 have numbers, so code can reach them to add values behind the words. Launch
// has number 1 (IDOK) and is the default button for Enter.
const DialogItem k157[] = {
    {"STATIC", 1234, "Mission:", 6, 6, 200, 8, SS_LEFT | SS_NOPREFIX},
    {"STATIC", 1235, "Target Range:", 6, 18, 200, 8, SS_LEFT | SS_NOPREFIX},
    {"STATIC", 1236, "Fuel Range Needed:", 6, 30, 200, 8, SS_LEFT | SS_NOPREFIX},
    {"STATIC", -1, "&Ready Air Assets", 6, 44, 200, 8, SS_LEFT},
    {WC_LISTVIEW, 1237, "", 6, 54, 200, 60, kListView},
    {"BUTTON", 1240, "&Move >>", 212, 54, 50, 14, kButton},
    {"STATIC", -1, "Launching &Group:", 6, 120, 200, 8, SS_LEFT},
    {WC_LISTVIEW, 1239, "", 6, 130, 200, 60, kListView},
    {"BUTTON", 1241, "<< M&ove", 212, 130, 50, 14, kButton},
    {"BUTTON", 1, "&Launch", 268, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 268, 23, 50, 14, kButton},
    {"BUTTON", 1238, "&Repeat...", 268, 40, 50, 14, kButton},
};

// The ammunition list is 1043 here and in k111; control numbers need to be unique only within one
// dialog.
const DialogItem k156[] = {
    {"STATIC", -1, "&Aircraft:", 6, 6, 223, 8, SS_LEFT},
    {WC_LISTVIEW, 1232, "", 6, 16, 223, 70, kListView},
    {"STATIC", -1, "A&mmunition:", 6, 92, 223, 8, SS_LEFT},
    {WC_LISTVIEW, 1043, "", 6, 102, 223, 58, kListView},
    {"BUTTON", 1, "OK", 235, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 235, 23, 50, 14, kButton},
    {"BUTTON", 1231, "&Ready...", 235, 72, 50, 14, kButton},
};

// The array and the count in a row must name the same k array; std::size then follows when a
// control is added.
const DialogTemplate kAircraftTemplates[] = {
    {111, "-title-", kModal, 0, 0, 297, 184, nullptr, nullptr, 0, k111, std::size(k111)},
    {135, "Aircraft Transfer", kModal, 0, 0, 185, 43, nullptr, nullptr, 0, k135, std::size(k135)},
    {144, "", kSelect, 0, 0, 188, 49, "SEAVANEDLG", nullptr, 0, k144, std::size(k144)},
    {145, "Select Destination Type", kModal, 0, 0, 152, 64, nullptr, nullptr, 0, k145, std::size(k145)},
    {146, "Repeat Air Operation", kModal, 0, 0, 194, 88, nullptr, nullptr, 0, k146, std::size(k146)},
    {156, "Ready Aircraft", kModal, 0, 0, 291, 166, nullptr, nullptr, 0, k156, std::size(k156)},
    {157, "Launch Aircraft", kModal, 0, 0, 324, 196, nullptr, nullptr, 0, k157, std::size(k157)},
};

}  // namespace

void RegisterAircraftDialogs() { RegisterDialogTemplates(kAircraftTemplates, std::size(kAircraftTemplates)); }
