/*
 * Turns the player's choice of speed and of altitude or depth into an order for a group, with one
 * modal dialog each for aircraft, ships and submarines. On opening, a dialog builds a speed table
 * from the unit records and fills its controls from the order being edited, or else from the group
 * as it stands. Buttons and the typed field then work on a state object on the stack of
 * RunSpeedDialog. On OK a function free of window code compares the result with the start order,
 * and only a change reaches GiveAltSpeedOrder, which rewrites the edited event or posts a new one.
 */
#include "dialogs/SpeedOrders.h"

#include <algorithm>

#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/Settings.h"
#include "sim/EventHandlers.h"
#include "sim/EventQueue.h"
#include "sim/Movement.h"
#include "sim/MovementOrders.h"
#include "state/BattlesetDatabase.h"
#include "state/Records.h"

namespace {

// New ship orders carry it in both band and throttle, submarine orders in the throttle, as those
// dialogs have no control for them.
constexpr uint8_t kKeep = 0xFF;

// Null for a unit of another kind, so the loops over a mixed group pass over units that do not
// count.
const uint8_t* RecordOfKind(const Unit* u, int kind) {
  return annex_kind(u->Class) == kind ? annex_record(u->Class) : nullptr;
}

// The start of an order: the edited order's fields, each kept field (and every field without an
// edited order) taken from the group as it is.
AltSpeed StartOrder(const Group* g, const SeavaneEvent* edited) {
  // The first unit stands for the whole group in band and throttle. An edited order of 0xFFFF
  // knots, band 13, throttle 0xFF, in a group at 300 knots whose first unit has throttle 2, starts
  // as 300, 13, 2.
  AltSpeed now;
  now.knots = g ? g->Speed : 0;
  const Unit* first = g ? g->Units : nullptr;
  now.band = first ? first->Band : 0;
  now.throttle = first && first->Air ? first->Air->SpeedSetting : 0;
  AltSpeed o;
  if (!edited || !ReadAltSpeed(edited, &o)) return now;
  if (o.knots == 0xFFFF) o.knots = now.knots;
  if (o.band == kKeep) o.band = now.band;
  if (o.throttle == kKeep) o.throttle = now.throttle;
  return o;
}

void Enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

void SetGroupIdText(HWND dlg, int id, const Group* g) { SetDlgItemText(dlg, id, g ? g->Id : ""); }

// The speed field as a number; false (with a beep) when it is none.
bool ReadSpeedField(HWND dlg, int id, int64_t* value) {
  BOOL ok = FALSE;
  // Empty or non-numeric text leaves ok false; the callers then keep the dialog open instead of
  // taking the returned 0 as a stop order.
  const UINT v = GetDlgItemInt(dlg, id, &ok, FALSE);
  if (!ok) {
    MessageBeep(0);
    return false;
  }
  *value = v;
  return true;
}

// Without the lower limit a speed of -1 would become 4294967295 as a UINT.
void ShowSpeed(HWND dlg, int id, int speed) { SetDlgItemInt(dlg, id, UINT(std::max(speed, 0)), FALSE); }

void FocusSpeed(HWND dlg, int id) {
  HWND edit = GetDlgItem(dlg, id);
  SetFocus(edit);
  // Selects the whole text, so that the first digit typed replaces the old speed.
  SendMessage(edit, EM_SETSEL, 0, -1);
}

// What one run of a speed dialog works on.
struct SpeedDialogState {
  // Both pointers are borrowed and must stay valid until the modal dialog returns.
  Group* group = nullptr;
  SeavaneEvent* edited = nullptr;
  // Used by the ship and submarine dialogs; the air dialog keeps its start order in air.start.
  AltSpeed start;
  AirSpeedDialog air;
  SurfaceSpeeds surface;
  uint16_t table[4] = {};  // submarine speeds: stop, creep, cruise, max
  uint8_t band = 0;        // submarine band chosen
};

// The state pointer arrives with WM_INITDIALOG and is kept in the dialog's own slot. Messages sent
// earlier, such as WM_SETFONT, find null there, which is why each dialog procedure tests for it
// first.
SpeedDialogState* StateOf(HWND dlg, UINT msg, LPARAM lParam) {
  if (msg == WM_INITDIALOG) SetWindowLongPtr(dlg, DWLP_USER, lParam);
  return reinterpret_cast<SpeedDialogState*>(GetWindowLongPtr(dlg, DWLP_USER));
}

}  // namespace

bool ReadAltSpeed(const SeavaneEvent* event, AltSpeed* order) {
  // The payload holds the knots in bytes 0 and 1, the band in byte 2 and the throttle in byte 3;
  // GiveAltSpeedOrder writes the same layout.
  const EventData d = SeavaneEventData(event);
  return data_u16(d, 0, &order->knots) && data_u8(d, 2, &order->band) && data_u8(d, 3, &order->throttle);
}

void GiveAltSpeedOrder(Group* group, SeavaneEvent* edited, const AltSpeed& order) {
  if (edited) {
    const EventData d = SeavaneEventData(edited);
    // A payload too short for an order is left as it is. Nothing is posted in its place, since the
    // edited case returns either way.
    if (d.len >= kAltSpeedOrderSize) {
      put_u16(d, 0, order.knots);
      put_u8(d, 2, order.band);
      put_u8(d, 3, order.throttle);
    }
    return;
  }
  if (!group) return;
  PostSeavaneEvent(group, int8_t(kWholeGroup), kEvAltSpeed, NewAltSpeedOrder(order.knots, order.band, order.throttle),
                   kEventCountdown, 0);
}

// --- Air ------------------------------------------------------------------------------------------

int AirAltitudeIndex(int band) { return band <= 12 ? 0 : band == 13 ? 1 : 2; }

// Throttle 0 is loiter; 1 to 9 run in threes for cruise, military and afterburner, each at
// altitude index 0, 1, 2. Throttle 5 gives (5 - 1) / 3 + 1 = 2, so button 9, military.
int AirSpeedButton(uint8_t throttle) { return kAirLoiter + (throttle == 0 ? 0 : (throttle - 1) / 3 + 1); }

AirSpeedDialog AirSpeedSetup(Group* group, const SeavaneEvent* edited) {
  AirSpeedDialog d;
  GetGroupSpeedValues(group, d.speeds);
  d.helicopter = group && group->Type == 'H';
  // A hover has no speed, and a zero entry is also passed over when AirSpeedOk looks up a typed
  // speed.
  if (d.helicopter) d.speeds[0] = 0;
  // The array is indexed by button id; 11 lies between the speed and the altitude buttons and
  // belongs to neither.
  for (int id = kAirLoiter; id <= kAirVHigh; ++id) d.enabled[id] = id != 11;
  bool* on = d.enabled;
  if (d.helicopter) on[kAirVHigh] = on[kAirAfterburner] = false;
  // Entries 4 and 7 are military and afterburner at the lowest altitude index; a zero there
  // switches off the button for every altitude.
  if (d.speeds[4] == 0) on[kAirMilitary] = false;
  if (d.speeds[7] == 0) on[kAirAfterburner] = false;
  int ceiling = 15;
  // The plane with the lowest ceiling limits the whole group. A ceiling of 13 switches off High
  // and VHigh and leaves Medium.
  for (const Unit* u = group ? group->Units : nullptr; u; u = u->GroupNext)
    if (const uint8_t* rec = RecordOfKind(u, kPlaneAnnex)) ceiling = std::min<int>(ceiling, rec[38]);
  if (ceiling < 15) on[kAirVHigh] = false;
  if (ceiling < 14) on[kAirHigh] = false;
  if (ceiling < 13) on[kAirMedium] = false;
  const uint16_t* s = d.speeds;
  // Entries 3, 6 and 9 are the three thrust settings at altitude index 2. Only when none of them
  // has a speed do the buttons of that index go; the next two lines do the same for indexes 1 and
  // 0.
  if (!s[3] && !s[6] && !s[9]) on[kAirHigh] = on[kAirVHigh] = false;
  if (!s[2] && !s[5] && !s[8]) on[kAirMedium] = false;
  if (!s[1] && !s[4] && !s[7]) on[kAirVLow] = on[kAirLow] = false;

  d.start = StartOrder(group, edited);
  d.band = d.start.band;
  // The table has ten entries, so this keeps the index in the next line inside it.
  d.throttle = std::min<uint8_t>(d.start.throttle, 9);
  d.shown = d.speeds[d.throttle];
  return d;
}

// Speed and altitude share one table index, so either kind of button recomputes the throttle. At
// band 14, Military gives 3 * 1 + 2 + 1 = 6; Low then sets band 12 and gives 3 * (5 / 3) + 0 + 1 =
// 4, still military. Loiter has no altitude variants and stays 0.
void AirButtonPressed(AirSpeedDialog* d, int id) {
  if (id == kAirLoiter) {
    d->throttle = 0;
  } else if (id >= kAirCruise && id <= kAirAfterburner) {
    d->throttle = uint8_t(3 * (id - kAirCruise) + AirAltitudeIndex(d->band) + 1);
  } else if (id >= kAirVLow && id <= kAirVHigh) {
    d->band = uint8_t(id - 1);
    if (d->throttle) d->throttle = uint8_t(3 * ((d->throttle - 1) / 3) + AirAltitudeIndex(d->band) + 1);
  } else {
    return;
  }
  d->shown = d->speeds[d->throttle];
}

bool AirSpeedOk(const AirSpeedDialog& d, uint16_t field, AltSpeed* order) {
  AltSpeed o{field, d.band, d.throttle};
  // An untouched field keeps the exact setting of the buttons, which a search by speed could lose
  // where two settings have equal speeds.
  if (field != d.shown) {
    int best = -1;
    // Zero entries are skipped, and the lowest index wins among equals. With 300, 350 and 400 in
    // entries 1 to 3 and zero elsewhere, typing 380 picks entry 2: 350 knots, throttle 2, band 12
    // + (2 - 1) % 3 = 13.
    for (int i = 0; i < 10; ++i)
      if (d.speeds[i] && d.speeds[i] <= field && (best < 0 || d.speeds[i] > d.speeds[best])) best = i;
    if (best < 0) {
      // Nothing in the table is slow enough, so the order becomes 0 knots at the chosen band.
      o = {0, d.band, 0};
    } else {
      o.throttle = uint8_t(best);
      o.knots = d.speeds[best];
      if (best) o.band = uint8_t(12 + (best - 1) % 3);
    }
  }
  if (o.knots == d.start.knots && o.band == d.start.band && o.throttle == d.start.throttle) return false;
  *order = o;
  return true;
}

namespace {

void ShowAirButtons(HWND dlg, const AirSpeedDialog& d) {
  CheckRadioButton(dlg, kAirLoiter, kAirAfterburner, AirSpeedButton(d.throttle));
  // An altitude button's id is its band plus 1; a band outside 11 to 15 has no button, and none is
  // marked.
  if (d.band >= 11 && d.band <= 15) CheckRadioButton(dlg, kAirVLow, kAirVHigh, d.band + 1);
  ShowSpeed(dlg, kAirSpeedField, d.shown);
}

INT_PTR Dialog01Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  SpeedDialogState* st = StateOf(dlg, msg, lParam);
  if (!st) return FALSE;
  AirSpeedDialog& d = st->air;
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(dlg);
      d = AirSpeedSetup(st->group, st->edited);
      if (d.helicopter) SetDlgItemText(dlg, kAirLoiter, "Hover");
      for (int id = kAirLoiter; id <= kAirVHigh; ++id)
        if (id != 11) Enable(dlg, id, d.enabled[id]);
      SetGroupIdText(dlg, kAirGroupId, st->group);
      ShowAirButtons(dlg, d);
      FocusSpeed(dlg, kAirSpeedField);
      // FALSE tells Windows that the focus is already set; with TRUE it would move it to the
      // default control.
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDOK) {
        int64_t typed = 0;
        if (!ReadSpeedField(dlg, kAirSpeedField, &typed)) return TRUE;
        AltSpeed order;
        // The cap keeps a huge typed number from becoming 0xFFFF, which in an order means keep the
        // present speed.
        if (AirSpeedOk(d, uint16_t(std::min<int64_t>(typed, 0xFFFE)), &order))
          GiveAltSpeedOrder(st->group, st->edited, order);
        EndDialog(dlg, 1);
      } else if (id == IDCANCEL) {
        EndDialog(dlg, 0);
      } else if (HIWORD(wParam) == BN_CLICKED && id >= kAirLoiter && id <= kAirVHigh && id != 11) {
        AirButtonPressed(&d, id);
        ShowAirButtons(dlg, d);
      }
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

// --- Surface --------------------------------------------------------------------------------------

SurfaceSpeeds SurfaceSpeedTable(const Group* group) {
  SurfaceSpeeds s;
  if (!group) return s;
  int fastest = 0;
  for (const Unit* u = group->Units; u; u = u->GroupNext)
    if (const uint8_t* rec = RecordOfKind(u, kShipAnnex)) fastest = std::max<int>(fastest, rec[5]);
  // Six tenths of the fastest ship's speed, pulled 2 below the group's limit when it exceeds that,
  // then held to 0..19. A fastest ship of 30 gives 18, but a group limit of 12 makes it 10.
  int cruise = fastest * 6 / 10;
  if (cruise > group->MaxSpeed) cruise = group->MaxSpeed - 2;
  cruise = std::clamp(cruise, 0, 19);
  s.cruise = int16_t(cruise);
  // Creep is 5 knots, or one below a cruise speed under 5, but at least 1: cruise 3 gives creep 2.
  s.creep = int16_t(cruise < 5 ? std::max(cruise - 1, 1) : 5);
  s.max = std::max<int16_t>(group->MaxSpeed, 0);
  return s;
}

// The order of the tests matters: a group that cannot move shows Stop although its maximum is also
// 0, and one with a maximum of 5 shows Max, not Creep.
int SurfaceSpeedButton(const SurfaceSpeeds& s, int speed) {
  if (speed == 0) return kShipStop;
  if (speed == s.max) return kShipMax;
  return speed <= s.creep ? kShipCreep : kShipCruise;
}

int16_t SurfaceButtonSpeed(const SurfaceSpeeds& s, int id) {
  switch (id) {
    case kShipCreep: return s.creep;
    case kShipCruise: return s.cruise;
    case kShipMax: return s.max;
    default: return s.stop;
  }
}

bool SurfaceSpeedOk(const SurfaceSpeeds& s, int start, int64_t field, uint16_t* knots) {
  // The typed value is compared before it is limited, so leaving a start speed above the present
  // maximum alone makes no order.
  if (field == start) return false;
  *knots = uint16_t(std::clamp<int64_t>(field, 0, s.max));
  return true;
}

namespace {

INT_PTR Dialog02Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  SpeedDialogState* st = StateOf(dlg, msg, lParam);
  if (!st) return FALSE;
  SurfaceSpeeds& s = st->surface;
  AltSpeed& start = st->start;
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(dlg);
      RestoreWindowPosition(dlg, "setspeed");
      s = SurfaceSpeedTable(st->group);
      start = StartOrder(st->group, st->edited);
      SetGroupIdText(dlg, kShipGroupId, st->group);
      SendDlgItemMessage(dlg, kShipSpeedSpin, UDM_SETRANGE32, 0, s.max);
      MuScrollInitPair(dlg, kShipSpeedField, kShipSpeedSpin, start.knots);
      CheckRadioButton(dlg, kShipStop, kShipMax, SurfaceSpeedButton(s, start.knots));
      ShowSpeed(dlg, kShipSpeedField, start.knots);
      FocusSpeed(dlg, kShipSpeedField);
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDOK) {
        int64_t typed = 0;
        if (!ReadSpeedField(dlg, kShipSpeedField, &typed)) return TRUE;
        uint16_t knots = 0;
        if (SurfaceSpeedOk(s, start.knots, typed, &knots)) {
          AltSpeed order{knots, kKeep, kKeep};
          // ReadAltSpeed overwrites all three fields, so the edited order keeps its own band and
          // throttle and only the knots are put back.
          if (st->edited && ReadAltSpeed(st->edited, &order)) order.knots = knots;
          GiveAltSpeedOrder(st->group, st->edited, order);
        }
        EndDialog(dlg, 1);
      } else if (id == IDCANCEL) {
        EndDialog(dlg, 0);
      } else if (HIWORD(wParam) == BN_CLICKED && id >= kShipStop && id <= kShipMax) {
        ShowSpeed(dlg, kShipSpeedField, SurfaceButtonSpeed(s, id));
      }
      return TRUE;
    }
    case WM_DESTROY:
      // Runs however the dialog was closed, so a cancelled dialog is remembered at its place too.
      SaveWindowPosition(dlg, "setspeed");
      break;
  }
  return FALSE;
}

}  // namespace

// --- Submarine ------------------------------------------------------------------------------------

int SubDamageClass(const Unit* unit) {
  // Also keeps the division below from dividing by zero.
  if (!unit || unit->DamagePoints <= 0) return 0;
  const int64_t pct = int64_t{unit->Damage} * 100 / unit->DamagePoints;
  // Each limit belongs to the worse class: damage 50 of 200 is 25 percent, class 1.
  return pct < 25 ? 0 : pct < 50 ? 1 : pct < 75 ? 2 : 3;
}

bool get_maxspeed_submarine(const Group* group, int band, SubSpeedFigures* out) {
  // Each set is four record bytes, one per damage class, so class 0 is the undamaged speed.
  const int set = band < 6 ? 10 : 6;
  bool any = false;
  SubSpeedFigures f;
  for (const Unit* u = group ? group->Units : nullptr; u; u = u->GroupNext) {
    const uint8_t* rec = RecordOfKind(u, kSubAnnex);
    if (!rec) continue;
    const uint16_t undamaged = rec[set], damaged = rec[set + SubDamageClass(u)], quiet = rec[14];
    f.undamaged = any ? std::min(f.undamaged, undamaged) : undamaged;
    f.damaged = any ? std::min(f.damaged, damaged) : damaged;
    f.quiet = any ? std::min(f.quiet, quiet) : quiet;
    // Lower bands are deeper, so the largest value is the limit of the submarine that dives least.
    // Limits of 1 and 3 give 3, which every submarine in the group can reach.
    f.deepest = std::max(f.deepest, rec[15]);
    any = true;
  }
  *out = f;
  return any;
}

void GetKnotsAtDepth(uint16_t out[4], const SubSpeedFigures& f) {
  out[0] = 0;
  out[3] = f.damaged;
  out[1] = std::min(f.quiet, f.damaged);
  // With undamaged 30 and damaged 15, six tenths would be 18, so cruise is cut to 15, the same as
  // max.
  out[2] = std::min<uint16_t>(uint16_t(f.undamaged * 6 / 10), f.damaged);
}

int SubSpeedButton(const uint16_t table[4], int speed) {
  if (speed == 0) return kSubStop;
  if (speed <= table[1]) return kSubCreep;
  return speed <= table[2] ? kSubCruise : kSubMax;
}

int SubDepthButton(int band) {
  if (band >= 6) return kSubSurf;
  // Buttons 12 to 16 run downwards as bands 5 to 1, so 17 minus one gives the other; bands 6 and
  // up all show as surfaced.
  return band >= 1 ? 17 - band : 0;
}

uint8_t SubDepthBand(int id) {
  if (id == kSubSurf) return 8;
  return uint8_t(id > kSubSurf && id <= kSubVDeep ? 17 - id : 8);
}

bool SubDepthEnabled(int id, uint8_t deepest) { return id == kSubSurf || SubDepthBand(id) >= deepest; }

bool SubSpeedOk(const uint16_t table[4], const AltSpeed& start, int64_t field, uint8_t band, AltSpeed* order) {
  // The limit is applied before the comparison, unlike for ships: a start speed above the table's
  // maximum gives an order even when the field is left alone.
  int64_t speed = std::min<int64_t>(field, table[3]);
  // Speeds of 1 and 2 knots are not ordered; both become 3.
  if (speed == 1 || speed == 2) speed = 3;
  if (speed == start.knots && band == start.band) return false;
  *order = {uint16_t(speed), band, kKeep};
  return true;
}

namespace {

INT_PTR Dialog03Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  SpeedDialogState* st = StateOf(dlg, msg, lParam);
  if (!st) return FALSE;
  uint16_t* table = st->table;
  AltSpeed& start = st->start;
  uint8_t& band = st->band;
  switch (msg) {
    case WM_INITDIALOG: {
      CenterDialog(dlg);
      start = StartOrder(st->group, st->edited);
      band = start.band;
      SubSpeedFigures f;
      get_maxspeed_submarine(st->group, start.band, &f);
      GetKnotsAtDepth(table, f);
      for (int id = kSubSurf; id <= kSubVDeep; ++id) Enable(dlg, id, SubDepthEnabled(id, f.deepest));
      SetGroupIdText(dlg, kSubGroupId, st->group);
      SendDlgItemMessage(dlg, kSubSpeedSpin, UDM_SETRANGE32, 0, table[3]);
      MuScrollInitPair(dlg, kSubSpeedField, kSubSpeedSpin, start.knots);
      // Band 0 has no button, and the depth group then stays unmarked.
      if (const int depth = SubDepthButton(band)) CheckRadioButton(dlg, kSubSurf, kSubVDeep, depth);
      CheckRadioButton(dlg, kSubStop, kSubMax, SubSpeedButton(table, start.knots));
      ShowSpeed(dlg, kSubSpeedField, start.knots);
      FocusSpeed(dlg, kSubSpeedField);
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDOK) {
        int64_t typed = 0;
        if (!ReadSpeedField(dlg, kSubSpeedField, &typed)) return TRUE;
        AltSpeed order;
        if (SubSpeedOk(table, start, typed, band, &order)) GiveAltSpeedOrder(st->group, st->edited, order);
        EndDialog(dlg, 1);
      } else if (id == IDCANCEL) {
        EndDialog(dlg, 0);
      } else if (HIWORD(wParam) == BN_CLICKED && id >= kSubStop && id <= kSubMax) {
        // The table is in the order of the Stop to Max buttons, so the id offset is the index.
        ShowSpeed(dlg, kSubSpeedField, table[id - kSubStop]);
      } else if (HIWORD(wParam) == BN_CLICKED && id >= kSubSurf && id <= kSubVDeep) {
        band = SubDepthBand(id);
      }
      return TRUE;
    }
  }
  return FALSE;
}

int16_t RunSpeedDialog(int templateId, DLGPROC proc, Group* group, SeavaneEvent* edited) {
  if (!group) return 0;
  SpeedDialogState st;
  st.group = group;
  st.edited = edited;
  const INT_PTR r = DialogBoxParam(hInst, MAKEINTRESOURCE(templateId), hwndFullScreen, proc, LPARAM(&st));
  // DialogBoxParam returns -1 when the dialog cannot be created, which counts as a cancel here. OK
  // returns 1 even when nothing had changed.
  return r > 0 ? int16_t(r) : 0;
}

}  // namespace

int16_t HandleDialog01(SeavaneEvent* edited) { return RunSpeedDialog(136, Dialog01Dlg, ActGroupPtr, edited); }

int16_t HandleDialog02(SeavaneEvent* edited) { return RunSpeedDialog(133, Dialog02Dlg, ActGroupPtr, edited); }

int16_t HandleDialog03(SeavaneEvent* edited) {
  Group* g = ActiveWindow == 7 && ActUnitPtr ? ActUnitPtr->Group : ActGroupPtr;
  return RunSpeedDialog(138, Dialog03Dlg, g, edited);
}
