// Report data: sensor words, yes/no answers, weapon tallies and aircraft counts.
#include "dialogs/ReportData.h"

#include <algorithm>
#include <cstdio>

#include "state/BattlesetDatabase.h"
#include "state/Records.h"

const char cYes[] = "YES", cNo[] = "NO", cActive[] = "ACTIVE", cPassive[] = "PASSIVE",
           cDamaged[] = "DAMAGED";

namespace {

char* put_word(char* out, const char* word) {
  std::snprintf(out, kReportWordSize, "%s", word);
  return out;
}

char* yes_no(char* out, bool yes) { return put_word(out, yes ? cYes : cNo); }

// Adds to a 16-bit tally, wrapping as the tally's width does.
void add16(int16_t* tally, int value) {
  *tally = static_cast<int16_t>(static_cast<uint16_t>(*tally + value));
}

// The weapon of slot i (0..3) of a mount: the multi-mount record's i-th weapon, or the mount's
// own weapon in slot 0; 0xFFFF for none.
uint16_t mount_weapon(const MntRec* m, int i) {
  if (m->Weapon == kNoAnnex) return kNoAnnex;
  // A plain mount reports its weapon for slot 0 alone; otherwise the four-slot loop in
  // update_weap_amts would tally the same mount four times.
  if (annex_kind(m->Weapon) != kMultiAnnex) return i == 0 ? m->Weapon : kNoAnnex;
  const uint8_t* multi = report_record(m->Weapon, kMultiAnnex);
  // The ids lie two bytes apart from offset 2, so slot 3 reads offset 8.
  return multi ? annex_u16(multi, 2 + 2 * i) : kNoAnnex;
}

// 2 (long) when the range is above the limit, else 1 (short) when the weapon can engage at all.
uint8_t range_class(int range, int limit, bool shortCapable) {
  // A range equal to the limit is still short: with limit 150, 150 gives 1 and 151 gives 2. Above
  // the limit shortCapable plays no part.
  if (range > limit) return 2;
  return shortCapable ? 1 : 0;
}

// Type index of a batch's aircraft (byte 43 of its resident record), or -1 when not counted.
int plane_type(const PlaneRec* p) {
  const uint8_t* rec = report_record(p->Plane, kPlaneAnnex);
  // Callers index arrays of kAirTypes with the result, so a type byte of 16 or more is turned away
  // like a missing record.
  if (!rec || rec[43] >= kAirTypes) return -1;
  return rec[43];
}

// Lists in types the indexes present (present[i] true), ascending, at most six; returns how many.
int list_types(const bool present[kAirTypes], uint8_t types[kAirColumns]) {
  int n = 0;
  // A seventh present type is left out of the list, though its count stays in the caller's array.
  // Entries from n on are not written; get_ac_print can fill them.
  for (int i = 0; i < kAirTypes && n < kAirColumns; ++i)
    if (present[i]) types[n++] = static_cast<uint8_t>(i);
  return n;
}

}  // namespace

const uint8_t* report_record(uint16_t id, int kind) {
  if (id == kNoAnnex || annex_kind(id) != kind) return nullptr;
  return annex_record(id);
}

void get_sens_array_group(const Unit* first, uint8_t out[3]) {
  out[0] = out[1] = out[2] = 0;
  for (const Unit* u = first; u; u = u->GroupNext) {
    out[0] = std::max(out[0], u->AirRadar);
    out[1] = std::max(out[1], u->SurfRadar);
    out[2] = std::max(out[2], u->ActiveSonar);
  }
}

char* get_sens_fr(char* out, const uint8_t* array, int kind) {
  static const char* const kWords[] = {"NONE   ", "OUT    ", "DAMAGED", "OFF    ", nullptr,
                                       "ACTIVE ", "MIXED  "};
  int value = (kind >= 0 && kind < 3) ? array[kind] : -1;
  // Value 4 has only a null in the table, so it must be answered before the lookup. Values outside
  // 0 to 6 end as seven blanks, which keeps the column width.
  if (value == 4) return put_word(out, kind == 2 ? cPassive : "STANDBY");
  if (value >= 0 && value <= 6) return put_word(out, kWords[value]);
  return put_word(out, "       ");
}

char* get_sens_en(char* out, const uint8_t* array, int question) {
  bool yes = (question == 3 && (array[0] == 5 || array[1] == 5)) || (question == 2 && array[2] == 5);
  return yes_no(out, yes);
}

char* get_fires_en(char* out, const Unit* first) {
  bool fires = false;
  for (const Unit* u = first; u && !fires; u = u->GroupNext) fires = u->Fires != 0;
  return yes_no(out, fires);
}

char* get_base_dmg_en(char* out, const Unit* unit) { return yes_no(out, unit && unit->Damage != 0); }

void get_base_weap_fr(const Unit* unit, int16_t* sams, int16_t* guns) {
  *sams = *guns = 0;
  if (!unit) return;
  // The weapon id is read straight from the mount, not through mount_weapon, so a multi-mount adds
  // to neither tally. The bytes tested are those get_lr takes for anti-air capability.
  for (const MntRec* m = unit->Mounts; m; m = m->Next) {
    if (const uint8_t* missile = report_record(m->Weapon, kMissileAnnex)) {
      if (missile[14]) add16(sams, static_cast<int16_t>(m->Loads[0]));
    } else if (const uint8_t* gun = report_record(m->Weapon, kGunAnnex)) {
      if (gun[9]) add16(guns, m->RoundsPerMount);
    }
  }
}

void get_lr(uint16_t weapon, uint8_t* aaw, uint8_t* asuw, uint8_t* asw) {
  *aaw = *asuw = *asw = 0;
  if (weapon == kNoAnnex) return;
  const int kind = annex_kind(weapon);
  const uint8_t* r = report_record(weapon, kind);
  if (!r) return;
  switch (kind) {
    // Each area has its own limit, so one range can fall in two classes: a gun with 160 in both
    // range words and both capability bytes set is long for anti-air (above 150) but short for
    // anti-surface (not above 190).
    case kGunAnnex:
      *aaw = range_class(annex_i16(r, 4), 150, r[9] != 0);
      *asuw = range_class(annex_i16(r, 2), 190, r[7] != 0);
      break;
    case kMissileAnnex:
      *aaw = range_class(annex_i16(r, 6), 150, r[14] != 0);
      *asuw = range_class(annex_i16(r, 4), 190, r[13] != 0);
      break;
    case kAswAnnex:
      *asw = range_class(annex_i16(r, 4), 90, true);
      break;
    case kTorpAnnex: {
      // The longer of the two runs is classed, and the words at 4 and 2 choose the areas. A run of
      // 100 with both words set gives short anti-surface and long anti-submarine.
      const int run = std::max(annex_i16(r, 6), annex_i16(r, 8));
      if (annex_u16(r, 4)) *asuw = range_class(run, 190, true);
      if (annex_u16(r, 2)) *asw = range_class(run, 90, true);
      break;
    }
    case kAtoGAnnex:
      if (r[7] != 'F' && r[7] != 'P') *asuw = range_class(annex_i16(r, 4), 190, true);
      break;
    default:
      break;
  }
}

void update_weap_amts(const MntRec* mounts, int16_t tallies[6]) {
  for (const MntRec* m = mounts; m; m = m->Next) {
    if (m->Status != 0) continue;
    for (int i = 0; i < 4; ++i) {
      const uint16_t w = mount_weapon(m, i);
      if (w == kNoAnnex) continue;
      // A gun counts as one whatever its ammunition; other weapons count the loads of the same
      // slot.
      const int count = annex_kind(w) == kGunAnnex ? 1 : m->Loads[i];
      uint8_t cls[3];
      get_lr(w, &cls[0], &cls[1], &cls[2]);
      // A weapon useful in two areas is added to both. Class 2 in area 1 goes to index 2 * 1 + (2
      // - 1) = 3, the long anti-surface tally.
      for (int area = 0; area < 3; ++area)
        if (cls[area]) add16(&tallies[2 * area + (cls[area] - 1)], count);
    }
  }
}

void get_weap_fr(const Unit* unit, int16_t* aawShort, int16_t* aawLong, int16_t* asuwShort,
                 int16_t* asuwLong, int16_t* aswShort, int16_t* aswLong, int listFlag) {
  int16_t t[6] = {0, 0, 0, 0, 0, 0};
  for (const Unit* u = unit; u; u = listFlag ? u->GroupNext : nullptr) update_weap_amts(u->Mounts, t);
  *aawShort = t[0];
  *aawLong = t[1];
  *asuwShort = t[2];
  *asuwLong = t[3];
  *aswShort = t[4];
  *aswLong = t[5];
}

int get_ac_count_en(const PlaneRec* planes, int16_t counts[kAirTypes], uint8_t types[kAirColumns]) {
  bool present[kAirTypes] = {};
  for (int i = 0; i < kAirTypes; ++i) counts[i] = 0;
  for (const PlaneRec* p = planes; p; p = p->Next) {
    const int t = plane_type(p);
    if (t < 0) continue;
    add16(&counts[t], p->Count);
  }
  for (int i = 0; i < kAirTypes; ++i) present[i] = counts[i] != 0;
  return list_types(present, types);
}

int get_ac_count_fr(const PlaneRec* planes, int16_t counts[kAirTypes][kAirStatusColumns],
                    uint8_t types[kAirColumns]) {
  for (int i = 0; i < kAirTypes; ++i)
    for (int c = 0; c < kAirStatusColumns; ++c) counts[i][c] = 0;
  for (const PlaneRec* p = planes; p; p = p->Next) {
    const int t = plane_type(p);
    if (t < 0) continue;
    int column;
    // The order of the tests matters: a batch with several status bits counts once, in the first
    // column that matches. Status 9 (bits 8 and 1) goes to column 2, not column 1.
    if (p->Status & 16) column = 0;
    else if (p->Status & 32) column = 3;
    else if (p->Status & 64) column = 4;
    else if (p->Status & 8) column = 2;
    else if (p->Status & 1) column = 1;
    else continue;
    add16(&counts[t][column], p->Count);
  }
  bool present[kAirTypes] = {};
  for (int i = 0; i < kAirTypes; ++i)
    for (int c = 0; c < kAirStatusColumns; ++c) present[i] = present[i] || counts[i][c] != 0;
  return list_types(present, types);
}

void get_ac_print(uint8_t types[kAirColumns], int n) {
  n = std::clamp(n, 0, kAirColumns);
  // Slot p either holds p already or gets it inserted, the later entries moving up. From 2 5 with
  // n = 2 the list becomes 0 2 5, then 0 1 2 5, keeps its 2, and ends as 0 1 2 3 4 5.
  for (int p = 0; p < kAirColumns && n < kAirColumns; ++p) {
    if (p < n && types[p] == p) continue;
    for (int k = n; k > p; --k) types[k] = types[k - 1];
    types[p] = static_cast<uint8_t>(p);
    ++n;
  }
}
