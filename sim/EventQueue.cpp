#include "sim/EventQueue.h"

#include <algorithm>
#include <cstring>

#include "combat/DamageControl.h"
#include "combat/Sinking.h"
#include "combat/SensorState.h"
#include "sim/AirPatrols.h"
#include "sim/AirRefuelling.h"
#include "sim/RepeatedAirOperations.h"
#include "sim/SimulationUpdate.h"
#include "sim/PathFollowing.h"
#include "sim/Weather.h"
#include "sim/EventHandlers.h"
#include "sim/PathEditorState.h"
#include "sim/AirIntercepts.h"
#include "sim/AirOperations.h"
#include "sim/AirStrikes.h"
#include "sim/Seam.h"
#include "sim/SplitJoin.h"
#include "sim/Victory.h"
#include "state/Primitives.h"

int16_t eventNum = -1;
uint8_t inSetUp = 0;

// --- Payloads -----------------------------------------------------------------------------------

EventData NewPayload(uint32_t size) {
  auto* block = static_cast<uint8_t*>(NewPtr(size));
  if (!block) return {};
  std::memset(block, 0, size);
  return EventData{block, size};
}

EventData SeavaneEventData(const SeavaneEvent* event) {
  if (!event || !event->Data) return {};
  // DataLen is set with every payload handed over (set_SeavaneEvent_data): no look-up of the block.
  if constexpr (kCheckRecordCaches)
    if (event->DataLen != GetPtrSize(event->Data)) RecordCacheMismatch("SeavaneEventData");
  return {event->Data, event->DataLen};
}

namespace {

bool inside(EventData d, uint32_t off, uint32_t size) {
  return d.data && off <= d.len && size <= d.len - off;
}

uint32_t read_le(const uint8_t* p, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v |= uint32_t(p[i]) << (8 * i);
  return v;
}

// Reads a little-endian field of T's size at off, when it lies inside the block.
template <typename T>
bool read_field(EventData d, uint32_t off, T* out) {
  if (!inside(d, off, sizeof(T))) return false;
  *out = T(read_le(d.data + off, int(sizeof(T))));
  return true;
}

bool write_le(EventData d, uint32_t off, uint32_t value, int size) {
  if (!inside(d, off, uint32_t(size))) return false;
  for (int i = 0; i < size; ++i) d.data[off + i] = uint8_t(value >> (8 * i));
  return true;
}

}  // namespace

bool data_u8(EventData d, uint32_t off, uint8_t* out) { return read_field(d, off, out); }
bool data_i8(EventData d, uint32_t off, int8_t* out) { return read_field(d, off, out); }
bool data_u16(EventData d, uint32_t off, uint16_t* out) { return read_field(d, off, out); }
bool data_i16(EventData d, uint32_t off, int16_t* out) { return read_field(d, off, out); }
bool data_u32(EventData d, uint32_t off, uint32_t* out) { return read_field(d, off, out); }
bool data_i32(EventData d, uint32_t off, int32_t* out) { return read_field(d, off, out); }
bool put_u8(EventData d, uint32_t off, uint8_t value) { return write_le(d, off, value, 1); }
bool put_u16(EventData d, uint32_t off, uint16_t value) { return write_le(d, off, value, 2); }
bool put_u32(EventData d, uint32_t off, uint32_t value) { return write_le(d, off, value, 4); }

uint32_t data_entries(EventData d, uint32_t first, uint32_t entrySize, uint32_t count) {
  if (!d.data || first > d.len || entrySize == 0) return 0;
  uint32_t fit = (d.len - first) / entrySize;
  return count < fit ? count : fit;
}

// --- Queue --------------------------------------------------------------------------------------

namespace {

// Frees an event that is on no list, with its payload.
void dispose_event(SeavaneEvent* event) {
  DisposPtr(event->Data);
  event->Data = nullptr;
  event->DataLen = 0;
  DisposPtr(event);
}

// A place the insertion walk may start from: every event from the head up to and including
// `after` was seen due before `dueBefore` by the walk that found it. That stays true while the
// queue changes only here (SeavaneQueueChanges unmoved) and the events put in front of `after`
// are due before dueBefore too, with one exception: a running handler may write the due time of
// its own event, still queued. So the place is only used while no handler runs; by then the
// event that ran has been unlinked, and with it any time its handler wrote.
struct InsertionPoint {
  SeavaneEvent* after = nullptr;  // null: none
  int64_t dueBefore = 0;
  uint64_t madeAt = 0;  // SeavaneQueueChanges when it was found
};
InsertionPoint kept_point;

// Unlinks the event from the queue wherever it stands; false when it is not queued.
bool unlink_queued(SeavaneEvent* event) {
  for (SeavaneEvent** link = &SeavaneEventHead; *link; link = &(*link)->Next) {
    if (*link == event) {
      *link = event->Next;
      event->Next = nullptr;
      if (event == kept_point.after) kept_point.after = nullptr;
      return true;
    }
  }
  return false;
}

// The event a new event due at t goes right behind, by a walk from the event after start (null:
// from the head); null when it becomes the new head. The queue is in due order: the new event
// goes in front of the first event due at t or later, so that among equals the newest comes
// first, except that an equal head keeps its place.
SeavaneEvent* insertion_after(SeavaneEvent* start, int32_t t) {
  SeavaneEvent* after = start;
  for (SeavaneEvent* cur = start ? start->Next : SeavaneEventHead; cur; cur = cur->Next) {
    if (cur->Time > t) break;
    if (cur->Time == t) {
      if (cur == SeavaneEventHead) after = cur;
      break;
    }
    after = cur;
  }
  return after;
}

// The insertion place of an event due at t: the walk starts at the kept place when that is
// known to lie in front of it, else at the head.
SeavaneEvent* find_insertion(int32_t t) {
  const InsertionPoint& k = kept_point;
  const bool known = k.after && k.madeAt == SeavaneQueueChanges && !RunningSeavaneEvent &&
                     int64_t{t} >= k.dueBefore;
  SeavaneEvent* after = insertion_after(known ? k.after : nullptr, t);
  if constexpr (kCheckRecordCaches)
    if (known && insertion_after(nullptr, t) != after) RecordCacheMismatch("QueSeavaneEvent");
  return after;
}

// Keeps the place of an event just queued due at t right behind after (null: at the head).
void keep_insertion(SeavaneEvent* after, int32_t t) {
  InsertionPoint& k = kept_point;
  if (!after) {
    // The new head is in front of the kept place: that place now holds for later times only.
    k.dueBefore = std::max(k.dueBefore, int64_t{t} + 1);
    return;
  }
  // Every event up to after was seen due before t, but an equal head that kept its place.
  k.after = after;
  k.dueBefore = after->Time < t ? int64_t{t} : int64_t{t} + 1;
  k.madeAt = SeavaneQueueChanges;
}

}  // namespace

void QueSeavaneEvent(SeavaneEvent* event) {
  if (!event) return;
  uint8_t mode = event->Flags & kEventModeMask;
  int32_t t = event->Time;
  if (mode == kEventNow) t = GameTime;
  else if (mode == kEventCountdown) t = int32_t(uint32_t(event->Time) + uint32_t(GameTime));
  event->Time = t;
  event->Flags = uint8_t((event->Flags & kEventTypeMask) | kEventAbsolute);
  event->Next = nullptr;

  SeavaneEvent* after = find_insertion(t);
  SeavaneEvent** link = after ? &after->Next : &SeavaneEventHead;
  event->Next = *link;
  *link = event;
  keep_insertion(after, t);
}

SeavaneEvent* PostSeavaneEvent(Group* group, int8_t unit, uint8_t type, uint8_t* data,
                               uint8_t mode, uint32_t time) {
  SeavaneEvent* event = alloc_SeavaneEvent(nullptr);
  if (!event) {
    DisposPtr(data);
    return nullptr;
  }
  event->Group = group;
  event->Unit = uint8_t(unit);
  set_SeavaneEvent_data(event, data);
  event->Time = int32_t(time);
  event->Flags = uint8_t((mode & kEventModeMask) | (type & kEventTypeMask));
  event->Next = nullptr;
  if (!InPathEditor) {
    QueSeavaneEvent(event);
  } else if (CurrentLegPtr) {
    AppendPathEditEvent(CurrentLegPtr, event);
  } else {
    dispose_event(event);  // no point to take the order: it would be lost
    return nullptr;
  }
  return event;
}

bool RemoveSeavaneEvent(SeavaneEvent* event) {
  if (!event || !unlink_queued(event)) return false;
  if (event == RunningSeavaneEvent)
    RunningSeavaneEventRemoved = true;  // its handler still holds it and its payload
  else
    dispose_event(event);
  return true;
}

// --- Dispatcher ---------------------------------------------------------------------------------

namespace {
SeavaneEventHandler handler_override[64] = {};  // replacements of built-in handlers, by type
}  // namespace

bool SeavaneEventUsesResult(uint8_t type) {
  switch (type) {
    case kEvAttack: case kEvFormationEdit: case kEvSinkingShip: case kEvBreakdown:
    case kEvWeather: case kEvSnorkel: case kEvAI: case kEvIntermittent: case kEvAirAttack:
    case kEvAirPatrol: case kEvIntercept: case kEvRepeatAir: case kEvOrderAttack:
    case kEvLaunchLand: case kEvMissileAvoid: case kEvAirRefuel:
      return true;
    default:
      return false;
  }
}

SeavaneEventHandler SetSeavaneEventHandler(uint8_t type, SeavaneEventHandler handler) {
  SeavaneEventHandler old = handler_override[type & kEventTypeMask];
  handler_override[type & kEventTypeMask] = handler;
  return old;
}

namespace {

// Runs the built-in handler of the event's type; handlers without a result give 0, and types
// without a handler do nothing.
int16_t dispatch(SeavaneEvent* e) {
  EventData d = SeavaneEventData(e);
  uint8_t type = SeavaneEventType(e);
  if (handler_override[type]) return handler_override[type](e, d);
  switch (type) {
    case kEvAttack: return ProcessAttackEvent(e, d);
    case kEvAltSpeed: ProcessAltSpeedEvent(e, d); break;
    case kEvReadyAir: ProcessReadyAirEvent(e, d); break;
    case kEvLaunchAir: ProcessLaunchAirEvent(e, d); break;
    case kEvSplitGroup: ProcessSplitGroupEvent(e, d); break;
    case kEvJoinGroups: ProcessJoinGroupEvent(e, d); break;
    case kEvSensorSet: ProcessSensorSetEvent(e, d); break;
    case kEvFormationEdit: return ProcessFormationEditEvent(e, d);
    case kEvReload: ProcessReloadEvent(e); break;
    case kEvSinkingShip: return ProcessSinkingShipEvent(e);
    case kEvBreakdown: return ProcessBreakdownEvent(e);
    case 12: case 13: case 16: case 22: break;  // empty cases
    case kEvStaffNote: ProcessStaffNoteEvent(e, d); break;
    case kEvNukeFree: ProcessNukeFreeEvent(d); break;
    case kEvWeather: return ProcessWeatherEvent(e);
    case kEvSnorkel: return ProcessSnorkelEvent(e, d);
    case kEvLandAir: ProcessLandAirEvent(e, d); break;
    case kEvAI: return ProcessAIEvent(e, d);
    case kEvIntermittent: return ProcessIntermittentEvent(e, d);
    case kEvAirAttack: return ProcessAirAttackEvent(e, d);
    case kEvUnbendTails: ProcessUnbendTailsEvent(e); break;
    case kEvAirPatrol: return ProcessAirPatrolEvent(e);
    case kEvIntercept: return ProcessInterceptEvent(e);
    case kEvRepeatAir: return ProcessRepeatAirEvent(e);
    case kEvOrderAttack: return ProcessOrderAttackEvent(e);
    case kEvLaunchLand: return ProcessLaunchLandEvent(e);
    case kEvMissileAvoid: return ProcessMissileAvoidEvent(e);
    case kEvAirRefuel: return ProcessAirRefuelEvent(e);
    default: break;  // no handler: freed when due
  }
  return 0;
}

}  // namespace

void ProcessEvents() {
  bool sinking_requeued = false;
  for (;;) {
    SeavaneEvent* event = SeavaneEventHead;
    if (!event) break;
    CheckPulsingSensors();
    if (event->Time > GameTime) break;  // the queue is ordered: nothing later is due either

    uint8_t type = SeavaneEventType(event);
    SeavaneEvent* outer = RunningSeavaneEvent;
    bool outer_removed = RunningSeavaneEventRemoved;
    RunningSeavaneEvent = event;
    RunningSeavaneEventRemoved = false;
    eventNum = type;
    const uint64_t disposed = BlocksDisposed;
    int16_t result = dispatch(event);
    eventNum = -1;
    bool removed = RunningSeavaneEventRemoved;
    // Freed with the whole game by a command in a dialog; nothing freed: still there.
    bool gone = BlocksDisposed != disposed && !IsValidPtr(event);
    if constexpr (kCheckRecordCaches)
      if (BlocksDisposed == disposed && !IsValidPtr(event)) RecordCacheMismatch("ProcessEvents");
    RunningSeavaneEvent = outer;
    RunningSeavaneEventRemoved = outer_removed;
    if (!outer) DisposDeferredEventPayloads();

    if (gone) {
      if (EventBreakFlag || !SeamFrameWindowExists()) break;
      continue;
    }
    // The handler may have queued events around it, before it even: unlink it wherever it is.
    if (!removed) unlink_queued(event);
    bool mini_report = type == kEvAltSpeed && event->Group && event->Group == ActGroupPtr;
    if (SeavaneEventUsesResult(type) && result != 0 && !removed) {
      QueSeavaneEvent(event);
      if (type == kEvSinkingShip) sinking_requeued = true;
    } else {
      dispose_event(event);
    }
    if (mini_report) SeamInvalidateMiniReport();

    if (!inSetUp) EventTask();
    if (EventBreakFlag || !SeamFrameWindowExists()) break;
  }
  if (sinking_requeued && !EventBreakFlag) CheckVictory();
}

// --- Queries ------------------------------------------------------------------------------------

SeavaneEvent* FindOrder(Group* group, SeavaneEvent* skip, uint8_t type) {
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (e->Group == group && SeavaneEventType(e) == type && e != skip) return e;
  return nullptr;
}

uint8_t* HaveOrders(Group* group, SeavaneEvent* skip, uint8_t type) {
  SeavaneEvent* e = FindOrder(group, skip, type);
  return e ? e->Data : nullptr;
}

bool HavePathOrders(Group* group, uint8_t type) {
  if (!group) return false;
  for (PathRec* p = group->Path; p; p = p->Next)
    for (SeavaneEvent* e = p->Events; e; e = e->Next)
      if (SeavaneEventType(e) == type) return true;
  return false;
}

int16_t Is_Refuel_Event_Already_Set(Group* group) {
  return FindOrder(group, nullptr, kEvAirRefuel) ? 1 : 0;
}

void ClearIntermittentEvents(Group* group, Unit* unit, int16_t airRadar, int16_t surfRadar,
                             int16_t sonar, int16_t rings) {
  SeavaneEvent* e = SeavaneEventHead;
  while (e) {
    SeavaneEvent* next = e->Next;
    EventData d = SeavaneEventData(e);
    uint8_t scope = 0, air = 0, surf = 0, son = 0;
    bool readable = data_u8(d, 0, &scope) && data_u8(d, 1, &air) && data_u8(d, 2, &surf) &&
                    data_u8(d, 3, &son);  // a short payload is left alone
    bool mine = e->Group == group && SeavaneEventType(e) == kEvIntermittent && readable &&
                (unit ? e->Unit == unit->Number : scope == 0);
    if (mine && ((airRadar && (air & rings)) || (surfRadar && (surf & rings)) ||
                 (sonar && (son & rings))))
      RemoveSeavaneEvent(e);
    e = next;
  }
}

SeavaneEvent* FindSeavaneEventBySerial(uint32_t serial) {
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (e->Serial == serial) return e;
  return nullptr;
}
