/*
 * Lists the groups an order may name and returns the one the player picks by list row or by map
 * symbol. A pass over the master list judges each group and leaves the verdict in bit 0 of its
 * Flags; the row and click lookups read that bit afterwards, so a row number is a count of marked
 * groups and holds until the next pass. GroupDialogScroll makes the pass once without a list box
 * to see whether anything qualifies, and the dialog makes it again to fill its rows. The
 * highlighted group lives in GlobalGroupPtr, which OK copies to the caller's parameters.
 */
#include "dialogs/GroupPicker.h"

#include <cstdio>

#include "dialogs/SelectMode.h"
#include "shell/DialogHelpers.h"
#include "shell/MainWindows.h"
#include "shell/MapWindows.h"
#include "sim/PathEditorState.h"
#include "sim/Seam.h"
#include "state/BattlesetDatabase.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

namespace {

constexpr UINT kFocusList = WM_USER + 1000;
constexpr int kList = 1143;
constexpr int kTitle = 100;

struct PickerParams {
  uint8_t filter = 0;
  Group* landing = nullptr;
  uint16_t runwayFlag = 0;
  Group* result = nullptr;
};

bool IsAirGroup(const Group* g) { return g && (g->Type == 'A' || g->Type == 'H'); }

// The least runway the ready aircraft carried by the landing group's units need (99 when none).
int RunwayNeeded(const Group* landing) {
  // The minimum is taken, not the maximum: a host counts as soon as one ready aircraft could use
  // its runway. With nothing ready the demand stays at 99.
  int needed = 99;
  for (const Unit* u = landing->Units; u; u = u->GroupNext)
    for (const PlaneRec* p = u->Planes; p; p = p->Next) {
      if (!(p->Status & 8)) continue;
      const uint8_t* rec = annex_kind(p->Plane) == kPlaneAnnex ? annex_record(p->Plane) : nullptr;
      if (rec && rec[46] < needed) needed = rec[46];
    }
  return needed;
}

bool Eligible(Group* g, uint8_t filter, Group* landing, uint16_t runwayFlag, int runwayNeeded) {
  // The low three bits are the side and the flags lie above them: 129 is side 1 with
  // kPickActiveGroup.
  const uint8_t side = filter & 7;
  if (side != kPickEitherSide && g->Side != side) return false;
  if (g == ActGroupPtr && !(filter & kPickActiveGroup)) return false;
  if (g->Side != FriendlySide && g->Known == 0 && !ShowAllFlag) return false;
  if (is_sinking(g->Units)) return false;
  if (g->Type == 'T') return false;
  // A missile group needs the flag, a first unit, and that unit's AirState below 8.
  if (g->Type == 'M' && (!(filter & kPickMissiles) || !g->Units || g->Units->AirState >= 8)) return false;
  if (!landing) return true;
  // Only aircraft land: a group of ships looking for a host is judged by the runway alone.
  if (IsAirGroup(landing) && CanLandHere(g, landing)) return true;
  // Aircraft that fail CanLandHere still get this second chance; with runwayFlag 0 there is none.
  return runwayFlag && FindGroupLongestRunway(g, nullptr, nullptr) >= runwayNeeded;
}

void ReferencePoint(int32_t* lat, int32_t* lon) {
  *lat = *lon = 0;
  // Ranges run from the leg being edited when the path editor is open, otherwise from the active
  // group, and from 0, 0 when there is neither.
  if (InPathEditor && CurrentLegPtr) {
    *lat = CurrentLegPtr->Lat;
    *lon = CurrentLegPtr->Lon;
  } else if (ActGroupPtr) {
    *lat = ActGroupPtr->Lat;
    *lon = ActGroupPtr->Lon;
  }
}

std::string RowText(const Group* g, const Group* landing, int32_t du) {
  char noun[40] = {};
  // The noun comes from ShownType, while Eligible judges by Type, so the two may differ for the
  // same group.
  myGetObjectType(noun, g->ShownType, 1);
  char label[48];
  std::snprintf(label, sizeof label, "%s:", noun);
  char row[64];
  if (landing)
    std::snprintf(row, sizeof row, "%-16.16s%.3s    %4dnm", label, g->Id, static_cast<int>(DU_NM(du)));
  else
    std::snprintf(row, sizeof row, "%-16.16s%.3s", label, g->Id);
  return row;
}

// Points at the parameters on GroupDialogScroll's stack, so it is valid only while that call's
// select loop runs.
PickerParams* g_picker = nullptr;

// LB_SETCURSEL sends no LBN_SELCHANGE, so the group and the map must be updated here by hand.
void SelectRow(HWND dlg, int row) {
  SendDlgItemMessage(dlg, kList, LB_SETCURSEL, WPARAM(row), 0);
  GlobalGroupPtr = FindScrollGroup(row);
  DisplayOp(nullptr, 0);
}

}  // namespace

int16_t BuildGroupScrollList(HWND list, uint8_t filter, Group* landing, int16_t* initialRow, uint16_t runwayFlag,
                             std::vector<std::string>* rows) {
  int32_t refLat = 0, refLon = 0;
  ReferencePoint(&refLat, &refLon);
  const int runwayNeeded = landing && runwayFlag ? RunwayNeeded(landing) : 99;
  int16_t count = 0, initial = 0;
  int32_t nearest = 2000000;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (!Eligible(g, filter, landing, runwayFlag, runwayNeeded)) {
      // A mark left from an earlier pass would shift the rows of FindScrollGroup and
      // FindScrollRow, so it is cleared here.
      g->Flags = static_cast<uint8_t>(g->Flags & ~1);
      continue;
    }
    g->Flags |= 1;
    int32_t du = 0, bearing = 0;
    FindRangeBearing(refLat, refLon, g->Lat, g->Lon, &du, &bearing);
    // A later, strictly nearer group overrides GlobalGroupPtr. With ranges 50, 80 and 20 and
    // GlobalGroupPtr at row 1, initial goes 0, 1, 2; were the last range 60, it would stay 1.
    if (g == GlobalGroupPtr || du < nearest) initial = count;
    if (du < nearest) nearest = du;
    if (list || rows) {
      const std::string row = RowText(g, landing, du);
      if (list) SendMessage(list, LB_ADDSTRING, 0, LPARAM(row.c_str()));
      if (rows) rows->push_back(row);
    }
    ++count;
  }
  if (list && count) SendMessage(list, LB_SETCURSEL, 0, 0);
  if (initialRow) *initialRow = initial;
  return count;
}

Group* FindScrollGroup(int row) {
  if (row < 0) return nullptr;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    if ((g->Flags & 1) && row-- == 0) return g;
  return nullptr;
}

int FindScrollRow(const Group* group) {
  int row = 0;
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (!(g->Flags & 1)) continue;
    if (g == group) return row;
    ++row;
  }
  return -1;
}

Group* PickerGroupAt(int x, int y) {
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (!(g->Flags & 1) || !g->OpShown) continue;
    // The symbol's box reaches UnitXoff and UnitYoff to either side of its centre, edges included;
    // where boxes overlap, the earlier group in the list wins.
    if (x >= g->OpX - UnitXoff && x <= g->OpX + UnitXoff && y >= g->OpY - UnitYoff && y <= g->OpY + UnitYoff)
      return g;
  }
  return nullptr;
}

const char* PickerTitle(uint8_t filter, const Group* landing) {
  if (landing) return "Select Group for Landing";
  // The whole byte is compared, so an enemy side combined with a flag bit gets the plain title.
  if (filter == EnemySide) return "Select Enemy Target";
  return "Select Group";
}

INT_PTR GroupScrollDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      g_picker = reinterpret_cast<PickerParams*>(lParam);
      BottomRightDialog(dlg);
      int16_t initial = 0;
      BuildGroupScrollList(GetDlgItem(dlg, kList), g_picker->filter, g_picker->landing, &initial,
                           g_picker->runwayFlag);
      PostMessage(dlg, kFocusList, 0, 0);
      SetDlgItemText(dlg, kTitle, PickerTitle(g_picker->filter, g_picker->landing));
      // This has to follow the fill, since the row is resolved through the marks made there.
      SelectRow(dlg, initial);
      return FALSE;
    }
    case kFocusList:
      SetFocus(GetDlgItem(dlg, kList));
      return TRUE;
    case WM_LBUTTONDOWN: {
      // A click forwarded from the Group window, in its window coordinates.
      const int x = GET_X_LPARAM(lParam) - xGroupOffset, y = GET_Y_LPARAM(lParam);
      if (Group* g = PickerGroupAt(x, y)) SelectRow(dlg, FindScrollRow(g));
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kList:
          if (HIWORD(wParam) == LBN_SELCHANGE) {
            // With no selection LB_GETCURSEL gives -1, which FindScrollGroup turns into null.
            GlobalGroupPtr = FindScrollGroup(int(SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0)));
            DisplayOp(nullptr, 0);
          } else if (HIWORD(wParam) == LBN_DBLCLK) {
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
          }
          return TRUE;
        case IDOK:
        case IDCANCEL:
          if (g_picker) g_picker->result = LOWORD(wParam) == IDOK ? GlobalGroupPtr : nullptr;
          CloseSelectModeDialog(dlg);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

Group* GroupDialogScroll(uint8_t filter, Group* landing, uint16_t runwayFlag) {
  // A trial pass without a list box; an empty outcome ends here without opening a dialog, and
  // silently for filters that have no text.
  if (BuildGroupScrollList(nullptr, filter, landing, nullptr, runwayFlag) == 0) {
    const char* text = landing                ? "Sir, there are no groups in range that meet our landing requirements."
                       : filter == EnemySide ? "Sir, there have been no enemy groups detected."
                                              : nullptr;
    if (text) {
      Staff(FriendlySide, 1, 0, text, nullptr);
      if (!IsWindow(hwndOrdersDlg)) CleanUpAfterStaff();
    }
    return nullptr;
  }
  PickerParams params;
  params.filter = filter;
  params.landing = landing;
  params.runwayFlag = runwayFlag;
  BeginSelectMode();
  InGroupSelect = 1;
  // The previous pointer is put back after the loop, so a picker opened inside another leaves the
  // outer one intact. If the dialog cannot be created, result is still null.
  PickerParams* outer = g_picker;
  if (CreateSelectModeDialog(130, GroupScrollDlg, LPARAM(&params))) RunSelectModeLoop();
  g_picker = outer;
  InGroupSelect = 0;
  EndSelectMode();
  return params.result;
}
