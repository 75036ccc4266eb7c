#include "sim/EventHandlers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "combat/AirborneSonar.h"
#include "combat/AttackPlanning.h"
#include "combat/HitDamage.h"
#include "combat/SensorState.h"
#include "combat/ImpactList.h"
#include "sim/AirDoctrine.h"
#include "combat/WeaponDelivery.h"
#include "combat/WeaponMounts.h"
#include "combat/WeaponReach.h"
#include "sim/Doctrine.h"
#include "sim/MovementOrders.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "sim/StaffMessages.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

uint8_t BlueNukeFlag = 0;
uint8_t RedNukeFlag = 0;
uint8_t GlobalReloadTime = 0;

uint8_t* NewAltSpeedOrder(uint16_t knots, uint8_t band, uint8_t throttle) {
  const EventData d = NewPayload(kAltSpeedOrderSize);
  if (!d.data) return nullptr;
  put_u16(d, 0, knots);
  put_u8(d, 2, band);
  put_u8(d, 3, throttle);
  return d.data;
}

namespace {

bool IsAirType(char t) { return t == 'A' || t == 'H'; }

constexpr uint8_t kHighestBand = 16;
constexpr uint8_t kSnorkelBand = 5;

// Sends a submarine's radars below the surface off: a sensor order for the unit alone, due now,
// that leaves its active sonar as it is.
void PostRadarsOff(Unit* unit) {
  uint8_t* block = static_cast<uint8_t*>(NewPtr(4));
  if (!block) return;
  EventData d{block, 4};
  put_u8(d, 0, 1);
  put_u8(d, 1, kSensorOff);
  put_u8(d, 2, kSensorOff);
  put_u8(d, 3, unit->ActiveSonar);
  PostSeavaneEvent(unit->Group, static_cast<int8_t>(unit->Number), kEvSensorSet, block, kEventNow, 0);
}

// The band a unit takes from an order's band byte, or -1 when it keeps its own. A submarine
// group told to keep its band changes between intermediate and shallow depth.
int OrderedBand(const Group* group, const Unit* unit, uint8_t band) {
  if (band <= kHighestBand) return band;
  if (band == kKeep8 && group->Type == 'U') return unit->Band >= 4 ? 3 : 4;
  return -1;
}

}  // namespace

void ProcessAltSpeedEvent(SeavaneEvent* event, EventData data) {
  if (!event) return;
  Group* group = event->Group;
  if (!IsValidGroup(group)) return;
  uint16_t knots = 0;
  uint8_t band = 0, throttle = 0;
  if (!data_u16(data, 0, &knots) || !data_u8(data, 2, &band) || !data_u8(data, 3, &throttle))
    return;  // too short to be an order: nothing changes
  // A speed or throttle beyond what the unit fields and the speed tables hold is not an order.
  if (knots > 0x7FFF) knots = kKeep16;
  if (throttle > 9) throttle = kKeep8;

  if (knots != kKeep16) {
    group->Speed = knots;
    group->SpeedDU = NM_DU(static_cast<int16_t>(knots));
  }
  const bool air = IsAirType(group->Type);
  // Aircraft that move on raise their dipping sonars; hovering ones dip them and lay buoys.
  // A group that keeps its throttle keeps its sonars as they are.
  if (air && throttle != kKeep8) {
    if (throttle != 0)
      RaiseDippingSonar(group, nullptr);
    else
      AllocateAirborneSonar(group, nullptr);
  }

  bool resetRanges = false;
  for (Unit* u = group->Units; u; u = u->GroupNext) {
    if (!air && IsAirType(u->Type)) continue;
    // A unit keeping a station at a speed of its own keeps it.
    if (!(u->Station != 0 && u->Speed != 0)) {
      u->Speed = static_cast<int16_t>(group->Speed);
      u->SpeedDU = group->SpeedDU;
    }
    const int b = OrderedBand(group, u, band);
    const bool bandChanged = b >= 0 && b != u->Band;
    if (bandChanged) {
      u->Band = static_cast<uint8_t>(b);
      if (air) resetRanges = true;
    }
    if (!air) {
      if (bandChanged) SetUnitSearchRange(u);
      // Sonar figures depend on speed and depth. A unit with a working sonar that the last
      // speed made deaf is reckoned too, or it would stay deaf after slowing down.
      if ((u->SearchFlags & 0x0F00) || u->ActiveSonar > 2)
        RecomputeUnitSensors(u, kSonarFamily, 0);
      else if (bandChanged && u->Type == 'U')
        UpdateUnitSearchFlags(u);  // what can see a submarine changes with its depth
    } else if (throttle != kKeep8) {
      if (u->Air) u->Air->SpeedSetting = throttle;
      const int16_t kts = static_cast<int16_t>(plane_speed(u->Class, throttle));
      group->Speed = static_cast<uint16_t>(kts);
      u->Speed = kts;
      group->SpeedDU = u->SpeedDU = NM_DU(kts);
    }
    if (u->Type == 'U' && u->Band < kSnorkelBand && (u->AirRadar >= 4 || u->SurfRadar >= 4))
      PostRadarsOff(u);
  }
  // Every unit's search range is reckoned again when aircraft change height.
  if (resetRanges) ResetAllUnitSearchRanges();
  FixGroupSensorVariables(group);
}


// --- Mounts and reloads ---------------------------------------------------------------------------

namespace {

bool IsMultiMount(uint16_t weapon) { return weapon != kNoAnnex && annex_kind(weapon) == kMultiAnnex; }

// The weapon of a load slot: the mount's own weapon, or for a multi-weapon mount the weapon its
// record lists in that slot.
uint16_t SlotWeapon(const MntRec* mount, int slot) {
  if (!IsMultiMount(mount->Weapon)) return mount->Weapon;
  const uint8_t* multi = annex_record(mount->Weapon);
  if (!multi || slot < 0 || slot > 3) return kNoAnnex;
  return annex_u16(multi, 2 + 2 * slot);
}

// How many rounds a load slot holds when full: rounds per mount x mounts of a single-weapon
// mount, the slot's count of a multi-weapon mount.
uint16_t SlotCapacity(const MntRec* mount, int slot) {
  if (IsMultiMount(mount->Weapon)) {
    const uint8_t* multi = annex_record(mount->Weapon);
    return multi ? multi[10 + slot] : 0;
  }
  if (slot != 0 || mount->Mount == kNoAnnex || annex_kind(mount->Mount) != kMountAnnex) return 0;
  const uint8_t* rec = annex_record(mount->Mount);
  return rec ? static_cast<uint16_t>(rec[6] * rec[7]) : 0;
}

}  // namespace

MntRec* GetMount(Unit* unit, uint16_t ordinal, uint16_t* weapon, uint8_t slot) {
  if (weapon) *weapon = kNoAnnex;
  if (!unit) return nullptr;
  MntRec* m = unit->Mounts;
  for (uint16_t i = 0; m && i < ordinal; ++i) m = m->Next;
  if (m && weapon) *weapon = SlotWeapon(m, slot);
  return m;
}

uint16_t get_reload_qty(MagRec* magazines, uint16_t weapon, uint16_t wanted, uint8_t take) {
  for (MagRec* mag = magazines; mag; mag = mag->Next) {
    if (mag->Weapon != weapon) continue;
    GlobalReloadTime = mag->ReloadTime;
    if (mag->Quantity == 0) continue;
    const uint16_t given = std::min(mag->Quantity, wanted);
    if (take) mag->Quantity = static_cast<uint16_t>(mag->Quantity - given);
    return given;
  }
  return 0;
}

uint8_t check_mount_for_reload(MntRec* mount, MagRec* magazines, uint8_t refill) {
  if (!mount || mount->Status != 0 || mount->Weapon == kNoAnnex) return 0;
  const int slots = IsMultiMount(mount->Weapon) ? 4 : 1;
  bool reloaded = false;
  uint8_t time = 0;
  for (int s = 0; s < slots; ++s) {
    const uint16_t weapon = SlotWeapon(mount, s);
    const uint16_t capacity = SlotCapacity(mount, s);
    if (weapon == kNoAnnex || mount->Loads[s] >= capacity) continue;
    const uint16_t got = get_reload_qty(magazines, weapon, static_cast<uint16_t>(capacity - mount->Loads[s]), refill);
    if (got == 0) continue;
    if (refill) mount->Loads[s] = static_cast<uint16_t>(mount->Loads[s] + got);
    reloaded = true;
    time = GlobalReloadTime;
  }
  if (!reloaded) return 0;
  return time ? time : 1;
}

void PostReloadEvent(Unit* unit) {
  if (!unit || !unit->Group) return;
  const bool ship = unit->Class < 0x1000;
  const bool base = annex_kind(unit->Class) == kBaseAnnex;
  if (!ship && !base) return;
  for (MntRec* m = unit->Mounts; m; m = m->Next) {
    const uint8_t time = check_mount_for_reload(m, unit->Mags, 0);
    if (time)
      PostSeavaneEvent(unit->Group, static_cast<int8_t>(unit->Number), kEvReload, nullptr, kEventCountdown,
                       uint32_t{time} * 15);
  }
}

void ProcessReloadEvent(SeavaneEvent* event) {
  if (!event) return;
  Unit* unit = IdtoUnitPtr(event->Group, event->Unit);
  if (!unit || !unit->Mags) return;
  bool reloaded = false;
  for (MntRec* m = unit->Mounts; m; m = m->Next)
    if (check_mount_for_reload(m, unit->Mags, 1)) reloaded = true;
  if (!reloaded) return;
  GetBestWeaponRanges(unit->Group);  // mounts that were empty reach again
  if (unit->Group->Side != FriendlySide) return;
  char id[16], text[64];
  std::snprintf(text, sizeof text, "Unit %s Is Reloading Its Mounts", GetUnitId(unit, id));
  Staff(FriendlySide, 0x601, 0, text, unit);
  CleanUpAfterStaff();
}

// --- Attacks ----------------------------------------------------------------------------------------

namespace {

AttackDeliveries gDeliveries{LaunchMissile, AirToShip, FireASWWeapon};

bool IsSurfaceOrBase(char t) {
  return t == 'C' || t == 'S' || t == 'a' || t == 'b' || t == 'c' || t == 'p';
}

bool IsShipOrBase(char t) { return IsSurfaceOrBase(t) || t == 'U'; }

// Whether the weapon class may be delivered by the owner type on the target type, and how; the
// result is what the attack event does with the entry.
enum class Delivery { None, Launch, AirToShip, Asw, Guns };

Delivery ChooseDelivery(char owner, char target, uint16_t cls) {
  const bool air = IsAirType(owner);
  if (air) {
    if (IsAirType(target)) return Delivery::Launch;
    if (IsSurfaceOrBase(target)) {
      if (cls == kMissileClass || cls == kTorpClass) return Delivery::Launch;
      if (cls == kAtoGClass) return Delivery::AirToShip;
      if (cls == kAswClass) return Delivery::Asw;
      return Delivery::None;
    }
    if (target == 'U') {
      if (cls == kAswClass) return Delivery::Asw;
      if (cls == kTorpClass) return Delivery::Launch;
    }
    return Delivery::None;
  }
  if (!IsShipOrBase(owner)) return Delivery::None;
  if (IsAirType(target) || target == 'M') return Delivery::Launch;
  if (IsShipOrBase(target)) {
    if (cls == kMissileClass || cls == kTorpClass) return Delivery::Launch;
    if (cls == kAswClass) return Delivery::Asw;
    if (cls == kGunClass) return Delivery::Guns;
  }
  return Delivery::None;
}

// The fire position of the mount on the ship picture: its mount record's, or any.
int16_t FirePosition(const MntRec* mount) {
  if (mount->Mount != kNoAnnex && annex_kind(mount->Mount) == kMountAnnex) {
    if (const uint8_t* rec = annex_record(mount->Mount)) return rec[12];
  }
  return static_cast<int16_t>(AbsL(Random()) % 8);
}

// A dialog shown while firing may have changed the game, or the owner may be gone.
bool AttackMustEnd(Group* owner) { return EventBreakFlag || StartOverAgain || !IsValidGroup(owner); }

}  // namespace

AttackDeliveries SetAttackDeliveries(const AttackDeliveries& deliveries) {
  AttackDeliveries old = gDeliveries;
  gDeliveries = deliveries;
  if (!gDeliveries.launch) gDeliveries.launch = LaunchMissile;
  if (!gDeliveries.airToShip) gDeliveries.airToShip = AirToShip;
  if (!gDeliveries.asw) gDeliveries.asw = FireASWWeapon;
  return old;
}

int16_t FireGuns(Unit* attacker, Unit* target, MntRec* mount, uint16_t weapon) {
  if (!attacker || is_sinking(attacker) || !mount || !target) return 0;
  if (weapon == kNoAnnex || annex_kind(weapon) != kGunAnnex) return 0;
  const uint8_t* gun = annex_record(weapon);
  if (!gun) return 0;
  int32_t du = 0, bearing = 0;
  FindRangeBearing(attacker->Lat, attacker->Lon, target->Lat, target->Lon, &du, &bearing);
  const int32_t range = DU_NM10(du);
  const int32_t reach = annex_u16(gun, 2);
  int32_t chance = 0;
  if (reach / 2 > range) chance = gun[7];
  else if (reach > range) chance = gun[8];
  // The rounds were taken from the load when the entry was read: none is taken here.
  if (chance == 0) return 0;
  myPlaySound(7);
  if (target->Speed < 11) chance += 10;
  else if (target->Speed > 35) chance -= 10;
  if (AbsL(Random()) % 100 < chance) {
    const int16_t damage = gun[6];
    const int16_t kind = target->DamagePoints / 8 >= damage ? 3 : 4;
    ApplDmg(target, damage, kind, gun[12], 1);
    myPlaySound(1);
    MapHit(target);
  }
  return IsValidPtr(target) && !is_sinking(target) ? 1 : 0;
}

int16_t ProcessAttackEvent(SeavaneEvent* event, EventData data) {
  if (!event || !data.data) return 0;
  Group* owner = event->Group;
  if (!IsValidGroup(owner)) return 0;
  const int n = static_cast<int>(data_entries(data, 1, kAttackEntrySize, AttackListEntries(data.data)));
  Group* weapons = nullptr;
  bool again = false;
  for (int i = 0; i < n; ++i) {
    const AttackEntry entry = DecodeAttackEntry(data.data + 1 + i * kAttackEntrySize);
    if (entry.Slot > 3) continue;  // not a load slot: nothing to fire from
    Group* targetGroup = IdtoGroupPtr(entry.TargetId);
    // A target group that is gone leaves the aim point: a shot on a bearing at a surface target.
    const char targetType = targetGroup ? targetGroup->Type : 'S';
    Unit* target = targetGroup ? IdtoUnitPtr(targetGroup, entry.TargetUnit) : nullptr;
    Unit* attacker = IdtoUnitPtr(owner, entry.Attacker);
    if (attacker && (!targetGroup || target)) {
      uint16_t weapon = kNoAnnex;
      MntRec* mount = GetMount(attacker, entry.Mount, &weapon, entry.Slot);
      if (!mount) return 0;  // the list no longer fits the unit: the rest goes with the event
      MissileImpact[0] = FirePosition(mount);
      const uint16_t rounds = std::min(entry.Rounds, mount->Loads[entry.Slot]);
      put_u16(data, 1 + i * kAttackEntrySize + kAttackRounds, rounds);
      if (rounds == 0) continue;
      mount->Loads[entry.Slot] = static_cast<uint16_t>(mount->Loads[entry.Slot] - rounds);
      BOsLat = entry.AimLat;
      BOsLon = entry.AimLon;
      const uint16_t cls = weapon == kNoAnnex ? 0 : static_cast<uint16_t>(weapon & 0xF000);
      const bool shipFire = IsShipOrBase(owner->Type) && IsShipOrBase(targetType);
      switch (ChooseDelivery(owner->Type, targetType, cls)) {
        case Delivery::Launch:
          weapons = gDeliveries.launch(weapons, attacker, target, mount, weapon, rounds);
          break;
        case Delivery::AirToShip:
          weapons = gDeliveries.airToShip(weapons, attacker, target, mount, weapon, rounds);
          break;
        case Delivery::Asw:
          weapons = gDeliveries.asw(weapons, attacker, target, mount, weapon, rounds);
          break;
        case Delivery::Guns:
          if (FireGuns(attacker, target, mount, weapon) && target && IsValidPtr(target) && !is_sinking(target))
            again = true;
          break;
        case Delivery::None:
          break;
      }
      if (AttackMustEnd(owner)) return 0;
      if (shipFire && IsValidPtr(attacker) && attacker->Type != 'U') PostReloadEvent(attacker);
    }
    // An attacker the other side can see brings the clock back to real time.
    if (owner->Known) {
      TimeFactor = NewTimeFactor = 1;
      SeamInvalidateTimeReadout();
    }
  }
  GetBestWeaponRanges(owner);
  if (NewContactList) NewContactScroll();
  if (!again || AttackMustEnd(owner)) return 0;
  event->Time = 30;
  event->Flags = static_cast<uint8_t>(kEventCountdown | kEvAttack);
  return 1;
}

// --- Breakdowns, notes and nuclear release --------------------------------------------------------

namespace {

bool CanBreakDown(const Unit* u) { return u->Type == 'S' || u->Type == 'U' || u->Type == 'C'; }

}  // namespace

int16_t ProcessBreakdownEvent(SeavaneEvent* event) {
  if (!event || !GameOptions[kOptMaintenance]) return 0;
  int16_t n = 0;
  for (const Unit* u = Bhead.FirstUnit; u; u = u->Next)
    if (CanBreakDown(u) && n < 0x7FFF) ++n;
  const int16_t k = short_rand(n);
  Unit* picked = nullptr;
  int16_t i = 0;
  for (Unit* u = Bhead.FirstUnit; u && !picked; u = u->Next)
    if (CanBreakDown(u) && i++ == k) picked = u;
  if (n == 0) return 0;
  // Twelve hours shared by every unit that can break down; set now, before any dialog.
  event->Time = 43200 / n;
  event->Flags = static_cast<uint8_t>(kEventCountdown | kEvBreakdown);
  if (!picked || !picked->Group) return 1;
  const uint8_t side = picked->Group->Side > 1 ? 1 : picked->Group->Side;
  if (PercentChanceOfMaitFailure[side] <= AbsL(Random()) % 120) return 1;
  int16_t working = 0;
  for (const MntRec* m = picked->Mounts; m; m = m->Next)
    if (m->Status == 0) ++working;
  const int16_t pick = short_rand(working);
  MntRec* broken = nullptr;
  int16_t j = 0;
  for (MntRec* m = picked->Mounts; m && !broken; m = m->Next)
    if (m->Status == 0 && j++ == pick) broken = m;
  if (!broken) return 1;
  picked->Areas[4] |= 1;  // the weapons area is due for a repair try
  broken->Status = 4;
  GetBestWeaponRanges(picked->Group);
  if (picked->Group->Side == FriendlySide) {
    char id[16], cls[40], type[40], weapon[40], text[256];
    std::snprintf(text, sizeof text, "Sir, Unit %s, the %s %s %s, has had a weapons system breakdown, %s!",
                  GetUnitId(picked, id), GetUnitClass(cls, picked), GetUnitType(type, picked), picked->Name,
                  get_weapon_name(weapon, broken->Weapon));
    Staff(FriendlySide, 0x604, 0, text, picked);
    SetResidentDiskAnnex(-1);
    CleanUpAfterStaff();
  }
  return 1;
}

void ProcessStaffNoteEvent(SeavaneEvent* event, EventData data) {
  if (!event) return;
  Group* owner = event->Group;
  if (owner && (!IsValidGroup(owner) || owner->Side != FriendlySide)) return;
  constexpr uint32_t kNoteMax = 109;
  char text[32 + kNoteMax + 1] = "Staff Reminder Note:\n\n";
  size_t at = std::strlen(text);
  // A note read from a file may lack its end: it ends with its block.
  for (uint32_t i = 0; data.data && i < data.len && i < kNoteMax && data.data[i]; ++i)
    text[at++] = static_cast<char>(data.data[i]);
  text[at] = 0;
  Staff(FriendlySide, 0x604, 0, text, owner ? owner->Units : nullptr);
  CleanUpAfterStaff();
}

void ProcessNukeFreeEvent(EventData data) {
  uint8_t side = 0;
  if (!GameOptions[kOptNuclear] || !data_u8(data, 0, &side) || side > 1) return;
  uint8_t& flag = side == 1 ? RedNukeFlag : BlueNukeFlag;
  if (flag) return;
  flag = 1;
  if (side != FriendlySide) return;
  PlayContinuousSound(13);
  Staff(FriendlySide, 1, 0, "We have been granted NUCLEAR RELEASE!!  All Nuclear weapons can be used.", nullptr);
  CleanUpAfterStaff();
}

// --- Submarines, computer orders, towed arrays, missile avoidance --------------------------------

int16_t ProcessSnorkelEvent(SeavaneEvent* event, EventData order) {
  if (!event) return 0;
  Unit* unit = IdtoUnitPtr(event->Group, event->Unit);
  uint8_t band = 0;
  uint16_t knots = 0;
  if (!unit || !data_u8(order, 0, &band) || !data_u16(order, 2, &knots)) return 0;
  int32_t next = 0;
  if (unit->AirState) {
    unit->AirState = 0;
    next = 40000 + AbsL(Random()) % 3000;
    if (band < 17) unit->Band = band;
    unit->Speed = static_cast<int16_t>(std::min<uint16_t>(knots, 0x7FFF));
    unit->SpeedDU = NM_DU(unit->Speed);
  } else {
    unit->AirState = 1;
    next = 14000 + AbsL(Random()) % 1000;
    put_u8(order, 0, unit->Band);
    put_u16(order, 2, static_cast<uint16_t>(unit->Speed));
    unit->Band = kSnorkelBand;
    unit->Speed = 5;
    unit->SpeedDU = 31055;
  }
  event->Time = next;
  event->Flags = static_cast<uint8_t>(kEventCountdown | kEvSnorkel);
  return 1;
}

int16_t ProcessAIEvent(SeavaneEvent* event, EventData record) {
  uint8_t kind = 0, state = 0;
  if (!event || !data_u8(record, 4, &kind) || !data_u8(record, 5, &state)) return 0;
  switch (kind) {
    case 1:
    case 2:
      if (kind == 2 && state == 1) {
        ExecuteEnemyAirStrike(EnemyStrikeOfOrder(record));
        state = 2;
        put_u8(record, 5, state);
      }
      if (state == 0) return 0;
      event->Time = 30;
      event->Flags = static_cast<uint8_t>(kEventCountdown | kEvAI);
      return 1;
    case 3: {
      uint16_t knots = 0;
      int32_t course = 0;
      if (!IsValidGroup(event->Group) || !data_u16(record, 10, &knots) || !data_i32(record, 12, &course)) return 0;
      SetGroupKts(event->Group, static_cast<int16_t>(std::clamp<int32_t>(knots, 5, 0x7FFF)));
      SetGroupSlivers(event->Group, course);
      return 0;
    }
    default:
      return 0;
  }
}

void ProcessUnbendTailsEvent(SeavaneEvent* event) {
  if (!event) return;
  Unit* unit = IdtoUnitPtr(event->Group, event->Unit);
  if (!unit) return;
  unit->Towed = static_cast<uint8_t>(unit->Towed & ~2);
  RecomputeUnitSensors(unit, kSonarFamily, 0);
}

namespace {

// Sets an aircraft unit's speed from its type's speed at a throttle setting.
void SetUnitThrottle(Unit* unit, uint8_t setting) {
  if (unit->Air) unit->Air->SpeedSetting = setting;
  unit->Speed = static_cast<int16_t>(plane_speed(unit->Class, setting));
  unit->SpeedDU = NM_DU(unit->Speed);
}

}  // namespace

int16_t ProcessMissileAvoidEvent(SeavaneEvent* event) {
  if (!event) return 0;
  Group* group = event->Group;
  Unit* unit = IdtoUnitPtr(group, event->Unit);
  EventData record = SeavaneEventData(event);
  int16_t course = 0;
  uint8_t band = 0, throttle = 0;
  if (!unit || !data_i16(record, 6, &course) || !data_u8(record, 8, &band) || !data_u8(record, 9, &throttle))
    return 0;
  const bool air = IsAirType(group->Type);
  if (band == kKeep8) {
    put_u16(record, 6, static_cast<uint16_t>(air ? group->Course : unit->Course));
    // Stored within the bands, so that the next run is always the one that restores.
    put_u8(record, 8, std::min(unit->Band, kHighestBand));
    put_u8(record, 9, unit->Air ? unit->Air->SpeedSetting : 0);
    if (air) {
      SetAirGroupThrottle(group, -1);
      SetGroupSlivers(group, DegSliver(course));
    } else {
      uint8_t fastest = 0;
      for (uint8_t s = 1; s <= 6; ++s)
        if (plane_speed(unit->Class, s) > plane_speed(unit->Class, fastest)) fastest = s;
      SetUnitThrottle(unit, fastest);
      unit->Course = course;
    }
    event->Time = 30;
    event->Flags = static_cast<uint8_t>(kEventCountdown | kEvMissileAvoid);
    return 1;
  }
  if (throttle > 9) throttle = 0;
  if (air) {
    SetAirGroupThrottle(group, throttle);
    SetGroupSlivers(group, DegSliver(course));
  } else {
    unit->Course = course;
    unit->Band = band;
    SetUnitThrottle(unit, throttle);
  }
  return 0;
}

// --- Attack orders ------------------------------------------------------------------------------------

int16_t ProcessOrderAttackEvent(SeavaneEvent* event) {
  if (!event) return 0;
  Group* owner = event->Group;
  if (!IsValidGroup(owner)) return 0;
  EventData order = SeavaneEventData(event);
  uint8_t code = 0;
  if (!data_u8(order, 4, &code)) return 0;
  char id[4];
  std::memcpy(id, order.data, 4);
  Group* target = IdtoGroupPtr(id);
  WR.Attacker = owner;
  WR.Target = target;
  if (!target) return 0;
  const bool computer = owner->Side != FriendlySide;
  int8_t kind = 0;
  switch (code) {
    case 22:
      for (Unit* u = owner->Units; u; u = u->GroupNext) u->AirState = 0;
      AirAttacker(owner, target, computer ? 1 : 0);  // the computer's order asks nothing
      return 0;
    case 25:
      if (target->Type == 'S' || target->Type == 'C') {
        WR.Kind = kReachAsuwMissiles;
        if (CheckGroupWeapons()) kind = WR.MissileInRange ? kAttackAntiShip : kAttackTorpedo;
      } else {
        WR.Kind = kReachAsw;
        if (CheckGroupWeapons()) kind = WR.MissileInRange ? kAttackStandOffAsw : kAttackTorpedo;
      }
      break;
    case 28:
      WR.Kind = kReachAswAir;
      if (CheckGroupWeapons()) kind = WR.MissileInRange ? kAttackStandOffAsw : kAttackAsw;
      break;
    case 29:
      WR.Kind = kReachAsuwGuns;
      if (CheckGroupWeapons()) kind = WR.MissileInRange ? kAttackAntiShip : kAttackGunImpact;
      break;
    default:
      return 0;
  }
  // The player may have been asked something meanwhile.
  if (kind == 0 || EventBreakFlag || StartOverAgain || !IsValidGroup(owner) || !IsValidGroup(target)) return 0;
  uint8_t* plan = AttackDoctrine(owner, target, kind);
  if (!computer) {
    WeaponAllocation(owner, target, plan, kind);
    return 0;
  }
  if (!plan) return 0;
  event->Time = 600;
  event->Flags = static_cast<uint8_t>(kEventCountdown | kEvOrderAttack);
  PostSeavaneEvent(owner, static_cast<int8_t>(kWholeGroup), kEvAttack, plan, kEventNow, 0);
  return 1;
}
