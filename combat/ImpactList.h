// The impact list of the ship-hit picture: positions and kinds of the hits, misses and launches
// one call of ShowShipAnim shows. Every writer adds through AddImpact, which holds the list at
// its capacity: once full, further entries reuse the last one.
#pragma once

#include <cstdint>

constexpr int kImpactCapacity = 29;

// Kinds of an entry.
enum : int16_t {
  kImpactLaunch = 1,
  kImpactMissileHit = 2,
  kImpactMiss = 8,
  kImpactTorpedoHit = 18,
  kImpactNuclearTorpedo = 50,
  kImpactNuclearMissile = 32,  // added to the missile-hit kind
};

extern int16_t MissileImpact[kImpactCapacity];  // hit positions 0..7
extern int16_t MissileType[kImpactCapacity];    // kind of each entry
extern int16_t MissileNum;                      // entries in use
extern int16_t MissileHeading;                  // the weapon's course at impact, degrees

// Adds one entry at MissileNum (held at kImpactCapacity - 1 or below first).
void AddImpact(int16_t position, int16_t kind);
// Puts a hit position at MissileNum (held at kImpactCapacity - 1 or below) without counting a
// new entry: the position of the next shot, which its caller then adds with its kind.
void PlaceImpact(int16_t position);
