/*
 * Offers eight time factors as radio buttons. A button's id minus kFirstFactorButton is its index
 * in kTimeFactors, both when the dialog opens and when OK stores the choice in NewTimeFactor.
 * Cancel leaves NewTimeFactor as it was.
 */
#include "dialogs/TimeCompressionDialog.h"

#include "platform/Win.h"
#include "shell/MainWindows.h"
#include "shell/GameSetup.h"
#include "shell/DialogHelpers.h"
#include "sim/SimulationUpdate.h"
#include "sim/Seam.h"

int Dialog20CheckedButton() {
  for (int i = 0; i < 8; ++i)
    if (kTimeFactors[i] == NewTimeFactor) return kFirstFactorButton + i;
  return 0;
}

void Dialog20Ok(int checkedButton) {
  int i = checkedButton - kFirstFactorButton;
  // Button 1069 gives i = 2 and so kTimeFactors[2]. An id outside 1067..1074, such as the 0 for no
  // match, changes nothing.
  if (i >= 0 && i < 8) NewTimeFactor = kTimeFactors[i];
  SeamInvalidateTimeReadout();
}

INT_PTR Dialog20Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      CenterDialog(dlg);
      int checked = Dialog20CheckedButton();
      if (checked) CheckRadioButton(dlg, kFirstFactorButton, kFirstFactorButton + 7, checked);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        for (int i = 0; i < 8; ++i)
          if (IsDlgButtonChecked(dlg, kFirstFactorButton + i)) Dialog20Ok(kFirstFactorButton + i);
        SeamInvalidateTimeReadout();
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

int16_t HandleDialog20() {
  return int16_t(DialogBoxParam(hInst, MAKEINTRESOURCE(118), hwndFullScreen, Dialog20Dlg, 0) == 1);
}
