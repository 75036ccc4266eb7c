// The path editor (template 155): a modeless editor of the active group's path over the Group
// map. Points are added, inserted, deleted and walked through; each point holds the orders given
// while it is marked. OK makes the edited list the group's path; Cancel drops it. The editor
// runs its own message loop, and the game clock stands still meanwhile.
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct PathRec;
struct PathEditRec;

enum : int {
  kPathOrderList = 1214, kPathPointTitle = 1215, kPathTitle = 1216, kPathNewLegs = 1220,
  kPathEditOrder = 1218, kPathDeleteOrder = 1219, kPathNext = 1221, kPathPrev = 1222, kPathInsert = 1223,
  kPathDeletePoint = 1224, kPathClear = 1225, kPathRevert = 1227, kPathDistance = 1230, kPathPrompt = 1254,
};

extern PathEditRec* changed_to_leg;  // the point to be marked next

// Opens the editor on the active group's path (path: the address of its Group.Path) and runs
// until it is closed. Nothing when an editor is open already.
void PathEditor(PathRec** path);
// Closes the editor; when saved, the group takes its new path at once.
void EndPathEditor(int saved);
