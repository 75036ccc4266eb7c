// Air and missile defence: the phase that refreshes the mounts' counters and runs automatic
// area defence, the last-ditch defence against incoming missiles, missiles fired at missiles,
// aircraft shot down and the air-to-air rolls.
#pragma once

#include <cstdint>

struct Unit;
struct Group;
struct MntRec;

// 20 while the current air target is less than 30 s away, else 0: added to the salvo threshold.
extern int16_t AAW_distance;

// Phase 5, every 15 game seconds: the mounts' fire-rate and guidance-channel counters recover,
// then every defending unit engages the air targets in its reach, nearest first.
void eff102();

// The defender's mounts engage the attacker (an aircraft unit or an incoming missile): missiles
// are launched into *chain (the weapon group of this defence so far, updated; chain may be
// null), guns fire, and an aircraft with cannon bursts fights at close range. Returns 1 when
// a missile mount had the attacker in its reach.
int16_t AreaDefense(Group** chain, Unit* defender, Unit* attacker);
// The salvo a mount fires at the target from load slot slot: wanted targets n (below 0: 1 or 2
// at random), k targets per guidance channel, hit percent p, the target crossing the line of
// sight. Takes the rounds from the load, books the rounds and channels of the period, sets
// NumTargets and adds the targets engaged to *counter.
int16_t AllocateSAMs(MntRec* mount, Unit* target, int16_t* counter, int16_t n, int16_t k, int16_t p, uint8_t slot,
                     uint8_t crossing);
// Members of the incoming missile's salvo stopped by its target's point defence (course in
// degrees); the whole salvo when all are stopped.
int16_t PointDefense(Unit* missile, int16_t course);
// A point-defence mount fires its free rounds, spread over its free channels, at n incoming
// missiles of record incoming (the weapon record) at hit percent p from load slot slot; hard:
// the incoming missile's hard-target bits. Returns the missiles stopped.
int16_t FireAtMissile(MntRec* mount, const uint8_t* incoming, int16_t p, int16_t n, uint8_t slot, int16_t hard);
// A missile fired at a missile reaches it: kills lower the target's salvo; a target whose salvo
// is spent is removed with the weapons aimed at it.
void CheckSAMHit(Unit* missile);
// Whether the attacker, one second on along its course, is more than a degree off the bearing
// (slivers) from the defender.
bool IsCrossing(const Unit* defender, const Unit* attacker, int32_t bearing);
// n aircraft of an air unit are lost (n is cut to its count): counted, shown, the loads and
// cannon bursts shrink with the count, and the player is told.
void ShootDownPlanes(Unit* air, int16_t n);
// Air-to-air rating: 5 for a missile; an aircraft unit armed for a strike rates by its
// loadout, else by its aircraft record's defence rating.
int16_t GetUnitsATA(Unit* unit);
// A dogfight roll between ratings a and b: 2 a firing position, 1 even, 0 none.
int16_t DogfightPosition(int16_t a, int16_t b);
// One air-to-air roll at chance p against rating a with the penalty flags: 1 hit, 0 miss.
// Chances above 100 are certain.
int16_t AirToAirResolution(int16_t p, int16_t a, bool fast, bool small, bool lookUp);
