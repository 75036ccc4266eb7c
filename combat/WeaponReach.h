// Weapon reach and closing orders: whether anything of one group can reach another and how far
// it must close, the order to close for a group of ships, and the air attack order that plans
// at once or sends the aircraft on an intercept or an air-attack search.
#pragma once

#include <cstdint>

struct Group;
struct Unit;

// Kinds of a weapon request.
enum : int8_t {
  kReachAsuwGuns = 1,      // surface targets: guns, missiles in sight
  kReachAsw = 2,           // submarines: ASW weapons, torpedoes
  kReachAswAir = 3,        // the same, for an air attack
  kReachAsuwMissiles = 4,  // surface targets: missiles, torpedoes
  kReachAaw = 5,           // air targets: guns, anti-air missiles, aircraft cannon
  kReachAsuwAir = 6,       // surface targets: missiles, torpedoes, air-to-ground ordnance
};

// In-range classes of a weapon request.
enum : uint8_t { kInRangeGun = 1, kInRangeAsw = 2, kInRangeTorpedo = 3 };

// Classes stored with an order to close: the attack kind to plan with on arrival.
enum : uint8_t {
  kCloseStandOffAsw = 1,
  kCloseAsw = 2,
  kCloseTorpedo = 3,
  kCloseAirToGround = 4,
  kCloseMissile = 8,
  kCloseGun = 0x20,
  kCloseAirToAir = 0x40,
};

// The weapon request: filled by the caller, read right after CheckGroupWeapons.
struct WeaponRequest {
  Group* Attacker = nullptr;
  Group* Target = nullptr;
  Unit* TargetUnit = nullptr;    // the target unit of the weapon that needs the least closing
  int8_t Kind = 0;               // kReach...
  uint8_t MissileInRange = 0;    // a missile or a stand-off ASW weapon has a target in range
  uint8_t InRangeClass = 0;      // kInRange..., 0 none
  int16_t BestRange = 0;         // whole nm: range of the weapon that needs the least closing
};
extern WeaponRequest WR;

extern uint8_t AutomaticAttack;  // set by callers planning without the player: no "No Weapons" box
extern char AirTargetType;       // target type chosen beforehand for the player's next air attack

// Intercept and air-attack payloads (12 bytes).
constexpr uint32_t kClosingPayloadSize = 12;

// Nonzero when something of WR.Attacker is in range of WR.Target (missile flag or in-range
// class set). Otherwise tells the player why, and for the player's ships offers to close.
uint8_t CheckGroupWeapons();
// The effective range of a weapon against a target running away from it, in range's unit.
int16_t FindMaxAttackRange(int16_t weaponSpeed, int16_t targetSpeed, int16_t range);
// Orders an air group to attack a group; 1 when an attack was planned or a closing order was
// given. automatic 0: the player gave the order (questions may be asked).
int16_t AirAttacker(Group* air, Group* target, int16_t automatic);
