/*
 * Builds the text of the status dialogs as a DialogContent, a set of strings keyed by control id,
 * without touching a window. StatusContent picks the sections for a template and calls them in
 * turn; each section writes its own fixed range of ids from the group or unit records. Sections
 * shared by several templates take an offset or a letter to fit the layout. Ids are the contract
 * with the dialog templates, so two sections used in one template must not overlap.
 */
#include "dialogs/StatusSections.h"

#include <algorithm>
#include <cstring>

#include "dialogs/MiniReport.h"
#include "dialogs/ReportData.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Records.h"

namespace {

// An out-of-range side gives an empty string instead of a read past the table.
const char* side_name(int side) { return side >= 0 && side < kSideNames ? SideName[side] : ""; }

bool is_air(char t) { return t == 'A' || t == 'H'; }
bool is_base(char t) { return t == 'a' || t == 'b' || t == 'c' || t == 'p'; }

const char* short_type(int type) { return type >= 0 && type < kACShortTypes ? ACShortType[type] : ""; }

// The base record of a base unit, or null.
const uint8_t* base_record(const Unit* unit) { return unit ? report_record(unit->Class, kBaseAnnex) : nullptr; }

// The title of a base or carrier: its group's side and id, the unit's own letter.
void unit_title(DialogContent& c, const Unit* unit) {
  // A unit without a group is titled as side 0 with an empty id.
  const Group* g = unit->Group;
  get_title_bar(c, g ? g->Side : 0, unit->Type, 0, g ? g->Id : "");
}

void group_title(DialogContent& c, const Group* g) { get_title_bar(c, g->Side, g->Type, 1, g->Id); }

}  // namespace

void get_title_bar(DialogContent& c, int side, char letter, int groupFlag, const char* id) {
  char noun[32];
  myGetObjectType(noun, letter, groupFlag);
  c.caption = FormatText("Current Status for %s %s: %s", side_name(side), noun, id ? id : "");
}

// Sets the altitude or depth pair (30, 31) only for air and submarine groups. The band is that of
// the first unit, or -1 for an empty group.
void get_movement(DialogContent& c, const Group* g) {
  c.putf(10, "%u kts", unsigned(g->Speed));
  c.putf(11, "%d deg", int(g->Course));
  const int band = g->Units ? g->Units->Band : -1;
  if (is_air(g->Type)) {
    c.put(30, "Altitude:");
    c.put(31, mini_band_name(band));
  } else if (g->Type == 'U') {
    c.put(30, "Depth:");
    c.put(31, mini_band_name(band));
  }
}

void get_sens_weap_friendly(DialogContent& c, const Unit* first) {
  uint8_t array[3];
  get_sens_array_group(first, array);
  char word[kReportWordSize];
  c.put(20, get_sens_fr(word, array, 0));
  c.put(23, get_sens_fr(word, array, 1));
  c.put(26, get_sens_fr(word, array, 2));
  // Zeroed so that a group without units shows six zeros.
  int16_t t[6] = {};
  if (first) get_weap_fr(first, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], 1);
  // Weapon counts go in pairs beside the sensor words: 21 and 22 next to 20, 24 and 25 next to 23,
  // 27 and 28 next to 26.
  const int ids[6] = {21, 22, 24, 25, 27, 28};
  for (int i = 0; i < 6; ++i) c.putf(ids[i], "%d", t[i]);
}

// Empties 13 to 15 first and then fills those that apply: a submarine group leaves all three
// blank, and a group not of type 'C' leaves 15 (planes) blank. The submarine count in 16 is
// written for every group.
void get_surf_group_middle_friendly(DialogContent& c, const Group* g) {
  c.empty(13);
  c.empty(14);
  c.empty(15);
  int ships = 0, subs = 0;
  for (const Unit* u = g->Units; u; u = u->GroupNext) {
    if (u->Type == 'S' || u->Type == 'C') ++ships;
    if (u->Type == 'U') ++subs;
  }
  if (g->Type != 'U') {
    uint16_t airPlanes, airHelos, readyPlanes, readyHelos, planes, helos;
    count_all_planes(g->Units, 1, &airPlanes, &airHelos, &readyPlanes, &readyHelos, &planes, &helos);
    c.putf(13, "%d", ships);
    c.putf(14, "%u", unsigned(helos));
    if (g->Type == 'C') c.putf(15, "%u", unsigned(planes));
  }
  c.putf(16, "%d", subs);
}

// The mission is read from the first mount of the first unit, with kNoAnnex standing in when there
// is none. Distance and time need a target group that can be found by its id.
void get_mission_friendly(DialogContent& c, const Group* g) {
  const Unit* first = g->Units;
  c.put(13, first && first->Mounts ? get_ac_mission(first->Mounts->Mount) : get_ac_mission(kNoAnnex));
  char target[16];
  GetGroupTarget(target, g);
  c.put(14, target);
  // A target named "NONE" and an id that finds no group end the same way, with 15 and 16 blank.
  const Group* t = std::strcmp(target, "NONE") != 0 ? IdtoGroupPtr(target) : nullptr;
  if (!t) {
    c.empty(15);
    c.empty(16);
    return;
  }
  int32_t du = 0, bearing = 0;
  FindRangeBearing(g->Lat, g->Lon, t->Lat, t->Lon, &du, &bearing);
  c.putf(15, "%d nm", int(DU_NM(du)));
  // The time at the current speed, cut to whole minutes: 300 DU at a SpeedDU of 120 gives 150
  // minutes, shown as " 2:30". The 64-bit product cannot overflow, and a group that stands still
  // shows " 0:00" rather than dividing by zero.
  const int64_t minutes = g->SpeedDU > 0 ? int64_t{du} * 60 / g->SpeedDU : 0;
  c.putf(16, "%2ld:%02ld", long(minutes / 60), long(minutes % 60));
}

void get_flying_ac_enemy(DialogContent& c, const Unit* first) {
  int planes = 0, helos = 0;
  for (const Unit* u = first; u; u = u->GroupNext) {
    // Units with no contact are left out of the count, and those without an air record have no
    // number to add.
    if (u->Contact == 0 || !u->Air) continue;
    if (u->Type == 'A') planes += u->Air->Count;
    else if (u->Type == 'H') helos += u->Air->Count;
  }
  c.putf(20, "%d", planes);
  c.putf(21, "%d", helos);
  c.putf(23, "%d", planes + helos);
}

// Only ship, submarine and carrier letters get the word in 26; for air groups and bases 25 and 26
// are blanked.
void get_sens_active_enemy(DialogContent& c, const uint8_t array[3], char letter) {
  char word[kReportWordSize];
  c.put(24, get_sens_en(word, array, 3));
  if (letter == 'S' || letter == 'U' || letter == 'C') {
    c.put(26, get_sens_en(word, array, 2));
  } else {
    c.empty(25);
    c.empty(26);
  }
}

void get_base_top(DialogContent& c, const Unit* unit, const char* word) {
  c.putf(10, "%s Name:", word);
  const uint8_t* rec = base_record(unit);
  // The nation byte comes from the battleset: read within the names table.
  const int nation = rec ? std::min<int>(rec[2], kCountryNames - 1) : -1;
  // The precision limits the read to the size of the Name array, so a name that fills it without a
  // NUL is still printed correctly. Without a base record the country after the comma is empty.
  c.putf(11, "%.*s, %s", int(sizeof unit->Name), unit->Name, nation >= 0 ? CountryName[nation] : "");
}

// The order of the tests matters: 5 must be caught before the >= 3 test, which takes 3, 4 and
// anything above 5. What remains, 1 and 2, is the damaged case.
const char* BaseRadarWord(uint8_t setting) {
  if (setting == 5) return cActive;
  if (setting == 0) return "N/A";
  if (setting >= 3) return "OFF";
  return cDamaged;
}

// Fills 12 to 19 of template 170. With portFlag set, 13 counts the vessels in the unit's group;
// otherwise it counts aircraft.
void get_base_bottom_first_scr(DialogContent& c, const Unit* unit, int portFlag) {
  if (portFlag) {
    int vessels = 0;
    // Without a group the walk starts at the unit itself. Bases and aircraft in the chain are
    // skipped, so the installation does not count itself.
    for (const Unit* u = unit->Group ? unit->Group->Units : unit; u; u = u->GroupNext)
      if (!is_base(u->Type) && !is_air(u->Type)) ++vessels;
    c.put(12, "Number of Vessels at Inst:");
    c.putf(13, "%d", vessels);
  } else {
    uint16_t airPlanes, airHelos, readyPlanes, readyHelos, planes, helos;
    count_all_planes(unit, 1, &airPlanes, &airHelos, &readyPlanes, &readyHelos, &planes, &helos);
    c.put(12, "Number of Aircraft at Base:");
    // Adds the two on-base and the two airborne counts; the ready counts are left out of the sum.
    c.putf(13, "%d", planes + helos + airPlanes + airHelos);
  }
  if (unit->Type == 'a' || unit->Type == 'b') {
    const uint8_t* rec = base_record(unit);
    // The record byte is taken as signed; without a record the field shows 0.
    c.putf(15, "%d", rec ? int(int8_t(rec[4])) : 0);
  } else {
    c.empty(14);
    c.empty(15);
  }
  int16_t sams = 0, guns = 0;
  get_base_weap_fr(unit, &sams, &guns);
  c.putf(17, "%d", guns);
  c.putf(19, "%d", sams);
  c.put(16, BaseRadarWord(unit->AirRadar));
  c.put(18, BaseRadarWord(unit->SurfRadar));
}

void get_base_damage_enemy(DialogContent& c, const Unit* unit) {
  c.putf(12, "%s Known to be Damaged?", unit->Type == 'a' || unit->Type == 'b' ? "Base" : "Inst");
  char word[kReportWordSize];
  c.put(13, get_base_dmg_en(word, unit));
}

// Writes type names to offset + 20 onward and, below them, one row of counts per status. The types
// array is first filled by the count and then arranged by get_ac_print, so the columns must be
// read only after both calls.
void get_air_matrix_friendly(DialogContent& c, const PlaneRec* planes, int offset) {
  int16_t counts[kAirTypes][kAirStatusColumns];
  uint8_t types[kAirColumns] = {};
  get_ac_print(types, get_ac_count_fr(planes, counts, types));
  for (int col = 0; col < kAirColumns; ++col) {
    c.put(offset + 20 + col, short_type(types[col]));
    for (int row = 0; row < kAirStatusColumns; ++row) {
      // The type is checked before it indexes counts; one outside the table has an empty heading
      // and dashes below it.
      const int n = types[col] < kAirTypes ? counts[types[col]][row] : 0;
      // Ids run row by row: with offset 100, row 0 and column 2 give 128, and the next row's cell
      // lies kAirColumns further on.
      const int id = offset + 26 + row * kAirColumns + col;
      if (n < 1) c.put(id, "--");
      else c.putf(id, "%d", n);
    }
  }
}

// The opponent's version has a single total per type instead of a row per status, and an empty
// column shows 0, not dashes.
void get_air_matrix_enemy(DialogContent& c, const PlaneRec* planes, int offset) {
  int16_t counts[kAirTypes];
  uint8_t types[kAirColumns] = {};
  get_ac_print(types, get_ac_count_en(planes, counts, types));
  for (int col = 0; col < kAirColumns; ++col) {
    c.put(offset + 44 + col, short_type(types[col]));
    c.putf(offset + 50 + col, "%d", types[col] < kAirTypes ? counts[types[col]] : 0);
  }
}

// Counts from the unit it is given to the end of the chain; the caller passes the unit after the
// base.
void get_vessel_matrix_enemy(DialogContent& c, const Unit* firstDocked) {
  int large = 0, medium = 0, small = 0, subs = 0;
  for (const Unit* u = firstDocked; u; u = u->GroupNext) {
    if (u->Type == 'U') {
      ++subs;
    } else if (u->Type == 'S' || u->Type == 'C') {
      const uint8_t* rec = report_record(u->Class, kShipAnnex);
      // Only sizes 2, 3, 5, 7 and 10 fall into a class. A ship with another size, or without a
      // record (-1), appears in none of the three counts.
      const int size = rec ? rec[9] : -1;
      if (size == 2) ++small;
      else if (size == 3) ++medium;
      else if (size == 5 || size == 7 || size == 10) ++large;
    }
  }
  c.putf(56, "%d", large);
  c.putf(57, "%d", medium);
  c.putf(58, "%d", small);
  c.putf(59, "%d", subs);
}

// Templates 166 to 169 need a group and 170 to 175 a unit; neither is tested for null here, and
// ChooseReport supplies the one each needs. Any other template returns empty content.
DialogContent StatusContent(int templateId, const Group* g, const Unit* unit) {
  DialogContent c;
  switch (templateId) {
    case 166:
    case 167:
      group_title(c, g);
      get_movement(c, g);
      if (templateId == 166) get_surf_group_middle_friendly(c, g);
      else get_mission_friendly(c, g);
      get_sens_weap_friendly(c, g->Units);
      break;
    case 168: {
      group_title(c, g);
      get_movement(c, g);
      get_flying_ac_enemy(c, g->Units);
      uint8_t array[3];
      get_sens_array_group(g->Units, array);
      get_sens_active_enemy(c, array, g->Type);
      break;
    }
    case 169: {
      group_title(c, g);
      get_movement(c, g);
      uint16_t ships, subs, damagedShips, damagedSubs;
      count_all_showing_ships(g, &ships, &subs, &damagedShips, &damagedSubs);
      // Ships are shown for surface and carrier groups only; for a submarine group 19 and 20 are
      // blanked, while the submarine count in 21 is always written.
      if (g->Type == 'S' || g->Type == 'C') {
        c.putf(20, "%u", unsigned(ships));
      } else {
        c.empty(19);
        c.empty(20);
      }
      c.putf(21, "%u", unsigned(subs));
      uint8_t array[3];
      get_sens_array_group(g->Units, array);
      get_sens_active_enemy(c, array, g->Type);
      c.put(22, damagedShips + damagedSubs ? cYes : cNo);
      if (g->Type == 'U') {
        c.empty(40);
        c.empty(41);
      } else {
        char word[kReportWordSize];
        c.put(41, get_fires_en(word, g->Units));
      }
      break;
    }
    case 170: {
      // Only type 'a' counts as an air base here; 'b' and 'p' both get the installation wording
      // and the vessel count.
      const bool port = unit->Type != 'a';
      unit_title(c, unit);
      get_base_top(c, unit, port ? "Installation" : "Base");
      get_base_bottom_first_scr(c, unit, port ? 1 : 0);
      get_air_matrix_friendly(c, unit->Planes, 0);
      break;
    }
    case 172: {
      unit_title(c, unit);
      c.putf(111, "%.*s", int(sizeof unit->Name), unit->Name);
      uint16_t airPlanes, airHelos, readyPlanes, readyHelos, planes, helos;
      count_all_planes(unit, 1, &airPlanes, &airHelos, &readyPlanes, &readyHelos, &planes, &helos);
      c.putf(113, "%d", planes + helos + airPlanes + airHelos);
      // The offset of 100 moves the aircraft matrix to 120 and up, because the group's sensor and
      // weapon section below already uses 20 to 28 in this dialog.
      get_air_matrix_friendly(c, unit->Planes, 100);
      if (const Group* cg = unit->Group) {
        get_movement(c, cg);
        get_surf_group_middle_friendly(c, cg);
        get_sens_weap_friendly(c, cg->Units);
      }
      break;
    }
    case 173:
    case 174:
    case 175: {
      unit_title(c, unit);
      get_base_top(c, unit, templateId == 173 ? "Base" : "Installation");
      if (templateId == 173) get_air_matrix_enemy(c, unit->Planes, 6);
      else get_vessel_matrix_enemy(c, unit->GroupNext);
      // Template 175 shows both matrices. Offset 17 puts the aircraft names at 61 and the counts
      // at 67 onward, clear of the vessel counts in 56 to 59; the 6 used for template 173 would
      // start the counts at 56 and overwrite them.
      if (templateId == 175) get_air_matrix_enemy(c, unit->Planes, 17);
      // A base reports its own settings, not those of its group, in the order air radar, surface
      // radar, active sonar.
      const uint8_t array[3] = {unit->AirRadar, unit->SurfRadar, unit->ActiveSonar};
      get_sens_active_enemy(c, array, unit->Type);
      get_base_damage_enemy(c, unit);
      break;
    }
  }
  return c;
}
