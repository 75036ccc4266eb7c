/*
 * Takes an air order from the choice of attack, ferry or patrol to the events that carry it out.
 * HandleDialog44 leaves the target in TarGroupPtr, or null there and a point in DialMouseLat and
 * DialMouseLon for a patrol; HandleLaunch relies on these, so they must be set first. Its dialog
 * moves aircraft counts between a list of plane entries and the strike, whose assets point back at
 * those entries, so the entries must live as long as the strike. OK turns the strike into launch
 * records for a new or edited event, and Repeat posts a second event with an interval.
 */
#include "dialogs/LaunchAircraft.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "combat/WeaponReach.h"
#include "dialogs/AircraftTransferDialog.h"
#include "dialogs/AttackOrders.h"
#include "dialogs/GroupPicker.h"
#include "dialogs/LoadoutReport.h"
#include "dialogs/SelectMode.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapSymbols.h"
#include "shell/MapWindows.h"
#include "shell/Settings.h"
#include "sim/AirOperations.h"
#include "sim/EventQueue.h"
#include "sim/PathEditorState.h"
#include "sim/RepeatedAirOperations.h"
#include "sim/Seam.h"
#include "sim/StaffMessages.h"
#include "state/BattlesetDatabase.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

uint8_t SelectPatrolPoint = 0;
// The longest runway of the group chosen for a ferry. HandleDialog44 sets it and MoveIn checks
// aircraft against it.
int16_t base_runway = 0;
// Carries HandleLaunch's type into the dialog's initialisation, where it becomes AirTargetType if
// there is a target.
int16_t cLaunchType = 0;

namespace {

constexpr int kRadioAttack = 1189, kRadioFerry = 1190, kRadioPatrol = 1191;
constexpr int kMission = 1234, kTargetRange = 1235, kFuelRange = 1236;
constexpr int kSourceList = 1237, kRepeat = 1238, kActiveList = 1239, kMoveIn = 1240, kMoveOut = 1241;
constexpr int kContinuous = 1192, kVariable = 1193, kInterval = 7, kIntervalSpin = 17, kVariance = 10,
              kVarianceSpin = 20;
constexpr int32_t kHalfNmDU = 3105;
// Stands for both values of a continuous repeat. Typed values cannot reach it, as RepeatValues
// caps them at 120 and 360, and ContinuousInterval stops one below it.
constexpr uint16_t kContinuousMark = 0xFFFF;

bool IsAirUnit(const Unit* u) { return u->Type == 'A' || u->Type == 'H'; }

// The first record of an edited launch order, when it has one.
bool FirstLaunchRecord(SeavaneEvent* edited, LaunchRecord* r) {
  return edited && ReadLaunchRecord(SeavaneEventData(edited), 0, r);
}

// Skips leading blanks and reads digits up to the first other character: "12h" gives 12, while
// "-5", an empty text and null give 0.
uint16_t NumberOf(const char* text) {
  const char* p = text ? text : "";
  while (*p == ' ' || *p == '\t') ++p;
  uint32_t v = 0;
  // Capping after each digit holds v at 65535 or less, so the next multiplication by 10 cannot
  // overflow and the result fits 16 bits.
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) v = std::min<uint32_t>(v * 10 + uint32_t(*p - '0'), 65535);
  return uint16_t(v);
}

std::string Cut(const char* text, size_t limit) {
  std::string s(text);
  if (s.size() > limit) s.resize(limit);
  return s;
}

// Walks the links rather than the nodes, so removing the head needs no special case. The asset is
// deleted, and the caller's pointer to it is dead afterwards.
void RemoveAsset(StrikeAsset* asset, StrikeAsset** list) {
  for (StrikeAsset** link = list; *link; link = &(*link)->next)
    if (*link == asset) {
      *link = asset->next;
      delete asset;
      return;
    }
}

// --- Launch Aircraft (157) ---------------------------------------------------------------------

struct LaunchState {
  // The caller's event pointer, or null for a new order; EditedEvent looks through both levels.
  SeavaneEvent** edit_event = nullptr;
  PlaneAlloc* thePlanes = nullptr;
  StrikeAsset* theStrike = nullptr;
  LaunchRanges ranges;
  int nSelectedSource = 0, nSelectedActive = 0;
  // Set while the lists are refilled, so that LaunchDlg ignores the notifications this causes.
  bool filling = false;
};
LaunchState g_launch;

// Rebuilds both lists from the data after a move. Rows may have appeared or vanished, so both
// selections go back to row 0.
void RedrawLists(HWND dlg) {
  g_launch.nSelectedSource = g_launch.nSelectedActive = 0;
  g_launch.filling = true;
  FillListViewRows(GetDlgItem(dlg, kSourceList), CreatePlaneList(g_launch.thePlanes, false), 0);
  FillListViewRows(GetDlgItem(dlg, kActiveList), StrikeRows(g_launch.theStrike), 0);
  g_launch.filling = false;
  // An empty strike can neither be launched nor repeated.
  const bool any = g_launch.theStrike != nullptr;
  EnableWindow(GetDlgItem(dlg, IDOK), any);
  // InitLaunch destroys the Repeat button for a ferry, so it may not be there. Where it exists, it
  // also needs StaffFunctions[5].
  if (HWND repeat = GetDlgItem(dlg, kRepeat)) EnableWindow(repeat, any && StaffFunctions[5]);
}

void MoveIn(HWND dlg) {
  PlaneAlloc* entry = GetPlane(g_launch.thePlanes, g_launch.nSelectedSource);
  if (!entry) return;
  // The runway is checked before the player is asked for a number, and applies only to a ferry.
  if (RunwayTooShort(entry, g_launch.ranges.kind, base_runway)) {
    HandleMessageDialog("RUNWAY TOO SHORT", "OK", nullptr, 0,
                        "The runway for the selected base cannot land this aircraft!");
    return;
  }
  const int n = HandleDialog06(dlg, entry->copy.Name, entry->copy.Count, g_launch.ranges.kind);
  if (n == 0) return;
  const MoveRefusal refusal =
      MoveIntoStrike(entry, n, &g_launch.theStrike, g_launch.thePlanes, g_launch.ranges);
  // A refused move has already been undone by MoveIntoStrike, so the entry still holds its
  // aircraft and can name its plane here.
  if (refusal != MoveRefusal::None)
    HandleMessageDialog("Not Enough Fuel", "OK", nullptr, 0, RefusalText(refusal, entry->copy.Plane).c_str());
  RedrawLists(dlg);
}

void MoveOut(HWND dlg) {
  // The asset may be deleted by MoveOutOfStrike below, so it must not be read after that call.
  StrikeAsset* asset = GetStrikeAsset(g_launch.theStrike, g_launch.nSelectedActive);
  if (!asset || !asset->source) return;
  const int n = HandleDialog06(dlg, asset->source->copy.Name, asset->count, g_launch.ranges.kind + 3);
  if (n == 0) return;
  MoveOutOfStrike(asset, n, &g_launch.theStrike);
  RedrawLists(dlg);
}

SeavaneEvent* EditedEvent() { return g_launch.edit_event ? *g_launch.edit_event : nullptr; }

void InitLaunch(HWND dlg) {
  CenterDialog(dlg);
  int32_t fromLat = 0, fromLon = 0;
  // While a path is being edited the order starts from the current leg, so the distance is
  // measured from there and not from where the group is now.
  if (InPathEditor && CurrentLegPtr) {
    fromLat = CurrentLegPtr->Lat;
    fromLon = CurrentLegPtr->Lon;
  } else if (ActGroupPtr) {
    fromLat = ActGroupPtr->Lat;
    fromLon = ActGroupPtr->Lon;
  }
  // The entries come first, because a strike restored from an event points into this list and
  // draws its counts from it.
  g_launch.thePlanes = CreatePlaneAllocList(ActGroupPtr, 1);
  g_launch.ranges = FindLaunchRanges(ActGroupPtr, TarGroupPtr, fromLat, fromLon, DialMouseLat, DialMouseLon);
  if (TarGroupPtr) AirTargetType = char(cLaunchType);
  // For an edited order the old strike is rebuilt from its records. Those that can no longer make
  // the distance are left out, and the player is told.
  if (SeavaneEvent* edited = EditedEvent()) {
    bool shortOfRange = false;
    g_launch.theStrike = CreateStrikeFromEvent(edited, g_launch.thePlanes, g_launch.ranges.needed, &shortOfRange);
    if (shortOfRange)
      HandleMessageDialog(nullptr, "OK", nullptr, 0,
                          "Not all of the previously launched aircraft have the fuel range to reach the new target.");
  }
  const LaunchTexts texts = MakeLaunchTexts(TarGroupPtr, g_launch.ranges);
  SetDlgItemText(dlg, kMission, texts.mission.c_str());
  // The texts are empty when no range is needed, and the two controls then keep what the template
  // gave them.
  if (!texts.range.empty()) {
    SetDlgItemText(dlg, kTargetRange, texts.range.c_str());
    SetDlgItemText(dlg, kFuelRange, texts.fuel.c_str());
  }
  static const ListColumn kSource[] = {{"Qty", 30}, {"Type", 64}, {"Name", 80}, {"Mission", 80}};
  static const ListColumn kActive[] = {{"Qty", 30}, {"Name", 64}, {"Mission", 80}};
  MakeListColumns(GetDlgItem(dlg, kSourceList), kSource, 4, "LaunchSource");
  MakeListColumns(GetDlgItem(dlg, kActiveList), kActive, 3, "LaunchActive");
  // Only an attack or a patrol can be repeated; for any other target the button is removed, which
  // RedrawLists allows for.
  if (!TarGroupPtr || TarGroupPtr->Side == EnemySide) {
    SetDlgItemText(dlg, kRepeat, TarGroupPtr ? "&Repeat Attack" : "&Repeat Patrol");
  } else {
    DestroyWindow(GetDlgItem(dlg, kRepeat));
  }
  RedrawLists(dlg);
}

// The launch order rewritten or posted, and the repeat order with it.
void Launch(HWND dlg, bool repeat) {
  uint16_t interval = 0, variance = 0;
  // Backing out of the repeat dialog closes this one too, before any order has been written.
  if (repeat && !HandleDialog49(dlg, &interval, &variance)) {
    EndDialog(dlg, 0);
    return;
  }
  LaunchPlanes(g_launch.theStrike, TarGroupPtr, EditedEvent());
  if (repeat) MakeRepeatAirOps(g_launch.theStrike, TarGroupPtr, interval, variance);
  // The result is 1 only for a plain launch; a launch with a repeat ends with 0, the same value as
  // Cancel.
  EndDialog(dlg, repeat ? 0 : 1);
}

INT_PTR LaunchDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      InitLaunch(dlg);
      return TRUE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMLISTVIEW*>(lParam);
      if (g_launch.filling) break;
      const bool source = n->hdr.idFrom == UINT_PTR(kSourceList), active = n->hdr.idFrom == UINT_PTR(kActiveList);
      if (!source && !active) break;
      // A double click acts on the stored selection, which the LVN_ITEMCHANGED branch below keeps
      // up to date, and not on the item in the notification.
      if (n->hdr.code == NM_DBLCLK) {
        if (source) MoveIn(dlg);
        else MoveOut(dlg);
        return TRUE;
      }
      if (n->hdr.code == LVN_ITEMCHANGED && n->iItem >= 0 && (n->uNewState & LVIS_SELECTED)) {
        (source ? g_launch.nSelectedSource : g_launch.nSelectedActive) = n->iItem;
        return TRUE;
      }
      break;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kMoveIn: MoveIn(dlg); return TRUE;
        case kMoveOut: MoveOut(dlg); return TRUE;
        case IDOK:
          // Checks the strike again, besides the button being disabled, so the command does
          // nothing when it is empty.
          if (g_launch.theStrike) Launch(dlg, false);
          return TRUE;
        case kRepeat:
          if (g_launch.theStrike) Launch(dlg, true);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      break;
    case WM_DESTROY:
      SaveListViewColumns(GetDlgItem(dlg, kSourceList), "LaunchSource");
      SaveListViewColumns(GetDlgItem(dlg, kActiveList), "LaunchActive");
      // The orders hold their own records built from the strike, so both lists can go now. The
      // state is then cleared, leaving no pointers to freed memory.
      FreeStrike(g_launch.theStrike);
      FreePlaneAllocList(g_launch.thePlanes);
      g_launch = LaunchState{};
      SetResidentDiskAnnex(-1);
      break;
  }
  return FALSE;
}

// --- Destination type (145) -------------------------------------------------------------------

INT_PTR DestinationDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(dlg);
      CheckRadioButton(dlg, kRadioAttack, kRadioPatrol, int(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // Attack is the answer unless one of the other two is checked.
        int chosen = kRadioAttack;
        for (int id : {kRadioFerry, kRadioPatrol})
          if (IsDlgButtonChecked(dlg, id) == BST_CHECKED) chosen = id;
        // The result is the radio button's control id, which HandleDialog44 switches on; 0 is kept
        // for Cancel.
        EndDialog(dlg, chosen);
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

// --- Patrol point (144) ----------------------------------------------------------------------

struct PatrolState {
  SeavaneEvent* edited = nullptr;
  int32_t radius = 0;
  bool havePoint = false;
  int16_t result = 0;
};
// Shared by the dialog procedure and the circle drawing. SelectPatrolLocation saves and restores
// it around each run.
PatrolState g_patrol;

void DrawPatrolCircle(HDC dc) {
  if (ActGroupPtr) DrawOpOval(dc, ActGroupPtr, g_patrol.radius, rgbColorMap[14], 0);
}

void CrossHairsAtPoint() {
  int32_t px = 0, py = 0;
  // Longitude goes before latitude here, matching the x, y order of the outputs.
  LatToMap(DialMouseLon, DialMouseLat, &px, &py);
  MapToOpScrn(px, py, &crossX, &crossY);
  DrawCrossHairs();
}

void PatrolClick(HWND dlg, int x, int y) {
  int32_t mx = 0, my = 0;
  OpScrnToMap(int16_t(x), int16_t(y), &mx, &my);
  MapToLat(mx, my, &DialMouseLon, &DialMouseLat);
  // The map is redrawn before the cross hairs, so the new ones are drawn on top of it.
  DisplayOp(nullptr, 0);
  // A refused click has already overwritten DialMouseLat and DialMouseLon. Disabling OK, and the
  // havePoint test behind it, keep such a point from being accepted.
  g_patrol.havePoint = PatrolPointAccepted(ActGroupPtr, DialMouseLat, DialMouseLon, g_patrol.radius);
  if (g_patrol.havePoint) CrossHairsAtPoint();
  else MessageBeep(0);
  EnableWindow(GetDlgItem(dlg, IDOK), g_patrol.havePoint);
}

INT_PTR PatrolDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      BottomRightDialog(dlg);
      // The radius has to be known before the redraw, since DrawPatrolCircle uses it, and before
      // the preset is tested against it.
      g_patrol.radius = FindBaseAirRange(ActGroupPtr);
      CenterWindow();
      DisplayOp(nullptr, 0);
      g_patrol.havePoint = PatrolPreset(g_patrol.edited, ActGroupPtr, g_patrol.radius, &DialMouseLat, &DialMouseLon);
      if (g_patrol.havePoint) CrossHairsAtPoint();
      EnableWindow(GetDlgItem(dlg, IDOK), g_patrol.havePoint);
      DialMouseFlag = 1;
      SelectPatrolPoint = 1;
      return TRUE;
    case WM_LBUTTONDOWN:
      PatrolClick(dlg, GET_X_LPARAM(lParam) - xGroupOffset, GET_Y_LPARAM(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        // Cancel, or OK without an accepted point, gives 0.
        g_patrol.result = LOWORD(wParam) == IDOK && g_patrol.havePoint ? 1 : 0;
        SelectPatrolPoint = 0;
        CloseSelectModeDialog(dlg);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// --- Repeat Air Operation (146) ---------------------------------------------------------------

struct RepeatParams {
  uint16_t interval = 0, variance = 0;
};

void EnableRepeatFields(HWND dlg, bool enable) {
  for (int id : {kInterval, kIntervalSpin, kVariance, kVarianceSpin}) EnableWindow(GetDlgItem(dlg, id), enable);
}

INT_PTR RepeatDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      // Keeps the caller's RepeatParams with the window, so that OK can find it and write the
      // values there.
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      CenterDialog(dlg);
      const char* kind = TarGroupPtr ? "Attack" : "Patrol";
      for (int id : {3, 5}) {
        SetDlgItemText(dlg, id, kind);
        SendDlgItemMessage(dlg, id, WM_SETFONT, WPARAM(GetStockObject(ANSI_VAR_FONT)), 0);
      }
      CheckRadioButton(dlg, kContinuous, kVariable, kVariable);
      SendDlgItemMessage(dlg, kIntervalSpin, UDM_SETBUDDY, WPARAM(GetDlgItem(dlg, kInterval)), 0);
      // The interval is in hours and the variance in minutes: MakeRepeatAirOps multiplies them by
      // 3600 and 60. The ranges match the caps in RepeatValues.
      SendDlgItemMessage(dlg, kIntervalSpin, UDM_SETRANGE32, 0, 120);
      SendDlgItemMessage(dlg, kIntervalSpin, UDM_SETPOS32, 0, 24);
      SendDlgItemMessage(dlg, kVarianceSpin, UDM_SETBUDDY, WPARAM(GetDlgItem(dlg, kVariance)), 0);
      SendDlgItemMessage(dlg, kVarianceSpin, UDM_SETRANGE32, 0, 360);
      SendDlgItemMessage(dlg, kVarianceSpin, UDM_SETPOS32, 0, 120);
      SetDlgItemInt(dlg, kInterval, 24, FALSE);
      SetDlgItemInt(dlg, kVariance, 120, FALSE);
      EnableRepeatFields(dlg, true);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        // Disabled fields keep their text, but RepeatValues ignores it when continuous is checked.
        case kContinuous: EnableRepeatFields(dlg, false); return TRUE;
        case kVariable: EnableRepeatFields(dlg, true); return TRUE;
        case IDOK: {
          auto* p = reinterpret_cast<RepeatParams*>(GetWindowLongPtr(dlg, DWLP_USER));
          char interval[16] = {}, variance[16] = {};
          GetDlgItemText(dlg, kInterval, interval, sizeof interval);
          GetDlgItemText(dlg, kVariance, variance, sizeof variance);
          RepeatValues(IsDlgButtonChecked(dlg, kContinuous) == BST_CHECKED, interval, variance, &p->interval,
                       &p->variance);
          EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      break;
  }
  return FALSE;
}

// The repeat record's and the launch record's shared fields of an asset.
struct AssetFields {
  uint8_t carrier = 0;
  uint16_t plane = kNoAnnex;
  uint8_t role = 1;
};
// Gives launch and repeat records the same values for an asset. The role follows the asset's own
// loadout rather than the entry's; without a source, the carrier stays 0 and the plane kNoAnnex.
AssetFields FieldsOf(const StrikeAsset* a) {
  AssetFields f;
  if (a->source) {
    f.carrier = a->source->unit ? a->source->unit->Number : 0;
    f.plane = a->source->copy.Plane;
  }
  f.role = LoadoutRole(a->loadout);
  return f;
}

}  // namespace

// --- Strike assets ---------------------------------------------------------------------------

StrikeAsset* FindMatchingAsset(PlaneAlloc* entry, StrikeAsset** list) {
  // Both the entry and its loadout must match, so aircraft of one entry with two loadouts form two
  // assets.
  for (StrikeAsset* a = *list; a; a = a->next)
    if (a->source == entry && a->loadout == entry->copy.Loadout) return a;
  auto* a = new StrikeAsset;
  a->source = entry;
  a->loadout = entry->copy.Loadout;
  // A new asset goes to the front, which makes it row 0 of the strike list and moves the others
  // down by one.
  a->next = *list;
  *list = a;
  return a;
}

StrikeAsset* GetStrikeAsset(StrikeAsset* list, int row) {
  if (row < 0) return nullptr;
  for (StrikeAsset* a = list; a; a = a->next)
    if (row-- == 0) return a;
  return nullptr;
}

void FreeStrike(StrikeAsset* list) {
  while (list) {
    // The link is read before its node is deleted.
    StrikeAsset* next = list->next;
    delete list;
    list = next;
  }
}

std::vector<std::string> StrikeRows(const StrikeAsset* list) {
  std::vector<std::string> rows;
  for (const StrikeAsset* a = list; a; a = a->next) {
    char row[64];
    std::snprintf(row, sizeof row, "%2d\t%-10.10s\t%-10.10s", int(a->count), a->source ? a->source->copy.Name : "",
                  get_ac_mission(a->loadout));
    // Two digits, two tabs and two names of ten make 24 characters; the limit of 25 leaves room
    // for a count of three digits.
    rows.push_back(Cut(row, 25));
  }
  return rows;
}

// --- Ranges and points -------------------------------------------------------------------------

int32_t FindBaseAirRange(Group* group) {
  int32_t longest = 0;
  for (const Unit* u = group ? group->Units : nullptr; u; u = u->GroupNext) {
    // Only aircraft carried by ships or bases count; units that are themselves airborne are passed
    // over.
    if (IsAirUnit(u)) continue;
    for (const PlaneRec* p = u->Planes; p; p = p->Next) longest = std::max(longest, LoadoutRange(p->Plane, p->Loadout));
  }
  // The product is formed in 64 bits before it is narrowed. A longest range of 1000 gives a radius
  // of 3,105,000 map units.
  return int32_t(int64_t(longest) * kHalfNmDU);
}

bool PatrolPointAccepted(const Group* group, int32_t lat, int32_t lon, int32_t radius) {
  return AimPointInRange(group, lat, lon, radius);
}

bool PatrolPreset(SeavaneEvent* edited, const Group* group, int32_t radius, int32_t* lat, int32_t* lon) {
  LaunchRecord r;
  // A record whose target id starts with 0 is a patrol; one that names a group has no point to
  // offer.
  if (!FirstLaunchRecord(edited, &r) || r.target[0] != 0) return false;
  // The old point is tested against the present position and radius, as the group may have moved
  // since. The outputs are left alone on failure.
  if (!PatrolPointAccepted(group, r.lat, r.lon, radius)) return false;
  *lat = r.lat;
  *lon = r.lon;
  return true;
}

LaunchRanges FindLaunchRanges(const Group* active, const Group* target, int32_t fromLat, int32_t fromLon,
                              int32_t pointLat, int32_t pointLon) {
  LaunchRanges r;
  int32_t du = 0, bearing = 0;
  if (target) {
    FindRangeBearing(fromLat, fromLon, target->Lat, target->Lon, &du, &bearing);
    // A target on the active group's own side makes this a ferry, any other an attack.
    r.kind = active && target->Side == active->Side ? kLaunchFerry : kLaunchAttack;
  } else {
    FindRangeBearing(fromLat, fromLon, pointLat, pointLon, &du, &bearing);
    r.kind = kLaunchPatrol;
  }
  r.range = DU_NM(du);
  // A ferry flies one way, while attack and patrol must also come back: at 300 nm the need is 300
  // or 600.
  r.needed = r.kind == kLaunchFerry ? r.range : 2 * r.range;
  return r;
}

LaunchTexts MakeLaunchTexts(const Group* target, const LaunchRanges& r) {
  LaunchTexts t;
  const char* mission = !target ? "PATROL" : target->Side == FriendlySide ? "FERRY" : "ATTACK";
  char text[64];
  std::snprintf(text, sizeof text, " MISSION: %s ", mission);
  t.mission = text;
  // With nothing needed, both range texts stay empty and InitLaunch skips them.
  if (r.needed != 0) {
    std::snprintf(text, sizeof text, " TARGET RANGE: %4d nm ", int(r.range));
    t.range = text;
    std::snprintf(text, sizeof text, " FUEL RANGE NEEDED: %4d nm ", int(r.needed));
    t.fuel = text;
  }
  return t;
}

// --- Moves -------------------------------------------------------------------------------------

bool HaveRefuelResources(PlaneAlloc*, StrikeAsset* strike, int32_t range) {
  // Assets of role 2 pool their range times their count, and the others draw on that pool for what
  // they lack. At range 500, two of role 2 with 600 give 1200; six aircraft with 300 lack 200
  // each, also 1200, and pass, but a seventh fails.
  int64_t capacity = 0, shortfall = 0;
  for (const StrikeAsset* a = strike; a; a = a->next) {
    const uint16_t plane = a->source ? a->source->copy.Plane : kNoAnnex;
    const int64_t own = LoadoutRange(plane, a->loadout);
    if (LoadoutRole(a->loadout) == 2) capacity += own * a->count;
    else if (own < range) shortfall += (range - own) * a->count;
  }
  return shortfall <= capacity;
}

bool RunwayTooShort(const PlaneAlloc* entry, int kind, int16_t runway) {
  // Other kinds do not land at the chosen base. An aircraft without a record is not held back.
  if (kind != kLaunchFerry || !entry) return false;
  const uint8_t* ac = PlaneRecord(entry->copy.Plane);
  return ac && runway < ac[46];
}

MoveRefusal MoveIntoStrike(PlaneAlloc* entry, int n, StrikeAsset** strike, PlaneAlloc* planes,
                           const LaunchRanges& ranges) {
  if (!entry || n <= 0) return MoveRefusal::None;
  // A request for more than the entry holds is cut to what is there.
  n = std::min(n, int(entry->copy.Count));
  int64_t loadRange = LoadoutRange(entry->copy.Plane, entry->copy.Loadout);
  // The aircraft are moved first and judged afterwards, so that HaveRefuelResources already counts
  // them in the strike.
  StrikeAsset* asset = FindMatchingAsset(entry, strike);
  asset->count = uint8_t(std::min(asset->count + n, 255));
  entry->copy.Count = uint8_t(entry->copy.Count - n);
  asset->loadout = entry->copy.Loadout;
  // Role 2 is credited with twice its range: 500 is enough for a need of 1000, without the
  // refuelling checks below.
  if (LoadoutRole(entry->copy.Loadout) == 2) loadRange *= 2;
  if (loadRange >= ranges.needed) return MoveRefusal::None;
  const uint8_t* ac = PlaneRecord(entry->copy.Plane);
  const bool canRefuel = ac && (annex_u16(ac, 36) & 0x1000);
  MoveRefusal refusal = MoveRefusal::None;
  if (!canRefuel) refusal = MoveRefusal::NoInflightRefueling;
  else if (!HaveRefuelResources(planes, *strike, ranges.range)) refusal = MoveRefusal::NotEnoughFuel;
  // Undoes the move. An asset that this call created is back at 0 and is removed, so a refusal
  // leaves no empty row in the strike.
  if (refusal != MoveRefusal::None) {
    asset->count = uint8_t(asset->count - n);
    entry->copy.Count = uint8_t(entry->copy.Count + n);
    if (asset->count == 0) RemoveAsset(asset, strike);
  }
  return refusal;
}

void MoveOutOfStrike(StrikeAsset* asset, int n, StrikeAsset** strike) {
  if (!asset || n <= 0) return;
  n = std::min(n, int(asset->count));
  // The aircraft go back to the entry they came from, and an asset left with none is deleted, so
  // callers must drop their pointer.
  asset->count = uint8_t(asset->count - n);
  if (asset->source) asset->source->copy.Count = uint8_t(std::min(asset->source->copy.Count + n, 255));
  if (asset->count == 0) RemoveAsset(asset, strike);
}

std::string RefusalText(MoveRefusal refusal, uint16_t plane) {
  // The runway has its own message in MoveIn, so it gets no text here.
  if (refusal == MoveRefusal::None || refusal == MoveRefusal::RunwayTooShort) return "";
  const uint8_t* ac = PlaneRecord(plane);
  std::string text = ac && ac[47] == 'H' ? "Sir, these helos do not have the range to reach the target.  "
                                         : "Sir, these planes do not have the range to reach the target.  ";
  if (refusal == MoveRefusal::NoInflightRefueling) text += "They are not capable of inflight refueling.";
  return text;
}

// --- Payloads ------------------------------------------------------------------------------------

uint8_t* MakeLaunchList(const StrikeAsset* strike, const Group* target, int32_t lat, int32_t lon) {
  std::vector<LaunchRecord> records;
  // The record count is passed as one byte, so no more than 255 assets are taken.
  for (const StrikeAsset* a = strike; a && records.size() < 255; a = a->next) {
    const AssetFields f = FieldsOf(a);
    LaunchRecord r;
    if (target) {
      // The id is copied as four bytes without a terminator; ProposeDestination adds one when it
      // reads the id back.
      std::memcpy(r.target, target->Id, 4);
    } else {
      r.lat = lat;
      r.lon = lon;
    }
    r.carrier = f.carrier;
    r.plane = f.plane;
    r.role = f.role;
    r.count = a->count;
    records.push_back(r);
  }
  // Null tells LaunchPlanes that there is nothing to order.
  if (records.empty()) return nullptr;
  return NewLaunchList(records.data(), uint8_t(records.size()));
}

StrikeAsset* CreateStrikeFromEvent(SeavaneEvent* event, PlaneAlloc* planes, int32_t needed, bool* shortOfRange) {
  StrikeAsset* strike = nullptr;
  bool fellShort = false;
  const EventData d = event ? SeavaneEventData(event) : EventData{};
  const uint32_t n = LaunchRecordCount(d);
  for (uint32_t i = 0; i < n; ++i) {
    LaunchRecord r;
    if (!ReadLaunchRecord(d, i, &r)) break;
    for (PlaneAlloc* e = planes; e; e = e->next) {
      // One entry must cover a whole record: same plane, same role and enough aircraft left. A
      // record is not split over several entries.
      if (ResidentPlaneId(e->copy.Plane) != ResidentPlaneId(r.plane) || LoadoutRole(e->copy.Loadout) != r.role ||
          e->copy.Count < r.count)
        continue;
      if (LoadoutRange(e->copy.Plane, e->copy.Loadout) < needed) {
        fellShort = true;
        continue;
      }
      StrikeAsset* a = FindMatchingAsset(e, &strike);
      a->count = uint8_t(std::min(a->count + r.count, 255));
      // The aircraft leave the entry at once, so later records see only the rest: an entry of 10
      // serves records of 4 and 6, and then no more.
      e->copy.Count = uint8_t(e->copy.Count - r.count);
      a->loadout = e->copy.Loadout;
      break;
    }
  }
  if (shortOfRange) *shortOfRange = fellShort;
  return strike;
}

SeavaneEvent* LaunchPlanes(StrikeAsset* strike, Group* target, SeavaneEvent* edited) {
  uint8_t* list = MakeLaunchList(strike, target, DialMouseLat, DialMouseLon);
  if (!list) return nullptr;
  // An edited event keeps its place and only gets new records; otherwise a new one is posted with
  // a countdown of 1.
  if (edited) {
    set_SeavaneEvent_data(edited, list);
    return edited;
  }
  return PostSeavaneEvent(ActGroupPtr, int8_t(kWholeGroup), kEvLaunchAir, list, kEventCountdown, 1);
}

uint16_t ContinuousInterval(uint16_t plane, uint16_t loadout) {
  const uint8_t* ac = PlaneRecord(plane);
  // A missing record or a speed of 0 falls back to 300, which also keeps the division below from
  // dividing by zero.
  const int32_t speed = ac && annex_u16(ac, 14) ? annex_u16(ac, 14) : 300;
  // Range over speed in whole hours, at least 1: 1500 at 450 gives 3, and 200 at 300 gives 0,
  // raised to 1. The upper bound stays clear of kContinuousMark.
  return uint16_t(std::clamp<int32_t>(LoadoutRange(plane, loadout) / speed, 1, 0xFFFE));
}

SeavaneEvent* MakeRepeatAirOps(StrikeAsset* strike, Group* target, uint16_t interval, uint16_t variance) {
  uint32_t count = 0;
  // The count is stored in one byte, and the same limit sizes the payload and ends the write loop.
  for (const StrikeAsset* a = strike; a && count < 255; a = a->next) ++count;
  if (count == 0) return nullptr;
  const EventData d = NewPayload(1 + count * kRepeatRecordSize);
  if (!d.data) return nullptr;
  put_u8(d, 0, uint8_t(count));
  uint16_t firstInterval = 0, firstVariance = 0;
  uint32_t i = 0;
  for (const StrikeAsset* a = strike; a && i < count; a = a->next, ++i) {
    const AssetFields f = FieldsOf(a);
    uint16_t hours = interval, minutes = variance;
    // In a continuous repeat each asset gets an interval from its own range and speed, with no
    // variance.
    if (interval == kContinuousMark) {
      hours = ContinuousInterval(f.plane, a->loadout);
      minutes = 0;
    }
    // Records follow the count byte back to back, each with its fields at the fixed offsets
    // written below.
    const uint32_t o = 1 + i * kRepeatRecordSize;
    if (target) {
      std::memcpy(d.data + o, target->Id, 4);
    } else {
      put_u32(d, o + 4, uint32_t(DialMouseLat));
      put_u32(d, o + 8, uint32_t(DialMouseLon));
    }
    put_u16(d, o + 12, hours);
    put_u16(d, o + 14, minutes);
    put_u16(d, o + 16, f.plane);
    put_u8(d, o + 18, f.role);
    put_u8(d, o + 19, a->count);
    put_u8(d, o + 20, f.carrier);
    if (i == 0) {
      firstInterval = hours;
      firstVariance = minutes;
    }
  }
  // The first record's cadence serves the whole list, as the repeat event reads it.
  const int32_t spread = int32_t{short_rand(int16_t(firstVariance))} * 60;
  // The delay is in seconds, and the spread is added or taken away at random. For 24 hours and a
  // draw of 50 minutes it is 86400 plus or minus 3000, so 89400 or 83400.
  int32_t delay = int32_t{firstInterval} * 3600;
  delay += AbsL(Random()) % 2 == 0 ? spread : -spread;
  // The floor of 1 matters when the spread exceeds the interval: 1 hour less 90 minutes would be
  // -1800. Without it, the cast to unsigned would make that a huge delay.
  return PostSeavaneEvent(ActGroupPtr, int8_t(kWholeGroup), kEvRepeatAir, d.data, kEventCountdown,
                          uint32_t(std::max(delay, 1)));
}

// --- Dialog values -------------------------------------------------------------------------------

void RepeatValues(bool continuous, const char* intervalText, const char* varianceText, uint16_t* interval,
                  uint16_t* variance) {
  // Continuous ignores both texts. Otherwise each is read by NumberOf and capped, so an interval
  // of "500" becomes 120.
  if (continuous) {
    *interval = *variance = kContinuousMark;
    return;
  }
  *interval = std::min<uint16_t>(NumberOf(intervalText), 120);
  *variance = std::min<uint16_t>(NumberOf(varianceText), 360);
}

DestinationProposal ProposeDestination(SeavaneEvent* edited, const Group* active) {
  DestinationProposal p;
  LaunchRecord r;
  if (!FirstLaunchRecord(edited, &r)) return p;
  if (r.target[0] == 0) {
    p.radio = kRadioPatrol;
    return p;
  }
  // IdtoGroupPtr is given a terminated copy, as the record's four id bytes have no NUL.
  char id[5] = {r.target[0], r.target[1], r.target[2], r.target[3], 0};
  Group* g = IdtoGroupPtr(id);
  if (!g) return p;  // the target is gone: Attack, with nothing preselected
  p.remembered = g;
  p.radio = active && g->Side == active->Side ? kRadioFerry : kRadioAttack;
  return p;
}

// --- Dialogs -------------------------------------------------------------------------------------

int16_t HandleDialog44(SeavaneEvent** edited) {
  // The result is 0 when the player backs out or no order is possible, the target type for an
  // attack, 1 for a ferry, and for a patrol whether a point was accepted.
  Group* active = ActGroupPtr;
  if (!active) return 0;
  SeavaneEvent* event = edited ? *edited : nullptr;
  const DestinationProposal proposal = ProposeDestination(event, active);
  const INT_PTR choice = DialogBoxParam(hInst, MAKEINTRESOURCE(145), hwndFullScreen, DestinationDlg, proposal.radio);
  if (choice <= 0) return 0;
  // The old target is offered again only if the player keeps the same kind of order; the group
  // picker then looks for it when choosing its first row.
  GlobalGroupPtr = choice == proposal.radio ? proposal.remembered : nullptr;
  switch (choice) {
    case kRadioAttack: {
      // 1 minus the side is the opposing side, as sides are 0 and 1 here.
      TarGroupPtr = GroupDialogScroll(uint8_t(1 - active->Side), nullptr, 0);
      if (!TarGroupPtr) return 0;
      const int16_t type = GetTargetType(active, TarGroupPtr);
      return type == -1 ? 0 : type;
    }
    case kRadioFerry:
      // The active group is passed as the one that must land, with the runway test on, so the
      // picker lists only own groups that can take it.
      TarGroupPtr = GroupDialogScroll(active->Side, active, 1);
      if (!TarGroupPtr) return 0;
      base_runway = FindGroupLongestRunway(TarGroupPtr, nullptr, nullptr);
      return 1;
    default:
      // A null target is what marks a patrol for the launch dialog and the record builders.
      TarGroupPtr = nullptr;
      return SelectPatrolLocation(event);
  }
}

int16_t HandleLaunch(int16_t type, SeavaneEvent** edited) {
  if (GetPlaneNumber(ActGroupPtr, 1) == 0) return 0;
  cLaunchType = type;
  // Starts from an empty state before the edited event is noted, since the reset would wipe it.
  g_launch = LaunchState{};
  g_launch.edit_event = edited;
  return int16_t(DialogBoxParam(hInst, MAKEINTRESOURCE(157), hwndFullScreen, LaunchDlg, 0));
}

int16_t SelectPatrolLocation(SeavaneEvent* edited) {
  if (!ActGroupPtr) return 0;
  // The map's drawing hook is borrowed for the radius circle and must be given back on the way
  // out.
  void (*keptProc)(HDC) = DisplayProc;
  DisplayProc = DrawPatrolCircle;
  BeginSelectMode();
  InPatrolSelect = 1;
  const PatrolState outer = g_patrol;
  g_patrol = PatrolState{};
  g_patrol.edited = edited;
  if (CreateSelectModeDialog(144, PatrolDlg, 0)) RunSelectModeLoop();
  // Read before the outer state is restored, which would overwrite it. It is 0 if the dialog never
  // opened.
  const int16_t accepted = g_patrol.result;
  g_patrol = outer;
  SelectPatrolPoint = 0;
  EndSelectMode();
  InPatrolSelect = 0;
  // Put back before the final redraw, so the circle is not drawn again.
  DisplayProc = keptProc;
  DialMouseFlag = 0;
  DisplayOp(nullptr, 0);
  return accepted;
}

int HandleDialog49(HWND owner, uint16_t* interval, uint16_t* variance) {
  RepeatParams p;
  const INT_PTR r = DialogBoxParam(hInst, MAKEINTRESOURCE(146), owner ? owner : hwndFullScreen, RepeatDlg, LPARAM(&p));
  // Cancel and a failed dialog both zero the outputs, so the caller never reads stale values.
  if (r != 1) {
    *interval = *variance = 0;
    return 0;
  }
  *interval = p.interval;
  *variance = p.variance;
  return 1;
}
