// Dialog templates of the settings: range circles (119), game icons (120) with its other icons
// (161), grid lines (121), game options (122), staff options (125) and the About box (108).
#include "resources/MenuTables.h"

#include "platform/Win.h"

namespace {

constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kTab = WS_TABSTOP;
// An automatic check box toggles itself when clicked, so the dialog code only has to set the state
// at the start and read it at the end.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | kTab;
// Starts a new radio group and ends the one before it, which lets several independent choices
// share a dialog.
constexpr DWORD kRadioFirst = BS_AUTORADIOBUTTON | WS_GROUP | kTab;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// Besides making Enter press the button, this closes the radio group above it through WS_GROUP.
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_GROUP | kTab;
constexpr DWORD kButton = BS_PUSHBUTTON | kTab;
constexpr DWORD kLabel = SS_LEFT;

// Items 100 and 101 hold printf patterns, which Windows does not fill in: with 40 the first reads
// "Free Resources: 40 %", and %ld in the second needs a long argument. Close has id 2 and is the
// default button, so Enter, Escape and a click all arrive as IDCANCEL.
const DialogItem k108[] = {
    {"STATIC", -1, "Seavane", 6, 6, 150, 8, kLabel},
    {"STATIC", -1, "Naval and air warfare in real time", 6, 18, 150, 8, kLabel},
    {"STATIC", -1, "Version 1.0", 6, 30, 150, 8, kLabel},
    {"STATIC", 100, "Free Resources: %d %%", 6, 46, 150, 8, kLabel | SS_NOPREFIX},
    {"STATIC", 101, "Available Memory: %ld", 6, 58, 150, 8, kLabel | SS_NOPREFIX},
    {"BUTTON", 2, "Close", 162, 6, 50, 14, kDefault},
};

// A row of the range circles: label, Blue and Red check boxes, and the colour button.
#define RING(ring, text, y)                                                 \
  {"STATIC", -1, text, 6, y + 1, 150, 8, kLabel},                           \
      {"BUTTON", 1076 + 2 * ring, "", 162, y, 10, 10, kCheck},              \
      {"BUTTON", 1077 + 2 * ring, "", 186, y, 10, 10, kCheck},              \
      {"BUTTON", 100 + ring, "", 206, y, 14, 10, BS_OWNERDRAW | kTab}

// RING derives its ids from the ring number: ring 4 has check boxes 1084 (Blue) and 1085 (Red) and
// colour button 104, and ring 8 has 1092, 1093 and 108. Rows are 13 apart, so ring n sits at y 18
// + 13 * n. The check boxes have no text because the two headings name their columns. The colour
// buttons are owner-drawn and stay blank unless the dialog handles WM_DRAWITEM.
const DialogItem k119[] = {
    {"STATIC", -1, "Blue", 158, 6, 20, 8, kLabel},
    {"STATIC", -1, "Red", 184, 6, 20, 8, kLabel},
    RING(0, "Best Surface Missile", 18),
    RING(1, "Best Air Missile", 31),
    RING(2, "Best ASW Weapon", 44),
    RING(3, "Best Active Surface Radar", 57),
    RING(4, "Best Active Air Radar (all 5 altitude bands)", 70),
    RING(5, "Best Active Sonar", 83),
    RING(6, "Best Passive Sonar", 96),
    RING(7, "Total Airborne Range", 109),
    RING(8, "Airborne Mission Radius (minus fuel to base)", 122),
    {"BUTTON", 1, "OK", 228, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 228, 23, 50, 14, kButton},
};
#undef RING

// Button 1099 is an owner-drawn picture area, and without WS_TABSTOP the Tab key skips it. The two
// labels beside it run against the id order: 1095 is the upper one and 1094 the lower.
const DialogItem k120[] = {
    {"STATIC", 1095, "", 6, 10, 40, 8, kLabel | SS_NOPREFIX},
    {"STATIC", 1094, "", 6, 26, 40, 8, kLabel | SS_NOPREFIX},
    {"BUTTON", 1099, "", 50, 6, 140, 32, BS_OWNERDRAW},
    {"BUTTON", 1100, "&Stylized", 50, 44, 60, 10, kRadioFirst},
    {"BUTTON", 1101, "&VUD", 114, 44, 60, 10, kRadio},
    {"BUTTON", 1, "OK", 196, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 196, 23, 50, 14, kButton},
    {"BUTTON", 1097, "&Other...", 196, 40, 50, 14, kButton},
};

// Three separate radio groups: 1102 and 1103 switch the grid, 1104 to 1106 set the latitude step
// and 1107 to 1110 the longitude step. Only longitude offers 10x. The offset from the first id
// picks the same step in both as far as 5x: 1106 - 1104 and 1109 - 1107 are both 2.
const DialogItem k121[] = {
    {"BUTTON", 1102, "&On", 6, 6, 40, 10, kRadioFirst},
    {"BUTTON", 1103, "O&ff", 50, 6, 40, 10, kRadio},
    {"BUTTON", -1, "&Latitude Degree Interval", 6, 22, 120, 28, BS_GROUPBOX},
    {"BUTTON", 1104, "1x", 12, 35, 28, 10, kRadioFirst},
    {"BUTTON", 1105, "2x", 42, 35, 28, 10, kRadio},
    {"BUTTON", 1106, "5x", 72, 35, 28, 10, kRadio},
    {"BUTTON", -1, "Lo&ngitude Degree Interval", 6, 54, 120, 28, BS_GROUPBOX},
    {"BUTTON", 1107, "1x", 12, 67, 24, 10, kRadioFirst},
    {"BUTTON", 1108, "2x", 38, 67, 24, 10, kRadio},
    {"BUTTON", 1109, "5x", 64, 67, 24, 10, kRadio},
    {"BUTTON", 1110, "10x", 90, 67, 28, 10, kRadio},
    {"BUTTON", 1, "OK", 132, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 132, 23, 50, 14, kButton},
};

// The land colours are not in id order on screen: LtGray is 1121 and stands above Textured, 1120.
// An offset from 1118 thus gives 2 for Textured and 3 for LtGray. Spin control 101 uses
// UDS_AUTOBUDDY, which attaches it to the control created just before it, so edit field 100 must
// remain the row directly above it.
const DialogItem k122[] = {
    {"BUTTON", 1111, "Enable Launch Animations", 6, 6, 140, 10, kCheck},
    {"BUTTON", 1113, "Enable Area Defense Animations", 6, 18, 140, 10, kCheck},
    {"BUTTON", 1114, "Enable Hit Animations", 6, 30, 140, 10, kCheck},
    {"BUTTON", 1115, "Enable Killed Ship Pictures", 6, 42, 140, 10, kCheck},
    {"BUTTON", 1116, "Show Game Time Remaining", 6, 58, 140, 10, kRadioFirst},
    {"BUTTON", 1117, "Show Current Game Clock", 6, 70, 140, 10, kRadio},
    {"BUTTON", -1, "Land Color", 6, 86, 70, 64, BS_GROUPBOX},
    {"BUTTON", 1118, "&Black", 12, 98, 58, 10, kRadioFirst},
    {"BUTTON", 1119, "&Gray", 12, 110, 58, 10, kRadio},
    {"BUTTON", 1121, "&LtGray", 12, 122, 58, 10, kRadio},
    {"BUTTON", 1120, "&Textured", 12, 134, 58, 10, kRadio},
    {"BUTTON", -1, "Water Color", 82, 86, 64, 40, BS_GROUPBOX},
    {"BUTTON", 1122, "&Light", 88, 98, 52, 10, kRadioFirst},
    {"BUTTON", 1123, "&Dark", 88, 110, 52, 10, kRadio},
    {"STATIC", -1, "Save Game Every", 6, 158, 70, 8, kLabel},
    {"EDIT", 100, "", 78, 156, 24, 12, ES_RIGHT | ES_NUMBER | WS_BORDER | kTab},
    {UPDOWN_CLASS, 101, "", 102, 156, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS},
    {"STATIC", -1, "Minutes", 116, 158, 30, 8, kLabel},
    {"BUTTON", 1, "OK", 152, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 152, 23, 50, 14, kButton},
};

// The check box ids are not one run: 1123 to 1130 are followed by 1258, 1138, 1259 and 1260, so a
// loop over a range would miss some or hit the radios 1131 to 1137. Id 1123 is also the Dark water
// radio of dialog 122, so an id means something only together with its dialog.
const DialogItem k125[] = {
    {"BUTTON", 1123, "Ignore New Contacts", 6, 6, 130, 10, kCheck},
    {"BUTTON", 1124, "Ignore Ships Running Aground", 6, 18, 130, 10, kCheck},
    {"BUTTON", 1125, "Ignore Subs Too Deep", 6, 30, 130, 10, kCheck},
    {"BUTTON", 1126, "Ignore No Movement Orders", 6, 42, 130, 10, kCheck},
    {"BUTTON", 1127, "Ignore Too Close To Map Edge", 6, 54, 130, 10, kCheck},
    {"BUTTON", 1128, "Repeatable Air Patrols/Attacks", 6, 66, 130, 10, kCheck},
    {"BUTTON", 1129, "Enable Air Intercepts", 6, 78, 130, 10, kCheck},
    {"BUTTON", 1130, "Show Sonobuoys", 6, 90, 130, 10, kCheck},
    {"BUTTON", 1258, "Show Active Towed Arrays", 6, 102, 130, 10, kCheck},
    {"BUTTON", 1138, "Ignore Lost Contacts", 6, 114, 130, 10, kCheck},
    {"BUTTON", 1259, "Show Pulsing Radars", 6, 126, 130, 10, kCheck},
    {"BUTTON", 1260, "Show Formation Grid", 6, 138, 130, 10, kCheck},
    {"BUTTON", -1, "Surface SAM Fire Rate", 142, 6, 80, 52, BS_GROUPBOX},
    {"BUTTON", 1131, "Light", 148, 18, 68, 10, kRadioFirst},
    {"BUTTON", 1132, "Normal", 148, 30, 68, 10, kRadio},
    {"BUTTON", 1133, "Heavy", 148, 42, 68, 10, kRadio},
    {"BUTTON", -1, "AAW Auto-Fire Range", 142, 62, 80, 64, BS_GROUPBOX},
    {"BUTTON", 1134, "Optimum", 148, 74, 68, 10, kRadioFirst},
    {"BUTTON", 1135, "1/4 Max", 148, 86, 68, 10, kRadio},
    {"BUTTON", 1136, "1/2 Max", 148, 98, 68, 10, kRadio},
    {"BUTTON", 1137, "3/4 Max", 148, 110, 68, 10, kRadio},
    {"BUTTON", 1, "OK", 228, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 228, 23, 50, 14, kButton},
};

// Close has id 1 here, while Escape still sends IDCANCEL although no button has id 2. The dialog
// code must end on both ids. Picture area 1099 has the same id as in dialog 120 but is 150 wide,
// not 140.
const DialogItem k161[] = {
    {"BUTTON", 1099, "", 6, 6, 150, 32, BS_OWNERDRAW},
    {"BUTTON", 1, "Close", 162, 6, 50, 14, kDefault},
};

// Positions and sizes are in dialog units, which scale with the dialog font. Each width is the
// right edge of the button column plus 6, for example 228 + 50 + 6 = 284 for 119 and 125, so
// moving the buttons means changing the width too.
const DialogTemplate kSettingsTemplates[] = {
    {108, "About Seavane", kModal, 0, 0, 218, 74, nullptr, nullptr, 0, k108, std::size(k108)},
    {119, "Show Range Circles", kModal, 0, 0, 284, 140, nullptr, nullptr, 0, k119, std::size(k119)},
    {120, "Show Game Icons", kModal, 0, 0, 252, 60, nullptr, nullptr, 0, k120, std::size(k120)},
    {121, "Set Map Grid Lines", kModal, 0, 0, 188, 88, nullptr, nullptr, 0, k121, std::size(k121)},
    {122, "Game Options", kModal, 0, 0, 208, 176, nullptr, nullptr, 0, k122, std::size(k122)},
    {125, "Staff Options", kModal, 0, 0, 284, 154, nullptr, nullptr, 0, k125, std::size(k125)},
    {161, "Other Game Icons", kModal, 0, 0, 218, 44, nullptr, nullptr, 0, k161, std::size(k161)},
};

}  // namespace

// Passes the number of templates along, as the table has no closing row. A dialog added above is
// registered once it has a row in kSettingsTemplates.
void RegisterSettingsDialogs() { RegisterDialogTemplates(kSettingsTemplates, std::size(kSettingsTemplates)); }
