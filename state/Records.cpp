#include "state/Records.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <vector>

#include "combat/SensorState.h"
#include "sim/SimulationUpdate.h"
#include "sim/Seam.h"
#include "state/FixedPoint.h"
#include "state/Trig.h"
#include "state/Primitives.h"

MasterListHeads Bhead;
SeavaneEvent* SeavaneEventHead = nullptr;
SeavaneEvent* RunningSeavaneEvent = nullptr;
bool RunningSeavaneEventRemoved = false;
Group* ActGroupPtr = nullptr;
Group* GlobalGroupPtr = nullptr;
Unit* ActUnitPtr = nullptr;
NewContact* NewContactList = nullptr;
uint8_t MaxSearchAltBand = 0;
bool InLoadGame = false;
uint16_t current_id_friendly = 0;
uint16_t current_id_enemy = 0;
uint16_t current_id_other = 0;
uint64_t RecordListChanges = 0;
uint64_t SeavaneQueueChanges = 0;

void RecordCacheMismatch(const char* walk) {
  std::fprintf(stderr, "kept records disagree with the walk: %s\n", walk);
  std::abort();
}

namespace {

// Groups on the master list carry this mark on their block, so that a group pointer, stale or
// not, is checked without a walk of the list. Set and cleared by the list operations below, the
// only ones that link or unlink groups.
constexpr uint8_t kListedGroupMark = 1;

template <typename T>
void NoteListed(T* rec, bool listed) {
  NoteRecordListChange();
  if constexpr (std::is_same_v<T, Group>) SetBlockMark(rec, listed ? kListedGroupMark : 0);
}

uint32_t gEventSerial = 0;

// A record from NewRecordPtr (or NewPtr for records nobody keeps a reference to) with the
// defaults of its struct.
template <typename T>
T* NewRecord(bool quarantined = true) {
  void* block = quarantined ? NewRecordPtr(sizeof(T)) : NewPtr(sizeof(T));
  if (!block) return nullptr;
  return new (block) T{};
}

// Stable insertion by Lat: after every record with an equal key.
template <typename T>
void InsertByLat(T*& first, T*& last, T* rec) {
  NoteListed(rec, true);
  if (!first) {
    rec->Prev = rec->Next = nullptr;
    first = last = rec;
    return;
  }
  if (rec->Lat < first->Lat) {
    rec->Prev = nullptr;
    rec->Next = first;
    first->Prev = rec;
    first = rec;
    return;
  }
  T* at = first;
  while (at->Next && at->Next->Lat <= rec->Lat) at = at->Next;
  rec->Prev = at;
  rec->Next = at->Next;
  if (at->Next)
    at->Next->Prev = rec;
  else
    last = rec;
  at->Next = rec;
}

// One stable insertion-sort pass: each record moves back past the records whose key is
// strictly greater than its own. The list is almost sorted (only what moved since the last pass
// is out of place), so the pass runs over a compact copy of the keys and relinks the list only
// when an order changed.
template <typename T>
void ReSortByLat(T*& first, T*& last) {
  struct Entry {
    int32_t lat;
    T* rec;
  };
  // The records of the last pass, in its order, are fetched a few steps ahead of this walk
  // (the order changes little from pass to pass); a record freed since is only fetched.
  static std::vector<Entry> entries, previous;
  entries.swap(previous);
  entries.clear();
  for (T* r = first; r; r = r->Next) {
    if (entries.size() + 8 < previous.size()) {
      const T* ahead = previous[entries.size() + 8].rec;
      __builtin_prefetch(&ahead->Next);
      __builtin_prefetch(&ahead->Lat);
    }
    entries.push_back({r->Lat, r});
  }
  bool moved = false;
  for (size_t i = 1; i < entries.size(); ++i) {
    if (!(entries[i].lat < entries[i - 1].lat)) continue;
    const Entry e = entries[i];
    size_t j = i;
    for (; j > 0 && e.lat < entries[j - 1].lat; --j) entries[j] = entries[j - 1];
    entries[j] = e;
    moved = true;
  }
  if (!moved) return;
  NoteRecordListChange();
  T* prev = nullptr;
  for (const Entry& e : entries) {
    e.rec->Prev = prev;
    if (prev)
      prev->Next = e.rec;
    else
      first = e.rec;
    prev = e.rec;
  }
  prev->Next = nullptr;
  last = prev;
}

template <typename T>
void AppendToList(T*& first, T*& last, T* rec) {
  NoteListed(rec, true);
  rec->Next = nullptr;
  rec->Prev = last;
  if (last)
    last->Next = rec;
  else
    first = rec;
  last = rec;
}

// One stable sort by Lat: records with equal keys keep their order, as InsertByLat keeps them.
template <typename T>
void StableSortByLat(T*& first, T*& last) {
  NoteRecordListChange();
  std::vector<T*> recs;
  for (T* r = first; r; r = r->Next) recs.push_back(r);
  std::stable_sort(recs.begin(), recs.end(), [](const T* a, const T* b) { return a->Lat < b->Lat; });
  T* prev = nullptr;
  for (T* r : recs) {
    r->Prev = prev;
    if (prev) prev->Next = r;
    prev = r;
  }
  if (prev) prev->Next = nullptr;
  first = recs.empty() ? nullptr : recs.front();
  last = prev;
}

// Unlinks a record from a master list when it is on it.
template <typename T>
void UnlinkFromList(T*& first, T*& last, T* rec) {
  if (!rec->Prev && first != rec) return;
  NoteListed(rec, false);
  if (rec->Prev)
    rec->Prev->Next = rec->Next;
  else
    first = rec->Next;
  if (rec->Next)
    rec->Next->Prev = rec->Prev;
  else if (last == rec)
    last = rec->Prev;
}

// Frees an event's payload and record; the running event is only marked removed, and the
// dispatcher frees it with its payload when its handler returns.
void DisposeEvent(SeavaneEvent* event) {
  if (event == RunningSeavaneEvent) {
    RunningSeavaneEventRemoved = true;
    return;
  }
  DisposPtr(event->Data);
  event->Data = nullptr;
  event->DataLen = 0;
  DisposPtr(event);
}

// Removes from the timed queue every event that match() accepts, keeping the others in order.
template <typename Match>
void DeleteQueuedEvents(Match match) {
  SeavaneEvent** link = &SeavaneEventHead;
  while (*link) {
    SeavaneEvent* event = *link;
    if (match(event)) {
      *link = event->Next;
      event->Next = nullptr;
      NoteSeavaneQueueChange();
      DisposeEvent(event);
    } else {
      link = &event->Next;
    }
  }
}

// Frees a list of records chained through Next.
template <typename T>
void FreeChain(T* first) {
  while (first) {
    T* next = first->Next;
    DisposPtr(first);
    first = next;
  }
}

bool TypeMatches(const SeavaneEvent* event, uint8_t type) {
  return type == 255 || (event->Flags & 0x3F) == type;
}

bool IsBaseLetter(char type) { return type == 'b' || type == 'a' || type == 'p' || type == 'c'; }

bool GroupHoldsNumber(const Group* group, int number) {
  for (const Unit* u = group->Units; u; u = u->GroupNext)
    if (u->Number == number) return true;
  return false;
}

// The letter pairs that groups on the master list hold, from one walk of the list.
struct PairsInUse {
  bool held[26][26] = {};
  PairsInUse() {
    for (const Group* g = Bhead.FirstGroup; g; g = g->Next) {
      const int a = g->Id[0] - 'A', b = g->Id[1] - 'A';
      if (a >= 0 && a < 26 && b >= 0 && b < 26) held[a][b] = true;
    }
  }
  bool operator()(char first, char second) const { return held[first - 'A'][second - 'A']; }
};

// Every reference that other records hold to a unit about to be freed.
void ClearReferencesTo(const Unit* unit) {
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next) {
    if (u == unit) continue;
    if (u->Air && u->Air->Home == unit) u->Air->Home = nullptr;
    if (MissileRec* m = u->Missile) {
      if (m->Target == unit) m->Target = nullptr;
      if (m->Launcher == unit) {
        m->Launcher = nullptr;
        m->LauncherMount = nullptr;
      }
    }
  }
}

// A weapon's launcher mount gets back the rounds and guidance channels its salvo holds.
void ReleaseLauncherMount(const MissileRec* m) {
  if (!m->Launcher || !m->LauncherMount) return;
  if (!IsValidPtr(m->Launcher) || !IsValidPtr(m->LauncherMount)) return;
  MntRec* mount = m->LauncherMount;
  const int32_t fired = static_cast<int32_t>(mount->Fired) - static_cast<int8_t>(m->Salvo);
  mount->Fired = static_cast<int16_t>(fired < 0 ? 0 : fired);
  const int32_t channels = static_cast<int32_t>(mount->Channels) - static_cast<int8_t>(m->Targets);
  mount->Channels = static_cast<int8_t>(channels < 0 ? 0 : channels);
}

}  // namespace

// --- Constructors ------------------------------------------------------------------------------------

Unit* alloc_Unit() { return NewRecord<Unit>(); }
Group* alloc_Group() { return NewRecord<Group>(); }
PlaneRec* alloc_PlaneRec() { return NewRecord<PlaneRec>(); }
AirRec* alloc_AirRec() { return NewRecord<AirRec>(); }
URegion* alloc_URegion() { return NewRecord<URegion>(); }
SpecialRegion* alloc_SpecialRegion() { return NewRecord<SpecialRegion>(); }
MntRec* alloc_MntRec() { return NewRecord<MntRec>(); }
MagRec* alloc_MagRec() { return NewRecord<MagRec>(); }
MissileRec* alloc_MissileRec() { return NewRecord<MissileRec>(); }
NewContact* alloc_NewContact() { return NewRecord<NewContact>(false); }

PathRec* alloc_PathRec(PathRec** head) {
  PathRec* point = NewRecord<PathRec>();
  if (!point || !head) return point;
  if (!*head) {
    *head = point;
    return point;
  }
  PathRec* tail = *head;
  while (tail->Next) tail = tail->Next;
  tail->Next = point;
  point->Prev = tail;
  return point;
}

void RestartEventSerials() { gEventSerial = 0; }

SeavaneEvent* alloc_SeavaneEvent(PathRec* point) {
  SeavaneEvent* event = NewRecord<SeavaneEvent>(false);
  if (!event) return nullptr;
  event->Serial = ++gEventSerial;
  if (point) {
    SeavaneEvent** link = &point->Events;
    while (*link) link = &(*link)->Next;
    *link = event;
  }
  return event;
}

namespace {
std::vector<uint8_t*> gDeferredPayloads;  // payloads replaced on the running event
}  // namespace

void set_SeavaneEvent_data(SeavaneEvent* event, uint8_t* data) {
  if (!event) return;
  if (event->Data != data) {
    if (event == RunningSeavaneEvent && event->Data)
      gDeferredPayloads.push_back(event->Data);
    else
      DisposPtr(event->Data);
  }
  event->Data = data;
  event->DataLen = GetPtrSize(data);
}

void DisposDeferredEventPayloads() {
  for (uint8_t* data : gDeferredPayloads) DisposPtr(data);
  gDeferredPayloads.clear();
}

// --- List operations ---------------------------------------------------------------------------------

void add_group_to_list(Group* group) {
  if (group) InsertByLat(Bhead.FirstGroup, Bhead.LastGroup, group);
}

void add_unit_to_list(Unit* unit) {
  if (unit) InsertByLat(Bhead.FirstUnit, Bhead.LastUnit, unit);
}

bool add_unit_to_group(Unit* unit, Group* group) {
  if (!unit || !group) return false;
  int number = 0;
  Unit* last = group->Units;
  if (last) {
    while (last->GroupNext) last = last->GroupNext;
    number = last->Number + 1;
    if (number > 99 || GroupHoldsNumber(group, number)) {
      number = 0;
      while (number < 100 && GroupHoldsNumber(group, number)) ++number;
      // Only 100 numbers exist: a full group takes no further unit.
      if (number == 100) return false;
    }
  }
  unit->Group = group;
  if (!InLoadGame) {
    group->UnitCount = static_cast<uint16_t>(group->UnitCount + 1);
    group->UnitCountStart = static_cast<uint16_t>(group->UnitCountStart + 1);
  }
  unit->Number = static_cast<uint8_t>(number);
  NoteRecordListChange();
  unit->GroupNext = nullptr;
  unit->GroupPrev = last;
  if (last)
    last->GroupNext = unit;
  else
    group->Units = unit;
  return true;
}

void add_plane_to_unit(PlaneRec* plane, Unit* unit) {
  if (!plane || !unit) return;
  plane->Next = nullptr;
  PlaneRec** link = &unit->Planes;
  while (*link) link = &(*link)->Next;
  *link = plane;
}

void re_sort_unit_list() { ReSortByLat(Bhead.FirstUnit, Bhead.LastUnit); }
void re_sort_group_list() { ReSortByLat(Bhead.FirstGroup, Bhead.LastGroup); }

void append_group_to_list(Group* group) {
  if (group) AppendToList(Bhead.FirstGroup, Bhead.LastGroup, group);
}
void append_unit_to_list(Unit* unit) {
  if (unit) AppendToList(Bhead.FirstUnit, Bhead.LastUnit, unit);
}
void sort_group_list() { StableSortByLat(Bhead.FirstGroup, Bhead.LastGroup); }
void sort_unit_list() { StableSortByLat(Bhead.FirstUnit, Bhead.LastUnit); }

// --- Destructors -------------------------------------------------------------------------------------

void free_Unit(Unit* unit) {
  if (!IsValidPtr(unit)) return;
  Group* group = IsValidPtr(unit->Group) ? unit->Group : nullptr;

  // 1-2. Leave the group; its last unit takes the group with it.
  if (group) {
    NoteRecordListChange();
    if (group->UnitCount > 0) group->UnitCount = static_cast<uint16_t>(group->UnitCount - 1);
    if (unit->GroupPrev) unit->GroupPrev->GroupNext = unit->GroupNext;
    if (unit->GroupNext) unit->GroupNext->GroupPrev = unit->GroupPrev;
    if (group->Units == unit) {
      if (unit->GroupNext) {
        group->Units = unit->GroupNext;
      } else {
        group->Units = nullptr;
        free_Group(group);
        unit->Group = nullptr;
        group = nullptr;
      }
    }
  }
  unit->GroupPrev = unit->GroupNext = nullptr;

  // 3. Leave the master list.
  UnlinkFromList(Bhead.FirstUnit, Bhead.LastUnit, unit);

  // 4-5. Selection and search ranges.
  if (ActUnitPtr == unit) {
    ActUnitPtr = nullptr;
    new_mini_report(nullptr);
  }
  if (unit->Band >= 8 && unit->Band == MaxSearchAltBand) ResetAllUnitSearchRanges();

  // 6. Its queued events (with the group gone, they went with it).
  if (group) del_Unit_effects(unit, 255);

  // 7. What hangs on it.
  del_MntRec_list(unit->Mounts);
  unit->Mounts = nullptr;
  del_MagRec_list(unit->Mags);
  unit->Mags = nullptr;
  free_AirRec(unit->Air);
  unit->Air = nullptr;
  del_PlaneRec_list(unit->Planes);
  unit->Planes = nullptr;
  free_URegion(unit->Region);
  unit->Region = nullptr;

  // 8. A weapon in flight gives its launcher mount back what its salvo holds; every other
  // record that names this unit (launcher, target, home base) forgets it.
  if (unit->Missile) {
    ReleaseLauncherMount(unit->Missile);
    free_MissileRec(unit->Missile);
    unit->Missile = nullptr;
  }
  ClearReferencesTo(unit);

  // 9. New contacts of this sweep that name it.
  for (NewContact** link = &NewContactList; *link;) {
    NewContact* c = *link;
    if (c->Target == unit || c->Detector == unit) {
      *link = c->Next;
      DisposPtr(c);
    } else {
      link = &c->Next;
    }
  }

  // 10. The record, then the group it left is re-centred.
  unit->Prev = unit->Next = nullptr;
  DisposPtr(unit);
  if (group) ResetGroupCenter(group);
}

void free_Group(Group* group) {
  if (!IsValidPtr(group)) return;
  if (StartGroup == group) StartGroup = group->Next;
  if (EndGroup == group) EndGroup = group->Next;
  UnlinkFromList(Bhead.FirstGroup, Bhead.LastGroup, group);
  if (ActGroupPtr == group) {
    ActGroupPtr = nullptr;
    FixTheMenu();
  }
  if (GlobalGroupPtr == group) GlobalGroupPtr = nullptr;
  free_URegion(group->Region);
  group->Region = nullptr;
  del_PathRec_list(group->Path);
  group->Path = nullptr;
  del_Group_effects(group, 255);
  group->Prev = group->Next = nullptr;
  DisposPtr(group);
}

void free_PlaneRec(PlaneRec** head, PlaneRec* plane) {
  if (!head || !plane) return;
  for (PlaneRec** link = head; *link; link = &(*link)->Next) {
    if (*link == plane) {
      *link = plane->Next;
      DisposPtr(plane);
      return;
    }
  }
}

void free_AirRec(AirRec* air) { DisposPtr(air); }
void free_URegion(URegion* region) { DisposPtr(region); }
void free_MissileRec(MissileRec* missile) { DisposPtr(missile); }

void free_SeavaneEvent(SeavaneEvent** head, SeavaneEvent* event) {
  if (!head || !event) return;
  for (SeavaneEvent** link = head; *link; link = &(*link)->Next) {
    if (*link == event) {
      *link = event->Next;
      event->Next = nullptr;
      NoteSeavaneQueueChange();  // any list: the queue's may be one
      DisposeEvent(event);
      return;
    }
  }
}

void del_PlaneRec_list(PlaneRec* first) { FreeChain(first); }
void del_MntRec_list(MntRec* first) { FreeChain(first); }
void del_MagRec_list(MagRec* first) { FreeChain(first); }

void del_PathRec_list(PathRec* first) {
  while (first) {
    PathRec* next = first->Next;
    del_SeavaneEvent_list(first->Events);
    first->Events = nullptr;
    DisposPtr(first);
    first = next;
  }
}

void del_SeavaneEvent_list(SeavaneEvent* first) {
  NoteSeavaneQueueChange();  // the list may be the queue's
  while (first) {
    SeavaneEvent* next = first->Next;
    first->Next = nullptr;
    DisposeEvent(first);
    first = next;
  }
}

void del_Group_effects(Group* group, uint8_t type) {
  if (!group) return;
  DeleteQueuedEvents([&](const SeavaneEvent* e) { return e->Group == group && TypeMatches(e, type); });
}

void del_Unit_effects(Unit* unit, uint8_t type) {
  if (!unit || !unit->Group) return;
  const Group* group = unit->Group;
  const uint8_t number = unit->Number;
  DeleteQueuedEvents([&](const SeavaneEvent* e) {
    return e->Group == group && e->Unit == number && TypeMatches(e, type);
  });
}

void free_TargetedMissiles(Unit* target, Unit* skip) {
  if (!target) return;
  for (Group* g = Bhead.FirstGroup; g;) {
    Group* nextGroup = g->Next;
    if (g->Type == 'M' || g->Type == 'T') {
      for (Unit* u = g->Units; u;) {
        Unit* nextUnit = u->GroupNext;
        if (u != skip && u->Missile && u->Missile->Target == target) {
          if (u->Type != 'T' && u->AirState >= 8) {
            free_Unit(u);
          } else {
            u->Missile->Seeker = u->Type == 'T' ? 5 : 2;
            u->Missile->Target = nullptr;
          }
        }
        u = IsValidPtr(nextUnit) ? nextUnit : nullptr;
      }
    }
    // Freeing a weapon frees at most its own group, never the next one.
    g = IsValidPtr(nextGroup) ? nextGroup : nullptr;
  }
}

// --- Lookups and queries -----------------------------------------------------------------------------

namespace {

// The first listed group of each pair of id letters, in list order. A slot holds a group only
// when it was written at the present count of list changes; the index is made again, without
// clearing, when the count moved. Giving a group its letters counts as a list change.
struct IdSlot {
  Group* group = nullptr;
  uint64_t madeAt = ~uint64_t{0};
};

Group* ListedGroupOfId(uint8_t a, uint8_t b) {
  static std::vector<IdSlot> slots(65536);
  static uint64_t madeAt = ~uint64_t{0};
  if (madeAt != RecordListChanges) {
    madeAt = RecordListChanges;
    for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
      IdSlot& slot = slots[static_cast<uint8_t>(g->Id[0]) << 8 | static_cast<uint8_t>(g->Id[1])];
      if (slot.madeAt != madeAt) slot = IdSlot{g, madeAt};
    }
  }
  const IdSlot& slot = slots[a << 8 | b];
  return slot.madeAt == madeAt ? slot.group : nullptr;
}

}  // namespace

Group* IdtoGroupPtr(const char* id) {
  if (!id) return nullptr;
  Group* found = ListedGroupOfId(static_cast<uint8_t>(id[0]), static_cast<uint8_t>(id[1]));
  if constexpr (kCheckRecordCaches) {
    Group* walked = nullptr;
    for (Group* g = Bhead.FirstGroup; g && !walked; g = g->Next)
      if (g->Id[0] == id[0] && g->Id[1] == id[1]) walked = g;
    if (walked != found) RecordCacheMismatch("IdtoGroupPtr");
  }
  return found;
}

Unit* IdtoUnitPtr(Group* group, uint8_t number) {
  if (!group || number == 255 || !IsValidGroup(group)) return nullptr;
  for (Unit* u = group->Units; u; u = u->GroupNext)
    if (u->Number == number) return u;
  return nullptr;
}

int16_t IsValidGroup(const Group* group) {
  if (!group) return 0;
  const int16_t listed = BlockMark(group) == kListedGroupMark ? 1 : 0;
  if constexpr (kCheckRecordCaches) {
    int16_t walked = 0;
    for (const Group* g = Bhead.FirstGroup; g && !walked; g = g->Next) walked = g == group;
    if (walked != listed) RecordCacheMismatch("IsValidGroup");
  }
  return listed;
}

bool is_sinking(const Unit* unit) { return unit && unit->Damage >= unit->DamagePoints; }

void get_maxspeed_group(Group* group) {
  if (!group) return;
  const Unit* u = group->Units;
  int16_t slowest = u ? u->MaxSpeed : 0;
  for (; u; u = u->GroupNext)
    if (u->MaxSpeed < slowest) slowest = u->MaxSpeed;
  group->MaxSpeed = slowest;
}

bool assign_group_id(Group* group) {
  if (!group) {
    current_id_friendly = current_id_enemy = current_id_other = 0;
    return true;
  }
  NoteRecordListChange();  // the id letters a listed group is found by
  std::memset(group->Id, 0, sizeof group->Id);
  if (group->Side == 0) {
    if (current_id_friendly < 208) {
      group->Id[0] = static_cast<char>('A' + current_id_friendly / 26);
      group->Id[1] = static_cast<char>('A' + current_id_friendly % 26);
      ++current_id_friendly;
      return true;
    }
    const PairsInUse inUse;
    for (char a = 'A'; a <= 'Z'; ++a)
      for (char b = 'A'; b <= 'Z'; ++b)
        if (!inUse(a, b)) {
          group->Id[0] = a;
          group->Id[1] = b;
          return true;
        }
    return false;  // every pair of the side is held
  }
  if (group->Side == 1) {
    if (current_id_enemy < 208) {
      group->Id[0] = static_cast<char>('Z' - current_id_enemy / 26);
      group->Id[1] = static_cast<char>('Z' - current_id_enemy % 26);
      ++current_id_enemy;
      return true;
    }
    const PairsInUse inUse;
    for (char a = 'Z'; a >= 'A'; --a)
      for (char b = 'Z'; b >= 'A'; --b)
        if (!inUse(a, b)) {
          group->Id[0] = a;
          group->Id[1] = b;
          return true;
        }
    return false;
  }
  return true;  // other sides have no letters
}

// --- Group geometry ----------------------------------------------------------------------------------

void ResetUnitOffsets(Unit* unit) {
  if (!IsValidPtr(unit) || IsBaseLetter(unit->Type)) return;
  const Group* group = unit->Group;
  if (!IsValidPtr(group)) return;
  unit->OffsetY = static_cast<int32_t>(static_cast<int64_t>(unit->Lat) - group->Lat);
  const int32_t dLon = static_cast<int32_t>(static_cast<uint32_t>(unit->Lon) - static_cast<uint32_t>(group->Lon));
  // The latitude as an angle from the equator, wrapped as every angle is: a stored latitude may
  // be any 32-bit value.
  const int32_t fromEquator = static_cast<int32_t>(0x2000000u - static_cast<uint32_t>(group->Lat));
  unit->OffsetX = LongXLongSHR15(dLon, icos(fromEquator));
}

void ResetGroupCenter(Group* group) {
  if (!group) return;
  if (!IsBaseLetter(group->Type)) {
    const bool surface = group->Type == 'S' || group->Type == 'C';
    int64_t sumLat = 0, sumLon = 0, count = 0;
    for (const Unit* u = group->Units; u; u = u->GroupNext) {
      if (surface && (u->Type == 'A' || u->Type == 'H')) continue;
      sumLat += u->Lat;
      sumLon += u->Lon;
      ++count;
    }
    if (count > 0) {
      group->Lat = static_cast<int32_t>(sumLat / count);
      group->Lon = static_cast<int32_t>(sumLon / count);
    }
  } else {
    for (const Unit* u = group->Units; u; u = u->GroupNext)
      if (IsBaseLetter(u->Type)) {
        group->Lat = u->Lat;
        group->Lon = u->Lon;
        break;
      }
  }
  for (Unit* u = group->Units; u; u = u->GroupNext) ResetUnitOffsets(u);
}

Unit* UpdateUnitPosition(Unit* unit) {
  if (!unit || !unit->Group) return unit;
  const Group* group = unit->Group;
  unit->Lat = static_cast<int32_t>(static_cast<uint32_t>(group->Lat) + static_cast<uint32_t>(unit->OffsetY));
  const int32_t dLon = LongSHL15DivLong(unit->OffsetX, isin(group->Lat));
  unit->Lon = static_cast<int32_t>(static_cast<uint32_t>(group->Lon) + static_cast<uint32_t>(dLon));
  return unit;
}
