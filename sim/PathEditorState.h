// The path editor's state that the core reads: while the editor is open, new orders become
// orders of the marked path point instead of being queued.
#pragma once

#include <cstdint>

struct SeavaneEvent;

// One path point under editing (in memory only).
struct PathEditRec {
  PathEditRec* prev = nullptr;   // null for the head
  PathEditRec* next = nullptr;
  SeavaneEvent* events = nullptr;  // the point's orders, linked by SeavaneEvent.Next
  int32_t Lat = 0;               // colatitude, slivers
  int32_t Lon = 0;
  int32_t MapX = 0;
  int32_t MapY = 0;
  uint16_t count = 0;            // number of orders of the point
  uint8_t onScreen = 0;
};

extern PathEditRec* PathEditHead;   // the group's position when the editor opened
extern PathEditRec* CurrentLegPtr;  // the marked point
extern int16_t CurrentLegNum;       // its number: head 0, then 1, 2 ...
extern uint8_t InPathEditor;        // set from the editor's creation to its destruction

// A new point linked after prev (alone when prev is null) at the position, with its map
// position; it counts as drawn on screen.
PathEditRec* AddPathEditRec(PathEditRec* prev, int32_t lat, int32_t lon);
// Drops every point after the given one, with their orders.
void DelPathEditList(PathEditRec* after);
// Makes the event (on no list) the last order of the point.
void AppendPathEditEvent(PathEditRec* point, SeavaneEvent* event);
