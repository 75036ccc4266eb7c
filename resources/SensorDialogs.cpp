// Dialog templates of the sensor orders: Set Unit Sensors (147), Set Group Sensors (148), Set
// Intermittent Interval (149) and the mixed per-ring dialog (150).
#include "resources/MenuTables.h"

#include "platform/Win.h"

namespace {

constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kTab = WS_TABSTOP;
// Each box must open with this style. Without its WS_GROUP, a choice in the second box would clear
// the one in the first.
constexpr DWORD kRadioFirst = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// The WS_GROUP on OK ends the radio group of the last box.
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_GROUP | kTab;
constexpr DWORD kButton = BS_PUSHBUTTON | kTab;
constexpr DWORD kNumber = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kTab;

// A titled box of three radios (ids first, first + 1, first + 2).
#define SENSOR_BOX(title, x, y, first, a, b, c)                          \
  {"BUTTON", -1, title, x, y, 80, 52, BS_GROUPBOX},                      \
      {"BUTTON", first, a, x + 6, y + 12, 68, 10, kRadioFirst},          \
      {"BUTTON", first + 1, b, x + 6, y + 24, 68, 10, kRadio},           \
      {"BUTTON", first + 2, c, x + 6, y + 36, 68, 10, kRadio}

// A titled box of a ring's four radios.
#define RING_BOX(title, x, y, first)                                     \
  {"BUTTON", -1, title, x, y, 66, 64, BS_GROUPBOX},                      \
      {"BUTTON", first, "Off", x + 6, y + 12, 56, 10, kRadioFirst},      \
      {"BUTTON", first + 1, "On", x + 6, y + 24, 56, 10, kRadio},        \
      {"BUTTON", first + 2, "Mixed", x + 6, y + 36, 56, 10, kRadio},     \
      {"BUTTON", first + 3, "Intermittent", x + 6, y + 48, 56, 10, kRadio}

// Each box takes three ids from its first: 3 to 5, 7 to 9 and 11 to 13, so 6 and 10 stay unused.
// Boxes are 80 wide with a gap of 6, which puts them at x 6, 92 and 178.
const DialogItem k147[] = {
    SENSOR_BOX("Air Search Radar", 6, 6, 3, "Off", "Active", "Intermittent"),
    SENSOR_BOX("Surface Search Radar", 92, 6, 7, "Off", "Active", "Intermittent"),
    SENSOR_BOX("Active Sonar", 178, 6, 11, "Off", "Active", "Intermittent"),
    {"BUTTON", 1, "OK", 264, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 264, 23, 50, 14, kButton},
};

// The ids start at 5, 9 and 13, two higher than in the unit dialog. The third radio also differs:
// it means Mixed here and Intermittent there, so the position of a choice cannot be carried from
// one dialog to the other. The %s in the title is not filled in by Windows.
const DialogItem k148[] = {
    {"STATIC", 20, "Group %s", 6, 6, 160, 8, SS_LEFT | SS_NOPREFIX},
    SENSOR_BOX("Air Search Radar", 6, 18, 5, "Off", "Active", "Mixed"),
    SENSOR_BOX("Surface Search Radar", 92, 18, 9, "Off", "Active", "Mixed"),
    SENSOR_BOX("Active Sonar", 178, 18, 13, "Off", "Active", "Mixed"),
    {"BUTTON", 1, "OK", 264, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 264, 23, 50, 14, kButton},
};

// Units differ between the fields: base period and variance are in minutes, duration is in
// seconds. Comparing them needs a factor of 60, as a period of 10 is 600 seconds.
const DialogItem k149[] = {
    {"STATIC", 3, "", 6, 6, 124, 8, SS_LEFT | SS_NOPREFIX},
    {"STATIC", 4, "", 6, 18, 124, 8, SS_LEFT | SS_NOPREFIX},
    {"STATIC", -1, "Base Period:", 6, 36, 48, 8, SS_LEFT},
    {"EDIT", 6, "", 56, 34, 30, 12, kNumber},
    {"STATIC", -1, "minutes", 90, 36, 40, 8, SS_LEFT},
    {"STATIC", -1, "Variance:", 6, 53, 48, 8, SS_LEFT},
    {"EDIT", 9, "", 56, 51, 30, 12, kNumber},
    {"STATIC", -1, "minutes", 90, 53, 40, 8, SS_LEFT},
    {"STATIC", -1, "Duration:", 6, 70, 48, 8, SS_LEFT},
    {"EDIT", 12, "", 56, 68, 30, 12, kNumber},
    {"STATIC", -1, "seconds", 90, 70, 40, 8, SS_LEFT},
    {"BUTTON", 1, "OK", 136, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 136, 23, 50, 14, kButton},
};

// Ring ids start 5 apart with four in use, so ring and choice can be computed from an id. For 17,
// 17 - 5 = 12; 12 / 5 = 2 is the ASW ring and 12 % 5 = 2 is Mixed, both counted from 0.
const DialogItem k150[] = {
    {"STATIC", 3, "Group %s", 6, 6, 160, 8, SS_LEFT | SS_NOPREFIX},
    RING_BOX("Main Body", 6, 18, 5),
    RING_BOX("AAW", 78, 18, 10),
    RING_BOX("ASW", 150, 18, 15),
    RING_BOX("Pickets", 222, 18, 20),
    {"BUTTON", 1, "OK", 294, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 294, 23, 50, 14, kButton},
};

#undef SENSOR_BOX
#undef RING_BOX

// The radio box dialogs end 6 below their boxes: 6 + 52 + 6 = 64 for 147, 18 + 52 + 6 = 76 for 148
// and 18 + 64 + 6 = 88 for 150. A taller box needs a taller template.
const DialogTemplate kSensorTemplates[] = {
    {147, "Set Unit Sensors", kModal, 0, 0, 320, 64, nullptr, nullptr, 0, k147, std::size(k147)},
    {148, "Set Group Sensors", kModal, 0, 0, 320, 76, nullptr, nullptr, 0, k148, std::size(k148)},
    {149, "Set Intermittent Interval", kModal, 0, 0, 192, 88, nullptr, nullptr, 0, k149, std::size(k149)},
    {150, "Set Mixed Sensors", kModal, 0, 0, 350, 88, nullptr, nullptr, 0, k150, std::size(k150)},
};

}  // namespace

void RegisterSensorDialogs() { RegisterDialogTemplates(kSensorTemplates, std::size(kSensorTemplates)); }
