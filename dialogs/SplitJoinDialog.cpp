/*
 * Lets the player split the active group, or join units of it with a target group, by moving units
 * between two lists. CheckUnitMover refuses or marks the units that may move in a flag bit, and
 * the dialog builds its lists from those marks. Each marked unit has an item in both lists, and a
 * move only shifts count from one item to its partner, so nothing is added or lost. OK hands one
 * list to the split or join event, and closing the dialog frees both. The dialog's state is a
 * single global, so two cannot be open together.
 */
#include "dialogs/SplitJoinDialog.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "dialogs/AircraftTransferDialog.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/MessageText.h"
#include "sim/SimulationUpdate.h"
#include "sim/StaffMessages.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

constexpr int kTemplate = 158;
constexpr int kLeftList = 1242;
constexpr int kRightList = 1243;
constexpr int kMove = 1244;
constexpr UINT kFocusLeftList = WM_USER + 1000;  // wParam: the window to focus
// One byte more than the shown text, for the terminating zero.
constexpr int kRowSize = kMoverRowLength + 1;
constexpr uint8_t kMayMove = 1;  // Unit.Flags bit 0

constexpr const char* kNotThisType = "Sir, we are not able to join groups of this type!";
constexpr const char* kMustClose = "Sir, these groups must close %d NM before they can join!";
constexpr const char* kTooFewToJoin = "Sir, not enough units join!";
constexpr const char* kTooFewToSplit = "Sir, not enough units to split!";

bool IsAirLetter(char t) { return t == 'A' || t == 'H'; }
bool IsBaseLetter(char t) { return t == 'b' || t == 'a' || t == 'p' || t == 'c'; }
bool IsWeaponLetter(char t) { return t == 'M' || t == 'T'; }

// The dialog's state between its messages; one split or join dialog is open at a time.
struct MoverState {
  SplitItem* left = nullptr;
  SplitItem* right = nullptr;
  char* buffer1 = nullptr;
  char* buffer2 = nullptr;
  // Rows allocated in each buffer; 0 means the dialog cannot move anything.
  uint16_t total = 0;
  bool join = false;
  // True while the left list is the source of a move; it follows the list that last had the focus,
  // so it still holds when the Move button takes it.
  bool fSrc = true;
  int16_t iSrcSel = 0;
  int16_t iDstSel = 0;
  // Set by OK alone; tells CloseMover that an order was given.
  bool split_flag = false;
};
MoverState g_mover;

SplitItem* NewSplitItem(Unit* unit, uint8_t count) {
  // Built in a NewPtr block, so it must be released with DisposPtr and not with delete.
  void* block = NewPtr(sizeof(SplitItem));
  if (!block) return nullptr;
  SplitItem* item = new (block) SplitItem{};
  item->unit = unit;
  item->countStart = item->countNow = count;
  return item;
}

void ClearSelection(HWND dialog, int list) { SendDlgItemMessage(dialog, list, LB_SETCURSEL, WPARAM(-1), 0); }

// Rebuilds and shows both lists, row 0 selected in each.
void ShowLists(HWND dialog) {
  FillListBox(dialog, kLeftList, g_mover.buffer1, MakeShipList2(g_mover.left, g_mover.buffer1), kMoverRowLength);
  FillListBox(dialog, kRightList, g_mover.buffer2, MakeShipList2(g_mover.right, g_mover.buffer2), kMoverRowLength);
}

void InitMover(HWND dialog, const MoverCheck* pp) {
  // Drops whatever pointers were there without freeing them, so CloseMover must have run for the
  // dialog before.
  g_mover = MoverState{};
  g_mover.join = TarGroupPtr != nullptr;
  g_mover.total = pp ? pp->total : 0;
  CenterDialog(dialog);
  char format[32] = {};
  // The template's own title is the format string, so it has to be read before the caption
  // replaces it.
  GetWindowText(dialog, format, sizeof format);
  char caption[48];
  std::snprintf(caption, sizeof caption, format, g_mover.join ? "Join" : "Split");
  SetWindowText(dialog, caption);
  MakeSplitLists(ActGroupPtr, TarGroupPtr, &g_mover.left, &g_mover.right);
  // Each marked unit has one item per list, so no list can need more rows than the total, even
  // with everything moved to one side.
  if (g_mover.total != 0) {
    g_mover.buffer1 = static_cast<char*>(NewPtr(uint32_t{g_mover.total} * kRowSize));
    g_mover.buffer2 = static_cast<char*>(NewPtr(uint32_t{g_mover.total} * kRowSize));
  }
  if (g_mover.buffer1 && g_mover.buffer2) {
    ShowLists(dialog);
    ClearSelection(dialog, kRightList);
  } else {
    // Reached when memory ran out, or when an air group is split with no aircraft free to move, as
    // that case passes CheckUnitMover with a total of 0.
    g_mover.total = 0;
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    EnableWindow(GetDlgItem(dialog, kMove), FALSE);
  }
  // Posted, not done at once, because Windows sets the focus itself after WM_INITDIALOG returns
  // TRUE and would undo it.
  PostMessage(dialog, kFocusLeftList, WPARAM(GetDlgItem(dialog, kLeftList)), 0);
}

void CloseMover() {
  DisposPtr(g_mover.buffer1);
  DisposPtr(g_mover.buffer2);
  g_mover.buffer1 = g_mover.buffer2 = nullptr;
  FreeSplitList(&g_mover.left);
  FreeSplitList(&g_mover.right);
  if (!g_mover.split_flag || !IsWindow(hwndFullScreen)) return;
  // The groups are about to change: no second order until the menu is next brought up to date.
  HMENU menu = GetMenu(hwndFullScreen);
  EnableMenuItem(menu, 40014, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(menu, 40015, MF_BYCOMMAND | MF_GRAYED);
}

}  // namespace

// The test is symmetric. Two bases, any weapon group, and a 'U' or 'S' group with an air group are
// refused; a base with an air group is not.
bool JoinTypesRefused(const Group* a, const Group* b) {
  const char x = a->Type, y = b->Type;
  if (IsBaseLetter(x) && IsBaseLetter(y)) return true;
  if (IsWeaponLetter(x) || IsWeaponLetter(y)) return true;
  for (char surface : {'U', 'S'})
    if ((x == surface && IsAirLetter(y)) || (y == surface && IsAirLetter(x))) return true;
  return false;
}

void JoinDistances(const Group* active, const Group* target, int32_t* allowed, int32_t* measured) {
  // The main group is the one with the wider picket ring; on a tie the target.
  const Group* main = active->Zones[3] > target->Zones[3] ? active : target;
  const Group* joining = main == active ? target : active;
  // At least 8 NM, and at most 20 when a base takes part. Rings of 30 and 12 allow 30 NM, or 20
  // with a base; two rings of 0 allow 8.
  int nm = std::max<int>(main->Zones[3], 8);
  if (IsBaseLetter(active->Type) || IsBaseLetter(target->Type)) nm = std::min(nm, 20);
  int32_t d = NM_DU(static_cast<int16_t>(nm));
  int32_t m = 0, bearing = 0;
  if (IsAirLetter(active->Type) && IsAirLetter(target->Type)) {
    // Two air groups have a fixed limit of 8 NM, measured between the group positions and not unit
    // by unit.
    d = NM_DU(8);
    FindRangeBearing(main->Lat, main->Lon, joining->Lat, joining->Lon, &m, &bearing);
  } else {
    // Aircraft of the joining group fly to it: only its ships and bases are measured.
    for (const Unit* u = joining->Units; u; u = u->GroupNext) {
      // The farthest unit left decides. A joining group made up of aircraft alone measures 0 and
      // so is never too far away.
      if (IsAirLetter(u->Type)) continue;
      int32_t r = 0;
      FindRangeBearing(main->Lat, main->Lon, u->Lat, u->Lon, &r, &bearing);
      m = std::max(m, r);
    }
  }
  *allowed = d;
  *measured = m;
}

uint8_t MarkMovingUnits(Group* group, bool targetSide, bool targetIsAir) {
  uint8_t n = 0;
  for (Unit* u = group ? group->Units : nullptr; u; u = u->GroupNext) {
    // Clears the mark of an earlier run first, since MakeSplitLists goes by this bit alone.
    u->Flags = static_cast<uint8_t>(u->Flags & ~kMayMove);
    if (IsAirLetter(u->Type)) {
      // Aircraft move while formed up or going home; those of a join target only when formed
      // up, unless the target is itself an air group.
      const uint8_t s = u->AirState;
      // For example, an aircraft in state 5 may move from the active group or in an air target,
      // but not in a ship target.
      const bool busy = targetSide ? (s != 0 && !targetIsAir) : (s != 0 && s != 5 && s != 6);
      if (busy) continue;
    }
    u->Flags = static_cast<uint8_t>(u->Flags | kMayMove);
    // The count stops at 255 instead of wrapping to 0, which would read as no units; the marking
    // itself goes on.
    if (n < 255) ++n;
  }
  return n;
}

MoverCheck CheckUnitMover(Group* active, Group* target) {
  MoverCheck c;
  if (!active || active == target) {
    c.result = MoverCheck::Silent;
    return c;
  }
  if (target) {
    c.title = "Can't Join";
    c.result = MoverCheck::Refused;
    if (JoinTypesRefused(active, target)) {
      c.text = kNotThisType;
      return c;
    }
    const char t = target->Type;
    // Only the target's first unit is tested, and the player gets no message.
    if ((t == 'S' || t == 'U' || t == 'C') && target->Units && is_sinking(target->Units)) {
      c.result = MoverCheck::Silent;
      return c;
    }
    int32_t allowed = 0, measured = 0;
    JoinDistances(active, target, &allowed, &measured);
    if (measured > allowed) {
      char text[96];
      // Names only the excess: 30 NM measured with 20 allowed reads as 10 NM to close.
      std::snprintf(text, sizeof text, kMustClose, static_cast<int>(DU_NM(measured - allowed)));
      c.text = text;
      return c;
    }
    c.marked = MarkMovingUnits(active, false, false);
    c.targetMarked = MarkMovingUnits(target, true, IsAirLetter(target->Type));
    if (c.marked == 0 || c.targetMarked == 0) {
      c.text = kTooFewToJoin;
      return c;
    }
  } else {
    c.marked = MarkMovingUnits(active, false, false);
    // One air unit can hold several aircraft and be divided by count, so only other groups need
    // two movable units.
    if (c.marked < 2 && !IsAirLetter(active->Type)) {
      c.title = "Can't Split";
      c.result = MoverCheck::Refused;
      c.text = kTooFewToSplit;
      return c;
    }
  }
  c.result = MoverCheck::Open;
  c.total = static_cast<uint16_t>(c.marked + c.targetMarked);
  return c;
}

// Appends to both lists in step. An active unit with 4 aircraft gets 4 on the left and 0 on the
// right, a target unit the reverse.
void MakeSplitLists(Group* active, Group* target, SplitItem** left, SplitItem** right) {
  SplitItem** leftEnd = left;
  SplitItem** rightEnd = right;
  while (*leftEnd) leftEnd = &(*leftEnd)->next;
  while (*rightEnd) rightEnd = &(*rightEnd)->next;
  for (Group* g : {active, target}) {
    for (Unit* u = g ? g->Units : nullptr; u; u = u->GroupNext) {
      if (!(u->Flags & kMayMove)) continue;
      const uint8_t count = u->Air ? u->Air->Count : 1;
      SplitItem* l = NewSplitItem(u, g == active ? count : 0);
      SplitItem* r = NewSplitItem(u, g == active ? 0 : count);
      // If either item is missing neither is linked, so that every item in one list keeps its
      // partner in the other.
      if (!l || !r) {
        DisposPtr(l);
        DisposPtr(r);
        return;
      }
      *leftEnd = l;
      leftEnd = &l->next;
      *rightEnd = r;
      rightEnd = &r->next;
    }
  }
}

void FreeSplitList(SplitItem** list) {
  while (*list) {
    // The link must be read before the block that holds it is released.
    SplitItem* next = (*list)->next;
    DisposPtr(*list);
    *list = next;
  }
}

uint8_t MakeShipList2(const SplitItem* list, char* rows) {
  uint8_t n = 0;
  for (const SplitItem* item = list; item && n < 255; item = item->next) {
    // Items at 0 stay in the list but get no row, so a row number is not an item's position;
    // GetThisListItem counts the same way.
    if (item->countNow == 0 || !item->unit) continue;
    char* row = rows + size_t{n} * kRowSize;
    const Unit* u = item->unit;
    if (u->Air) {
      std::snprintf(row, kRowSize, "%-16.16s x %d", u->Name, item->countNow);
    } else {
      char type[16];
      std::snprintf(row, kRowSize, "%-4s %-17.17s", GetUnitType(type, u), u->Name);
    }
    ++n;
  }
  return n;
}

SplitItem* GetThisListItem(SplitItem* list, int16_t row) {
  // A list box without a selection reports -1.
  if (row < 0) return nullptr;
  // With counts 0, 4, 2, row 1 is the third item, as the first has no row.
  for (SplitItem* item = list; item; item = item->next)
    if (item->countNow != 0 && row-- == 0) return item;
  return nullptr;
}

SplitItem* FindMatchingSplitItem(const SplitItem* item, SplitItem* other) {
  if (!item) return nullptr;
  for (SplitItem* o = other; o; o = o->next)
    if (o->unit == item->unit) return o;
  return nullptr;
}

// Null for a base too, so bases are listed but stay in their group.
SplitItem* MovableListItem(SplitItem* from, int16_t row) {
  SplitItem* item = GetThisListItem(from, row);
  if (!item || !item->unit || IsBaseLetter(item->unit->Type)) return nullptr;
  return item;
}

int16_t ShiftSplitCount(SplitItem* item, SplitItem* to, int n) {
  SplitItem* match = FindMatchingSplitItem(item, to);
  if (!match || n < 1) return 0;
  // Asking for 6 of 4 moves 4; the next line keeps the partner's 8-bit count from wrapping. The
  // two counts keep their sum.
  n = std::min<int>(n, item->countNow);
  n = std::min<int>(n, 255 - match->countNow);
  item->countNow = static_cast<uint8_t>(item->countNow - n);
  match->countNow = static_cast<uint8_t>(match->countNow + n);
  return static_cast<int16_t>(n);
}

int16_t SwapListItem(HWND dialog, SplitItem* from, SplitItem* to, int16_t row) {
  SplitItem* item = MovableListItem(from, row);
  if (!item) return 0;
  int n = 1;
  // Aircraft move by number, so the player is asked how many; anything else moves whole.
  if (IsAirLetter(item->unit->Type)) n = HandleDialog06(dialog, item->unit->Name, item->countNow, 3);
  // An answer below 1 goes back unchanged, and the caller then leaves lists and selection alone.
  if (n < 1) return static_cast<int16_t>(n);
  return ShiftSplitCount(item, to, n);
}

void UnitMover_OnCommand(HWND dialog, int id, HWND, UINT code) {
  switch (id) {
    case kLeftList:
    case kRightList: {
      const bool left = id == kLeftList;
      if (code == LBN_SETFOCUS) {
        // Entering a list makes it the source; clearing the other's selection leaves one visible
        // choice, and the button's arrow turns to match.
        g_mover.fSrc = left;
        ClearSelection(dialog, left ? kRightList : kLeftList);
        SetDlgItemText(dialog, kMove, left ? "&Move >>" : "<< &Move");
      } else if (code == LBN_SELCHANGE) {
        const auto sel = static_cast<int16_t>(SendDlgItemMessage(dialog, id, LB_GETCURSEL, 0, 0));
        (left ? g_mover.iSrcSel : g_mover.iDstSel) = sel;
      }
      break;
    }
    case kMove: {
      if (g_mover.total == 0) break;
      const int16_t n = g_mover.fSrc ? SwapListItem(dialog, g_mover.left, g_mover.right, g_mover.iSrcSel)
                                     : SwapListItem(dialog, g_mover.right, g_mover.left, g_mover.iDstSel);
      if (n <= 0) break;
      ShowLists(dialog);
      // Rebuilding put both selections on row 0, and moved items may have changed the row numbers,
      // so the stored rows must follow.
      g_mover.iSrcSel = g_mover.iDstSel = 0;
      ClearSelection(dialog, g_mover.fSrc ? kRightList : kLeftList);
      break;
    }
    case IDOK:
      // A join is ordered from the left list, a split from the right. The event has to be made
      // here, while the lists still exist.
      if (g_mover.join) CreateJoinEvent(g_mover.left);
      else CreateSplitEvent(g_mover.right);
      g_mover.split_flag = true;
      EventBreakFlag = 1;
      EndDialog(dialog, 1);
      break;
    case IDCANCEL:
      EndDialog(dialog, 0);
      break;
  }
}

INT_PTR UnitMoverDlg(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      InitMover(dialog, reinterpret_cast<const MoverCheck*>(lParam));
      return TRUE;
    case kFocusLeftList:
      SetFocus(reinterpret_cast<HWND>(wParam));
      return TRUE;
    case WM_COMMAND:
      UnitMover_OnCommand(dialog, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      // Frees the lists after OK and Cancel alike.
      CloseMover();
      return FALSE;
  }
  return FALSE;
}

int32_t UnitMover() {
  MoverCheck c = CheckUnitMover(ActGroupPtr, TarGroupPtr);
  if (c.result == MoverCheck::Silent) return 0;
  if (c.result == MoverCheck::Refused) {
    ClearDtext();
    return HandleMessageDialog(c.title, "OK", nullptr, 0, c.text.c_str());
  }
  // The check result lives on this stack frame, which is enough because the call returns only when
  // the dialog has closed.
  return static_cast<int32_t>(
      DialogBoxParam(hInst, MAKEINTRESOURCE(kTemplate), hwndFullScreen, UnitMoverDlg, LPARAM(&c)));
}
