/*
 * Runs the modal dialogs that switch a group's or unit's search sensors off, on or to a cycle,
 * with the queries and payload builders they share. At opening, a dialog procedure turns the
 * present settings and queued intermittent events into radio choices; on OK it reads the radios
 * back and builds orders from them. The unit dialog nests the interval dialog directly, the group
 * dialog by way of the per-ring one, and both do so before posting their own event. State lives in
 * a struct on the opener's stack, passed as lParam and kept in DWLP_USER. Nested dialogs read the
 * active group and unit globals again.
 */
#include "dialogs/SensorOrders.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "combat/SensorState.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "sim/EventQueue.h"
#include "sim/Movement.h"
#include "sim/PathEditorState.h"
#include "sim/ReturnToBase.h"
#include "sim/SimulationUpdate.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

// The four bits of kRings together, 1 + 2 + 4 + 8, so a test against it accepts any ring.
constexpr uint8_t kAllRings = 15;
constexpr uint8_t kRings[4] = {1, 2, 4, 8};

// The family and kind mask SetSensors is told for each kind.
constexpr uint16_t kFamily[3] = {kRadarFamily, kRadarFamily, kSonarFamily};
constexpr uint8_t kFamilyMask[3] = {kAirRadarMask, kSurfRadarMask, 0};

// Ids advance by four per kind although a kind has three radios: kind 1, choice 2 gives 3 + 4 + 1
// = 8. The three ids of a kind must stay consecutive for CheckedChoice and CheckRadioButton.
int UnitRadio(int kind, int choice) { return 3 + 4 * kind + choice - 1; }       // 147
int GroupRadio(int kind, int choice) { return 5 + 4 * kind + choice - 1; }      // 148
// Five ids per ring for four radios; ring 3, choice 4 gives 5 + 15 + 3 = 23.
int RingRadio(int ring, int choice) { return 5 + 5 * ring + choice - 1; }        // 150

// Byte 0 of the payload is its scope, and bytes 1 to 3 hold a ring mask for air, surface and
// sonar. A null payload reads as no rings.
uint8_t KindMask(const uint8_t* payload, int kind) { return payload ? payload[1 + kind] : 0; }

bool PathEditorOpen() { return InPathEditor || IsWindow(hwndOrdersDlg); }

// The checked radio among count radios from first: its choice (1..count), 0 for none.
int CheckedChoice(HWND dlg, int first, int count) {
  // The fallback 0 equals kChoiceNone, so a kind left blank at opening reads back the same and
  // does not count as an edit.
  for (int i = 0; i < count; ++i)
    if (IsDlgButtonChecked(dlg, first + i) == BST_CHECKED) return i + 1;
  return 0;
}

void EnableRadios(HWND dlg, int first, int count, bool enable) {
  for (int i = 0; i < count; ++i) EnableWindow(GetDlgItem(dlg, first + i), enable);
}

// A typed number as unsigned; text that is not one counts as 0.
uint32_t ReadUnsigned(HWND dlg, int id) {
  BOOL ok = FALSE;
  const UINT v = GetDlgItemInt(dlg, id, &ok, FALSE);
  return ok ? uint32_t(v) : 0;
}

// --- Set Unit Sensors ----------------------------------------------------------------------------

struct UnitDialogState {
  Unit* unit = nullptr;
  // The choices shown at opening; OK compares with them to see whether anything was changed.
  int opening[3] = {0, 0, 0};
};

// OK handles the kinds set to Intermittent first, through nested interval dialogs, then posts one
// sensor-set event for the unit. The dialog result is 1 when a choice changed, else 0.
INT_PTR Dialog00Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      auto* st = reinterpret_cast<UnitDialogState*>(lParam);
      CenterDialog(dlg);
      UnitSensorChoices(st->unit, st->opening);
      for (int k = 0; k < 3; ++k) {
        EnableRadios(dlg, UnitRadio(k, 1), 3, st->opening[k] != kChoiceNone);
        if (st->opening[k]) CheckRadioButton(dlg, UnitRadio(k, 1), UnitRadio(k, 3), UnitRadio(k, st->opening[k]));
      }
      return TRUE;
    }
    case WM_COMMAND: {
      auto* st = reinterpret_cast<UnitDialogState*>(GetWindowLongPtr(dlg, DWLP_USER));
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      if (LOWORD(wParam) != IDOK || !st) break;
      int choice[3];
      bool changed = false;
      for (int k = 0; k < 3; ++k) {
        choice[k] = CheckedChoice(dlg, UnitRadio(k, 1), 3);
        changed = changed || choice[k] != st->opening[k];
      }
      // The pointer dates from before the dialog opened, so the unit must prove still live before
      // its group and number are read.
      if (changed && IsLiveUnit(st->unit)) {
        Unit* u = st->unit;
        Group* g = u->Group;
        uint8_t order[3];
        // An Intermittent kind gets the unit's present setting here, so the order posted below
        // does not alter it.
        UnitSensorOrder(u, choice, order);
        for (int k = 0; k < 3; ++k) {
          if (choice[k] != kChoiceMixed) continue;
          SeavaneEvent* ev = nullptr;
          uint8_t* data = nullptr;
          // Looks for a cycle already addressed to this unit. With none queued ev stays null and
          // HandleDialog33 makes a new event. Its result is ignored, so cancelling the interval
          // does not hold back the order below.
          SearchIntermittent(&ev, &data, g, u, k, kAllRings);
          HandleDialog33(dlg, k, kAllRings, &ev, &data);
        }
        // Scope 1 marks a unit's order. All three kinds travel in this one event, including those
        // the player left alone.
        PostSeavaneEvent(g, int8_t(u->Number), kEvSensorSet, NewSensorOrderPayload(1, order), kEventNow, 0);
        // Asks for the cycles of the other kinds to be cleared, one kind per call. Skipping the
        // Intermittent kinds keeps the events just queued or edited above.
        for (int k = 0; k < 3; ++k)
          if (choice[k] != kChoiceMixed)
            ClearIntermittentEvents(g, u, k == kAirSensors, k == kSurfSensors, k == kSonarSensors, kAllRings);
      }
      EndDialog(dlg, changed ? 1 : 0);
      return TRUE;
    }
  }
  return FALSE;
}

// --- Set Group Sensors ---------------------------------------------------------------------------

struct GroupDialogState {
  Group* group = nullptr;
  // When this is set and its payload holds at least four bytes, OK rewrites it in place instead of
  // posting a new event.
  SeavaneEvent* edit_event = nullptr;
  int opening[3] = {0, 0, 0};
};

INT_PTR Dialog11Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      auto* st = reinterpret_cast<GroupDialogState*>(lParam);
      CenterDialog(dlg);
      char label[40];
      std::snprintf(label, sizeof label, "Group %s", st->group->Id);
      SetDlgItemText(dlg, 20, label);
      const bool editor = PathEditorOpen();
      GroupSensorChoices(st->group, editor, st->opening);
      for (int k = 0; k < 3; ++k) {
        EnableRadios(dlg, GroupRadio(k, 1), 3, st->opening[k] != kChoiceNone);
        // With the path editor open Mixed cannot be picked, yet a kind that opens as Mixed still
        // has the radio checked and reads back as such on OK.
        if (editor) EnableWindow(GetDlgItem(dlg, GroupRadio(k, kChoiceMixed)), FALSE);
        if (st->opening[k]) CheckRadioButton(dlg, GroupRadio(k, 1), GroupRadio(k, 3), GroupRadio(k, st->opening[k]));
      }
      return TRUE;
    }
    case WM_COMMAND: {
      auto* st = reinterpret_cast<GroupDialogState*>(GetWindowLongPtr(dlg, DWLP_USER));
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      if (LOWORD(wParam) != IDOK || !st) break;
      int choice[3];
      bool changed = false, mixed = false;
      for (int k = 0; k < 3; ++k) {
        choice[k] = CheckedChoice(dlg, GroupRadio(k, 1), 3);
        changed = changed || choice[k] != st->opening[k];
        mixed = mixed || choice[k] == kChoiceMixed;
      }
      // A kind that is already Mixed counts as work to do, so that its rings can be edited again:
      // opening 3, 1, 0 with the same choices gives changed false but mixed true, and OK carries
      // on.
      if (!changed && !mixed) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      Group* g = st->group;
      const bool editor = PathEditorOpen();
      if (!editor)
        for (int k = 0; k < 3; ++k)
          if (choice[k] == kChoiceMixed) HandleDialog39(dlg, k);
      uint8_t order[3];
      GroupSensorOrder(choice, order);
      if (!editor) {
        bool set[3];
        // Off and On replace a cycle. Mixed is left out because the per-ring dialog may just have
        // queued intermittent events for that kind, which clearing would put at risk.
        for (int k = 0; k < 3; ++k) set[k] = choice[k] == kChoiceOff || choice[k] == kChoiceOn;
        if (set[0] || set[1] || set[2]) ClearIntermittentEvents(g, nullptr, set[0], set[1], set[2], kAllRings);
      }
      // With no event to edit, the empty EventData fails the length test and a new event is
      // posted.
      EventData edited = st->edit_event ? SeavaneEventData(st->edit_event) : EventData{};
      if (edited.len >= kSensorOrderSize) {
        put_u8(edited, 0, 0);
        for (int k = 0; k < 3; ++k) put_u8(edited, uint32_t(1 + k), order[k]);
      } else {
        // Unit -1 together with scope 0 addresses the whole group.
        PostSeavaneEvent(g, -1, kEvSensorSet, NewSensorOrderPayload(0, order), kEventNow, 0);
      }
      EndDialog(dlg, 1);
      return TRUE;
    }
  }
  return FALSE;
}

// --- The mixed dialog ----------------------------------------------------------------------------

struct MixedDialogState {
  Group* group = nullptr;
  int whichSensor = 0;
  int opening[4] = {0, 0, 0, 0};
};

INT_PTR Dialog39Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      auto* st = reinterpret_cast<MixedDialogState*>(lParam);
      CenterDialog(dlg);
      static const char* const kCaptions[3] = {"Set Mixed Air Search Radars", "Set Mixed Surface Search Radars",
                                               "Set Mixed Active Sonars"};
      SetWindowText(dlg, kCaptions[st->whichSensor]);
      char label[40];
      std::snprintf(label, sizeof label, "Group %s", st->group->Id);
      SetDlgItemText(dlg, 3, label);
      MixedRingChoices(st->group, st->whichSensor, st->opening);
      for (int r = 0; r < 4; ++r) {
        EnableRadios(dlg, RingRadio(r, 1), 4, st->opening[r] != kChoiceNone);
        // Mixed describes a ring whose units differ. It can be kept but not ordered, so its radio
        // stays enabled just where the ring opened that way.
        if (st->opening[r] != kChoiceMixed) EnableWindow(GetDlgItem(dlg, RingRadio(r, kChoiceMixed)), FALSE);
        if (st->opening[r]) CheckRadioButton(dlg, RingRadio(r, 1), RingRadio(r, 4), RingRadio(r, st->opening[r]));
      }
      return TRUE;
    }
    case WM_COMMAND: {
      auto* st = reinterpret_cast<MixedDialogState*>(GetWindowLongPtr(dlg, DWLP_USER));
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      if (LOWORD(wParam) != IDOK || !st) break;
      int choice[4];
      for (int r = 0; r < 4; ++r) choice[r] = CheckedChoice(dlg, RingRadio(r, 1), 4);
      // Rings are handled one at a time, and OK in the interval dialog overwrites the event's mask
      // with the single ring. An event with mask 3 edited for ring 1 keeps mask 1; the search for
      // ring 2 then no longer finds it and ring 2 gets an event of its own.
      for (int r = 0; r < 4; ++r) {
        if (choice[r] != kChoiceIntermittent) continue;
        SeavaneEvent* ev = nullptr;
        uint8_t* data = nullptr;
        SearchIntermittent(&ev, &data, st->group, nullptr, st->whichSensor, kRings[r]);
        HandleDialog33(dlg, st->whichSensor, kRings[r], &ev, &data);
      }
      ApplyMixedRings(st->group, st->whichSensor, choice);
      EndDialog(dlg, 1);
      return TRUE;
    }
  }
  return FALSE;
}

// --- Set Intermittent Interval -------------------------------------------------------------------

struct IntervalDialogState {
  int sensor = 0;
  uint8_t zones = 0;
  // Points at the opener's variable, or at a local in HandleDialog33, so both can see an event
  // made by the dialog and null it afterwards.
  SeavaneEvent** ourEvent = nullptr;
  uint8_t** ourEventData = nullptr;
  // True when the event was made by this dialog and is not yet queued: Cancel has to free it, and
  // OK has to queue it.
  bool newflag = false;
};

// Frees an event this dialog made but leaves a queued one that was being edited. Nulling the
// pointers makes a second call harmless, which matters because HandleDialog33 calls this again
// after a Cancel.
void DropNewEvent(IntervalDialogState* st) {
  if (st->newflag && *st->ourEvent) del_SeavaneEvent_list(*st->ourEvent);
  *st->ourEvent = nullptr;
  *st->ourEventData = nullptr;
}

INT_PTR Dialog33Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      auto* st = reinterpret_cast<IntervalDialogState*>(lParam);
      CenterDialog(dlg);
      const bool unitWindow = ActiveWindow == 7;
      if (!*st->ourEvent) {
        SeavaneEvent* e = alloc_SeavaneEvent(nullptr);
        // Ten bytes: scope at 0, ring masks at 1 to 3, period at 4, duration at 6, variance at 8,
        // and a byte at 9 that is zeroed when the event is queued. The masks are not written until
        // OK.
        const EventData d = NewPayload(kIntermittentSize);
        if (e && d.data) {
          put_u8(d, 0, unitWindow ? 1 : 0);
          put_u16(d, 4, 10);
          put_u16(d, 6, 60);
          put_u8(d, 8, 1);
          set_SeavaneEvent_data(e, d.data);
          e->Group = unitWindow && ActUnitPtr ? ActUnitPtr->Group : ActGroupPtr;
          e->Unit = unitWindow && ActUnitPtr ? ActUnitPtr->Number : kWholeGroup;
          e->Flags = uint8_t(kEventAbsolute | kEvIntermittent);
        } else {
          // Either allocation can fail alone. The payload is not attached to the event yet, so
          // whichever half exists is released separately and the dialog opens without an event.
          if (d.data) DisposPtr(d.data);
          if (e) del_SeavaneEvent_list(e);
          e = nullptr;
        }
        *st->ourEvent = e;
        *st->ourEventData = e ? e->Data : nullptr;
        st->newflag = e != nullptr;
      }
      EventData d = *st->ourEvent ? SeavaneEventData(*st->ourEvent) : EventData{};
      uint16_t period = 0, duration = 0;
      uint8_t variance = 0;
      data_u16(d, 4, &period);
      data_u16(d, 6, &duration);
      data_u8(d, 8, &variance);
      SetDlgItemInt(dlg, 6, period, FALSE);
      SetDlgItemInt(dlg, 9, variance, FALSE);
      SetDlgItemInt(dlg, 12, duration, FALSE);
      SetDlgItemText(dlg, 3, SensorKindName(st->sensor));
      SetDlgItemText(dlg, 4, IntermittentSubject(!unitWindow, ActGroupPtr, ActUnitPtr, st->zones).c_str());
      return TRUE;
    }
    case WM_COMMAND: {
      auto* st = reinterpret_cast<IntervalDialogState*>(GetWindowLongPtr(dlg, DWLP_USER));
      // This test comes before Cancel because DropNewEvent reads through st.
      if (!st) break;
      if (LOWORD(wParam) == IDCANCEL) {
        DropNewEvent(st);
        EndDialog(dlg, 0);
        return TRUE;
      }
      if (LOWORD(wParam) != IDOK) break;
      SeavaneEvent* e = *st->ourEvent;
      if (e && e->Data && SeavaneEventData(e).len >= kIntermittentSize) {
        const uint32_t period = ReadUnsigned(dlg, 6), variance = ReadUnsigned(dlg, 9), duration = ReadUnsigned(dlg, 12);
        StoreIntermittentSetting(e->Data, st->sensor, st->zones, period, variance, duration);
        // An edited event is already in the queue and keeps its due time; a new one needs its time
        // and flags set before it is queued.
        if (st->newflag) {
          e->Data[9] = 0;
          uint16_t p = 0;
          // The period is read back from the payload because storing clamps it: a typed 0 has
          // become 1, and the due time must match what was stored.
          data_u16(SeavaneEventData(e), 4, &p);
          e->Time = FirstIntermittentDue(p, e->Data[8]);
          e->Flags = uint8_t(kEventAbsolute | kEvIntermittent);
          // From here the queue has the event, so the opener's pointers are nulled below and
          // nothing in this dialog frees it.
          QueSeavaneEvent(e);
        }
      }
      *st->ourEvent = nullptr;
      *st->ourEventData = nullptr;
      EndDialog(dlg, 1);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

// --- Queries -------------------------------------------------------------------------------------

uint8_t SensorSetting(const Unit* u, int kind) {
  // 0 for a null unit or an unknown kind falls below 3, the lowest setting callers accept as a
  // switchable sensor.
  if (!u) return 0;
  switch (kind) {
    case kAirSensors: return u->AirRadar;
    case kSurfSensors: return u->SurfRadar;
    case kSonarSensors: return u->ActiveSonar;
    default: return 0;
  }
}

bool SensorKindUsable(const Unit* u, int kind) {
  if (!u || SensorSetting(u, kind) < 3) return false;
  // The band rule covers the two radars; a submarine's active sonar is usable at any band.
  return kind == kSonarSensors || !(u->Type == 'U' && u->Band < 5);
}

int16_t SearchIntermittent(SeavaneEvent** event, uint8_t** payload, Group* group, Unit* unit, int kind,
                           uint8_t rings) {
  // Cleared before the search, so a failed search leaves no stale pointer from an earlier one.
  if (event) *event = nullptr;
  if (payload) *payload = nullptr;
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
    if (SeavaneEventType(e) != kEvIntermittent || e->Group != group) continue;
    const EventData d = SeavaneEventData(e);
    // Bytes 0 to 3 are read below, so shorter payloads are passed over.
    if (d.len < 4) continue;
    // With a unit the event's own unit number decides; without one, scope 0 in the payload marks a
    // group-wide event.
    if (unit ? e->Unit != unit->Number : d.data[0] != 0) continue;
    if (kind >= 0) {
      const uint8_t mask = KindMask(d.data, kind);
      // Both branches need a shared bit: mask 6 matches rings 2 but not rings 1. A negative kind
      // skips this test altogether.
      if (unit ? (mask == 0 || !(mask & rings)) : !(mask & rings)) continue;
    }
    if (event) *event = e;
    if (payload) *payload = e->Data;
    return 1;
  }
  return 0;
}

// Works on the active group by or-ing 1 for a unit that is off and 2 for one that is on, so a
// group with both ends at 3. A cycle addressed to a unit gives 3 straight away; group-wide cycles
// are not looked for here.
int16_t CheckUnitSensorRing(int kind, uint8_t rings) {
  Group* g = ActGroupPtr;
  if (!g) return 0;
  int16_t state = 0;
  for (Unit* u = g->Units; u; u = u->GroupNext) {
    if (SensorSetting(u, kind) < 3 || !(u->RingMask & rings)) continue;
    if (SearchIntermittent(nullptr, nullptr, g, u, kind, kAllRings)) return 3;
    state = int16_t(state | (SensorSetting(u, kind) == kSensorOn ? 2 : 1));
  }
  return state;
}

void UnitSensorChoices(Unit* u, int choice[3]) {
  for (int k = 0; k < 3; ++k) {
    choice[k] = kChoiceNone;
    if (!SensorKindUsable(u, k)) continue;
    choice[k] = SensorSetting(u, k) == kSensorOn ? kChoiceOn : kChoiceOff;
    SeavaneEvent* e = nullptr;
    uint8_t* d = nullptr;
    if (SearchIntermittent(&e, &d, u->Group, u, k, kAllRings)) {
      const uint8_t mask = KindMask(d, k);
      // A unit-scope payload needs any ring bit, while a group-scope one must share a ring with
      // this unit.
      if ((d[0] != 0 && mask != 0) || (d[0] == 0 && (mask & u->RingMask))) choice[k] = kChoiceMixed;
    }
  }
}

void UnitSensorOrder(const Unit* u, const int choice[3], uint8_t order[3]) {
  for (int k = 0; k < 3; ++k) {
    if (choice[k] == kChoiceOn)
      order[k] = kSensorOn;
    else if (choice[k] == kChoiceMixed)
      order[k] = SensorSetting(u, k);
    else
      order[k] = kSensorOff;
  }
}

void GroupSensorChoices(Group* g, bool pathEditor, int choice[3]) {
  for (int k = 0; k < 3; ++k) {
    int state = 0;
    if (pathEditor) {
      // This query reads the active group itself, so the group argument plays no part while the
      // path editor is open.
      state = CheckUnitSensorRing(k, kAllRings);
    } else if (g) {
      SeavaneEvent* e = nullptr;
      uint8_t* d = nullptr;
      // A group-wide cycle is tried first. If there is none, the loop tries unit by unit, and once
      // a cycle is found it stays in e and makes every later usable unit count as Mixed.
      SearchIntermittent(&e, &d, g, nullptr, k, kAllRings);
      for (Unit* u = g->Units; u; u = u->GroupNext) {
        if (!e) SearchIntermittent(&e, &d, g, u, k, kAllRings);
        if (!SensorKindUsable(u, k)) continue;
        if (e && KindMask(d, k) != 0)
          state |= 3;
        else
          state |= SensorSetting(u, k) == kSensorOn ? 2 : 1;
      }
    }
    choice[k] = state;  // 1 Off, 2 Active, 3 Mixed
  }
}

void GroupSensorOrder(const int choice[3], uint8_t order[3]) {
  for (int k = 0; k < 3; ++k) {
    switch (choice[k]) {
      case kChoiceOff: order[k] = k == kSonarSensors ? kSensorPassive : kSensorOff; break;
      case kChoiceOn: order[k] = kSensorOn; break;
      // One payload carries all three kinds, so a kind without a plain Off or On needs a value
      // that says to leave it.
      default: order[k] = kSensorUnchanged; break;
    }
  }
}

void MixedRingChoices(Group* g, int kind, int choice[4]) {
  for (int r = 0; r < 4; ++r) {
    // A group-wide cycle takes precedence over the units' settings. A cycle addressed to a single
    // unit shows up as Mixed instead, through CheckUnitSensorRing.
    if (SearchIntermittent(nullptr, nullptr, g, nullptr, kind, kRings[r])) {
      choice[r] = kChoiceIntermittent;
      continue;
    }
    choice[r] = CheckUnitSensorRing(kind, kRings[r]);
  }
}

void ApplyMixedRings(Group* g, int kind, const int choice[4]) {
  if (!g || kind < 0 || kind > 2) return;
  for (Unit* u = g->Units; u; u = u->GroupNext) {
    if (SensorSetting(u, kind) < 3) continue;
    // The lowest set bit is the unit's ring here: RingMask 6 stops at r = 1, so choice[1] decides
    // and choice[2] is ignored for this unit.
    int r = 0;
    while (r < 4 && !(u->RingMask & kRings[r])) ++r;
    if (r == 4) continue;
    // 0 means no direct order: Mixed, Intermittent and blank rings leave the unit untouched.
    uint8_t value = 0;
    if (choice[r] == kChoiceOff) value = kSensorPassive;
    if (choice[r] == kChoiceOn) value = kSensorOn;
    if (!value) continue;
    if (kind == kAirSensors) u->AirRadar = value;
    if (kind == kSurfSensors) u->SurfRadar = value;
    if (kind == kSonarSensors) u->ActiveSonar = value;
    // Runs after the new setting is stored, since the recomputation works from the unit; the
    // group's variables follow once all units are done.
    RecomputeUnitSensors(u, kFamily[kind], kFamilyMask[kind]);
  }
  FixGroupSensorVariables(g);
}

uint8_t* NewSensorOrderPayload(uint8_t scope, const uint8_t order[3]) {
  const EventData d = NewPayload(kSensorOrderSize);
  // A failed allocation is passed on as null.
  if (!d.data) return nullptr;
  put_u8(d, 0, scope);
  for (int k = 0; k < 3; ++k) put_u8(d, uint32_t(1 + k), order[k]);
  return d.data;
}

void StoreIntermittentSetting(uint8_t* payload, int kind, uint8_t rings, uint32_t period, uint32_t variance,
                              uint32_t duration) {
  if (!payload) return;
  // The length is assumed, not measured: the payload must really hold ten bytes, which Dialog33Dlg
  // checks first.
  const EventData d{payload, kIntermittentSize};
  // Drops the masks of the other kinds, so a stored setting cycles a single kind.
  for (int k = 0; k < 3; ++k) put_u8(d, uint32_t(1 + k), 0);
  if (kind >= 0 && kind <= 2) put_u8(d, uint32_t(1 + kind), rings);
  // Clamped before narrowing, as 65536 would otherwise wrap to 0. Here 0 becomes 1 and 70000
  // becomes 65535.
  put_u16(d, 4, uint16_t(std::clamp<uint32_t>(period, 1, 0xFFFF)));
  put_u16(d, 6, uint16_t(std::clamp<uint32_t>(duration, 1, 0xFFFF)));
  put_u8(d, 8, uint8_t(std::min<uint32_t>(variance, 0xFF)));
}

int32_t FirstIntermittentDue(uint32_t period, uint32_t variance) {
  // Summed in 64 bits so that a late game time plus a long period cannot overflow before the
  // clamp.
  int64_t t = int64_t{GameTime} + int64_t{period} * 60;
  if (variance != 0) {
    // The first draw picks the sign, the second the size. Period 10 and variance 2 give 600 plus
    // or minus 0 to 119, so at game time 1000 the event falls due between 1481 and 1719.
    const int32_t r = AbsL(Random());
    const int32_t part = AbsL(Random()) % int32_t(variance * 60);
    t += r % 2 == 0 ? part : -part;
  }
  // A variance larger than the period could reach into the past; the due time is held to at least
  // one tick after now.
  return int32_t(std::clamp<int64_t>(t, int64_t{GameTime} + 1, INT32_MAX));
}

const char* SensorKindName(int kind) {
  switch (kind) {
    case kAirSensors: return "Air Search Radar";
    case kSurfSensors: return "Surface Search Radar";
    default: return "Active Sonar";
  }
}

std::string IntermittentSubject(bool groupWindow, const Group* g, const Unit* u, uint8_t rings) {
  if (groupWindow) {
    // A ring is named for a single bit; combined masks such as 15 read "Zones".
    const char* word = rings == 1 ? "MainBody" : rings == 2 ? "AAW" : rings == 4 ? "ASW" : rings == 8 ? "Picket" : "Zones";
    return std::string("Group: ") + (g ? g->Id : "") + "/" + word;
  }
  char id[32] = {};
  if (u) GetUnitId(u, id);
  return std::string("Unit: ") + id;
}

// --- The dialogs ---------------------------------------------------------------------------------

void HandleDialog11(SeavaneEvent* event) {
  // With the Unit window active the event argument is dropped, as the unit dialog does not edit
  // events.
  if (ActiveWindow == 7) {
    HandleDialog00();
    return;
  }
  if (!ActGroupPtr) return;
  // The state can live on the stack because DialogBoxParam does not return until the dialog has
  // closed.
  GroupDialogState st;
  st.group = ActGroupPtr;
  st.edit_event = event;
  DialogBoxParam(hInst, MAKEINTRESOURCE(148), hwndFullScreen, Dialog11Dlg, LPARAM(&st));
}

void HandleDialog00() {
  if (!ActUnitPtr) return;
  UnitDialogState st;
  st.unit = ActUnitPtr;
  DialogBoxParam(hInst, MAKEINTRESOURCE(147), hwndFullScreen, Dialog00Dlg, LPARAM(&st));
}

int16_t HandleDialog39(HWND owner, int kind) {
  if (!ActGroupPtr || kind < 0 || kind > 2) return 0;
  MixedDialogState st;
  st.group = ActGroupPtr;
  st.whichSensor = kind;
  return DialogBoxParam(hInst, MAKEINTRESOURCE(150), owner ? owner : hwndFullScreen, Dialog39Dlg, LPARAM(&st)) == 1
             ? 1
             : 0;
}

int16_t HandleDialog33(HWND owner, int kind, uint8_t rings, SeavaneEvent** event, uint8_t** payload) {
  SeavaneEvent* localEvent = nullptr;
  uint8_t* localPayload = nullptr;
  IntervalDialogState st;
  st.sensor = kind;
  st.zones = rings;
  st.ourEvent = event ? event : &localEvent;
  st.ourEventData = payload ? payload : &localPayload;
  const INT_PTR r =
      DialogBoxParam(hInst, MAKEINTRESOURCE(149), owner ? owner : hwndFullScreen, Dialog33Dlg, LPARAM(&st));
  // Covers any ending other than OK, including a dialog box that failed.
  if (r != 1) DropNewEvent(&st);
  *st.ourEvent = nullptr;
  *st.ourEventData = nullptr;
  return r == 1 ? 1 : 0;
}
