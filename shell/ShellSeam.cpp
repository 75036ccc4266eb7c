// The shell's side of the core's seam: what the simulation and the data layer ask of windows.
#include "sim/Seam.h"

#include <initializer_list>
#include <string>

#include "platform/WinLog.h"
#include "platform/WinSound.h"
#include "shell/MainWindows.h"
#include "shell/GameSetup.h"
#include "shell/MapDrawing.h"
#include "shell/MapWindows.h"
#include "shell/DialogHelpers.h"
#include "shell/MapDrawing.h"
#include "shell/MapWindows.h"
#include "dialogs/AttackOrders.h"
#include "state/SavedGame.h"
#include "sim/EventQueue.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

// The error goes to the log and, while the frame is up, into the program's message box, which
// holds the program until the player has read it.
void SeamFatalErrorBox(const char* text, const char* caption) {
  // Either argument may be null; an empty string stands in, since a std::string must not be built
  // from a null pointer. The log is written first, so the text is kept even when there is no frame
  // to show it in.
  std::string line = std::string(caption ? caption : "") + ": " + (text ? text : "");
  PlatformLog(line.c_str());
  if (IsWindow(hwndFullScreen)) HandleMessageDialog(caption, "OK", nullptr, 0, text);
}

// The stored cursor survives between calls, so on and off belong in pairs: a second on before the
// off would store the wait cursor itself as the one to put back.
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
  // The distance is taken both ways because the values are unsigned. With a stamp of 1000 and a
  // clock of 990, now - OldMessageTime would wrap to 4294967286 and clear the line at once; this
  // gives 10 and keeps it.
  const uint32_t age = now >= OldMessageTime ? now - OldMessageTime : OldMessageTime - now;
  if (age > 600) ClearMsgLine();
}

void SeamInvalidateGroupWindow() {
  if (IsWindow(hwndGroup)) InvalidateRect(hwndGroup, nullptr, TRUE);
}

void SeamRepaintGroupFrame() {
  // A region value of 1 stands for the whole frame, so the border and caption are redrawn while
  // the client area is left alone.
  if (IsWindow(hwndGroup)) SendMessage(hwndGroup, WM_NCPAINT, 1, 0);
}

bool SeamFrameWindowExists() { return IsWindow(hwndFullScreen) != FALSE; }

void SeamInvalidateMiniReport() {
  if (IsWindow(hwndMiniReport)) InvalidateRect(hwndMiniReport, nullptr, TRUE);
}

void SeamBeep() { MessageBeep(0); }


// The view globals a saved game carries, and what a restored game needs of the windows.
void SeamSaveView(SavedView* v) {
  if (!v) return;
  // This list must match the one in SeamRestoreView; a value present in only one of them would not
  // survive a save and restore.
  v->WhichWindowLast = WhichWindowLast;
  v->LastGroupX = LastGroupX;
  v->LastGroupY = LastGroupY;
  v->LastUnitX = LastUnitX;
  v->LastUnitY = LastUnitY;
  v->NewGroupX = NewGroupX;
  v->NewGroupY = NewGroupY;
  v->NewUnitX = NewUnitX;
  v->NewUnitY = NewUnitY;
  v->MaxX2 = MaxX2;
  v->MaxY2 = MaxY2;
  v->DialMouseLon = DialMouseLon;
  v->DialMouseLat = DialMouseLat;
  v->op_map_midx = op_map_midx;
  v->op_map_midy = op_map_midy;
  v->op_map_maxx = op_map_maxx;
  v->op_map_maxy = op_map_maxy;
  v->tac_map_midx = tac_map_midx;
  v->tac_map_midy = tac_map_midy;
  v->tac_map_maxx = tac_map_maxx;
  v->tac_map_maxy = tac_map_maxy;
}

void SeamRestoreView(const SavedView& v) {
  WhichWindowLast = v.WhichWindowLast;
  LastGroupX = v.LastGroupX;
  LastGroupY = v.LastGroupY;
  LastUnitX = v.LastUnitX;
  LastUnitY = v.LastUnitY;
  NewGroupX = v.NewGroupX;
  NewGroupY = v.NewGroupY;
  NewUnitX = v.NewUnitX;
  NewUnitY = v.NewUnitY;
  MaxX2 = v.MaxX2;
  MaxY2 = v.MaxY2;
  DialMouseLon = v.DialMouseLon;
  DialMouseLat = v.DialMouseLat;
  op_map_midx = v.op_map_midx;
  op_map_midy = v.op_map_midy;
  op_map_maxx = v.op_map_maxx;
  op_map_maxy = v.op_map_maxy;
  tac_map_midx = v.tac_map_midx;
  tac_map_midy = v.tac_map_midy;
  tac_map_maxx = v.tac_map_maxx;
  tac_map_maxy = v.tac_map_maxy;
  if (hbmBox) {
    DeleteObject(hbmBox);
    hbmBox = nullptr;
  }
  // These steps follow the assignments, so whatever they read from the view globals belongs to the
  // restored game.
  ReadTheMap();
  InitTextureMap();
  if (IsWindow(hwndCommand)) InvalidateRect(hwndCommand, nullptr, TRUE);
  MakeWindowTitle();
}
void SeamMovementOrders() {
  PulseRing = 0;
  lastPulseRing = -1;
  svSetActiveWindow(3);
  FixTheMenu();
  CenterWindow();
  // SendMessage returns only after the frame has handled the command, which therefore runs with
  // the window switch and menu update already done.
  if (IsWindow(hwndFullScreen)) SendMessage(hwndFullScreen, WM_COMMAND, 40010, 0);
}

