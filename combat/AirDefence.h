// Air and missile defence: the phase that refreshes the mounts' counters and runs automatic
// area defence, the last-ditch defence against incoming missiles, missiles fired at missiles,
// aircraft shot down and the air-to-air rolls.
#pragma once

#include <cstdint>

struct Unit;
struct Group;

void eff102();  // phase 5: mount timers and automatic area defence, every 15 s

// Whether the defender engaged the attacker with missiles (chain: the launch chain of the
// defence, may be null). Area defence does not engage yet: always 0.
int16_t AreaDefense(Group** chain, Unit* defender, Unit* attacker);
// Members of the incoming missile's salvo stopped by its target's point defence (course in
// degrees). Point defence does not fire yet: always 0.
int16_t PointDefense(Unit* missile, int16_t course);
// A missile fired at a missile reaches it: kills lower the target's salvo; a target whose salvo
// is spent is removed with the weapons aimed at it.
void CheckSAMHit(Unit* missile);
// n aircraft of an air unit are lost (n is cut to its count) and counted.
void ShootDownPlanes(Unit* air, int16_t n);
// Air-to-air rating: 5 for a missile, else the aircraft record's defence rating.
int16_t GetUnitsATA(Unit* unit);
// One air-to-air roll at chance p against rating a with the penalty flags: 1 hit, 0 miss.
int16_t AirToAirResolution(int16_t p, int16_t a, bool fast, bool small, bool lookUp);
