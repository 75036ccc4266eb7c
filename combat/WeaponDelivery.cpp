/*
 * Turns an attack into its result, either a weapon unit that flies on by itself or damage rolled
 * on the spot. LaunchMissile builds the flying kind: NewMissile makes the unit, then aim, seeker,
 * course, speed and expiry are filled in for the flight code to use. AirToShip and FireASWWeapon
 * roll each round and apply damage, pass nuclear warheads to HandleNuke, and hand the ASW kind 'S'
 * to LaunchMissile. BOsLat/BOsLon carry the aim point between GetBOranges, CalcBOAttackPos and
 * LaunchMissile, so they must be right before a launch starts. Units can be freed by damage, which
 * is why pointers are checked again after such calls.
 */
#include "combat/WeaponDelivery.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "combat/AirDefence.h"
#include "combat/AttackPlanning.h"
#include "combat/Detection.h"
#include "combat/HitDamage.h"
#include "combat/ImpactList.h"
#include "combat/SensorState.h"
#include "combat/Sinking.h"
#include "combat/WeaponFlight.h"
#include "combat/WeaponMounts.h"
#include "combat/WeaponReach.h"
#include "sim/EventHandlers.h"
#include "sim/EventQueue.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

// LaunchMissile reads these when it picks an aim and does not reset them, so a launch that should
// have no given aim point needs both at 0 beforehand.
int32_t BOsLat = 0;
int32_t BOsLon = 0;
// Copied into the weapon's record at launch; set it before LaunchMissile is called.
uint8_t is_crossing = 0;

namespace {

bool IsShipLike(char t) { return t == 'S' || t == 'C' || t == 'U'; }
bool IsAirTarget(char t) { return t == 'A' || t == 'H' || t == 'M'; }
bool IsAircraft(char t) { return t == 'A' || t == 'H'; }
// Case matters in type letters: lower-case 'a' and 'c' are bases, while upper-case 'A' is an
// aircraft and 'C' counts as ship-like.
bool IsBase(char t) { return t == 'a' || t == 'b' || t == 'c' || t == 'p'; }
bool IsPlayers(const Unit* u) { return u && u->Group && u->Group->Side == FriendlySide; }

// Gives 0 to n - 1; n must not be 0. Draw(100) < p therefore succeeds p times in 100, fails for p
// of 0 or less and succeeds for p of 100 or more.
int32_t Draw(int32_t n) { return AbsL(Random()) % n; }

// Range in tenths of nm and bearing in slivers from a unit to a point.
void Toward(const Unit* from, int32_t lat, int32_t lon, int32_t* tenths, int32_t* bearing) {
  int32_t du = 0;
  FindRangeBearing(from->Lat, from->Lon, lat, lon, &du, bearing);
  *tenths = DU_NM10(du);
}

// seconds of flight over tenths of nm at kts (kts not 0).
int32_t FlightSeconds(int64_t tenths, int32_t kts) { return static_cast<int32_t>(tenths * 360 / kts); }

// The product is formed in 64 bits, so a long range does not overflow before the division by 10.
int32_t DuFromTenths(int64_t tenths) { return static_cast<int32_t>(tenths * kDuPerNm / 10); }

// The launch contact's and the missile-avoidance payload's reciprocal course, degrees.
int32_t Reciprocal(int32_t degrees) {
  // 200 gives 380 and so 20, but 180 gives 360, not 0. A caller that needs 0 to 359 has to reduce
  // the result itself, as BlindTorpedoAim does.
  int32_t r = degrees + 180;
  if (r > 360) r -= 360;
  return r;
}

// The counter-fire aim at a target nobody holds: down the reciprocal of the course of the
// torpedo it fired at the launcher's side, or at its estimated position. False when neither exists.
bool BlindTorpedoAim(const Unit* launcher, const Unit* target, int32_t run, int32_t* course, int32_t* tenths) {
  // The first running torpedo in list order whose launcher is the target decides. Its reversed
  // course points back to where it came from; the distance is unknown, so the full run is
  // returned.
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (g->Type != 'T') continue;
    for (Unit* u = g->Units; u; u = u->GroupNext)
      if (u->Missile && u->Missile->Launcher == target) {
        *course = DegSliver(static_cast<int16_t>(Reciprocal(u->Course) % 360));
        *tenths = run;
        return true;
      }
  }
  // An estimated position of 0/0 means there is none; one coordinate other than 0 is enough to use
  // it.
  if (target->EstLat || target->EstLon) {
    Toward(launcher, target->EstLat, target->EstLon, tenths, course);
    return true;
  }
  return false;
}

// The seeker of a short shot, on from launch.
uint8_t ShortShotSeeker(Unit* w, uint8_t guidance) {
  // The bits are tried in order of preference. 0x20 with 0x04 gives 0x24, a state in which the
  // flight code looks at the launcher's emissions; without 0x04 the weapon emits for itself, so
  // the emitting bit goes into its own Signature.
  if (guidance & 0x20) {
    if (guidance & 0x04) return 0x24;
    w->Signature |= 0x10;
    return 0x20;
  }
  if (guidance & 0x10) return 0x10;
  if (guidance & 0x08) return 0x08;
  // The fallback keeps the seeker from staying 0, which would send a short shot through
  // TargetSeeker in step 6 of LaunchMissile.
  return 0x10;
}

// The seeker of a missile that no aim rule gave one (0: none).
uint8_t TargetSeeker(uint8_t guidance) {
  // Earlier tests win: guidance 0x44 gives 0x40, and 0x04 gives 0x24 only when 0x20 is set as
  // well.
  if (guidance & 0x40) return 0x40;
  if (guidance & 0x04) return guidance & 0x20 ? 0x24 : 0x04;
  if (guidance & 0x80) return 0x80;
  if (guidance & (0x08 | 0x10)) return 0x08;
  return 0;
}

// The launch seen by the other side: the weapon is known to it at once.
void LaunchContact(Unit* w, const Unit* launcher, int32_t tenths) {
  // Nothing is given away unless the launcher itself is held through one of the methods in 0x11;
  // the weapon then inherits just those methods.
  if (launcher->Contact == 0 || (launcher->Methods & 0x11) == 0) return;
  w->Seen = 1;
  w->Methods = launcher->Methods & 0x11;
  w->Known = 0x77;
  // A contact other than 0 is also what makes LaunchMissile call MissileAvoidance later on.
  w->Contact = 2;
  if (w->Group) w->Group->Known = 2;
  // AddNewContact gets no range, bearing or method as arguments, so these globals have to be
  // filled first. The range goes from tenths to whole nm; the bearing is the weapon's course
  // reversed, so the course must already be set.
  SearchRange = static_cast<uint16_t>(tenths / 10);
  SearchBearing = static_cast<uint16_t>(Reciprocal(w->Course));
  Method = w->Methods;
  DataKnown = w->Known;
  AddNewContact(nullptr, w);
}

void LaunchAnimation(Unit* launcher, Unit* w, const MntRec* mount, uint16_t rounds) {
  if (!IsShipLike(launcher->Type)) return;
  // State 16 marks an anti-air missile not fired from an aircraft; showing those is an option of
  // its own.
  if (w->AirState == 16 && !AnimationFlags[1]) return;
  const uint8_t* mrec = mount ? annex_record(mount->Mount) : nullptr;
  const int16_t place = mrec ? static_cast<int16_t>(mrec[12] & 3) : 0;
  // At most 28 launch marks are added, however many rounds were fired.
  const int n = rounds < 28 ? rounds : 28;
  // The count starts at 0 before the marks are added and is then passed to ShowShipAnim together
  // with MissileImpact.
  MissileNum = 0;
  for (int i = 0; i < n; ++i) AddImpact(place, kImpactLaunch);
  ShowShipAnim(launcher, MissileImpact, w->Course, MissileType, MissileNum);
}

void PlayerMessage(const Unit* launcher, const Unit* target) {
  char text[160];
  std::snprintf(text, sizeof text, "Sir, the %s is firing %s at %s!", launcher->Name,
                IsAircraft(launcher->Type) ? "AAMs" : "SAMs", target->Type == 'M' ? "incoming missiles" : "aircraft");
  MessageLine(text, 1);
}

// Moves a sinking unit's queued sinking event to the front: due now, right behind the head.
void HastenSinking(Unit* u) {
  // Walking by the address of the link lets the event be cut out of the queue without keeping its
  // predecessor.
  SeavaneEvent** link = &SeavaneEventHead;
  while (*link) {
    SeavaneEvent* e = *link;
    // The sinking event belongs to the group the sinking unit was split into.
    if (SeavaneEventType(e) == kEvSinkingShip && e->Group == u->Group) break;
    link = &e->Next;
  }
  SeavaneEvent* e = *link;
  if (!e) return;
  NoteSeavaneQueueChange();
  e->Time = GameTime;
  // An event already at the head only needed its time changed.
  if (e == SeavaneEventHead) return;
  *link = e->Next;
  // The event has been unlinked by now, so this also works when it was second: the head's Next is
  // then already its successor.
  e->Next = SeavaneEventHead->Next;
  SeavaneEventHead->Next = e;
}

void GrantRelease(uint8_t* flag, uint8_t side) {
  // The flag is set once per side and never cleared here, so later bursts bring no second message.
  // The player sees it only when the release is for their own side.
  if (*flag) return;
  *flag = 1;
  if (FriendlySide != side) return;
  Staff(FriendlySide, 4, 0, "The other side used them first, but now WE have Nuclear Release!!", nullptr);
  CleanUpAfterStaff();
}

}  // namespace

void SetWeaponCourse(Unit* w, int32_t courseSliver) {
  // The unit keeps whole degrees from 0 to 359, the modulo turning 360 into 0; the group also
  // keeps the finer sliver value.
  const int16_t degrees = static_cast<int16_t>(SliverDeg(courseSliver) % 360);
  w->Course = degrees;
  if (w->Group) {
    w->Group->Course = degrees;
    w->Group->CourseSliver = courseSliver;
  }
}

void create_temp_BO_victim(Group** group, Unit** unit) {
  Group* g = alloc_Group();
  Unit* u = alloc_Unit();
  u->Seen = 1;
  u->Class = kNoAnnex;
  // Contact 2 without bit 4 keeps a missile off the uncertainty-region branch of LaunchMissile, so
  // it is aimed at this unit's own position.
  u->Contact = 2;
  u->Known = 0xF7;
  u->Band = 8;
  u->Type = 'S';
  std::snprintf(u->Name, sizeof u->Name, "Activation Pnt");
  g->Side = EnemySide;
  g->Known = 2;
  g->Type = 'S';
  g->Id[0] = g->Id[1] = '?';
  g->ShownType = 'S';
  g->IdEnd = 0;
  g->Units = u;
  u->Group = g;
  *group = g;
  *unit = u;
}

// Puts a weapon unit at the launcher's position, in the given group or a new one, and returns null
// with nothing left behind when no id or no place in the group can be had.
Unit* NewMissile(Group* group, Unit* launcher, char letter) {
  if (!launcher) return nullptr;
  // The group may have been freed since the caller got it. It is used only if its id still leads
  // back to the same pointer; otherwise the weapon gets a new group.
  if (group && (!IsValidPtr(group) || IdtoGroupPtr(group->Id) != group)) group = nullptr;
  if (!group) {
    group = alloc_Group();
    group->UnitCount = group->UnitCountStart = 0;
    group->Lat = group->EstLat = launcher->Lat;
    group->Lon = group->EstLon = launcher->Lon;
    group->MapX = launcher->MapX;
    group->MapY = launcher->MapY;
    MapToOpScrn(group->MapX, group->MapY, &group->OpX, &group->OpY);
    group->Side = launcher->Group ? launcher->Group->Side : EnemySide;
    group->Type = letter;
    group->Font = get_font(letter);
    // The id is assigned before the group enters the list, so on failure the bare record can be
    // disposed of without unlinking.
    if (!assign_group_id(group)) {
      DisposPtr(group);
      return nullptr;
    }
    group->ShownType = letter;
    add_group_to_list(group);
  }
  Unit* u = alloc_Unit();
  // The type is set before init_unit runs, so the initialisation already sees a weapon.
  u->Type = letter;
  init_unit(u);
  u->Lat = u->EstLat = launcher->Lat;
  u->Lon = u->EstLon = launcher->Lon;
  u->MapX = launcher->MapX;
  u->MapY = launcher->MapY;
  u->TacX = launcher->TacX;
  u->TacY = launcher->TacY;
  u->DamagePoints = 1;
  u->Font = get_font(letter);
  u->Signature = letter == 'T' ? 0x0A00 : 1;
  std::snprintf(u->Name, sizeof u->Name, "%s", letter == 'T' ? "torp" : "missile");
  // The unit is in no list yet and can simply be disposed of. The group goes too only if it is
  // empty, so an older group with other weapons stays.
  if (!add_unit_to_group(u, group)) {
    DisposPtr(u);
    if (!group->Units) free_Group(group);
    return nullptr;
  }
  add_unit_to_list(u);
  u->Missile = alloc_MissileRec();
  return u;
}

// Launches one weapon unit carrying rounds as its salvo. It returns the weapon's group, which can
// be passed in again so that the next weapon joins it; when nothing is launched the group comes
// back as given. A null target means a shot at BOsLat/BOsLon.
Group* LaunchMissile(Group* group, Unit* launcher, Unit* target, MntRec* mount, uint16_t weapon, uint16_t rounds) {
  const uint8_t* rec = annex_record(weapon);
  if (!rec || !IsValidPtr(launcher) || (target && !IsValidPtr(target))) return group;
  // The top four bits of the weapon id give its class; what is neither torpedo nor missile is
  // handled as a stand-off ASW weapon.
  const uint16_t cls = weapon & 0xF000;
  const bool torpedo = cls == kTorpClass;
  const bool missile = cls == kMissileClass;
  // A torpedo that has no speed at all cannot run.
  if (torpedo && rec[13] == 0 && rec[14] == 0) return group;
  const char letter = torpedo ? 'T' : 'M';

  // 1. The weapon unit.
  Unit* w = NewMissile(group, launcher, letter);
  if (!w) return group;
  // NewMissile may have dropped the given group for a new one, so the weapon's own group is used
  // from here on.
  group = w->Group;
  MissileRec* r = w->Missile;
  w->Class = weapon;
  w->Contact = 0;
  w->Station = 10;
  r->Launcher = launcher;
  r->LauncherMount = mount;
  r->Seeker = 0;
  // Salvo shrinks as rounds are shot down while SalvoStart keeps the number launched. Both are
  // single bytes, so rounds must stay within 255.
  r->Salvo = r->SalvoStart = static_cast<uint8_t>(rounds);

  // 2. A shot on a bearing aims at a temporary target at the aim point.
  Group* tempGroup = nullptr;
  Unit* temp = nullptr;
  bool bearingOnly = false;
  if (!target) {
    create_temp_BO_victim(&tempGroup, &temp);
    temp->Lat = tempGroup->Lat = BOsLat;
    temp->Lon = tempGroup->Lon = BOsLon;
    target = temp;
    // Class and Launcher have to be set before this, because the pattern is chosen by weapon class
    // and, for torpedoes, also by the kind of launcher.
    Set_Search_Pattern(w);
    bearingOnly = true;
  }

  // 3. The target as launched at.
  r->TargetKts = target->Speed;
  // Halved so that it fits a byte: 270 degrees is stored as 135, at the cost of the odd degree.
  r->TargetCourse = static_cast<uint8_t>(target->Course / 2);
  // An ASW weapon that later releases a torpedo puts it into this band.
  r->TargetBand = target->Band;
  r->Crossing = is_crossing;
  r->SeekerDelay = 0;

  // 4. Aim.
  const uint8_t guidance = missile ? rec[18] : 0;
  int32_t C = 0, R = 0, seconds = 0;
  int32_t speed = 0;
  bool blindAim = false;
  bool aimed = false;  // the bearing-only case goes straight to the course
  // A ship-like target with contact bit 4 is not aimed at directly. The weapon gets a point and no
  // target, and has to find one with its own seeker.
  if (letter == 'M' && (target->Contact & 4) && IsShipLike(target->Type)) {
    speed = missile ? annex_u16(rec, 10) : 600;
    if (speed == 0) speed = 30;
    r->Seeker = 1;
    r->Target = nullptr;
    // An aim point chosen before the launch is kept; otherwise one is worked out from the target's
    // region.
    if (BOsLat == 0 && BOsLon == 0) {
      uint16_t least = 0, greatest = 0;
      if (GetBOranges(launcher, target, &least, &greatest)) {
        int32_t d;
        if (missile) {
          // The missile's point lies short of the nearest corner, by a tenth but at most 5 nm, and
          // at least 1 nm out. A least range of 40 gives 36, 100 gives 95, and 1 gives 1.
          d = least * 9 / 10;
          if (least - d > 5) d = least - 5;
          if (d < 1) d = 1;
        } else {
          d = (least + greatest) / 2;
        }
        // GetBOranges has just left the region's centre in BOsLat/BOsLon. It goes in by value as
        // the direction, and the same variables receive the point at distance d.
        CalcBOAttackPos(launcher, BOsLat, BOsLon, static_cast<int16_t>(d));
      } else {
        BOsLat = target->EstLat ? target->EstLat : target->Lat;
        BOsLon = target->EstLat ? target->EstLon : target->Lon;
      }
    }
    r->AimLat = BOsLat;
    r->AimLon = BOsLon;
    Toward(launcher, r->AimLat, r->AimLon, &R, &C);
    // Without a target MissileStep does not steer; it counts this delay down and starts the search
    // once 30 s or less remain. 300 tenths at 600 kts gives 180 s.
    r->SeekerDelay = FlightSeconds(R, speed);
    Set_Search_Pattern(w);
    aimed = true;
  } else if (!torpedo) {
    speed = missile ? annex_u16(rec, 10) : annex_u16(rec, 8);
    if (speed == 0) speed = 30;
    // -1 means the target cannot be intercepted; the direct bearing and the flight time to its
    // present position are used then.
    C = InterceptAngle(launcher->Lat, launcher->Lon, target->Lat, target->Lon, speed * kDuPerNm, target->SpeedDU,
                       DegSliver(target->Course), &seconds);
    if (C != -1) {
      // The distance flown up to the intercept, in tenths: 600 kts for 180 s is 300, or 30 nm.
      R = static_cast<int32_t>(int64_t{speed} * seconds / 360);
    } else {
      Toward(launcher, target->Lat, target->Lon, &R, &C);
      seconds = FlightSeconds(R, speed);
    }
    // How far out the aim point lies, in tenths of nm. It stays 0 for a short shot, whose aim
    // point remains the launcher's position.
    int32_t d = 0;
    if (missile) {
      // Under 5 nm, or with 60 s or less to fly, the seeker is on from launch. The temporary
      // target is excluded because there is nothing there for a seeker to home on.
      if ((R < 50 || seconds <= 60) && !temp) {
        r->Seeker = ShortShotSeeker(w, guidance);
      } else {
        // The aim point is 5 nm short up to 60 nm and a twelfth short beyond; at 600 tenths both
        // rules give 550. The next line raises a result that is too small, or negative, to the
        // record's lower limit.
        d = R < 600 ? R - 50 : R - R / 12;
        if (d < annex_u16(rec, 8)) d = annex_u16(rec, 8);
        if (guidance & 0x01) r->Seeker = 1;
        // Comes second so that 0x40 wins when bit 0x01 is set as well. With neither bit the seeker
        // stays 0 and step 6 chooses it.
        if (guidance & 0x40) r->Seeker = 0x40;
      }
    } else {
      if (R < annex_u16(rec, 6)) R = annex_u16(rec, 6);
      d = R;
      r->Seeker = 1;
    }
    r->AimLon = launcher->Lon;
    r->AimLat = launcher->Lat;
    // The distance is rounded to whole nm, 254 tenths to 25 and 255 to 26, and the point is moved
    // in place from the launcher along C.
    if (d != 0) NewPos(&r->AimLon, &r->AimLat, C, NM_DU(static_cast<int16_t>((d + 5) / 10)));
    r->Target = target;
  } else {
    // A torpedo's aim is taken from the first source available: a given point, the position of a
    // target held with contact bit 2, the near side of its uncertainty region, and last a blind
    // shot.
    if (BOsLat || BOsLon) {
      Toward(launcher, BOsLat, BOsLon, &R, &C);
    } else if (target->Contact & 2) {
      Toward(launcher, target->Lat, target->Lon, &R, &C);
    } else {
      uint16_t least = 0, greatest = 0;
      if (GetBOranges(launcher, target, &least, &greatest)) {
        CalcBOAttackPos(launcher, BOsLat, BOsLon, static_cast<int16_t>(least));
        Toward(launcher, BOsLat, BOsLon, &R, &C);
      } else {
        // Counter-fire at a launcher nobody holds: no region to aim at.
        const int32_t run = annex_u16(rec, 6) > annex_u16(rec, 8) ? annex_u16(rec, 6) : annex_u16(rec, 8);
        if (!BlindTorpedoAim(launcher, target, run, &C, &R)) {
          // With no torpedo to trace back and no estimate, the weapon runs along the launcher's
          // own course for its longest run.
          C = DegSliver(launcher->Course);
          R = run;
        }
        // Keeps step 9 from working out an intercept with a target whose position the launcher
        // does not know.
        blindAim = true;
      }
    }
    r->Target = target;
  }

  // 5. A base is aimed at where it stands.
  if (!aimed && IsBase(target->Type)) {
    r->AimLat = target->Lat;
    r->AimLon = target->Lon;
    r->Target = target;
    // Replaces the range and course found above, since a base needs no lead.
    Toward(launcher, target->Lat, target->Lon, &R, &C);
    if (!torpedo) r->SeekerDelay = FlightSeconds(R, speed);
  }

  // 6. Missiles that home on their target from launch.
  if (!aimed && missile && r->Seeker == 0) {
    r->Seeker = TargetSeeker(guidance);
    if (r->Seeker) {
      r->AimLat = target->Lat;
      r->AimLon = target->Lon;
      r->Target = target;
    }
  }

  // 7. Course.
  SetWeaponCourse(w, C);

  int32_t rangeLimit = 0;
  int32_t nuclearExpiry = 0;
  if (missile) {
    // 8. Missiles.
    LaunchContact(w, launcher, R);
    w->AirState = 2;
    speed = annex_u16(rec, 10);
    // NumTargets is charged to the launching mount and then zeroed, so the next launch does not
    // count the same targets again.
    r->Targets = static_cast<uint8_t>(NumTargets);
    if (mount) {
      mount->Channels = static_cast<int8_t>(mount->Channels + NumTargets);
      if (r->Seeker == 0x01 || r->Seeker == 0x40) mount->Spare32 = static_cast<uint8_t>(mount->Spare32 + NumTargets);
    }
    NumTargets = 0;
    if (IsAirTarget(target->Type)) {
      w->Band = target->Band;
      w->AirState = IsAircraft(launcher->Type) ? 8 : 16;
      rangeLimit = annex_u16(rec, 6);
    } else {
      w->Band = rec[15];
      rangeLimit = annex_u16(rec, 4);
      // Without a range of its own for this use, the missile gets its anti-air range, cut to the
      // line of sight. With 300 tenths and a sight of 20 nm the limit is 200.
      if (rangeLimit == 0) {
        const int32_t los = LosRange(launcher->Band, target->Band) * 10;
        rangeLimit = annex_u16(rec, 6) < los ? annex_u16(rec, 6) : los;
      }
    }
    if (w->Band > MaxSearchAltBand) ResetAllUnitSearchRanges();
    w->Size = (rec[12] & 0x01) ? 1 : 2;
  } else if (torpedo) {
    // 9. Torpedoes.
    if (IsPlayers(w)) myPlaySound(8);
    const uint8_t letterF = rec[17];
    if (letterF == '1' || letterF == '2') {
      // Seeker 1 is steered from the launcher until the flight code cuts it loose. Pattern 0 also
      // removes any pattern set in step 2, so no search legs turn it off course.
      r->Seeker = 1;
      r->Pattern = 0;
    } else if (letterF == 'S') {
      r->Seeker = 4;
    } else {
      r->Seeker = 5;
      // With contact bit 2 on the target, as the temporary one has, this gives pattern 4: a
      // straight run until SeekerDelay is used up, then a real search.
      if (letterF != 'X' && letterF != 'x') Set_Search_Pattern(w);
    }
    r->Target = target;
    // The torpedo starts in the launcher's band, but not above 5 and not below its own minimum,
    // because the flight code frees a torpedo whose band is under that minimum. An aircraft in
    // band 12 drops it into band 5.
    int band = launcher->Band < 5 ? launcher->Band : 5;
    if (band < rec[16]) band = rec[16];
    w->Band = static_cast<uint8_t>(band);
    w->Noise = w->BaseNoise = 48;
    const int32_t kts[2] = {rec[13], rec[14]};
    const int32_t run[2] = {annex_u16(rec, 6), annex_u16(rec, 8)};
    // Picks the faster setting; if just one of the two has a speed, that is the one.
    int i = kts[0] > kts[1] ? 0 : 1;
    if (kts[1] != 0 && kts[1 - i] != 0) {
      // The reach in a stern chase: at 50 kts with a run of 100 tenths against a target doing 20,
      // it is 60 tenths. When that does not exceed R, the slower, quieter setting is taken.
      const int64_t effective = int64_t{kts[i] - target->Speed} * run[i] / kts[i];
      if (effective <= R || bearingOnly) {
        i = 1 - i;
        w->Noise = w->BaseNoise = (rec[12] & 0x10) ? 40 : 44;
      }
    }
    speed = kts[i];
    rangeLimit = run[i];
    // The speed cannot be 0 here, as torpedoes without any speed were turned away at the start.
    // The full run time stands as the seeker delay unless an intercept or a blind aim replaces it.
    seconds = FlightSeconds(rangeLimit, speed);
    if (!blindAim && (target->Contact == 0 || (target->Contact & 2))) {
      C = InterceptAngle(launcher->Lat, launcher->Lon, target->Lat, target->Lon, speed * kDuPerNm, target->SpeedDU,
                         DegSliver(target->Course), &seconds);
      if (C == -1) {
        int32_t tenths = 0;
        Toward(launcher, target->Lat, target->Lon, &tenths, &C);
        seconds = FlightSeconds(R, speed);
      }
      SetWeaponCourse(w, C);
      if (seconds > 30) {
        // The first leg lasts until the intercept, so the search does not begin on the way; the
        // value is held at what the 16-bit timer can take.
        r->LegTimer = static_cast<uint16_t>(seconds > 65535 ? 65535 : seconds);
        r->Legs = 0;
      }
      if (r->Seeker == 4 && is_nuclear_damage(annex_u16(rec, 4)))
        nuclearExpiry = static_cast<int32_t>(int64_t{GameTime} + seconds + 2);
    } else if (blindAim) {
      seconds = FlightSeconds(R, speed);
      Set_Search_Pattern(w);
    }
    r->SeekerDelay = seconds;
  } else {
    // 10. Stand-off ASW weapons.
    if (IsPlayers(w)) myPlaySound(6);
    w->AirState = 2;
    w->Band = 12;
    if (MaxSearchAltBand < 12) ResetAllUnitSearchRanges();
    Set_Search_Pattern(w);
    r->Seeker = 1;
    r->Target = target;
    w->Size = 2;
    speed = annex_u16(rec, 8);
    rangeLimit = annex_u16(rec, 4);
  }

  // 11. The launch is heard, except from a submarine built to launch quietly.
  bool quiet = false;
  // The class is checked to be a submarine record before its flag word is read.
  if (launcher->Type == 'U' && annex_kind(launcher->Class) == kSubAnnex) {
    const uint8_t* sub = annex_record(launcher->Class);
    quiet = sub && (annex_u16(sub, 4) & 0x100);
  }
  if (!quiet) launcher->Flags |= 0x20;

  // 12. Speed and the end of the range or run.
  w->Speed = w->MaxSpeed = static_cast<int16_t>(speed);
  w->SpeedDU = speed * kDuPerNm;
  group->Speed = static_cast<uint16_t>(speed);
  group->MaxSpeed = static_cast<int16_t>(speed);
  group->SpeedDU = w->SpeedDU;
  // Time to cover the range limit plus 2 s: 300 tenths at 600 kts expires 182 s from now. A weapon
  // without speed gets 0, which counts as already expired.
  r->Expiry = speed ? static_cast<int32_t>(int64_t{GameTime} + int64_t{rangeLimit} * 360 / speed + 2) : 0;
  if (nuclearExpiry) r->Expiry = nuclearExpiry;  // a nuclear torpedo bursts at the intercept point

  // 13-15. The player is told of anti-air launches; the launch is shown; a seen launch is evaded.
  if (missile && IsAirTarget(target->Type) && IsPlayers(launcher)) PlayerMessage(launcher, target);
  if (letter == 'M') LaunchAnimation(launcher, w, mount, rounds);
  if (w->Contact != 0) MissileAvoidance(w);

  // 16. The temporary target goes.
  if (temp) {
    // The link is cut before the temporary unit is disposed of; the weapon would otherwise keep a
    // pointer to freed memory. Neither record is in a list, so nothing has to be unlinked.
    if (r->Target == temp) r->Target = nullptr;
    DisposPtr(temp);
    DisposPtr(tempGroup);
  }
  return group;
}

bool GetBOranges(Unit* launcher, Unit* target, uint16_t* least, uint16_t* greatest) {
  if (!launcher || !target || !target->Region) return false;
  const URegion* reg = target->Region;
  int64_t sumLat = 0, sumLon = 0;
  int32_t lo = 0, hi = 0;
  // Corners at 30, 35, 42 and 38 nm give least 30 and greatest 42. The sums are 64-bit because
  // four coordinates may not fit in 32.
  for (int i = 0; i < 4; ++i) {
    sumLat += reg->Lat[i];
    sumLon += reg->Lon[i];
    int32_t du = 0, b = 0;
    FindRangeBearing(launcher->Lat, launcher->Lon, reg->Lat[i], reg->Lon[i], &du, &b);
    const int32_t nm = DU_NM(du);
    if (i == 0 || nm < lo) lo = nm;
    if (i == 0 || nm > hi) hi = nm;
  }
  BOsLat = static_cast<int32_t>(sumLat / 4);
  BOsLon = static_cast<int32_t>(sumLon / 4);
  // Keeps callers from getting an aim distance of 0 when the launcher is on top of a corner.
  if (lo < 1) lo = 1;
  *least = static_cast<uint16_t>(lo);
  *greatest = static_cast<uint16_t>(hi);
  return true;
}

void CalcBOAttackPos(Unit* launcher, int32_t colat, int32_t lon, int16_t nm) {
  int32_t du = 0, b = 0;
  FindRangeBearing(launcher->Lat, launcher->Lon, colat, lon, &du, &b);
  // The range is held at 1 or more, as it is the divisor below. The point is a straight share of
  // the coordinate differences: 36 nm toward a point 40 nm away is nine tenths of the way, and an
  // nm above the range goes beyond the point.
  int32_t r = DU_NM(du);
  if (r < 1) r = 1;
  BOsLat = static_cast<int32_t>(launcher->Lat - (int64_t{launcher->Lat} - colat) * nm / r);
  BOsLon = static_cast<int32_t>(launcher->Lon - (int64_t{launcher->Lon} - lon) * nm / r);
}

Group* AirToShip(Group* group, Unit* aircraft, Unit* target, MntRec*, uint16_t weapon, uint16_t rounds) {
  const uint8_t* rec = annex_record(weapon);
  if (!rec || !IsValidPtr(aircraft) || !IsValidPtr(target)) return group;
  // The word is either a damage figure or the id of a nuclear warhead, so it must be tested before
  // any arithmetic is done with it.
  const uint16_t word = annex_u16(rec, 2);
  if (is_nuclear_damage(word)) {
    myPlaySound(4);
    HandleNuke(target, aircraft, word);
    // The burst may have freed the target.
    if (IsValidPtr(target)) MapHit(target);
    return group;
  }
  // The hit chance per round in percent; the letter in the next byte decides how hits turn into
  // damage.
  int32_t p = rec[6];
  int32_t damage = 0;
  int16_t kind = 0;
  switch (rec[7]) {
    case 'A': {
      int32_t hits = 0;
      for (int i = 0; i < rounds; ++i)
        if (Draw(100) < p) ++hits;
      // Each hit does a sixteenth of the figure but at least 1 point: with 80, three hits do 15.
      const int32_t each = word / 16;
      damage = each > 1 ? hits * each : hits;
      kind = 9;
      break;
    }
    case 'B':
    case 'C':
      // From band 13 up, the target's speed is taken off the chance, with 10 as the least: 60
      // becomes 35 against 25 kts and 50 against a ship at rest.
      if (aircraft->Band >= 13) p -= target->Speed < 10 ? 10 : target->Speed;
      for (int i = 0; i < rounds; ++i)
        if (Draw(100) < p) damage += word;
      kind = 5;
      break;
    case 'G':
      for (int i = 0; i < rounds; ++i)
        if (Draw(100) < p) damage += word;
      kind = 3;
      break;
    case 'R':
      for (int i = 0; i < rounds; ++i)
        if (Draw(100) < p) {
          // A random tenth to the whole of the figure, at least 1 point: with 45 and a draw of 3
          // the round does 18.
          const int32_t d = (Draw(10) + 1) * word / 10;
          damage += d > 1 ? d : 1;
        }
      kind = 4;
      break;
    default:
      return group;
  }
  if (damage > 0) {
    ApplDmg(target, damage, kind, 0, 1);
    MapHit(target);
    if (IsBase(target->Type)) BaseDamageMessage(target);
  }
  return group;
}

Group* FireASWWeapon(Group* group, Unit* attacker, Unit* sub, MntRec* mount, uint16_t weapon, uint16_t rounds) {
  const uint8_t* rec = annex_record(weapon);
  if (!rec || !IsValidPtr(attacker) || !IsValidPtr(sub)) return group;
  const uint16_t word = annex_u16(rec, 2);
  // Change to the hit chance for the submarine's speed and band. At 5 kts in band 5 it is +20, at
  // 30 kts in band 2 it is -50, and 6 to 14 kts changes nothing.
  int32_t m = 0;
  if (sub->Speed <= 5)
    m += 10;
  else if (sub->Speed >= 30)
    m -= 30;
  else if (sub->Speed >= 15)
    m -= 10;
  if (sub->Band == 5)
    m += 10;
  else if (sub->Band < 3)
    m -= 20;
  int32_t p = rec[10] + m;
  switch (rec[11]) {
    case 'D': {
      const bool nuclear = is_nuclear_damage(word);
      // A slow ship is shaken by its own charges (a warhead id is no damage figure).
      if (!nuclear && attacker->Type == 'S' && attacker->Group && attacker->Group->Speed < 15)
        ApplDmg(attacker, int32_t{word} * rounds / 4, 7, 0, 1);
      // An attacker above band 12 loses the submarine's speed from its chance, which is then held
      // at 5 percent or more.
      if (attacker->Type != 'S' && attacker->Band > 12) p -= sub->Speed;
      if (p < 5) p = 5;
      if (nuclear) {
        myPlaySound(4);
        HandleNuke(sub, attacker, word);
        return group;
      }
      int32_t damage = 0;
      for (int i = 0; i < rounds; ++i) {
        myPlaySound(6);
        if (Draw(100) < p) {
          damage += (Draw(10) + 1) * word / 10;
          Delay(5);
          myPlaySound(5);
          MapHit(sub);
        }
      }
      // The hits are added up and applied in one go, after the last use of sub in the loop.
      if (damage > 0) ApplDmg(sub, damage, 7, 0, 1);
      return group;
    }
    case 'M': {
      int32_t hits = 0;
      for (int i = 0; i < rounds; ++i) {
        myPlaySound(6);
        if (Draw(100) < p) {
          ++hits;
          Delay(5);
          myPlaySound(5);
          MapHit(sub);
        }
      }
      // Unlike kind 'D', each hit here does the full figure and the chance has no lower limit.
      if (hits > 0) ApplDmg(sub, int32_t{word} * hits, 7, 0, 1);
      return group;
    }
    case 'S':
      return LaunchMissile(group, attacker, sub, mount, weapon, rounds);
    default:
      return group;
  }
}

// Applies one burst to the units around it and then grants nuclear release to both sides. The
// flight code passes the weapon as both burst and attacker, and frees it itself afterwards.
void HandleNuke(Unit* burst, Unit* attacker, uint16_t warhead) {
  if (!is_nuclear_damage(warhead) || !IsValidPtr(burst)) return;
  const uint8_t* rec = annex_record(warhead);
  if (!rec) return;
  const uint16_t killRadius = annex_u16(rec, 2);
  const uint16_t damageRadius = annex_u16(rec, 4);
  const char kind = static_cast<char>(rec[6]);
  const int32_t K = DuFromTenths(killRadius);
  const int32_t D = DuFromTenths(damageRadius);
  // Copied now, because the burst unit may be freed before the loop ends.
  const int32_t lat = burst->Lat, lon = burst->Lon;
  const bool airAttacker = IsValidPtr(attacker) && IsAircraft(attacker->Type);
  // An attacking aircraft does not harm itself or the air group it flies in.
  const Group* sparedGroup =
      airAttacker && attacker->Group && IsAircraft(attacker->Group->Type) ? attacker->Group : nullptr;

  // Who is where, taken before anything is applied: sinking regroups units, removals free them.
  struct Victim {
    Unit* unit;
    int32_t d;
  };
  std::vector<Victim> victims;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    for (Unit* u = g->Units; u; u = u->GroupNext) {
      if (airAttacker && (u == attacker || g == sparedGroup)) continue;
      int32_t d = 0, b = 0;
      if (u != burst) FindRangeBearing(lat, lon, u->Lat, u->Lon, &d, &b);
      victims.push_back({u, d});
    }

  for (const Victim& v : victims) {
    Unit* u = v.unit;
    // An earlier victim's loss may have taken this unit with it.
    if (!IsValidPtr(u)) continue;
    const int32_t d = v.d;
    switch (u->Type) {
      case 'A':
      case 'H':
        if ((kind == 'A' || kind == 'S') && d <= D) {
          ShootDownPlanes(u, u->Air ? u->Air->Count : 0);
          if (IsValidPtr(u) && (!u->Air || u->Air->Count == 0)) free_Unit(u);
        }
        break;
      case 'C':
      case 'S':
      case 'U': {
        // Working copies of the two radii, since the halving below depends on the type of this one
        // victim.
        int32_t k = K, dd = D;
        if (u->Type == 'U') {
          // Kind 'A' does nothing to submarines and 'S' reaches them at half range; for ships it
          // is 'U' that is halved. A kill radius of 20 nm then becomes 10.
          if (kind == 'A') break;
          if (kind == 'S') k /= 2, dd /= 2;
        } else if (kind == 'U') {
          k /= 2, dd /= 2;
        }
        if (d <= k) {
          if (!is_sinking(u))
            SinkShip(u);
          else if (u->Type != 'U')
            HastenSinking(u);
        } else if (d <= dd) {
          // The draw gives 3 to 8 tenths of this, so 50 points left means 15 to 40 points of
          // damage.
          const int32_t left = u->Type == 'U' ? u->DamagePoints : u->DamagePoints - u->Damage;
          ApplDmg(u, (Draw(6) + 3) * left / 10, 2, 0, 1);
        }
        break;
      }
      case 'M':
        // The weapon that caused the burst is left alone here, because the caller still uses it
        // and frees it.
        if (u != attacker && u != burst && (kind == 'A' || kind == 'S') && d <= D) free_Unit(u);
        break;
      case 'T':
        if (u != attacker && (kind == 'U' || kind == 'S') && d <= D) free_Unit(u);
        break;
      case 'a':
      case 'b':
      case 'c':
      case 'p':
        // Bases have no kill radius; within the damage radius each takes 50 points per tenth of
        // nm, so 20 tenths means 1000 points.
        if (d <= D) ApplDmg(u, int32_t{damageRadius} * 50, 2, 0, 1);
        break;
      default:
        break;
    }
  }

  GrantRelease(&BlueNukeFlag, 0);
  GrantRelease(&RedNukeFlag, 1);
}

// Lets an enemy aircraft react to a weapon homing on it: perhaps return fire, then a manoeuvre
// queued as an event. It does nothing for the player's aircraft or a group that already has such
// an event waiting.
void MissileAvoidance(Unit* w) {
  if (!IsValidPtr(w) || !w->Missile) return;
  MissileRec* r = w->Missile;
  Unit* t = r->Target;
  if (!IsValidPtr(t) || !IsAircraft(t->Type) || !t->Group) return;
  Group* g = t->Group;
  if (g->Side != EnemySide || HaveOrders(g, nullptr, kEvMissileAvoid)) return;

  // 1-2. Whether to run: what the group is after.
  const uint8_t* order = HaveOrders(g, nullptr, kEvIntercept);
  if (!order) order = HaveOrders(g, nullptr, kEvAirAttack);
  // The order's payload begins with the id of the group it is aimed at. Without an order, or if
  // that group is gone, the aircraft evade.
  Group* objective = order ? IdtoGroupPtr(reinterpret_cast<const char*>(order)) : nullptr;
  bool evade;
  if (!objective)
    evade = true;
  else if (IsAircraft(objective->Type))
    evade = Draw(100) < 85;
  else
    evade = !r->Launcher || r->Launcher->Group != objective;
  if (!evade) return;

  // 3. An air group turns on an aircraft that fired a salvo worth answering.
  Unit* launcher = r->Launcher;
  if (IsValidPtr(launcher) && IsAircraft(launcher->Type) && launcher->Group) {
    const int32_t count = t->Air ? t->Air->Count : 0;
    bool answer = true;
    // A salvo below a quarter of the planes is answered by chance: 2 missiles at 12 planes give 2,
    // so 2 draws in 16. With fewer than 4 planes the quarter is 0 and the division is not reached.
    if (r->Salvo < count / 4) answer = r->Salvo * 16 / count > Draw(16);
    if (answer && IsAircraft(g->Type)) {
      // CheckGroupWeapons takes no arguments, so the question is put into WR first.
      // AutomaticAttack is on just for this exchange and must be cleared again.
      WR.Attacker = g;
      WR.Target = launcher->Group;
      WR.Kind = kReachAaw;
      AutomaticAttack = 1;
      if (CheckGroupWeapons() && WR.BestRange > 3) AirAttacker(g, launcher->Group, 0);
      AutomaticAttack = 0;
    }
  }
  // The return fire may have freed the weapon, the target or their groups, so they are checked
  // once more.
  if (!IsValidPtr(w) || !IsValidPtr(t) || !t->Group || !IsValidPtr(w->Group)) return;

  // 4. The manoeuvre, in 1 to 4 seconds.
  uint8_t* p = NewPayload(kMissileAvoidPayloadSize).data;
  if (!p) return;
  // Payload: group id in bytes 0 to 3, weapon number in 4, course in 6 and 7 with the low byte
  // first. Course 300 is stored as 44 and 1.
  std::memcpy(p, w->Group->Id, 4);
  p[4] = w->Number;
  p[6] = static_cast<uint8_t>(w->Course);
  p[7] = static_cast<uint8_t>(static_cast<uint16_t>(w->Course) >> 8);
  p[8] = 0xFF;
  PostSeavaneEvent(t->Group, static_cast<int8_t>(t->Number), kEvMissileAvoid, p, kEventCountdown,
                   static_cast<uint32_t>(Draw(4) + 1));
}
