/*
 * Lets a modeless dialog hold up its caller as a modal one would, while messages for other windows
 * still get through. The caller goes through BeginSelectMode, CreateSelectModeDialog,
 * RunSelectModeLoop and EndSelectMode in that order. They share hwndModeless: creation sets it,
 * and the loop runs until it no longer names a window, which CloseSelectModeDialog brings about.
 */
#include "dialogs/SelectMode.h"

#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/SmallCaptionFrame.h"

namespace {

void EnableTopMenu(HMENU menu, int position, bool enable) {
  if (menu) EnableMenuItem(menu, UINT(position), MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
}

HMENU FrameMenu() { return IsWindow(hwndFullScreen) ? GetMenu(hwndFullScreen) : nullptr; }

}  // namespace

void RegisterSeavaneDialogClass() {
  static bool done = false;
  if (done) return;
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DialogWndProc;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hInstance = hInst;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "SEAVANEDLG";
  // A failed registration leaves done false, so the next call tries again.
  done = RegisterClass(&wc) != 0;
}

void BeginSelectMode() {
  HMENU menu = FrameMenu();
  for (int i = 0; i < 5; ++i) EnableTopMenu(menu, i, false);
  if (IsWindow(hwndCommand)) EnableWindow(hwndCommand, FALSE);
  if (IsWindow(hwndFullScreen)) DrawMenuBar(hwndFullScreen);
}

void EndSelectMode() {
  if (IsWindow(hwndCommand)) EnableWindow(hwndCommand, TRUE);
  HMENU menu = FrameMenu();
  EnableTopMenu(menu, 1, true);
  const bool editor = IsWindow(hwndOrdersDlg);
  for (int i : {0, 2, 3, 4}) EnableTopMenu(menu, i, !editor);
  if (IsWindow(hwndFullScreen)) DrawMenuBar(hwndFullScreen);
}

HWND CreateSelectModeDialog(int templateId, DLGPROC proc, LPARAM param) {
  RegisterSeavaneDialogClass();
  // hwndModeless is set only when creation returns, so it does not yet name this dialog while proc
  // handles WM_INITDIALOG.
  hwndModeless = CreateDialogParam(hInst, MAKEINTRESOURCE(templateId), hwndFullScreen, proc, param);
  return hwndModeless;
}

void RunDialogMessageLoop(HWND* dialog) {
  MSG msg;
  while (IsWindow(*dialog)) {
    if (GetMessage(&msg, nullptr, 0, 0) <= 0) {
      // This loop has taken the quit message off the queue; without a new one an enclosing message
      // loop would go on running.
      PostQuitMessage(int(msg.wParam));
      if (IsWindow(*dialog)) DestroyWindow(*dialog);
      break;
    }
    if (haccMain && TranslateAccelerator(hwndFullScreen, haccMain, &msg)) continue;
    // IsDialogMessage has already dispatched what it accepts, so going on would deliver the
    // message twice.
    if (IsWindow(hwndModeless) && IsDialogMessage(hwndModeless, &msg)) continue;
    if (IsWindow(hwndOrdersDlg) && IsDialogMessage(hwndOrdersDlg, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  *dialog = nullptr;
}

void RunSelectModeLoop() { RunDialogMessageLoop(&hwndModeless); }

void CloseSelectModeDialog(HWND dlg) {
  DestroyWindow(dlg);
  hwndModeless = nullptr;
  if (IsWindow(hwndFullScreen)) SetFocus(hwndFullScreen);
}
