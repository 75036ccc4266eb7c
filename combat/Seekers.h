// Seekers and hit resolution: what a weapon's seeker finds, the hit rolls of torpedoes and of
// anti-ship and anti-air missiles, and the jamming that protects an air unit.
#pragma once

#include <cstdint>

struct Unit;

// The seeker's find: one of at most 20 candidates ahead within its reach, drawn at random; null
// when there is none.
Unit* FindMissileTarget(Unit* weapon);
// A torpedo reaches its target (MissileHeading holds its course).
void CheckTorpHit(Unit* torpedo);
// An anti-ship missile salvo reaches its target (MissileHeading holds its course).
void CheckMissileHits(Unit* missile);
// An anti-air missile salvo reaches its air target.
void CheckAirMissileHits(Unit* missile);
// Percent taken off an anti-air missile's hit chance by the jamming that protects the air unit
// against a seeker of that guidance byte.
int16_t CheckGroupECM(Unit* air, uint8_t guidance);
