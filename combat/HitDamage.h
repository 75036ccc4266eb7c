// Hits and critical damage: the one entry point of every hit on a ship, submarine or base,
// armour, the number of critical hits and what each critical does.
#pragma once

#include <cstdint>

struct Unit;

// Damage kinds of a hit.
enum : int16_t {
  kHitTorpedo = 1,
  kHitNuclear = 2,
  kHitLight = 3,
  kHitRocket = 4,  // guns and rockets: penetration one class lower
  kHitAntiShip = 5,
  kHitLightMissile = 6,
  kHitAsw = 7,
  kHitAntiRadiation = 8,
  kHitRunway = 9,
};

// Critical bits (Unit.Crits).
enum : uint16_t {
  kCritMount = 1,
  kCritSensor = 2,
  kCritEngineering = 4,
  kCritRudder = 8,
  kCritSonar = 16,
  kCritBridge = 32,
  kCritFlightDeck = 64,
  kCritHull = 128,
  kCritFire = 256,
  kCritHangar = 512,
  kCritSmallFire = 1024,
  kCritMagazine = 2048,
  kCritBoiler = 4096,
  kCritAircraftOnGround = 8192,
  kCritCrater = 16384,
};

// Damage points a catastrophic critical returns.
constexpr int32_t kCatastrophicDamage = 30000;

// The four critical tables, ten entries each.
extern const uint16_t ShipCrit[10];
extern const uint16_t SubCrit[10];
extern const uint16_t TpShipCrit[10];
extern const uint16_t BaseCrit[10];

// Armour tables by penetration class 0..5: damage divisor and percent chance that a critical
// takes effect.
struct ArmorEffect {
  uint8_t divisor;
  uint8_t percent;
};
extern const ArmorEffect LArmor[6];
extern const ArmorEffect MArmor[6];
extern const ArmorEffect HArmor[6];
extern const ArmorEffect SArmor[6];

// A hit of dp damage points of a kind with a penetration class and the number of hits (kind 8:
// missiles). Nothing happens to a unit that is already sinking.
void ApplDmg(Unit* unit, int32_t dp, int16_t kind, int16_t pen, int16_t count);

// The number of criticals of a hit of dp points (after armour), adding the damage of an
// ordinary hit; -1 when the hit sank the unit or destroyed the base.
int32_t CountCriticals(Unit* unit, int32_t dp, int16_t kind, int16_t count);

// Armour letter ('H', 'L', 'M', 'S'; anything else is none) against a hit. With divide, *dp is
// divided by the armour's divisor and the result is false; without, true when a critical gets
// through (always true without armour).
bool ArmorEffectsTable(uint8_t letter, int16_t kind, int32_t* dp, int16_t pen, bool divide);

// Applies n criticals drawn from table to the unit (ship: its class record, submarine: its class
// record; either may be null). light: 1 for superficial hits, count + 1 for anti-radiation hits,
// else 0. Returns the extra damage points, or kCatastrophicDamage at once.
int32_t ApplCrit(Unit* unit, int16_t n, const uint16_t* table, const uint8_t* ship, const uint8_t* sub,
                 int16_t pen, int16_t light, bool runway);

// A sensor slot hit: destroyed (1) or damaged (2), and the unit's sensors recomputed.
void DestroyUnitSensor(Unit* unit, int slot);
// A fire of 1 to 3 levels at a random position; returns its damage points.
int32_t ProcessFireCritical(Unit* unit);
// Raises the fire at position p (0..7) by levels (at most level 3); 5, 20 or 35 damage points
// for 1, 2 or 3 levels.
int32_t AddFire(Unit* unit, int16_t levels, int16_t position);
// Damage points of a fire of 1, 2 or 3 levels (0 for anything else).
int32_t FireDamage(int level);

// Watches every hit (for tests and tools); null stops. Returns the observer in force before.
using HitObserver = void (*)(Unit* unit, int32_t dp, int16_t kind, int16_t pen, int16_t count);
HitObserver SetHitObserver(HitObserver observer);

// The unit's resident class record when its class is of annex kind (ship, submarine, base,
// aircraft), else null.
const uint8_t* UnitClassRecord(const Unit* unit, int kind);
