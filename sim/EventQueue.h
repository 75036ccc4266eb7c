// The timed event queue and its dispatcher. SeavaneEventHead (state/Records.h) is a singly
// linked list in ascending due time; every queued event is absolute (mode 0x40). Among events
// of equal due time the newest comes first, except that the head is never displaced by an
// equal event: the head is the event being dispatched, so an event posted "now" from inside
// a handler runs right after it in the same event phase.
#pragma once

#include <cstdint>

#include "state/Records.h"

// Timing modes (SeavaneEvent.Flags bits 6-7) and the type mask (bits 0-5).
constexpr uint8_t kEventNow = 0x00;
constexpr uint8_t kEventAbsolute = 0x40;
constexpr uint8_t kEventCountdown = 0x80;
constexpr uint8_t kEventModeMask = 0xC0;
constexpr uint8_t kEventTypeMask = 0x3F;
constexpr uint8_t kWholeGroup = 0xFF;  // SeavaneEvent.Unit for an order to the whole group

// Event types.
enum : uint8_t {
  kEvAttack = 0,
  kEvAltSpeed = 1,
  kEvReadyAir = 2,
  kEvLaunchAir = 3,
  kEvSplitGroup = 4,
  kEvJoinGroups = 5,
  kEvSensorSet = 6,
  kEvFormationEdit = 7,
  kEvReload = 9,
  kEvSinkingShip = 10,
  kEvBreakdown = 11,
  kEvStaffNote = 14,
  kEvNukeFree = 15,
  kEvWeather = 17,
  kEvSnorkel = 18,
  kEvLandAir = 19,
  kEvAI = 21,
  kEvIntermittent = 23,
  kEvAirAttack = 24,
  kEvUnbendTails = 25,
  kEvAirPatrol = 27,
  kEvIntercept = 28,
  kEvRepeatAir = 29,
  kEvOrderAttack = 30,
  kEvLaunchLand = 31,
  kEvMissileAvoid = 33,
  kEvAirRefuel = 62,
};

extern int16_t eventNum;  // type of the event being handled, -1 between events
extern uint8_t inSetUp;   // set while set-up runs the first event phase of a new game

inline uint8_t SeavaneEventType(const SeavaneEvent* event) { return event->Flags & kEventTypeMask; }

// --- Payloads ---------------------------------------------------------------------------------
// A payload block and its length. Every read and write is checked against the length: a field
// that does not lie wholly inside the block is refused (false, nothing read or written).
// Multi-byte fields are little-endian, as the saved games store them.
struct EventData {
  uint8_t* data = nullptr;
  uint32_t len = 0;
};
// A new payload block of size bytes, zero-filled (the fields a builder leaves unset are 0);
// empty when it cannot be had. The block is handed to PostSeavaneEvent, which owns it then.
EventData NewPayload(uint32_t size);
// The event's payload with its allocated length (empty when it has none).
EventData SeavaneEventData(const SeavaneEvent* event);
bool data_u8(EventData d, uint32_t off, uint8_t* out);
bool data_i8(EventData d, uint32_t off, int8_t* out);
bool data_u16(EventData d, uint32_t off, uint16_t* out);
bool data_i16(EventData d, uint32_t off, int16_t* out);
bool data_u32(EventData d, uint32_t off, uint32_t* out);
bool data_i32(EventData d, uint32_t off, int32_t* out);
bool put_u8(EventData d, uint32_t off, uint8_t value);
bool put_u16(EventData d, uint32_t off, uint16_t value);
bool put_u32(EventData d, uint32_t off, uint32_t value);
// Entries of size entrySize from offset first that lie wholly inside the block, at most
// count: the bound a handler puts on a count read from the payload.
uint32_t data_entries(EventData d, uint32_t first, uint32_t entrySize, uint32_t count);

// --- Queue ------------------------------------------------------------------------------------
// Makes the event absolute (now: GameTime; countdown: Time + GameTime) and inserts it by due
// time. The event must not be on any list.
void QueSeavaneEvent(SeavaneEvent* event);
// Makes an event owned by group (may be null) for unit (0xFF the whole group) of type 0..63
// with payload data (from NewPtr, or null; the event owns it from now on) and the timing mode
// and time, and queues it. While the path editor is open the event becomes the last order of
// the marked path point instead; with no marked point it is freed with its payload and the
// result is null. Otherwise returns the event.
SeavaneEvent* PostSeavaneEvent(Group* group, int8_t unit, uint8_t type, uint8_t* data,
                               uint8_t mode, uint32_t time);
// Unlinks a queued event and frees it with its payload. The event being dispatched is only
// unlinked and marked removed; the dispatcher frees it, and its payload, once its handler has
// returned. False when the event is not on the queue.
bool RemoveSeavaneEvent(SeavaneEvent* event);
// The event phase: runs every due event, newest first among equals; see the handler table.
void ProcessEvents();
// Whether the dispatcher requeues an event of this type when its handler returns nonzero
// (the other types are always freed after their handler).
bool SeavaneEventUsesResult(uint8_t type);
// Replaces the handler of a type (for tests and tools); null restores the built-in one.
// Returns the replacement in force before.
using SeavaneEventHandler = int16_t (*)(SeavaneEvent* event, EventData data);
SeavaneEventHandler SetSeavaneEventHandler(uint8_t type, SeavaneEventHandler handler);

// --- Queries ----------------------------------------------------------------------------------
// Payload of the first queued event of group with that type other than skip (may be null);
// null when there is none.
uint8_t* HaveOrders(Group* group, SeavaneEvent* skip, uint8_t type);
// The first such event itself, or null.
SeavaneEvent* FindOrder(Group* group, SeavaneEvent* skip, uint8_t type);
// True when a point of the group's path holds an order of that type.
bool HavePathOrders(Group* group, uint8_t type);
// 1 when an air refuelling event of the group is queued, else 0.
int16_t Is_Refuel_Event_Already_Set(Group* group);
// Removes the group's intermittent-sensor events (with a unit, that unit's; without, the
// group-wide ones) that cycle a sensor kind named by a nonzero flag on a ring in rings.
void ClearIntermittentEvents(Group* group, Unit* unit, int16_t airRadar, int16_t surfRadar,
                             int16_t sonar, int16_t rings);
// The serial-number lookup of a queued event (payload slots name events by serial); null when
// no queued event has it.
SeavaneEvent* FindSeavaneEventBySerial(uint32_t serial);
