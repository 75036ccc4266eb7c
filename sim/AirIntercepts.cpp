#include "sim/AirIntercepts.h"

#include <algorithm>
#include <cstdio>

#include "combat/AttackPlanning.h"
#include "combat/SensorState.h"
#include "combat/WeaponReach.h"
#include "sim/AirDoctrine.h"
#include "sim/AirOperations.h"
#include "sim/AirStrikes.h"
#include "sim/InterceptPath.h"
#include "sim/MovementOrders.h"
#include "sim/ReturnToBase.h"
#include "sim/Seam.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

bool IsAirGroup(const Group* g) { return g->Type == 'A' || g->Type == 'H'; }
bool IsBaseGroup(const Group* g) { return g->Type == 'a' || g->Type == 'b' || g->Type == 'p' || g->Type == 'c'; }

// Staff answers.
constexpr int16_t kRealTime = 0x604;  // "1:1 Time" of a 0x604 message; "Continue" is 0
constexpr int32_t kGone = -1;         // the game went while a message was open

// At full speed: the time to meet the target group's centre, or -1.
int32_t InterceptAt(const Group* g, const Group* t, int16_t kts, int32_t* secs) {
  return InterceptAngle(g->Lat, g->Lon, t->Lat, t->Lon, NM_DU(kts), t->SpeedDU, t->CourseSliver, secs);
}

// The speed search when no intercept exists at the present speed; the delay to the next run, or
// kGone.
int32_t SearchSpeed(SeavaneEvent* event, Group* g, Group* t) {
  const bool player = g->Side == FriendlySide;
  const bool air = IsAirGroup(g);
  char text[200];
  int32_t secs = 0;
  int32_t a = InterceptAt(g, t, g->MaxSpeed, &secs);
  if (a < 0) {
    if (!player) return 0;
    std::snprintf(text, sizeof text,
                  "Sir, it is impossible for Group %s to intercept Group %s.  The enemy is going too fast!", g->Id,
                  t->Id);
    const int16_t answer = Staff(FriendlySide, 0x604, 0, text, g->Units);
    if (GoneMeanwhile(event, g)) return kGone;
    g->Timers[kInterceptTimer] = 120;
    CleanUpAfterStaff();
    return answer == kRealTime ? 0 : 30;
  }

  int16_t kts = 0;
  int setting = 0;
  if (air) {
    uint16_t speeds[10];
    GetGroupSpeedValues(g, speeds);
    bool tried = false;
    for (int s = 1; s <= 9 && !setting; ++s) {
      if (speeds[s] <= g->Speed) continue;
      tried = true;
      int32_t at = 0;
      if (InterceptAt(g, t, static_cast<int16_t>(speeds[s]), &at) >= 0) {
        setting = s;
        secs = at;
      }
    }
    if (!tried) setting = 9;  // the full-speed result stands
    if (!setting) {
      a = -1;
    } else {
      kts = static_cast<int16_t>(speeds[setting]);
      const int64_t burn = setting <= 3 ? 4 : setting <= 6 ? 10 : 50;
      const Unit* first = g->Units;
      if (!first || !first->Air || first->Air->RefuelFuel < burn * secs) a = -1;
    }
  } else {
    a = -1;
    for (int32_t k = int32_t{g->Speed} + 5;; k += 5) {
      kts = static_cast<int16_t>(std::min<int32_t>(k, g->MaxSpeed));
      int32_t at = 0;
      a = InterceptAt(g, t, kts, &at);
      if (a >= 0 || kts >= g->MaxSpeed) break;
    }
  }

  if (a < 0) {
    int32_t delay = 0;
    if (player && air) {
      g->Timers[kInterceptTimer] = static_cast<int16_t>(g->Timers[kInterceptTimer] - 30);
      if (g->Timers[kInterceptTimer] > 0) {
        delay = 30;  // tries again without a word
      } else {
        std::snprintf(text, sizeof text, "Sir, Air Group %s does not have enough fuel to intercept enemy Group %s.",
                      g->Id, t->Id);
        const int16_t answer = Staff(FriendlySide, 0x604, 0, text, g->Units);
        if (GoneMeanwhile(event, g)) return kGone;
        if (answer != kRealTime) {
          g->Timers[kInterceptTimer] = 360;
          delay = 30;
        }
      }
    }
    CleanUpAfterStaff();
    return delay;
  }

  std::snprintf(text, sizeof text,
                "Sir, request permission to increase speed of Group %s to %d kts, to intercept enemy Group %s.", g->Id,
                int{kts}, t->Id);
  if (player) {
    if (kts == g->Speed) {
      CleanUpAfterStaff();
      return 0;
    }
    const int16_t yes = Staff(FriendlySide, 0x602, 0, text, g->Units);
    if (GoneMeanwhile(event, g)) return kGone;
    if (!yes) {
      CleanUpAfterStaff();
      return 0;
    }
  }
  CleanUpAfterStaff();
  if (air) {
    const uint8_t band = static_cast<uint8_t>(12 + (setting - 1) / 3);
    for (Unit* u = g->Units; u; u = u->GroupNext) u->Band = band;
    SetAirGroupThrottle(g, static_cast<int16_t>(setting));
  } else {
    SetGroupKts(g, kts);
  }
  return 1;  // the next run looks for the path at the new speed
}

// The number of the target group's unit nearest to the group's centre that the group's side
// holds; the first found keeps a tie. -1 when there is none.
int NearestHeldUnit(const Group* g, const Group* t) {
  int best = -1;
  int32_t bestRange = 0;
  for (const Unit* u = t->Units; u; u = u->GroupNext) {
    if (!u->Contact && !ShowAllFlag) continue;
    int32_t range = 0, bearing = 0;
    FindRangeBearing(g->Lat, g->Lon, u->Lat, u->Lon, &range, &bearing);
    if (best < 0 || range < bestRange) {
      best = u->Number;
      bestRange = range;
    }
  }
  return best;
}

// In attack range: the attack (state 0) or the next one set up with what is left (state 1).
int32_t InRange(SeavaneEvent* event, EventData d, Group* g, Group* t) {
  uint8_t state = 0, kind = 0;
  int16_t range = 0;
  data_u8(d, kInterceptState, &state);
  data_u8(d, kInterceptKind, &kind);
  data_i16(d, kInterceptRange, &range);
  if (state == 0) {
    uint8_t* plan = AttackDoctrine(g, t, static_cast<int8_t>(kind));
    if (plan) {
      if (g->Side == FriendlySide) {
        WeaponAllocation(g, t, plan, static_cast<int8_t>(kind));
        if (GoneMeanwhile(event, g)) return kGone;
      } else {
        PostSeavaneEvent(g, static_cast<int8_t>(kWholeGroup), kEvAttack, plan, kEventNow, 0);
      }
      put_u8(d, kInterceptState, 1);
      return 15;
    }
    if (range > 0) {
      --range;
      put_u16(d, kInterceptRange, static_cast<uint16_t>(range));
    }
    return range < 5 ? 5 : 15;
  }
  if (state != 1 || !IsAirGroup(g)) return 0;
  int32_t best = 0;
  for (Unit* u = g->Units; u; u = u->GroupNext) best = std::max(best, CheckAirUnitWeapons(u, t->Type));
  if (best <= 0) return 0;
  put_u8(d, kInterceptState, 0);
  put_u16(d, kInterceptRange, static_cast<uint16_t>(std::min<int32_t>(best, 0x7FFF)));
  if (!IsBaseGroup(t)) {
    const int nearest = NearestHeldUnit(g, t);
    if (nearest >= 0) put_u8(d, kInterceptUnit, static_cast<uint8_t>(nearest));
  }
  return 5;
}

// Closing: the intercept path at the present speed, or the speed search.
int32_t Approach(SeavaneEvent* event, EventData d, Group* g, Group* t, Unit* aim, int32_t rangeNm) {
  int16_t lead = 0;
  data_i16(d, kInterceptRange, &lead);
  int32_t secs = 0;
  PathRec* path = MakeInterceptPath(g, t, aim, nullptr, &secs, lead);
  if (!path) return SearchSpeed(event, g, t);
  del_PathRec_list(g->Path);
  g->Path = path;
  int32_t delay = secs;
  if (secs > 30) delay = IsAirGroup(g) ? 30 : std::min<int32_t>(secs, 180);
  if (secs <= 0) delay = 2;
  // The computer's strike aircraft go down under the target's radar horizon for the run in.
  const Unit* first = g->Units;
  if (g->Side == EnemySide && IsAirGroup(g) && !IsAirGroup(t) && first && first->Band != 11 && t->Units) {
    const int32_t los = LosRange(12, t->Units->Band);
    if (rangeNm <= los + 5)
      for (Unit* u = g->Units; u; u = u->GroupNext) u->Band = 11;
  }
  return delay;
}

}  // namespace

int16_t ProcessInterceptEvent(SeavaneEvent* event) {
  if (!event) return 0;
  Group* g = event->Group;
  EventData d = SeavaneEventData(event);
  if (!IsValidGroup(g) || !g->Units || GoingDown(g->Units) || d.len < kClosingPayloadSize) return 0;
  const bool air = IsAirGroup(g);

  Group* t = IdtoGroupPtr(reinterpret_cast<const char*>(d.data));
  if (!t) {
    if (air) SetAirGroupThrottle(g, 0);  // orbits where it is
    return 0;
  }
  uint8_t unitNumber = kWholeGroup;
  data_u8(d, kInterceptUnit, &unitNumber);
  Unit* aim = unitNumber == kWholeGroup ? nullptr : IdtoUnitPtr(t, unitNumber);
  const bool gone = !t->Units || GoingDown(t->Units);

  if (air && HaveOrders(g, event, kEvLaunchLand)) {
    RequeueCountdown(event, 31);
    return 1;
  }
  int32_t delay = 0;
  if (!gone) {
    if (!t->Known && !ShowAllFlag) return 0;  // no longer known: the group keeps its path
    if (air)
      for (Unit* u = g->Units; u; u = u->GroupNext) u->AirState = 0;
    int32_t range = 0, bearing = 0;
    if (aim)
      FindRangeBearing(g->Lat, g->Lon, aim->Lat, aim->Lon, &range, &bearing);
    else
      FindRangeBearing(g->Lat, g->Lon, t->Lat, t->Lon, &range, &bearing);
    const int32_t rangeNm = range / kDuPerNm;
    int16_t attackRange = 0;
    data_i16(d, kInterceptRange, &attackRange);
    delay = rangeNm > attackRange ? Approach(event, d, g, t, aim, rangeNm) : InRange(event, d, g, t);
    if (delay == kGone) return 0;
  }

  if (delay != 0) {
    RequeueCountdown(event, delay);
    return 1;
  }
  if (!air) return 0;
  // Home: the first unit's home while it is a unit of the game, else the nearest base, kept as
  // its home from now on.
  Group* home = LiveHomeGroup(g);
  if (!home) {
    Unit* base = FindClosestBase(g);
    if (g->Units->Air) g->Units->Air->Home = base;
    home = base ? base->Group : nullptr;
  }
  HandleLanding(g, home, 0);
  return 0;
}
