// The program's dialog templates: the message box (152), the battleset, options and scenario
// screens (103, 104, 105), the orders window (115) and the time compression (118).
#include "resources/MenuTables.h"

#include "platform/Win.h"

namespace {

// Holds the templates of the general dialogs, from the message box to the time compression, and
// registers them in one call. Item arrays come first, kTemplates points at them, and
// RegisterProgramDialogs passes on its address and length. All of it is constant data with static
// lifetime, so the pointers inside the rows stay valid for the whole run. Control numbers repeat
// between dialogs, for example 1006 in k104 and k105, and mean something only together with their
// dialog.
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kRadioFirst = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;

const DialogItem k152[] = {
    {"BUTTON", 1, "OK", 218, 6, 50, 14, BS_DEFPUSHBUTTON | kTab},
    {"BUTTON", 2, "Cancel", 218, 23, 50, 14, BS_PUSHBUTTON | kTab},
    {"STATIC", 10, "", 3, 5, 200, 8, SS_CENTER | SS_NOPREFIX},
    {"STATIC", 11, "", 3, 17, 200, 8, SS_CENTER | SS_NOPREFIX},
    {"STATIC", 12, "", 3, 29, 200, 8, SS_CENTER | SS_NOPREFIX},
    {"STATIC", 13, "", 3, 41, 200, 8, SS_CENTER | SS_NOPREFIX},
    {"STATIC", 14, "", 3, 53, 200, 8, SS_CENTER | SS_NOPREFIX},
    {"STATIC", 15, "", 3, 65, 200, 8, SS_CENTER | SS_NOPREFIX},
    {"STATIC", 16, "", 3, 77, 200, 8, SS_CENTER | SS_NOPREFIX},
    {"STATIC", -1, "", 212, 6, 1, 83, SS_ETCHEDVERT},
};

// Button 1001 is owner-drawn: Windows paints nothing on it and sends the parent WM_DRAWITEM
// instead. It has no WS_TABSTOP, so Tab passes it by.
const DialogItem k103[] = {
    {WC_LISTVIEW, 1000, "", 7, 7, 200, 96, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | kTab},
    {"BUTTON", 1001, "", 214, 7, 80, 96, BS_OWNERDRAW},
    {"EDIT", 1002, "", 7, 108, 287, 64, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | kTab},
    {"BUTTON", 1, "OK", 7, 179, 56, 14, BS_DEFPUSHBUTTON | kTab},
    {"BUTTON", 1253, "&Battlesets...", 70, 179, 64, 14, BS_PUSHBUTTON | kTab},
    {"BUTTON", 2, "E&xit", 238, 179, 56, 14, BS_PUSHBUTTON | kTab},
};

// Six Yes/No pairs, each a radio group opened by its Yes button. Pair i has Yes at 1004 + 2 * i
// and No one higher, at height 27 + 15 * i: for weather, i = 2 gives 1008 and 1009 at 57. There is
// no Cancel button, yet Esc and the close box still send command 2 (IDCANCEL). The height 60 of
// the combo box includes its dropped list.
const DialogItem k104[] = {
    {"STATIC", -1, "&Play which side?", 7, 9, 110, 8, SS_LEFT},
    {"COMBOBOX", 1003, "", 124, 7, 90, 60, CBS_DROPDOWNLIST | WS_VSCROLL | kTab},
    {"STATIC", -1, "Possible &Nuclear Release?", 7, 28, 110, 8, SS_LEFT},
    {"BUTTON", 1004, "Yes", 124, 27, 36, 10, kRadioFirst},
    {"BUTTON", 1005, "No", 164, 27, 36, 10, kRadio},
    {"STATIC", -1, "Snorkeling Submarines?", 7, 43, 110, 8, SS_LEFT},
    {"BUTTON", 1006, "Yes", 124, 42, 36, 10, kRadioFirst},
    {"BUTTON", 1007, "No", 164, 42, 36, 10, kRadio},
    {"STATIC", -1, "Realistic Weather?", 7, 58, 110, 8, SS_LEFT},
    {"BUTTON", 1008, "Yes", 124, 57, 36, 10, kRadioFirst},
    {"BUTTON", 1009, "No", 164, 57, 36, 10, kRadio},
    {"STATIC", -1, "Normal Maintenance Failures?", 7, 73, 110, 8, SS_LEFT},
    {"BUTTON", 1010, "Yes", 124, 72, 36, 10, kRadioFirst},
    {"BUTTON", 1011, "No", 164, 72, 36, 10, kRadio},
    {"STATIC", -1, "Start With Full Ordnance?", 7, 88, 110, 8, SS_LEFT},
    {"BUTTON", 1012, "Yes", 124, 87, 36, 10, kRadioFirst},
    {"BUTTON", 1013, "No", 164, 87, 36, 10, kRadio},
    {"STATIC", -1, "Auto Formation Air Patrols?", 7, 103, 110, 8, SS_LEFT},
    {"BUTTON", 1014, "Yes", 124, 102, 36, 10, kRadioFirst},
    {"BUTTON", 1015, "No", 164, 102, 36, 10, kRadio},
    {"BUTTON", 1, "OK", 82, 122, 56, 14, BS_DEFPUSHBUTTON | WS_GROUP | kTab},
};

// Same layout as k103, but 1000 is a plain list box here, so it takes LB_ messages and not the
// list view's LVM_ ones.
const DialogItem k105[] = {
    {"LISTBOX", 1000, "", 7, 7, 200, 96, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | kTab},
    {"BUTTON", 1001, "", 214, 7, 80, 96, BS_OWNERDRAW},
    {"EDIT", 1002, "", 7, 108, 287, 64, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | kTab},
    {"BUTTON", 1, "&New Game", 7, 179, 56, 14, BS_DEFPUSHBUTTON | kTab},
    {"BUTTON", 1006, "&Saved Game...", 70, 179, 64, 14, BS_PUSHBUTTON | kTab},
    {"BUTTON", 2, "Cancel", 238, 179, 56, 14, BS_PUSHBUTTON | kTab},
};

// Close has number 2 (IDCANCEL), so the button, Esc and the close box all arrive as the same
// command.
const DialogItem k115[] = {
    {"STATIC", 3, "Battleset: %s", 7, 7, 200, 8, SS_LEFT},
    {"EDIT", 1055, "", 7, 20, 287, 150, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | kTab},
    {"BUTTON", 2, "Close", 122, 177, 56, 14, BS_DEFPUSHBUTTON | kTab},
};

// The eight rates form one group, listed down the left column and then the right, and the arrow
// keys follow that order. Their numbers run from 1067 in rising rate, so 1067 + 4 = 1071 is one
// minute.
const DialogItem k118[] = {
    {"STATIC", -1, "One second = real time:", 7, 7, 100, 8, SS_LEFT},
    {"BUTTON", 1067, "1 second", 14, 20, 60, 10, kRadioFirst},
    {"BUTTON", 1068, "5 seconds", 14, 32, 60, 10, kRadio},
    {"BUTTON", 1069, "10 seconds", 14, 44, 60, 10, kRadio},
    {"BUTTON", 1070, "30 seconds", 14, 56, 60, 10, kRadio},
    {"BUTTON", 1071, "1 minute", 80, 20, 60, 10, kRadio},
    {"BUTTON", 1072, "5 minutes", 80, 32, 60, 10, kRadio},
    {"BUTTON", 1073, "10 minutes", 80, 44, 60, 10, kRadio},
    {"BUTTON", 1074, "30 minutes", 80, 56, 60, 10, kRadio},
    {"BUTTON", 1, "OK", 150, 7, 50, 14, BS_DEFPUSHBUTTON | WS_GROUP | kTab},
    {"BUTTON", 2, "Cancel", 150, 24, 50, 14, BS_PUSHBUTTON | kTab},
};

// Takes the array by reference, so N is its real length at compile time; a plain pointer does not
// compile.
template <size_t N>
constexpr size_t Count(const DialogItem (&)[N]) {
  return N;
}

const DialogTemplate kTemplates[] = {
    {152, "Message Dialog", kModal, 0, 0, 274, 91, nullptr, "MS Sans Serif", 8, k152, Count(k152)},
    {103, "Select Battleset", kModal, 0, 0, 301, 200, nullptr, nullptr, 0, k103, Count(k103)},
    {104, "Select Game Options", kModal, 0, 0, 221, 143, nullptr, nullptr, 0, k104, Count(k104)},
    {105, "Select Scenario", kModal, 0, 0, 301, 200, nullptr, nullptr, 0, k105, Count(k105)},
    {115, "", kModal, 0, 0, 301, 198, nullptr, nullptr, 0, k115, Count(k115)},
    {118, "Set Time Compression", kModal, 0, 0, 207, 73, nullptr, nullptr, 0, k118, Count(k118)},
};

}  // namespace

void RegisterProgramDialogs() {
  // Count accepts DialogItem arrays only, so the number of templates is worked out with sizeof.
  RegisterDialogTemplates(kTemplates, sizeof kTemplates / sizeof kTemplates[0]);
}
