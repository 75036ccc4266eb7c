#include "dialogs/Dial2.h"

#include "platform/WinLog.h"
#include "sim/Command.h"
#include "sim/Seam.h"

int Dialog20CheckedButton() {
  for (int i = 0; i < 8; ++i)
    if (kTimeFactors[i] == NewTimeFactor) return kFirstFactorButton + i;
  return 0;
}

void Dialog20Ok(int checkedButton) {
  int i = checkedButton - kFirstFactorButton;
  if (i >= 0 && i < 8) NewTimeFactor = kTimeFactors[i];
  SeamInvalidateTimeReadout();
}

// Until the platform runs dialog templates the dialog cannot be shown; the factor is then
// changed with the command bar's buttons.
int16_t HandleDialog20() {
  PlatformLog("Set Time Compression: use - Slow and + Fast");
  return 0;
}
