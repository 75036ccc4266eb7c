// The shell's side of the core's seam: what the simulation and the data layer ask of windows.
#include "sim/Seam.h"

#include <initializer_list>
#include <string>

#include "platform/WinLog.h"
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

void SeamRepaintGroupFrame() {
  if (IsWindow(hwndGroup)) SendMessage(hwndGroup, WM_NCPAINT, 1, 0);
}

bool SeamFrameWindowExists() { return IsWindow(hwndFullScreen) != FALSE; }

void SeamInvalidateMiniReport() {
  if (IsWindow(hwndMiniReport)) InvalidateRect(hwndMiniReport, nullptr, TRUE);
}


// The target type as the player sees the group; when it holds more than one of surface units,
// submarines and aircraft, the first present of surface and submarine is taken.
int16_t GetTargetType(Group* attacker, Group* target) {
  if (!target) return -1;
  char result = ShowAllFlag ? target->Type : get_group_type(target, 1);
  if (!attacker || attacker->Side == EnemySide) return result;
  bool surface = false, submarine = false, air = false;
  for (const Unit* u = target->Units; u; u = u->GroupNext) {
    if (u->Contact == 0 && !ShowAllFlag) continue;
    const char t = u->Type;
    if (t == 'S' || t == 'C' || t == 'a' || t == 'b' || t == 'p' || t == 'c') surface = true;
    else if (t == 'U') submarine = true;
    else if (t == 'H' || t == 'A') air = true;
  }
  if (int(surface) + int(submarine) + int(air) < 2) return result;
  if (surface) {
    const bool keep = result == 'C' || result == 'a' || result == 'b' || result == 'p' || result == 'c';
    return keep ? result : 'S';
  }
  return 'U';
}
