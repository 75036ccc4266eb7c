// Computer doctrine for ships and submarines, and the sensor advice given to every group.
//
// The doctrine keeps its memory in AI order records: the 24-byte payloads of queued type-21
// events, one per (group, target), read and changed in place while they wait in the queue. The
// air doctrine (sim/AirDoctrine.h) lives beside it.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

struct Group;
struct Unit;

// --- AI order record (type-21 payload, 24 bytes, little-endian, packed, saved raw) ------------
constexpr uint32_t kAIOrderSize = 24;
constexpr uint32_t kAIOrderTargetId = 0;  // char[4] target group id with its NUL
constexpr uint32_t kAIOrderKind = 4;      // u8
constexpr uint32_t kAIOrderState = 5;     // u8, 0 finished
constexpr uint32_t kAIOrderRange = 8;     // i16 nm
constexpr uint32_t kAIOrderKnots = 10;    // u16 the group's speed when made
constexpr uint32_t kAIOrderCourse = 12;   // i32 course in slivers; kind 2: the strike's handle
constexpr uint32_t kAIOrderLat = 16;      // i32 colatitude when made
constexpr uint32_t kAIOrderLon = 20;      // i32 longitude when made

// Kinds.
enum : uint8_t { kAIDoctrine = 1, kAIAirStrike = 2, kAITorpedoEvasion = 3 };
// States.
enum : uint8_t {
  kAIDone = 0,
  kAIClose = 1,      // close the target
  kAIKeepRange = 2,  // keep at range
  kAIEvade = 3,      // turn away at full speed
  kAIAttack = 4,
  kAIWaitInRange = 5,
  kAIPause = 6,      // 6 and 7: finished at the next visit; the event blocks a new order meanwhile
  kAIPauseLong = 7,
};

struct AIOrder {
  char TargetId[4] = {0, 0, 0, 0};
  uint8_t Kind = 0;
  uint8_t State = 0;
  int16_t Range = 0;
  uint16_t Knots = 0;
  int32_t Course = 0;  // kind 2: strike handle (0 none)
  int32_t Lat = 0;
  int32_t Lon = 0;
};
// Reads a record; false when the block is shorter than a record.
bool DecodeAIOrder(EventData d, AIOrder* out);
// Writes all 24 bytes (the unused bytes 6 and 7 as 0); false when the block is too short.
bool EncodeAIOrder(const AIOrder& order, EventData d);
// A new 24-byte block (NewPtr) holding the record.
uint8_t* NewAIOrder(const AIOrder& order);
// Posts the record as a type-21 event of the group, whole group, as a countdown of delay s.
SeavaneEvent* PostAIOrder(Group* group, const AIOrder& order, uint32_t delay);

// --- Phases --------------------------------------------------------------------------------------
void eff115();  // phase 12: radar and sonar advice to every group of the slice
void eff114();  // phase 13: computer submarine groups of the slice
void eff113();  // phase 14: computer surface groups of the slice

// --- Helpers -------------------------------------------------------------------------------------
// The nearest group of the other side that this side has detected, is no base and whose first
// unit is not sinking, among the groups after `after` in the group list (all when null).
Group* HaveContact(Group* group, Group* after);
// The next queued type-21 event of the group after `after` (from the head when null) whose
// record names the target's id letters (any target when null).
SeavaneEvent* HaveAIOrders(Group* group, Group* target, SeavaneEvent* after);
// Shortest range in whole nm between a unit of group and an exactly fixed unit of other;
// 32767 when there is none.
int32_t GetClosestUnitRange(Group* group, Group* other);
// False when one of the group's queued AI orders is evading (state 3).
bool NotAlreadyEvading(Group* group);
// True when a weapon group in flight was launched by a unit of group at a unit of target.
bool IsAttacking(Group* group, Group* target);
// Seconds to run nm at kts (kts 0 counts as 1 and sets zero_divisor to 22).
int32_t TimeToDistance(int16_t nm, int16_t kts);
