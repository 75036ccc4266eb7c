// Weapon delivery: the bearing-only aim geometry shared with the weapons allocation, and the
// temporary target that a bearing-only shot is aimed at.
#pragma once

#include <cstdint>

struct Group;
struct Unit;

extern int32_t BOsLat;  // aim point of a bearing-only shot; 0/0 none
extern int32_t BOsLon;

// BOsLat/BOsLon := the centre of the target's uncertainty region; least and greatest launcher
// to corner ranges in nm (least at least 1). False, nothing changed, when it has no region.
bool GetBOranges(Unit* launcher, Unit* target, uint16_t* least, uint16_t* greatest);
// BOsLat/BOsLon := the point nm from the launcher toward (colat, lon).
void CalcBOAttackPos(Unit* launcher, int32_t colat, int32_t lon, int16_t nm);
// A temporary enemy target ("Activation Pnt") for a bearing-only shot: a group and a unit linked
// to each other but to no list; freed with DisposPtr of both.
void create_temp_BO_victim(Group** group, Unit** unit);
