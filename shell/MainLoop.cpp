/*
 * Drives the running game from one loop: a round empties the message queue, checks the autosave,
 * then either restarts the game or makes at most one simulation update. Command sets the starting
 * state and repeats CommandStep until it returns false, sleeping between rounds. Pump records the
 * end of the program in g_quit, which CommandStep and UpdateAllowed read, so the pump has to come
 * first in a round.
 */
#include "shell/MainLoop.h"

#include "shell/MainWindows.h"
#include "shell/GameSetup.h"
#include "shell/DialogHelpers.h"
#include "sim/StaffMessages.h"
#include "sim/SimulationUpdate.h"
#include "sim/InitialAirPatrols.h"
#include "sim/EventQueue.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/SavedGame.h"

uint32_t dwLastSaveTime;

namespace {
bool g_quit = false;

// Keys for an open modeless dialog or the path editor go through its dialog keyboard first.
bool RoutedToModeless(MSG* msg) {
  if (hwndModeless && IsWindow(hwndModeless) && IsDialogMessage(hwndModeless, msg)) return true;
  return hwndOrdersDlg && IsWindow(hwndOrdersDlg) && IsDialogMessage(hwndOrdersDlg, msg);
}

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The frame is tested again for each message, since handling the previous one may have
    // destroyed it.
    if (msg.message == WM_QUIT || !IsWindow(hwndFullScreen)) {
      g_quit = true;
      return;
    }
    if (haccMain && TranslateAccelerator(hwndFullScreen, haccMain, &msg)) continue;
    if (RoutedToModeless(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (!IsWindow(hwndFullScreen)) g_quit = true;
}
}  // namespace

void StartGameEvents() {
  CreateInitialAirPatrols();
  if (GameOptions[kOptMaintenance])
    PostSeavaneEvent(nullptr, int8_t(-1), 11, nullptr, 0x80, uint32_t(300 + AbsL(Random()) % 1800));
}

void AutoSaveCheck() {
  if (nAutoSaveMinutes == 0) return;
  int16_t minutes = int16_t((GetTickCount() - dwLastSaveTime) / 1000 / 60);
  if (minutes < nAutoSaveMinutes || SaveGameName.empty()) return;
  if (!SaveGame(SaveGameName.c_str()))
    HandleMessageDialog("No Saved Game", "  OK  ", nullptr, 0, "Unable to save game!");
  // The interval restarts after a failed save too, so the failure dialog comes back after
  // nAutoSaveMinutes and not in the next round.
  dwLastSaveTime = GetTickCount();
}

bool UpdateAllowed() {
  if (hwndModeless || hwndOrdersDlg) return false;
  if (!IsWindow(hwndFullScreen) || IsIconic(hwndFullScreen)) return false;
  return !g_quit && !fExitGame;
}

uint32_t MillisecondsToNextUpdate() {
  uint32_t now = TickCount();
  uint32_t since = now >= OldGameTime ? now - OldGameTime : OldGameTime - now;
  // With 45 ticks gone the wait is (60 - 45) * 16 = 240 ms.
  return since >= 60 ? 0 : (60 - since) * 16;
}

bool CommandStep() {
  Pump();
  if (g_quit) return false;
  AutoSaveCheck();
  if (!UpdateAllowed()) return !g_quit;
  uint32_t tick = TickCount();
  if (!SimulationUpdateDue(tick)) return true;
  if (StartOverAgain) {
    WantMenuBar = 0;
    HideTheMenuBar();
    while (!SetUp(StartOverAgain) && !fExitGame) {
    }
    StartOverAgain = 0;
    if (fExitGame) {
      DestroyWindow(hwndFullScreen);
      // Destroying the frame runs FrameDestroy, which posts the quit message; the next round's
      // Pump notices and ends the loop.
      return true;
    }
    if (!SetUpRestoredGame) StartGameEvents();
    return true;
  }
  SimulationUpdate(tick);
  return true;
}

void Command() {
  g_quit = false;
  // A restored game brings its own patrols and breakdowns with it.
  if (!SetUpRestoredGame) StartGameEvents();
  dwLastSaveTime = GetTickCount();
  while (CommandStep()) {
    // Sleep until a message arrives or the next update is due; a held clock waits for input
    // (the autosave is checked at least every second).
    uint32_t wait = UpdateAllowed() ? MillisecondsToNextUpdate() : 1000;
    if (wait > 0) WaitMessageTimeout(wait);
  }
}
