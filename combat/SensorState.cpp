/*
 * Turns the states of a unit's six sensor slots and its family settings into ranges, percentages
 * and bits, and those into a search limit. SetSensors rewrites the slots and figures of one
 * family; UpdateUnitSearchFlags reads the radar percentages and the mast bit it left;
 * SetUnitSearchRange reads both and raises the group rings and the global maxima. Because that
 * last step only raises them, lowering a ring or maximum takes a reset first. The sensor events,
 * the towed array and the dipping sonar change settings and then run this same chain.
 */
#include "combat/SensorState.h"

#include <algorithm>

#include "combat/Acoustic.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/Primitives.h"
#include "state/Records.h"

// SetUnitSearchRange only raises this; ResetAllUnitSearchRanges zeroes it before it walks the
// units again.
uint16_t MaxSearchRange = 0;
int16_t ActAirRadar[3] = {0, 0, 0};
int16_t ActSurfRadar[3] = {0, 0, 0};
SpecialRegion* SonobuoyRegionHead = nullptr;

// The table is not quite symmetric and band 10 reaches further than 9 and 11: kept as measured.
const int16_t LosTable[10][10] = {
    {700, 582, 446, 389, 362, 364, 362, 360, 351, 350},
    {582, 463, 328, 271, 244, 246, 244, 241, 232, 232},
    {446, 327, 192, 135, 108, 110, 108, 106, 97, 96},
    {389, 271, 135, 78, 51, 53, 51, 49, 40, 39},
    {362, 244, 108, 51, 24, 26, 24, 22, 13, 12},
    {364, 246, 110, 53, 26, 28, 26, 24, 15, 14},
    {362, 244, 108, 51, 24, 26, 24, 22, 13, 12},
    {360, 241, 106, 49, 22, 24, 22, 19, 11, 10},
    {351, 232, 97, 40, 13, 15, 13, 11, 2, 2},
    {350, 232, 96, 39, 12, 14, 12, 10, 2, 0},
};

// Capping at 15 and refusing bands below 6 keeps both indices within 0..9. Bands 7 and 15 read row
// 8, column 0, which gives 351.
int16_t LosRange(int bandA, int bandB) {
  if (bandA < 6 || bandB < 6) return 0;
  bandA = std::min(bandA, 15);
  bandB = std::min(bandB, 15);
  return LosTable[15 - bandA][15 - bandB];
}

namespace {

// The map windows are redrawn once after the update that changed them.
void RequestMapRedraw() {
  NewOpMapFlag = true;
  NewTacMapFlag = true;
}

bool IsSubmarine(const Unit* u) { return u->Type == 'U'; }

// Best figures of one family while its slots are walked.
struct RadarBest {
  int range = 0;
  int pct = 0;
  uint8_t bits = 0;
};

// The record holds tenths of a mile, rounded up here: 250 gives 25 and 251 gives 26. The
// percentage belongs to the longest set, or to the better one of two with equal range, while the
// kind bits of all emitting sets are joined.
void AddEmittingRadar(RadarBest& best, const uint8_t* rec) {
  const int range = (annex_u16(rec, 2) + 9) / 10;
  const int pct = rec[5];
  if (range > best.range) {
    best.range = range;
    best.pct = pct;
  } else if (range == best.range && pct > best.pct) {
    best.pct = pct;
  }
  best.bits |= rec[4];
}

// The outer ring is the full range, the middle one two thirds rounded up, the inner one half the
// middle: 25 gives 25, 17 and 8.
void StoreRadarTriple(int16_t* triple, int best) {
  triple[2] = static_cast<int16_t>(best);
  triple[1] = static_cast<int16_t>((2 * best + 2) / 3);
  triple[0] = static_cast<int16_t>(triple[1] / 2);
}

uint8_t ClampU8(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// The setting is a reference into the unit, so each assignment below changes AirRadar or SurfRadar
// itself.
void RadarFamily(Unit* u, uint8_t mask) {
  const bool air = (mask & kAirRadarMask) != 0;
  uint8_t& setting = air ? u->AirRadar : u->SurfRadar;
  // A submarine raises its radar mast only at snorkel depth or above.
  if (IsSubmarine(u)) {
    // Only a setting above 2 is turned off, so a family that is out of action keeps its lower
    // value. Flags bit 8 records the raised mast for UpdateUnitSearchFlags.
    if (u->Band < 5) {
      if (setting > 2) setting = kSensorOff;
      u->Flags = static_cast<uint8_t>(u->Flags & ~8);
    } else {
      u->Flags = static_cast<uint8_t>(u->Flags | 8);
    }
  }
  int highest = 0;
  for (int i = 0; i < 6; ++i) {
    const uint8_t* rec = annex_kind(u->Sensors[i]) == kRadarAnnex ? annex_record(u->Sensors[i]) : nullptr;
    if (rec && (rec[4] & mask)) highest = std::max<int>(highest, u->SensorState[i]);
  }
  // With no slot at 3 or above the family cannot work, and the setting takes that low value.
  // ProcessSensorSetEvent then ignores orders for it.
  if (highest < 3) setting = static_cast<uint8_t>(highest);

  RadarBest best;
  for (int i = 0; i < 6; ++i) {
    // Slots at 2 or below are passed over; otherwise the family setting copied below would bring
    // them back into work.
    if (u->SensorState[i] <= 2 || annex_kind(u->Sensors[i]) != kRadarAnnex) continue;
    uint8_t* rec = annex_record_mut(u->Sensors[i]);
    if (!rec || !(rec[4] & mask)) continue;
    // This has to come before AddEmittingRadar, which reads range and percentage from the same
    // record.
    if (air && (rec[4] & 32) && annex_u16(rec, 2) == 0) {
      // A search radar without a range in the data works as a 25-mile set at 80 percent.
      annex_put16(rec, 2, 250);
      rec[5] = 80;
    }
    u->SensorState[i] = setting;
    // Only a radar switched on adds to the figures. With the family off, ranges, bits and
    // percentage all come out as 0, which later clears signature bit 16.
    if (setting == kSensorOn) AddEmittingRadar(best, rec);
  }
  if (air) {
    StoreRadarTriple(u->AirRadarRange, best.range);
    u->AirRadarBits = best.bits;
    u->AirRadarPct = static_cast<uint8_t>(best.pct);
  } else {
    StoreRadarTriple(u->SurfRadarRange, best.range);
    u->SurfRadarBits = best.bits;
    u->SurfRadarPct = static_cast<uint8_t>(best.pct);
  }
}

void SonarFamily(Unit* u) {
  // The bits this pass may set are cleared first, or they would outlast the sonar that set them.
  u->Signature = static_cast<uint16_t>(u->Signature & ~(0x100 | 0x400));
  u->SearchFlags = static_cast<uint16_t>(u->SearchFlags & ~(0x100 | 0x200 | 0x400 | 0x800 | 0x4000));
  int highest = 0;
  for (int i = 0; i < 6; ++i)
    if (annex_kind(u->Sensors[i]) == kSonarAnnex && u->Sensors[i] != kNoAnnex)
      highest = std::max<int>(highest, u->SensorState[i]);
  if (highest < 3) u->ActiveSonar = static_cast<uint8_t>(highest);

  const bool slow = u->Speed < 20;
  int bestPassive = 0, bestActive = 0, bestZones = 0;
  for (int i = 0; i < 6; ++i) {
    if (u->SensorState[i] <= 2 || annex_kind(u->Sensors[i]) != kSonarAnnex) continue;
    const uint8_t* rec = annex_record(u->Sensors[i]);
    if (!rec) continue;
    const int letter = sonar_letter(rec);
    // Sonobuoys are laid, not worked; a raised dipping sonar or a bent or stowed towed array
    // does not listen.
    if (letter == 'S' || ((letter == 'T' || letter == 'D') && (u->Towed & (1 | 2)))) {
      // Off is 3, still above 2, so the slot is looked at again on the next pass and can listen
      // once the Towed bits are gone.
      u->SensorState[i] = kSensorOff;
      continue;
    }
    // True when a Towed bit other than 4 is set. Values 0 and 4 both give false and so add 0x800,
    // and 0x400 when active, below.
    const bool towedOut = letter == '2' && (u->Towed & ~4) != 0;
    const int passive = (GetMaxDirect(u, rec, 0) + 9) / 10;
    const int active = (GetMaxDirect(u, rec, 1) + 9) / 10;
    const int zones = GetMaxCZ(u, rec);
    uint8_t state = kSensorOff;
    // A slot takes the best mode it has a range for: with the setting on, a sonar without active
    // range but with a passive one becomes passive. With the setting off it stays off.
    if (u->ActiveSonar == kSensorOn && active > 0)
      state = kSensorOn;
    else if ((u->ActiveSonar == kSensorPassive || u->ActiveSonar == kSensorOn) && passive > 0)
      state = kSensorPassive;
    u->SensorState[i] = state;

    // The passive figures depend on the slot's passive range alone, not on the state chosen just
    // above.
    if (passive > 0) {
      uint16_t bits = 0;
      if (letter == '2') {
        if (!towedOut) bits |= 0x800;
        if (slow) bits |= 0x200;
      } else if (letter == 'D' || letter == 'T') {
        bits |= 0x800;
      } else if (letter == 'H' && slow) {
        bits |= 0x200;
      }
      u->SearchFlags |= bits;
      bestPassive = std::max(bestPassive, passive);
      // All four bits of 0xF00 were cleared at the start, so this sees only bits of the present
      // pass, including those of earlier slots.
      if ((u->SearchFlags & 0xF00) && zones > 0) {
        u->SearchFlags |= 0x4000;
        bestZones = std::max(bestZones, zones);
      }
    }
    // Follows the passive branch with the paired bits, 0x400 for 0x800 and 0x100 for 0x200, and
    // also puts them in the signature.
    if (state == kSensorOn) {
      uint16_t bits = 0;
      if (letter == '2') {
        if (!towedOut) bits |= 0x400;
        if (slow) bits |= 0x100;
      } else if (letter == 'D' || letter == 'T') {
        bits |= 0x400;
      } else if (letter == 'H' && slow) {
        bits |= 0x100;
      }
      u->Signature |= bits;
      u->SearchFlags |= bits;
      bestActive = std::max(bestActive, active);
    }
  }
  u->ActiveSonarRange = ClampU8(bestActive);
  u->PassiveSonarRange = ClampU8(bestPassive);
  u->ActiveSonarKind = bestActive > 0 ? '2' : 0;
  u->PassiveSonarKind = bestPassive > 0 ? '2' : 0;
  u->CzCount = ClampU8(bestZones);
  u->CzPct = u->CzCount > 0 ? 50 : 0;
  u->Spare190 = 0;
  u->Spare192 = 0;
}

// Number of a working sonar slot, in slot order, for the dipping-sonar walks.
bool WorkingSonar(const Unit* u, int slot) {
  return u->SensorState[slot] > 2 && u->Sensors[slot] != kNoAnnex &&
         annex_kind(u->Sensors[slot]) == kSonarAnnex;
}

void RecomputeSonars(Unit* u) { RecomputeUnitSensors(u, kSonarFamily, 0); }

}  // namespace

// A mask with any air bit is worked as air radar alone, so the two radar kinds need separate
// calls. The noise is recalculated even when the family or mask matches nothing.
void SetSensors(Unit* unit, uint16_t family, uint8_t mask) {
  if (!unit) return;
  if (family == kSonarFamily)
    SonarFamily(unit);
  else if (family == kRadarFamily && (mask & (kAirRadarMask | kSurfRadarMask)))
    RadarFamily(unit, mask);
  RecalculateSonarValues(unit);
}

void RecomputeUnitSensors(Unit* unit, uint16_t family, uint8_t mask) {
  SetSensors(unit, family, mask);
  UpdateUnitSearchFlags(unit);
  SetUnitSearchRange(unit);
}

void UpdateUnitSearchFlags(Unit* unit) {
  if (!unit) return;
  // A percentage is above 0 only while a radar of that kind emits, so SetSensors must have run
  // first.
  if (unit->AirRadarPct > 0 || unit->SurfRadarPct > 0)
    unit->Signature |= 16;
  else
    unit->Signature = static_cast<uint16_t>(unit->Signature & ~16);
  if (!IsSubmarine(unit)) return;

  const uint8_t* rec = annex_kind(unit->Class) == kSubAnnex ? annex_record(unit->Class) : nullptr;
  const uint16_t flags = rec ? annex_u16(rec, 4) : 0;
  const bool mast = (unit->Flags & 8) != 0;
  if (unit->Band >= 5) {
    unit->Signature |= 1;
    if (unit->Band >= 6) {
      unit->SearchFlags |= 1;
      if (flags & 16) unit->SearchFlags |= 2;
      if (flags & 32) unit->SearchFlags |= 4;
      unit->Signature |= 4;
    }
    // At band 5 the raised mast is required as well. Bit 32 set here later earns the longest
    // line-of-sight limit in SetUnitSearchRange.
    if ((unit->Band >= 6 || mast) && (flags & 64)) unit->SearchFlags |= 16 | 32;
  } else {
    unit->Signature = static_cast<uint16_t>(unit->Signature & ~(1 | 4));
    unit->SearchFlags = static_cast<uint16_t>(unit->SearchFlags & ~(1 | 2 | 4 | 16 | 32));
  }
  unit->Size = unit->Band >= 6 ? 2 : (mast ? 1 : 0);
  if (unit->Band >= 3 && unit->Band <= 5)
    unit->Signature |= 128;
  else
    unit->Signature = static_cast<uint16_t>(unit->Signature & ~128);
}

// The search limit is the larger of a line-of-sight limit and a sonar reach. On the way the unit
// may raise its group's radar rings, but it never lowers them.
void SetUnitSearchRange(Unit* unit) {
  if (!unit) return;
  Group* group = unit->Group;
  const int b = EffectiveBand(unit->Band);
  int limit = 0;
  if (b >= 6) {
    const int los = LosRange(b, 15);
    // At band 7 the line of sight to band 15 is 351: bit 32 gives 394, an emitting radar 351, and
    // neither of them 263.
    if (unit->SearchFlags & 32)
      limit = los + los / 8;
    else if (unit->Signature & 16)
      limit = los;
    else
      limit = 3 * los / 4;

    if (unit->AirRadarPct > 0 && group) {
      const int ring = std::min<int>(los, unit->AirRadarRange[2]);
      // The radar cannot see past the line of sight, so the smaller of the two counts.
      if (group->AirRadarRing < ring) {
        group->AirRadarRing = static_cast<int16_t>(ring);
        if (group == ActGroupPtr) {
          ActAirRadar[0] = unit->AirRadarRange[0];
          ActAirRadar[1] = unit->AirRadarRange[1];
          // The outer ring shrinks by a thirty-second or by 2, whichever takes more: 30 becomes 28
          // and 200 becomes 194.
          ActAirRadar[2] = static_cast<int16_t>(std::min(ring - ring / 32, ring - 2));
        }
      }
    }
    if (unit->SurfRadarPct > 0 && group) {
      const int full = unit->SurfRadarRange[2];
      // Surface radar is limited by the line of sight to band 10. From band 7 that is 15, so a set
      // with rings 8, 17 and 25 gets a group ring of 15, and the active group's radii become 4, 10
      // and 13.
      const int ring = std::min<int>(LosRange(b, 10), full);
      if (group->SurfRadarRing < ring) {
        group->SurfRadarRing = static_cast<int16_t>(ring);
        if (group == ActGroupPtr) {
          // A surface radar without a range has no inner rings.
          ActSurfRadar[0] = static_cast<int16_t>(full ? unit->SurfRadarRange[0] * ring / full : 0);
          ActSurfRadar[1] = static_cast<int16_t>(full ? unit->SurfRadarRange[1] * ring / full : 0);
          ActSurfRadar[2] = static_cast<int16_t>(std::min(ring - ring / 32, ring - 2));
        }
      }
    }
  }
  // Active sonar counts three times its range and passive twice; convergence zones replace that
  // reach when they lie farther out.
  int reach = unit->ActiveSonarKind ? 3 * unit->ActiveSonarRange : 0;
  reach = std::max(reach, 2 * unit->PassiveSonarRange);
  if (unit->CzCount > 0) reach = std::max(reach, CzRange * unit->CzCount + CzWidth);
  unit->SearchLimit = static_cast<uint16_t>(std::clamp(std::max(reach, limit), 0, 0xFFFF));

  if (b > MaxSearchAltBand) MaxSearchAltBand = static_cast<uint8_t>(b);
  // A unit at band 6 or above, or at 5 counted as 7, was measured against band 15, so the highest
  // search band goes to at least 15.
  if (b >= 6 && MaxSearchAltBand < 15) MaxSearchAltBand = 15;
  if (unit->SearchLimit > MaxSearchRange) MaxSearchRange = unit->SearchLimit;
}

void ResetAllUnitSearchRanges() {
  MaxSearchRange = 0;
  MaxSearchAltBand = 6;
  // All rings go to 0 before the first unit is walked, since SetUnitSearchRange only writes a
  // larger value.
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) g->AirRadarRing = g->SurfRadarRing = 0;
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next) {
    u->SearchLimit = 0;
    SetUnitSearchRange(u);
  }
}

// Starting again from 0 lets a ring shrink after a unit has switched its radar off. The global
// maxima are not lowered here.
void FixGroupSensorVariables(Group* group) {
  if (!group) return;
  group->AirRadarRing = group->SurfRadarRing = 0;
  for (Unit* u = group->Units; u; u = u->GroupNext) SetUnitSearchRange(u);
}

void BendTowedArray(Unit* unit) {
  // Only the value 4 passes. Once bent the value is 6, so a second call neither recomputes nor
  // posts another event.
  if (!unit || unit->Towed != 4) return;
  unit->Towed |= 2;
  RecomputeSonars(unit);
  PostSeavaneEvent(unit->Group, static_cast<int8_t>(unit->Number), kEvUnbendTails, nullptr,
                   kEventCountdown, 300);
}

void RaiseDippingSonar(Group* group, Unit* unit) {
  Unit* u = group ? group->Units : unit;
  for (; u; u = group ? u->GroupNext : nullptr) {
    if (u->Towed == 0) continue;
    for (int i = 0; i < 6; ++i) {
      if (!WorkingSonar(u, i)) continue;
      // Bit 1 makes SonarFamily silence the D and T slots. The passive setting applies to the
      // whole unit, so its other sonars stop working actively too.
      u->Towed |= 1;
      u->ActiveSonar = kSensorPassive;
      RecomputeSonars(u);
    }
  }
}

void LowerDippingSonar(Unit* unit) {
  if (!unit || unit->Towed == 0) return;
  // Each working sonar slot overwrites Towed in turn, with 16, 8, 16 and so on, so one slot leaves
  // 16 and two leave 8. The plain assignment also drops bits 1 and 2, which lets the sonar work in
  // the recompute that follows.
  uint8_t v = 16;
  for (int i = 0; i < 6; ++i) {
    if (!WorkingSonar(unit, i)) continue;
    unit->Towed = v;
    v = v == 16 ? 8 : 16;
    unit->ActiveSonar = kSensorOn;
    RecomputeSonars(unit);
  }
}

void ProcessSensorSetEvent(SeavaneEvent* event, EventData data) {
  if (!event) return;
  Group* group = event->Group;
  if (!IsValidGroup(group)) return;
  uint8_t scope = 0, air = 0, surf = 0, sonar = 0;
  if (!data_u8(data, 0, &scope) || !data_u8(data, 1, &air) || !data_u8(data, 2, &surf) ||
      !data_u8(data, 3, &sonar))
    return;  // a payload too short to be an order changes nothing

  Unit* first = nullptr;
  if (scope != 0) {
    first = IdtoUnitPtr(group, event->Unit);
    if (!first) return;
  } else {
    // An order to the whole group also clears its intermittent events for the families it sets; an
    // order to one unit leaves them alone.
    first = group->Units;
    ClearIntermittentEvents(group, nullptr, air != kSensorUnchanged, surf != kSensorUnchanged,
                            sonar != kSensorUnchanged, 0x0F);
  }
  for (Unit* u = first; u; u = scope != 0 ? nullptr : u->GroupNext) {
    // A setting of 2 or less marks a family out of action, which no order may switch back on.
    if (air != kSensorUnchanged && u->AirRadar > 2) {
      u->AirRadar = air;
      SetSensors(u, kRadarFamily, kAirRadarMask);
    }
    if (surf != kSensorUnchanged && u->SurfRadar > 2) {
      u->SurfRadar = surf;
      SetSensors(u, kRadarFamily, kSurfRadarMask);
    }
    if (sonar != kSensorUnchanged && u->ActiveSonar > 2) {
      u->ActiveSonar = sonar;
      SetSensors(u, kSonarFamily, 0);
    }
    UpdateUnitSearchFlags(u);
    SetUnitSearchRange(u);
  }
  // The loop can only raise rings, so they are rebuilt here in case the order turned radars off.
  FixGroupSensorVariables(group);
  RequestMapRedraw();
}

void ChangeSensors(Unit* unit, SeavaneEvent* event, EventData payload, EventData scratch, int on) {
  if (!unit) return;
  uint8_t airMask = 0, surfMask = 0, sonarMask = 0;
  data_u8(payload, 1, &airMask);
  data_u8(payload, 2, &surfMask);
  data_u8(payload, 3, &sonarMask);
  // Scope 1 makes ProcessSensorSetEvent act on the unit named in the event and spares the group's
  // intermittent events, which a scope of 0 would clear.
  put_u8(scratch, 0, 1);
  put_u8(scratch, 1, unit->AirRadar);
  put_u8(scratch, 2, unit->SurfRadar);
  put_u8(scratch, 3, unit->ActiveSonar);

  bool radarChanged = false;
  if ((unit->RingMask & airMask) && unit->AirRadar >= 3) {
    unit->AirRadar = on ? kSensorOn : kSensorOff;
    put_u8(scratch, 1, unit->AirRadar);
    radarChanged = true;
  } else {
    put_u8(scratch, 1, kSensorUnchanged);
  }
  if ((unit->RingMask & surfMask) && unit->SurfRadar >= 3) {
    unit->SurfRadar = on ? kSensorOn : kSensorOff;
    put_u8(scratch, 2, unit->SurfRadar);
    radarChanged = true;
  } else {
    put_u8(scratch, 2, kSensorUnchanged);
  }
  // Sonar must already be at least passive: one that is off stays off, and the off phase goes back
  // to passive. Radar, by contrast, may start from off.
  if ((unit->RingMask & sonarMask) && unit->ActiveSonar >= 4) {
    unit->ActiveSonar = on ? kSensorOn : kSensorPassive;
    put_u8(scratch, 3, unit->ActiveSonar);
    ProcessSensorSetEvent(event, scratch);
  } else {
    put_u8(scratch, 3, kSensorUnchanged);
    // The payload is handed over once at most, so a radar change travels with the sonar change
    // when both occur.
    if (radarChanged) ProcessSensorSetEvent(event, scratch);
  }
}

// Byte 9 of the payload holds the phase and flips on each run. Phase 0 switches on and waits the
// duration; otherwise it switches off and waits the period, given in minutes.
int16_t ProcessIntermittentEvent(SeavaneEvent* event, EventData data) {
  if (!event) return 0;
  Group* group = event->Group;
  if (!IsValidGroup(group)) return 0;
  uint8_t scope = 0, variance = 0, phase = 0;
  uint16_t period = 0, duration = 0;
  if (!data_u8(data, 0, &scope) || !data_u16(data, 4, &period) || !data_u16(data, 6, &duration) ||
      !data_u8(data, 8, &variance) || !data_u8(data, 9, &phase))
    return 0;  // not an intermittent setting: drop it

  uint8_t* block = static_cast<uint8_t*>(NewPtr(4));
  if (!block) return 0;
  EventData scratch{block, 4};
  const int on = phase == 0 ? 1 : 0;
  if (scope != 0) {
    Unit* u = IdtoUnitPtr(group, event->Unit);
    if (!u) {
      DisposPtr(block);
      return 0;
    }
    ChangeSensors(u, event, data, scratch, on);
  } else {
    // Each switch names its unit through the event; the event stays a group event.
    const uint8_t own = event->Unit;
    for (Unit* u = group->Units; u; u = u->GroupNext) {
      event->Unit = u->Number;
      ChangeSensors(u, event, data, scratch, on);
    }
    event->Unit = own;
  }

  int64_t t = 0;
  if (on) {
    t = int64_t{GameTime} + duration;
    put_u8(data, 9, 1);
  } else {
    t = int64_t{GameTime} + int64_t{period} * 60;
    if (variance != 0) {
      // The parity of one draw picks the sign and a second draw the size. A period of 10 with
      // variance 2 waits 600 seconds plus or minus a draw made with 120.
      const int32_t r = AbsL(Random());
      const int16_t jitter = short_rand(static_cast<int16_t>(variance * 60));
      t += (r % 2 == 0) ? jitter : -jitter;
    }
    put_u8(data, 9, 0);
  }
  // The next switch comes at least a second later: an event due at once again would keep the
  // event phase from ever ending.
  event->Time = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(t, int64_t{GameTime} + 1), INT32_MAX));
  // Time now holds a moment of game time, so the event is marked absolute while its type bits are
  // kept.
  event->Flags = static_cast<uint8_t>(kEventAbsolute | (event->Flags & kEventTypeMask));
  FixGroupSensorVariables(group);
  DisposPtr(block);
  RequestMapRedraw();
  return 1;
}
