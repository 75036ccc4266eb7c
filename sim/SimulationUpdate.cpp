/*
 * Advances the game clock and drives the 21 phases of the simulation. Below a factor of 30, one
 * update runs a single pass over the next slice of groups, so that the whole list is covered in
 * about 30 game seconds; from 30 up, it runs one pass over all groups for each 30 seconds. Phases
 * share StartGroup, EndGroup and the clock as globals, which must be set before SimulationPass. A
 * restart request in StartOverAgain cuts the pass short, and the windows are still brought up to
 * date afterwards.
 */
#include "sim/SimulationUpdate.h"

#include "combat/DamageControl.h"
#include "combat/AirDefence.h"
#include "combat/WeaponFlight.h"
#include "combat/Detection.h"
#include "sim/Movement.h"
#include "sim/PathFollowing.h"
#include "sim/Weather.h"
#include "sim/AirDoctrine.h"
#include "sim/Doctrine.h"
#include "sim/MovementOrders.h"
#include "sim/AirOperations.h"
#include "sim/Seam.h"
#include "sim/EventQueue.h"
#include "sim/MapState.h"
#include "sim/StaffWarnings.h"
#include "sim/Victory.h"
#include "state/Primitives.h"
#include "state/Records.h"

int32_t GameTime = 0;
int32_t GameTimeLeft = 0;
int32_t TimeFactor = 1;
int32_t NewTimeFactor = 1;
uint32_t OldGameTime = 0;
int32_t LastCommandTime = 0;

int32_t SearchTime = 0;
int32_t AirTime = 0;
int32_t MoveTime = 0;
int32_t EffectTime101 = 0;
int32_t EffectTime102 = 0;
int32_t EffectTime103 = 0;
int32_t EffectTime104 = 0;
int32_t WeatherTime = 0;
int32_t EffectTimeVic = 0;
int32_t EffectTimeStaff = 0;

Group* StartGroup = nullptr;
Group* EndGroup = nullptr;
int16_t effNum = 0;
int16_t lasteffNum = 0;
uint8_t EventBreakFlag = 0;
uint16_t StartOverAgain = 0;
bool NewTacMapFlag = false;
bool NewOpMapFlag = false;

namespace {

PhaseObserver gObserver = nullptr;

// Gives -1 for a factor not in the table; the two callers then leave the requested factor alone.
int TimeFactorIndex(int32_t factor) {
  for (int i = 0; i < 8; ++i)
    if (kTimeFactors[i] == factor) return i;
  return -1;
}

// The window the player works in when the Group (operational) window is active.
constexpr int kGroupWindow = 3;

void RunPhase(int16_t phase) {
  switch (phase) {
    case 0: MoveUnits(); break;
    case 1: eff200(0); break;
    case 2: eff111(); break;
    case 4:
      // Search runs at most once in 30 game seconds: at factor 10 on every third update, at 30 and
      // above on every pass. The difference is taken in 64 bits so that it cannot overflow.
      if (static_cast<int64_t>(GameTime) - SearchTime >= 30) {
        SearchTime = GameTime;
        Search();
        if (ActiveWindow == kGroupWindow && IsValidPtr(ActGroupPtr) &&
            (ActGroupPtr->Type == 'A' || ActGroupPtr->Type == 'H'))
          UpdateActive_mini_report(ActGroupPtr, -1);
      }
      break;
    case 5: eff102(); break;
    case 6: eff100(); break;
    case 8: eff103(); break;
    case 9: eff104(); break;
    case 10: eff107(); break;
    case 11: eff108(); break;
    case 12: eff115(); break;
    case 13: eff114(); break;
    case 14: eff113(); break;
    case 15: eff112(); break;
    case 16: eff116(); break;
    case 17:
      if (WeatherGroups) eff201(0);
      break;
    case 18: ProcessEvents(); break;
    case 19: CheckVictory(); break;
    case 20: CheckGroupStaff(); break;
    default: break;  // phases 3 and 7 do nothing
  }
}

int32_t CountGroups() {
  int32_t n = 0;
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next) ++n;
  return n;
}

// Must run before StartGroup is taken from the head of the list, because sorting can change which
// group comes first.
void ReSortMasterLists() {
  re_sort_unit_list();
  re_sort_group_list();
}

}  // namespace

void IncreaseTimeFactor() {
  // Steps from the requested factor, not the one in force, so several key presses between updates
  // add up.
  const int i = TimeFactorIndex(NewTimeFactor);
  if (i >= 0 && i < 7) NewTimeFactor = kTimeFactors[i + 1];
  SeamInvalidateTimeReadout();
}

void DecreaseTimeFactor() {
  const int i = TimeFactorIndex(NewTimeFactor);
  if (i > 0) NewTimeFactor = kTimeFactors[i - 1];
  SeamInvalidateTimeReadout();
}

// Rounded up so that the slices cover all groups within the step. 20 groups at factor 10 make 3
// slices of (20 + 2) / 3 = 7, that is 7, 7 and 6. A factor outside 1..29 gives one slice of all
// groups.
int32_t GroupSliceSize(int32_t groups, int32_t factor) {
  if (factor < 1 || factor >= 30 || groups <= 0) return groups > 0 ? groups : 0;
  const int32_t slices = 30 / factor;
  return (groups + slices - 1) / slices;
}

bool SimulationUpdateDue(uint32_t tickNow) {
  // Widened before subtracting, so a wrapped counter shows as a large negative difference: 10
  // after 4294967290 counts as due.
  const int64_t d = static_cast<int64_t>(tickNow) - static_cast<int64_t>(OldGameTime);
  return d >= 60 || d <= -60;
}

PhaseObserver SetPhaseObserver(PhaseObserver observer) {
  PhaseObserver old = gObserver;
  gObserver = observer;
  return old;
}

bool SimulationPass() {
  // The loop counter is the global effNum, so code run inside a phase can see or change it. The
  // local copy keeps the number reported afterwards equal to the phase that ran.
  for (effNum = 0; effNum <= 20; ++effNum) {
    EventBreakFlag = 0;
    CheckPulsingSensors();
    const int16_t phase = effNum;
    RunPhase(phase);
    lasteffNum = phase;
    if (gObserver) gObserver(phase);
    // The request is not cleared here; while it stands, a further pass would end after phase 0.
    if (StartOverAgain) {
      effNum = 99;
      return false;
    }
  }
  return true;
}

void SimulationUpdate(uint32_t tickNow) {
  TimeFactor = NewTimeFactor;
  OldGameTime = tickNow;
  // A factor outside 1..1800 cannot come from the controls; take it as the nearest sound one.
  if (TimeFactor < 1) TimeFactor = 1;
  // Cleared before the passes, so a map change noted by a phase is still set when NewScreen is
  // called.
  NewTacMapFlag = false;
  NewOpMapFlag = false;

  if (TimeFactor < 30) {
    // Added as unsigned so that overflow wraps instead of being undefined.
    GameTime = static_cast<int32_t>(static_cast<uint32_t>(GameTime) + static_cast<uint32_t>(TimeFactor));
    GameTimeLeft = static_cast<int32_t>(static_cast<uint32_t>(GameTimeLeft) - static_cast<uint32_t>(TimeFactor));
    SeamRepaintGroupFrame();
    // Every 30 game seconds the lists are sorted and slicing starts again at the head. Sorting
    // between slices could make a group be missed or run twice.
    if (static_cast<int64_t>(GameTime) - LastCommandTime >= 30) {
      ReSortMasterLists();
      StartGroup = EndGroup = Bhead.FirstGroup;
      LastCommandTime = GameTime;
    }
    const int32_t perSlice = GroupSliceSize(CountGroups(), TimeFactor);
    // The new slice begins where the last one ended. When the list is used up both pointers are
    // null and the slice is empty until the next restart.
    StartGroup = EndGroup;
    if (StartGroup)
      for (int32_t i = 0; i < perSlice && EndGroup; ++i) EndGroup = EndGroup->Next;
    SimulationPass();
  } else {
    // Factor 300 gives 10 passes. A remainder is dropped: 45 would give one pass and advance the
    // clock by 30.
    const int32_t passes = TimeFactor / 30;
    for (int32_t pass = 0; pass < passes; ++pass) {
      GameTimeLeft = static_cast<int32_t>(static_cast<uint32_t>(GameTimeLeft) - 30u);
      GameTime = static_cast<int32_t>(static_cast<uint32_t>(GameTime) + 30u);
      ReSortMasterLists();
      StartGroup = Bhead.FirstGroup;
      EndGroup = nullptr;
      // Leaves the remaining passes but not the update, so the clock and window refresh below
      // still happen.
      if (!SimulationPass()) break;
    }
  }

  // What the map windows' repaint sets, set here too so that runs without windows agree.
  MarkBasesExact();
  UpdateClockState();
  NewScreen();
  SeamRepaintGroupFrame();
  UnlockCode();
}

void UnlockCode() {}
void EventTask() {}
void CheckCursor() {}
void CheckPulsingSensors() {}
