/*
 * Moves the weapons in flight one time step and settles what happens when they arrive. eff100
 * walks the weapon groups and WeaponGroup sends each weapon to TorpedoStepAndHit or MissileStep,
 * where its Seeker value acts as the state that decides between steering, searching and homing.
 * SeekerDelay holds the seconds to the next point of interest and Expiry ends the flight. A step
 * can free the weapon, its target or whole groups, so pointers are checked after such calls, and
 * PassState carries up what the report at the end must know.
 */
#include "combat/WeaponFlight.h"

#include <cstdio>

#include "combat/AirDefence.h"
#include "combat/Detection.h"
#include "combat/ImpactList.h"
#include "combat/Seekers.h"
#include "combat/SensorState.h"
#include "combat/WeaponDelivery.h"
#include "combat/WeaponMounts.h"
#include "sim/EventQueue.h"
#include "sim/ListWalk.h"
#include "sim/Movement.h"
#include "sim/MovementOrders.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

// Holds the torpedo just for the length of its CheckTorpHit call and is null otherwise.
Unit* MytempUnitPtr = nullptr;

namespace {

bool IsAircraft(const Unit* u) { return u && (u->Type == 'A' || u->Type == 'H'); }

int32_t WrapDegrees(int32_t d) {
  while (d < 0) d += 360;
  while (d >= 360) d -= 360;
  return d;
}

}  // namespace

// Chooses how a weapon searches: 6 and 7 circle left or right, 8 and 9 zigzag, 4 runs straight on
// until SeekerDelay is over. Class, Launcher and Target are read, so they have to be up to date
// first.
void Set_Search_Pattern(Unit* w) {
  if (!w || !w->Missile) return;
  MissileRec* r = w->Missile;
  const uint16_t cls = w->Class & 0xF000;
  const uint8_t* rec = annex_record(w->Class);
  if (cls == kMissileClass) {
    // A missile whose record has 0 here keeps the pattern it had.
    if (rec && rec[20] != 0) {
      r->Expanding = 1;
      r->Pattern = short_rand(100) >= 50 ? 8 : 9;
    }
  } else if (cls == kAswClass) {
    r->Expanding = 1;
    r->Pattern = AbsL(Random()) % 100 >= 50 ? 6 : 7;
  } else if (cls == kTorpClass) {
    const Unit* t = r->Target;
    // A target held with contact bit 2 is worth running at first; Update_Search_Leg calls this
    // again when the run is over.
    if (t && (t->Contact & 2)) {
      r->Pattern = 4;
    } else if (IsAircraft(r->Launcher)) {
      r->Expanding = 1;
      r->Pattern = short_rand(100) >= 50 ? 6 : 7;
    } else {
      r->Pattern = short_rand(100) >= 50 ? 8 : 9;
    }
  }
  // The first leg is 15 s and the leg count starts over, so expanding patterns begin small again.
  r->LegTimer = 15;
  r->Legs = 0;
}

void Update_Search_Leg(Unit* w, int32_t step) {
  if (!w || !w->Missile) return;
  MissileRec* r = w->Missile;
  // Pattern 0 means the weapon is steered elsewhere; its SeekerDelay is not touched here either,
  // so it is not counted twice.
  if (r->Pattern == 0) return;
  int32_t leg = int32_t{r->LegTimer} - step;
  r->SeekerDelay -= step;
  if (leg >= 1) {
    r->LegTimer = static_cast<uint16_t>(leg);
    return;
  }
  const bool torpedo = w->Type == 'T';
  const uint8_t* rec = annex_record(w->Class);
  int32_t course = w->Course;
  // Leg length of circles and ladders: 30 s, growing by 5 s a leg when expanding.
  auto nextLeg = [&]() {
    if (r->Expanding) {
      // Legs of 30, 35, 40 s and so on; the count stops at 128, which holds the leg at 670 s.
      leg = 30 + 5 * r->Legs;
      if (r->Legs < 128) ++r->Legs;
    } else {
      leg = 30;
    }
  };
  switch (r->Pattern) {
    case 4:
      // The straight run is over and a real search is chosen, except for 'X' torpedoes, which go
      // on straight in 15 s legs.
      if (r->SeekerDelay < 1) {
        const bool straight = torpedo && rec && (rec[17] == 'X' || rec[17] == 'x');
        if (!straight) {
          Set_Search_Pattern(w);
          return;
        }
      }
      leg = 15;
      break;
    case 6:
    case 7:
      nextLeg();
      // Turning 60 degrees the same way each leg closes a circle after six legs; with growing legs
      // it winds outward.
      course += r->Pattern == 6 ? -60 : 60;
      break;
    case 8:
    case 9: {
      const bool eight = r->Pattern == 8;
      // The first turn is half as wide, so the legs lie evenly about the old course. From course 0
      // pattern 8 goes to 315, then 9 to 45, then 8 back to 315.
      if (r->Legs == 0) course += eight ? 45 : -45;
      leg = 30;
      if (r->Expanding) leg = 30 + 5 * r->Legs;
      if (r->Legs < 128) ++r->Legs;
      course += eight ? -90 : 90;
      r->Pattern = eight ? 9 : 8;
      break;
    }
    default:
      leg = 15;
      break;
  }
  r->LegTimer = static_cast<uint16_t>(leg < 0 ? 0 : leg);
  course = WrapDegrees(course);
  w->Course = static_cast<int16_t>(course);
  if (w->Group) {
    w->Group->Course = static_cast<int16_t>(course);
    if (r->Pattern == 8 || r->Pattern == 9) w->Group->CourseSliver = DegSliver(static_cast<int16_t>(course));
  }
  // A searching torpedo changes between bands 3 and 4 with every leg, so it covers both depths.
  if (torpedo && r->Pattern != 4) w->Band = w->Band <= 3 ? 4 : 3;
}


// --- The phase ------------------------------------------------------------------------------------

namespace {

bool IsBase(char t) { return t == 'a' || t == 'b' || t == 'c' || t == 'p'; }
bool IsSurface(char t) { return t == 'S' || t == 'C' || t == 'U' || IsBase(t); }
bool Emits(const Unit* u) { return u && (u->Signature & 16); }

// What one pass did that the mini report must show in full.
struct PassState {
  int32_t step = 1;
  bool changed = false;  // a weapon was freed or converted, or a torpedo started homing
  bool stop = false;     // a dialog was shown and the game changed meanwhile
};

void SetWeaponSpeed(Unit* w, int32_t kts) {
  w->Speed = w->MaxSpeed = static_cast<int16_t>(kts);
  w->SpeedDU = kts * kDuPerNm;
  if (Group* g = w->Group) {
    g->Speed = static_cast<uint16_t>(kts);
    g->MaxSpeed = static_cast<int16_t>(kts);
    g->SpeedDU = w->SpeedDU;
  }
}

// Seconds for the weapon to run a distance in DU at its speed; a weapon without speed never gets there.
int32_t RunSeconds(int32_t du, const Unit* w) {
  // A large figure instead of a division by 0; callers compare it with the step and see the weapon
  // as far away.
  if (w->SpeedDU <= 0) return 32767;
  // SpeedDU is distance per hour, hence the 3600: 1 nm at 40 kts takes 90 s.
  return static_cast<int32_t>(int64_t{du} * 3600 / w->SpeedDU);
}

void Free(Unit* w, PassState& ps) {
  // Weapons aimed at this one are dealt with while it still exists, before it is freed.
  free_TargetedMissiles(w, nullptr);
  free_Unit(w);
  ps.changed = true;
}

// Steers the weapon onto the intercept of the target (or the direct bearing); seconds to go.
int32_t SteerTorpedo(Unit* w, Unit* t) {
  int32_t secs = 0;
  int32_t c = InterceptAngle(w->Lat, w->Lon, t->Lat, t->Lon, w->SpeedDU, t->SpeedDU, DegSliver(t->Course), &secs);
  if (c == -1) {
    int32_t du = 0;
    FindRangeBearing(w->Lat, w->Lon, t->Lat, t->Lon, &du, &c);
    secs = RunSeconds(du, w);
  }
  SetWeaponCourse(w, c);
  return secs;
}

// A torpedo of two speeds not at its higher one switches up when what is left of its run at the
// higher speed still outlasts the intercept at that speed.
void TorpedoSpeedUp(Unit* w, Unit* t, const uint8_t* F) {
  const int32_t k1 = F[13], k2 = F[14];
  // A torpedo with a single speed has nothing to switch to.
  if (k1 == 0 || k2 == 0) return;
  const bool firstFaster = k1 > k2;
  const int32_t hi = firstFaster ? k1 : k2, lo = firstFaster ? k2 : k1;
  const int32_t runHi = annex_u16(F, firstFaster ? 6 : 8), runLo = annex_u16(F, firstFaster ? 8 : 6);
  if (w->Speed >= hi || runLo == 0) return;
  const int64_t left = int64_t{w->Missile->Expiry} - GameTime;
  // The share of the slow run still left, carried over to the fast one. With 30 kts for 200
  // tenths, 50 kts for 100 tenths and 1200 s left, half the run remains, which is 360 s at high
  // speed.
  const int64_t atHigh = left * runHi * lo / (int64_t{runLo} * hi);
  int32_t secs = 0;
  if (InterceptAngle(w->Lat, w->Lon, t->Lat, t->Lon, hi * kDuPerNm, t->SpeedDU, DegSliver(t->Course), &secs) == -1)
    return;
  if (atHigh > secs) {
    SetWeaponSpeed(w, hi);
    // The old expiry was reckoned for the slow run and would let the torpedo go too far at the new
    // speed.
    w->Missile->Expiry = static_cast<int32_t>(GameTime + atHigh + 2);
  }
}

void StartHoming(MissileRec* r, Unit* t, PassState& ps) {
  r->Target = t;
  r->Seeker = 2;
  // Pattern 0 stops the search legs. LegTimer is free for another use then, the 30 s between
  // changes of band while homing.
  r->Pattern = 0;
  r->LegTimer = 30;
  ps.changed = true;
}

// Returns true when the torpedo hits this pass.
bool TorpedoStep(Unit* w, const uint8_t* F, PassState& ps) {
  // States: 1 guided from the launcher, 2 homing, 4 waiting for a target to come within its
  // seeker, 5 searching.
  MissileRec* r = w->Missile;
  Unit* t = r->Target;
  const int32_t s = ps.step;
  switch (r->Seeker) {
    case 1: {
      if (!r->Launcher) {  // the guidance wire is cut
        Set_Search_Pattern(w);
        r->Seeker = 5;
      } else if (!t || !(t->Contact & 2)) {
        if (t && (t->Contact & 4) && r->SeekerDelay >= 120) {
          r->SeekerDelay -= s;
          StartHoming(r, t, ps);
        } else if (Unit* f = FindMissileTarget(w)) {
          // The launcher no longer holds the target, but the torpedo's own seeker has found one.
          StartHoming(r, f, ps);
        } else {
          r->SeekerDelay -= s;
          if (r->SeekerDelay < 1) {
            Set_Search_Pattern(w);
            r->Seeker = 5;
          }
        }
      } else {
        // While the target is held the course is worked out anew each pass, so a turn of the
        // target is followed. With less than 30 s to go the torpedo homes by itself.
        r->SeekerDelay = SteerTorpedo(w, t);
        TorpedoSpeedUp(w, t, F);
        if (r->SeekerDelay < 30) {
          r->Seeker = 2;
          r->LegTimer = 30;
        }
      }
      return false;
    }
    case 2: {
      // The target is gone; the torpedo goes back to searching instead of running on.
      if (!t) {
        Set_Search_Pattern(w);
        r->Seeker = 5;
        return false;
      }
      w->Signature |= 0x500;
      const int32_t secs = SteerTorpedo(w, t);
      r->SeekerDelay = secs;
      // Read before Contact is overwritten below, so that the alarm is raised just once.
      const bool wasHeld = w->Contact != 0;
      w->Known = 0x77;
      w->Methods = 0xA00;
      w->Contact = 2;
      if (w->Group) w->Group->Known = 2;
      // These two bits are the ones in the 0xA00 set as Methods: the target notices the torpedo
      // only if it has one of those searches.
      if (!wasHeld && (t->SearchFlags & (0x200 | 0x800))) {
        w->Seen = 1;
        // Distance to go in nm: 180 s at 40 kts is 2.
        SearchRange = static_cast<uint16_t>(int64_t{secs} * w->Speed / 3600);
        int32_t back = w->Course + 180;
        if (back > 360) back -= 360;
        SearchBearing = static_cast<uint16_t>(back);
        Method = w->Methods;
        DataKnown = w->Known;
        AddNewContact(nullptr, w);
      }
      const int32_t leg = int32_t{r->LegTimer} - s;
      // Every 30 s the torpedo moves one band toward the target's, climbing no higher than 5.
      if (leg < 1) {
        r->LegTimer = 30;
        if (t->Band < w->Band)
          --w->Band;
        else if (t->Band > w->Band && w->Band < 5)
          ++w->Band;
      } else {
        r->LegTimer = static_cast<uint16_t>(leg);
      }
      SetWeaponSpeed(w, F[13] > F[14] ? F[13] : F[14]);
      if (secs > s) return false;
      // On arrival it hits if the bands are equal, or if it is in band 4 or higher and the target
      // in 6 or higher. Band 4 against 6 hits, band 3 against 5 does not and the torpedo stays in
      // pursuit.
      return !(t->Band != w->Band && (w->Band < 4 || t->Band < 6));
    }
    case 4:
      if (Unit* f = FindMissileTarget(w)) {
        r->Target = f;
        // This state does not steer; finding a target in band 5 or higher counts as the hit.
        return f->Band >= 5;
      }
      return false;
    case 5:
      if (Unit* f = FindMissileTarget(w)) StartHoming(r, f, ps);
      return false;
    default:
      return false;
  }
}

void TorpedoStepAndHit(Unit* w, PassState& ps) {
  MissileRec* r = w->Missile;
  const uint8_t* F = annex_record(w->Class);
  if (!r || !F || annex_kind(w->Class) != kTorpAnnex) return;
  Update_Search_Leg(w, ps.step);
  // The run is over, or the torpedo is in a band below the minimum in its record.
  if (r->Expiry <= GameTime || F[16] > w->Band) {
    Free(w, ps);
  } else if (TorpedoStep(w, F, ps)) {
    // The heading and the pointer are set before the hit is worked out. The torpedo is used up
    // either way, but CheckTorpHit may have freed it already.
    MissileHeading = w->Course;
    MytempUnitPtr = w;
    CheckTorpHit(w);
    MytempUnitPtr = nullptr;
    if (IsValidPtr(w)) Free(w, ps);
  }
}

// The launcher's side switches its radars on for the missiles it guides.
void LauncherRadarsOn(Unit* L, uint8_t mode, uint32_t time) {
  uint8_t* p = static_cast<uint8_t*>(NewPtr(4));
  if (!p) return;
  p[0] = 0;
  p[1] = kSensorOn;
  p[2] = kSensorOn;
  p[3] = kSensorUnchanged;
  // The group's intermittent sensor events are cleared before the new order is queued.
  ClearIntermittentEvents(L->Group, nullptr, 1, 1, 0, 0x0F);
  PostSeavaneEvent(L->Group, static_cast<int8_t>(kWholeGroup), kEvSensorSet, p, mode, time);
}

// A torpedo payload turns the weapon into that torpedo, searching where it fell.
void BecomeTorpedo(Unit* w, uint16_t torpedo) {
  MissileRec* r = w->Missile;
  const uint8_t* F = annex_record(torpedo);
  w->Type = 'T';
  // The weapon changes type in place, keeping its record and number, and the list code is told so.
  NoteRecordListChange();
  w->Font = 6;
  if (Group* g = w->Group) {
    g->Type = 'T';
    g->ShownType = 'T';
    g->Font = 6;
  }
  r->Seeker = 5;
  r->AimLat = r->AimLon = 0;
  w->Class = torpedo;
  // The band the target was in at launch, not where it is now.
  w->Band = r->TargetBand;
  const bool firstFaster = F[13] > F[14];
  const int32_t kts = firstFaster ? F[13] : F[14];
  const int32_t run = annex_u16(F, firstFaster ? 6 : 8);
  SetWeaponSpeed(w, kts);
  // Eight times the run time plus 15 s: 60 tenths at 45 kts is 480 s, so it expires after 3855 s.
  if (kts) r->Expiry = static_cast<int32_t>(GameTime + 15 + 8 * (int64_t{run} * 360 / kts));
  w->Noise = w->BaseNoise = 48;
  w->AirState = 0;
}

enum class Payload { Torpedo, Burst, Nothing };

// An ASW weapon releases what it carries.
Payload ReleasePayload(Unit* w, PassState& ps) {
  // The word names either a torpedo or a nuclear warhead. After Torpedo the weapon lives on in its
  // new form, after Burst it is gone, and after Nothing it is still there for the caller to deal
  // with.
  const uint8_t* E = annex_record(w->Class);
  const uint16_t word = E ? annex_u16(E, 2) : 0;
  if (annex_kind(word) == kTorpAnnex && annex_record(word)) {
    BecomeTorpedo(w, word);
    ps.changed = true;
    return Payload::Torpedo;
  }
  if (is_nuclear_damage(word)) {
    HandleNuke(w, w, word);
    if (IsValidPtr(w)) Free(w, ps);
    return Payload::Burst;
  }
  return Payload::Nothing;
}

// The seeker of a missile reaching its aim point comes on. False when the weapon is gone.
bool SeekerOn(Unit* w, uint8_t g, const uint8_t* D, PassState& ps) {
  // Guidance bits are tried in a fixed order, so a weapon with several gets the first match. One
  // with none of them but a nuclear warhead bursts here at the aim point.
  MissileRec* r = w->Missile;
  Unit* t = r->Target;
  if (g & 2) {
    r->Seeker = 2;
    if (g & 32) w->Signature |= 16;
  } else if ((g & 32) && (g & 4)) {
    r->Seeker = 36;
  } else if (g & 4) {
    r->Seeker = 4;
  } else if (g & 128) {
    // Starts at the limit itself, so a missing target counts as out of range and the weapon has to
    // search.
    int32_t du = 31054;
    if (t) {
      int32_t b = 0;
      FindRangeBearing(w->Lat, w->Lon, t->Lat, t->Lon, &du, &b);
    }
    r->Seeker = du >= 31054 ? 2 : 160;
  } else if (g & 8) {
    r->Seeker = 10;
  } else if (is_nuclear_damage(annex_u16(D, 2))) {
    HandleNuke(w, w, annex_u16(D, 2));
    if (IsValidPtr(w)) Free(w, ps);
    return false;
  } else {
    r->Seeker = 2;
  }
  // A searching weapon looks for a target at once instead of losing a pass.
  if (r->Seeker == 2 || !t) {
    if (Unit* f = FindMissileTarget(w)) {
      if (!IsValidPtr(w)) return false;
      r->Target = f;
      r->Seeker = (g & 32) ? 32 : (g & 8) ? 8 : 16;
      ps.changed = true;
    }
  }
  return IsValidPtr(w);
}

// The weapon reaches its target. Returns true when the weapon is to be freed.
bool MissileHit(Unit* w, uint8_t g, bool missile, PassState& ps) {
  MissileRec* r = w->Missile;
  Unit* t = r->Target;
  Unit* L = r->Launcher;
  // Such a missile depends on its launcher up to the end: if the launcher is gone or cannot see
  // the target, the weapon is spent without effect. With a sight of 20 nm and the 12 nm extra, a
  // target at 35 nm is lost.
  if (missile && !(g & (2 | 32)) && (g & (4 | 128))) {
    if (!L) return true;
    int32_t du = 0, b = 0;
    FindRangeBearing(L->Lat, L->Lon, t->Lat, t->Lon, &du, &b);
    const int32_t sight = LosRange(L->Band, t->Band) + ((g & (16 | 128)) ? 12 : 0);
    if (sight < DU_NM(du)) return true;  // lost without effect
  }
  if (t->Type == 'A' || t->Type == 'H') {
    CheckAirMissileHits(w);
  } else if (IsSurface(t->Type)) {
    MissileNum = 0;
    const int16_t stopped = PointDefense(w, w->Course);
    // Held at 0 because Salvo is an unsigned byte: 4 missiles with 3 stopped leave 1, with 6
    // stopped leave 0.
    r->Salvo = static_cast<uint8_t>(stopped >= r->Salvo ? 0 : r->Salvo - stopped);
    if (missile) {
      MissileHeading = w->Course;
      CheckMissileHits(w);
    } else if (ReleasePayload(w, ps) != Payload::Nothing) {
      // A released torpedo lives on in this unit and a burst has already freed it, so the caller
      // must not free it in either case.
      return false;
    }
  } else if (t->Type == 'M') {
    CheckSAMHit(w);
  }
  return IsValidPtr(w);
}

void MissileStep(Unit* w, bool& askedYes, PassState& ps) {
  MissileRec* r = w->Missile;
  const uint8_t* D = annex_record(w->Class);
  const bool missile = annex_kind(w->Class) == kMissileAnnex;
  // Weapons other than missiles fly as if they had just guidance bit 1, straight to their aim
  // point.
  const uint8_t g = missile && D ? D[18] : 1;
  const int32_t s = ps.step;
  Unit* t = r->Target;
  Unit* L = r->Launcher;

  // 1. Flight time spent.
  if (int64_t{r->Expiry} + s <= GameTime) {
    Free(w, ps);
    return;
  }

  // 2. By state.
  bool steer = false;
  // Set when the weapon flies to its stored aim point and not to the target itself.
  bool toAim = false;
  switch (r->Seeker) {
    case 1:
      toAim = true;
      steer = t != nullptr;
      if (t && IsBase(t->Type)) {
        r->AimLat = t->Lat;
        r->AimLon = t->Lon;
      }
      if (r->SeekerDelay > 0) r->SeekerDelay -= s;
      // In the last 30 s the seeker state changes to searching, which takes effect on the next
      // pass.
      if (r->SeekerDelay < 31) {
        r->SeekerDelay = 0;
        r->Seeker = 2;
      }
      if (L && Emits(L) && (g & 32) && (g & 4) &&
          ((t && (t->Contact & 2)) || L->Type == 'A' || L->Type == 'H'))
        r->Seeker = 36;
      break;
    case 2:
    case 10:
      if (!t) t = FindMissileTarget(w);
      // The search itself may have led to the weapon being freed.
      if (!IsValidPtr(w)) return;
      if (t) {
        r->Target = t;
        steer = true;
        r->Seeker = (g & 32) ? 32 : (g & 16) ? 16 : (g & 128) ? 160 : (g & 8) ? 8 : 16;
        ps.changed = true;
      } else {
        Update_Search_Leg(w, s);
      }
      break;
    case 4:
    case 36:
    case 64:
    case 128: {
      bool lost = false;
      if (t) {
        // A launcher's guidance fails when its side knows too little of the target; a launching
        // aircraft is exempt.
        if ((t->Known & 7) == 0 && !(L && (L->Type == 'A' || L->Type == 'H'))) {
          lost = true;
        } else if (L && (!(r->Seeker & 32) || Emits(L))) {
          steer = true;
        } else if (L && (r->Seeker & 32)) {
          if (!L->Group || L->Group->Side != FriendlySide) {
            // The other side switches its radars on without being asked, 5 s later, and the
            // missile goes on being steered meanwhile.
            LauncherRadarsOn(L, kEventCountdown, 5);
            steer = true;
          } else if (askedYes) {
            steer = true;
          } else {
            const int16_t yes = Staff(FriendlySide, 0x602, 0, "Turn on radar for your missile guidance?", L);
            CleanUpAfterStaff();
            // The dialog may have let the game end or start over, so the whole pass stops before
            // any old pointer is used again.
            if (EventBreakFlag || StartOverAgain) {
              ps.stop = true;
              return;
            }
            if (!IsValidPtr(w) || !IsValidPtr(L)) return;
            if (yes) {
              askedYes = true;
              LauncherRadarsOn(L, kEventNow, 0);
              steer = true;
            }
          }
        }
      }
      if (lost || !steer) {
        // Without bit 1 the missile cannot fly on alone, so it is lost once its launcher is gone.
        // In the other cases it falls back to state 1 and flies on toward its aim point.
        if (!(g & 1) && !L) {
          if (w->Group && w->Group->Side == FriendlySide) {
            char text[96];
            std::snprintf(text, sizeof text, "Lost Radar Illumination, Missile %s self destructed!", w->Name);
            MessageLine(text, 1);
            SeamBeep();
          }
          Free(w, ps);
          return;
        }
        r->Seeker = 1;
        steer = t != nullptr;
        ps.changed = true;
      }
      break;
    }
    case 8:
      // The weapon homes on emissions; when the target falls silent, its position at that moment
      // becomes the aim point.
      if (t && !(t->Signature & 16)) {
        r->Seeker = 1;
        r->AimLat = t->Lat;
        r->AimLon = t->Lon;
        toAim = true;
      }
      steer = t != nullptr;
      break;
    default:
      steer = t != nullptr;
      break;
  }
  if (!steer || !t) return;

  // 3. Steering.
  if (t->Type == 'A' || t->Type == 'H') w->Band = t->Band;
  // An aim point of 0/0 means there is none, and the target is steered at instead. A fixed point
  // is given speed 0, so no lead is calculated.
  const bool fixed = toAim && (r->AimLat || r->AimLon);
  const int32_t pLat = fixed ? r->AimLat : t->Lat, pLon = fixed ? r->AimLon : t->Lon;
  int32_t secs = 0;
  int32_t c = InterceptAngle(w->Lat, w->Lon, pLat, pLon, w->SpeedDU, fixed ? 0 : t->SpeedDU,
                             fixed ? 0 : DegSliver(t->Course), &secs);
  const MissileRec* rt = t->Type == 'M' ? t->Missile : nullptr;
  if (c == -1) {
    if (t->Type == 'M') {  // it cannot catch it
      Free(w, ps);
      return;
    }
    int32_t du = 0;
    FindRangeBearing(w->Lat, w->Lon, pLat, pLon, &du, &c);
    // A weapon without speed gets 60 s, which exceeds the longest step, so it does not count as
    // arriving.
    secs = w->SpeedDU > 0 ? RunSeconds(du, w) : 60;
  } else {
    // The hunted missile would reach its own target before this one reaches it. States 1, 2 and 64
    // are left out, since their delay does not tell the time to a hit.
    if (rt && !(rt->Seeker & (1 | 2 | 64)) && rt->SeekerDelay - secs < s) {  // it arrives first
      Free(w, ps);
      return;
    }
    if (w->SpeedDU <= 0) secs = 60;
    // About 30 s out the weapon goes over to its own seeker: setting 1 s puts it within the step,
    // so the arrival branch below runs in this same pass.
    if (r->Seeker == 64 && secs <= s + 30) {
      r->Seeker = 1;
      secs = 1;
    }
  }
  r->SeekerDelay = secs;

  // 4. On its way.
  const bool catchesNow = rt && rt->SeekerDelay < 2 * s && rt->SeekerDelay >= secs;
  if (secs > s && !catchesNow) {
    SetWeaponCourse(w, c);
    return;
  }

  // 5. Arrival at the aim point.
  if (r->Seeker & 1) {
    if (!IsBase(t->Type)) {
      if (!missile) {
        if (annex_kind(w->Class) == kAswAnnex) ReleasePayload(w, ps);
      } else {
        SeekerOn(w, g, D, ps);
      }
      return;
    }
  }

  // 6. The hit.
  if (MissileHit(w, g, missile, ps) && IsValidPtr(w)) Free(w, ps);
}

// Every weapon of a weapon group, one step each. A group whose ASW weapon became a torpedo may
// hold both kinds for a while.
void WeaponGroup(Group* g, PassState& ps) {
  if (g->Type == 'M') {
    SetGroupKts(g, g->MaxSpeed);
    ResetGroupCenter(g);
  }
  bool askedYes = false;
  ListWalk<Unit> walk;
  for (Unit* w = g->Units; w;) {
    walk.Visit(w);
    Unit* next = w->GroupNext;
    if (w->Missile && w->Type == 'T')
      TorpedoStepAndHit(w, ps);
    else if (w->Missile && w->Type == 'M')
      MissileStep(w, askedYes, ps);
    // The last weapon of the group may have taken the group with it.
    if (ps.stop || !IsValidPtr(g)) return;
    // Goes on with the next weapon only if it still belongs to this group, since hits can free
    // others or move them.
    w = walk.Resume(next, g->Units, [g](Unit* n) { return n->Group == g; }, [](Unit* n) { return n->GroupNext; });
  }
}

}  // namespace

void eff100() {
  PassState ps;
  // Held between 1 and 30 s, so a high time factor does not let weapons jump over their timers.
  ps.step = TimeFactor < 30 ? TimeFactor : 30;
  if (ps.step < 1) ps.step = 1;
  // Hits free other weapon groups as well as this one: the next group is checked again after
  // each, and when it is gone the walk goes on with the first group not yet visited.
  ListWalk<Group> walk;
  for (Group* g = Bhead.FirstGroup; g;) {
    walk.Visit(g);
    Group* next = g->Next;
    if (g->Type == 'T' || g->Type == 'M') WeaponGroup(g, ps);
    if (ps.stop) break;
    g = walk.Resume(next, Bhead.FirstGroup, [](Group*) { return true; }, [](Group* n) { return n->Next; });
  }
  // The full report is rebuilt when weapons were lost, converted or began homing; otherwise just
  // the figures of an active weapon group are refreshed.
  if (ps.changed)
    new_mini_report(nullptr);
  else if (ActGroupPtr && (ActGroupPtr->Type == 'M' || ActGroupPtr->Type == 'T'))
    UpdateActive_mini_report(ActGroupPtr, -1);
}
