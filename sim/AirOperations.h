// Aircraft readying, launch and landing: batches aboard ships and bases become air units and
// back again. The ready, launch, land and deck-progress events, the readying phase and the
// low-altitude phase, and the figures of aircraft types and loadouts they share.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

struct Group;
struct Unit;
struct PlaneRec;

void eff107();  // phase 10: readying, over the group slice
void eff108();  // phase 11: low-altitude crashes and orbiting, over the group slice

// Event handlers, called by the dispatcher; a nonzero result asks to run again.
// Merges the unit's like ready batches (same aircraft type, loadout and ready time).
void PlaneCollection(Unit* unit);

// --- Payloads ---------------------------------------------------------------------------------
// Ready-air order (type 2), 8 bytes: +1 loadout filter (low byte), +2 u16 aircraft type, +4 u16
// loadout before the change, +6 count, +7 slot of the new loadout in the type's loadout list.
constexpr uint32_t kReadyAirOrderSize = 8;
uint8_t* NewReadyAirOrder(uint8_t filter, uint16_t plane, uint16_t oldLoadout, uint8_t count, uint8_t slot);

// Launch list (type 3): u8 count, then records of 22 bytes.
constexpr uint32_t kLaunchRecordSize = 22;
struct LaunchRecord {
  char target[4] = {0, 0, 0, 0};  // target group id; first byte 0: a patrol point
  int32_t lat = 0;                // patrol point colatitude
  int32_t lon = 0;
  uint8_t carrier = 0;            // carrying unit's number in the owner group
  uint16_t plane = 0xFFFF;        // aircraft type
  uint8_t role = 0;               // loadout role (1 for a batch without a loadout)
  uint8_t count = 0;
  uint32_t patrol = 0;            // serial of the air-patrol event that asked for it, or 0
};
uint8_t* NewLaunchList(const LaunchRecord* records, uint8_t count);
bool ReadLaunchRecord(EventData data, uint32_t index, LaunchRecord* record);
// Records that the list's count names and its block holds.
uint32_t LaunchRecordCount(EventData data);

// Land-air order (type 19), 7 bytes: +0 host group id, +4 host unit number, +5 1 every aircraft
// unit of the owner lands (0 only the unit of +6), +6 that unit's number.
constexpr uint32_t kLandAirOrderSize = 7;
uint8_t* NewLandAirOrder(const char hostId[4], uint8_t hostUnit, uint8_t all, uint8_t unit);

// Launch/land progress (type 31), 10 bytes: +0 the batch's serial, +4 host group id, +8 host
// unit number, +9 1 launching, 0 landing.
constexpr uint32_t kLaunchLandSize = 10;

// The serial that names a batch in payloads (given on first use).
uint32_t PlaneSerial(PlaneRec* plane);
// A new game, with no batch left from the old one, names its batches from 1 again.
void RestartPlaneSerials();
// The batch of host named by serial, or null when it is no longer aboard.
PlaneRec* FindPlaneBySerial(Unit* host, uint32_t serial);

// --- Aircraft type and loadout figures --------------------------------------------------------
// Resident aircraft record of an aircraft annex id, or null.
const uint8_t* PlaneRecord(uint16_t plane);
// Resident loadout record of a loadout annex id, or null.
const uint8_t* LoadoutRecord(uint16_t loadout);
// Cruise speed in knots (speed 1 of the type), 200 when the type gives 0 or is unknown.
int32_t PlaneCruiseSpeed(uint16_t plane);
// Role of a batch's loadout (byte 12 of its loadout record); 1 without a resident loadout.
uint8_t LoadoutRole(uint16_t loadout);
// Range in nm of a loadout, or of the aircraft type itself without a resident loadout.
int32_t LoadoutRange(uint16_t plane, uint16_t loadout);
// Burn units of a full load of fuel: range x 14400 / cruise speed.
int64_t PlaneEndurance(uint16_t plane, uint16_t loadout);
// A resident id for an aircraft type given as a disk id (other ids come back unchanged).
uint16_t ResidentPlaneId(uint16_t plane);

// --- Event handlers (the dispatcher calls them; a nonzero result asks to run again) -------------
void ProcessReadyAirEvent(SeavaneEvent* event, EventData data);
void ProcessLaunchAirEvent(SeavaneEvent* event, EventData data);
void ProcessLandAirEvent(SeavaneEvent* event, EventData data);
int16_t ProcessLaunchLandEvent(SeavaneEvent* event);
// Makes the event a countdown of seconds of its own type, for the dispatcher to queue again.
void RequeueCountdown(SeavaneEvent* event, int32_t seconds);
