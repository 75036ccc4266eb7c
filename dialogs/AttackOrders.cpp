/*
 * Turns the player's choice of a target into an attack: the types of the two groups decide between
 * an immediate air attack, a refusal, or a code naming the kind of attack. The attack dialogs
 * first ask CheckGroupWeapons what is in range, set their radios from its answer in WR, then plan
 * with AttackDoctrine and open the Weapons Allocation. A bearing-only attack instead takes a point
 * clicked on the map and allocates weapons against a temporary group placed there. ActGroupPtr and
 * TarGroupPtr carry the two sides through all of this, so they must be set before a dialog runs.
 */
#include "dialogs/AttackOrders.h"

#include <cstdio>
#include <cstring>

#include "combat/AttackPlanning.h"
#include "combat/WeaponDelivery.h"
#include "combat/WeaponMounts.h"
#include "combat/WeaponReach.h"
#include "dialogs/GroupPicker.h"
#include "dialogs/SelectMode.h"
#include "dialogs/WeaponsAllocation.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapSymbols.h"
#include "shell/MapWindows.h"
#include "sim/EventQueue.h"
#include "sim/PathEditorState.h"
#include "sim/Seam.h"
#include "sim/StaffMessages.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

// Set to 1 when the aim point dialog opens and cleared by TrueBOAttack after it has closed.
uint8_t DialMouseFlag = 0;
// Position of the last click in the aim point dialog, stored even when it is out of range.
int32_t DialMouseLat = 0, DialMouseLon = 0;

namespace {

// Includes the four base letters, so code that must tell bases from ships has to test IsBase as
// well.
bool IsSurfaceOrBase(char t) { return t == 'C' || t == 'S' || t == 'a' || t == 'b' || t == 'c' || t == 'p'; }
bool IsBase(char t) { return t == 'a' || t == 'b' || t == 'c' || t == 'p'; }
bool IsAir(char t) { return t == 'A' || t == 'H'; }

constexpr const char* kSurfaceToAir = "Sir, surface-to-air attacks are handled automatically.";

// Returns the same code as when no target was picked, after the staff message has told the player
// why.
int16_t Refuse() {
  Staff(FriendlySide, 1, 0, kSurfaceToAir, nullptr);
  CleanUpAfterStaff();
  return kAttackCodeNone;
}

// "Group %s vs. %s" of the template, with the two group ids.
void SetVersusText(HWND dlg, int id) {
  // The control's own text is the format, and the result replaces it, so this can run once per
  // dialog, from WM_INITDIALOG.
  char format[64] = {};
  GetDlgItemText(dlg, id, format, sizeof format);
  char text[96];
  std::snprintf(text, sizeof text, format, ActGroupPtr ? ActGroupPtr->Id : "", TarGroupPtr ? TarGroupPtr->Id : "");
  SetDlgItemText(dlg, id, text);
}

// Plans in the mode and opens the Weapons Allocation over the dialog with that plan.
void PlanAndAllocate(HWND owner, int8_t mode, bool withPlan = true) {
  // With withPlan false the allocation opens with a null plan, and the doctrine is not consulted.
  uint8_t* plan = withPlan ? AttackDoctrine(ActGroupPtr, TarGroupPtr, mode) : nullptr;
  WeaponAllocation(owner, ActGroupPtr, TarGroupPtr, plan, mode);
}

// Leaves its answer in the shared WR, from which the caller reads the range flags for its radios.
// Another request in between would overwrite them.
bool RequestWeapons(int8_t kind) {
  WR.Attacker = ActGroupPtr;
  WR.Target = TarGroupPtr;
  WR.Kind = kind;
  return CheckGroupWeapons() != 0;
}

void ApplyTwoRadios(HWND dlg, const TwoRadios& r) {
  EnableWindow(GetDlgItem(dlg, 6), r.enabled6);
  EnableWindow(GetDlgItem(dlg, 7), r.enabled7);
  CheckRadioButton(dlg, 6, 7, r.checked);
}

// --- Target type (134) ---

struct TargetTypeParams {
  TargetKinds kinds;
  char seen;
};

INT_PTR TargetTypeDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  static TargetTypeParams* p = nullptr;
  switch (msg) {
    case WM_INITDIALOG:
      p = reinterpret_cast<TargetTypeParams*>(lParam);
      CenterDialog(dlg);
      EnableWindow(GetDlgItem(dlg, 1160), p->kinds.surface);
      EnableWindow(GetDlgItem(dlg, 1161), p->kinds.submarine);
      EnableWindow(GetDlgItem(dlg, 1162), p->kinds.air);
      // Checks the first kind present in the order surface, submarine, air, so a disabled radio is
      // not preselected as long as one kind was found.
      CheckRadioButton(dlg, 1160, 1162, p->kinds.surface ? 1160 : p->kinds.submarine ? 1161 : 1162);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        int radio = 1162;
        for (int id : {1160, 1161})
          if (IsDlgButtonChecked(dlg, id) == BST_CHECKED) radio = id;
        EndDialog(dlg, TargetTypeOfChoice(radio, p->seen));
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        // Cannot be confused with a choice, since OK returns a type letter, which is positive.
        // ClassifyChosenType turns -1 into no attack.
        EndDialog(dlg, -1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// --- Attack kinds (142, 143, 131) ---

// The two submarine attack dialogs: a caption and a first radio text set at run time (or the
// template's), the radio states, and the allocation mode of each radio.
struct TwoRadioParams {
  TwoRadios radios;
  const char* caption = nullptr;
  const char* radio6 = nullptr;
  int8_t mode6 = 0, mode7 = 0;
};

INT_PTR TwoRadioAttackDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  static TwoRadioParams* p = nullptr;
  switch (msg) {
    case WM_INITDIALOG:
      p = reinterpret_cast<TwoRadioParams*>(lParam);
      CenterDialog(dlg);
      SetVersusText(dlg, 3);
      if (p->caption) SetWindowText(dlg, p->caption);
      if (p->radio6) SetDlgItemText(dlg, 6, p->radio6);
      ApplyTwoRadios(dlg, p->radios);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // The allocation runs before EndDialog because this dialog is its owner window.
        PlanAndAllocate(dlg, IsDlgButtonChecked(dlg, 7) == BST_CHECKED ? p->mode7 : p->mode6);
        // The same -1 that HandleDialog25 and HandleDialog28 return when nothing is in range, so
        // among these results only Cancel, 33, stands apart.
        EndDialog(dlg, -1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, 33);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

void EnableFuse(HWND dlg, bool enable) {
  EnableWindow(GetDlgItem(dlg, 1147), enable);
  EnableWindow(GetDlgItem(dlg, 1148), enable);
}

INT_PTR ShipVsShipDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      CenterDialog(dlg);
      // Relies on WR still holding the answer to the request HandleDialog29 made just before
      // opening the dialog.
      const ShipVsShipRadios r = ShipVsShipStart(WR.MissileInRange, WR.InRangeClass);
      EnableWindow(GetDlgItem(dlg, 1145), r.missilesEnabled);
      EnableWindow(GetDlgItem(dlg, 1146), r.gunsEnabled);
      EnableFuse(dlg, r.fuseEnabled);
      // Zero means no fuse is preselected.
      if (r.fuse) CheckRadioButton(dlg, 1147, 1148, r.fuse);
      SetVersusText(dlg, 1144);
      CheckRadioButton(dlg, 1145, 1146, r.weapon);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case 1145: EnableFuse(dlg, false); return TRUE;
        // The fuse radios matter for gunfire alone, so they follow the weapon radio; a fuse
        // checked earlier stays checked while disabled.
        case 1146: EnableFuse(dlg, true); return TRUE;
        case IDOK: {
          const bool guns = IsDlgButtonChecked(dlg, 1146) == BST_CHECKED;
          const int8_t mode = ShipVsShipMode(guns, IsDlgButtonChecked(dlg, 1148) == BST_CHECKED);
          // Missiles are planned only against a group whose units are known exactly.
          PlanAndAllocate(dlg, mode, guns || (TarGroupPtr && (TarGroupPtr->Known & 2)));
          EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      break;
  }
  return FALSE;
}

// --- Bearing-only aim point (162) ---

struct AimState {
  int32_t* lat = nullptr;
  int32_t* lon = nullptr;
  uint8_t fReturn = 0;
  int32_t MissileRange = 0;  // distance units
  int32_t range = 0;
};
// Global because the map drawing callback receives nothing but a device context, yet must know the
// range to draw.
AimState g_aim;

void AimAt(HWND dlg, int x, int y) {
  int32_t mx = 0, my = 0;
  OpScrnToMap(int16_t(x), int16_t(y), &mx, &my);
  MapToLat(mx, my, &DialMouseLon, &DialMouseLat);
  // The caller's position changes on each click, even one out of range, so it counts only when
  // TrueBOAttack returns 1.
  if (g_aim.lat) *g_aim.lat = DialMouseLat;
  if (g_aim.lon) *g_aim.lon = DialMouseLon;
  // The redraw comes before the cross hairs so that they are drawn onto the fresh map.
  DisplayOp(nullptr, 0);
  const bool inRange = AimPointInRange(ActGroupPtr, DialMouseLat, DialMouseLon, g_aim.range);
  if (inRange) {
    int32_t px = 0, py = 0;
    // Goes back from the stored position to the screen, so the cross hairs mark the point that
    // will be used, not the raw click.
    LatToMap(DialMouseLon, DialMouseLat, &px, &py);
    MapToOpScrn(px, py, &crossX, &crossY);
    DrawCrossHairs();
  }
  // A later click out of range disables OK again, so a point can be accepted only while the last
  // click is in range.
  EnableWindow(GetDlgItem(dlg, IDOK), inRange);
}

INT_PTR AimPointDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g_aim.fReturn = 0;
      BottomRightDialog(dlg);
      // Without an active group the range is 0 and no click can enable OK.
      g_aim.MissileRange = g_aim.range = ActGroupPtr ? NM_DU(ActGroupPtr->SurfWpnRange) : 0;
      EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
      DialMouseFlag = 1;
      DisplayOp(nullptr, 0);
      return TRUE;
    case WM_LBUTTONDOWN:
      AimAt(dlg, GET_X_LPARAM(lParam) - xGroupOffset, GET_Y_LPARAM(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        if (LOWORD(wParam) == IDOK) g_aim.fReturn = 1;
        // This dialog was made by CreateSelectModeDialog and has its own message loop, so it is
        // not ended with EndDialog like the modal ones; fReturn carries the result instead.
        CloseSelectModeDialog(dlg);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

// --- Classification ---

AttackClass ClassifyAttack(char attacker, char target) {
  // Tested first, so aircraft attack whatever the target type is. For the rest the pair decides:
  // 'S' against 'U' gives the ASW code, 'S' against 'a' asks for the target type, 'U' against 'a'
  // gives the surface code, and 'U' against 'A' is refused.
  if (IsAir(attacker)) return {AttackChoice::AirAttack, 0};
  if (IsSurfaceOrBase(attacker)) {
    if (IsAir(target) || target == 'M') return {AttackChoice::Refuse, 0};
    if (target == 'U') return {AttackChoice::Code, kAttackCodeAsw};
    if (IsSurfaceOrBase(target)) return {AttackChoice::AskTargetType, 0};
    return {AttackChoice::Code, kAttackCodeNone};
  }
  if (attacker == 'U') {
    if (target == 'S' || target == 'U' || target == 'C') return {AttackChoice::Code, kAttackCodeSubmarine};
    if (IsBase(target)) return {AttackChoice::Code, kAttackCodeSurface};
    return {AttackChoice::Refuse, 0};
  }
  return {AttackChoice::Code, kAttackCodeNone};
}

// Settles the AskTargetType case and returns just a code or a refusal, so SelectTarget needs no
// further question. Any letter not tested here counts as a surface target.
AttackClass ClassifyChosenType(int16_t chosen) {
  if (chosen == 'U') return {AttackChoice::Code, kAttackCodeAsw};
  if (chosen == 'A' || chosen == 'H') return {AttackChoice::Refuse, 0};
  if (chosen == -1) return {AttackChoice::Code, kAttackCodeNone};
  return {AttackChoice::Code, kAttackCodeSurface};
}

TargetKinds DetectedKinds(const Group* target) {
  TargetKinds k;
  for (const Unit* u = target ? target->Units : nullptr; u; u = u->GroupNext) {
    // Units without contact are left out unless everything is shown, so the dialog does not reveal
    // kinds the player has not detected.
    if (u->Contact == 0 && !ShowAllFlag) continue;
    if (IsSurfaceOrBase(u->Type)) k.surface = true;
    else if (u->Type == 'U') k.submarine = true;
    else if (IsAir(u->Type)) k.air = true;
  }
  return k;
}

int16_t TargetTypeOfChoice(int radio, char seen) {
  // The radio covers ships and bases alike, so the letter already seen is kept if it is a base or
  // 'C'. A group seen as 'U' yields 'S' here.
  if (radio == 1160) return (IsBase(seen) || seen == 'C') ? seen : 'S';
  if (radio == 1161) return 'U';
  return seen == 'H' ? 'H' : 'A';
}

TwoRadios SubAttackRadios(uint8_t inRange, uint8_t inRangeClass) {
  TwoRadios r;
  // A missile in range without a weapon class leaves radio 6 alone; no missile leaves radio 7
  // alone and checks it. With both in range neither radio is disabled.
  if (inRange) {
    if (inRangeClass == 0) r.enabled7 = false;
  } else {
    r.enabled6 = false;
    r.checked = 7;
  }
  return r;
}

TwoRadios ShipVsSubRadios(uint8_t inRange, uint8_t inRangeClass) {
  TwoRadios r;
  // Testing the class first differs from SubAttackRadios only when both inputs are 0, a case in
  // which CheckGroupWeapons returns 0 and no dialog opens.
  if (inRangeClass == 0) {
    r.enabled7 = false;
  } else if (!inRange) {
    r.enabled6 = false;
    r.checked = 7;
  }
  return r;
}

ShipVsShipRadios ShipVsShipStart(uint8_t inRange, uint8_t inRangeClass) {
  ShipVsShipRadios r;
  if (inRange) {
    // With missiles and guns both in range the fuse is checked but disabled, ready for when the
    // player switches to guns.
    if (inRangeClass) r.fuse = 1147;
    else r.gunsEnabled = false;
    r.fuseEnabled = false;
  } else {
    r.weapon = 1146;
    r.missilesEnabled = false;
    r.fuse = 1147;
  }
  return r;
}

int8_t ShipVsShipMode(bool guns, bool airburst) {
  if (!guns) return kAttackAntiShip;
  return airburst ? kAttackGunAirburst : kAttackGunImpact;
}

bool AimPointInRange(const Group* group, int32_t lat, int32_t lon, int32_t rangeDU) {
  if (!group) return false;
  int32_t du = 0, bearing = 0;
  FindRangeBearing(group->Lat, group->Lon, lat, lon, &du, &bearing);
  // The limit itself is excluded: a point exactly at the range is refused. Both values are in
  // distance units, not nm.
  return du < rangeDU;
}

// --- Target choice ---

int16_t GetTargetType(Group* attacker, Group* target) {
  if (!target) return -1;
  const char seen = ShowAllFlag ? target->Type : get_group_type(target, 1);
  // Enemy attackers, and calls without an attacker, get the seen type and no question.
  if (!attacker || attacker->Side == EnemySide) return seen;
  TargetTypeParams p{DetectedKinds(target), seen};
  // Asks only if at least two kinds were detected; with one or none the seen type is the answer.
  if (p.kinds.Count() < 2) return seen;
  return int16_t(DialogBoxParam(hInst, MAKEINTRESOURCE(134), hwndFullScreen, TargetTypeDlg, LPARAM(&p)));
}

int16_t SelectTarget(SeavaneEvent* edited) {
  GlobalGroupPtr = nullptr;
  if (edited) {
    const EventData d = SeavaneEventData(edited);
    // The event data begins with a group id, so anything shorter than 4 bytes is ignored and
    // GlobalGroupPtr stays null.
    if (d.len >= 4) GlobalGroupPtr = IdtoGroupPtr(reinterpret_cast<const char*>(d.data));
  }
  Group* attacker = ActGroupPtr;
  if (!attacker) return kAttackCodeNone;
  uint8_t filter = EnemySide;
  // Missiles are offered as targets to type 'A' only, not to 'H'.
  if (attacker->Type == 'A') filter |= kPickMissiles;
  TarGroupPtr = GroupDialogScroll(filter, nullptr, 0);
  if (!TarGroupPtr) return kAttackCodeNone;
  AttackClass c = ClassifyAttack(attacker->Type, TarGroupPtr->Type);
  // After this the choice is AirAttack, Refuse or Code, so the default branch below returns a real
  // code.
  if (c.choice == AttackChoice::AskTargetType) c = ClassifyChosenType(GetTargetType(attacker, TarGroupPtr));
  switch (c.choice) {
    case AttackChoice::AirAttack:
      // In the path editor the order is returned as a code, and AirAttacker is not called.
      if (InPathEditor) return kAttackCodeAirInEditor;
      // Against a missile the order counts as automatic, so no questions are asked. AirAttacker
      // does all the work, which is why no code is left to return.
      AirAttacker(attacker, TarGroupPtr, TarGroupPtr->Type == 'M' ? 1 : 0);
      return kAttackCodeNone;
    case AttackChoice::Refuse: return Refuse();
    default: return c.code;
  }
}

int16_t HandleDialog25() {
  const int16_t type = GetTargetType(ActGroupPtr, TarGroupPtr);
  if (type == -1) return -1;
  // The chosen type sets the weapon request, the caption and what radio 6 stands for: stand-off
  // ASW against 'U', anti-ship missiles otherwise. Radio 7 is the torpedo in both cases.
  const bool againstSub = type == 'U';
  if (!RequestWeapons(againstSub ? kReachAsw : kReachAsuwMissiles)) return -1;
  TwoRadioParams p;
  p.radios = SubAttackRadios(WR.MissileInRange, WR.InRangeClass);
  p.caption = againstSub ? "Sub .vs. Sub Attack " : "Sub .vs. Ship Attack";
  // Null keeps the text of the template.
  p.radio6 = againstSub ? nullptr : "Missile Attack ";
  p.mode6 = againstSub ? kAttackStandOffAsw : kAttackAntiShip;
  p.mode7 = kAttackTorpedo;
  return int16_t(DialogBoxParam(hInst, MAKEINTRESOURCE(142), hwndFullScreen, TwoRadioAttackDlg, LPARAM(&p)));
}

int16_t HandleDialog28() {
  if (!RequestWeapons(kReachAswAir)) return -1;
  TwoRadioParams p;
  p.radios = ShipVsSubRadios(WR.MissileInRange, WR.InRangeClass);
  p.mode6 = kAttackStandOffAsw;
  p.mode7 = kAttackAsw;
  return int16_t(DialogBoxParam(hInst, MAKEINTRESOURCE(143), hwndFullScreen, TwoRadioAttackDlg, LPARAM(&p)));
}

int16_t HandleDialog29() {
  if (!RequestWeapons(kReachAsuwGuns)) return -1;
  return int16_t(DialogBoxParam(hInst, MAKEINTRESOURCE(131), hwndFullScreen, ShipVsShipDlg, 0));
}

// --- Bearing-only attack ---

void DrawBOActivationLocation(HDC dc) {
  if (ActGroupPtr) DrawOpOval(dc, ActGroupPtr, g_aim.MissileRange, rgbColorMap[14], 0);
}

int16_t TrueBOAttack(int32_t* lat, int32_t* lon) {
  if (!ActGroupPtr) return 0;
  GetBestWeaponRanges(ActGroupPtr);
  void (*keptProc)(HDC) = DisplayProc;
  DisplayProc = DrawBOActivationLocation;
  BeginSelectMode();
  InBOAttack = 1;
  // The state is saved and put back, so a call made while another aim is open does not lose the
  // outer one.
  const AimState outer = g_aim;
  g_aim = AimState{};
  g_aim.lat = lat;
  g_aim.lon = lon;
  // If the dialog cannot be created the loop is skipped, fReturn stays 0 and the cleanup below
  // still runs.
  if (CreateSelectModeDialog(162, AimPointDlg, 0)) RunSelectModeLoop();
  // Must be read before the outer state is restored over it.
  const int16_t accepted = g_aim.fReturn;
  g_aim = outer;
  InBOAttack = 0;
  EndSelectMode();
  DisplayProc = keptProc;
  DialMouseFlag = 0;
  DisplayOp(nullptr, 0);
  return accepted;
}

void DoBO_Attack() {
  int32_t lat = 0, lon = 0;
  if (!TrueBOAttack(&lat, &lon)) return;
  Group* group = nullptr;
  Unit* unit = nullptr;
  create_temp_BO_victim(&group, &unit);
  // Group and unit both get the aim point, so weapons allocated against either see the same
  // position.
  unit->Lat = group->Lat = lat;
  unit->Lon = group->Lon = lon;
  const Unit* first = ActGroupPtr ? ActGroupPtr->Units : nullptr;
  // The first unit stands for the whole group; without a group or units the mode is anti-ship.
  const int8_t mode = first && IsAir(first->Type) ? kAttackStrike : kAttackAntiShip;
  WeaponAllocation(hwndFullScreen, ActGroupPtr, group, nullptr, mode);
  // The temporary target is freed as soon as the allocation returns, so nothing may keep a pointer
  // to it beyond that call.
  DisposPtr(unit);
  DisposPtr(group);
}
