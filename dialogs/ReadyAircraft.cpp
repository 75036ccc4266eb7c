/*
 * Lets the player give new loadouts to parked aircraft through a list of working copies.
 * CreatePlaneAllocList copies the plane records of the group's units, and the dialog changes only
 * these copies. ReadyCommand asks for a number and a loadout, and ReadyEntry changes the entry or
 * splits it. On OK, ReadyPlanes turns each changed entry into a queued order; Cancel posts
 * nothing. Rows and entries are matched by position, so CreatePlaneList and GetPlane must skip the
 * same entries.
 */
#include "dialogs/ReadyAircraft.h"

#include <algorithm>
#include <cstdio>

#include "dialogs/AircraftTransferDialog.h"
#include "dialogs/LoadoutReport.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/Settings.h"
#include "sim/AirOperations.h"
#include "sim/EventQueue.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/DisplayNames.h"
#include "state/Primitives.h"

namespace {

constexpr int kReadyButton = 1231;
constexpr int kPlaneList = 1232;
constexpr int kAmmoList = 1043;
constexpr size_t kLongRow = 58;
constexpr size_t kShortRow = 30;

bool IsAirUnit(const Unit* u) { return u->Type == 'A' || u->Type == 'H'; }

// The printed widths of a long row add up to 53 characters with tabs and those of a short row to
// 29, so a row is cut only when a field outgrows its width.
std::string Row(const char* text, size_t limit) {
  std::string row(text);
  if (row.size() > limit) row.resize(limit);
  return row;
}

// State of the open dialog. selected is a row number, not a pointer, so it has to be turned into
// an entry with GetPlane each time.
struct ReadyState {
  PlaneAlloc* list = nullptr;
  int rowCount = 0;
  int selected = 0;
  bool filling = false;
};
ReadyState g_ready;

void ShowEntry(HWND dlg, PlaneAlloc* entry) {
  if (entry) DetailLoadoutReport(dlg, nullptr, entry->copy.Loadout);
  // Without an entry the ammunition list keeps its contents and only the button is disabled.
  EnableWindow(GetDlgItem(dlg, kReadyButton), entry != nullptr);
}

// Rows rebuilt and refilled; the selection stays on its row number, lowered to the last row.
void RefillPlanes(HWND dlg) {
  const std::vector<std::string> rows = CreatePlaneList(g_ready.list, true);
  g_ready.rowCount = int(rows.size());
  // The inner max keeps the upper bound at 0 for an empty list, since clamp needs a range that is
  // not reversed.
  g_ready.selected = std::clamp(g_ready.selected, 0, std::max(g_ready.rowCount - 1, 0));
  // Filling the list view sends item notifications; the flag makes ReadyAirDlg ignore them, so
  // they cannot overwrite the selection.
  g_ready.filling = true;
  FillListViewRows(GetDlgItem(dlg, kPlaneList), rows, g_ready.selected);
  g_ready.filling = false;
}

void ReadyCommand(HWND dlg) {
  PlaneAlloc* entry = GetPlane(g_ready.list, g_ready.selected);
  if (!entry) return;
  const int n = HandleDialog06(dlg, entry->copy.Name, entry->copy.Count, 1);
  if (n == 0) return;
  // After a split the chosen row keeps the remaining aircraft and the readied ones appear in the
  // row below. The refill that follows counts the rows afresh.
  ReadyAPlane(dlg, entry, &g_ready.rowCount, n);
  RefillPlanes(dlg);
  ShowEntry(dlg, GetPlane(g_ready.list, g_ready.selected));
}

INT_PTR ReadyAirDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      CenterDialog(dlg);
      g_ready = ReadyState{};
      g_ready.list = CreatePlaneAllocList(ActGroupPtr, 0);
      static const ListColumn kPlanes[] = {{"Qty", 30},     {"Type", 64},   {"Aircraft", 80},
                                           {"Loadout", 80}, {"Status", 80}, {"Time", 80}};
      static const ListColumn kAmmo[] = {{"Ammunition", 128}, {"Qty", 68},   {"Target", 72},
                                         {"Range", 80},       {"Hit %", 40}, {"Damage", 68}};
      MakeListColumns(GetDlgItem(dlg, kPlaneList), kPlanes, 6, "ReadyAirPlanes");
      MakeListColumns(GetDlgItem(dlg, kAmmoList), kAmmo, 6, "ReadyAirAmmo");
      RefillPlanes(dlg);
      ShowEntry(dlg, GetPlane(g_ready.list, 0));
      SetFocus(GetDlgItem(dlg, kAmmoList));
      // FALSE tells Windows that the focus has been set here and must not be moved to the default
      // control.
      return FALSE;
    }
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMLISTVIEW*>(lParam);
      if (n->hdr.idFrom != UINT_PTR(kPlaneList) || g_ready.filling) break;
      if (n->hdr.code == NM_DBLCLK) {
        ReadyCommand(dlg);
        return TRUE;
      }
      if (n->hdr.code != LVN_ITEMCHANGED || n->iItem < 0) break;
      if ((n->uNewState & LVIS_SELECTED) && !(n->uOldState & LVIS_SELECTED)) {
        g_ready.selected = n->iItem;
        // Moving the selection reports the old row as deselected and the new one as selected. The
        // branch below therefore disables the button only when no row is selected at all.
        ShowEntry(dlg, GetPlane(g_ready.list, n->iItem));
      } else if (!(n->uNewState & LVIS_SELECTED) && (n->uOldState & LVIS_SELECTED) &&
                 ListView_GetNextItem(n->hdr.hwndFrom, -1, LVNI_SELECTED) < 0) {
        EnableWindow(GetDlgItem(dlg, kReadyButton), FALSE);
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kReadyButton: ReadyCommand(dlg); return TRUE;
        case IDOK:
          // The orders are posted before the dialog ends, because WM_DESTROY frees the list they
          // are made from.
          ReadyPlanes(g_ready.list);
          EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      break;
    case WM_DESTROY:
      // The parent gets WM_DESTROY before its child windows are destroyed, so the column widths
      // can still be read.
      SaveListViewColumns(GetDlgItem(dlg, kPlaneList), "ReadyAirPlanes");
      SaveListViewColumns(GetDlgItem(dlg, kAmmoList), "ReadyAirAmmo");
      FreePlaneAllocList(g_ready.list);
      g_ready = ReadyState{};
      SetResidentDiskAnnex(-1);
      break;
  }
  return FALSE;
}

}  // namespace

PlaneAlloc* CreatePlaneAllocList(Group* group, int readyOnly) {
  PlaneAlloc* head = nullptr;
  PlaneAlloc** tail = &head;
  for (Unit* u = group ? group->Units : nullptr; u; u = u->GroupNext) {
    if (IsAirUnit(u)) continue;
    for (PlaneRec* p = u->Planes; p; p = p->Next) {
      // Planes with either of these status bits are left out altogether, whatever readyOnly says.
      if (p->Status & (32 | 64)) continue;
      if (readyOnly && !(p->Status & 8)) continue;
      auto* e = new PlaneAlloc;
      e->plane = p;
      // The copy takes the edits, while plane keeps pointing at the live record, which ReadyPlanes
      // reads for the old loadout.
      e->copy = *p;
      e->unit = u;
      *tail = e;
      tail = &e->next;
    }
  }
  return head;
}

void FreePlaneAllocList(PlaneAlloc* list) {
  while (list) {
    PlaneAlloc* next = list->next;
    delete list;
    list = next;
  }
}

PlaneAlloc* GetPlane(PlaneAlloc* list, int row) {
  if (row < 0) return nullptr;
  // Entries with a count of 0 have no row, just as in CreatePlaneList: with counts 4, 0, 6, row 1
  // is the third entry.
  for (PlaneAlloc* e = list; e; e = e->next)
    if (e->copy.Count != 0 && row-- == 0) return e;
  return nullptr;
}

std::vector<std::string> CreatePlaneList(PlaneAlloc* list, bool longForm) {
  std::vector<std::string> rows;
  for (PlaneAlloc* e = list; e; e = e->next) {
    const PlaneRec& p = e->copy;
    if (p.Count == 0) continue;
    char row[160];
    if (longForm) {
      const bool readying = (p.Status & 1) != 0;
      // Times are in seconds: 1500 seconds to go shows as 25 minutes, and a time already past
      // shows as 0.
      const int64_t minutes = readying ? std::max<int64_t>((int64_t(p.ReadyTime) - GameTime) / 60, 0) : 0;
      std::snprintf(row, sizeof row, "%2d\t%-4s\t%-17.17s\t%-11.11s\t%-8s\t%2lld\t%s", int(p.Count), get_ac_stype(&p),
                    p.Name, get_ac_mission(p.Loadout), get_ac_status(p.Status), static_cast<long long>(minutes),
                    readying ? "min" : "  ");
      rows.push_back(Row(row, kLongRow));
    } else {
      std::snprintf(row, sizeof row, "%2d\t%-4s\t%-10.10s\t%-10.10s", int(p.Count), get_ac_stype(&p), p.Name,
                    get_ac_mission(p.Loadout));
      rows.push_back(Row(row, kShortRow));
    }
  }
  return rows;
}

PlaneAlloc* ReadyEntry(PlaneAlloc* entry, int n, uint16_t loadout, int* rowCount) {
  // The current loadout counts as no change, so choosing it again does not restart the readying.
  if (!entry || n <= 0 || loadout == 0 || loadout == kNoAnnex || loadout == entry->copy.Loadout) return nullptr;
  PlaneAlloc* readied = entry;
  // Fewer aircraft than the entry holds means a split: 4 out of 12 leave 8 in the old entry and
  // put 4 in a new one. The new entry copies next along with the rest, so linking it behind the
  // old one keeps the list whole.
  if (n < entry->copy.Count) {
    readied = new PlaneAlloc(*entry);
    readied->copy.Count = uint8_t(n);
    entry->copy.Count = uint8_t(std::max(entry->copy.Count - n, 0));
    entry->next = readied;
    if (rowCount) ++*rowCount;
  }
  readied->copy.Loadout = loadout;
  readied->copy.Status = 1;
  // Readying takes at least 1800 seconds, or 30 minutes, from now; a later ready time that is
  // already set stays.
  readied->copy.ReadyTime = std::max(readied->copy.ReadyTime, GameTime + 1800);
  readied->changed = 1;
  return readied;
}

PlaneAlloc* ReadyAPlane(HWND dialog, PlaneAlloc* entry, int* rowCount, int n) {
  if (!entry) return nullptr;
  // The loadout is picked in a dialog of its own; when that gives 0, ReadyEntry changes nothing.
  const uint16_t loadout = HandleLoadoutReport(dialog, nullptr, entry->copy.Plane);
  return ReadyEntry(entry, n, loadout, rowCount);
}

int ReadyPlanes(PlaneAlloc* list) {
  int posted = 0;
  for (PlaneAlloc* e = list; e; e = e->next) {
    if (!e->changed || !e->plane || !e->unit) continue;
    // The old loadout comes from the live record because the copy already holds the new one. The
    // new loadout enters the order only as its role.
    const uint16_t old = e->plane->Loadout;
    uint8_t* order = NewReadyAirOrder(uint8_t(old & 0xFF), e->copy.Plane, old, e->copy.Count,
                                      LoadoutRole(e->copy.Loadout));
    // Only orders that were accepted are counted.
    if (PostSeavaneEvent(ActGroupPtr, int8_t(e->unit->Number), kEvReadyAir, order, kEventNow, 0)) ++posted;
  }
  return posted;
}

void HandleReady() {
  DialogBoxParam(hInst, MAKEINTRESOURCE(156), hwndFullScreen, ReadyAirDlg, 0);
}
