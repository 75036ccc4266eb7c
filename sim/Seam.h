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
// Redraws the mini report for the current selection; the core passes no device context.
struct HDC__;
void new_mini_report(HDC__* dc);
// Brings the menu and the command bar up to date after the selection changed.
void FixTheMenu();

// --- Staff messages and the message line ------------------------------------------------------------
struct Unit;
// The modal staff dialog (side, mode word, picture, text, unit or null); returns its result.
int16_t Staff(uint16_t side, uint16_t mode, uint16_t picture, const char* text, Unit* unit);
// Repaint after a staff message, report or order dialog.
void CleanUpAfterStaff();
// The movement orders of the active group, asked for by a staff message's "&Orders..." button:
// the Group window made the active map window and centred on the group, the menu brought up to
// date, and the group's course entered (command 40010).
void SeamMovementOrders();
// Shows one line of text in the message line (centre: the caller's centring flag).
void MessageLine(const char* text, int16_t centre);
// Clears the message line once its text has stood for more than 600 ticks.
void SeamClearStaleMessageLine();

// --- Simulation update --------------------------------------------------------------------------
// Erases the command bar's time readout so that it shows the requested time factor.
void SeamInvalidateTimeReadout();
// Repaints the Group window's frame, which shows the game clock.
void SeamRepaintGroupFrame();
// Invalidates the Group window so that it is redrawn whole.
void SeamInvalidateGroupWindow();
// Redraws the map windows that changed during the passes of an update.
void NewScreen();

// --- Event phase ------------------------------------------------------------------------------
// Whether the frame window still exists (the event phase stops when it is gone).
bool SeamFrameWindowExists();
// Invalidates the Reports window (hwndMiniReport) so the mini report is redrawn.
void SeamInvalidateMiniReport();

// --- Battleset files and the map ---------------------------------------------------------------
// Closes the open resource file and opens the chosen battleset's data file into ResFile.
// Returns the handle, or -1.
int OpenBattleSetResFile();
// Reloads the textured land picture of the current battleset.
void InitTextureMap();
// Reallocates the land and water map buffers for the current coast count.
void InitMap();
// Sets the map extent from max_x and max_y and refits the Unit window.
void InitDisplay();

// --- Sound and music --------------------------------------------------------------------------------
// Effect n (0..19) once, or in a loop until stopped or replaced; nothing with sound off.
void myPlaySound(int16_t n);
void PlayContinuousSound(int16_t n);
void myStopSound();
// Song number (51 and up) through the battleset's song table; nothing with songs off.
void LoadAndPlay(int16_t song);
// Stops and discards the current song, and stops any effect.
void StopSong();

// --- Hit pictures and the beep ------------------------------------------------------------------
// The ship picture of a unit with up to 29 impact entries (positions 0..7 and kinds) seen from
// heading (degrees); it animates at most five of them and waits until done.
void ShowShipAnim(Unit* unit, const int16_t* impacts, int16_t heading, const int16_t* types, int16_t count);
// The flash of a hit on the unit's map symbol.
void MapHit(Unit* unit);
// The system beep.
void SeamBeep();

// --- Map repaint and the intercept choice -------------------------------------------------------------
// Composes and shows the Group window (dc null: its own context; full: rebuild the land too).
void DisplayOp(HDC__* dc, int16_t full);
// Redraws every window of the game.
void RedrawEntireScreen();
// The intercept dialog over the candidates of InitIntercept (targetOnly: only those against
// TarGroupPtr); 1 when the player sent aircraft, else 0. x is not read.
int16_t HandleIntercept(int16_t x, uint8_t targetOnly);

// --- Attack orders ---------------------------------------------------------------------------------
struct Group;
// The message box: title or null, first button label, second label or null, an unused value,
// the text. One button: always 1; two: 1 for the first, 0 for the second.
int16_t HandleMessageDialog(const char* title, const char* first, const char* second, int reserved,
                            const char* text);
// The Weapons Allocation dialog over a planned attack list (from NewPtr, or null; the dialog
// takes it and frees it) in an allocation mode (an attack kind); what is executed is posted as
// an attack event of the attacking group.
void WeaponAllocation(Group* attacker, Group* target, uint8_t* plan, int8_t mode);
// The target type letter the attacker is to attack in the target group, or -1 when cancelled.
int16_t GetTargetType(Group* attacker, Group* target);

// --- Saved games ------------------------------------------------------------------------------
struct SavedView;
// Fills the view globals the shell keeps (map clicks, extent, window views) for a saved game.
void SeamSaveView(SavedView* view);
// After a restore: sets the shell's view globals, rereads the land map, reloads the textured
// map, redraws the command bar and retitles the frame.
void SeamRestoreView(const SavedView& view);
// Rebuilds the frame's title from the saved game's name.
void MakeWindowTitle();
// Clears the message lines.
void ClearDtext();
