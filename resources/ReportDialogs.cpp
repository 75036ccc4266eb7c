// Dialog templates of the reports: Order of Battle (116), Game Status (160), the weather
// report (165) and the status dialogs (166-170, 172-175). The status dialogs share blocks of
// items (movement, sensors and weapons, air matrices) placed at an offset.
#include "resources/MenuTables.h"

#include <vector>

#include "platform/Win.h"

namespace {

constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_GROUP | kTab;
constexpr DWORD kButton = BS_PUSHBUTTON | kTab;
constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX;
constexpr DWORD kValue = SS_LEFT | SS_NOPREFIX | SS_SUNKEN;
constexpr DWORD kNumber = SS_RIGHT | SS_NOPREFIX | SS_SUNKEN;
constexpr int kRow = 12;  // rows of labels and values

using Items = std::vector<DialogItem>;

void label(Items& v, int id, const char* text, int x, int y, int cx) { v.push_back({"STATIC", id, text, x, y + 1, cx, 8, kLabel}); }
void value(Items& v, int id, int x, int y, int cx, DWORD style = kValue) { v.push_back({"STATIC", id, "", x, y, cx, 10, style}); }
// A label with its value to the right.
void field(Items& v, int labelId, const char* text, int id, int x, int y, int labelCx, int valueCx, DWORD style = kValue) {
  label(v, labelId, text, x, y, labelCx);
  value(v, id, x + labelCx + 2, y, valueCx, style);
}

// Speed, course and the altitude or depth line (30/31, written by the code) from y.
void movement(Items& v, int y) {
  field(v, -1, "Speed:", 10, 6, y, 50, 50);
  field(v, -1, "Course:", 11, 116, y, 40, 50);
  // Surface groups leave both empty: the value has no frame of its own.
  field(v, 30, "", 31, 6, y + kRow, 50, 50, kLabel);
}

// The sensor and weapon grid of the player's units from y: sensor word, short and long range
// weapons by warfare area.
void sensor_weapon_grid(Items& v, int y) {
  label(v, -1, "Sensor", 58, y, 50);
  label(v, -1, "Short Range", 112, y, 50);
  label(v, -1, "Long Range", 166, y, 50);
  const char* areas[3] = {"AAW:", "ASuW:", "ASW:"};
  for (int a = 0; a < 3; ++a) {
    const int ry = y + kRow * (a + 1), id = 20 + 3 * a;
    label(v, -1, areas[a], 6, ry, 50);
    value(v, id, 58, ry, 50);
    value(v, id + 1, 112, ry, 50, kNumber);
    value(v, id + 2, 166, ry, 50, kNumber);
  }
}

// Ship, submarine and aircraft counts of a friendly group from y.
void group_middle(Items& v, int y) {
  field(v, -1, "Ships:", 13, 6, y, 50, 30, kNumber);
  field(v, -1, "Submarines:", 16, 116, y, 50, 30, kNumber);
  field(v, -1, "Helicopters:", 14, 6, y + kRow, 50, 30, kNumber);
  field(v, -1, "Planes:", 15, 116, y + kRow, 50, 30, kNumber);
}

// The friendly group dialog body: movement, middle block (made by the caller) and the grid.
void friendly_group(Items& v, int y, void (*middle)(Items&, int)) {
  movement(v, y);
  middle(v, y + 2 * kRow + 4);
  sensor_weapon_grid(v, y + 4 * kRow + 8);
}

void mission(Items& v, int y) {
  field(v, -1, "Mission:", 13, 6, y, 50, 50);
  field(v, -1, "Target:", 14, 116, y, 40, 50);
  field(v, -1, "Range:", 15, 6, y + kRow, 50, 50);
  field(v, -1, "Time:", 16, 116, y + kRow, 40, 50);
}

// Six type headings over five status rows: headings at offset + 20.., counts at offset + 26...
void friendly_matrix(Items& v, int offset, int y, const char* const rows[5]) {
  for (int col = 0; col < 6; ++col) v.push_back({"STATIC", offset + 20 + col, "", 58 + 28 * col, y, 26, 8, SS_CENTER | SS_NOPREFIX});
  for (int row = 0; row < 5; ++row) {
    const int ry = y + kRow * (row + 1);
    label(v, -1, rows[row], 6, ry, 50);
    for (int col = 0; col < 6; ++col) value(v, offset + 26 + 6 * row + col, 58 + 28 * col, ry, 26, kNumber);
  }
}

// Six type headings at offset + 44.. over their estimated counts at offset + 50...
void enemy_matrix(Items& v, int offset, int y) {
  for (int col = 0; col < 6; ++col) v.push_back({"STATIC", offset + 44 + col, "", 58 + 28 * col, y, 26, 8, SS_CENTER | SS_NOPREFIX});
  label(v, -1, "Estimated:", 6, y + kRow, 50);
  for (int col = 0; col < 6; ++col) value(v, offset + 50 + col, 58 + 28 * col, y + kRow, 26, kNumber);
}

// Name and nation of a base (10 label, 11) and the line below it (12 label, 13).
void base_top(Items& v) {
  field(v, 10, "", 11, 6, 6, 70, 150);
  field(v, 12, "", 13, 6, 6 + kRow, 110, 30, kNumber);
}

// The radar and sonar questions about the opponent from y (25 and 26 may be emptied).
void active_questions(Items& v, int y) {
  field(v, -1, "Radar Active?", 24, 6, y, 70, 30);
  field(v, 25, "Sonar Active?", 26, 116, y, 60, 30);
}

void close_button(Items& v, int x, int id = IDOK, const char* text = "Close") { v.push_back({"BUTTON", id, text, x, 6, 50, 14, kDefault}); }

const char* const kBaseRows[5] = {"Damaged", "Readying", "Ready", "Launching", "Landing"};
const char* const kCarrierRows[5] = {"Repairing", "Empty", "Fueled", "Armed", "On-Deck"};
const char* const kCategories[6] = {"Carriers", "Ships", "Submarines", "Aircraft", "Helicopters", "Bases"};

Items i116, i160, i165, i166, i167, i168, i169, i170, i172, i173, i174, i175;
std::vector<DialogTemplate> templates;

void add(int id, const char* caption, int cx, int cy, const Items& items) {
  templates.push_back({id, caption, kModal, 0, 0, cx, cy, nullptr, nullptr, 0, items.data(), items.size()});
}

void build() {
  // Order of Battle: the group list, the unit list, the report button following the focus.
  i116.push_back({"STATIC", 10, "%s G&roups:", 6, 6, 90, 8, SS_LEFT});
  i116.push_back({"LISTBOX", 1057, "", 6, 16, 90, 130, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | kTab});
  i116.push_back({"STATIC", -1, "U&nits:", 102, 6, 150, 8, SS_LEFT});
  i116.push_back({WC_LISTVIEW, 1058, "", 102, 16, 170, 130, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | kTab});
  i116.push_back({"BUTTON", 1056, "Report...", 278, 6, 50, 14, kDefault});
  i116.push_back({"BUTTON", 2, "&Close", 278, 23, 50, 14, kButton});
  add(116, "Order of Battle", 334, 152, i116);

  // Game Status: a panel of each side's nations over its destroyed and damaged columns.
  i160.push_back({"STATIC", 200, "", 70, 6, 100, 64, SS_OWNERDRAW});
  i160.push_back({"STATIC", 201, "", 176, 6, 100, 64, SS_OWNERDRAW});
  for (int s = 0; s < 2; ++s) {
    label(i160, -1, "Destroyed", 70 + 106 * s, 74, 48);
    label(i160, -1, "Damaged", 122 + 106 * s, 74, 48);
  }
  for (int r = 0; r < 6; ++r) {
    const int y = 86 + kRow * r;
    label(i160, -1, kCategories[r], 6, y, 60);
    for (int k = 0; k < 4; ++k) value(i160, 100 + 4 * r + k, 70 + 52 * k + 2 * (k / 2), y, 48, kNumber);
  }
  close_button(i160, 284, IDCANCEL);
  add(160, "Game Status", 340, 164, i160);

  // Weather report.
  const char* weather[7] = {"Time:", "Visibility:", "Wind:", "Sea State:", "Wave Height:", "Precipitation:", "Water Depth:"};
  for (int i = 0; i < 7; ++i) field(i165, -1, weather[i], 17 + i, 6, 6 + kRow * i, 60, 124);
  close_button(i165, 200);
  add(165, "Weather Report", 256, 92, i165);

  // Friendly surface or submarine group, friendly air group.
  friendly_group(i166, 6, group_middle);
  close_button(i166, 226);
  add(166, "Dialog", 282, 120, i166);
  friendly_group(i167, 6, mission);
  close_button(i167, 226);
  add(167, "Dialog", 282, 120, i167);

  // Opponent's air group.
  movement(i168, 6);
  field(i168, -1, "Planes:", 20, 6, 34, 50, 30, kNumber);
  field(i168, -1, "Helicopters:", 21, 116, 34, 50, 30, kNumber);
  field(i168, -1, "Total Aircraft:", 23, 6, 34 + kRow, 50, 30, kNumber);
  active_questions(i168, 34 + 2 * kRow);
  close_button(i168, 226);
  add(168, "Dialog", 282, 84, i168);

  // Opponent's surface or submarine group.
  movement(i169, 6);
  field(i169, 19, "Number of ships in Group:", 20, 6, 34, 100, 30, kNumber);
  field(i169, -1, "Number of subs in Group:", 21, 6, 34 + kRow, 100, 30, kNumber);
  field(i169, -1, "Any Damaged?", 22, 6, 34 + 2 * kRow, 70, 30);
  field(i169, 40, "Any on Fire?", 41, 116, 34 + 2 * kRow, 60, 30);
  active_questions(i169, 34 + 3 * kRow);
  close_button(i169, 226);
  add(169, "Dialog", 282, 96, i169);

  // The player's airfield or port.
  base_top(i170);
  field(i170, 14, "Runways:", 15, 156, 6 + kRow, 36, 30, kNumber);
  field(i170, -1, "Air Radar:", 16, 6, 6 + 2 * kRow, 50, 50);
  field(i170, -1, "AA Guns:", 17, 116, 6 + 2 * kRow, 40, 30, kNumber);
  field(i170, -1, "Surface Radar:", 18, 6, 6 + 3 * kRow, 50, 50);
  field(i170, -1, "SAMs:", 19, 116, 6 + 3 * kRow, 40, 30, kNumber);
  friendly_matrix(i170, 0, 62, kBaseRows);
  close_button(i170, 236);
  add(170, "Dialog", 292, 136, i170);

  // The player's carrier: its aircraft, then its group.
  field(i172, -1, "Carrier:", 111, 6, 6, 50, 120);
  field(i172, -1, "Total Aircraft:", 113, 6, 6 + kRow, 50, 30, kNumber);
  friendly_matrix(i172, 100, 34, kCarrierRows);
  friendly_group(i172, 110, group_middle);
  close_button(i172, 236);
  add(172, "Dialog", 292, 224, i172);

  // The opponent's airfield, port, and port with airfield.
  base_top(i173);
  active_questions(i173, 6 + 2 * kRow);
  enemy_matrix(i173, 6, 50);
  close_button(i173, 236);
  add(173, "Dialog", 292, 84, i173);
  for (Items* v : {&i174, &i175}) {
    base_top(*v);
    active_questions(*v, 6 + 2 * kRow);
    field(*v, -1, "Large Ships:", 56, 6, 50, 50, 30, kNumber);
    field(*v, -1, "Medium Ships:", 57, 116, 50, 50, 30, kNumber);
    field(*v, -1, "Small Ships:", 58, 6, 50 + kRow, 50, 30, kNumber);
    field(*v, -1, "Submarines:", 59, 116, 50 + kRow, 50, 30, kNumber);
    close_button(*v, 236);
  }
  add(174, "Dialog", 292, 80, i174);
  enemy_matrix(i175, 17, 78);
  add(175, "Dialog", 292, 112, i175);
}

}  // namespace

void RegisterReportDialogs() {
  if (templates.empty()) build();
  RegisterDialogTemplates(templates.data(), templates.size());
}
