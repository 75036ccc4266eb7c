/*
 * Books damage on units and takes them through sinking. CheckDamage adds the points, slows ships
 * and submarines, and passes a destroyed base to KilledABase, which counts it and calls SinkShip.
 * SinkShip shuts down sensors, planes and mounts and parts the unit from its group.
 * PostSinkingEvent then starts an event that ProcessSinkingShipEvent handles in two runs: the
 * first announces the loss, the second frees the unit. The remaining functions choose pictures and
 * songs, report base damage and find an enemy group.
 */
#include "combat/Sinking.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "combat/Detection.h"
#include "combat/HitDamage.h"
#include "combat/Losses.h"
#include "combat/SensorState.h"
#include "sim/MapState.h"
#include "sim/MovementOrders.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "sim/SplitJoin.h"
#include "sim/StaffMessages.h"
#include "sim/Victory.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

namespace {
bool IsShipOrCarrier(const Unit* u) { return u->Type == 'S' || u->Type == 'C'; }
bool IsShipType(const Unit* u) { return IsShipOrCarrier(u) || u->Type == 'U'; }

int CountUnits(const Group* g) {
  int n = 0;
  for (const Unit* u = g->Units; u; u = u->GroupNext) ++n;
  return n;
}

// Top speed of a ship or submarine at damage quarter q (0..4); -1 without a class record.
int TopSpeedAt(const Unit* u, int q) {
  if (q >= 4) return 0;
  if (IsShipOrCarrier(u)) {
    const uint8_t* S = UnitClassRecord(u, kShipAnnex);
    return S ? S[5 + q] : -1;
  }
  const uint8_t* B = UnitClassRecord(u, kSubAnnex);
  if (!B) return -1;
  // The submarine record keeps its fourth speed apart from the first three, in byte 13.
  return q < 3 ? B[6 + q] : B[13];
}

// The speed a unit slowed by damage may keep, with the cripple question of its group.
void ApplySpeedLoss(Unit* u) {
  // DamagePoints must be above 0, which CheckDamage makes sure of. Damage 45 of 100 gives quarter
  // 1; full damage gives 4 and a top speed of 0.
  const int q = static_cast<int>(int64_t{u->Damage} * 4 / u->DamagePoints);
  const int top = TopSpeedAt(u, q < 0 ? 0 : q);
  if (top < 0) return;
  if (u->MaxSpeed > top) u->MaxSpeed = static_cast<int16_t>(top);
  if (u->Speed <= top) return;
  u->Speed = static_cast<int16_t>(top);
  u->SpeedDU = NM_DU(static_cast<int16_t>(top));
  // SonarFamily tests for speeds below 20, so the new speed can change the sonar bits.
  SetSensors(u, kSonarFamily, 0);
  Group* g = u->Group;
  if (is_sinking(u) || !g || CountUnits(g) < 2) return;
  char text[200];
  std::snprintf(text, sizeof text, "Sir! The %s's speed has been reduced to %d knots.  Should group %s proceed without it?",
                u->Name, top, g->Id);
  const bool player = g->Side == FriendlySide;
  // The question arises only if the unit can no longer keep the group's speed. The computer's unit
  // is split off unasked, except with RingMask 1, while the player decides through the staff
  // message.
  if (top < static_cast<int>(g->Speed) && (player || u->RingMask != 1)) {
    if (!player) {
      Abandon_The_Cripple(u);
    } else if (Staff(FriendlySide, 0x602, 0, text, u) != 0) {
      Abandon_The_Cripple(u);
    }
    CleanUpAfterStaff();
    return;
  }
  get_maxspeed_group(g);
  SetGroupKts(g, static_cast<int16_t>(g->Speed));
  CleanUpAfterStaff();
}

// A base in a group with other units: it stays where it is and the others sail on in a new
// group of their own; returns that group, or null when none could be made.
Group* LeaveBaseBehind(Unit* base) {
  // The base keeps the old group and all others move to the new one, so pointers to the old group
  // still lead to the base.
  Group* old = base->Group;
  Group* g = NewGroupAtUnit(base, old);
  if (!g) return nullptr;
  // A base that steered itself hands its own course on.
  if (base->Station) {
    g->Course = base->Course;
    base->Station = 0;
  }
  g->Speed = 0;
  g->SpeedDU = 0;
  for (Unit* u = old->Units; u;) {
    // The successor is read first because the move may relink GroupNext.
    Unit* next = u->GroupNext;
    if (u != base) {
      MoveUnitToNewGroup(u, g);
      // The counts fall only if the move took effect, and they stop at 0.
      if (u->Group == g) {
        if (old->UnitCount > 0) --old->UnitCount;
        if (old->UnitCountStart > 0) --old->UnitCountStart;
      }
    }
    u = next;
  }
  base->Runway = 0;
  base->OffsetX = base->OffsetY = 0;
  base->RingMask = 1;
  base->SectorMask = 0;
  base->Speed = 0;
  base->SpeedDU = 0;
  base->MaxSpeed = 0;
  add_group_to_list(g);
  g->Known = old->Known;
  CalculateGroupUncertainty(g);
  init_group(old);
  init_group(g);
  return g;
}

// Nation index of a class for the sinking picture and song: above 7 the side's own.
int NationOf(const Unit* u) {
  int n = GetUnitNation(u->Class);
  // Falls back to 0 for side 0 and 4 for side 1; a unit without a group gets 0.
  if (n < 0 || n > 7) n = (u->Group ? u->Group->Side : 0) * 4;
  return n;
}

// The song of a sinking: for the computer's unit by the nation facing it, else the player's own.
int16_t SinkingSong(Group* g) {
  if (g->Side == FriendlySide) return 67;
  int m = 0;
  Group* enemy = FindClosestEnemyGroup(g);
  if (enemy && enemy->Units) m = GetUnitNation(enemy->Units->Class);
  if (m < 0 || m > 7) m = FriendlySide * 4;
  // From set 6 on, nations 1 to 3 share song 59 and those above 4 share 63. Without an enemy group
  // m stays 0. The result lies in 59..66, apart from the player's 67.
  if (BattleSetNumber >= 6) {
    if (m >= 1 && m <= 3) m = 0;
    if (m > 4) m = 4;
  }
  return static_cast<int16_t>(59 + m);
}
}  // namespace

bool CheckDamage(Unit* u, int32_t dp) {
  if (!u) return false;
  // The sum is taken in 64 bits so a huge hit cannot overflow. Negative points reduce the damage,
  // down to 0 at the lowest.
  const int64_t sum = int64_t{u->Damage} + dp;
  if (sum >= u->DamagePoints) {
    // The test has to come before Damage is filled up, so that a base already destroyed is not
    // counted twice.
    if (IsBaseType(u->Type) && !is_sinking(u)) KilledABase(u, dp);
    u->Damage = u->DamagePoints;
  } else {
    u->Damage = static_cast<int16_t>(sum < 0 ? 0 : sum);
  }
  if (u->DamagePoints <= 0 || !IsShipType(u)) return is_sinking(u);
  ApplySpeedLoss(u);
  return is_sinking(u);
}

void PostSinkingEvent(Group* group) {
  if (!group || !group->Units) return;
  const int32_t span = int32_t{group->Units->DamagePoints} * 5;
  // The draw grows with the first unit's damage points: 200 points pass 1000 to short_rand, and
  // 120 is added. The span is capped at 32767 to fit its argument.
  int32_t delay = short_rand(static_cast<int16_t>(span > 32767 ? 32767 : span)) + 120;
  if (delay < 1) delay = 1;
  uint8_t* payload = static_cast<uint8_t*>(NewPtr(4));
  if (!payload) return;
  put_u32(EventData{payload, 4}, 0, static_cast<uint32_t>(delay));
  // The event first runs after a countdown of 5; the delay in the payload is for the time between
  // its two runs.
  PostSeavaneEvent(group, static_cast<int8_t>(kWholeGroup), kEvSinkingShip, payload, kEventCountdown, 5);
}

void SinkShip(Unit* u) {
  if (!IsValidPtr(u)) return;
  u->Damage = u->DamagePoints;
  HandleOrphanAircraft(u);
  // The value 1 lies below the working range, so SetSensors computes empty figures and later
  // sensor orders pass the unit by. The slots are lowered as well before those calls.
  u->AirRadar = u->SurfRadar = u->ActiveSonar = 1;
  u->Signature = 0;
  u->SearchFlags = 0;
  u->Towed |= 1;
  for (int i = 0; i < 6; ++i)
    if (u->Sensors[i] != kNoAnnex) u->SensorState[i] = 1;
  SetSensors(u, kRadarFamily, kAirRadarMask);
  SetSensors(u, kRadarFamily, kSurfRadarMask);
  SetSensors(u, kSonarFamily, 0);
  UpdateUnitSearchFlags(u);
  SetUnitSearchRange(u);
  if (IsShipOrCarrier(u)) u->Fires |= static_cast<uint16_t>(short_rand(32767));

  const uint8_t side = u->Group ? u->Group->Side : 3;
  for (PlaneRec* p = u->Planes; p; p = p->Next) KilledOffPlane(p->Plane, p->Count, side);
  del_PlaneRec_list(u->Planes);
  u->Planes = nullptr;
  for (MntRec* m = u->Mounts; m; m = m->Next) m->Status = 1;

  Group* old = u->Group;
  if (!old) return;
  const bool base = IsBaseType(u->Type);
  Group* sinking = nullptr;
  // A unit alone keeps its group and sinks in it. A base stays in the old group while the others
  // leave, and any other unit is split off.
  if (CountUnits(old) == 1) {
    init_group(old);
    sinking = old;
  } else if (base) {
    sinking = LeaveBaseBehind(u);
  } else {
    Abandon_The_Cripple(u);  // the split posts the sinking event
  }
  // The split may have changed or removed the old group, so it is checked before use.
  if (IsValidPtr(old) && IsValidGroup(old)) CalculateGroupUncertainty(old);
  // A base gets no sinking event here, whichever group was returned.
  if (sinking && !base) PostSinkingEvent(sinking);
  if (ActUnitPtr == u) new_mini_report(nullptr);
}

void KilledABase(Unit* u, int32_t dp) {
  if (!u) return;
  myPlaySound(dp >= 999 ? 4 : 1);
  MapHit(u);
  // Sides above 1 have no counter. The index is 10 or 11, and the count stops at 255 instead of
  // wrapping to 0.
  if (u->Group && u->Group->Side <= 1) {
    uint8_t& count = UnitKillCounts[5 * 2 + u->Group->Side];
    if (count < 255) ++count;
  }
  SinkShip(u);
}

uint16_t SinkingPicture(const Unit* u) {
  const int n = NationOf(u);
  switch (u->Type) {
    case 'C': {
      // With n = 4 a carrier gets 88, which set 8 replaces with 84.
      const int id = 84 + n;
      return static_cast<uint16_t>(id == 88 && BattleSetNumber == 8 ? 84 : id);
    }
    case 'S':
      return static_cast<uint16_t>(92 + n);
    case 'U':
      if (n == 4 && (BattleSetNumber == 7 || BattleSetNumber == 11 || BattleSetNumber == 15)) return 99 + 4;
      if (n == 4 && BattleSetNumber == 2) return 98 + 4;
      return static_cast<uint16_t>(100 + n);
    default:
      return 0;
  }
}

int16_t ProcessSinkingShipEvent(SeavaneEvent* event) {
  if (!event) return 0;
  Group* g = event->Group;
  if (!IsValidPtr(g) || !g->Units) return 0;
  Unit* u = g->Units;
  new_mini_report(nullptr);
  const EventData payload = SeavaneEventData(event);
  // The payload marks the first run. It is removed below, so the next run takes the path that
  // frees the unit.
  if (payload.data) {
    uint32_t delay = 120;
    data_u32(payload, 0, &delay);
    event->Time = static_cast<int32_t>(static_cast<uint32_t>(GameTime) + delay);
    event->Flags = static_cast<uint8_t>((event->Flags & kEventTypeMask) | kEventAbsolute);
    set_SeavaneEvent_data(event, nullptr);

    const bool base = IsBaseType(u->Type);
    char id[32], cls[64];
    GetUnitId(u, id);
    std::string text = std::string("The ") + u->Name + " unit " + id + ", a ";
    if (!base) text += std::string(GetUnitClass(cls, u)) + " class,";
    text += base ? " is destroyed!" : " is sinking!";
    const uint16_t picture = SinkingPicture(u);
    KilledOff(u);
    if (KilledShipFlag) {
      LoadAndPlay(SinkingSong(g));
      fDefaultClose = 1;
      Staff(g->Side, 0x210, picture, text.c_str(), u);
      fDefaultClose = 0;
      CleanUpAfterStaff();
    }
    event->Unit = 0;
    return 1;
  }
  // The group may have taken in other units meanwhile: only a sinking unit goes down.
  event->Group = nullptr;
  if (is_sinking(u)) {
    free_TargetedMissiles(u, nullptr);
    // Validity is tested again because freeing the missiles aimed at the unit comes in between.
    if (IsValidPtr(u)) free_Unit(u);
  }
  return 0;
}

// Adds up the damage points still left; bases are left out, so a group of bases alone gives 0.
int32_t GroupTotalDp(const Group* g) {
  int32_t total = 0;
  if (!g) return 0;
  for (const Unit* u = g->Units; u; u = u->GroupNext)
    if (!IsBaseType(u->Type)) total += u->DamagePoints - u->Damage;
  return total;
}

void BaseDamageMessage(Unit* base) {
  if (!base) return;
  const bool sinking = is_sinking(base);
  // The runway closes for either side, before the test that limits the message to the player's
  // bases.
  if (sinking) base->Runway = 0;
  if (!base->Group || base->Group->Side != FriendlySide) return;
  char type[64];
  GetUnitType(type, sizeof type, base);
  char text[160];
  std::snprintf(text, sizeof text, "Sir, %s %s has just been %s!", type, base->Name, sinking ? "destroyed" : "damaged");
  Staff(FriendlySide, 0x604, 0, text, base);
  CleanUpAfterStaff();
}

// Only two candidates are measured: the first enemy group before g in the list and the first after
// it, with types M and T skipped. Half of the summed map offsets decides, and a tie goes to the
// earlier one.
Group* FindClosestEnemyGroup(Group* g) {
  if (!g) return nullptr;
  auto enemy = [g](const Group* o) { return o->Side != g->Side && o->Type != 'M' && o->Type != 'T'; };
  Group* before = g->Prev;
  while (before && !enemy(before)) before = before->Prev;
  Group* after = g->Next;
  while (after && !enemy(after)) after = after->Next;
  if (!before || !after) return before ? before : after;
  const int64_t db = (std::llabs(int64_t{before->MapX} - g->MapX) + std::llabs(int64_t{before->MapY} - g->MapY)) / 2;
  const int64_t da = (std::llabs(int64_t{after->MapX} - g->MapX) + std::llabs(int64_t{after->MapY} - g->MapY)) / 2;
  return da < db ? after : before;
}
