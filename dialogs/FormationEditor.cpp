/*
 * Edits the active group's formation through a linked list of FormRec entries, one for each listed
 * unit, plane batch or planned patrol. List picks and clicks forwarded from the Group window
 * choose theForm, and theRing and theSector follow it. Patrol changes stay in the entries until
 * ExecuteFormation turns them, and the changed positions, into queued events; accepted zone radii
 * go to the group at once. FormationEditor runs the dialog in select mode, and the entries live
 * only as long as that dialog.
 */
#include "dialogs/FormationEditor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "dialogs/AircraftTransferDialog.h"
#include "dialogs/SelectMode.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapWindows.h"
#include "shell/Settings.h"
#include "sim/AirOperations.h"
#include "sim/AirPatrols.h"
#include "sim/EventQueue.h"
#include "sim/MovementOrders.h"
#include "sim/PathFollowing.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

namespace {

constexpr int kExecute = IDOK;
constexpr int kCancel = IDCANCEL;
constexpr int kZoneSizes = 3;
constexpr int kPatrolButton = 4;
constexpr int kInfo = 8;
constexpr int kList = 9;
constexpr int kZoneEdits[4] = {3, 6, 9, 12};
constexpr UINT kFocusList = WM_USER + 1001;

bool IsAirUnit(const Unit* u) { return u && (u->Type == 'A' || u->Type == 'H'); }

// A plane without a record, or with another letter at byte 47, gets the font of 'A'.
uint8_t PlaneFont(uint16_t plane) {
  const uint8_t* ac = PlaneRecord(plane);
  const char letter = ac && (ac[47] == 'A' || ac[47] == 'H') ? char(ac[47]) : 'A';
  return get_font(letter);
}

uint16_t UnitLoadout(const Unit* u) { return u && u->Mounts ? u->Mounts->Mount : kNoAnnex; }

// Length in distance units that x_radius or y_radius pixels stand for when ExecuteFormation
// converts positions. It reads the working radii, not the group's.
int32_t GroupOuterDu() {
  int32_t z[4];
  CorrectedZones(zones, z);
  return z[3] * kDuPerNm;
}

// Moves a queued event to the head of the queue, due now.
void MoveToHeadNow(SeavaneEvent* event) {
  // Walking the links instead of the events lets the head be unlinked like any other entry. An
  // event that is not queued changes nothing.
  for (SeavaneEvent** link = &SeavaneEventHead; *link; link = &(*link)->Next) {
    if (*link != event) continue;
    NoteSeavaneQueueChange();
    *link = event->Next;
    event->Next = SeavaneEventHead;
    SeavaneEventHead = event;
    // Time now holds a clock value, so Flags must say absolute; rebuilding it from the type drops
    // the old timing bits.
    event->Time = GameTime;
    event->Flags = uint8_t(kEventAbsolute | SeavaneEventType(event));
    return;
  }
}

// Width and height of the Group window's client area in nm, the smaller; 0 without a size.
int32_t GroupWindowNm() {
  if (!IsWindow(hwndGroup)) return 0;
  RECT rc;
  GetClientRect(hwndGroup, &rc);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return 0;
  // Distance between two client points, taken through map coordinates to positions. MapToLat gives
  // longitude first, while FindRangeBearing takes latitude first.
  auto span = [](int x0, int y0, int x1, int y1) {
    int32_t mx0, my0, mx1, my1, lon0, lat0, lon1, lat1;
    OpScrnToMap(int16_t(x0), int16_t(y0), &mx0, &my0);
    OpScrnToMap(int16_t(x1), int16_t(y1), &mx1, &my1);
    MapToLat(mx0, my0, &lon0, &lat0);
    MapToLat(mx1, my1, &lon1, &lat1);
    int32_t range = 0, bearing = 0;
    FindRangeBearing(lat0, lon0, lat1, lon1, &range, &bearing);
    return DU_NM(range);
  };
  // Measured along the middle row and the middle column.
  return std::min(span(0, h / 2, w, h / 2), span(w / 2, 0, w / 2, h));
}

void SetInfo(HWND dlg) { SetDlgItemText(dlg, kInfo, FormInfoText(theForm).c_str()); }

// State 0 only disables the button and leaves its last caption.
void SetAirPatrolButton(HWND dlg) {
  HWND b = GetDlgItem(dlg, kPatrolButton);
  const int state = PatrolButtonState(theForm);
  if (state == 1) SetWindowText(b, "Delete &Patrol");
  if (state == 2) SetWindowText(b, "Set Air &Patrol...");
  EnableWindow(b, state != 0);
}

void DrawFormationScrollBox(HWND dlg) {
  std::string rows;
  int count = 0;
  for (FormRec* e = FormUnits; e; e = e->next) {
    if (e->kind >= kFormBatchUsed) continue;
    std::string row = FormRowText(e);
    // Pads short rows and cuts long ones, because FillListBox is given one fixed row length; a
    // terminator follows each row.
    row.resize(kFormRowLength, '\0');
    rows += row;
    rows += '\0';
    ++count;
  }
  FillListBox(dlg, kList, rows.data(), count, kFormRowLength);
  // An entry without a visible row selects the first row.
  const int row = FormRowOf(theForm);
  SendDlgItemMessage(dlg, kList, LB_SETCURSEL, WPARAM(row < 0 ? 0 : row), 0);
}

// Leaves the list's own selection alone, so a caller that did not start from the list must set the
// row itself.
void SelectEntry(HWND dlg, FormRec* entry) {
  if (!entry) return;
  theForm = entry;
  theRing = entry->ring;
  theSector = entry->sector;
  SetInfo(dlg);
  SetAirPatrolButton(dlg);
  DisplayOp(nullptr, 0);
}

void PressPatrolButton(HWND dlg) {
  FormRec* e = theForm;
  if (!e || PatrolButtonState(e) == 0) return;
  // This test must precede the mission test: an airborne patrol also carries a mission, but it is
  // recalled through its order, while a planned one is simply removed.
  if (e->kind == kFormPatrolUnit) {
    e->kind = kFormRecall;
    theForm = FormUnits;
  } else if (e->mission) {
    // Deletes e, so the code below goes on with theForm, which RemoveNewPatrol has moved off the
    // deleted entry.
    RemoveNewPatrol(e);
  } else if (e->kind == kFormBatch && e->batch) {
    uint8_t role = 255;
    // HandleDialog27 opens no window; it derives the mission and role from the loadout. Only the
    // next call asks the player, for the number of planes.
    const uint8_t mission = HandleDialog27(e->batch->Plane, e->batch->Loadout, &role);
    const int n = HandleDialog06(dlg, e->unit ? e->unit->Name : "", e->count, 2);
    if (n > 0)
      if (FormRec* p = CreateAirPatrol(dlg, e, n)) {
        p->mission = mission;
        p->slot = role;
      }
  }
  // Kinds and counts may have changed, so the rows are rebuilt before the entry is selected.
  DrawFormationScrollBox(dlg);
  SelectEntry(dlg, theForm);
}

void ChangeZoneSizes(HWND dlg) {
  // The dialog edits a copy, so Cancel leaves the radii alone. The old values are kept because
  // ResetFormationPositions needs both sets.
  uint8_t old[4], edited[4];
  std::memcpy(old, zones, 4);
  std::memcpy(edited, zones, 4);
  if (HandleDialog04(dlg, edited) == 1 && ActGroupPtr) {
    std::memcpy(zones, edited, 4);
    std::memcpy(ActGroupPtr->Zones, edited, 4);
    CreateFormationRects(zones);
    ResetFormationPositions(FormUnits, old, zones);
  }
  DisplayOp(nullptr, 0);
}

// Reads an edit field as an unsigned number; anything else counts as 0.
int32_t ReadZoneField(HWND dlg, int id) {
  BOOL ok = FALSE;
  const UINT v = GetDlgItemInt(dlg, id, &ok, FALSE);
  // The cap keeps a huge number from turning negative in the conversion to int32_t;
  // CorrectTypedZones later narrows it to 255.
  return ok ? int32_t(std::min<UINT>(v, 1000)) : 0;
}

INT_PTR Dialog04Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      // Keeps the caller's array for OK, the only place that writes to it.
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      CenterDialog(dlg);
      const uint8_t* r = reinterpret_cast<const uint8_t*>(lParam);
      for (int i = 0; i < 4; ++i) SetDlgItemInt(dlg, kZoneEdits[i], r[i], FALSE);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto* r = reinterpret_cast<uint8_t*>(GetWindowLongPtr(dlg, DWLP_USER));
        int32_t typed[4];
        for (int i = 0; i < 4; ++i) typed[i] = ReadZoneField(dlg, kZoneEdits[i]);
        CorrectTypedZones(typed, r);
        EndDialog(dlg, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR FormationEditorDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      CenterDialog(dlg);
      RestoreWindowPosition(dlg, "formedit");
      Group* g = ActGroupPtr;
      if (g) std::memcpy(zones, g->Zones, 4);
      RECT rc{0, 0, 0, 0};
      if (IsWindow(hwndGroup)) GetClientRect(hwndGroup, &rc);
      const int w = rc.right - rc.left, h = rc.bottom - rc.top;
      // Half the smaller side less one character height: a 600 by 400 client area with charHeight
      // 16 gives 200 - 16 = 184 pixels. The minimum of 1 keeps a tiny or missing window from
      // giving a zero or negative radius.
      x_radius = y_radius = int16_t(std::max(std::min(w, h) / 2 - charHeight, 1));
      // Shifted by xGroupOffset just as the clicks in WM_LBUTTONDOWN are, so both use the same
      // coordinates.
      x_center = int16_t(w / 2 - xGroupOffset);
      y_center = int16_t(h / 2);
      CreateFormationRects(zones);
      BuildFormationEntries(g, reinterpret_cast<Unit*>(lParam));
      DrawFormationScrollBox(dlg);
      SendDlgItemMessage(dlg, kList, LB_SETCURSEL, 0, 0);
      EnableWindow(GetDlgItem(dlg, kPatrolButton), FALSE);
      SetInfo(dlg);
      // Posted so that the focus moves only after the dialog's initialisation has finished.
      PostMessage(dlg, kFocusList, 0, 0);
      return FALSE;
    }
    case kFocusList:
      SetFocus(GetDlgItem(dlg, kList));
      return TRUE;
    case WM_LBUTTONDOWN: {
      // A click forwarded from the Group window, in its window coordinates.
      const int16_t x = int16_t(GET_X_LPARAM(lParam) - xGroupOffset), y = int16_t(GET_Y_LPARAM(lParam));
      // Clicks outside the formation are ignored. Inside it, a click on an entry selects that
      // entry, and a click elsewhere moves the selected one.
      if (!IsInFormation(x, y)) return TRUE;
      if (FormRec* e = FormEntryAt(x, y)) {
        SelectEntry(dlg, e);
        SendDlgItemMessage(dlg, kList, LB_SETCURSEL, WPARAM(FormRowOf(e)), 0);
      } else {
        MoveAndSetPosition(dlg, x, y, (wParam & MK_SHIFT) != 0);
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kList:
          if (HIWORD(wParam) == LBN_SELCHANGE)
            SelectEntry(dlg, GetThisForm(int(SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0))));
          return TRUE;
        case kPatrolButton:
          PressPatrolButton(dlg);
          return TRUE;
        case kZoneSizes:
          ChangeZoneSizes(dlg);
          return TRUE;
        case kExecute:
          // Must come before the close, since WM_DESTROY frees the entries the orders are made
          // from.
          if (ActGroupPtr) ExecuteFormation(ActGroupPtr);
          CloseSelectModeDialog(dlg);
          return TRUE;
        case kCancel:
          CloseSelectModeDialog(dlg);
          return TRUE;
      }
      break;
    // Execute and Cancel both end here. FormationEditor frees the entries once more afterwards,
    // which does nothing on an empty list.
    case WM_DESTROY:
      SaveWindowPosition(dlg, "formedit");
      FreeFormationEntries();
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// --- Loadout mission and patrol events ---------------------------------------------------------

uint8_t HandleDialog27(uint16_t plane, uint16_t loadout, uint8_t* role) {
  // Finds the loadout's slot among the plane's loadouts and derives the mission from its range, in
  // MissionWord's numbering: slot 7 gives 1 (ASuW), slot 17 gives 2 (ASW) and slot 16 gives 3
  // (AAW).
  uint16_t slots[kPlaneLoadoutSlots];
  GetPlaneLoadouts(plane, slots);
  // 255 stays when the loadout is kNoAnnex or not listed. It matches no range below, so the
  // plane's record decides between EW (5) and AEW (4).
  uint8_t r = 255;
  for (int i = 0; i < kPlaneLoadoutSlots; ++i)
    if (slots[i] == loadout && loadout != kNoAnnex) {
      r = uint8_t(i);
      break;
    }
  if (role) *role = r;
  if (r >= 5 && r <= 14) return 1;
  if (r == 17 || r == 18) return 2;
  if (r == 15 || r == 16) return 3;
  const uint8_t* ac = PlaneRecord(plane);
  return ac && ac[43] == 4 ? 5 : 4;
}

// Events refer to a unit by group and number, so both must match; the number alone would not tell
// groups apart.
SeavaneEvent* FindAirPatrolOrder(Unit* unit) {
  if (!unit || !unit->Group) return nullptr;
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (SeavaneEventType(e) == kEvAirPatrol && e->Group == unit->Group && e->Unit == unit->Number) return e;
  return nullptr;
}

uint8_t* FindAirPatrolEvent(Unit* unit) {
  SeavaneEvent* e = FindAirPatrolOrder(unit);
  return e ? e->Data : nullptr;
}

// --- Entries -----------------------------------------------------------------------------------

FormRec* AddFormRec(HWND, Unit* unit, PlaneRec* batch) {
  // Without a batch the entry stands for the unit itself. An aircraft unit becomes a patrol entry
  // only when a patrol order is queued for it, and takes its mission from byte 3 of that order's
  // data.
  auto* e = new FormRec;
  e->unit = unit;
  e->batch = batch;
  if (batch) {
    e->kind = kFormBatch;
    e->count = batch->Count;
    e->font = PlaneFont(batch->Plane);
  } else {
    e->kind = kFormUnit;
    e->font = unit->Font;
    if (IsAirUnit(unit)) {
      e->count = unit->Air ? unit->Air->Count : 1;
      SeavaneEvent* patrol = FindAirPatrolOrder(unit);
      uint8_t mission = 0;
      if (patrol && data_u8(SeavaneEventData(patrol), 3, &mission)) {
        e->kind = kFormPatrolUnit;
        e->mission = mission;
      }
    }
  }
  GetFormXY(e);
  // The starting position; ExecuteFormation orders a move only where x or y has left it.
  e->x0 = e->x;
  e->y0 = e->y;
  e->ring = unit->RingMask;
  e->sector = unit->SectorMask;
  // Appending keeps the order in which BuildFormationEntries adds entries: units first, then
  // batches.
  FormRec** link = &FormUnits;
  while (*link) link = &(*link)->next;
  *link = e;
  return e;
}

void FreeFormationEntries() {
  while (FormUnits) {
    FormRec* next = FormUnits->next;
    delete FormUnits;
    FormUnits = next;
  }
  theForm = nullptr;
}

// Two passes put every unit ahead of the plane batches. Aircraft units with a nonzero AirState are
// left out, as are batches without status bit 8. If first has no entry, the list's head becomes
// the selection.
void BuildFormationEntries(Group* group, Unit* first) {
  FreeFormationEntries();
  if (!group) return;
  for (Unit* u = group->Units; u; u = u->GroupNext) {
    if (IsAirUnit(u) && u->AirState != 0) continue;
    FormRec* e = AddFormRec(nullptr, u, nullptr);
    if (u == first) theForm = e;
  }
  if (!theForm) theForm = FormUnits;
  if (theForm) {
    theRing = theForm->ring;
    theSector = theForm->sector;
  }
  for (Unit* u = group->Units; u; u = u->GroupNext) {
    if (IsAirUnit(u)) continue;
    for (PlaneRec* p = u->Planes; p; p = p->Next)
      if (p->Status & 8) AddFormRec(nullptr, u, p);
  }
}

FormRec* CreateAirPatrol(HWND, FormRec* batch, int count) {
  // Splits planes off a batch: 4 out of 6 leave the batch with 2, while asking for 9 takes all 6.
  if (!batch || !batch->batch || count <= 0) return nullptr;
  count = std::min<int>(count, batch->count);
  auto* p = new FormRec;
  p->unit = batch->unit;
  p->batch = batch->batch;
  p->ring = 1;
  p->sector = 1;
  p->kind = kFormNewPatrol;
  p->count = uint8_t(count);
  p->font = batch->font;
  // After the last unit entry (no batch, or a new patrol's).
  FormRec** link = &FormUnits;
  FormRec** after = &FormUnits;
  for (; *link; link = &(*link)->next)
    if ((*link)->kind <= kFormNewPatrol || (*link)->kind == kFormRecall) after = &(*link)->next;
  p->next = *after;
  *after = p;
  batch->count = uint8_t(batch->count - count);
  // A used-up batch stays in the list, hidden from the rows, so that RemoveNewPatrol can give its
  // planes back.
  if (batch->count < 1) batch->kind = kFormBatchUsed;
  theForm = p;
  theRing = 1;
  theSector = 1;
  return p;
}

void RemoveNewPatrol(FormRec* patrol) {
  // Other kinds are refused, because only a planned patrol has planes to return. They go to the
  // entry sharing its PlaneRec: a batch left with 2 gets 4 back and holds 6, and a used-up one
  // becomes visible again.
  if (!patrol || patrol->kind != kFormNewPatrol) return;
  for (FormRec* e = FormUnits; e; e = e->next)
    if (e != patrol && e->batch == patrol->batch && (e->kind == kFormBatch || e->kind == kFormBatchUsed)) {
      e->count = uint8_t(std::min(255, e->count + patrol->count));
      e->kind = kFormBatch;
      break;
    }
  for (FormRec** link = &FormUnits; *link; link = &(*link)->next)
    if (*link == patrol) {
      *link = patrol->next;
      break;
    }
  // The selection moves to the head before the delete, so theForm never points at freed memory.
  if (theForm == patrol) theForm = FormUnits;
  delete patrol;
}

const char* MissionWord(uint8_t mission) {
  static const char* const kWords[5] = {"ASuW", "ASW", "AAW", "AEW", "EW"};
  return mission >= 1 && mission <= 5 ? kWords[mission - 1] : "Air";
}

std::string FormRowText(const FormRec* e) {
  if (!e || !e->unit) return "";
  char row[64];
  // Patrol kinds are tested before the batch because a planned patrol has a batch too and would
  // otherwise show the plane's name.
  if (e->kind == kFormPatrolUnit || e->kind == kFormNewPatrol || e->kind == kFormRecall)
    std::snprintf(row, sizeof row, "%d %s Patrol", int(e->count), MissionWord(e->mission));
  else if (e->batch)
    std::snprintf(row, sizeof row, "%d %.19s", int(e->count), e->batch->Name);
  else
    GetUnitClass(row, e->unit);
  std::string s(row);
  if (s.size() > size_t(kFormRowLength)) s.resize(kFormRowLength);
  return s;
}

std::string FormInfoText(const FormRec* e) {
  if (!e || !e->unit) return "";
  char type[40], cls[40], line[96];
  if (e->batch) {
    std::snprintf(line, sizeof line, "%s %-.15s/", get_ac_stype(e->batch), e->batch->Name);
    // strnlen bounds the read, so a name that fills its array without a terminator is still copied
    // correctly.
    return std::string(e->unit->Name, strnlen(e->unit->Name, sizeof e->unit->Name)) + "\n" + line +
           get_ac_mission(e->batch->Loadout);
  }
  GetUnitType(type, e->unit);
  GetUnitClass(cls, e->unit);
  std::snprintf(line, sizeof line, "%s %-.15s", type, cls);
  if (IsAirUnit(e->unit)) return std::string("\n\n") + get_ac_mission(UnitLoadout(e->unit)) + "\n" + line;
  return std::string(e->unit->Name, strnlen(e->unit->Name, sizeof e->unit->Name)) + "\n" + line;
}

// Must skip the same kinds as DrawFormationScrollBox, or row numbers and entries would no longer
// match. Returns -1 for a hidden or unknown entry.
int FormRowOf(const FormRec* entry) {
  int row = 0;
  for (const FormRec* e = FormUnits; e; e = e->next) {
    if (e->kind >= kFormBatchUsed) continue;
    if (e == entry) return row;
    ++row;
  }
  return -1;
}

// 0 offers no patrol action, 1 deletes the entry's patrol, 2 creates one from it.
int PatrolButtonState(const FormRec* e) {
  if (!e || e->kind == kFormUnit || e->kind >= kFormBatchUsed) return 0;
  return e->mission ? 1 : 2;
}

FormRec* FormEntryAt(int16_t x, int16_t y) {
  for (FormRec* e = FormUnits; e; e = e->next) {
    if (e->kind < kFormUnit || e->kind > kFormNewPatrol) continue;
    // Entry positions are offsets from the centre. The box is 16 pixels wide and high, from 8
    // before the position to 7 after it; where boxes overlap, the earlier entry wins.
    const int cx = x_center + e->x, cy = y_center + e->y;
    if (x >= cx - 8 && x < cx + 8 && y >= cy - 8 && y < cy + 8) return e;
  }
  return nullptr;
}

// --- Radii and zoom ----------------------------------------------------------------------------

void CorrectTypedZones(const int32_t typed[4], uint8_t out[4]) {
  // Makes the four radii strictly increasing within 1 to 255. The outer radius rules: the first
  // pass pulls the inner ones below it, the second lifts those that fell too low. Typed 10, 5, 30,
  // 20 becomes 4, 5, 19, 20, and four zeros become 1, 2, 3, 4.
  int32_t z[4];
  for (int i = 0; i < 4; ++i) z[i] = std::clamp<int32_t>(typed[i], 0, 255);
  // At least 4, which leaves room for 1, 2 and 3 inside.
  z[3] = std::max(z[3], 4);
  for (int i = 2; i >= 0; --i) z[i] = std::min(z[i], z[i + 1] - 1);
  z[0] = std::max(z[0], 1);
  for (int i = 1; i < 4; ++i) z[i] = std::max(z[i], z[i - 1] + 1);
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(std::clamp<int32_t>(z[i], 1, 255));
}

// Negative steps zoom in, positive ones out. Only a ratio of 4 or more counts, one step for 4 and
// another for each further doubling: a 200 nm window over a 20 nm radius has ratio 10, 10 / 4 = 2,
// hence -2.
int16_t FormationZoomSteps(int32_t windowNm, int32_t outerNm) {
  if (windowNm <= 0 || outerNm <= 0) return 0;
  const bool zoomIn = outerNm <= windowNm;
  int32_t f = zoomIn ? windowNm / outerNm : outerNm / windowNm;
  int16_t steps = 0;
  for (f /= 4; f > 0; f /= 2) ++steps;
  return zoomIn ? int16_t(-steps) : steps;
}

// --- Execute -----------------------------------------------------------------------------------

void ExecuteFormation(Group* g) {
  if (!g) return;
  bool anyMoved = false;
  for (FormRec* e = FormUnits; e; e = e->next)
    if (!e->batch && (e->x != e->x0 || e->y != e->y0)) anyMoved = true;
  std::memcpy(g->Zones, zones, 4);
  // Stays 0 unless the group is slowed for the move. With MaxSpeed 30 and Speed 20 the group drops
  // to 15, and every move order carries the former 20.
  uint16_t kts = 0;
  if (anyMoved && g->Speed > g->MaxSpeed / 2) {
    kts = g->Speed;
    SetGroupKts(g, int16_t(g->MaxSpeed / 2));
  }
  const int32_t outer = GroupOuterDu();
  for (FormRec* e = FormUnits; e; e = e->next) {
    if (e->batch || !e->unit) continue;
    Unit* u = e->unit;
    // A recalled patrol gets no move order. Its patrol order is marked as going home and brought
    // to the head of the queue, due at the current time.
    if (e->kind == kFormRecall) {
      if (SeavaneEvent* patrol = FindAirPatrolOrder(u)) {
        put_u8(SeavaneEventData(patrol), 5, kPatrolGoingHome);
        del_Unit_effects(u, kEvFormationEdit);
        u->Station = 1;
        u->AirState = 6;
        MoveToHeadNow(patrol);
      }
      continue;
    }
    // Only a changed position leads to an order; a different ring or sector mask alone does not.
    if (e->x == e->x0 && e->y == e->y0) continue;
    FormationMove move;
    // Scales pixels to distance units: 92 of 184 pixels is half the outer radius. The 64-bit
    // product avoids overflow, and a zero radius gives 0 instead of a division by zero.
    move.x = x_radius ? int32_t(int64_t{e->x} * outer / x_radius) : 0;
    move.y = y_radius ? int32_t(int64_t{e->y} * outer / y_radius) : 0;
    move.knots = kts;
    move.ringMask = e->ring;
    move.sectorMask = e->sector;
    u->Station = 1;
    // A patrol order holds its own ring and sector, so they are updated along with the move.
    if (IsAirUnit(u))
      if (SeavaneEvent* patrol = FindAirPatrolOrder(u)) {
        put_u8(SeavaneEventData(patrol), 6, e->ring);
        put_u8(SeavaneEventData(patrol), 7, e->sector);
      }
    // Clears earlier formation orders first; after the post it would hit the new one as well.
    del_Unit_effects(u, kEvFormationEdit);
    PostSeavaneEvent(g, int8_t(u->Number), kEvFormationEdit, NewFormationMove(move), kEventNow, 0);
  }
  // Planned patrols launch one after another, with countdowns of 0, 5, 10 and so on in list order.
  // They are posted with unit number -1, since no unit exists for them yet.
  uint32_t delay = 0;
  for (FormRec* e = FormUnits; e; e = e->next) {
    if (e->kind != kFormNewPatrol || !e->batch) continue;
    PostSeavaneEvent(g, -1, kEvAirPatrol,
                     NewAirPatrolOrder(e->batch->Plane, e->slot, e->mission, e->count, kPatrolLaunch, e->ring, e->sector),
                     kEventCountdown, delay);
    delay += 5;
  }
}

// --- The dialogs -------------------------------------------------------------------------------

int16_t HandleDialog04(HWND owner, uint8_t radii[4]) {
  const INT_PTR r =
      DialogBoxParam(hInst, MAKEINTRESOURCE(154), owner ? owner : hwndFullScreen, Dialog04Dlg, LPARAM(radii));
  return r == 1 ? 1 : 0;
}

void FormationEditor(Unit* first) {
  Group* g = ActGroupPtr;
  // Needs an active group and no other modeless dialog open.
  if (!g || IsWindow(hwndModeless)) return;
  if (IsWindow(hwndGroup) && IsWindow(hwndMDIClient)) SendMessage(hwndMDIClient, WM_MDIACTIVATE, WPARAM(hwndGroup), 0);
  // The zoom below acts on the active window, so the Group window must be made active first.
  svSetActiveWindow(3);
  int32_t z[4];
  CorrectedZones(g->Zones, z);
  const int16_t steps = FormationZoomSteps(GroupWindowNm(), z[3]);
  for (int i = 0; i < std::abs(steps); ++i) ZoomActiveWindow(steps < 0 ? -1 : 1);
  BeginSelectMode();
  InFormationEditor = 1;
  CenterWindow();
  const uint8_t savedGrid = StaffFormation;
  StaffFormation = 1;
  // If the dialog cannot be created the loop is skipped, but the cleanup below still restores the
  // grid setting and ends select mode.
  if (CreateSelectModeDialog(153, FormationEditorDlg, LPARAM(first))) {
    DisplayOp(nullptr, 0);
    RunSelectModeLoop();
  }
  FreeFormationEntries();
  StaffFormation = savedGrid;
  InFormationEditor = 0;
  EndSelectMode();
  DisplayOp(nullptr, 0);
}
