/*
 * Two timed passes walk the group list and work on lasting damage. eff103 counts down each damaged
 * area through WorkArea, which calls MakeRepairTry when the hours run out and then clears the area
 * byte or raises its severity. eff104 draws new fire levels through ReduceFire, adds up their
 * damage and sinks units that CheckDamage reports lost. Each pass keeps its own last-run time, so
 * extra calls within the interval do nothing.
 */
#include "combat/DamageControl.h"

#include <cstdio>

#include "combat/HitDamage.h"
#include "combat/SensorState.h"
#include "combat/Sinking.h"
#include "combat/WeaponMounts.h"
#include "sim/Movement.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

const char DamageAreas[6][14] = {"Engineering", "Bridge", "Rudder", "Flight Deck", "Weapons Mount", "Sensor"};

namespace {
bool IsShipGroup(const Group* g) { return g->Type == 'S' || g->Type == 'C' || g->Type == 'U'; }
bool IsShipUnit(const Unit* u) { return u->Type == 'S' || u->Type == 'C' || u->Type == 'U'; }

// Hours to the next try after a failed one at severity 0, 1 and 2.
constexpr uint8_t kRetryHours[3] = {11, 12, 24};

// One hour of damage control for an area byte.
void WorkArea(Unit* u, int i) {
  // The low 6 bits count hours to the next try, the top 2 hold the severity. Zero hours means no
  // try is due: the area is whole (0) or given up (192).
  uint8_t& a = u->Areas[i];
  if ((a & 0x3F) == 0) return;
  a = static_cast<uint8_t>(a - 1);
  if ((a & 0x3F) != 0) return;
  const char* name = nullptr;
  if (MakeRepairTry(u, a, i, &name)) {
    a = 0;
    if (u->Group && u->Group->Side == FriendlySide) {
      char type[64], text[160];
      GetUnitType(type, sizeof type, u);
      std::snprintf(text, sizeof text, "The %s %s, has its %s repaired!", type, u->Name, name);
      MessageLine(text, 0);
    }
    return;
  }
  const int severity = a >> 6;
  if (severity >= 3) {
    a = 192;
    return;
  }
  // Failing at severity 0 stores 64 | 11 = 75, a try at severity 1 in 11 hours; failing at
  // severity 2 stores 216, the last try.
  a = static_cast<uint8_t>(((severity + 1) << 6) | kRetryHours[severity]);
}
}  // namespace

bool MakeRepairTry(Unit* u, uint8_t a, int i, const char** name) {
  if (!u || u->DamagePoints == 0 || i < 0 || i > 5) return false;
  // The table holds four chances per side, by severity; no group or a side above 1 uses row 0.
  const uint8_t side = u->Group && u->Group->Side <= 1 ? u->Group->Side : 0;
  if (Random() % 100 >= BreakDownRepairTable[side * 4 + (a >> 6)]) return false;
  if (name) *name = DamageAreas[i];
  if (i == 4) {
    for (MntRec* m = u->Mounts; m; m = m->Next)
      if (m->Status == 4) m->Status = 0;
    GetBestWeaponRanges(u->Group);
  } else if (i == 5) {
    bool radar = false, sonar = false;
    // Only sensors in state 2 change; their kinds are gathered so that SetSensors runs after the
    // whole loop.
    for (int s = 0; s < 6; ++s) {
      if (u->SensorState[s] != 2) continue;
      u->SensorState[s] = 3;
      radar |= annex_kind(u->Sensors[s]) == kRadarAnnex;
      sonar |= annex_kind(u->Sensors[s]) == kSonarAnnex;
    }
    if (radar) {
      SetSensors(u, kRadarFamily, kAirRadarMask);
      SetSensors(u, kRadarFamily, kSurfRadarMask);
    }
    if (sonar) SetSensors(u, kSonarFamily, 0);
    UpdateUnitSearchFlags(u);
    SetUnitSearchRange(u);
  }
  return true;
}

bool ReduceFire(uint8_t* level) {
  const int16_t d = short_rand(10);
  if (d < 5) {
    if (*level > 0) --*level;
    return true;
  }
  if (d >= 8 && *level < 3) ++*level;
  return false;
}

void eff103() {
  if (static_cast<int64_t>(GameTime) - EffectTime103 < 3600) return;
  // Extra time is dropped: a jump of three hours gives one pass, not three.
  EffectTime103 = GameTime;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (!IsShipGroup(g) || !g->Units || is_sinking(g->Units)) continue;
    for (Unit* u = g->Units; u; u = u->GroupNext) {
      if (u->Type == 'A' || u->Type == 'H') continue;
      for (int i = 0; i < 6; ++i) WorkArea(u, i);
    }
  }
}

void eff104() {
  if (static_cast<int64_t>(GameTime) - EffectTime104 < 600) return;
  EffectTime104 = GameTime;
  // Sinking regroups units: take the next group first and check it is still there.
  for (Group* g = Bhead.FirstGroup; g;) {
    Group* nextGroup = g->Next;
    if (IsShipGroup(g)) {
      bool changed = false;
      for (Unit* u = g->Units; u;) {
        Unit* next = u->GroupNext;
        if (IsShipUnit(u) && !is_sinking(u) && u->Fires) {
          int32_t dp = 0;
          // Eight 2-bit levels: 0x24 has level 1 at p = 1 and level 2 at p = 2; raising the second
          // gives 0x34.
          uint16_t fires = u->Fires;
          for (int p = 0; p < 8; ++p) {
            uint8_t level = static_cast<uint8_t>((fires >> (2 * p)) & 3);
            if (level == 0) continue;
            if (level < 3) {
              ReduceFire(&level);
            } else if (!ReduceFire(&level)) {
              u->Damage = u->DamagePoints;  // the fire reaches the magazines
            }
            dp += FireDamage(level);
            fires = static_cast<uint16_t>((fires & ~(3u << (2 * p))) | (static_cast<unsigned>(level) << (2 * p)));
          }
          // Stored before SinkShip, which may regroup units; u is not used after that call.
          u->Fires = fires;
          if (dp && CheckDamage(u, dp)) SinkShip(u);
          changed = true;
        }
        // The saved pointer may be stale or in another group by now; either ends this group's
        // walk.
        u = IsValidPtr(next) && next->Group == g ? next : nullptr;
      }
      if (changed && IsValidPtr(g)) UpdateActive_mini_report(g, -1);
    }
    g = IsValidPtr(nextGroup) && IsValidGroup(nextGroup) ? nextGroup : nullptr;
  }
}
