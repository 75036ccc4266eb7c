// Weapon delivery: one attack entry becomes weapons in the world. Missiles, torpedoes and
// stand-off ASW weapons become weapon units in a weapon group with their targeting record;
// air-to-ground ordnance, depth charges and mortars are resolved at once; nuclear bursts hit
// everything in reach; the bearing-only aim geometry is shared with the weapons allocation.
//
// Successive entries of one attack event share one weapon group: each entry point takes the
// group made so far (null at the first entry) and returns it. Each expects BOsLat/BOsLon to hold
// the entry's aim point (0/0 for none).
#pragma once

#include <cstdint>

struct Group;
struct Unit;
struct MntRec;

extern int32_t BOsLat;       // aim point of a bearing-only shot; 0/0 none
extern int32_t BOsLon;
extern uint8_t is_crossing;  // the target crosses the line of sight (set by the air defence)

// Missile-avoidance payload (event type 33).
constexpr uint32_t kMissileAvoidPayloadSize = 10;

// A new weapon unit (letter 'M' or 'T') at the launcher in the group, or in a new weapon group
// when the group is null or gone; its targeting record is cleared. Null when no unit can be made.
Unit* NewMissile(Group* group, Unit* launcher, char letter);
// Launches a salvo of rounds of a missile, torpedo or stand-off ASW weapon from the launcher's
// mount at the target (null: a bearing-only shot at BOsLat/BOsLon). Returns the weapon group
// (the given one when nothing was launched).
Group* LaunchMissile(Group* group, Unit* launcher, Unit* target, MntRec* mount, uint16_t weapon, uint16_t rounds);
// Air-to-ground ordnance on a surface unit or base, resolved at once. Returns the group unchanged.
Group* AirToShip(Group* group, Unit* aircraft, Unit* target, MntRec* mount, uint16_t weapon, uint16_t rounds);
// Depth charges and mortars resolved at once against a submarine; stand-off weapons are launched.
Group* FireASWWeapon(Group* group, Unit* attacker, Unit* sub, MntRec* mount, uint16_t weapon, uint16_t rounds);
// A nuclear burst at the burst unit by the attacker with warhead id (nothing unless the id names
// a resident warhead record); grants nuclear release to both sides.
void HandleNuke(Unit* burst, Unit* attacker, uint16_t warhead);
// A computer air group targeted by the missile may turn on its launcher and runs from it.
void MissileAvoidance(Unit* missile);
// BOsLat/BOsLon := the centre of the target's uncertainty region; least and greatest launcher
// to corner ranges in nm (least at least 1). False, nothing changed, when it has no region.
bool GetBOranges(Unit* launcher, Unit* target, uint16_t* least, uint16_t* greatest);
// BOsLat/BOsLon := the point nm from the launcher toward (colat, lon).
void CalcBOAttackPos(Unit* launcher, int32_t colat, int32_t lon, int16_t nm);
// Sets the weapon unit's course and its group's course (degrees and slivers).
void SetWeaponCourse(Unit* weapon, int32_t courseSliver);
// A temporary enemy target ("Activation Pnt") for a bearing-only shot: a group and a unit linked
// to each other but to no list; freed with DisposPtr of both.
void create_temp_BO_victim(Group** group, Unit** unit);
