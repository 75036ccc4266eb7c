// Ready Aircraft (template 156): new loadouts for the aircraft carried by the active group's
// ships and bases, chosen on working copies of their batches; OK posts one ready-air event per
// batch changed. The working copies and their list rows serve Launch Aircraft too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Win.h"
#include "state/Records.h"

// A working copy of one carried batch.
struct PlaneAlloc {
  PlaneRec* plane = nullptr;  // the batch aboard that this entry copies
  PlaneRec copy;              // edited in the dialog (its Next link is the batch's)
  Unit* unit = nullptr;       // the carrying unit
  uint16_t changed = 0;       // 1 once readied in the dialog
  PlaneAlloc* next = nullptr;
};

// One entry per batch of the group's ships and bases, in unit order, that is neither launching
// nor landing (and, with readyOnly, is ready).
PlaneAlloc* CreatePlaneAllocList(Group* group, int readyOnly);
void FreePlaneAllocList(PlaneAlloc* list);
// The row-th entry with aircraft (the rows of the lists), or null.
PlaneAlloc* GetPlane(PlaneAlloc* list, int row);
// The rows of the entries with aircraft, counted as they are made: the long form of Ready
// Aircraft (58 characters at most) or the short form of Launch Aircraft (30).
std::vector<std::string> CreatePlaneList(PlaneAlloc* list, bool longForm);

// Readies n aircraft of an entry with a new loadout: nothing (null) for a loadout of 0, none or
// the entry's own, or n of 0. Fewer than the entry holds split it: the readied part follows it
// in the list and the row count grows. The readied entry is returned.
PlaneAlloc* ReadyEntry(PlaneAlloc* entry, int n, uint16_t loadout, int* rowCount);
// The same with the loadout chosen in the Loadout report over the dialog.
PlaneAlloc* ReadyAPlane(HWND dialog, PlaneAlloc* entry, int* rowCount, int n);
// Posts a ready-air event (type 2) for each changed entry; the number posted.
int ReadyPlanes(PlaneAlloc* list);

// Command 40012: Ready Aircraft modally over the frame window.
void HandleReady();
