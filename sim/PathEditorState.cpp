/*
 * Keeps the path under editing as a doubly linked list of points, each holding its own list of
 * orders.
 */
#include "sim/PathEditorState.h"

#include "state/Geometry.h"
#include "state/Records.h"

PathEditRec* PathEditHead = nullptr;
PathEditRec* CurrentLegPtr = nullptr;
int16_t CurrentLegNum = 0;
uint8_t InPathEditor = 0;

PathEditRec* AddPathEditRec(PathEditRec* prev, int32_t lat, int32_t lon) {
  PathEditRec* p = new PathEditRec;
  p->Lat = lat;
  p->Lon = lon;
  LatToMap(lon, lat, &p->MapX, &p->MapY);
  p->onScreen = 1;
  p->prev = prev;
  if (prev) {
    p->next = prev->next;
    if (prev->next) prev->next->prev = p;
    prev->next = p;
  }
  return p;
}

void DelPathEditList(PathEditRec* after) {
  if (!after) return;
  // The tail is cut off first, so the kept list does not point at freed records.
  PathEditRec* p = after->next;
  after->next = nullptr;
  while (p) {
    PathEditRec* next = p->next;
    del_SeavaneEvent_list(p->events);
    delete p;
    p = next;
  }
}

void AppendPathEditEvent(PathEditRec* point, SeavaneEvent* event) {
  if (!point || !event) return;
  // The event becomes the end of the list, so no old link may drag in other orders.
  event->Next = nullptr;
  ++point->count;
  SeavaneEvent** link = &point->events;
  while (*link) link = &(*link)->Next;
  *link = event;
}
