/*
 * Turns virtual-key codes into scrolling, zooming, selecting and reporting on whichever window
 * ActiveWindow names: 3 for the Group window, 7 for the Unit window. HandleChar tries the scroll
 * and zoom keys first and hands them to the map window code; the other keys mostly act on the
 * shared selection, ActGroupPtr and ActUnitPtr. Selection by key walks the Bhead lists as rings,
 * passing over what the player may not see. Keys that would disturb an order being given are
 * dropped while it is open.
 */
#include "shell/MapKeys.h"

#include <cstdio>
#include <cstring>

#include "dialogs/AttackOrders.h"
#include "dialogs/MiniReport.h"
#include "platform/Win.h"
#include "shell/MenuCommands.h"
#include "shell/MapDrawing.h"
#include "shell/MapWindows.h"
#include "shell/MainWindows.h"
#include "sim/SimulationUpdate.h"
#include "sim/Movement.h"
#include "sim/Seam.h"
#include "combat/AirborneSonar.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/DisplayNames.h"

namespace {

// A picker, the formation editor or the path editor is open: the keys that change the
// selection would pull it from under the order in progress.
bool OrderInProgress() {
  return InGroupSelect || InPatrolSelect || InBOAttack || InFormationEditor || IsWindow(hwndOrdersDlg);
}

bool PlayerMaySee(const Group* g) { return g->Side == FriendlySide || g->Known != 0 || ShowAllFlag; }
// A unit without a group has no side to compare, so it shows only through its contact or
// ShowAllFlag.
bool PlayerMaySee(const Unit* u) {
  return (u->Group && u->Group->Side == FriendlySide) || u->Contact != 0 || ShowAllFlag;
}

// Treats the list as a ring. A null start, meaning nothing is selected yet, enters at the first
// record going forward and at the last going back.
template <typename T>
T* Step(T* from, bool next, T* first, T* last) {
  if (!from) return next ? first : last;
  T* to = next ? from->Next : from->Prev;
  return to ? to : (next ? first : last);
}

template <typename T>
T* FindVisible(T* start, bool next, T* first, T* last) {
  if (!first) return nullptr;
  // The search begins one past the current record and tests that one last: in a list A, B, C with
  // B current, going forward tests C, A, B and then stops. A lone visible record is therefore
  // found again.
  T* t = Step(start, next, first, last);
  // At most one full round of the list: when nothing qualifies, the search ends.
  for (T* begin = t; t; ) {
    if (PlayerMaySee(t)) return t;
    t = Step(t, next, first, last);
    if (t == begin) break;
  }
  return nullptr;
}

}  // namespace

void SelectNextOrPrevious(bool next) {
  if (InFormationEditor) return;
  if (ActiveWindow == 3 && Bhead.FirstGroup) {
    if (Group* g = FindVisible(ActGroupPtr, next, Bhead.FirstGroup, Bhead.LastGroup)) {
      ActGroupPtr = g;
      PulseRing = 0;
      lastPulseRing = -1;
      CenterGroupWindow(0);
    }
  } else if (ActiveWindow == 7 && Bhead.FirstUnit) {
    if (Unit* u = FindVisible(ActUnitPtr, next, Bhead.FirstUnit, Bhead.LastUnit)) {
      ActUnitPtr = u;
      // CenterGroupWindow refreshes the mini report itself; CenterUnitWindow does not, so it is
      // done here.
      new_mini_report(nullptr);
      CenterUnitWindow(u, 0);
    }
  }
  FixTheMenu();
}

void ShowMemory() {
  if (!IsWindow(hwndGroup)) return;
  char text[80];
  std::snprintf(text, sizeof text, " Free memory = %ldK Contiguous = %ldK", 1024L, long(FreeMem() / 1024));
  HDC dc = GetDC(hwndGroup);
  TextOut(dc, 3, 3, text, int(std::strlen(text)));
  ReleaseDC(hwndGroup, dc);
}

int HandleChar(int key, int, int scrollZoomOnly) {
  switch (key) {
    // The second argument is a set of direction bits, 1 up, 2 right, 4 down and 8 left, so the
    // corner keys add two of them: Page Up is 1 + 2 = 3.
    case VK_PRIOR: DoAnyScroll(0, 3); return 1;
    case VK_NEXT: DoAnyScroll(0, 6); return 1;
    case VK_END: DoAnyScroll(0, 12); return 1;
    case VK_HOME: DoAnyScroll(0, 9); return 1;
    case VK_LEFT: DoAnyScroll(0, 8); return 1;
    case VK_UP: DoAnyScroll(0, 1); return 1;
    case VK_RIGHT: DoAnyScroll(0, 2); return 1;
    case VK_DOWN: DoAnyScroll(0, 4); return 1;
    case 'X': ZoomActiveWindow(1); return 1;
    case 'Z':
    case VK_F11: ZoomActiveWindow(-1); return 1;
  }
  if (scrollZoomOnly) return 0;
  switch (key) {
    case VK_BACK:
    case VK_SPACE:
      if (!OrderInProgress()) SelectNextOrPrevious(key == VK_SPACE);
      break;
    case VK_TAB: svSetActiveWindow(ActiveWindow == 3 ? 7 : 3); break;
    case VK_CLEAR:
    // The middle keypad key arrives as VK_CLEAR with Num Lock off and as keypad 5 with it on.
    case VK_NUMPAD0 + 5: CenterWindow(); break;
    case VK_RETURN:
      NewTimeFactor = 1;
      SeamInvalidateTimeReadout();
      break;
    case VK_ADD:
    case VK_OEM_PLUS: IncreaseTimeFactor(); break;
    case VK_INSERT:
    case VK_SUBTRACT:
    case VK_OEM_MINUS: DecreaseTimeFactor(); break;
    case VK_DELETE:
    case VK_OEM_PERIOD:
      if (ActiveWindow == 3 && ActGroupPtr) AllocateAirborneSonar(ActGroupPtr, nullptr);
      else if (ActiveWindow == 7 && ActUnitPtr) AllocateAirborneSonar(nullptr, ActUnitPtr);
      break;
    case 'B':
    case VK_NUMPAD0 + 2:
      if (!OrderInProgress() && ActiveWindow == 3 && ActGroupPtr && ActGroupPtr->Side == FriendlySide)
        DoBO_Attack();
      break;
    case 'C':
    case VK_NUMPAD0 + 3:
      if (ActGroupPtr && ActGroupPtr->Units) CenterUnitWindow(ActGroupPtr->Units, 1);
      CenterWindow();
      break;
    case 'D':
    case VK_NUMPAD0 + 4:
      if (fEnableDisplay) DisplayButtonRoutine();
      break;
    case 'F':
    case VK_NUMPAD0 + 6:
      if (fEnableFull) FullButtonReport();
      break;
    case 'I':
    case VK_NUMPAD0 + 9:
      ShowIdFlag = ShowIdFlag ? 0 : 1;
      DisplayOp(nullptr, 0);
      DisplayTac(nullptr, 0);
      break;
    case 'M': ShowMemory(); break;
    case 'U':
      if (!OrderInProgress() && ActGroupPtr && ActGroupPtr->Units) {
        ActUnitPtr = ActGroupPtr->Units;
        FixTheMenu();
        CenterUnitWindow(ActUnitPtr, 1);
        DisplayOp(nullptr, 0);
        DisplayTac(nullptr, 0);
      }
      break;
    case 'V': ShowSonobuoys = ShowSonobuoys ? 0 : 1; break;
  }
  return 0;
}
