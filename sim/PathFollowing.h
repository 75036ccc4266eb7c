// Path following and formation patrol stations.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

struct Group;
struct Unit;

void eff200(int16_t force);    // phase 1: path following (force 1: the active group, at once)
void eff111();                 // phase 2: formation patrol stations, over the group slice

// Payload of the station-move event (type 7), 12 bytes: the station's offsets (DU), the group
// speed to set when the group's last station move ends (0 none), and the station's masks.
constexpr uint32_t kFormationMoveSize = 12;
struct FormationMove {
  int32_t x = 0;
  int32_t y = 0;
  uint16_t knots = 0;
  uint8_t ringMask = 0;
  uint8_t sectorMask = 0;
};
// A new payload block holding move.
uint8_t* NewFormationMove(const FormationMove& move);
// False when the block is too short to hold one.
bool ReadFormationMove(EventData data, FormationMove* move);

// Steers a unit toward its station (its current offsets) on an intercept course.
void ResetUnitPosition(Unit* unit);
// True when the unit lies outside its ring or its sector.
bool OutsidePatrolArea(Unit* unit);
// A station offset (DU east, DU of colatitude) inside one of the allowed rings (bits 0-3) and
// sectors (bit s: the 45-degree sector from s x 45 degrees); centred: the middle of the area.
void FindRandomPatrol(Group* group, int32_t* x, int32_t* y, uint8_t ringMask, uint8_t sectorMask,
                      uint8_t centred);

// Event handlers, called by the dispatcher; a nonzero result asks to run again.
int16_t ProcessFormationEditEvent(SeavaneEvent* event, EventData data);
