// The shell's side of the core's seam: what the simulation and the data layer ask of windows.
#include "sim/Seam.h"

#include <initializer_list>
#include <string>

#include "platform/WinLog.h"
#include "platform/WinSound.h"
#include "shell/MainWindows.h"
#include "shell/GameSetup.h"
#include "shell/DialogHelpers.h"
#include "sim/EventQueue.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

// The error goes to the log and, while the frame is up, into the program's message box, which
// holds the program until the player has read it.
void SeamFatalErrorBox(const char* text, const char* caption) {
  std::string line = std::string(caption ? caption : "") + ": " + (text ? text : "");
  PlatformLog(line.c_str());
  if (IsWindow(hwndFullScreen)) HandleMessageDialog(caption, "OK", nullptr, 0, text);
}

void SeamWaitCursor(bool on) {
  static HCURSOR previous = nullptr;
  if (on) previous = SetCursor(hcurWait ? hcurWait : LoadCursor(nullptr, IDC_WAIT));
  else SetCursor(previous ? previous : LoadCursor(nullptr, IDC_ARROW));
}

void SeamInvalidateTimeReadout() {
  if (IsWindow(hwndCommand)) InvalidateRect(hwndCommand, &rcTimeComp, TRUE);
}

void SeamClearStaleMessageLine() {
  if (!OldMessageTime) return;
  const uint32_t now = TickCount();
  const uint32_t age = now >= OldMessageTime ? now - OldMessageTime : OldMessageTime - now;
  if (age > 600) ClearMsgLine();
}

void SeamInvalidateGroupWindow() {
  if (IsWindow(hwndGroup)) InvalidateRect(hwndGroup, nullptr, TRUE);
}

void SeamRepaintGroupFrame() {
  if (IsWindow(hwndGroup)) SendMessage(hwndGroup, WM_NCPAINT, 1, 0);
}

bool SeamFrameWindowExists() { return IsWindow(hwndFullScreen) != FALSE; }

void SeamInvalidateMiniReport() {
  if (IsWindow(hwndMiniReport)) InvalidateRect(hwndMiniReport, nullptr, TRUE);
}

void SeamBeep() { MessageBeep(0); }

