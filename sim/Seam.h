// The core's calls into the shell: the only way state/, sim/ and combat/ reach windows, dialogs,
// sounds and the message line. The program links the shell's definitions; core tests and
// benchmarks link tests/fakes/FakeSeam.cpp, which records the calls and answers questions.
// Keep this header short and grouped; add a call here, never include a shell header in the core.
#pragma once

#include <cstdint>

// --- Fatal errors -----------------------------------------------------------------------------
// System-modal error box (text, caption) shown before the program exits at once.
void SeamFatalErrorBox(const char* text, const char* caption);

// --- Cursor ---------------------------------------------------------------------------------------
// Shows the wait cursor (on) or restores the previous cursor (off), around a busy wait.
void SeamWaitCursor(bool on);

// --- Selection and menus ----------------------------------------------------------------------------
// Redraws the mini report for the current selection (no device context).
void SeamNewMiniReport();
// Brings the menus up to date after the selection changed.
void SeamFixTheMenu();

// --- Simulation update --------------------------------------------------------------------------
// The window the player works in (3 = the Group window); the detection phase refreshes the
// mini report of an active air group when it is the Group window.
int SeamActiveWindow();
// Erases the command bar's time readout so that it shows the requested time factor.
void SeamInvalidateTimeReadout();
// Repaints the Group window's frame, which shows the game clock.
void SeamRepaintGroupFrame();
// Redraws the map windows that changed during the passes of an update.
void SeamNewScreen();
