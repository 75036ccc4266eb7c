// The shell's side of the core's seam: what the simulation and the data layer ask of windows.
#include "sim/Seam.h"

#include <initializer_list>
#include <string>

#include "platform/WinLog.h"
#include "shell/Seavane.h"
#include "shell/Setup.h"

void SeamFatalErrorBox(const char* text, const char* caption) {
  std::string line = std::string(caption ? caption : "") + ": " + (text ? text : "");
  PlatformLog(line.c_str());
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

// The staff dialog comes with the staff messages; until then a message goes to the message line
// and is answered as in unattended mode, except that a third button (switch a sensor on, start
// an intercept) is not pressed: Continue is.
int16_t Staff(uint16_t, uint16_t mode, uint16_t, const char* text, Unit*) {
  std::string line = text ? text : "";
  size_t end = line.find_first_of("\r\n");
  if (end != std::string::npos) line.resize(end);
  MessageLine(line.c_str(), 0);
  for (uint16_t bit : {0x1, 0x10, 0x2, 0x4, 0x8, 0x40, 0x80, 0x20, 0x100}) {
    if (!(mode & bit)) continue;
    return (bit == 0x1 || bit == 0x2) ? int16_t(mode) : 0;
  }
  return 0;
}
