/*
 * Keeps the points of a group's path as a separate doubly linked list, so that edits leave the
 * real path alone until they are written back. BuildPathEditList copies points and orders into the
 * list, and the delete functions work on those copies. SavePathList then moves the orders into new
 * path points instead of copying them again. ListPathOrders marks which orders have a row and
 * FindScrollOrder counts those marks, so the first must run again after the orders change.
 */
#include "dialogs/PathEditList.h"

#include <cstdio>
#include <cstring>

#include "sim/EventQueue.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

SeavaneEvent* CopyEvent(const SeavaneEvent* e) {
  // Next is not copied; TransferPathEvents links the copies itself.
  SeavaneEvent* copy = alloc_SeavaneEvent(nullptr);
  if (!copy) return nullptr;
  copy->Group = e->Group;
  copy->Time = e->Time;
  copy->Unit = e->Unit;
  copy->Flags = e->Flags;
  copy->Listed = e->Listed;
  const EventData d = SeavaneEventData(e);
  if (d.data && d.len) {
    auto* data = static_cast<uint8_t*>(NewPtr(d.len));
    if (data) std::memcpy(data, d.data, d.len);
    set_SeavaneEvent_data(copy, data);
  }
  return copy;
}

void FreePoint(PathEditRec* p) {
  del_SeavaneEvent_list(p->events);
  delete p;
}

}  // namespace

SeavaneEvent* TransferPathEvents(const SeavaneEvent* events, uint16_t* count) {
  SeavaneEvent* head = nullptr;
  // link is the slot the next copy goes into, first head and then the Next of the last copy, so
  // the first event needs no special case.
  SeavaneEvent** link = &head;
  uint16_t n = 0;
  for (const SeavaneEvent* e = events; e; e = e->Next) {
    SeavaneEvent* copy = CopyEvent(e);
    // An event that cannot be copied is left out and not counted; the rest still follow in order.
    if (!copy) continue;
    *link = copy;
    link = &copy->Next;
    ++n;
  }
  if (count) *count = n;
  return head;
}

PathEditRec* BuildPathEditList(const Group* group, const PathRec* path, int16_t* points) {
  int16_t n = 0;
  // Without a group there is no head, so the loop does not run and *points gets 0.
  PathEditRec* head = group ? AddPathEditRec(nullptr, group->Lat, group->Lon) : nullptr;
  PathEditRec* last = head;
  for (const PathRec* p = path; p && last; p = p->Next) {
    last = AddPathEditRec(last, p->Lat, p->Lon);
    // count starts as the number of copied orders; ListPathOrders later sets it to the number that
    // have a row.
    last->events = TransferPathEvents(p->Events, &last->count);
    ++n;
  }
  if (points) *points = n;
  return head;
}

void FreePathEditList(PathEditRec* head) {
  if (!head) return;
  DelPathEditList(head);
  FreePoint(head);
}

PathEditRec* LastPathEditRec(PathEditRec* head) {
  while (head && head->next) head = head->next;
  return head;
}

void SavePathList(PathRec** path, PathEditRec* head) {
  if (!path) return;
  del_PathRec_list(*path);
  *path = nullptr;
  for (PathEditRec* p = head; p; p = p->next) {
    PathRec* point = alloc_PathRec(path);
    if (!point) break;
    point->Lat = p->Lat;
    point->Lon = p->Lon;
    // The orders change owner here. The edited point lets go of them, so that freeing the edited
    // list later does not free the orders of the new path.
    point->Events = p->events;
    p->events = nullptr;
    p->count = 0;
  }
}

PathEditRec* DeletePathEditRec(PathEditRec* point) {
  if (!point || !point->prev) return nullptr;
  PathEditRec* before = point->prev;
  before->next = point->next;
  if (point->next) point->next->prev = before;
  FreePoint(point);
  return before;
}

void ClearPathEditList(PathEditRec* head) {
  if (!head) return;
  DelPathEditList(head);
  del_SeavaneEvent_list(head->events);
  head->events = nullptr;
  head->count = 0;
}

bool DeletePathOrder(PathEditRec* point, SeavaneEvent* order) {
  if (!point || !order) return false;
  for (SeavaneEvent** link = &point->events; *link; link = &(*link)->Next) {
    if (*link != order) continue;
    *link = order->Next;
    // del_SeavaneEvent_list frees a whole chain, so the order is cut off first; otherwise the
    // orders behind it would go too.
    order->Next = nullptr;
    del_SeavaneEvent_list(order);
    if (point->count) --point->count;
    return true;
  }
  return false;
}

const char* PathOrderLabel(const SeavaneEvent* order, const Group* group) {
  if (!order || !group || order->Group != group) return nullptr;
  switch (SeavaneEventType(order)) {
    case kEvAltSpeed:
      switch (group->Type) {
        case 'A': case 'H': return "Set Alt & Speed";
        case 'C': case 'S': return "Set Speed";
        case 'U': return "Set Depth & Speed";
        default: return nullptr;
      }
    case kEvLaunchAir: return "Launch Aircraft";
    case kEvSensorSet: return "Set Sensors";
    case kEvStaffNote: return "Staff Note";
    case kEvLandAir: return "Land Aircraft";
    case kEvOrderAttack: return "Attack";
    default: return nullptr;
  }
}

std::vector<std::string> ListPathOrders(PathEditRec* point, const Group* group) {
  std::vector<std::string> rows;
  if (!point) return rows;
  for (SeavaneEvent* e = point->events; e; e = e->Next) {
    const char* label = PathOrderLabel(e, group);
    // An order without a label stays on the point and is saved with it; it only has no row.
    e->Listed = label ? 1 : 0;
    if (label) rows.emplace_back(label);
  }
  point->count = uint16_t(rows.size());
  return rows;
}

SeavaneEvent* FindScrollOrder(PathEditRec* point, int row) {
  if (!point || row < 0) return nullptr;
  // Unlisted orders do not use up a row: with Listed bytes 1, 0, 1, row 1 is the third event.
  for (SeavaneEvent* e = point->events; e; e = e->Next)
    if (e->Listed && row-- == 0) return e;
  return nullptr;
}

int KeptOrderRow(int selected, int rows) {
  if (rows <= 0) return -1;
  // When the last of 3 rows is deleted, selected 2 meets rows 2 and becomes 1.
  if (selected >= rows) return rows - 1;
  return selected < 0 ? 0 : selected;
}

int EventFlagToMenuItem(uint8_t flags) {
  switch (flags & kEventTypeMask) {
    case kEvAttack: case kEvOrderAttack: return 40008;
    case kEvAltSpeed: return 40009;
    case kEvLaunchAir: return 40013;
    case kEvSensorSet: return 40016;
    case kEvStaffNote: return 40017;
    default: return 0;
  }
}

bool PathOrderEditable(const SeavaneEvent* order) {
  if (!order) return false;
  switch (SeavaneEventType(order)) {
    // Landing orders have a label but are not in this list, in line with EventFlagToMenuItem,
    // which gives 0 for them.
    case kEvAltSpeed: case kEvLaunchAir: case kEvSensorSet: case kEvStaffNote: case kEvOrderAttack: return true;
    default: return false;
  }
}

PathPointButtons PathPointButtonStates(const PathEditRec* marked, bool newLeg) {
  // The head has no prev, so it cannot be deleted and nothing can be inserted before it. The next
  // button needs only a following point and so works from the head too.
  const bool inner = marked && marked->prev && !newLeg;
  return {inner, inner, inner, marked && marked->next && !newLeg};
}

int32_t CumulativePathDistance(const PathEditRec* head, const PathEditRec* to) {
  int64_t sum = 0;
  // When to is null or not in the list, the sum runs to the last point.
  for (const PathEditRec* p = head; p && p != to && p->next; p = p->next) {
    int32_t range = 0, bearing = 0;
    FindRangeBearing(p->Lat, p->Lon, p->next->Lat, p->next->Lon, &range, &bearing);
    sum += range;
  }
  return sum > INT32_MAX ? INT32_MAX : int32_t(sum);
}

std::string CumulativeDistanceText(int point, int32_t du) {
  char text[64];
  std::snprintf(text, sizeof text, "Cumulative Distance to Point #%d: %d nm", point, int(DU_NM(du)));
  return text;
}

// Only addresses are compared and point itself is not read, so a pointer that may be stale can be
// looked up.
int PathEditRecNumber(const PathEditRec* head, const PathEditRec* point) {
  int n = 0;
  for (const PathEditRec* p = head; p; p = p->next, ++n)
    if (p == point) return n;
  return -1;
}

void ApplyClearedPath(Group* group) {
  if (!group) return;
  del_Group_effects(group, kEvAirAttack);
  del_Group_effects(group, kEvIntercept);
  // The queued events above go for a group of any type; only types 'A' and 'H' have their units
  // reset.
  if (group->Type != 'A' && group->Type != 'H') return;
  for (Unit* u = group->Units; u; u = u->GroupNext) u->AirState = 0;
}
