// The air intercept dialog (template 159): the candidates of InitIntercept, one row each, where
// the player marks the aircraft to send against the target.
#include "dialogs/InterceptDialog.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/Settings.h"
#include "sim/InterceptChoice.h"
#include "sim/Seam.h"
#include "sim/StaffMessages.h"
#include "sim/StaffWarnings.h"
#include "state/DisplayNames.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

constexpr int kList = 1245;
constexpr int kInterceptButton = 1246;
constexpr int kTargetLine = 1247;
constexpr UINT kFocusList = WM_USER + 1000;  // 2024: posted at the opening, focuses the list
// Rows lie kRowLength + 1 characters apart in the buffer, the extra one being the NUL.
constexpr int kRowLength = 59;
const char* const kColumnsKey = "InterceptPlanes";
// Unattended, the dialog gives up after the staff dialog's wait, sending nothing: a run with no
// player must not stop at it.
constexpr UINT_PTR kUnattendedTimer = 1;
constexpr UINT kUnattendedMs = 3000;

struct Column {
  const char* header;
  int width;
  int format;
};
// The order must match the tab-separated fields of the row text built in InitInterceptDlg; the
// first column is the one ToggleMark rewrites.
constexpr Column kColumns[] = {
    {"OK", 14, LVCFMT_CENTER},       {"ID", 30, LVCFMT_LEFT},       {"#", 30, LVCFMT_RIGHT},
    {"Aircraft", 105, LVCFMT_LEFT},  {"Loadout", 63, LVCFMT_LEFT},  {"Range", 64, LVCFMT_RIGHT},
    {"Fuel Range", 80, LVCFMT_RIGHT},
};

int16_t count = 0;                 // rows shown
std::vector<char> buffer;          // count rows of kRowLength characters and a NUL
int nSelectedPlane = 0;            // the list row last selected
char intercept_info[64] = {};      // the target line

// The shown record at a list row, or null.
InterceptScrollRec* ShownRecord(int row) {
  // Hidden records do not use up a row number, which keeps this in step with the rows
  // InitInterceptDlg builds.
  for (InterceptScrollRec* r = InterceptRecList; r; r = r->next)
    if (r->shown && row-- == 0) return r;
  return nullptr;
}

void InitInterceptDlg(HWND dlg, LPARAM param) {
  // The number of shown records, counted by HandleIntercept. It sizes the buffer and bounds the
  // fill loop below.
  count = static_cast<int16_t>(param);
  CenterDialog(dlg);
  char type[40] = {};
  if (TarGroupPtr) myGetObjectType(type, TarGroupPtr->ShownType, 1);
  std::snprintf(intercept_info, sizeof intercept_info, "TARGET: %s", type);
  SetDlgItemText(dlg, kTargetLine, intercept_info);

  HWND list = GetDlgItem(dlg, kList);
  FixListViewMouse(list);
  int i = 0;
  for (const Column& c : kColumns) {
    LVCOLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.fmt = c.format;
    col.cx = c.width;
    col.pszText = const_cast<char*>(c.header);
    ListView_InsertColumn(list, i++, &col);
  }
  // Stored widths can only be applied once the columns exist, so this follows the insertion loop.
  RestoreListViewColumns(list, kColumnsKey);

  // The zero fill supplies each row's terminator, as the copy below brings none.
  buffer.assign(static_cast<size_t>(count) * (kRowLength + 1), 0);
  int row = 0;
  for (InterceptScrollRec* r = InterceptRecList; r && row < count; r = r->next) {
    if (!r->shown) continue;
    r->selected = 0;  // every row opens unmarked: OK sends only what this showing marks
    Unit* u = r->interceptor;
    char id[16] = {};
    GetUnitId(u, id);
    uint16_t percent = 0;
    const int32_t fuelNm = DU_NM(GetAirborneEndurance(nullptr, u, &percent));
    const char* loadout = u->Mounts ? get_ac_mission(u->Mounts->Mount) : "";
    char text[160];
    // Apart from the id this takes 54 characters when the numbers keep to their minimum widths, so
    // an id of five just fills the 59; anything longer loses its tail, the end of the fuel range,
    // in the copy.
    std::snprintf(text, sizeof text, "   \t%s\t%2.2d\t%-18.18s\t%-11.11s\t%4d NM\t%4d NM", id,
                  u->Air ? int{u->Air->Count} : 0, u->Name, loadout ? loadout : "", int{r->range}, int(fuelNm));
    std::memcpy(&buffer[static_cast<size_t>(row) * (kRowLength + 1)], text,
                std::min<size_t>(std::strlen(text), kRowLength));
    ++row;
  }
  FillListViewBox(dlg, kList, buffer.data(), count, kRowLength);
  nSelectedPlane = 0;
  PostMessage(dlg, kFocusList, 0, LPARAM(list));
  if (fAutoTest) SetTimer(dlg, kUnattendedTimer, kUnattendedMs, nullptr);
}

// Flips the mark of the selected row's record and shows it in the row's first column.
void ToggleMark(HWND dlg) {
  HWND list = GetDlgItem(dlg, kList);
  // Null when the list is empty or the selected row has no record; the double click and the button
  // then do nothing.
  InterceptScrollRec* r = ShownRecord(nSelectedPlane);
  if (!r) return;
  char text[61] = {};
  ListView_GetItemText(list, nSelectedPlane, 0, text, 60);
  r->selected = r->selected ? 0 : 1;
  // Position 1 must exist before the mark goes there: an empty cell becomes two blanks and then "
  // *".
  for (size_t n = std::strlen(text); n < 2; ++n) text[n] = ' ';
  text[1] = r->selected ? '*' : ' ';
  ListView_SetItemText(list, nSelectedPlane, 0, text);
}

}  // namespace

int16_t Intercept_OnNotify(HWND dlg, int id, const NMHDR* notify) {
  if (id != kList || !notify) return 0;
  if (notify->code == LVN_ITEMCHANGED) {
    const auto* n = reinterpret_cast<const NMLISTVIEW*>(notify);
    // The item's lParam is used as the row number, so it has to agree with the order in which
    // ShownRecord counts. A deselection is ignored, and the last selected row stays current.
    if (n->uNewState & LVIS_SELECTED) nSelectedPlane = static_cast<int>(n->lParam);
  } else if (notify->code == NM_DBLCLK) {
    ToggleMark(dlg);
  }
  return 0;
}

INT_PTR InterceptDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      InitInterceptDlg(dlg, lParam);
      return FALSE;
    case kFocusList:
      SetFocus(reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_NOTIFY: {
      const auto* h = reinterpret_cast<const NMHDR*>(lParam);
      if (h) Intercept_OnNotify(dlg, static_cast<int>(h->idFrom), h);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kInterceptButton: ToggleMark(dlg); return TRUE;
        case IDOK:
          // The records must still be alive here, because HandleIntercept may delete their list as
          // soon as the dialog returns.
          SendMarkedInterceptors();
          EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      break;
    case WM_TIMER:
      // Ends with the same result as Cancel, so no marked aircraft are sent.
      if (wParam == kUnattendedTimer) EndDialog(dlg, 0);
      return TRUE;
    case WM_DESTROY:
      KillTimer(dlg, kUnattendedTimer);
      // A parent gets WM_DESTROY before its children are destroyed, so the list can still report
      // its widths.
      SaveListViewColumns(GetDlgItem(dlg, kList), kColumnsKey);
      buffer.clear();
      return FALSE;
  }
  return FALSE;
}

int16_t HandleIntercept(int16_t, uint8_t targetOnly) {
  int16_t shown = 0;
  for (InterceptScrollRec* r = InterceptRecList; r; r = r->next) {
    // With targetOnly, a record is shown only if its contact belongs to TarGroupPtr; the pointer
    // is checked before it is read. Otherwise each record is shown.
    r->shown = !(targetOnly && (!IsValidPtr(r->contact) || r->contact->Group != TarGroupPtr));
    shown = static_cast<int16_t>(shown + r->shown);
  }
  // Without targetOnly a count of 0 means the list itself was empty, so there is nothing to
  // delete.
  if (shown == 0) return 0;
  const INT_PTR result = DialogBoxParam(hInst, MAKEINTRESOURCE(159), GetFocus(), InterceptDlg, LPARAM(shown));
  // After a targetOnly showing the list is kept and remains for the caller to deal with.
  if (!targetOnly) DelInterceptScrollRecList();
  // Cancel, the timer and a dialog that failed to open all give 0.
  return result == 1 ? 1 : 0;
}
