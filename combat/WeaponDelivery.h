// Weapon delivery: one attack entry becomes weapons in the world. Each call takes the weapon
// group made so far by the attack event (null at its first entry) and returns it, so that the
// salvos of one event share one weapon group.
#pragma once

#include <cstdint>

struct Group;
struct Unit;
struct MntRec;

// A salvo of missiles, torpedoes or stand-off ASW weapons; a null target is a shot on a bearing
// at BOsLat/BOsLon.
Group* LaunchMissile(Group* weapons, Unit* launcher, Unit* target, MntRec* mount, uint16_t weapon,
                     uint16_t rounds);
// Air-to-ground ordnance of an aircraft unit on a surface unit or base, resolved at once.
Group* AirToShip(Group* weapons, Unit* attacker, Unit* target, MntRec* mount, uint16_t weapon,
                 uint16_t rounds);
// Depth charges and mortars against a submarine, resolved at once; stand-off weapons fly.
Group* FireASWWeapon(Group* weapons, Unit* attacker, Unit* target, MntRec* mount, uint16_t weapon,
                     uint16_t rounds);
