// Weapon mounts, weapon ranges and salvo odds: the one test whether a mount can fire a class
// of weapon in a given way, the best weapon ranges of units and groups, the firing-arc test
// and the chance that a salvo scores.
#pragma once

#include <cstdint>

struct Group;
struct MntRec;

// Weapon classes: the annex kind in the top four bits.
constexpr uint16_t kGunClass = 0x3000;
constexpr uint16_t kMissileClass = 0x4000;
constexpr uint16_t kAswClass = 0x5000;
constexpr uint16_t kTorpClass = 0x6000;
constexpr uint16_t kAtoGClass = 0x7000;
constexpr uint16_t kJammerClass = 0x8000;
constexpr uint16_t kNukeClass = 0x9000;

constexpr int32_t kNoRangeTest = 320000;  // range argument of CheckMount: no range test

// Nuclear release of the side being handled (set by the routines that plan for a side).
extern uint8_t NukeFlag;
// NukeFlag := RedNukeFlag for side 1, else BlueNukeFlag.
void SetNukeFlagForSide(uint8_t side);

// Whether the mount can fire a weapon of cls in mode, at range (tenths of nm, kNoRangeTest for
// none) against band (0: none). With slotGiven only that load slot of a multi-weapon mount is
// looked at; otherwise the first eligible slot is taken and returned through *slot. *weapon
// gets the resident record of the last candidate of the class's kind (null when none), *weaponId
// the annex id of the last candidate looked at. weapon, weaponId and slot may be null.
bool CheckMount(const MntRec* mount, uint16_t cls, const uint8_t** weapon, uint16_t* weaponId, int mode,
                uint8_t* slot, bool slotGiven, int32_t range, int band);

// Best air, surface and ASW weapon ranges of every unit of the group (tenths of nm) and the
// group's best surface and air ranges (whole nm); sets NukeFlag for the group's side.
void GetBestWeaponRanges(Group* group);

// Whether the 30-degree sector of the bearing (degrees, taken mod 360) is set in the arc mask.
bool CheckArc(int32_t bearing, uint16_t mask);

// Percent chance that at least one of n shots of p percent hits.
int16_t TakeMultiShots(int16_t p, int16_t n);

// The load of a slot (0..3) of a mount; 0 for any other slot.
uint16_t MountLoad(const MntRec* mount, int slot);
