// Recording fake of the shell for core tests: every seam call is logged as one line of text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/SavedGame.h"

namespace fake_seam {
// Lines of the calls made since the last reset, e.g. "FatalErrorBox NewPtr: Allocation Size Exceeded".
extern std::vector<std::string> calls;
// Answer of SeamFrameWindowExists (reset makes it true again).
extern bool frame_exists;
void reset();
// Answer of Staff (reset makes it 0): the button the player would press.
extern int16_t staff_answer;
// What the player does while a staff message is up, besides answering (reset: nothing); given
// the message's mode word.
extern void (*staff_meanwhile)(uint16_t mode);
// Path of the file OpenBattleSetResFile opens (empty: it fails).
extern std::string battleset_path;
// Unattended play (reset clears it): Staff answers at once as unattended mode does, by the
// button its table names for the mode (OK gives the mode word, Cancel 0, the third button -1),
// and where unattended mode waits for the player it gives a headless run's fixed answer: the
// "play on?" question (mode 0x20) Yes, the sinking report (Cancel made the default) Cancel.
extern bool unattended;
int16_t UnattendedStaffAnswer(uint16_t mode);
// Unattended play with the dialogs' fixed answers: intercepts cancelled, message boxes closed
// by their first button, planned attacks executed.
void PlayUnattended();
// Answer of HandleIntercept (not reset): 1 when the player would send aircraft.
extern int16_t intercept_answer;
// Answer of HandleMessageDialog (not reset; 1 = the first button).
extern int16_t message_answer;
// Weapons Allocation: the bytes of the last planned list it was given (empty for none), and
// whether it executes (posts the list as an attack event, as the program's present dialog
// does) or is cancelled (frees it). reset: cancelled.
extern std::vector<uint8_t> allocation_plan;
extern bool allocation_executes;
// Answer of GetTargetType: a type letter or -1; 0 (reset) answers the target group's Type.
extern int16_t target_type_answer;
// The shell's view globals a saved game carries (SeamSaveView reads them, SeamRestoreView sets them).
extern SavedView view;
}  // namespace fake_seam
