/*
 * Runs the modeless path dialog: button presses and messages about new points become changes of
 * the edited list, and the mark, the order list and the buttons are brought in step with it.
 * PathEditor stores the group and path, creates the window and stays in a message loop until
 * EndPathEditor destroys it. InitEditor builds the list, and DestroyEditor frees it on WM_DESTROY,
 * after OK and Cancel alike. CurrentLegPtr and CurrentLegNum describe the same point and must
 * change together, but MarkPoint and RedrawWithMark move only the pointer. The real path is
 * written only on OK.
 */
#include "dialogs/PathEditor.h"

#include <cstdio>
#include <string>

#include "dialogs/PathEditList.h"
#include "dialogs/PathEditorMap.h"
#include "dialogs/SelectMode.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapSymbols.h"
#include "shell/MapWindows.h"
#include "shell/MenuCommands.h"
#include "shell/Settings.h"
#include "sim/PathEditorState.h"
#include "sim/PathFollowing.h"
#include "state/DisplayNames.h"
#include "state/Records.h"

PathEditRec* changed_to_leg;

namespace {

Group* edit_group;                  // the group whose path is edited
PathRec** edit_path;                // its Group.Path
SeavaneEvent* current_order;        // the selected order of the marked point
uint8_t cleared_path;               // Clear was used since the list was built

// The commands greyed while the editor is open.
constexpr int kEditorOffCommands[] = {40010, 40011, 40012, 40015};
// These are positions on the menu bar, not command ids, hence MF_BYPOSITION below.
constexpr int kEditorOffMenus[] = {0, 2, 3, 4};

HMENU FrameMenu() { return IsWindow(hwndFullScreen) ? GetMenu(hwndFullScreen) : nullptr; }

void Enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

void SetEditorMenus(bool on) {
  HMENU menu = FrameMenu();
  for (int position : kEditorOffMenus)
    if (menu) EnableMenuItem(menu, UINT(position), MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  for (int id : kEditorOffCommands) on ? _cmdenable(menu, id) : _cmddisable(menu, id);
  // Changes to items of the menu bar become visible only when the bar is drawn again.
  if (IsWindow(hwndFullScreen)) DrawMenuBar(hwndFullScreen);
}

void ShowOrderButtons(HWND dlg) {
  Enable(dlg, kPathEditOrder, PathOrderEditable(current_order));
  Enable(dlg, kPathDeleteOrder, current_order != nullptr);
}

void ShowPointState(HWND dlg) {
  char text[48];
  std::snprintf(text, sizeof text, "Orders for Point #%d", int(CurrentLegNum));
  SetDlgItemText(dlg, kPathPointTitle, text);
  // The button states depend on NewLegFlag as well as on the point, so this has to run after
  // either changes.
  const PathPointButtons b = PathPointButtonStates(CurrentLegPtr, NewLegFlag != 0);
  Enable(dlg, kPathPrev, b.prev);
  Enable(dlg, kPathInsert, b.insert);
  Enable(dlg, kPathDeletePoint, b.deletePoint);
  Enable(dlg, kPathNext, b.next);
  const int32_t du = CumulativePathDistance(PathEditHead, CurrentLegPtr);
  SetDlgItemText(dlg, kPathDistance, CumulativeDistanceText(CurrentLegNum, du).c_str());
}

void RebuildOrders(HWND dlg) {
  HWND list = GetDlgItem(dlg, kPathOrderList);
  // The selected row is read before LB_RESETCONTENT, which drops the selection.
  const int selected = int(SendMessage(list, LB_GETCURSEL, 0, 0));
  // ListPathOrders also sets the Listed bytes that FindScrollOrder counts below, so it has to come
  // first.
  const std::vector<std::string> rows = ListPathOrders(CurrentLegPtr, edit_group);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& row : rows) SendMessage(list, LB_INSERTSTRING, WPARAM(-1), LPARAM(row.c_str()));
  const int keep = KeptOrderRow(selected, int(rows.size()));
  // For an empty list keep is -1: the list box then has no selection, FindScrollOrder returns null
  // and both order buttons go grey.
  SendMessage(list, LB_SETCURSEL, WPARAM(keep), 0);
  current_order = FindScrollOrder(CurrentLegPtr, keep);
  ShowOrderButtons(dlg);
}

void ShowMarked(HWND dlg) {
  ShowPointState(dlg);
  RebuildOrders(dlg);
}

// Moves the mark to changed_to_leg on the Group window.
void MarkPoint(HWND dlg, PathEditRec* point) {
  changed_to_leg = point;
  if (changed_to_leg && changed_to_leg != CurrentLegPtr) {
    HDC dc = IsWindow(hwndGroup) ? GetDC(hwndGroup) : nullptr;
    // The frame inverts pixels, so drawing it again at the old point removes it. The test keeps
    // DrawLegCircle from re-centring the map on an old point that is out of view.
    if (dc && PathPointOnScreen(CurrentLegPtr)) DrawLegCircle(dc);
    // The pointer changes between the two calls because DrawLegCircle draws at whatever
    // CurrentLegPtr is at that moment.
    CurrentLegPtr = changed_to_leg;
    DrawLegCircle(dc);
    if (dc) ReleaseDC(hwndGroup, dc);
  }
  ShowMarked(dlg);
}

// The mark is taken off while the marked point still exists (before points are freed).
void EraseMark() {
  if (!IsWindow(hwndGroup) || !PathPointOnScreen(CurrentLegPtr)) return;
  HDC dc = GetDC(hwndGroup);
  DrawLegCircle(dc);
  ReleaseDC(hwndGroup, dc);
}

// After the list changed under the mark: the map drawn again with the new marked point, brought
// into view when it lies outside.
void RedrawWithMark(HWND dlg, PathEditRec* marked) {
  CurrentLegPtr = changed_to_leg = marked;
  // For a point out of view DrawLegCircle re-centres and redraws before it needs a device context,
  // so null is enough there.
  if (PathPointOnScreen(CurrentLegPtr))
    DisplayOp(nullptr, 0);
  else
    DrawLegCircle(nullptr);
  ShowMarked(dlg);
}

void SetPrompt(HWND dlg, const char* text) { SetDlgItemText(dlg, kPathPrompt, text); }

// An insertion waiting for its click is given up.
void CancelInsert(HWND dlg) {
  if (!ready_to_insert) return;
  ready_to_insert = 0;
  if (GetCapture() == hwndGroup) ReleaseCapture();
  // An insertion borrows the New Legs box to show its mode, so box and prompt are reset only when
  // new legs are not being entered.
  if (!NewLegFlag) {
    CheckDlgButton(dlg, kPathNewLegs, BST_UNCHECKED);
    SetPrompt(dlg, "");
  }
}

void NewLegsBox(HWND dlg) {
  // The flag is read from the box, so a caller that wants to end the mode unchecks the box first,
  // as IDOK does.
  NewLegFlag = IsDlgButtonChecked(dlg, kPathNewLegs) == BST_CHECKED ? 1 : 0;
  if (NewLegFlag) {
    ready_to_insert = 0;
    PathEditRec* last = CurrentLegPtr;
    // New legs continue from the last point, so the mark goes there and the number counts along:
    // from point 2 of 5 it takes three steps to 5.
    while (last && last->next) {
      last = last->next;
      ++CurrentLegNum;
    }
    SetPrompt(dlg, "Click to Add a New Point");
    MarkPoint(dlg, last);
  } else {
    // Insert checks the box without setting NewLegFlag, so a click that unchecks it lands here and
    // gives up the insertion.
    CancelInsert(dlg);
    SetPrompt(dlg, "");
    ShowPointState(dlg);
  }
}

bool InList(const PathEditRec* point) { return point && PathEditRecNumber(PathEditHead, point) >= 0; }

void InitEditor(HWND dlg) {
  hwndOrdersDlg = dlg;
  BottomRightDialog(dlg);
  RestoreWindowPosition(dlg, "patheditor");
  NewLegFlag = 0;
  ready_to_insert = 0;
  cleared_path = 0;
  changed_to_leg = nullptr;
  current_order = nullptr;
  // The number of path points is also the number of the last point, because the head is 0: with
  // three path points the mark starts on point 3.
  PathEditHead = BuildPathEditList(edit_group, *edit_path, &CurrentLegNum);
  CurrentLegPtr = LastPathEditRec(PathEditHead);
  RebuildOrders(dlg);
  std::string title = "Entering Path -- ";
  title += GetObjectName(edit_group->Type);
  title += " Group ";
  title += edit_group->Id;
  SetDlgItemText(dlg, kPathTitle, title.c_str());
  DisplayProc = DrawPath;
  InPathEditor = 1;
  CenterWindow();
  ShowPointState(dlg);
}

void OnCommand(HWND dlg, int id, int code, LPARAM lParam) {
  switch (id) {
    case kPathOrderList:
      if (code == LBN_SELCHANGE) {
        current_order = FindScrollOrder(CurrentLegPtr, int(SendDlgItemMessage(dlg, kPathOrderList, LB_GETCURSEL, 0, 0)));
        ShowOrderButtons(dlg);
      }
      break;
    case kPathEditOrder:
      // An order type without an edit command gives 0, and nothing is opened.
      if (const int command = current_order ? EventFlagToMenuItem(current_order->Flags) : 0)
        MenuOrders(command, current_order);
      break;
    case kPathDeleteOrder:
      if (current_order && AreYouSureDialog("DELETE this Order")) {
        DeletePathOrder(CurrentLegPtr, current_order);
        // The order is freed, so the pointer is dropped at once. RebuildOrders then selects the
        // order that moved up into the same row, or the new last row.
        current_order = nullptr;
        RebuildOrders(dlg);
      }
      break;
    case kPathNewLegs:
      if (code == BN_CLICKED) NewLegsBox(dlg);
      break;
    case kPathNext:
      if (CurrentLegPtr && CurrentLegPtr->next && !NewLegFlag) {
        ++CurrentLegNum;
        MarkPoint(dlg, CurrentLegPtr->next);
      }
      break;
    case kPathPrev:
      if (CurrentLegPtr && CurrentLegPtr->prev && !NewLegFlag) {
        --CurrentLegNum;
        MarkPoint(dlg, CurrentLegPtr->prev);
      }
      break;
    case kPathInsert:
      // The new point goes before the marked one, so the head is refused: it has to stay first.
      if (CurrentLegPtr && CurrentLegPtr->prev && !NewLegFlag) {
        SetPrompt(dlg, "Click to Insert A Point Before The Marked Point");
        CheckDlgButton(dlg, kPathNewLegs, BST_CHECKED);
        ready_to_insert = 1;
        if (IsWindow(hwndGroup)) SetCapture(hwndGroup);
      }
      break;
    case kPathDeletePoint:
      if (CurrentLegPtr && CurrentLegPtr->prev && AreYouSureDialog("DELETE the Marked Point")) {
        CancelInsert(dlg);
        // The frame comes off while CurrentLegPtr can still be read; after the deletion its
        // position is gone.
        EraseMark();
        // The mark falls back to the point before, one number lower: deleting point 3 leaves the
        // mark on point 2.
        PathEditRec* before = DeletePathEditRec(CurrentLegPtr);
        --CurrentLegNum;
        RedrawWithMark(dlg, before);
      }
      break;
    case kPathClear:
      if (AreYouSureDialog("CLEAR your current path")) {
        CancelInsert(dlg);
        EraseMark();
        ClearPathEditList(PathEditHead);
        CurrentLegNum = 0;
        // This is only remembered until OK, since Cancel must leave the group's queued events
        // alone. Points added after the Clear do not reset it.
        cleared_path = 1;
        RedrawWithMark(dlg, PathEditHead);
      }
      break;
    case kPathRevert:
      if (AreYouSureDialog("REVERT to the original path")) {
        CancelInsert(dlg);
        EraseMark();
        FreePathEditList(PathEditHead);
        CurrentLegPtr = changed_to_leg = nullptr;
        // The editor writes *edit_path only on OK, so building from it again brings back the
        // original points and fresh copies of their orders.
        PathEditHead = BuildPathEditList(edit_group, *edit_path, &CurrentLegNum);
        cleared_path = 0;
        RedrawWithMark(dlg, LastPathEditRec(PathEditHead));
      }
      break;
    case kPathCmdNewLeg: {
      auto* point = reinterpret_cast<PathEditRec*>(lParam);
      // The pointer arrives in a message, so it is looked up in the list before use. If it is null
      // or unknown, the rows of the point still marked are rebuilt instead.
      if (InList(point))
        MarkPoint(dlg, point);
      else
        RebuildOrders(dlg);
      break;
    }
    case kPathCmdInserted: {
      auto* point = reinterpret_cast<PathEditRec*>(lParam);
      if (InList(point)) MarkPoint(dlg, point);
      CheckDlgButton(dlg, kPathNewLegs, BST_UNCHECKED);
      ready_to_insert = 0;
      SetPrompt(dlg, "");
      break;
    }
    case IDOK:
      if (NewLegFlag) {
        CheckDlgButton(dlg, kPathNewLegs, BST_UNCHECKED);
        NewLegsBox(dlg);
      }
      // edit_path is a field of the group, so nothing is written through it unless IsValidGroup
      // still accepts the group.
      if (IsValidGroup(edit_group)) {
        // The orders must pass to the path before EndPathEditor, because closing the window frees
        // the edited list with every order still in it.
        SavePathList(edit_path, PathEditHead);
        if (cleared_path) ApplyClearedPath(edit_group);
      }
      EndPathEditor(1);
      break;
    case IDCANCEL:
      EndPathEditor(0);
      break;
  }
}

void DestroyEditor(HWND dlg) {
  // The window still exists during WM_DESTROY, so its position can be read here.
  SaveWindowPosition(dlg, "patheditor");
  InPathEditor = 0;
  if (GetCapture() == hwndGroup) ReleaseCapture();
  NewLegFlag = 0;
  ready_to_insert = 0;
  FreePathEditList(PathEditHead);
  PathEditHead = CurrentLegPtr = changed_to_leg = nullptr;
  CurrentLegNum = 0;
  current_order = nullptr;
  DisplayProc = nullptr;
}

INT_PTR PathEditDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      InitEditor(dlg);
      return TRUE;
    case WM_COMMAND:
      OnCommand(dlg, LOWORD(wParam), HIWORD(wParam), lParam);
      return TRUE;
    case WM_DESTROY:
      DestroyEditor(dlg);
      break;
  }
  return FALSE;
}

}  // namespace

void PathEditor(PathRec** path) {
  if (IsWindow(hwndOrdersDlg) || !path || !ActGroupPtr) return;
  // InitEditor runs inside CreateDialogParam and reads both variables, so they are set first.
  edit_group = ActGroupPtr;
  edit_path = path;
  SetEditorMenus(false);
  RegisterSeavaneDialogClass();
  CreateDialogParam(hInst, MAKEINTRESOURCE(155), hwndFullScreen, PathEditDlg, 0);
  // InitEditor stores the handle, so no window here means the dialog was not created.
  // EndPathEditor will not run then, and the menus are enabled again on the spot.
  if (!IsWindow(hwndOrdersDlg)) {
    hwndOrdersDlg = nullptr;
    SetEditorMenus(true);
    return;
  }
  RunDialogMessageLoop(&hwndOrdersDlg);
  edit_group = nullptr;
  edit_path = nullptr;
}

void EndPathEditor(int saved) {
  // DestroyWindow sends WM_DESTROY before it returns, so DestroyEditor has already freed the list
  // when the next line runs.
  if (IsWindow(hwndOrdersDlg)) DestroyWindow(hwndOrdersDlg);
  hwndOrdersDlg = nullptr;
  if (IsWindow(hwndFullScreen)) SetFocus(hwndFullScreen);
  SetEditorMenus(true);
  if (saved) eff200(1);
  if (IsWindow(hwndGroup)) InvalidateRect(hwndGroup, nullptr, TRUE);
  CleanUpAfterStaff();
}
