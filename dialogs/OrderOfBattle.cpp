/*
 * Shows a side's groups in one list and the chosen group's units and aircraft batches in another,
 * with a button that opens a report on the selection. Choosing a group rebuilds the text block
 * behind the second list; FindScrollUnit later turns a selected line back into a unit or batch by
 * walking the group in the same order as BuildUnitScrollList. The dialog state sits in file-level
 * variables, so it serves one open dialog at a time; WM_INITDIALOG resets it and WM_DESTROY frees
 * the block.
 */
#include "dialogs/OrderOfBattle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dialogs/GroupPicker.h"
#include "dialogs/StatusReports.h"
#include "dialogs/UnitDisplays.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/Settings.h"
#include "sim/Movement.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

constexpr int kGroupList = 1057, kUnitList = 1058, kReportButton = 1056, kFocusMessage = WM_USER + 1000;
const char* const aszReportButtons[2] = {"&Group...", "&Unit..."};

// Dialog state: the group whose lines are shown and its lines, the selected line, and whether
// the focus is on the unit list (1) or the group list (0).
Group* current_group = nullptr;
char* unit_scroll_list = nullptr;
int16_t num_units = 0;
int nSelectedUnit = 0;
int is_unit_scroll = 0;

void unit_line(char* out, const Unit* u) {
  char type[16], cls[32], name[80];
  GetUnitType(type, u);
  GetUnitClass(cls, u);
  // The precision stops the read at the end of the name field, so a name that fills it needs no
  // terminator.
  if (u->Air) std::snprintf(name, sizeof name, "%s %s", type, cls);
  else std::snprintf(name, sizeof name, "%s %s/%.*s", type, cls, int(sizeof u->Name), u->Name);
  char damage[8] = "  0", count[8] = " --";
  // Damage is a whole percentage capped at 100: 30 of 40 points gives 75. The test also keeps a
  // unit with 0 points from causing a division by zero.
  if (!u->Air && u->DamagePoints > 0)
    std::snprintf(damage, sizeof damage, "%3d", std::min(int(int32_t{u->Damage} * 100 / u->DamagePoints), 100));
  if (u->Air) std::snprintf(count, sizeof count, "%3d", u->Air->Count);
  std::snprintf(out, kUnitLineSlot, "%02d: %-20.20s\t%s\t%4.4s", u->Number, name, damage, count);
}

void batch_line(char* out, const PlaneRec* p) {
  // The widths fill the slot exactly: 4 + 4 + 1 + 18 + 1 + 2 + 1 + 4 = 35 characters, leaving one
  // byte for the terminator.
  std::snprintf(out, kUnitLineSlot, "    %-4.4s %-18.17s\t--\t%4d", get_ac_stype(p), p->Name, p->Count);
}

void fill_units(HWND dlg) {
  num_units = BuildUnitScrollList(current_group, &unit_scroll_list);
  if (!current_group) num_units = 0;
  FillListViewBox(dlg, kUnitList, unit_scroll_list, num_units, kUnitLineSlot - 1);
  nSelectedUnit = 0;
}

// unitList indexes the captions, so it must be 0 or 1. Focus on the button itself changes nothing,
// so the button acts on the list that last had focus.
void set_focus_mode(HWND dlg, int unitList) {
  is_unit_scroll = unitList;
  SetDlgItemText(dlg, kReportButton, aszReportButtons[unitList]);
}

// A report with a group made the active group of the Group window, both restored afterwards.
void report_on_group(HWND dlg, Group* g) {
  Group* savedGroup = ActGroupPtr;
  const int16_t savedWindow = ActiveWindow;
  ActGroupPtr = g;
  ActiveWindow = kGroupWindowActive;
  Report(dlg, 0);
  ActGroupPtr = savedGroup;
  ActiveWindow = savedWindow;
}

void report_button(HWND dlg) {
  if (!is_unit_scroll) {
    const int row = int(SendDlgItemMessage(dlg, kGroupList, LB_GETCURSEL, 0, 0));
    report_on_group(dlg, row >= 0 ? FindScrollGroup(row) : nullptr);
    return;
  }
  Unit* unit = nullptr;
  PlaneRec* plane = nullptr;
  if (FindScrollUnit(current_group, nSelectedUnit, &unit, &plane)) {
    const uint16_t disk = annex_id_to_disk_id(plane->Plane);
    if (disk != kNoAnnex) PlatformDisplay(dlg, disk, nullptr, 0);
  } else if (unit && (unit->Type == 'a' || unit->Type == 'b' || unit->Type == 'c' || unit->Type == 'p')) {
    report_on_group(dlg, unit->Group);
  } else if (unit) {
    ActiveUnitDisplay(dlg, unit);
  }
}

void init_dialog(HWND dlg) {
  CenterDialog(dlg);
  unit_scroll_list = nullptr;
  num_units = 0;
  current_group = nullptr;
  set_focus_mode(dlg, 0);
  char label[40];
  std::snprintf(label, sizeof label, "%s G&roups:", FriendlySide < kSideNames ? SideName[FriendlySide] : "");
  SetDlgItemText(dlg, 10, label);
  HWND groups = GetDlgItem(dlg, kGroupList);
  int16_t position = 0;
  BuildGroupScrollList(groups, uint8_t(FriendlySide | kPickActiveGroup), nullptr, &position, 0);
  // Posted rather than set here, so that the focus moves after WM_INITDIALOG has returned TRUE and
  // the dialog manager has set its default focus.
  PostMessage(dlg, kFocusMessage, WPARAM(groups), 0);
  current_group = FindScrollGroup(0);
  HWND lv = GetDlgItem(dlg, kUnitList);
  static const ListColumn kUnitColumns[] = {{"Units", 50}, {"%Dmg", 30}, {"#", 30}};
  MakeListColumns(lv, kUnitColumns, 3, "BattleOrder");
  fill_units(dlg);
}

}  // namespace

// Counts the lines first, then writes them: a unit with two batches followed by a unit with none
// takes 4 slots, 144 bytes. The old *block is freed, so it must be initialised before the first
// call.
int16_t BuildUnitScrollList(const Group* group, char** block) {
  if (!group) return 0;
  int lines = 0;
  for (const Unit* u = group->Units; u; u = u->GroupNext) {
    ++lines;
    for (const PlaneRec* p = u->Planes; p; p = p->Next) ++lines;
  }
  DisposPtr(*block);
  *block = static_cast<char*>(NewPtr(uint32_t(std::max(lines, 1) * kUnitLineSlot)));
  if (!*block) return 0;
  char* line = *block;
  for (const Unit* u = group->Units; u; u = u->GroupNext) {
    unit_line(line, u);
    line += kUnitLineSlot;
    for (const PlaneRec* p = u->Planes; p; p = p->Next) {
      batch_line(line, p);
      line += kUnitLineSlot;
    }
  }
  return int16_t(lines);
}

bool FindScrollUnit(const Group* group, int line, Unit** unit, PlaneRec** plane) {
  *unit = nullptr;
  *plane = nullptr;
  if (!group || line < 0) return false;
  int n = 0;
  for (Unit* u = group->Units; u; u = u->GroupNext) {
    if (n++ == line) {
      *unit = u;
      return false;
    }
    for (PlaneRec* p = u->Planes; p; p = p->Next) {
      if (n++ == line) {
        *unit = u;
        *plane = p;
        return true;
      }
    }
  }
  return false;
}

void OrderOfBattleScroll() {
  RunStatusDialog(hwndFullScreen, 116, OrderOfBattleDlg, 0);
}

INT_PTR OrderOfBattleDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      init_dialog(dlg);
      return TRUE;
    case kFocusMessage:
      SetFocus(HWND(wParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kGroupList:
          if (HIWORD(wParam) == LBN_SETFOCUS) {
            set_focus_mode(dlg, 0);
          } else if (HIWORD(wParam) == LBN_SELCHANGE) {
            const int row = int(SendDlgItemMessage(dlg, kGroupList, LB_GETCURSEL, 0, 0));
            current_group = row >= 0 ? FindScrollGroup(row) : nullptr;
            fill_units(dlg);
          } else if (HIWORD(wParam) == LBN_DBLCLK) {
            SendMessage(dlg, WM_COMMAND, kReportButton, 0);
          }
          return TRUE;
        case kReportButton:
          report_button(dlg);
          return TRUE;
        case IDOK:
        case IDCANCEL:
          EndDialog(dlg, LOWORD(wParam));
          return TRUE;
      }
      break;
    case WM_NOTIFY: {
      const auto* h = reinterpret_cast<const NMHDR*>(lParam);
      if (!h || h->idFrom != kUnitList) break;
      if (h->code == NM_SETFOCUS) {
        set_focus_mode(dlg, 1);
      } else if (h->code == LVN_ITEMCHANGED) {
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // Deselecting a line is ignored, so the last selected one stays in force for the report
        // button.
        if ((nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED)) nSelectedUnit = int(nm->lParam);
      } else if (h->code == NM_DBLCLK) {
        SendMessage(dlg, WM_COMMAND, kReportButton, 0);
      }
      return TRUE;
    }
    case WM_DESTROY:
      // The list view still exists here, since a parent gets WM_DESTROY before its children are
      // destroyed.
      SaveListViewColumns(GetDlgItem(dlg, kUnitList), "BattleOrder");
      DisposPtr(unit_scroll_list);
      unit_scroll_list = nullptr;
      num_units = 0;
      current_group = nullptr;
      break;
  }
  return FALSE;
}
