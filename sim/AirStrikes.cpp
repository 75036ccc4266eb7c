/*
 * Steers an air group's strike on a submarine as a repeating event whose phase, search corner and
 * step live in its payload. Every run looks the target up again, picks the unit to aim at, and
 * measures how vague the contact is and how far the group's weapons reach. Approach leads to the
 * attack when the group is in reach, or to the search when the contact is vague; search returns to
 * approach once the contact firms up or is lost. After an attack the watch phase waits for the
 * torpedoes and then searches again. Without a target or a usable weapon the group is sent home.
 */
#include "sim/AirStrikes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "combat/AirborneSonar.h"
#include "combat/AttackPlanning.h"
#include "combat/SensorState.h"
#include "combat/WeaponReach.h"
#include "sim/AirDoctrine.h"
#include "sim/AirOperations.h"
#include "sim/Doctrine.h"
#include "sim/MovementOrders.h"
#include "sim/ReturnToBase.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

// Set to 240 when the player agrees to go on after a lost contact. Approach runs take off at most
// 30 each, so the question returns at the eighth such run at the earliest.
int16_t ContinueSearch = 0;

namespace {

// A spread the group cannot judge: no target, or a target it does not hold at all.
constexpr int32_t kUnknownSpread = 600;

int16_t Requeue(SeavaneEvent* event, int32_t seconds) {
  RequeueCountdown(event, seconds);
  return 1;
}

// The group's path becomes one point at the position.
void SinglePoint(Group* group, int32_t lat, int32_t lon) {
  // A path of exactly one point is reused. Otherwise the list is freed and the pointer cleared
  // first, so a failed allocation leaves an empty path and not a freed one.
  if (!group->Path || group->Path->Next) {
    del_PathRec_list(group->Path);
    group->Path = nullptr;
    if (!alloc_PathRec(&group->Path)) return;
  }
  group->Path->Lat = lat;
  group->Path->Lon = lon;
}

void TurnToward(Group* group, const Unit* target) {
  int32_t range = 0, bearing = 0;
  FindRangeBearing(group->Lat, group->Lon, target->Lat, target->Lon, &range, &bearing);
  SetGroupSlivers(group, bearing);
}

// Range in DU from the group's centre to the unit.
int32_t RangeTo(const Group* group, const Unit* target) {
  int32_t range = 0, bearing = 0;
  FindRangeBearing(group->Lat, group->Lon, target->Lat, target->Lon, &range, &bearing);
  return range;
}

uint8_t SpeedSetting(const Group* group) {
  return group->Units && group->Units->Air ? group->Units->Air->SpeedSetting : 0;
}

// The player's question whether to go on searching; true for Yes. The game may be given up
// while it is open (gone).
bool AskToContinue(Group* group, const char* what, bool* gone, const SeavaneEvent* event) {
  char text[128];
  std::snprintf(text, sizeof text, "Sir, Air group %s has %s the contact, should they continue with their search?",
                group->Id, what);
  const bool yes = Staff(group->Side, 0x602, 0, text, group->Units) != 0;
  *gone = GoneMeanwhile(event, group);
  // The event and group may have been freed while the question was open, so the cleanup is done
  // only when both are still there. Callers must test gone before they use the answer.
  if (!*gone) CleanUpAfterStaff();
  return yes;
}

// Without a live home the landing order finds the nearest base itself.
int16_t GoHome(Group* group) {
  HandleLanding(group, LiveHomeGroup(group), 0);
  return 0;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

Group* LiveHomeGroup(const Group* group) {
  const Unit* first = group ? group->Units : nullptr;
  Unit* home = first && first->Air ? first->Air->Home : nullptr;
  return IsLiveUnit(home) ? home->Group : nullptr;
}

bool GoneMeanwhile(const SeavaneEvent* event, const Group* group) {
  return EventBreakFlag || StartOverAgain || !IsValidPtr(event) || !IsValidGroup(group);
}

bool GoingDown(const Unit* unit) {
  if (!unit) return false;
  const char t = unit->Type;
  if (t == 'A' || t == 'H' || t == 'M' || t == 'T') return false;
  return is_sinking(unit);
}

int16_t TorpInWater(const Group* group) {
  int16_t n = 0;
  if (!group) return 0;
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (g->Type != 'T' || !g->Units || !g->Units->Missile) continue;
    const Unit* target = g->Units->Missile->Target;
    // The target may have been freed while the torpedo runs, so the pointer is checked before its
    // group is read.
    if (target && IsValidPtr(target) && target->Group == group) ++n;
  }
  return n;
}

int16_t ProcessAirAttackEvent(SeavaneEvent* event, EventData d) {
  if (!event) return 0;
  Group* group = event->Group;
  if (!IsValidGroup(group) || !group->Units || d.len < kClosingPayloadSize) return 0;
  uint8_t kind = 0, phase = 0, corner = 0, step = 0, shortLeg = 0;
  data_u8(d, kStrikeKind, &kind);
  data_u8(d, kStrikePhase, &phase);
  data_u8(d, kStrikeCorner, &corner);
  data_u8(d, kStrikeStep, &step);
  data_u8(d, kStrikeShortLeg, &shortLeg);
  // Keeps the index within the region's four corners whatever the payload holds; 7 becomes 3.
  corner &= 3;

  Group* target = IdtoGroupPtr(reinterpret_cast<const char*>(d.data));
  // A target whose first unit is going down counts as no target, which sends the group home below.
  if (target && (!target->Units || GoingDown(target->Units))) target = nullptr;

  Unit* aim = nullptr;
  int32_t spread = kUnknownSpread;
  bool armed = false;
  int32_t reach = 0;
  if (target) {
    // A submarine that is held as a contact is preferred; failing that, the group's first unit is
    // taken.
    for (Unit* u = target->Units; u && !aim; u = u->GroupNext)
      if (u->Type == 'U' && u->Contact) aim = u;
    if (!aim) aim = target->Units;
    // A contact held as a region spreads over its north-south extent; one not held at all
    // could be anywhere.
    if (aim->Contact & 4)
      spread = aim->Region ? DU_NM(std::abs(aim->Region->Lat[0] - aim->Region->Lat[2])) : 0;
    else
      spread = aim->Contact ? 0 : kUnknownSpread;
    for (Unit* u = group->Units; u; u = u->GroupNext) {
      const int32_t r = CheckAirUnitWeapons(u, 'U');
      if (r > 0) armed = true;
      // The longest reach in the group decides when to attack, so one well-armed unit is enough.
      reach = std::max(reach, r);
    }
    // Tested before the weapons verdict below, so a group with a launch or landing order pending
    // waits even if it is unarmed.
    if (HaveOrders(group, event, kEvLaunchLand)) return Requeue(event, 35);
  }
  if (!target || !armed) return GoHome(group);

  const bool player = group->Side == FriendlySide;
  switch (phase) {
    case kStrikeApproach: {
      ContinueSearch = static_cast<int16_t>(ContinueSearch - std::min<int32_t>(TimeFactor, 30));
      SinglePoint(group, aim->Lat, aim->Lon);
      SetAirGroupThrottle(group, 1);
      // A contact without bit 2 that is spread over more than 2 nm is too vague to fly at. One not
      // held at all has a spread of 600 and lands here too.
      if (!(aim->Contact & 2) && spread > 2) {
        // Only a contact that is not held at all gets this far, as a region has bit 4 set. While
        // the countdown runs, the search goes on without a question.
        if (!(aim->Contact & 4) && ContinueSearch < 1) {
          if (!player) return 0;
          bool gone = false;
          const bool yes = AskToContinue(group, "lost", &gone, event);
          if (gone) return 0;
          if (!yes) return GoHome(group);
          put_u8(d, kStrikePhase, kStrikeSearch);
          ContinueSearch = 240;
          return Requeue(event, 31);
        }
        put_u8(d, kStrikePhase, kStrikeSearch);
        return Requeue(event, 1);
      }
      const int32_t nm = RangeTo(group, aim) / kDuPerNm;
      if (nm > reach) {
        // Half the remaining way is flown before the next look, so the looks come closer together
        // near the target. At 41 nm the leg is 20 nm, which takes 120 seconds at 600 knots; longer
        // legs are cut to that time.
        const int32_t t = TimeToDistance(static_cast<int16_t>((nm - 1) / 2), static_cast<int16_t>(group->Speed));
        TurnToward(group, aim);
        return Requeue(event, Clamp(t, 0, 120) + 1);
      }
      put_u8(d, kStrikePhase, kStrikeAttack);
      return Requeue(event, 1);
    }

    case kStrikeSearch: {
      // The search stops at a spread of 1, while approach begins one only above 2, so a contact of
      // 2 nm does not bounce between the phases. The region test also guards the corner reads
      // below.
      if (!aim->Contact || (aim->Contact & 2) || spread <= 1 || !aim->Region) {
        put_u8(d, kStrikePhase, kStrikeApproach);
        return Requeue(event, 1);
      }
      const int32_t lat = aim->Region->Lat[corner], lon = aim->Region->Lon[corner];
      const Unit* first = group->Units;
      int32_t range = 0, bearing = 0;
      FindRangeBearing(first->Lat, first->Lon, lat, lon, &range, &bearing);
      SetGroupSlivers(group, bearing);
      SinglePoint(group, lat, lon);
      if (step == 0) {
        // Arrival moves on to the next corner. The end of a short leg keeps the corner, so the
        // group listens where it is and then flies on toward the same one.
        if (range < NM_DU(2) || shortLeg) {
          put_u8(d, kStrikeStep, 1);
          // Corners in the order 0, 2, 1, 3: across the region, then across the other way.
          if (!shortLeg) put_u8(d, kStrikeCorner, static_cast<uint8_t>(corner == 0 ? 2 : corner == 2 ? 1 : corner == 1 ? 3 : 0));
          put_u8(d, kStrikeShortLeg, 0);
          return Requeue(event, 1);
        }
        if (SpeedSetting(group) == 0) SetAirGroupThrottle(group, 1);
        // The dipping sonar has to be up before the group flies on to the corner.
        RaiseDippingSonar(group, nullptr);
        const int16_t kts = static_cast<int16_t>(group->Speed);
        int32_t t = TimeToDistance(static_cast<int16_t>(DU_NM(range)), kts);
        // The legs to corners 2 and 3 cross the region, so they are broken into 2 nm hops with a
        // listening stop after each. At 120 knots a 10 nm leg of 300 seconds is cut to 60.
        if (corner >= 2) {
          const int32_t leg = TimeToDistance(2, kts);
          if (leg < t) {
            t = leg;
            put_u8(d, kStrikeShortLeg, 1);
          }
        }
        return Requeue(event, Clamp(t, 0, 70) + 1);
      }
      // The next run flies again, after 90 seconds of listening.
      put_u8(d, kStrikeStep, 0);
      SetAirGroupThrottle(group, 0);  // orbit over the corner
      AllocateAirborneSonar(group, nullptr);
      return Requeue(event, 90);
    }

    case kStrikeAttack: {
      uint8_t* plan = AttackDoctrine(group, target, static_cast<int8_t>(kind));
      if (plan) {
        if (player) {
          // The player's allocation can stay open for long, so the event and the group are checked
          // before the payload is written again. Other sides post the plan as an attack at once.
          WeaponAllocation(group, target, plan, static_cast<int8_t>(kind));
          if (GoneMeanwhile(event, group)) return 0;
        } else {
          PostSeavaneEvent(group, static_cast<int8_t>(kWholeGroup), kEvAttack, plan, kEventNow, 0);
        }
        SetAirGroupThrottle(group, 0);
        put_u8(d, kStrikePhase, kStrikeWatch);
        return Requeue(event, 35);
      }
      // No plan could be made from here, so the group closes in and tries again within 5 to 90
      // seconds.
      TurnToward(group, aim);
      if (SpeedSetting(group) == 0) SetAirGroupThrottle(group, 1);
      const int32_t nm = std::max<int32_t>(RangeTo(group, aim) / kDuPerNm, 1);
      // The range is capped before it is narrowed to 16 bits, where 40000 would turn negative.
      const int32_t t = TimeToDistance(static_cast<int16_t>(std::min<int32_t>(nm, 0x7FFF)), static_cast<int16_t>(group->Speed));
      return Requeue(event, Clamp(t, 5, 90));
    }

    case kStrikeWatch: {
      // Two or more torpedo groups still running hold up the verdict; a single one does not.
      if (TorpInWater(target) >= 2) return Requeue(event, 25);
      if (!GoingDown(aim)) {
        // The target survived. The corner is kept, so the search resumes where it left off,
        // starting with a flight leg.
        put_u8(d, kStrikePhase, kStrikeSearch);
        put_u8(d, kStrikeStep, 0);
        return Requeue(event, 25);
      }
      // Only the player is asked whether to go on; other sides continue the search by themselves.
      if (player) {
        bool gone = false;
        const bool yes = AskToContinue(group, "sunk", &gone, event);
        if (gone) return 0;
        if (!yes) return GoHome(group);
      }
      put_u8(d, kStrikePhase, kStrikeSearch);
      put_u8(d, kStrikeStep, 0);
      return Requeue(event, 15);
    }

    default:
      // A phase no step sets (a damaged saved game): the strike ends rather than running again
      // at once for ever.
      return 0;
  }
}
