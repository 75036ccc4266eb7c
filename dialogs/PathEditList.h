// The path editor's edited list apart from its window: the list built from a group's path, the
// orders each point lists, the buttons that fit the marked point, the distance to it, and the
// list written back as the group's path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/PathEditorState.h"

struct Group;
struct PathRec;
struct SeavaneEvent;

// Copies of the events of a list, in order, each with its own copy of the payload; *count gets
// their number. Null for an empty list.
SeavaneEvent* TransferPathEvents(const SeavaneEvent* events, uint16_t* count);
// The edited list of a group: a head point at the group's centre without orders, then one point
// per point of path with copies of its orders. *points gets the number of path points.
PathEditRec* BuildPathEditList(const Group* group, const PathRec* path, int16_t* points);
// Frees the list from head on, every point with its orders.
void FreePathEditList(PathEditRec* head);
// The last point of the list from head on.
PathEditRec* LastPathEditRec(PathEditRec* head);

// Replaces the path: the old points are freed with their orders, then every edited point from
// head on becomes a path point in order, its orders passing to it (the edited point keeps none).
void SavePathList(PathRec** path, PathEditRec* head);

// Unlinks the point from its list and frees it with its orders; returns the point before it.
// The head (no point before it) is never deleted: null, nothing changed.
PathEditRec* DeletePathEditRec(PathEditRec* point);
// Frees every point after the head and all the head's orders.
void ClearPathEditList(PathEditRec* head);
// Unlinks the order from the point and frees it with its payload; false when it is not there.
bool DeletePathOrder(PathEditRec* point, SeavaneEvent* order);

// The row of an order in the point's order list, or null when the editor does not list it: the
// orders of other owners than the group, type 1 for a group that is neither air, surface nor
// submarine, and the types without a label.
const char* PathOrderLabel(const SeavaneEvent* order, const Group* group);
// The rows of the point's listed orders; marks every order's Listed byte and sets the point's
// count to the number listed.
std::vector<std::string> ListPathOrders(PathEditRec* point, const Group* group);
// The order of a row of the list (the row-th listed order), or null.
SeavaneEvent* FindScrollOrder(PathEditRec* point, int row);
// The row selected after the list was rebuilt with rows rows: the old one, lowered to the last
// row, row 0 when there was none; -1 for an empty list.
int KeptOrderRow(int selected, int rows);

// The order command that edits an event of that type and mode byte (0 none).
int EventFlagToMenuItem(uint8_t flags);
// Whether "&Edit Order" is enabled for a selected order.
bool PathOrderEditable(const SeavaneEvent* order);

struct PathPointButtons {
  bool prev, insert, deletePoint, next;
};
PathPointButtons PathPointButtonStates(const PathEditRec* marked, bool newLeg);

// The sum of the leg distances (DU) from the head to the point.
int32_t CumulativePathDistance(const PathEditRec* head, const PathEditRec* to);
std::string CumulativeDistanceText(int point, int32_t du);
// The number of the point in the list (the head 0), -1 when it is not in it.
int PathEditRecNumber(const PathEditRec* head, const PathEditRec* point);

// What OK does after Clear: the group's queued air attack and intercept events are deleted and
// the units of an air group are no longer on an air operation.
void ApplyClearedPath(Group* group);
