/*
 * Works out whether a group's weapons reach a target group, and what happens when they do not. The
 * caller fills Attacker, Target and Kind in the shared WR; CheckGroupWeapons clears its result
 * fields and goes down through WeighUnit and WeighMount to Weigh, which notes either a weapon in
 * range or the smallest distance still to close. A surface group of the player is then offered an
 * intercept. AirAttacker fills WR itself, runs the same check for aircraft, and reads the results
 * back from WR to start an attack, a submarine search or an intercept.
 */
#include "combat/WeaponReach.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "combat/AttackPlanning.h"
#include "combat/SensorState.h"
#include "combat/WeaponMounts.h"
#include "sim/EventQueue.h"
#include "sim/InterceptPath.h"
#include "sim/MovementOrders.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

WeaponRequest WR;
uint8_t AutomaticAttack = 0;
char AirTargetType = 0;

// Shortens a weapon's range by the distance a fleeing target covers during the flight; the result
// is in the unit of range. With range 600, weapon speed 500 and target speed 25, r10 is 6000, the
// loss 300 and the result 570. A target faster than the weapon gives 0, and a zero speed on either
// side leaves the range unshortened.
int16_t FindMaxAttackRange(int16_t weaponSpeed, int16_t targetSpeed, int16_t range) {
  if (weaponSpeed == 0 || targetSpeed == 0) return range < 0 ? 0 : range;
  const int32_t r10 = int32_t{range} * 10;
  const int32_t v = (r10 - int32_t{targetSpeed} * r10 / weaponSpeed) / 10;
  return static_cast<int16_t>(std::max<int32_t>(v, 0));
}

namespace {

bool IsBaseLetter(char c) { return c == 'b' || c == 'a' || c == 'p' || c == 'c'; }
bool IsAirLetter(char c) { return c == 'A' || c == 'H'; }

// The target category a unit counts as: 'S' for surface units and bases, 'A' for aircraft,
// helicopters and missiles, 'U' for submarines.
char TargetCategory(char t) {
  if (t == 'S' || t == 'C' || IsBaseLetter(t)) return 'S';
  if (t == 'A' || t == 'H' || t == 'M') return 'A';
  if (t == 'U') return 'U';
  // 0 equals none of the wanted categories, so WeighUnit passes over units with any other letter.
  return 0;
}

char WantedCategory(int8_t kind) {
  switch (kind) {
    case kReachAsw:
    case kReachAswAir: return 'U';
    case kReachAaw: return 'A';
    default: return 'S';
  }
}

const char* KindLabel(int8_t kind) {
  switch (kind) {
    case kReachAsw:
    case kReachAswAir: return "ASW";
    case kReachAaw: return "AAW";
    default: return "ASuW";
  }
}

// Which classes a kind tries, and in which mode (-1: not tried).
struct KindModes {
  int gun, missile, asw, torpedo, atog;
};
// Mode 0 is a real mode for ASW, torpedo and air-to-ground weapons, which is why -1 marks a class
// that is not tried and WeighMount tests for >= 0. The guns kind also tries missiles, in mode 0x12
// (18), which asks only for a ship hit value and nuclear release where needed.
KindModes ModesOf(int8_t kind) {
  switch (kind) {
    case kReachAsuwGuns: return {2, 0x12, -1, -1, -1};
    case kReachAsw:
    case kReachAswAir: return {-1, -1, 0, 'U', -1};
    case kReachAsuwMissiles: return {-1, 2, -1, 'S', -1};
    case kReachAaw: return {1, 8, -1, -1, -1};
    case kReachAsuwAir: return {-1, 1, -1, 'S', 0};
    default: return {-1, -1, -1, -1, -1};
  }
}

constexpr int32_t kNoClosing = 0x7FFFFFFF;

// The running state of one check.
struct Check {
  // Stays false only if no weapon suited the kind of attack; this separates the "no weapons"
  // message from the out-of-range answers.
  bool found = false;          // some weapon was found at all
  // Held in tenths while the units are weighed, then turned into whole nm by CheckGroupWeapons
  // before OfferToClose reads it.
  int32_t bestClosing = kNoClosing;  // nm10
  int32_t targetRange = 0;     // whole nm, of the weapon that needs the least closing
  uint8_t closeClass = 0;
  int32_t bearing = 0;         // degrees, of the last range measurement
};

// One weapon's reach against a target unit at range r (nm10): in range sets the flag or class
// given, else a smaller closing is remembered.
void Weigh(Check& c, int32_t need, int32_t w, Unit* target, int32_t r, uint8_t closeClass, bool missileFlag,
           uint8_t inRangeClass) {
  c.found = true;
  // need is the target range minus the weapon's reach, so zero or less means in range. With r =
  // 250 and w = 200, need is 50: BestRange becomes 20 and targetRange 25. A later weapon replaces
  // these only with a smaller need; on a tie the first one stays.
  if (need <= 0) {
    if (missileFlag) WR.MissileInRange = 1;
    if (inRangeClass) WR.InRangeClass = inRangeClass;
    return;
  }
  if (need < c.bestClosing) {
    c.bestClosing = need;
    WR.TargetUnit = target;
    WR.BestRange = static_cast<int16_t>(w / 10);
    c.targetRange = r / 10;
    c.closeClass = closeClass;
  }
}

// Guidance and nuclear cases of a missile that is neither against air, a base, in sight nor
// guided: in range without a range test, or not counted.
bool OtherMissileCounts(const uint8_t* w, int8_t kind) {
  const bool nuclear = is_nuclear_damage(annex_u16(w, 2));
  if (w[18] == 1 && nuclear && (w[12] & 3)) return true;
  if (w[12] == 0x11 && kind == kReachAsuwMissiles) return true;
  if (kind == kReachAsuwAir && w[13] && !w[14] && nuclear) return true;
  return false;
}

// The weapon of one mount or load slot against the closest target (at r) and the closest
// exact-fix target (at rExact).
void WeighMount(Check& c, Unit* u, const MntRec* m, uint8_t slot, bool slotGiven, Unit* closest, int32_t r,
                Unit* exact, int32_t rExact) {
  // The first class that the mount offers for this kind decides, and the later ones are not looked
  // at, so the order of the blocks matters. closest must not be null; WeighUnit sees to that.
  const KindModes modes = ModesOf(WR.Kind);
  const uint8_t* w = nullptr;
  uint8_t s = slot;
  if (modes.gun >= 0 && CheckMount(m, kGunClass, &w, nullptr, modes.gun, &s, slotGiven, kNoRangeTest, 0)) {
    const int32_t wr = std::max<int32_t>(annex_u16(w, 2), 10);
    Weigh(c, r - wr, wr, closest, r, kCloseGun, false, kInRangeGun);
    return;
  }
  s = slot;
  if (modes.missile >= 0 && CheckMount(m, kMissileClass, &w, nullptr, modes.missile, &s, slotGiven, kNoRangeTest, 0)) {
    if (WR.Kind == kReachAaw) {
      const int32_t wr = annex_u16(w, 6);
      Weigh(c, r - wr, wr, closest, r, kCloseAirToAir, true, 0);
    } else if (IsBaseLetter(closest->Type)) {
      // Against a base only missiles with flag 0x10 count; others are dropped without even setting
      // found.
      if (!(w[12] & 0x10)) return;
      const int32_t wr = annex_u16(w, 4);
      Weigh(c, r - wr, wr, closest, r, kCloseMissile, true, 0);
      // Weigh leaves BestRange alone for a weapon in range, so the reach is recorded here.
      if (r - wr <= 0) WR.BestRange = static_cast<int16_t>(wr / 10);
    } else if (annex_u16(w, 4) == 0) {
      if (!exact) {
        c.found = true;  // a missile in sight, with nothing fixed to aim at: no distance to close
        return;
      }
      // A missile without a surface range of its own is limited by line of sight between the two
      // bands. LosRange is scaled by ten to match the tenths: a listed 400 with a sight range of
      // 18 gives 180.
      const int32_t wr = std::min<int32_t>(annex_u16(w, 6), int32_t{LosRange(u->Band, exact->Band)} * 10);
      Weigh(c, rExact - wr, wr, exact, rExact, kCloseMissile, true, 0);
    } else if (w[18] & 0xFE) {
      // The target is assumed to run at its top speed, so the reach compared with r is the
      // shortened one.
      const int32_t wr = FindMaxAttackRange(annex_i16(w, 10), closest->MaxSpeed, annex_i16(w, 4));
      Weigh(c, r - wr, wr, closest, r, kCloseMissile, true, 0);
    } else if (OtherMissileCounts(w, WR.Kind)) {
      c.found = true;
      WR.MissileInRange = 1;
    }
    return;
  }
  s = slot;
  if (modes.asw >= 0 && CheckMount(m, kAswClass, &w, nullptr, modes.asw, &s, slotGiven, kNoRangeTest, 0)) {
    int32_t wr = annex_u16(w, 4);
    const bool standOff = w[11] == 'S';
    // A nuclear ASW weapon that is not of the stand-off sort takes its reach from the record that
    // its damage field names, not from its own range field.
    if (!standOff && is_nuclear_damage(annex_u16(w, 2))) wr = annex_u16(annex_record(annex_u16(w, 2)), 4);
    wr = std::max<int32_t>(wr, 10);
    // Stand-off weapons set the missile flag and the others set the ASW class. AirAttacker relies
    // on this difference when it chooses the kind of attack against a submarine.
    Weigh(c, r - wr, wr, closest, r, standOff ? kCloseStandOffAsw : kCloseAsw, standOff,
          standOff ? 0 : kInRangeAsw);
    return;
  }
  s = slot;
  if (modes.torpedo >= 0 && CheckMount(m, kTorpClass, &w, nullptr, modes.torpedo, &s, slotGiven, kNoRangeTest, 0)) {
    const int32_t wr = std::max(annex_u16(w, 6), annex_u16(w, 8));
    Weigh(c, r - wr, wr, closest, r, kCloseTorpedo, false, kInRangeTorpedo);
    return;
  }
  s = slot;
  if (modes.atog >= 0 && CheckMount(m, kAtoGClass, &w, nullptr, modes.atog, &s, slotGiven, kNoRangeTest, 0)) {
    const int32_t wr = std::max<int32_t>(annex_u16(w, 4), 10);
    Weigh(c, r - wr, wr, closest, r, kCloseAirToGround, false, kInRangeGun);
  }
}

void WeighUnit(Check& c, Unit* u) {
  const char wanted = WantedCategory(WR.Kind);
  Unit* closest = nullptr;
  Unit* exact = nullptr;
  int32_t r = 0, rExact = 0;
  for (Unit* t = WR.Target->Units; t; t = t->GroupNext) {
    if (TargetCategory(t->Type) != wanted) continue;
    // Units without contact are ignored unless everything is shown, so an undetected ship neither
    // draws fire nor shortens the range.
    if (t->Contact == 0 && !ShowAllFlag) continue;
    int32_t du = 0, bearing = 0;
    FindRangeBearing(u->Lat, u->Lon, t->Lat, t->Lon, &du, &bearing);
    c.bearing = SliverDeg(bearing);
    const int32_t nm10 = DU_NM10(du);
    if (!closest || nm10 < r) {
      closest = t;
      r = nm10;
    }
    // The closest exactly fixed unit is tracked apart from the closest one, since they may differ;
    // only missiles that aim by line of sight use it.
    if ((t->Contact & 2) && (!exact || nm10 < rExact)) {
      exact = t;
      rExact = nm10;
    }
  }
  if (!closest) return;
  // A positive Spare14 counts as a weapon of 3 nm reach beside the mounts: at r = 25 tenths it is
  // in range, at r = 45 it leaves 15 to close.
  if (WR.Kind == kReachAaw && u->Air && u->Air->Spare14 > 0) Weigh(c, r - 30, 30, closest, r, kCloseAirToAir, false, kInRangeGun);
  for (const MntRec* m = u->Mounts; m; m = m->Next) {
    if (m->Weapon != kNoAnnex && annex_kind(m->Weapon) == kMultiAnnex) {
      for (uint8_t s = 0; s < 4; ++s) WeighMount(c, u, m, s, true, closest, r, exact, rExact);
    } else {
      WeighMount(c, u, m, 0, false, closest, r, exact, rExact);
    }
  }
}

// A zero-filled closing payload (intercept or air attack) naming the target group.
uint8_t* ClosingPayload(const Group* target) {
  uint8_t* p = NewPayload(kClosingPayloadSize).data;
  // The payload may be null when memory runs out; the callers test for that and then post no
  // order.
  if (p) std::memcpy(p, target->Id, 4);
  return p;
}

void Put16(uint8_t* p, int off, int32_t v) { annex_put16(p, off, static_cast<uint16_t>(static_cast<int16_t>(v))); }

// Both kinds of closing order are removed before a new one is posted, so the group does not follow
// an old target as well.
void DropClosingOrders(Group* g) {
  del_Group_effects(g, kEvAirAttack);
  del_Group_effects(g, kEvIntercept);
}

// The player's surface group, out of range: offer to close by the remembered distance.
void OfferToClose(Group* g, const Check& c) {
  // bestClosing was cut to whole nm, so one is added to be sure of getting inside. With r = 250
  // and a reach of 195 tenths, need is 55, which becomes 5 and then 6; the stand-off range is 25 -
  // 6 = 19 nm, within the 19.5.
  const int32_t closing = std::max<int32_t>(c.bestClosing + 1, 1);
  char text[200];
  std::snprintf(text, sizeof text,
                "Sir, we are out of range.  The group must close %ld NM before we are in range.  Should we close "
                "and attack?",
                static_cast<long>(closing));
  const bool yes = Staff(FriendlySide, 2, 0, text, nullptr) != 0;
  // The game may have been given up while the question was open.
  if (yes && !StartOverAgain && IsValidPtr(g) && IsValidPtr(WR.Target) && IsValidPtr(WR.TargetUnit)) {
    const int32_t range = c.targetRange - closing;
    del_PathRec_list(g->Path);
    g->Path = MakeInterceptPath(g, nullptr, WR.TargetUnit, nullptr, nullptr, static_cast<int16_t>(range));
    DropClosingOrders(g);
    if (uint8_t* p = ClosingPayload(WR.Target)) {
      // In the intercept payload the group Id fills bytes 0 to 3, the unit number byte 4, the
      // range in whole nm bytes 6 and 7, and the class byte 9. AirAttacker uses the same layout,
      // but puts the attack kind in byte 9.
      p[4] = WR.TargetUnit->Number;
      Put16(p, 6, std::max<int32_t>(range, 1));
      p[9] = c.closeClass;
      PostSeavaneEvent(g, static_cast<int8_t>(kWholeGroup), kEvIntercept, p, kEventNow, 0);
    }
  }
  CleanUpAfterStaff();
}

}  // namespace

// Returns 1 only if some weapon is in range now. WR.Attacker, WR.Target and WR.Kind must be set
// beforehand. Agreeing to close still returns 0, because that only posts an intercept order.
uint8_t CheckGroupWeapons() {
  Group* g = WR.Attacker;
  WR.MissileInRange = 0;
  WR.InRangeClass = 0;
  WR.BestRange = 0;
  if (!g || !WR.Target) return 0;
  SetNukeFlagForSide(g->Side);
  Check c;
  int32_t du = 0, bearing = 0;
  FindRangeBearing(g->Lat, g->Lon, WR.Target->Lat, WR.Target->Lon, &du, &bearing);
  c.bearing = SliverDeg(bearing);
  // A default aim, replaced by Weigh as soon as an out-of-range weapon has a closer claim.
  WR.TargetUnit = WR.Target->Units;
  for (Unit* u = g->Units; u; u = u->GroupNext) WeighUnit(c, u);
  // The sentinel must be left undivided, or the later comparison with kNoClosing would miss it and
  // offer an absurd distance.
  if (c.bestClosing != kNoClosing) c.bestClosing /= 10;

  if (!c.found) {
    if (g->Side == FriendlySide && !AutomaticAttack) {
      char text[120];
      std::snprintf(text, sizeof text, "Sir, we have no weapons to conduct an %s attack.", KindLabel(WR.Kind));
      HandleMessageDialog("No Weapons", "OK", nullptr, 0, text);
    }
    return 0;
  }
  if (WR.MissileInRange || WR.InRangeClass) return 1;
  // Air groups get no offer here because AirAttacker asks its own question from WR.BestRange and
  // WR.TargetUnit; the enemy side is never asked.
  if (IsAirLetter(g->Type) || g->Side == EnemySide) return 0;
  // Weapons that give no distance to close (a missile in sight with nothing fixed): nothing to
  // offer.
  if (c.bestClosing == kNoClosing) return 0;
  if (IsBaseLetter(g->Type)) {
    char text[240];
    std::snprintf(text, sizeof text,
                  "Sir, maximum %s attack range for this Group is %d NM.  Target range is %ld NM at a bearing of %d "
                  "degrees.  We are out of range!",
                  KindLabel(WR.Kind), static_cast<int>(WR.BestRange), static_cast<long>(c.targetRange),
                  static_cast<int>(c.bearing));
    Staff(FriendlySide, 4, 0, text, nullptr);
    CleanUpAfterStaff();
    return 0;
  }
  OfferToClose(g, c);
  return 0;
}

namespace {

// The first unit's aircraft speed setting, and its first listed speed.
uint8_t SpeedSetting(const Group* g) { return g->Units && g->Units->Air ? g->Units->Air->SpeedSetting : 0; }

// Sends the air group to orbit over the submarine group and search for it there.
void SearchForSubmarine(Group* air, Group* target, int16_t best, int8_t attackKind) {
  del_PathRec_list(air->Path);
  air->Path = nullptr;
  if (PathRec* point = alloc_PathRec(&air->Path)) {
    point->Lat = target->Lat;
    point->Lon = target->Lon;
    SeavaneEvent* e = alloc_SeavaneEvent(point);
    auto* order = static_cast<uint8_t*>(NewPtr(4));
    if (e && order) {
      e->Group = air;
      e->Unit = kWholeGroup;
      e->Flags = static_cast<uint8_t>(kEventNow | kEvAltSpeed);
      annex_put16(order, 0, air->Units ? plane_speed(air->Units->Class, 0) : 0);
      order[2] = 12;
      order[3] = 0;
      set_SeavaneEvent_data(e, order);
    } else {
      // Reached when either allocation failed; the order buffer has not been attached to an event,
      // so it is released here.
      DisposPtr(order);
    }
  }
  DropClosingOrders(air);
  int32_t du = 0, bearing = 0;
  FindRangeBearing(air->Lat, air->Lon, target->Lat, target->Lon, &du, &bearing);
  SetGroupSlivers(air, bearing);
  if (uint8_t* p = ClosingPayload(target)) {
    // The air attack payload is laid out differently from the intercept one: the range stands at
    // byte 4 and the kind at byte 6. The range is half the reach but at least 1, so 25 gives 12
    // and 1 gives 1.
    Put16(p, 4, std::max<int32_t>(best / 2, 1));
    p[6] = static_cast<uint8_t>(attackKind);
    p[7] = 2;
    PostSeavaneEvent(air, static_cast<int8_t>(kWholeGroup), kEvAirAttack, p, kEventNow, 0);
  }
  if (SpeedSetting(air) != 4) SetAirGroupThrottle(air, 1);
}

}  // namespace

// Returns 1 when an attack was started or the group was sent to close, and 0 when nothing was
// ordered. A non-zero automatic skips the question to the player and posts the attack plan instead
// of opening the weapon allocation.
int16_t AirAttacker(Group* air, Group* target, int16_t automatic) {
  if (!air || !target) return 0;
  int16_t type = (AirTargetType && air->Side == FriendlySide) ? AirTargetType : GetTargetType(air, target);
  // Cleared on every call that gets this far, so a target type chosen by the player holds for one
  // attack only.
  AirTargetType = 0;
  if (type == -1) return 0;

  WR.Attacker = air;
  WR.Target = target;
  WR.TargetUnit = target->Units;
  int8_t attackKind = 0;
  switch (type) {
    case 'A': case 'H': case 'M':
      WR.Kind = kReachAaw;
      attackKind = kAttackAntiAir;
      break;
    case 'C': case 'S': case 'a': case 'b': case 'c': case 'p':
      WR.Kind = kReachAsuwAir;
      attackKind = kAttackStrike;
      break;
    case 'U':
      WR.Kind = kReachAswAir;
      attackKind = kAttackAsw;
      break;
    default:
      return 0;
  }
  int16_t result = CheckGroupWeapons();
  // If a weapon that must be dropped close by is already in range, its class replaces the general
  // ASW kind; with only a stand-off weapon in range the general kind stays.
  if (type == 'U' && (WR.InRangeClass == kInRangeAsw || WR.InRangeClass == kInRangeTorpedo))
    attackKind = static_cast<int8_t>(WR.InRangeClass);

  if (result) {
    uint8_t* plan = AttackDoctrine(air, target, attackKind);
    if (air->Side == FriendlySide && automatic == 0) WeaponAllocation(air, target, plan, attackKind);
    else if (plan) PostSeavaneEvent(air, static_cast<int8_t>(kWholeGroup), kEvAttack, plan, kEventNow, 0);
    return 1;
  }
  const int16_t best = WR.BestRange;
  // Zero here means that no weapon left a distance to close, or that its reach is below 1 nm, so
  // there is no range to steer for.
  if (best == 0) return 0;
  result = 1;
  Unit* aim = IsValidPtr(WR.TargetUnit) ? WR.TargetUnit : target->Units;
  if (!aim) return 0;
  if (automatic == 0) {
    int32_t du = 0, bearing = 0;
    FindRangeBearing(air->Lat, air->Lon, aim->Lat, aim->Lon, &du, &bearing);
    char text[200];
    if (target->Known & 4)
      std::snprintf(text, sizeof text,
                    "Sir, we don't have an exact fix on the target, should we attempt to locate and attack this "
                    "target?");
    else
      std::snprintf(text, sizeof text,
                    "Sir, the effective attack range for these aircraft is %d NM.  Target range is %d NM.  Should "
                    "we close and attack?",
                    static_cast<int>(best), static_cast<int>(DU_NM(du)));
    const int16_t yes = Staff(FriendlySide, 0x602, 0, text, target->Units);
    CleanUpAfterStaff();
    if (!yes || StartOverAgain || !IsValidPtr(air) || !IsValidPtr(target) || !IsValidPtr(aim)) return 0;
    for (Unit* u = air->Units; u; u = u->GroupNext)
      if (u->AirState) u->AirState = 0;
  }

  if (type == 'U') {
    SearchForSubmarine(air, target, best, attackKind);
    return result;
  }
  // AirWpnRange is in whole nm with the tenths cut off, so a reach of 6.9 nm counts as 6 and the
  // group does not chase the missile, while 7.0 is enough.
  if (air->Side != FriendlySide && type == 'M' && air->AirWpnRange < 7) return 0;
  del_PathRec_list(air->Path);
  air->Path = nullptr;
  // After a question to the player AirState has just been cleared, so the test for 1 can hold back
  // the throttle only in automatic calls.
  if (SpeedSetting(air) == 0 && air->Units && air->Units->AirState != 1) SetAirGroupThrottle(air, 1);
  air->Path = MakeInterceptPath(air, nullptr, aim, nullptr, nullptr, best);
  DropClosingOrders(air);
  if (uint8_t* p = ClosingPayload(target)) {
    p[4] = aim->Number;
    Put16(p, 6, best);
    p[9] = static_cast<uint8_t>(attackKind);
    PostSeavaneEvent(air, static_cast<int8_t>(kWholeGroup), kEvIntercept, p, kEventNow, 0);
  }
  return result;
}
