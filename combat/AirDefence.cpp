/*
 * Works out the periodic defence of units against aircraft and missiles, and the rolls that decide
 * what is shot down. A pass through eff102 first gives mounts back channels and rounds, then walks
 * the groups and their units; DefendUnit hands a defender its targets one by one to AreaDefense,
 * which sizes salvos with AllocateSAMs and launches them. CheckSAMHit settles a salvo whose target
 * is itself a missile, while PointDefense lets the target's own mounts fire at an incoming one.
 * The Channels, Fired and Loads of a mount are the budget these paths share. Questions to the
 * player and kills can free units and groups in mid-walk, so pointers are tested again after such
 * calls.
 */
#include "combat/AirDefence.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "combat/AttackPlanning.h"
#include "combat/ImpactList.h"
#include "combat/Losses.h"
#include "combat/SensorState.h"
#include "combat/WeaponDelivery.h"
#include "combat/WeaponMounts.h"
#include "combat/WeaponReach.h"
#include "sim/AirTargets.h"
#include "sim/EventHandlers.h"
#include "sim/EventQueue.h"
#include "sim/ListWalk.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

// Bonus to the salvo threshold in AllocateSAMs, rewritten by AreaDefense for each mount just
// before it sizes a salvo.
int16_t AAW_distance = 0;

namespace {

constexpr int16_t kImpactPointDefence = 4;  // a missile stopped by point defence
constexpr int32_t kFastKts = 1300;          // faster targets are harder to hit

bool IsAircraft(const Unit* u) { return u && (u->Type == 'A' || u->Type == 'H'); }
bool IsBaseType(char t) { return t == 'a' || t == 'b' || t == 'c' || t == 'p'; }
bool Stopping() { return EventBreakFlag || StartOverAgain; }

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// Tests the kind before the record is read, so callers index bytes only in the layout they expect
// and must handle null.
const uint8_t* RecordOfKind(uint16_t id, int kind) { return annex_kind(id) == kind ? annex_record(id) : nullptr; }

// The mount's own record; null for an aircraft's loadout mounts.
const uint8_t* MountRecord(const MntRec* m) { return RecordOfKind(m->Mount, kMountAnnex); }

// Guidance channels and rounds of the current period still free on the mount; a mount without
// a mount record (an aircraft's loadout) has 2 of each.
void FreeCapacity(const MntRec* m, int32_t* channels, int32_t* rounds) {
  const uint8_t* z = MountRecord(m);
  if (!z) {
    *channels = *rounds = 2;
    return;
  }
  *channels = z[9] - m->Channels;
  *rounds = z[10] - m->Fired;
}

// A mount without a mount record has no arc to test and covers both sides.
bool CoversSide(const MntRec* m, int32_t side) {
  const uint8_t* z = MountRecord(m);
  return !z || CheckArc(side, annex_u16(z, 4));
}

// The weapon of a load slot: the mount's own, or the slot's of a multi-weapon mount.
uint16_t SlotWeapon(const MntRec* m, uint8_t slot) {
  if (annex_kind(m->Weapon) != kMultiAnnex || m->Weapon == kNoAnnex) return m->Weapon;
  const uint8_t* multi = annex_record(m->Weapon);
  // The weapon ids of a multi-weapon mount are 16-bit values from byte 2 on, so slot 3 reads bytes
  // 8 and 9; a higher slot gives kNoAnnex.
  return multi && slot < 4 ? annex_u16(multi, 2 + 2 * slot) : kNoAnnex;
}

void TakeLoad(MntRec* m, uint8_t slot, int32_t n) {
  // Loads is unsigned: without the floor at zero, taking more than is left would wrap to a huge
  // load.
  const int32_t left = m->Loads[slot] - n;
  m->Loads[slot] = static_cast<uint16_t>(left > 0 ? left : 0);
}

// reach less the part the target's speed takes off it at the missile's speed.
int64_t Outrun(int64_t reach, int32_t targetKts, int32_t missileKts) {
  // A reach of 400 against a 600-knot target with a 2400-knot missile shrinks by 100 to 300. A
  // target faster than the missile makes the result negative, which fails the caller's range test.
  // A missile speed of zero leaves the reach whole and avoids the division.
  return missileKts ? reach - reach * targetKts / missileKts : reach;
}

// The player's launch range setting applied to a reach against aircraft (air: the missile's air
// range). A surface defender at the longest setting takes 3/16 off a long reach, an air
// defender 1/8.
int64_t HeldReach(int64_t reach, int32_t air, bool airDefender) {
  // Settings 1 and 2 cap the reach at a fraction of the air range, not of the reach already cut by
  // Outrun: with air 800 and reach 600, setting 2 gives 400. At setting 3 a reach of 800 becomes
  // 700 for an air defender and 650 for a surface one.
  switch (AAW_AAM_Range) {
    case 1: return reach < air / 4 ? reach : air / 4;
    case 2: return reach < air / 2 ? reach : air / 2;
    case 3:
      if (reach <= 600) return reach;
      return airDefender ? reach - reach / 8 : reach - reach * 3 / 16;
    default: return reach - reach / 8;
  }
}

// Whether an attack event of the defender's group already sends the defender at the target.
bool AttackQueued(const Unit* d, const Unit* a) {
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
    if (SeavaneEventType(e) != kEvAttack || e->Group != d->Group || !e->Data) continue;
    const int n = AttackListEntries(e->Data);
    for (int i = 0; i < n; ++i) {
      const AttackEntry entry = DecodeAttackEntry(e->Data + 1 + i * kAttackEntrySize);
      // Unit numbers are matched together with the two id bytes of the target's group, so a unit
      // of the same number in another group does not count.
      if (entry.Attacker == d->Number && entry.TargetUnit == a->Number &&
          std::memcmp(entry.TargetId, a->Group->Id, 2) == 0)
        return true;
    }
  }
  return false;
}

// The air defender of the player asks before it fires; 1 when the shot may go.
bool PlayerAllowsLaunch(Unit* d, Unit* a, bool* stop) {
  char id[16], text[160];
  std::snprintf(text, sizeof text, "Enemy %s Unit %s in range of your Air Group %s, want to launch missiles?",
                a->Type == 'M' ? "Missile" : "Aircraft", GetUnitId(a, id), d->Group->Id);
  // The game may change while the question is open, so both units are checked afterwards, and a
  // yes counts only if both still stand and nothing stops the pass.
  const bool yes = Staff(FriendlySide, 0x602, 0, text, d) != 0;
  CleanUpAfterStaff();
  *stop = Stopping() || !IsValidPtr(d) || !IsValidPtr(a);
  return yes && !*stop;
}

// The cannon duel of an air defender closer than 3 nm: kills of its bursts.
int16_t CannonDuel(Unit* d, Unit* a) {
  char text[96], idD[16], idA[16];
  std::snprintf(text, sizeof text, "Air Unit %s engaging Air Unit %s with cannons!", GetUnitId(d, idD),
                GetUnitId(a, idA));
  MessageLine(text, 1);
  const int16_t ra = GetUnitsATA(d), rb = GetUnitsATA(a);
  const uint8_t* plane = RecordOfKind(d->Class, kPlaneAnnex);
  const int32_t gun = plane ? plane[40] : 0;
  int16_t kills = 0;
  // One try for each plane of the flight while Spare14 lasts. A try that does not win position 2
  // costs nothing; one that does uses up one of Spare14, hit or miss.
  for (int i = 0; i < d->Air->Count && d->Air->Spare14 > 0; ++i) {
    if (DogfightPosition(ra, rb) != 2) continue;
    --d->Air->Spare14;
    // With gun 40 against a rating of 30 the bound is 40, so rolls 0 to 39 kill. The sum may
    // exceed the planes present; ShootDownPlanes cuts it down.
    if (AbsL(Random()) % 100 < gun - rb + 30) ++kills;
  }
  return kills;
}

// A missile unit with no missiles left or a flight with no planes left; the record still exists
// and the caller has to free it.
bool Spent(const Unit* t) {
  if (t->Type == 'M') return t->Missile && t->Missile->Salvo == 0;
  return IsAircraft(t) && t->Air && t->Air->Count == 0;
}

// One defender against its air targets, nearest first, while its mounts keep engaging. True
// when it engaged any; *stop when a question changed the game meanwhile.
bool DefendUnit(Unit* d, bool* stop) {
  // The launch group is kept across all targets of this defender, so each LaunchMissile call
  // receives the group the one before returned.
  Group* chain = nullptr;
  Unit* previous = nullptr;
  bool any = false;
  if (d->AirRange / 10 <= 0) return false;  // no anti-air reach: nothing is ever a target
  // d is live here and after every engagement (checked below before the next search).
  while (Unit* t = FindAirTargetOfLive(d, previous)) {
    const int16_t engaged = AreaDefense(&chain, d, t);
    if (Stopping()) {
      *stop = true;
      return any;
    }
    if (engaged) any = true;
    // previous anchors the next search, so it must still be live too; an engagement may have freed
    // it.
    if (!IsValidPtr(d) || (previous && !IsValidPtr(previous))) break;
    // The target vanished during the engagement: search again from the same anchor.
    if (!IsValidPtr(t)) continue;
    if (Spent(t)) {
      // Missiles aimed at the target go first, as they hold a pointer to it in Target.
      free_TargetedMissiles(t, nullptr);
      free_Unit(t);
      continue;
    }
    // A live target that was not engaged ends the search; farther ones are not tried in this pass.
    // The anchor moves on only past an engaged target that survived, which keeps the loop from
    // picking it again.
    if (!engaged) break;
    previous = t;
  }
  return any;
}

// In a base group every unit defends; in other groups only types S and C and aircraft do.
bool DefendsIn(const Group* g, const Unit* u) {
  if (IsBaseType(g->Type)) return true;
  return u->Type == 'S' || u->Type == 'C' || IsAircraft(u);
}

// The units of the master list in its order, made again when the lists changed: a walk over
// them can fetch the records a few steps ahead instead of following the chain one by one.
const std::vector<Unit*>& MasterUnits() {
  static std::vector<Unit*> kept;
  static uint64_t madeAt = 0;
  static bool made = false;
  // RecordListChanges is the key of the cached list: code that links or unlinks units must change
  // it, or freed units would stay in the list. The returned reference is good only until the next
  // such change.
  if (!made || madeAt != RecordListChanges) {
    kept.clear();
    for (Unit* u = Bhead.FirstUnit; u; u = u->Next) kept.push_back(u);
    madeAt = RecordListChanges;
    made = true;
  } else if constexpr (kCheckRecordCaches) {
    size_t i = 0;
    for (Unit* u = Bhead.FirstUnit; u; u = u->Next, ++i)
      if (i >= kept.size() || kept[i] != u) RecordCacheMismatch("MasterUnits");
    if (i != kept.size()) RecordCacheMismatch("MasterUnits");
  }
  return kept;
}

// Each mount's counters are worked out from its own fields and its unit alone, so the mounts
// are taken in any order: several units' mount chains are followed side by side, their records
// fetched together rather than one after another.
void RecoverCounters() {
  const int h = TimeFactor < 30 ? 1 : 0;
  const auto recover = [h](const Unit* u, bool air, MntRec* m) {
    // Counters already clear are left unwritten, so that their records stay clean in the cache.
    if ((m->Fired == 0 || !air) && (m->Channels != 0 || m->Spare32 != 0)) {
      m->Channels = 0;
      m->Spare32 = 0;
    }
    if (m->Fired == 0) return;
    int32_t back;
    if (air) {
      back = (u->Air ? u->Air->Count : 0) << h;
    } else {
      const uint8_t* z = MountRecord(m);
      // Below a TimeFactor of 30 a mount recovers half its rounds, rounded up: with 5 rounds a
      // period and 7 fired, 3 come back and Fired drops to 4. From 30 on all 5 come back and 2
      // remain.
      back = ((z ? z[10] : 2) + h) >> h;
    }
    const int32_t left = m->Fired - back;
    m->Fired = static_cast<int16_t>(left > 0 ? left : 0);
  };
  struct Lane {
    const Unit* unit = nullptr;
    bool air = false;
    MntRec* mount = nullptr;
  };
  // The fields read, which may lie in two cache lines of a record.
  const auto fetchUnit = [](const Unit* u) {
    __builtin_prefetch(&u->Mounts);
    __builtin_prefetch(&u->Type);
  };
  const auto fetchMount = [](const MntRec* m) {
    __builtin_prefetch(&m->Next);
    __builtin_prefetch(&m->Fired);
  };
  constexpr size_t kLanes = 8, kUnitsAhead = 16;
  const std::vector<Unit*>& units = MasterUnits();
  Lane lanes[kLanes];
  size_t taken = 0, busy = 0;
  // Gives a lane the next unit that has mounts. When none is left the lane keeps its null mount
  // and is passed over, and busy, the number of lanes still holding a mount, falls until the loop
  // below ends.
  const auto take = [&](Lane& lane) {
    while (taken < units.size()) {
      if (taken + kUnitsAhead < units.size()) fetchUnit(units[taken + kUnitsAhead]);
      const Unit* u = units[taken++];
      if (!u->Mounts) continue;
      lane = {u, IsAircraft(u), u->Mounts};
      fetchMount(lane.mount);
      ++busy;
      return;
    }
  };
  for (Lane& lane : lanes) take(lane);
  while (busy) {
    for (Lane& lane : lanes) {
      if (!lane.mount) continue;
      MntRec* const m = lane.mount;
      // The lane steps on before the counters are worked out, so the next record can be requested
      // while other lanes run.
      lane.mount = m->Next;
      recover(lane.unit, lane.air, m);
      if (lane.mount) {
        fetchMount(lane.mount);
      } else {
        --busy;
        take(lane);
      }
    }
  }
}

}  // namespace

void eff102() {
  // Calls closer than 15 units of game time to the last pass do nothing.
  if (static_cast<int64_t>(GameTime) - EffectTime102 < 15) return;
  EffectTime102 = GameTime;
  RecoverCounters();

  // Targets shot down are freed as the walk goes, and their groups with them.
  ListWalk<Group> walk;
  for (Group* g = Bhead.FirstGroup; g;) {
    walk.Visit(g);
    // Fetched before the units act, since g may be freed meanwhile; walk.Resume decides where to
    // go on, as next may be gone as well.
    Group* next = g->Next;
    const char type = g->Type;
    if (type == 'S' || type == 'C' || type == 'A' || type == 'H' || IsBaseType(type)) {
      bool any = false, stop = false;
      for (Unit* u = g->Units; u && !stop;) {
        Unit* nextUnit = u->GroupNext;
        // Snapshot of the change counter; if it is the same after the unit's defence, the costlier
        // pointer checks below can be skipped.
        const uint64_t changes = RecordListChanges;
        if (DefendsIn(g, u) && DefendUnit(u, &stop)) any = true;
        if (stop) break;
        // Nothing was linked, unlinked or freed meanwhile: the group and the next unit stand.
        const bool unchanged = RecordListChanges == changes;
        if (unchanged && !kCheckRecordCaches) {
          u = nextUnit;
          continue;
        }
        const bool groupStands = IsValidPtr(g);
        // The next unit is followed only if it still exists and still belongs to g; otherwise the
        // walk of this group ends.
        Unit* const after = groupStands && nextUnit && IsValidPtr(nextUnit) && nextUnit->Group == g ? nextUnit : nullptr;
        if (unchanged && (!groupStands || after != nextUnit)) RecordCacheMismatch("eff102 units");
        if (!groupStands) break;
        u = after;
      }
      // A question changed the game under the walk, so nothing held here is touched again.
      if (stop) return;
      // Engagements use up loads, so the group's weapon ranges are worked out anew.
      if (any && IsValidPtr(g)) GetBestWeaponRanges(g);
    }
    g = walk.Resume(next, Bhead.FirstGroup, [](Group*) { return true; }, [](Group* n) { return n->Next; });
  }
}

// Offers the target to each mount of d in turn: a missile mount may launch, a mount that fails the
// missile check may fire as a gun. A result of 1 does not prove a launch: a mount barred by
// altitude band or a refused question leaves it at 1, and a mount whose reach falls short sets it
// back to 0.
int16_t AreaDefense(Group** chain, Unit* d, Unit* a) {
  if (!IsValidPtr(d) || !IsValidPtr(a) || !d->Group || !a->Group) return 0;
  const bool airTarget = IsAircraft(a);
  // After this test an aircraft target has its Air record and any other target is a missile with
  // its Missile record, which the later reads rely on.
  if (airTarget ? !a->Air : (a->Type != 'M' || !a->Missile)) return 0;
  const bool airDefender = IsAircraft(d) && d->Air;
  const bool players = d->Group->Side == FriendlySide;
  Group* local = nullptr;
  Group** launch = chain ? chain : &local;

  int32_t du = 0, bearing = 0;
  FindRangeBearing(d->Lat, d->Lon, a->Lat, a->Lon, &du, &bearing);
  // Ranges from here on are in tenths of a nautical mile, hence the factor 10 on the line of
  // sight.
  const int32_t r = DU_NM10(du);
  const int32_t los = LosRange(d->Band, a->Band) * 10;
  const bool inSight = los >= r;
  // The bearing is reduced to one of two sides for the arc test: 0 to 179 degrees count as 90, 180
  // to 359 as 270.
  const int32_t side = SliverDeg(bearing) % 360 < 180 ? 90 : 270;
  const int32_t threats = airTarget ? a->Air->Count : a->Missile->Salvo;
  int16_t engaged = 0, kills = 0, counter = 0;
  int32_t previous = 0;

  for (MntRec* m = d->Mounts; m; m = m->Next) {
    const uint8_t* w = nullptr;
    uint16_t weapon = kNoAnnex;
    uint8_t slot = 0;
    if (!CheckMount(m, kMissileClass, &w, &weapon, 16, &slot, false, r, a->Band)) {
      // Anti-aircraft guns: one roll each.
      const uint8_t* gun = nullptr;
      slot = 0;
      // The gun check is made without a range test, so the gun's own range is compared here.
      if (CheckMount(m, kGunClass, &gun, nullptr, 1, &slot, false, kNoRangeTest, 0) && annex_u16(gun, 4) > r) {
        int32_t p = gun[9];
        if (a->Band == 11 && gun[10] > 11) p -= 15;
        const int32_t luck = AbsL(Random()) % 15;
        // With p 40, luck 7 and a target rating of 10 the sum is 67, so rolls 0 to 66 score. Kills
        // are gathered and applied after the mount loop, so the target keeps its planes while
        // mounts are still choosing.
        if (luck - GetUnitsATA(a) + p + 30 > AbsL(Random()) % 100) ++kills;
        if (m->Loads[slot]) --m->Loads[slot];
      }
      continue;
    }

    int32_t channels, rounds;
    int16_t perTarget = 1;
    if (airDefender) {
      // A flight's capacity grows with its planes: four planes give 8 channels and 8 rounds.
      // AllocateSAMs reaches the same 8 by multiplying the 2 of a loadout mount by perTarget.
      channels = rounds = 2 * d->Air->Count;
      perTarget = d->Air->Count;
    } else {
      FreeCapacity(m, &channels, &rounds);
    }
    if (rounds < 1 || channels < 0) continue;
    if (!inSight && !(w[18] & 1)) continue;  // beyond sight only with mid-course guidance

    engaged = 1;
    if (a->Band > w[17]) continue;
    // A target below the weapon's lowest band can still be engaged if that band is under 13 and
    // the range is within three quarters of the line of sight: with los 200, r must be under 150.
    if (a->Band < w[16] && !(w[16] < 13 && r < los * 3 / 4)) continue;

    const int16_t p = w[14];
    const int32_t air = annex_u16(w, 6);
    const int32_t speed = annex_u16(w, 10);
    int64_t reach = air;
    is_crossing = IsCrossing(d, a, bearing) ? 1 : 0;
    if (airTarget && !airDefender) {
      // Enough salvos are already on their way for every plane, so a zero reach makes the range
      // test below turn the mount away.
      if (SalvosAimedAt(d, a) >= a->Air->Count) {
        reach = 0;
      } else {
        reach = Outrun(reach, a->Speed, speed);
        if (players) reach = HeldReach(reach, air, false);
      }
    } else if (airTarget) {
      if (reach > r) {
        // An air defender holds fire once a single salvo is in flight or an attack on this target
        // is queued.
        if (SalvosAimedAt(d, a) > 0 || AttackQueued(d, a)) {
          reach = 0;
        } else {
          reach = Outrun(reach, a->Speed, speed);
          if (players) reach = HeldReach(reach, air, true);
        }
      }
    } else if (!players && !is_crossing && speed) {
      // A missile coming nearly straight in closes the distance itself, so computer defenders fire
      // early: reach 400, target 600 knots and weapon 2400 knots give 400 + 300 x 600 / 2400 =
      // 475. The speed test also prevents a division by zero.
      reach += reach * 3 / 4 * a->Speed / speed;
    }
    // The second test is the weapon's minimum range.
    if (reach < r || annex_u16(w, 8) > r) {
      engaged = 0;
      continue;
    }
    if (!airDefender && !CoversSide(m, side)) continue;

    // Under half a minute of flight at the target's speed raises the threshold by 20: at 600
    // knots, r 49 gives 588 / 600 = 0 and the bonus, r 50 gives 1 and none.
    AAW_distance = a->Speed > 0 && int64_t{r} * 12 / a->Speed < 1 ? 20 : 0;
    const int16_t salvo = AllocateSAMs(m, a, &counter, static_cast<int16_t>(threats - previous), perTarget, p, slot,
                                       is_crossing);
    previous = salvo;
    if (salvo < 1) continue;

    if (airDefender && players) {
      // AllocateSAMs has already taken the rounds; they go back while the player is asked, and are
      // taken again only for a launch at a missile.
      m->Loads[slot] = static_cast<uint16_t>(m->Loads[slot] + salvo);
      bool stop = false;
      const bool yes = PlayerAllowsLaunch(d, a, &stop);
      if (stop) {
        NumTargets = 0;
        return engaged;
      }
      if (yes && !airTarget) {
        TakeLoad(m, slot, salvo);
        *launch = LaunchMissile(*launch, d, a, m, weapon, static_cast<uint16_t>(salvo));
      } else {
        NumTargets = 0;  // nothing launched holds the channels
        // Against aircraft a yes launches nothing here but passes both groups to AirAttacker.
        if (yes) AirAttacker(d->Group, a->Group, 0);
        if (Stopping()) return engaged;
      }
    } else {
      *launch = LaunchMissile(*launch, d, a, m, weapon, static_cast<uint16_t>(salvo));
      if (d->Type != 'U') PostReloadEvent(d);
    }
    // Launches and questions can free either unit, and the next turn of the loop reads both.
    if (!IsValidPtr(d) || !IsValidPtr(a)) return engaged;
    // counter adds up the targets covered by all mounts so far; once it reaches the threat count
    // the remaining mounts hold their fire.
    if (threats - counter <= 0) break;
  }

  // Cannons come in below 3 nm and add to the gun kills, so the losses are applied and reported
  // once.
  if (r < 30 && airDefender && d->Air->Spare14 != 0) kills = static_cast<int16_t>(kills + CannonDuel(d, a));
  if (kills) ShootDownPlanes(a, kills);
  return engaged;
}

// Chooses a salvo of mount m for up to n targets, charges it to the mount and returns its size. k
// scales channels and rounds, being the number of planes for a flight and 1 for other mounts. The
// charge happens here, before any launch, so a caller that does not launch must give the load
// back. NumTargets carries the targets covered to the launch that follows.
int16_t AllocateSAMs(MntRec* m, Unit* a, int16_t* counter, int16_t n, int16_t k, int16_t p, uint8_t slot,
                     uint8_t crossing) {
  if (!m || !a || slot > 3) return 0;
  // A negative n, as when the previous mount's salvo was larger than the threat count, is replaced
  // by 1 or 2 at random.
  if (n < 0) n = static_cast<int16_t>(1 + AbsL(Random()) % 2);
  const uint8_t* w = RecordOfKind(SlotWeapon(m, slot), kMissileAnnex);
  if (!w) return 0;
  const bool nuclear = is_nuclear_damage(annex_u16(w, 2));

  int32_t channels, rounds;
  FreeCapacity(m, &channels, &rounds);
  int32_t targets = Min(n, channels * k);
  if (targets < 0) targets = 0;
  rounds = Min(rounds * k, m->Loads[slot]);

  int32_t q = p;
  if (a->Speed > kFastKts) q -= 30;
  if (a->Type == 'M') {
    const uint8_t* incoming = RecordOfKind(a->Class, kMissileAnnex);
    if (incoming && (incoming[12] & 1)) q -= 10;
    // Crossing cuts the chance to a quarter after the deductions: p 70 against a fast target with
    // the flag set gives 30, and crossing leaves 7.
    if (crossing) q /= 4;
  }
  if (q < 1) q = 1;

  // Shots per target until the salvo is likely enough to score, or the rounds run out.
  const int32_t threshold = Min(95, AAW_SAM_Mod + AAW_distance + 59);
  int32_t s = 1, salvo = 0;
  for (;; ++s) {
    // With 3 targets and 8 rounds, one and two shots each need 3 and 6; if two do not pass the
    // threshold, three would need 9, so all 8 are fired. This test comes first, so the salvo does
    // not exceed the rounds.
    if (s * targets >= rounds) {
      salvo = rounds;
      break;
    }
    if (TakeMultiShots(static_cast<int16_t>(q), static_cast<int16_t>(s)) > threshold) {
      salvo = s * targets;
      break;
    }
  }
  // With n at 0 the loop ends on an empty salvo; one shot at one target is made of it.
  if (salvo == 0) salvo = 1;
  if (targets == 0) targets = 1;
  if (nuclear) salvo = targets = 1;

  TakeLoad(m, slot, salvo);
  m->Fired = static_cast<int16_t>(m->Fired + s);
  m->Channels = static_cast<int8_t>(m->Channels + targets);
  NumTargets = static_cast<int16_t>(targets);
  // A nuclear round is charged as one shot at one target but counts as covering all n threats.
  if (counter) *counter = static_cast<int16_t>(*counter + (nuclear ? n : targets));
  return static_cast<int16_t>(salvo);
}

// Moves the target ahead by 1/3600 of SpeedDU and asks whether its bearing from d shifts by more
// than one degree. NewPos takes longitude first, FindRangeBearing latitude first.
bool IsCrossing(const Unit* d, const Unit* a, int32_t bearing) {
  int32_t lon = a->Lon, lat = a->Lat;
  NewPos(&lon, &lat, DegSliver(a->Course), a->SpeedDU / 3600);
  int32_t du = 0, ahead = 0;
  FindRangeBearing(d->Lat, d->Lon, lat, lon, &du, &ahead);
  // Brings the difference into 0 to 180 degrees across north: from 359 to 1 gives -358, then 2,
  // which counts as crossing.
  int32_t diff = (ahead - bearing) % kSliver360;
  if (diff < 0) diff += kSliver360;
  if (diff > kSliver180) diff = kSliver360 - diff;
  return diff > kSliversPerDegree;
}

// Returns how many missiles of the salvo the target's mounts stop. Salvo itself is not reduced
// here, so the caller has to subtract the result.
int16_t PointDefense(Unit* w, int16_t course) {
  if (!IsValidPtr(w) || !w->Missile) return 0;
  MissileRec* r = w->Missile;
  Unit* t = r->Target;
  const uint8_t* M = RecordOfKind(w->Class, kMissileAnnex);
  if (!M || !IsValidPtr(t)) return 0;  // only missiles are met by point defence
  int32_t c = course % 360;
  // The remainder of a negative course is negative in C++: -10 becomes 350.
  if (c < 0) c += 360;
  const int32_t side = c < 180 ? 90 : 270;
  const int16_t hard = M[19] & 3;
  const int32_t salvo = r->Salvo;
  int32_t stopped = 0;
  for (MntRec* m = t->Mounts; m && stopped < salvo; m = m->Next) {
    int32_t channels, rounds;
    FreeCapacity(m, &channels, &rounds);
    if (rounds <= 0 || channels <= 0) continue;
    const uint8_t* weapon = nullptr;
    uint8_t slot = 0;
    int32_t p = 0;
    bool fires = false;
    // The missile's whole band range must lie inside that of the weapon; otherwise the mount is
    // tried as a gun.
    if (CheckMount(m, kMissileClass, &weapon, nullptr, 16, &slot, false, kNoRangeTest, 0) && M[16] >= weapon[16] &&
        M[17] <= weapon[17]) {
      p = weapon[14];
      fires = true;
    } else {
      // The check for missiles may have set the slot, so the gun check starts from 0 again.
      slot = 0;
      if (CheckMount(m, kGunClass, &weapon, nullptr, 1, &slot, false, kNoRangeTest, 0)) {
        p = weapon[9];
        if (M[16] == 11 && weapon[10] > 11) p -= 15;
        fires = p != 0;
      }
    }
    if (!fires || !CoversSide(m, side)) continue;
    // Each mount is offered only the missiles still flying, so later mounts do not fire at ones
    // already stopped.
    const int16_t got = FireAtMissile(m, M, static_cast<int16_t>(p), static_cast<int16_t>(salvo - stopped), slot, hard);
    if (got > 0) AddImpact(static_cast<int16_t>(AbsL(Random()) % 8), kImpactPointDefence);
    stopped += got;
  }
  return static_cast<int16_t>(stopped >= salvo ? salvo : stopped);
}

// Spends the mount's free rounds on up to n missiles, one kill at most for each channel. Rounds
// and channels are charged for misses too, so a second call in the same period finds less.
int16_t FireAtMissile(MntRec* m, const uint8_t* M, int16_t p, int16_t n, uint8_t slot, int16_t hard) {
  if (!m || !M || n <= 0 || slot > 3) return 0;
  int32_t q = p;
  if (annex_u16(M, 10) > kFastKts) q -= 30;
  if (M[12] & 1) q -= 10;
  if (hard) q /= 4;
  if (q < 1) q = 1;
  int32_t channels, rounds;
  FreeCapacity(m, &channels, &rounds);
  if (channels <= 0 || rounds <= 0) return 0;
  // Spreads the rounds evenly, the first channels taking the remainder: 7 rounds on 3 channels
  // fire 3, 2 and 2. With fewer rounds than channels the loop stops at the first channel left
  // without a shot.
  const int32_t each = rounds / channels;
  int32_t extra = rounds % channels;
  int16_t stopped = 0;
  for (int32_t c = 0; c < channels; ++c) {
    int32_t shots = each + (extra > 0 ? 1 : 0);
    if (extra > 0) --extra;
    if (shots > m->Loads[slot]) shots = m->Loads[slot];
    if (shots <= 0) break;
    m->Fired = static_cast<int16_t>(m->Fired + shots);
    m->Channels = static_cast<int8_t>(m->Channels + 1);
    TakeLoad(m, slot, shots);
    const int32_t chance = shots > 1 ? TakeMultiShots(static_cast<int16_t>(q), static_cast<int16_t>(shots)) : q;
    // Stops as soon as n are down, leaving the rounds of the other channels unspent.
    if (AbsL(Random()) % 100 < chance && ++stopped >= n) return n;
  }
  return stopped;
}

// Settles salvo s against the missile unit it was aimed at. Other targets are left alone, as t
// must have a Missile record.
void CheckSAMHit(Unit* s) {
  if (!IsValidPtr(s) || !s->Missile) return;
  MissileRec* rs = s->Missile;
  Unit* t = rs->Target;
  if (!IsValidPtr(t) || !t->Missile) return;
  MissileRec* rt = t->Missile;
  if (rt->Salvo == 0) return;
  int32_t targets = Min(rs->Targets, rt->Salvo);
  if (targets == 0) targets = rs->Targets / 2;
  if (targets < 1) targets = 1;  // salvos from an attack list hold no channels
  int32_t shots = rs->Salvo;
  const uint8_t* rec = RecordOfKind(s->Class, kMissileAnnex);
  const uint8_t* trec = RecordOfKind(t->Class, kMissileAnnex);
  int32_t p = rec ? rec[14] : 0;
  if (IsAircraft(rs->Launcher)) p += 20;
  if (t->Speed > kFastKts) p -= 30;
  if (trec && (trec[12] & 1)) p -= 10;
  if (p < 1) p = 1;
  // Shots are dealt like rounds in FireAtMissile: 5 shots at 3 targets go 2, 2 and 1, and each
  // group of shots can score once.
  const int32_t each = shots / targets;
  int32_t extra = shots % targets;
  int32_t kills = 0;
  for (int32_t i = 0; i < targets && shots > 0 && kills < targets; ++i) {
    const int32_t n = each + (extra > 0 ? 1 : 0);
    if (extra > 0) --extra;
    if (n <= 0) break;
    shots -= n;
    const int32_t chance = n > 1 ? TakeMultiShots(static_cast<int16_t>(p), static_cast<int16_t>(n)) : p;
    if (AbsL(Random()) % 100 <= chance) ++kills;
  }
  rt->Salvo = static_cast<uint8_t>(rt->Salvo - Min(kills, rt->Salvo));
  for (int32_t i = 0; i < kills; ++i) MapHit(t);
  if (rt->Salvo == 0) {
    // Missiles aimed at t go before t itself; neither t nor rt may be used after this.
    free_TargetedMissiles(t, s);
    free_Unit(t);
  }
}

// Takes up to n planes from a flight, scales what it carries and reports the loss. A flight left
// with no planes is not freed here: DefendUnit finds it through Spent and frees it.
void ShootDownPlanes(Unit* a, int16_t n) {
  if (!IsValidPtr(a) || !a->Air || !IsAircraft(a) || !a->Group) return;
  const int32_t before = a->Air->Count;
  if (n > before) n = static_cast<int16_t>(before);
  if (n <= 0) return;  // nothing lost: nothing to count, scale or tell
  const int32_t left = before - n;
  a->Air->Count = static_cast<uint8_t>(left);
  KilledOffPlane(a->Class, n, a->Group->Side);
  if (a->TacShown || a->Group->OpShown)
    for (int i = 0; i < n; ++i) {
      myPlaySound(1);
      MapHit(a);
    }
  // The dead planes take their share of the stores along, rounded against the survivors: when one
  // of 4 planes falls, a load of 8 becomes 6 and a load of 3 becomes 2. before is above zero here,
  // since n was cut to it and is positive.
  for (MntRec* m = a->Mounts; m; m = m->Next)
    for (uint16_t& load : m->Loads) load = static_cast<uint16_t>(int64_t{load} * left / before);
  a->Air->Spare14 = static_cast<uint8_t>(int64_t{a->Air->Spare14} * left / before);

  char text[160];
  if (a->Group->Side != FriendlySide) {
    std::snprintf(text, sizeof text, "Sir, we have just shot down %d %s!", n, a->Name);
    // A computer flight holding its radars ready turns them on.
    if (a->AirRadar == kSensorPassive || a->SurfRadar == kSensorPassive) {
      // If no memory is given, the sensor event is left out and the rest goes on.
      if (uint8_t* p = static_cast<uint8_t*>(NewPtr(4))) {
        p[0] = 0;
        p[1] = kSensorOn;
        p[2] = kSensorOn;
        p[3] = kSensorUnchanged;
        PostSeavaneEvent(a->Group, static_cast<int8_t>(kWholeGroup), kEvSensorSet, p, kEventCountdown, 1);
      }
      ClearIntermittentEvents(a->Group, a, 1, 1, 0, 0x0F);
    }
  } else {
    char id[16];
    std::snprintf(text, sizeof text, "Sir, %d %s, of Air Unit %s, %s just been shot down!", n, a->Name,
                  GetUnitId(a, id), n == 1 ? "has" : "have");
  }
  // The message may let the game change, so a is not read after it.
  Staff(FriendlySide, 0x604, 0, text, a);
  CleanUpAfterStaff();
}

// Air combat rating: 5 for a missile, and the loadout's figure for a flight that still has a load
// in a mount whose weapon record marks it for this. Once such loads are gone the plane's own byte
// 41 counts, and a unit without a plane record gets 0.
int16_t GetUnitsATA(Unit* u) {
  if (!u) return 0;
  if (u->Type == 'M') return 5;
  if (IsAircraft(u)) {
    for (const MntRec* m = u->Mounts; m; m = m->Next) {
      if (MountLoad(m, 0) == 0) continue;
      const uint8_t* missile = RecordOfKind(m->Weapon, kMissileAnnex);
      const uint8_t* bomb = RecordOfKind(m->Weapon, kAtoGAnnex);
      if ((missile && missile[13]) || (bomb && bomb[6])) {
        const uint8_t* loadout = RecordOfKind(u->Mounts->Mount, kLoadoutAnnex);
        return loadout ? loadout[17] : 0;
      }
    }
  }
  const uint8_t* plane = RecordOfKind(u->Class, kPlaneAnnex);
  return plane ? plane[41] : 0;
}

// The rolls below read as signed bytes would wrap beyond 127; they are reckoned in full, so a
// chance above 100 always succeeds and one below 0 never does.
int16_t DogfightPosition(int16_t a, int16_t b) {
  // Ratings 50 against 40 give t = 40: rolls 0 to 39 return 2, 40 to 59 return 1, and the rest 0.
  const int32_t t = int32_t{a} + 30 - b;
  const int32_t r = AbsL(Random()) % 100;
  if (r < t) return 2;
  return r < t + 20 ? 1 : 0;
}

int16_t AirToAirResolution(int16_t p, int16_t a, bool fast, bool small, bool lookUp) {
  // p 60 against 40 gives a chance of 50, and 10 once fast and small are taken off. A difference
  // of -30 to -21 counts as 5 and anything lower as 1, before the deductions, which can push the
  // chance below zero.
  const int32_t d = int32_t{p} - a;
  int32_t chance = d + 30;
  if (d < -30)
    chance = 1;
  else if (d < -20)
    chance = 5;
  if (fast) chance -= 30;
  if (small) chance -= 10;
  if (lookUp) chance -= 10;
  return chance > AbsL(Random()) % 100 ? 1 : 0;
}
