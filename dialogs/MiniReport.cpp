#include "dialogs/MiniReport.h"

#include <cstdio>
#include <cstring>

#include "shell/MainWindows.h"
#include "state/Records.h"

// The mini report's pages come with the reports; until then it names the selected group.
void new_mini_report(HDC dc) {
  if (!dc) {
    if (IsWindow(hwndMiniReport)) InvalidateRect(hwndMiniReport, nullptr, TRUE);
    return;
  }
  RECT rc;
  GetClientRect(hwndMiniReport, &rc);
  FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (!ActGroupPtr) return;
  char text[40];
  std::snprintf(text, sizeof text, "Group %.2s", ActGroupPtr->Id);
  int old = SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 6, 6, text, int(std::strlen(text)));
  SetBkMode(dc, old);
}
