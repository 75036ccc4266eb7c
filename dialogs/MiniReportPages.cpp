// The mini report's group, base and missile pages.
#include "dialogs/MiniReportPages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dialogs/MiniReport.h"
#include "dialogs/ReportData.h"
#include "shell/GameSetup.h"
#include "sim/StaffWarnings.h"
#include "sim/EventQueue.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

// Fills the mini report pages for air groups, vessel groups, bases and missiles, and builds the
// joined word lists some of them print. Each page has fixed line numbers, so a detail that is
// withheld leaves its line empty and the others do not move up. Group figures come from walking
// the Units chain through GroupNext, and most pages show less when the side is not the player's.
// The list builders write into the caller's buffer and return it, so a result must be printed
// before that buffer is reused.
const char ac_speed[5][10] = {"Stall", "Loiter", "Cruise", "Military", "Afterburn"};
const char RunwayDesc[8][17] = {"No Runways",     "Small Helopad",  "Large Helopad",  "Vertical Only",
                                "STOL",           "Small Aircraft", "Large Aircraft", "VLarge Aircraft"};

namespace {

constexpr uint8_t kLandOrder = 19;  // event type of a land order on a path point

// Appends "," and a word while the text is still shorter than 32 characters (the first word
// opens the text).
void join_word(char* out, size_t size, const char* word) {
  // The limit is tested before appending, so the result can pass 32 characters: a text of 31 still
  // takes a comma and a whole word, as far as size allows.
  const size_t used = std::strlen(out);
  if (used == 0) std::snprintf(out, size, "%s", word);
  else if (used < 32) std::snprintf(out + used, size - used, ",%s", word);
}

// The unit whose throttle and altitude stand for an air group: the first live aircraft, else
// the first unit.
const Unit* lead_aircraft(const Group* g) {
  for (const Unit* u = g->Units; u; u = u->GroupNext)
    if (IsValidPtr(u) && (u->Type == 'A' || u->Type == 'H')) return u;
  // This is null for a group without units, and both callees of throttle_line are kept from
  // reading it.
  return g->Units;
}

const char* throttle_word(const Unit* u) {
  if (!u || !u->Air) return "";
  // Settings of 0 or less read "Loiter", 1 to 3 "Cruise", 4 to 6 "Military" and higher ones
  // "Afterburn". The table's first word is not chosen here.
  const int s = u->Air->SpeedSetting;
  if (s <= 0) return ac_speed[1];
  if (s <= 3) return ac_speed[2];
  if (s <= 6) return ac_speed[3];
  return ac_speed[4];
}

void throttle_line(MiniPage* page, const Group* g) {
  const Unit* lead = lead_aircraft(g);
  char alt[16] = "";
  if (lead) mini_band_word(alt, sizeof alt, lead->Band);
  mini_line(page, 1, "Throttle: %-9s  Alt: %s", throttle_word(lead), alt);
}

void air_state_line(MiniPage* page, Group* g) {
  uint8_t state = 0;
  // The last unit in the chain with a nonzero state decides for the whole group; zero is left only
  // when no unit has one.
  for (const Unit* u = g->Units; u; u = u->GroupNext)
    if (u->AirState) state = u->AirState;
  char target[16];
  switch (state) {
    case 0:
      // In state 0 a land order on the path takes precedence over the target, and reads the same
      // as states 5 and 6.
      if (HavePathOrders(g, kLandOrder)) mini_line(page, 2, "RETURNING TO BASE");
      else mini_line(page, 2, "Target Group: %s", GetGroupTarget(target, g));
      break;
    case 1: mini_line(page, 2, "Group is LAUNCHING"); break;
    case 2: mini_line(page, 2, "Group is LANDING"); break;
    case 5:
    case 6: mini_line(page, 2, "RETURNING TO BASE"); break;
    default: break;
  }
}

// Row of a unit by its loadout's role (0..2 in the order the rows are shown), or -1.
int role_row(const Unit* u, bool helos) {
  // Without a mount or a loadout record no role can be found; -1 makes the caller leave the unit
  // out of both totals.
  if (!u->Mounts) return -1;
  const uint8_t* loadout = report_record(u->Mounts->Mount, kLoadoutAnnex);
  if (!loadout) return -1;
  const int role = loadout[12];
  if (helos) {
    // Roles 17 and 18 depend on the aircraft kind: the first row for helicopters, but the support
    // row for planes.
    if (role == 4 || role == 17 || role == 18) return 0;  // ASW
    return role < 4 ? 2 : 1;                              // Other, Strike
  }
  if (role < 4 || role == 17 || role == 18) return 2;     // Support
  // The returned index must match the order of kPlaneRows and kHeloRows. A plane with role 16
  // returns 1, "Fighter"; one with role 10 returns 0, "Strike".
  return (role == 15 || role == 16) ? 1 : 0;              // Fighter, Strike
}

void friendly_air_group(MiniPage* page, Group* g) {
  air_state_line(page, g);
  const Unit* first = g->Units;
  mini_line(page, 3, "Mission: %s", first && first->Mounts ? get_ac_mission(first->Mounts->Mount) : "EMPTY");

  uint16_t percent = 100;
  GetAirborneEndurance(g, nullptr, &percent);
  // The cap at 99 keeps the figure to two digits, so a value of 100 is shown as 99 % Fuel.
  mini_direct(page, 0, 4, "%d %% Fuel", std::min<int>(GlobalPercent, 99));
  mini_direct(page, 15, 4, "Original");
  mini_direct(page, 25, 4, "Present");

  static const char* const kPlaneRows[3] = {"Strike", "Fighter", "Support"};
  static const char* const kHeloRows[3] = {"ASW", "Strike", "Other"};
  const bool helos = g->ShownType == 'H';
  int original[3] = {0, 0, 0}, present[3] = {0, 0, 0};
  for (const Unit* u = g->Units; u; u = u->GroupNext) {
    const int row = role_row(u, helos);
    // Both totals skip the same units, so original and present stay comparable within a row.
    if (row < 0 || !u->Air) continue;
    original[row] += u->Air->CountStart;
    present[row] += u->Air->Count;
  }
  for (int r = 0; r < 3; ++r) {
    mini_line(page, 5 + r, "%s", helos ? kHeloRows[r] : kPlaneRows[r]);
    mini_direct(page, 15, 5 + r, "%3d", original[r]);
    mini_direct(page, 25, 5 + r, "%3d", present[r]);
  }

  if (!gSmallScreen) {
    int16_t aawS, aawL, asuwS, asuwL, aswS, aswL;
    get_weap_fr(g->Units, &aawS, &aawL, &asuwS, &asuwL, &aswS, &aswL, 1);
    mini_direct(page, 0, 8, "AAW: %2d  ASuW: %2d  ASW: %2d ", aawS + aawL, asuwS + asuwL, aswS + aswL);
  }
}

void enemy_air_group(MiniPage* page, const Group* g) {
  char active[48];
  // The label's 8 characters and the field of 31 make 39, which fits the 40 of a line; shorter
  // lists are set to the right.
  mini_line(page, 3, "Active: %31s", GetAllActiveSensors(g, active, sizeof active));
  int sizes[3] = {0, 0, 0};  // very small, small, large
  for (const Unit* u = g->Units; u; u = u->GroupNext) {
    // Aircraft without a contact are left out, so the size figures cover only what has been
    // detected.
    if (u->Contact == 0 || !u->Air || (u->Type != 'A' && u->Type != 'H')) continue;
    const uint8_t* plane = report_record(u->Class, kPlaneAnnex);
    const int size = plane ? plane[39] : 0;
    // Size codes 12 and 13 are small and large. Every other code, and a class without a record,
    // counts as very small.
    sizes[size == 12 ? 1 : size == 13 ? 2 : 0] += u->Air->Count;
  }
  mini_line(page, 5, "VSmall: %2d Small: %2d  Large: %2d", sizes[0], sizes[1], sizes[2]);
}

}  // namespace

void air_group_mini(MiniPage* page, Group* group) {
  const bool friendly = group->Side == FriendlySide;
  // An air group of another side without bit 2 of Known gets no lines at all; the caption set
  // earlier remains.
  if (!friendly && !(group->Known & 2)) return;
  DoCourseLine(page, 0, group->Speed, group->Course);
  throttle_line(page, group);
  if (friendly) friendly_air_group(page, group);
  else enemy_air_group(page, group);
}

void vessel_group_mini(MiniPage* page, Group* group) {
  const bool friendly = group->Side == FriendlySide;
  const bool known = (group->Known & 2) != 0;
  const bool subs = group->ShownType == 'U';
  const char* label = subs ? "Subs :" : "Ships:";
  if (friendly || known) DoCourseLine(page, 0, group->Speed, group->Course);
  uint16_t ships, subCount, damagedShips, damagedSubs;
  count_all_showing_ships(group, &ships, &subCount, &damagedShips, &damagedSubs);
  // The damaged figure joins ships and submarines under either label, while the first figure
  // counts only the kind shown.
  mini_line(page, 2, "# %-6s %d    Damaged %s %d", label, subs ? subCount : ships, label,
            damagedShips + damagedSubs);
  if (!subs) mini_line(page, 3, "# Subs: %d", subCount);
  if (friendly && !subs) {
    NextStaticLine = 4;
    print_plane_status(page, group->Units, 1);
  }
  if (subs) {
    char depths[64];
    mini_line(page, 4, "Depth: %s", friendly || known ? GetAllDepths(group, depths, sizeof depths) : "Unknown");
    print_ship_type_breakdown(page, group, 5);
  }
  if (!friendly && known) {
    char text[64];
    // The same buffer serves both lines, because mini_line copies the text into the page before
    // the next call overwrites it.
    mini_line(page, 6, "Active: %s", GetAllActiveSensors(group, text, sizeof text));
    mini_line(page, 7, "Detected by: %s", GetAllDetectionMethods(group, text, sizeof text));
  }
}

void base_mini(MiniPage* page, Unit* unit) {
  const uint8_t* base = report_record(unit->Class, kBaseAnnex);
  // A missing record gives -1, which prints an empty country name instead of indexing the table.
  const int nation = base ? base[2] : -1;
  mini_line(page, 0, "%.*s, %s", int(sizeof unit->Name), unit->Name,
            nation >= 0 && nation < kCountryNames ? CountryName[nation] : "");
  const char t = unit->Type;
  // Type 'b' meets this test and the next, so it shows docked vessels as well as runways; 'p'
  // shows only the first and 'a' only the second.
  if (t == 'p' || t == 'b') {
    uint16_t ships, subs, damagedShips, damagedSubs;
    count_all_showing_ships(unit->Group, &ships, &subs, &damagedShips, &damagedSubs);
    mini_line(page, 1, "Docked Ships: %2d   Docked Subs: %2d", ships, subs);
  }
  if (t == 'a' || t == 'b') {
    // Values above 7 are clamped to the last of the eight descriptions.
    mini_line(page, 2, "Runway Type: %s", RunwayDesc[std::min<int>(unit->Runway, 7)]);
    mini_line(page, 3, "Number of Runways: %2d", base ? int(int8_t(base[4])) : 0);
  }
  NextStaticLine = 5;
  char damage[16];
  mini_line(page, 4, "Damage: %s", print_damage(page, unit, 4, damage, sizeof damage));
  // The walk starts at this unit and goes on down the chain, so aircraft of units ahead of it are
  // not counted. The lines go below any damaged areas print_damage listed.
  if (mini_friendly(unit)) print_plane_status(page, unit, 1);
}

void missile_mini(MiniPage* page, Unit* unit, int groupFlag) {
  const char* prefix = groupFlag ? "1st " : "";
  const bool friendly = mini_friendly(unit);
  const MissileRec* m = unit->Missile;
  // A target that fails IsValidPtr is treated as none, so the page falls back to "Bearing Only"
  // and the aim point, and its fields are not read.
  const Unit* target = m && m->Target && IsValidPtr(m->Target) ? m->Target : nullptr;
  char text[48];
  if (friendly) {
    if (!target) mini_line(page, 0, "Target: Bearing Only");
    else if (groupFlag) mini_line(page, 0, "Target: %.2s", target->Group ? target->Group->Id : "");
    else mini_line(page, 0, "Target: %s", GetUnitId(target, text));
  }
  int salvo = 0;
  // For a group the salvos of the whole chain are added; for a single unit the loop ends after one
  // pass.
  for (const Unit* u = unit; u; u = groupFlag ? u->GroupNext : nullptr)
    if (u->Missile) salvo += u->Missile->Salvo;
  if (groupFlag) mini_line(page, 1, "%d X %ss", salvo, GetObjectName(unit->Type));
  else if (friendly) mini_line(page, 1, "%d X %s", salvo, get_weapon_name(text, unit->Class));
  else mini_line(page, 1, "%d X %s", salvo, MakeTargetDescString(text, unit));
  // Course and speed of another side's missile need all three low bits of Known.
  if (friendly || (unit->Known & 7) == 7) DoCourseLine(page, 2, unit->Speed, unit->Course);
  mini_line(page, 3, "Alt:");
  mini_direct(page, 5, 3, "%s", mini_band_word(text, sizeof text, unit->Band));
  // The distance and time lines would give away the target or aim point, so only the player's own
  // missiles get them.
  if (!friendly) return;

  const char* word = target ? "Target" : "Activation";
  // The aim point stands in when there is no target. Without a missile record the unit's own
  // position is used, which keeps the call valid.
  const int32_t lat = target ? target->Lat : m ? m->AimLat : unit->Lat;
  const int32_t lon = target ? target->Lon : m ? m->AimLon : unit->Lon;
  int32_t range = 0, bearing = 0;
  FindRangeBearing(unit->Lat, unit->Lon, lat, lon, &range, &bearing);
  mini_line(page, 4, "Dist to %s%s: %3d nm", prefix, word, int(DU_NM(range)));
  int32_t speed = unit->SpeedDU;
  if (speed == 0) {
    // A speed of zero would divide by zero below, so 1000 is used instead and zero_divisor is set
    // to 3.
    speed = 1000;
    zero_divisor = 3;
  }
  // The product is taken in 64 bits because a range above 596523 times 3600 no longer fits 32.
  // Range 5100 at speed 20000 gives 918 seconds, printed as 15:18.
  const int64_t seconds = int64_t(range) * 3600 / speed;
  mini_line(page, 5, "Time to %s%s: %2lld:%02lld", prefix, word, static_cast<long long>(seconds / 60),
            static_cast<long long>(seconds % 60));
}

void print_ship_type_breakdown(MiniPage* page, const Group* group, int line) {
  uint8_t types[4];
  int counts[4] = {0, 0, 0, 0};
  int n = 0;
  const bool enemy = group->Side != FriendlySide;
  for (const Unit* u = group->Units; u; u = u->GroupNext) {
    // Units of another side count only when all three bits of 0x70 are known, since the breakdown
    // would otherwise reveal their type.
    if (enemy && (u->Known & 0x70) != 0x70) continue;
    int k = 0;
    while (k < n && types[k] != u->Subtype) ++k;
    if (k == n) {
      // A fifth type is skipped rather than ending the loop, so later units of the first four
      // types are still counted.
      if (n == 4) continue;
      types[n++] = u->Subtype;
    }
    ++counts[k];
  }
  if (n == 0) return;
  char text[kMiniLineChars + 1] = "";
  for (int k = 0; k < n; ++k) {
    const size_t used = std::strlen(text);
    // The text is at most 40 characters in a buffer of 41, so the remaining size never falls below
    // 1 and the line is simply cut when full.
    std::snprintf(text + used, sizeof text - used, "%s%s: %d", k ? " " : "",
                  types[k] < kShipTypes ? ShipType[types[k]] : "", counts[k]);
  }
  mini_direct(page, 0, line, "%s", text);
}

char* GetAllDepths(const Group* group, char* out, size_t size) {
  // Flags by band remove duplicates and put the names in band order, whatever the order of the
  // units.
  bool bands[kBandCount] = {};
  for (const Unit* u = group->Units; u; u = u->GroupNext)
    if (u->Band < kBandCount) bands[u->Band] = true;
  out[0] = 0;
  for (int b = 0; b < kBandCount; ++b) {
    if (!bands[b]) continue;
    // In a submarine group a band of 8 or more reads "Surfaced" when it opens the text; after a
    // lower band it keeps its own name.
    const bool surfaced = out[0] == 0 && group->ShownType == 'U' && b >= 8;
    join_word(out, size, surfaced ? "Surfaced" : alt_band_str[b]);
  }
  const size_t used = std::strlen(out);
  if (used < 30) std::snprintf(out + used, size - used, "      ");
  return out;
}

char* GetAllActiveSensors(const Group* group, char* out, size_t size) {
  bool air = false, surface = false, sonar = false;
  for (const Unit* u = group->Units; u; u = u->GroupNext) {
    // Only the value 5 counts as active, and one such unit is enough for the whole group.
    air = air || u->AirRadar == 5;
    surface = surface || u->SurfRadar == 5;
    sonar = sonar || u->ActiveSonar == 5;
  }
  out[0] = 0;
  // The three names joined make 29 characters, which fits the field of 31 in enemy_air_group.
  if (air) join_word(out, size, "Air Radar");
  if (surface) join_word(out, size, "Surface Radar");
  if (sonar) join_word(out, size, "Sonar");
  if (!out[0]) std::snprintf(out, size, "None");
  return out;
}

char* GetAllDetectionMethods(const Group* group, char* out, size_t size) {
  uint16_t methods = 0;
  for (const Unit* u = group->Units; u; u = u->GroupNext) methods |= u->Methods;
  // The methods of all units are merged into one mask and labelled once. With no method, or a null
  // label, the result is an empty text.
  const char* label = methods ? GetSensorLabel(methods, group->Side) : nullptr;
  std::snprintf(out, size, "%s", label ? label : "");
  return out;
}
