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
