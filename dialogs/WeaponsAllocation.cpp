/*
 * Runs the modal dialog in which rounds of an attacking group's weapons are shared out among the
 * units of a target group. CreateMountList supplies entries with rounds left, each carrying its
 * allocations, and the buttons move one round at a time between the two. The lists are rebuilt
 * from this data after each move, and selections are kept as row numbers, so rows and lookups must
 * count in the same order. OK turns the allocations into an attack event; Cancel discards them.
 * The working state is global, so WeaponAllocation saves and restores it around the dialog.
 */
#include "dialogs/WeaponsAllocation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "combat/SensorState.h"
#include "dialogs/MountLists.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/Settings.h"
#include "sim/EventQueue.h"
#include "sim/Seam.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

constexpr UINT kFocusAttackers = WM_USER + 1000;
constexpr int kAttackers = 1151, kLoaded = 1152, kEnemies = 1153, kAllocated = 1154;
constexpr int kAllocate = 1149, kDeallocate = 1150;
constexpr size_t kRowChars = 35;

// Type letters are case sensitive: 'a' counts as shore here, while 'A' counts as air.
bool IsShore(char t) { return t == 'a' || t == 'b' || t == 'p' || t == 'c'; }
bool IsAir(char t) { return t == 'A' || t == 'H'; }

// Tabs count towards n, so a cut can fall in any column of a row.
std::string Cut(const char* text, size_t n) { return std::string(text).substr(0, n); }

template <typename... A>
std::string Format(const char* format, A... args) {
  // Results longer than 127 characters are cut off.
  char text[128];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// Why an entry cannot be fired at the target (empty when it can), by the checks in order; a
// later reason replaces an earlier one.
std::string Refusal(const MountEntry* e, const Unit* attacker, const Unit* target) {
  std::string why;
  const char tt = target->Type;
  const bool uncertain = (target->Contact & 4) != 0;
  const bool radar = (target->Methods & 16) != 0;
  // A maximum range of 0 means the reach comes from line of sight, as in ReachAndRange; such an
  // entry is refused against an uncertain contact or without the target's radar method.
  if (e->kind == 'M' && e->maxRange == 0) {
    if (uncertain) why = Format("%-16.16s\tNo BOL Attack", e->name);
    else if (!radar) why = Format("%-16.16s\tRadar Not On", e->name);
  }
  if (e->kind == 'T' && (tt == 'S' || tt == 'C') && !e->shipCapable) why = Format("%-12.12s Not Ship Capable", e->name);
  if (e->kind == 'M') {
    const bool aimPoint = target->Group && target->Group->Id[0] == '?';
    // Only the first matching branch of this chain applies. A shore target needs flag 32, so flags
    // of 3 give "Not Capable" there, while the same flags pass this test against a ship. Air
    // attackers skip the first test but not the later ones.
    if (!IsShore(tt) && !(e->flags & 3) && !IsAir(attacker->Type)) {
      why = Format("%-16.16s\tNot Capable", e->name);
    } else if (IsShore(tt) && !(e->flags & 32)) {
      why = Format("%-16.16s\tNot Capable", e->name);
    } else if (aimPoint && !(e->flags & 8)) {
      why = Format("%-16.16s\tNo BOL Attack", e->name);
    } else if (e->maxRange == 0 || (e->flags & 128)) {
      if (uncertain) why = Format("%-16.16s\tNo BOL Attack", e->name);
      else if (!radar && !(attacker->Signature & 16) && e->maxRange == 0)
        why = Format("%-16.16s\tRadar Not On", e->name);
    }
  }
  return why;
}

// The reach of an entry against the target and its range, tenths of nm.
void ReachAndRange(const MountEntry* e, const Unit* attacker, const Unit* target, int32_t* reach, int32_t* range) {
  int32_t du = 0, bearing = 0;
  FindRangeBearing(attacker->Lat, attacker->Lon, target->Lat, target->Lon, &du, &bearing);
  *range = DU_NM10(du);
  // A fixed maximum range wins. Otherwise line of sight counts, lowered by a smaller non-zero cap:
  // with LosRange 25 the reach is 250, a cap of 180 makes it 180, and a cap of 0 leaves 250.
  const int32_t los = int32_t{LosRange(attacker->Band, target->Band)} * 10;
  *reach = e->maxRange ? e->maxRange : (e->losCap && e->losCap < los ? e->losCap : los);
}

// Gives either the name with its rounds or the reason against firing. usable becomes 1 only if a
// target exists and all checks pass; the early returns rely on MakeSourceList having cleared it.
std::string SourceRow(MountEntry* e, const Unit* attacker, const Unit* target) {
  if (!target) return Format("%-18.18s\t%-2.2d", e->name, e->rounds);
  std::string why = Refusal(e, attacker, target);
  if (!why.empty()) return why;
  e->usable = 1;
  int32_t reach = 0, range = 0;
  ReachAndRange(e, attacker, target, &reach, &range);
  // Both limits are inclusive: with a minimum of 50 and a reach of 250, ranges 50 and 250 pass, 49
  // and 251 do not.
  if (range < e->minRange) {
    e->usable = 0;
    return Format("%-12.12s\tInside Min Range", e->name);
  }
  if (reach < range) {
    e->usable = 0;
    return Format("%-16.16s\tOut of Range", e->name);
  }
  return Format("%-18.18s\t%-2.2d", e->name, e->rounds);
}

// --- The dialog ----------------------------------------------------------------------------------

struct AllocationParams {
  Group* attacker;
  Group* target;
  // Owned by these parameters until InitAllocation hands it on or frees it and sets it to null;
  // whatever remains is freed after the dialog.
  uint8_t* plan;
  int8_t mode;
};

struct DialogState {
  // Points at a local of WeaponAllocation, so it is valid only while the dialog runs.
  AllocationParams* pp = nullptr;
  int nSelectedAttack = 0, nSelectedEnemy = 0, nSelectedRemaining = 0, nSelectedAllocated = 0;
  // False while lists are filled by code, so that selection notices from the fill are ignored.
  bool fProcessNotify = false;
  // Keeps WM_DESTROY from saving column widths when initialisation ended before the columns were
  // made.
  bool columnsMade = false;
};
DialogState g_wa;

// The first slot is empty because the attackers' key depends on the group type; AttackerKey
// supplies it.
const char* const kColumnKeys[4] = {nullptr, "WeaponsRemaining", "WeaponsEnemy", "WeaponsAllocated"};

const char* AttackerKey() {
  return g_wa.pp && g_wa.pp->attacker && IsAir(g_wa.pp->attacker->Type) ? "AirTarget" : "NonAirTarget";
}

// Counts every unit of the group in list order, the same order in which InitAllocation adds the
// attacker rows.
Unit* SelectedAttacker() {
  int row = g_wa.nSelectedAttack;
  for (Unit* u = WA_AttackGroup ? WA_AttackGroup->Units : nullptr; u; u = u->GroupNext)
    if (row-- == 0) return u;
  return nullptr;
}

void RedrawSourceAndAlloc(HWND dlg) {
  // The previous value is restored instead of true, since InitAllocation also calls this while
  // notices must stay off.
  const bool notify = g_wa.fProcessNotify;
  g_wa.fProcessNotify = false;
  Unit* target = GetMissileShip(WA_TargetGroup, g_wa.nSelectedEnemy);
  if (Unit* attacker = SelectedAttacker()) {
    const std::vector<std::string> rows = MakeSourceList(mountList, attacker, target);
    // A row vanishes when its last round is moved, so the old selection is pulled back into the
    // new range.
    g_wa.nSelectedRemaining = KeptRow(g_wa.nSelectedRemaining, int(rows.size()));
    FillListViewRows(GetDlgItem(dlg, kLoaded), rows, g_wa.nSelectedRemaining);
  }
  if (target) {
    const std::vector<std::string> rows = MakeAllocList(mountList, target);
    g_wa.nSelectedAllocated = KeptRow(g_wa.nSelectedAllocated, int(rows.size()));
    FillListViewRows(GetDlgItem(dlg, kAllocated), rows, g_wa.nSelectedAllocated);
  }
  g_wa.fProcessNotify = notify;
}

void InitAllocation(HWND dlg) {
  CenterDialog(dlg);
  AllocationParams* pp = g_wa.pp;
  WA_AttackGroup = pp->attacker;
  WA_TargetGroup = pp->target;
  uint16_t count = 0;
  mountList = CreateMountList(pp->attacker, &count, pp->mode);
  // With no mounts to offer, the plan is freed and the dialog stays up with empty lists; OK and
  // Cancel still close it.
  if (!mountList) {
    DisposPtr(pp->plan);
    pp->plan = nullptr;
    return;
  }
  SetWindowText(dlg, AllocationCaption(pp->attacker, pp->target).c_str());
  SetUpPlannedAttack(pp->plan, mountList);
  // The plan has been handed over, so clearing the pointer stops WeaponAllocation from freeing it
  // again.
  pp->plan = nullptr;
  const bool air = IsAir(pp->attacker->Type);
  std::vector<std::string> attackers, enemies;
  for (Unit* u = pp->attacker->Units; u; u = u->GroupNext) attackers.push_back(AttackerRow(u, air));
  // Units that fail RightTypeShip get no row. Enemy rows are turned back into units by
  // GetMissileShip, so both must count the same units.
  for (Unit* u = pp->target ? pp->target->Units : nullptr; u; u = u->GroupNext)
    if (RightTypeShip(u)) enemies.push_back(TargetRow(pp->attacker, u));
  static const ListColumn kAirAttackers[] = {{"ID", 24}, {"Name", 130}, {"Qty", 60}};
  static const ListColumn kShipAttackers[] = {{"ID", 24}, {"Class", 130}, {"Name", 60}};
  static const ListColumn kEnemyColumns[] = {{"ID", 24}, {"Target", 110}};
  static const ListColumn kLoadedColumns[] = {{"Name", 90}, {"Qty", 40}};
  static const ListColumn kAllocatedColumns[] = {{"ID", 24}, {"Name", 130}, {"Qty", 40}};
  MakeListColumns(GetDlgItem(dlg, kAttackers), air ? kAirAttackers : kShipAttackers, 3, AttackerKey());
  MakeListColumns(GetDlgItem(dlg, kEnemies), kEnemyColumns, 2, kColumnKeys[2]);
  MakeListColumns(GetDlgItem(dlg, kLoaded), kLoadedColumns, 2, kColumnKeys[1]);
  MakeListColumns(GetDlgItem(dlg, kAllocated), kAllocatedColumns, 3, kColumnKeys[3]);
  g_wa.columnsMade = true;
  FillListViewRows(GetDlgItem(dlg, kAttackers), attackers, 0);
  FillListViewRows(GetDlgItem(dlg, kEnemies), enemies, 0);
  RedrawSourceAndAlloc(dlg);
  // Posted, not called, so the focus moves only after the initialisation message has been handled.
  PostMessage(dlg, kFocusAttackers, 0, 0);
  g_wa.fProcessNotify = true;
}

void OnItemChanged(HWND dlg, const NMLISTVIEW* n) {
  // Passes only a real change to selected; deselection and focus changes also arrive as this
  // notice.
  if (!g_wa.fProcessNotify || !(n->uNewState & LVIS_SELECTED) || (n->uOldState & LVIS_SELECTED) || n->iItem < 0)
    return;
  LVITEM item;
  item.mask = LVIF_PARAM;
  item.iItem = n->iItem;
  if (!ListView_GetItem(n->hdr.hwndFrom, &item)) return;
  const int row = int(item.lParam);
  switch (n->hdr.idFrom) {
    case kAttackers:
      g_wa.nSelectedAttack = row;
      // Another attacker has other weapons, so its old row means nothing. A change of enemy keeps
      // the loaded row, because the attacker's entries stay the same.
      g_wa.nSelectedRemaining = g_wa.nSelectedAllocated = 0;
      RedrawSourceAndAlloc(dlg);
      break;
    case kEnemies:
      g_wa.nSelectedEnemy = row;
      g_wa.nSelectedAllocated = 0;
      RedrawSourceAndAlloc(dlg);
      break;
    // Nothing is redrawn for the two lower lists; the row is only remembered for the Allocate and
    // Deallocate buttons.
    case kLoaded: g_wa.nSelectedRemaining = row; break;
    case kAllocated: g_wa.nSelectedAllocated = row; break;
  }
}

}  // namespace

// Air groups show an aircraft count, 0 for a unit without air data; others show class and name.
// The second form with a two-digit number fills the limit exactly: 2 + 18 + 11 characters and two
// tabs make 33.
std::string AttackerRow(const Unit* u, bool airGroup) {
  char row[96];
  if (airGroup) {
    std::snprintf(row, sizeof row, "%02d\t%-19.19s\t%d", u->Number, u->Name, u->Air ? u->Air->Count : 0);
  } else {
    char cls[64] = {};
    GetUnitClass(cls, u);
    std::snprintf(row, sizeof row, "%02d\t%-18.18s\t%-11.11s", u->Number, cls, u->Name);
  }
  return Cut(row, 33);
}

// After a two-digit number and the tab, 30 characters are left for the target text.
std::string TargetRow(const Group* attacker, const Unit* target) {
  char line[96] = {};
  MakeTargetString(line, attacker, target);
  return Cut(Format("%02d\t%.80s", target->Number, line).c_str(), 33);
}

std::vector<std::string> MakeSourceList(MountEntry* list, const Unit* attacker, const Unit* target) {
  // Marks from an earlier target or attacker must go first, as SourceRow never clears them when it
  // refuses an entry.
  for (MountEntry* e = list; e; e = e->next) e->usable = 0;
  std::vector<std::string> rows;
  bool any = false;
  for (MountEntry* e = list; e; e = e->next) {
    if (e->unit != attacker) continue;
    any = true;
    // Entries without rounds get no row, so a row number counts only entries that still have some.
    if (e->rounds > 0) rows.push_back(Cut(SourceRow(e, attacker, target).c_str(), kRowChars));
  }
  // Tells a unit with no entries at all from one whose entries have all been used up; either way
  // the list has at least one row.
  if (!any) rows.push_back("Unit weapons not capable.");
  else if (rows.empty()) rows.push_back("Unit weapons allocated.");
  return rows;
}

// Covers the allocations of every attacker against this target, not just the selected one.
// Deallocation finds its item by row through GetThisAlloc, so the order here, entry by entry and
// then allocation by allocation, has to match it.
std::vector<std::string> MakeAllocList(MountEntry* list, const Unit* target) {
  std::vector<std::string> rows;
  for (MountEntry* e = list; e; e = e->next)
    for (Alloc* a = e->allocs; a; a = a->next)
      if (a->target == target)
        rows.push_back(Cut(Format("%02d\t%-17.17s\t%-2.2d", e->unit->Number, e->name, a->rounds).c_str(), kRowChars));
  return rows;
}

std::string AllocationCaption(const Group* attacker, const Group* target) {
  char a[40] = {}, t[40] = {};
  myGetObjectType(a, attacker->ShownType, 1);
  myGetObjectType(t, target->ShownType, 1);
  return Format("%s %.3s attacking %s %.3s", a, attacker->Id, t, target->Id);
}

// Moves one round and keeps the total: with 4 loaded and 2 already on the target, the result is 3
// and 3. Nothing changes unless Moved is returned.
AllocateResult AllocateRound(MountEntry* list, Group* attackers, Group* targets, int attackerRow, int targetRow,
                             int sourceRow) {
  Unit* attacker = nullptr;
  for (Unit* u = attackers ? attackers->Units : nullptr; u; u = u->GroupNext)
    if (attackerRow-- == 0) {
      attacker = u;
      break;
    }
  Unit* target = GetMissileShip(targets, targetRow);
  MountEntry* source = attacker ? GetSource(list, attacker, sourceRow) : nullptr;
  if (!target || !source || source->rounds == 0) return AllocateResult::Nothing;
  Alloc* a = GetAlloc(source, target);
  // Room is checked only for a new allocation, so a full list still lets rounds be added to an
  // existing one.
  if (!a) {
    if (!RoomForAnotherAlloc(list)) return AllocateResult::ListFull;
    a = MakeNewAlloc(source, target);
  }
  --source->rounds;
  ++a->rounds;
  return AllocateResult::Moved;
}

bool DeallocateRound(MountEntry* list, Group* targets, int targetRow, int allocatedRow) {
  Unit* target = GetMissileShip(targets, targetRow);
  Alloc* a = target ? GetThisAlloc(list, target, allocatedRow) : nullptr;
  if (!a) return false;
  --a->rounds;
  ++a->owner->rounds;
  // Removed last, because the owner is reached through it; an allocation with no rounds would
  // otherwise keep a row.
  if (a->rounds == 0) DeleteAlloc(a);
  return true;
}

int KeptRow(int selected, int rows) {
  // Also guards std::clamp, whose upper bound must not lie below the lower one. Row 3 of a list
  // now 3 long becomes row 2.
  if (rows <= 0) return 0;
  return std::clamp(selected, 0, rows - 1);
}

INT_PTR WeaponAllocationDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      // Clears what an earlier dialog left, so selections start at row 0 and notices start off.
      g_wa = DialogState{};
      g_wa.pp = reinterpret_cast<AllocationParams*>(lParam);
      InitAllocation(dlg);
      return FALSE;
    case kFocusAttackers:
      SetFocus(GetDlgItem(dlg, kAttackers));
      return TRUE;
    case WM_NOTIFY: {
      const NMHDR* h = reinterpret_cast<const NMHDR*>(lParam);
      if (h && h->code == LVN_ITEMCHANGED) OnItemChanged(dlg, reinterpret_cast<const NMLISTVIEW*>(lParam));
      break;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAllocate:
          switch (AllocateRound(mountList, WA_AttackGroup, WA_TargetGroup, g_wa.nSelectedAttack, g_wa.nSelectedEnemy,
                                g_wa.nSelectedRemaining)) {
            case AllocateResult::Moved: RedrawSourceAndAlloc(dlg); break;
            case AllocateResult::ListFull: MessageBeep(0); break;
            case AllocateResult::Nothing: break;
          }
          return TRUE;
        case kDeallocate:
          if (DeallocateRound(mountList, WA_TargetGroup, g_wa.nSelectedEnemy, g_wa.nSelectedAllocated))
            RedrawSourceAndAlloc(dlg);
          return TRUE;
        case IDOK:
          // mountList is kept on purpose: WeaponAllocation still builds the attack list from it.
          EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL:
          DeleteMountList(mountList);
          // Cleared so that the deletion after the dialog does not reach the freed list again.
          mountList = nullptr;
          EndDialog(dlg, 0);
          return TRUE;
      }
      break;
    case WM_DESTROY:
      // The child lists still exist at this point, and AttackerKey can still read pp because
      // DialogBoxParam has not returned.
      if (g_wa.columnsMade) {
        SaveListViewColumns(GetDlgItem(dlg, kAttackers), AttackerKey());
        SaveListViewColumns(GetDlgItem(dlg, kLoaded), kColumnKeys[1]);
        SaveListViewColumns(GetDlgItem(dlg, kEnemies), kColumnKeys[2]);
        SaveListViewColumns(GetDlgItem(dlg, kAllocated), kColumnKeys[3]);
      }
      g_wa.fProcessNotify = false;
      return FALSE;
  }
  return FALSE;
}

void WeaponAllocation(HWND owner, Group* attacker, Group* target, uint8_t* plan, int8_t mode) {
  if (!attacker || !target) {
    // The plan belongs to this function from the call on, so it is freed on this early exit too.
    DisposPtr(plan);
    return;
  }
  AllocationParams params{attacker, target, plan, mode};
  // A modal dialog runs its own message loop, in which this function can be entered again; the
  // outer dialog's state is put back at the end.
  const DialogState outer = g_wa;
  MountEntry* outerList = mountList;
  Group* outerAttack = WA_AttackGroup;
  Group* outerTarget = WA_TargetGroup;
  mountList = nullptr;
  const INT_PTR r = DialogBoxParam(hInst, MAKEINTRESOURCE(132), owner, WeaponAllocationDlg, LPARAM(&params));
  DisposPtr(params.plan);  // not taken when the dialog could not be made
  // Cancel returns 0 and a dialog that could not be made returns something other than 1, so only
  // OK posts an attack.
  if (r == 1) {
    uint8_t* list = CreateAttackList(mountList);
    // An attack list with a first byte of 0 is empty and is freed here; otherwise it goes with the
    // event and must not be freed.
    if (list && list[0] > 0)
      PostSeavaneEvent(attacker, static_cast<int8_t>(kWholeGroup), kEvAttack, list, kEventCountdown, 0);
    else
      DisposPtr(list);
  }
  // Comes after CreateAttackList, which reads the entries, and before the outer list takes over
  // the global.
  DeleteMountList(mountList);
  mountList = outerList;
  WA_AttackGroup = outerAttack;
  WA_TargetGroup = outerTarget;
  g_wa = outer;
}

// The core's entry: event handlers open the dialog over the frame window.
void WeaponAllocation(Group* attacker, Group* target, uint8_t* plan, int8_t mode) {
  WeaponAllocation(hwndFullScreen, attacker, target, plan, mode);
}
