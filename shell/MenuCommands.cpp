/*
 * Turns the command ids of the main frame's menu and button bar into game actions, and keeps both
 * in step with the selection. FullScreen_OnCommand receives an id and hands the ones that order a
 * group about to MenuOrders, which can also rewrite an existing event passed as edited. The
 * dialogs and handlers work together through the shared pointers ActGroupPtr (who acts) and
 * TarGroupPtr (against or with whom), so a target has to be set before the handler that uses it is
 * called. FixTheMenu derives what is enabled from ActiveWindow, ActGroupPtr and ActUnitPtr, and
 * has to run again when one of them changes.
 */
#include "shell/MenuCommands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/TimeCompressionDialog.h"
#include "dialogs/AttackOrders.h"
#include "dialogs/FormationEditor.h"
#include "dialogs/GameStatusDialog.h"
#include "dialogs/OrderOfBattle.h"
#include "dialogs/StatusReports.h"
#include "dialogs/GroupPicker.h"
#include "dialogs/LaunchAircraft.h"
#include "dialogs/ReadyAircraft.h"
#include "dialogs/SplitJoinDialog.h"
#include "dialogs/PathEditor.h"
#include "dialogs/RangeBearingDialog.h"
#include "dialogs/SpeedOrders.h"
#include "dialogs/StaffNoteDialog.h"
#include "dialogs/SensorOrders.h"
#include "dialogs/UnitDisplays.h"
#include "dialogs/SettingsDialogs.h"
#include "platform/WinHelp.h"
#include "sim/AirRefuelling.h"
#include "shell/MapDrawing.h"
#include "shell/Help.h"
#include "shell/MapWindows.h"
#include "shell/MessageText.h"
#include "shell/MainWindows.h"
#include "shell/GameSetup.h"
#include "shell/SelectionScreens.h"
#include "shell/SavedGameFiles.h"
#include "shell/Sound.h"
#include "shell/DialogHelpers.h"
#include "sim/SimulationUpdate.h"
#include "sim/Movement.h"
#include "sim/EventHandlers.h"
#include "sim/Seam.h"
#include "sim/EventQueue.h"
#include "sim/InterceptChoice.h"
#include "sim/PathEditorState.h"
#include "sim/StaffWarnings.h"
#include "sim/StaffMessages.h"
#include "sim/Victory.h"
#include "sim/Weather.h"
#include "state/UnitsFromDatabase.h"
#include "state/Geometry.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/SavedGame.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"

// Set by FixTheMenu and read when command 40025 picks between ShowUserOrders and ShowOrders, so it
// is only as fresh as the last FixTheMenu call.
int32_t UserScenarioFlag = 0;
// May be null: the help commands then use hwndFullScreen as owner.
HWND hwndMain = nullptr;

namespace {

// Shares its id with the Attack item: FixTheMenu swaps the text between "Attack" and "Intercept",
// and MenuOrders decides by the side of the active group. On the button bar, Intercept has a
// button of its own with id 3.
constexpr int kMenuIntercept = 40008;

// The player's refuelling order for an air group: its free tanker starts handing out fuel in
// 30 s; without one, or with a refuelling already ordered, a beep.
void AirRefuelOrder(Group* g) {
  Unit* tanker = nullptr;
  // The first call fills in tanker, so it must stay ahead of the null test; || runs from left to
  // right.
  if (!Is_Full_Tanker_Plane_Available(g, &tanker) || !tanker || Is_Refuel_Event_Already_Set(g)) {
    MessageBeep(0);
    return;
  }
  uint8_t* order = NewAirRefuelOrder(tanker, g->Side, true);
  // Without an order record nothing is announced and nothing is posted.
  if (!order) return;
  char id[32], text[96];
  std::snprintf(text, sizeof text, "Tanker Unit %s starting refueling!", GetUnitId(tanker, id));
  MessageLine(text, 0);
  PostSeavaneEvent(g, static_cast<int8_t>(tanker->Number), kEvAirRefuel, order, kEventCountdown, 30);
}

// Null while the frame window does not exist. The menu helpers below accept null, so FixTheMenu
// can run without a frame.
HMENU FrameMenu() { return IsWindow(hwndFullScreen) ? GetMenu(hwndFullScreen) : nullptr; }

// ModifyMenu replaces the whole item, its state included: with no MF_GRAYED among the flags the
// item comes back enabled. Code that wants it grey must therefore set the text first and grey it
// afterwards. The id is passed a second time as the new item's id, so later lookups by command
// still find it.
void SetMenuText(HMENU menu, int id, const char* text) {
  if (menu) ModifyMenu(menu, UINT(id), MF_BYCOMMAND | MF_STRING, UINT_PTR(id), text);
}

void Grey(HMENU menu, int id) {
  if (menu) EnableMenuItem(menu, UINT(id), MF_BYCOMMAND | MF_GRAYED);
}
void Ungrey(HMENU menu, int id) {
  if (menu) EnableMenuItem(menu, UINT(id), MF_BYCOMMAND | MF_ENABLED);
}

// Null gives false, which lets NotLandingLaunching pass ActGroupPtr on unchecked.
bool IsAir(const Group* g) { return g && (g->Type == 'A' || g->Type == 'H'); }
bool IsWeapon(const Group* g) { return g && (g->Type == 'M' || g->Type == 'T'); }

// An opponent's group the player may intercept: not a torpedo, not a missile late in its flight.
bool Interceptable(const Group* g) {
  if (!g || g->Type == 'T') return false;
  // Only the first unit of a missile group is looked at: with AirState 7 the group can still be
  // intercepted, with 8 it cannot. A missile group without units passes.
  return !(g->Type == 'M' && g->Units && g->Units->AirState >= 8);
}

bool AskQuit() {
  ClearDtext();
  return HandleMessageDialog("Quit Game", "YES", "NO", 0,
                             "Are You Sure You Want to QUIT Your Current Game?") != 0;
}

void NewGameCommand() {
  if (!AskQuit()) return;
  // With the name cleared, the next Save goes through the Save As chooser instead of writing over
  // the old game's file.
  SaveGameName.clear();
  MakeWindowTitle();
  // The new game does not start here; these two flags only ask for it, and the command returns at
  // once.
  StartOverAgain = 128;
  EventBreakFlag = 1;
}

void SaveAsCommand() {
  HandleSavedGameScroll(kChooserSaveAs);
  RedrawEntireScreen();
}

void SaveCommand() {
  // A game that has no name yet needs the chooser first.
  if (SaveGameName.empty()) {
    SaveAsCommand();
    return;
  }
  if (!SaveGame(SaveGameName.c_str())) {
    ClearDtext();
    HandleMessageDialog("No Saved Game", "  OK  ", nullptr, 0, "Unable to save game!");
  }
}

void OpenCommand() {
  if (!AskQuit()) return;
  SaveGameName.clear();
  MakeWindowTitle();
  if (HandleSavedGameScroll(kChooserOpen)) {
    // Set only after a successful load; a cancelled chooser lets the current game run on.
    EventBreakFlag = 1;
    // A modeless window showed a record of the game that is gone.
    if (IsWindow(hwndModeless)) DestroyWindow(hwndModeless);
    hwndModeless = nullptr;
    FixTheMenu();
  }
  RedrawEntireScreen();
}

// Victory areas: outlines straight onto the Group window, gone at the next redraw.
void DrawVictoryAreas() {
  MessageBeep(0xFFFFFFFF);
  if (!IsWindow(hwndGroup)) return;
  HDC dc = GetDC(hwndGroup);
  HPEN pen = CreatePen(PS_INSIDEFRAME, 2, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The hollow brush leaves the map visible inside the rectangles.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (VictoryCondition* v = VictoryConditionsList; v; v = v->Next) {
    // Only conditions with the top bit of MatchKind set are drawn.
    if (!(v->MatchKind & 0x80)) continue;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Area holds its corners in steps of 64 map units: a stored 1000 becomes 64000, which no
    // longer fits an int16_t, hence the 32-bit arithmetic.
    MapToOpScrn(int32_t(v->Area[0]) * 64, int32_t(v->Area[1]) * 64, &x1, &y1);
    MapToOpScrn(int32_t(v->Area[2]) * 64, int32_t(v->Area[3]) * 64, &x2, &y2);
    Rectangle(dc, x1 + xGroupOffset, y1, x2 + xGroupOffset, y2);
  }
  // The old brush and pen go back first, because a pen still selected into a device context must
  // not be deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  ReleaseDC(hwndGroup, dc);
}

// The staff's recommendations for the active group (Group window) or the active unit's group.
void StaffReport() {
  Group* g = nullptr;
  Unit* unit = nullptr;
  const char* what = "Group.";
  // For the Group window unit stays null, so CheckStaff is asked about the group as a whole.
  if (ActiveWindow == 3) {
    g = ActGroupPtr;
  } else if (ActUnitPtr) {
    unit = ActUnitPtr;
    g = unit->Group;
    what = "Unit.";
  }
  if (!g || g->Side != FriendlySide) return;
  for (int16_t& t : g->Timers) t = 0;
  // A nonzero result means the staff had nothing to say, and only then is the message shown.
  if (CheckStaff(g, unit)) {
    const std::string text = std::string("No Staff recommendations for this ") + what;
    Staff(FriendlySide, 1, 0, text.c_str(), nullptr);
    CleanUpAfterStaff();
  }
}

// Attack: the target and the kind of attack are chosen; inside the path editor the order is kept
// for the marked path point (the edited order rewritten, or a new one posted), else the attack
// dialog of the kind opens.
void AttackOrder(SeavaneEvent* edited) {
  const int16_t code = SelectTarget(edited);
  // Code 0 means no attack was chosen.
  if (code == 0 || !TarGroupPtr) return;
  if (InPathEditor) {
    const EventData d = edited ? SeavaneEventData(edited) : EventData{};
    // The order's payload is five bytes: the target's four-byte Id, then the attack code. Code 28
    // against an Id holding ABC1 gives 41 42 43 31 1C in hex. An edited event with a shorter
    // payload is left untouched, and no new one is posted in its place.
    if (d.len >= 5) {
      std::memcpy(d.data, TarGroupPtr->Id, 4);
      d.data[4] = uint8_t(code);
    } else if (!edited) {
      // The block is handed over to PostSeavaneEvent and not freed here.
      auto* payload = static_cast<uint8_t*>(NewPtr(5));
      std::memcpy(payload, TarGroupPtr->Id, 4);
      payload[4] = uint8_t(code);
      PostSeavaneEvent(ActGroupPtr, int8_t(kWholeGroup), kEvOrderAttack, payload, kEventNow, 0);
    }
    return;
  }
  // Any other code opens no dialog.
  switch (code) {
    case 25: HandleDialog25(); break;
    case 28: HandleDialog28(); break;
    case 29: HandleDialog29(); break;
  }
}

// Launch or land: an air group is sent to a group of its side that can take it; any other group
// chooses a destination and then the aircraft that go.
void LaunchOrLandOrder(Group* g, SeavaneEvent* edited) {
  // The edited event plays no part for an air group, which only picks a place to land.
  if (IsAir(g)) {
    if (Group* destination = GroupDialogScroll(g->Side, g, 0)) {
      HandleLanding(g, destination, 1);
      if (IsWindow(hwndMiniReport)) InvalidateRect(hwndMiniReport, nullptr, TRUE);
    }
    return;
  }
  SeavaneEvent* event = edited;
  // The dialog gets the address of event and may replace it, so HandleLaunch must be given the
  // same variable, not edited.
  const int16_t type = HandleDialog44(&event);
  if (type) HandleLaunch(type, &event);
  else DisplayOpMiniFix(0);
}

}  // namespace

// Gate for orders: 1 lets them through, 0 blocks them. Null and groups other than air groups get
// 1, so callers test for null themselves. A single unit in AirState 1 (launching) or 2 (landing)
// blocks the whole group, and the first such unit in the list decides the message. Since it may
// open a dialog, call it after the silent tests of a condition.
int16_t NotLandingLaunching() {
  const Group* g = ActGroupPtr;
  if (!IsAir(g)) return 1;
  for (const Unit* u = g->Units; u; u = u->GroupNext) {
    if (u->AirState == 1) {
      ClearDtext();
      HandleMessageDialog("Air Group Is Launching", "Resume", nullptr, 0,
                          "No Orders can be issued to this group until it finishes launching.");
      return 0;
    }
    if (u->AirState == 2) {
      ClearDtext();
      HandleMessageDialog("Air Group is Landing", "Resume", nullptr, 0,
                          "No Orders can be issued to this group while landing.");
      return 0;
    }
  }
  return 1;
}

void MenuOrders(int id, SeavaneEvent* edited) {
  // An open path editor is disabled while the order's own dialogs run. The cases below leave by
  // break, not return, so that the block at the end gives it back to the user.
  const bool editor = IsWindow(hwndOrdersDlg);
  if (editor) EnableWindow(hwndOrdersDlg, FALSE);
  Group* g = ActGroupPtr;
  switch (id) {
    case 40008:
      if (!g) break;
      if (g->Side == EnemySide) {
        // The selected enemy group is itself the target here, and must be set before
        // InitIntercept.
        TarGroupPtr = g;
        if (InitIntercept(0) && HandleIntercept(0, 0)) RedrawEntireScreen();
      } else if (NotLandingLaunching()) {
        AttackOrder(edited);
      }
      break;
    case 40013:
      if (g && NotLandingLaunching()) LaunchOrLandOrder(g, edited);
      break;
    case 40009:
      if (!g || !NotLandingLaunching()) break;
      switch (g->Type) {
        case 'A': case 'H': HandleDialog01(edited); break;
        case 'C': case 'S': HandleDialog02(edited); break;
        case 'U': HandleDialog03(edited); break;
      }
      break;
    case 40011:
      if (g && NotLandingLaunching()) FormationEditor(g->Units);
      break;
    case 40014:
      if (!g || !NotLandingLaunching()) break;
      if (Group* target = GroupDialogScroll(FriendlySide, nullptr, 0)) {
        TarGroupPtr = target;
        UnitMover();
      }
      break;
    case 40015: {
      // A split names no second group: the target is set aside for the call.
      Group* target = TarGroupPtr;
      TarGroupPtr = nullptr;
      if (g && NotLandingLaunching()) UnitMover();
      // The move may have dissolved a group. Both saved pointers are restored only if still valid;
      // otherwise they become null instead of dangling.
      ActGroupPtr = IsValidPtr(g) ? g : nullptr;
      TarGroupPtr = IsValidPtr(target) ? target : nullptr;
      break;
    }
    case 40016:
      // In window 7 the launching and landing check is skipped.
      if (ActiveWindow == 7 || NotLandingLaunching()) HandleDialog11(edited);
      break;
    case 40012:
      HandleReady();
      break;
    case 40017:
      HandleDialog17(edited);
      break;
    case 40034:
      // FixTheMenu neither greys nor enables this item, so its conditions are tested here.
      if (ActiveWindow == 3 && !editor && g && g->Side == FriendlySide && IsAir(g)) AirRefuelOrder(g);
      break;
  }
  if (editor) {
    // Must come before SetFocus, since a disabled window cannot take the focus.
    EnableWindow(hwndOrdersDlg, TRUE);
    SendMessage(hwndOrdersDlg, WM_COMMAND, 1217, 0);
    SetFocus(hwndOrdersDlg);
  }
}

void FullScreen_OnCommand(HWND hwnd, int id, HWND, UINT) {
  switch (id) {
    case 57600:
    case 40004: NewGameCommand(); break;
    case 57601: OpenCommand(); break;
    case 57603: SaveCommand(); break;
    case 40038: SaveAsCommand(); break;
    case 40005:
      ClearDtext();
      HandleMessageDialog("Pause/Resume Game", "Resume", nullptr, 0, "The Game Is Paused");
      break;
    case 40006: ShowGameStatus(hwndFullScreen); break;
    // Quitting goes through the window's own WM_CLOSE handling rather than ending the game here.
    case 40007: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
    case 40008:
    case 40009:
    case 40011:
    case 40012:
    case 40013:
    case 40014:
    case 40015:
    case 40016:
    case 40017:
    case 40034: MenuOrders(id, nullptr); break;
    case 40010:
      if (ActGroupPtr) PathEditor(&ActGroupPtr->Path);
      break;
    case 40018:
      if (HandleDialog20()) SeamInvalidateTimeReadout();
      break;
    case 40019:
      HandleDialog07();
      DisplayOp(nullptr, 0);
      DisplayTac(nullptr, 0);
      break;
    case 40020:
      HandleDialog38();
      DisplayOp(nullptr, 0);
      DisplayTac(nullptr, 0);
      break;
    case 40021: HandleDialog37(); break;
    case 40022: HandleDialog40(); break;
    case 40023: HandleDialog08(); break;
    case 40024: HandleDialog42(); break;
    case 40033: HandleDialog41(); break;
    case 40025:
      if (UserScenarioFlag) ShowUserOrders(1);
      else ShowOrders();
      break;
    case 40026: OrderOfBattleScroll(); break;
    case 40028:
      if (WeatherGroups) eff201(1);
      Report(hwndFullScreen, kReportWeather);
      if (ActiveWindow == 3) CleanUpAfterStaff();
      else RedrawEntireScreen();
      break;
    case 40029:
      if (Group* target = GroupDialogScroll(kPickEitherSide | kPickMissiles, nullptr, 0)) {
        TarGroupPtr = target;
        HandleDialog19();
      }
      break;
    case 40027: PlatformDisplayScroll(); break;
    case 40030: StaffReport(); break;
    case 40031: ShowHelp(hwndMain ? hwndMain : hwndFullScreen, HELP_KEY, kHelpContentsKey); break;
    case 40032: ShowHelp(hwndMain ? hwndMain : hwndFullScreen, HELP_PARTIALKEY, ""); break;
    case 40035: {
      // The event's handler is called directly, without the queue. The record lives on the stack
      // and is gone after this case.
      uint8_t record[2] = {FriendlySide, 0};
      ProcessNukeFreeEvent(EventData{record, sizeof record});
      BlueNukeFlag = RedNukeFlag = 1;
      break;
    }
    case 40036:
      TrackFlag = TrackFlag ? 0 : 1;
      DisplayOp(nullptr, 0);
      break;
    case 40037: fAutoTest = fAutoTest ? 0 : 1; break;
    case 40039: DrawVictoryAreas(); break;
    case 40040:
      ShowAllFlag = !ShowAllFlag;
      DisplayOp(nullptr, 1);
      DisplayTac(nullptr, 3);
      break;
    case 40041: SendMessage(hwndMDIClient, WM_MDIACTIVATE, WPARAM(hwndGroup), 0); break;
    case 40042:
      // The window may be hidden, so it is shown before it is activated.
      ShowWindow(hwndUnit, SW_SHOW);
      SendMessage(hwndMDIClient, WM_MDIACTIVATE, WPARAM(hwndUnit), 0);
      break;
    case 40043: SendMessage(hwndMDIClient, WM_MDIACTIVATE, WPARAM(hwndMiniReport), 0); break;
    case 40044: SendMessage(hwndMDIClient, WM_MDICASCADE, MDITILE_SKIPDISABLED, 0); break;
    case 40045:
      ShowWindow(hwndMenuScreen, SW_SHOW);
      SendMessage(hwndMDIClient, WM_MDIACTIVATE, WPARAM(hwndMenuScreen), 0);
      break;
    case 40046: SendMessage(hwndMDIClient, WM_MDITILE, MDITILE_HORIZONTAL, 0); break;
    default:
      break;
  }
}

// Shows or hides one button of the command bar; a missing bar or button is passed over silently.
void _svshow(int id, int show) {
  HWND b = IsWindow(hwndCommand) ? GetDlgItem(hwndCommand, id) : nullptr;
  if (!b) return;
  if (!show) {
    ShowWindow(b, SW_HIDE);
    return;
  }
  // This button has two places, one for window 7 and one for the others, so it is moved before it
  // is shown. GetWindowRect answers in screen coordinates, which is why only its width and height
  // are used.
  if (id == 40016) {
    RECT r;
    GetWindowRect(b, &r);
    SetWindowPos(b, nullptr, ActiveWindow == 7 ? iUnitSensorX : iGroupSensorX, iButtonsY, r.right - r.left,
                 r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(b, nullptr, TRUE);
  }
  // SW_SHOWNA keeps the button from taking the activation away from the map window.
  ShowWindow(b, SW_SHOWNA);
}

// Enables a command in both places, the button and the menu item. Id 3 exists only as a button, so
// its menu side is mapped to 40008. An id without a button changes just the menu.
void _cmdenable(HMENU menu, int id) {
  if (HWND b = IsWindow(hwndCommand) ? GetDlgItem(hwndCommand, id) : nullptr) EnableWindow(b, TRUE);
  Ungrey(menu, id == 3 ? kMenuIntercept : id);
}

void _cmddisable(HMENU menu, int id) {
  if (HWND b = IsWindow(hwndCommand) ? GetDlgItem(hwndCommand, id) : nullptr) EnableWindow(b, FALSE);
  Grey(menu, id == 3 ? kMenuIntercept : id);
}

// Decides which buttons are visible; FixTheMenu decides which are enabled. Button 3 and the six
// buttons 40008 to 40013 replace each other: the six for a friendly group, button 3 for another
// side's.
void FixTheButtons() {
  const Group* g = ActGroupPtr;
  if (ActiveWindow == 7) {
    _svshow(3, 0);
    for (int id = 40008; id <= 40013; ++id) _svshow(id, 0);
    _svshow(40016, 1);
    return;
  }
  _svshow(40016, 0);
  // With no group selected the other buttons stay as visible as they were; FixTheMenu disables
  // them.
  if (!g) return;
  if (g->Side == FriendlySide) {
    _svshow(3, 0);
    for (int id = 40008; id <= 40013; ++id) _svshow(id, 1);
    _svshow(40016, 1);
  } else {
    _svshow(3, 1);
    for (int id = 40008; id <= 40013; ++id) _svshow(id, 0);
  }
}

// Later calls override earlier ones, so the order matters: texts come before greying, broad rules
// before exceptions, and the path editor's block after the three branches that may enable its
// commands.
void FixTheMenu() {
  HMENU m = FrameMenu();
  Grey(m, 40004);
  FixTheButtons();
  Ungrey(m, 40025);
  // Valid scenario numbers run from 0 to NumScenarios - 1: with 10 scenarios, 9 gives 0, while 10
  // and -1 give 1.
  UserScenarioFlag = (ScenarioNumber < 0 || ScenarioNumber >= int(NumScenarios)) ? 1 : 0;
  const Group* g = ActGroupPtr;
  HWND launch = IsWindow(hwndCommand) ? GetDlgItem(hwndCommand, 40013) : nullptr;

  // Three cases follow: a friendly group outside window 7, another side's group or none, and
  // window 7, where the active unit counts.
  if (ActiveWindow != 7 && g && g->Side == FriendlySide) {
    SetMenuText(m, 40008, "&Attack...\tCtrl+1");
    if (IsWeapon(g)) {
      for (int id : {40008, 40009, 40010, 40011, 40016}) _cmddisable(m, id);
      Grey(m, 40014);
      Grey(m, 40015);
    } else {
      for (int id : {40008, 40009, 40010, 40011, 40016}) _cmdenable(m, id);
      Ungrey(m, 40014);
      Ungrey(m, 40015);
    }
    for (int id : {40030, 40029, 40028}) _cmdenable(m, id);
    // strchr also finds the terminating zero of its string, so a Type of 0 would match without the
    // second test.
    if (std::strchr("Nabpc", g->Type) && g->Type) {
      _cmddisable(m, 40010);
      _cmddisable(m, 40009);
    }
    // Both start disabled and are enabled again below where the group allows it.
    _cmddisable(m, 40012);
    _cmddisable(m, 40013);
    if (IsAir(g)) {
      _cmddisable(m, 40011);
      _cmdenable(m, 40013);
      SetMenuText(m, 40013, "&Land aircraft...\tCtrl+6");
      if (launch) SetWindowText(launch, "Land Air");
    } else {
      SetMenuText(m, 40013, "&Launch aircraft...\tCtrl+6");
      if (launch) SetWindowText(launch, "Launch");
    }
    Group* mg = const_cast<Group*>(g);
    if (GetPlaneNumber(mg, 0) != 0) _cmdenable(m, 40012);
    // An air group keeps "Land" whatever the count. For other groups a count of 0 has to disable
    // the item here, because setting the "Launch" text above enabled it again.
    if (GetPlaneNumber(mg, 1) != 0) _cmdenable(m, 40013);
    else if (!IsAir(g)) _cmddisable(m, 40013);
    if (IsAir(g)) {
      SetMenuText(m, 40009, "&Set altitude && speed...\tCtrl+2");
    } else if (g->Type == 'U') {
      SetMenuText(m, 40009, "&Set depth && speed...\tCtrl+2");
    } else if (g->Type == 'S' || g->Type == 'C') {
      SetMenuText(m, 40009, "&Set group speed...\tCtrl+2");
    } else {
      SetMenuText(m, 40009, "&Set altitude && speed...\tCtrl+2");
      _cmddisable(m, 40009);
    }
  } else if (ActiveWindow != 7) {
    if (g && Interceptable(g)) {
      SetMenuText(m, 40008, "&Intercept...\tCtrl+1");
      // Enables button 3 and, through the mapping, menu item 40008, which now reads "Intercept".
      _cmdenable(m, 3);
    } else {
      _cmddisable(m, 40008);
      _cmddisable(m, 3);
    }
    if (g) Ungrey(m, 40029);
    else Grey(m, 40029);
    Grey(m, 40030);
    for (int id : {40009, 40010, 40011, 40012, 40013, 40016}) _cmddisable(m, id);
    for (int id : {40014, 40015, 40028}) Grey(m, id);
  } else {
    for (int id = 40008; id <= 40013; ++id) _cmddisable(m, id);
    for (int id : {40014, 40015, 40029, 40030}) Grey(m, id);
    const Unit* u = ActUnitPtr;
    // The side is taken from the active unit's own group, not from ActGroupPtr.
    if (u && u->Group && u->Group->Side == FriendlySide) {
      if (g && !IsWeapon(g)) _cmdenable(m, 40016);
      Ungrey(m, 40028);
    } else {
      _cmddisable(m, 40016);
      Grey(m, 40028);
    }
  }
  // The path editor keeps its commands off while it is open, whatever the selection.
  if (IsWindow(hwndOrdersDlg))
    for (int id : {40010, 40011, 40012, 40015}) _cmddisable(m, id);
  new_mini_report(nullptr);
}
