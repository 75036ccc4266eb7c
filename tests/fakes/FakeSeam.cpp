/*
 * Stands in for the window, dialog and sound calls that the simulation makes, so that it runs in a
 * test with neither a screen nor a player. Most functions append one line of text to
 * fake_seam::calls, in call order, and tests then compare, count or search those lines, so a
 * change of wording or spacing breaks them. Functions that must answer take their value from
 * fake_seam variables which a test sets before the call. The log and those variables are shared
 * state that outlives a single test, so a fixture calls reset() once its own setup calls are done.
 */
#include "tests/fakes/FakeSeam.h"

#include "sim/Seam.h"
#include "sim/EventQueue.h"
#include "sim/StaffMessages.h"
#include "state/SavedGame.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/ResourceFile.h"

#include <cstdio>
#include <string>

namespace fake_seam {
std::vector<std::string> calls;
bool frame_exists = true;
int16_t staff_answer = 0;
// Optional hook run inside Staff, for a test that needs the game state to change while a question
// is open; null means no hook.
void (*staff_meanwhile)(uint16_t mode) = nullptr;
bool unattended = false;
// Empties the log and restores the defaults of the variables named here. battleset_path, view,
// intercept_answer and message_answer keep their values, so a test that changes one of those has
// to put it back itself.
void reset() {
  calls.clear();
  frame_exists = true;
  staff_answer = 0;
  staff_meanwhile = nullptr;
  unattended = false;
  allocation_plan.clear();
  allocation_executes = false;
  target_type_answer = 0;
}
}  // namespace fake_seam

// Unlike Staff and MessageLine, this appends both strings without a null check, so callers must
// pass real text. It returns to the caller.
void SeamFatalErrorBox(const char* text, const char* caption) {
  fake_seam::calls.push_back(std::string("FatalErrorBox ") + caption + ": " + text);
  // The program ends right after the box: say so on stderr, where death tests can see it.
  std::fprintf(stderr, "FatalErrorBox %s: %s\n", caption, text);
}

void SeamWaitCursor(bool on) { fake_seam::calls.push_back(on ? "WaitCursor on" : "WaitCursor off"); }
void new_mini_report(HDC__*) { fake_seam::calls.push_back("NewMiniReport"); }
void FixTheMenu() { fake_seam::calls.push_back("FixTheMenu"); }
// Numbers are logged in decimal, so mode 0x210 with picture 97 for side 1 reads "Staff 1 528 97:
// ...". The unit is not logged, and null text leaves nothing after the colon.
int16_t Staff(uint16_t side, uint16_t mode, uint16_t picture, const char* text, Unit*) {
  fake_seam::calls.push_back("Staff " + std::to_string(side) + " " + std::to_string(mode) + " " +
                             std::to_string(picture) + ": " + (text ? text : ""));
  // The hook runs after the question is logged and before the answer is chosen, so it can still
  // change staff_answer or unattended for this same call.
  if (fake_seam::staff_meanwhile) fake_seam::staff_meanwhile(mode);
  // Unattended play takes precedence: staff_answer is then ignored.
  if (fake_seam::unattended) return fake_seam::UnattendedStaffAnswer(mode);
  return fake_seam::staff_answer;
}
int16_t fake_seam::UnattendedStaffAnswer(uint16_t mode) {
  // The computer's side answers by the same table; the "play on?" question has no automatic
  // button there and takes Yes.
  return fDefaultClose ? 0 : StaffRuleAnswer(mode);
}
void CleanUpAfterStaff() { fake_seam::calls.push_back("CleanUpAfterStaff"); }
void MessageLine(const char* text, int16_t) {
  fake_seam::calls.push_back(std::string("MessageLine ") + (text ? text : ""));
}
// Leaves no line in the log, so tests that check an exact number of calls do not see it.
void SeamClearStaleMessageLine() {}
void SeamInvalidateGroupWindow() { fake_seam::calls.push_back("InvalidateGroupWindow"); }
void SeamInvalidateTimeReadout() { fake_seam::calls.push_back("InvalidateTimeReadout"); }
void SeamRepaintGroupFrame() { fake_seam::calls.push_back("RepaintGroupFrame"); }
void NewScreen() { fake_seam::calls.push_back("NewScreen"); }
bool SeamFrameWindowExists() { return fake_seam::frame_exists; }
void SeamInvalidateMiniReport() { fake_seam::calls.push_back("InvalidateMiniReport"); }

// The battleset data file is the file at fake_seam::battleset_path (none when empty).
namespace fake_seam {
std::string battleset_path;
}
int OpenBattleSetResFile() {
  fake_seam::calls.push_back("OpenBattleSetResFile");
  // With no path set, the current resource file is closed before -1 is returned, so no earlier
  // file stays open behind the failure. The call is logged in both cases.
  if (fake_seam::battleset_path.empty()) {
    CloseResFile();
    return -1;
  }
  return OpenResFile(fake_seam::battleset_path.c_str());
}
void InitTextureMap() { fake_seam::calls.push_back("InitTextureMap"); }
void InitMap() { fake_seam::calls.push_back("InitMap"); }
void InitDisplay() { fake_seam::calls.push_back("InitDisplay"); }

// Calls the shell's own modules define are weak, so that a test may link both.
#define FAKE_SEAM_WEAK __attribute__((weak))
FAKE_SEAM_WEAK void myPlaySound(int16_t n) { fake_seam::calls.push_back("PlaySound " + std::to_string(n)); }
FAKE_SEAM_WEAK void PlayContinuousSound(int16_t n) {
  fake_seam::calls.push_back("PlayContinuousSound " + std::to_string(n));
}
FAKE_SEAM_WEAK void myStopSound() { fake_seam::calls.push_back("StopSound"); }
FAKE_SEAM_WEAK void LoadAndPlay(int16_t song) { fake_seam::calls.push_back("LoadAndPlay " + std::to_string(song)); }
FAKE_SEAM_WEAK void StopSong() { fake_seam::calls.push_back("StopSong"); }

// Hit pictures: "ShowShipAnim <unit name> h<heading> <position>/<kind>...", "MapHit <name>".
FAKE_SEAM_WEAK void ShowShipAnim(Unit* unit, const int16_t* impacts, int16_t heading, const int16_t* types,
                                 int16_t count) {
  std::string line = std::string("ShowShipAnim ") + (unit ? unit->Name : "none") + " h" + std::to_string(heading);
  // Each impact adds one "position/kind" pair and so exactly one slash; tests count the slashes to
  // tell a two-missile hit from a single torpedo's.
  for (int i = 0; i < count; ++i)
    line += " " + std::to_string(impacts[i]) + "/" + std::to_string(types[i]);
  fake_seam::calls.push_back(line);
}
FAKE_SEAM_WEAK void MapHit(Unit* unit) { fake_seam::calls.push_back(std::string("MapHit ") + (unit ? unit->Name : "none")); }
FAKE_SEAM_WEAK void SeamBeep() { fake_seam::calls.push_back("Beep"); }

// "MovementOrders <id of the active group>".
FAKE_SEAM_WEAK void SeamMovementOrders() {
  fake_seam::calls.push_back(std::string("MovementOrders ") + (ActGroupPtr ? ActGroupPtr->Id : "none"));
}

// Weak as well: the shell defines these for real.
FAKE_SEAM_WEAK void DisplayOp(HDC__*, int16_t full) { fake_seam::calls.push_back("DisplayOp " + std::to_string(full)); }
FAKE_SEAM_WEAK void RedrawEntireScreen() { fake_seam::calls.push_back("RedrawEntireScreen"); }
namespace fake_seam {
int16_t intercept_answer = 0;
}
// The answer is fixed by intercept_answer; only targetOnly reaches the log.
FAKE_SEAM_WEAK int16_t HandleIntercept(int16_t, uint8_t targetOnly) {
  fake_seam::calls.push_back("HandleIntercept " + std::to_string(targetOnly));
  return fake_seam::intercept_answer;
}

// Attack orders: the message box and the two order dialogs.
namespace fake_seam {
int16_t message_answer = 1;
std::vector<uint8_t> allocation_plan;
bool allocation_executes = false;
int16_t target_type_answer = 0;
}
FAKE_SEAM_WEAK int16_t HandleMessageDialog(const char* title, const char* first, const char* second, int,
                                           const char* text) {
  // Gives "MessageBox title [first|second]: text"; a null second button drops the bar as well,
  // leaving "[first]".
  fake_seam::calls.push_back(std::string("MessageBox ") + (title ? title : "") + " [" + (first ? first : "") +
                             (second ? std::string("|") + second : std::string()) + "]: " + (text ? text : ""));
  return fake_seam::message_answer;
}
namespace {
std::string GroupName(const Group* g) { return g ? std::string(g->Id) : std::string("none"); }
}  // namespace
FAKE_SEAM_WEAK void WeaponAllocation(Group* attacker, Group* target, uint8_t* plan, int8_t mode) {
  const uint32_t size = plan ? GetPtrSize(plan) : 0;
  // The bytes are copied before the plan is posted or released below, so a test can inspect them
  // afterwards. A null plan has size 0 and leaves the copy empty.
  fake_seam::allocation_plan.assign(plan, plan + size);
  // The last two figures are the plan's first byte, or -1 for a null plan, and the mode.
  fake_seam::calls.push_back("WeaponAllocation " + GroupName(attacker) + " " + GroupName(target) + " " +
                             std::to_string(plan ? int(plan[0]) : -1) + " " + std::to_string(mode));
  // With allocation_executes set, the plan goes out as a kEvAttack event for the whole group, as
  // if the player had confirmed it. Otherwise, or without an attacker, it is released here. Either
  // way the caller must not use the plan again.
  if (plan && fake_seam::allocation_executes && attacker)
    PostSeavaneEvent(attacker, static_cast<int8_t>(kWholeGroup), kEvAttack, plan, kEventCountdown, 0);
  else
    DisposPtr(plan);
}
FAKE_SEAM_WEAK int16_t GetTargetType(Group* attacker, Group* target) {
  fake_seam::calls.push_back("GetTargetType " + GroupName(attacker) + " " + GroupName(target));
  // Zero means no override: the target's own type letter is returned, such as 'S' (83) for a
  // surface group, or -1 without a target.
  if (fake_seam::target_type_answer) return fake_seam::target_type_answer;
  return target ? target->Type : -1;
}

// Sets up a run with no one answering: staff questions follow the rule table, message boxes return
// 1, intercept dialogs return 0 and weapon allocations are carried out. Call it after reset(),
// which would switch unattended and allocation_executes off again.
void fake_seam::PlayUnattended() {
  unattended = true;
  intercept_answer = 0;
  message_answer = 1;
  allocation_executes = true;
}

// Saved games: the shell's view globals live here.
namespace fake_seam {
SavedView view;
}
// Copies the stored view out without logging, while restoring a view is logged; a null pointer is
// ignored.
void SeamSaveView(SavedView* view) {
  if (view) *view = fake_seam::view;
}
void SeamRestoreView(const SavedView& view) {
  fake_seam::view = view;
  fake_seam::calls.push_back("RestoreView");
}
void MakeWindowTitle() { fake_seam::calls.push_back("MakeWindowTitle"); }
void ClearDtext() { fake_seam::calls.push_back("ClearDtext"); }
