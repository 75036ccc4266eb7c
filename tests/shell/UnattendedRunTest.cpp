// The program started as its executable starts it with "autotest" on the command line, headless
// on the fake clock. A scripted player chooses VEMO, the default options and "Channel Patrol",
// keeps the largest time factor through the Time Compression dialog, and answers only what the
// unattended run leaves waiting, after checking that it waits: the game stands still under it.
// The game plays to its end and the battleset screen comes back for the next one.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/TimeCompressionDialog.h"
#include "platform/WinDialog.h"
#include "platform/WinModule.h"
#include "platform/WinTest.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/SelectionScreens.h"
#include "shell/StaffDialog.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "sim/StaffMessages.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/ScenarioLoad.h"
#include "tests/fakes/UnattendedTable.h"
#include "tests/shell/GameTestAids.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";

constexpr int kStaffTemplate = 128, kAllocationTemplate = 132, kInterceptTemplate = 159;
constexpr int kBattlesetTemplate = 103, kOptionsTemplate = 104, kScenarioTemplate = 105;
constexpr int kTimeTemplate = 118, kMessageTemplate = 152;
constexpr int kThirdButton = 1139, kStaffText = 1141, kScenarioList = 1000;
constexpr UINT kTimeCompressionCommand = 40018;
constexpr int32_t kLargestFactor = kTimeFactors[7];
// A dialog still open this long after it opened waits for the player: ten periods of the
// unattended timer.
constexpr DWORD kWaitMs = 10 * kStaffTimerMs;

bool HaveBattleset() {
  return std::filesystem::exists(kGameDir + "/VEMO.RES") && std::filesystem::exists(kGameDir + "/art");
}

std::string ItemText(HWND dlg, int id) {
  char text[2048] = {};
  GetDlgItemText(dlg, id, text, sizeof text);
  return text;
}

bool Shown(HWND dlg, int id) {
  HWND item = GetDlgItem(dlg, id);
  return item && IsWindowVisible(item);
}

// A dialog the run opened, as the scripted player saw it.
struct Seen {
  HWND dlg = nullptr;
  int id = 0;
  DWORD openedAt = 0;       // fake clock
  int32_t gameTime = 0;     // the game clock when it opened
  int32_t timeLeft = 0;
  int32_t factor = 0;       // the time factor in force
  bool looked = false;      // its buttons were read, once it was up
  std::string text;         // staff message: its text and its visible buttons
  std::string ok, cancel, third;
  int defaultButton = 0;
  bool answered = false;    // pressed by the player (the selector and the factor: at once)
  bool waited = false;      // pressed by the player after standing open kWaitMs
  bool gone = false;
  DWORD seenUpFor = 0;      // fake ms from opening to the last time it was seen up
  bool upWhenPressed = false;
  bool stoodStill = true;   // the game clock did not move while it waited
  DWORD openFor = 0;        // fake ms from opening to the player's press

  // A staff question unattended mode leaves to the player: "play on?" and the sinking report.
  bool IsWaitingQuestion() const { return third == "&Status" || defaultButton == IDCANCEL; }
};

// The scripted player: everything it saw and did.
struct Player {
  std::vector<Seen> dialogs;
  int battlesetScreens = 0;
  int factorAsks = 0;
  bool factorAsked = false;
  bool abandoning = false, closeAsked = false;
  std::string abandonedWhy;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  int32_t startTime = 0, timeLimit = 0;  // of the game, taken once it runs
  bool scenarioFound = false;
};
Player* g_player = nullptr;

// The longest the run may take, sanitizers on, and the game time past its limit by which it
// must have ended.
constexpr int kRunSeconds = 600;
constexpr int32_t kEndGraceSeconds = 2 * kLargestFactor;

// The newest dialog still up; the ones that went meanwhile are noted.
Seen* OpenDialog() {
  Seen* open = nullptr;
  for (Seen& s : g_player->dialogs) {
    if (s.gone) continue;
    if (IsWindow(s.dlg)) {
      open = &s;
      s.seenUpFor = GetTickCount() - s.openedAt;
    } else {
      s.gone = true;
    }
  }
  return open;
}

void Press(Seen& s, int button, bool afterWaiting) {
  s.answered = true;
  s.waited = afterWaiting;
  s.openFor = GetTickCount() - s.openedAt;
  s.stoodStill = GameTime == s.gameTime;
  s.upWhenPressed = IsWindowVisible(s.dlg) != 0;
  PostMessage(s.dlg, WM_COMMAND, WPARAM(button), 0);
}

void SaveShot(const Seen& s, const char* name) {
  SaveFrameWithPopup(s.dlg, std::string(SEAVANE_TEST_OUTPUT) + "/" + name);
}

// The scenario of that title on the scenario screen, chosen as a new game.
void ChooseScenario(Seen& s, const char* title) {
  HWND list = GetDlgItem(s.dlg, kScenarioList);
  const LRESULT rows = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (LRESULT r = 0; r < rows; ++r) {
    char text[256] = {};
    SendMessage(list, LB_GETTEXT, WPARAM(r), LPARAM(text));
    if (std::string(text).find(title) == std::string::npos) continue;
    SendMessage(list, LB_SETCURSEL, WPARAM(r), 0);
    g_player->scenarioFound = true;
  }
  Press(s, IDOK, false);
}

// What a player does when a dialog of the run is up and nothing else happens (the layer's idle
// hook inside every modal loop).
void PlayerLooks() {
  Seen* s = OpenDialog();
  if (!s || s->answered) return;
  if (!s->looked) {
    s->looked = true;
    s->ok = Shown(s->dlg, IDOK) ? ItemText(s->dlg, IDOK) : "";
    s->cancel = Shown(s->dlg, IDCANCEL) ? ItemText(s->dlg, IDCANCEL) : "";
    s->third = Shown(s->dlg, kThirdButton) ? ItemText(s->dlg, kThirdButton) : "";
    const LRESULT def = SendMessage(s->dlg, DM_GETDEFID, 0, 0);
    s->defaultButton = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : 0;
  }
  switch (s->id) {
    case kBattlesetTemplate:
      if (g_player->battlesetScreens == 1 && !g_player->abandoning) {
        Press(*s, IDOK, false);  // VEMO, the only battleset, comes selected
      } else {
        // The windows behind it are drawn again while the ended game's records are gone, as
        // when the screen is uncovered.
        RedrawWindow(hwndFullScreen, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        SaveShot(*s, "unattended-run-battleset-again.png");
        Press(*s, IDCANCEL, false);  // Exit
      }
      return;
    case kOptionsTemplate: Press(*s, IDOK, false); return;
    case kScenarioTemplate: ChooseScenario(*s, "Channel Patrol"); return;
    case kTimeTemplate:
      CheckRadioButton(s->dlg, kFirstFactorButton, kFirstFactorButton + 7, kFirstFactorButton + 7);
      g_player->factorAsked = false;
      Press(*s, IDOK, false);
      return;
    case kMessageTemplate:
      if (g_player->abandoning) {
        Press(*s, IDOK, false);
        return;
      }
      break;
  }
  if (GetTickCount() - s->openedAt < kWaitMs) {
    WinTestAdvanceClock(250);  // nothing is due: the player waits
    return;
  }
  // It waits for the player: the written answers of the unattended table.
  int button = IDCANCEL;
  if (s->id == kAllocationTemplate) button = IDOK;  // execute the plan
  if (s->id == kStaffTemplate && s->third == "&Status") button = IDOK;  // Yes: play on
  const bool firstOfItsKind = [&] {
    for (const Seen& o : g_player->dialogs)
      if (&o != s && o.waited && o.id == s->id && o.third == s->third) return false;
    return true;
  }();
  if (firstOfItsKind) {
    const std::string name = s->id == kStaffTemplate
                                 ? (s->third == "&Status" ? "question" : "sinking-report")
                                 : "dialog-" + std::to_string(s->id);
    SaveShot(*s, ("unattended-run-waiting-" + name + ".png").c_str());
  }
  Press(*s, button, true);
}

// Once a second of the fake clock, in whatever loop runs: the time factor asked for again when
// the game dropped it, and the run given up when it does not end.
void PlayerWatches(HWND, UINT, UINT_PTR, DWORD) {
  Player& p = *g_player;
  if (!p.abandoning) {
    const auto spent = std::chrono::steady_clock::now() - p.started;
    std::string why;
    if (spent > std::chrono::seconds(kRunSeconds)) why = "the run passed its wall-clock limit";
    if (p.timeLimit && GameTime > p.startTime + p.timeLimit + kEndGraceSeconds)
      why = "the game went on past its time limit";
    if (!why.empty()) {
      p.abandoning = true;
      p.abandonedWhy = why + " at game time " + std::to_string(GameTime);
    }
  }
  if (p.abandoning) {
    // Closed as a player closes it: the frame's Quit question, answered YES.
    if (!p.closeAsked && !OpenDialog() && IsWindow(hwndFullScreen)) {
      p.closeAsked = true;
      PostMessage(hwndFullScreen, WM_CLOSE, 0, 0);
    }
    return;
  }
  if (OpenDialog() || p.battlesetScreens != 1 || !IsWindow(hwndFullScreen)) return;
  if (!p.timeLimit && GameTimeLeft > 0) {
    p.startTime = GameTime;
    p.timeLimit = GameTimeLeft;
  }
  if (NewTimeFactor != kLargestFactor && !p.factorAsked) {
    p.factorAsked = true;
    ++p.factorAsks;
    PostMessage(hwndFullScreen, WM_COMMAND, kTimeCompressionCommand, 0);
  }
}

// A message the unattended run answers goes by itself, at the end of the dialog's own wait.
void ExpectClosedByItself(const Seen& s) {
  EXPECT_FALSE(s.answered);
  EXPECT_TRUE(s.gone);
  EXPECT_LE(s.seenUpFor, kStaffTimerMs + 1000) << "still up then";
}

class UnattendedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveBattleset()) GTEST_SKIP() << "no compiled battleset in " << kGameDir;
    ASSERT_TRUE(scripted_selector::EnterGameFolder(kGameDir));
    SetSelectorScreens({});  // the selector's own dialogs
    g_player = &player_;
    SetDialogInitHook([](HWND dlg, const DialogTemplate* tpl) {
      OpenDialog();
      for (Seen& o : g_player->dialogs)
        if (o.dlg == dlg) o.gone = true;  // a handle used again
      Seen s;
      s.dlg = dlg;
      s.id = tpl->id;
      s.openedAt = GetTickCount();
      s.gameTime = GameTime;
      s.timeLeft = GameTimeLeft;
      s.factor = TimeFactor;
      if (s.id == kStaffTemplate) s.text = ItemText(dlg, kStaffText);
      if (s.id == kBattlesetTemplate) ++g_player->battlesetScreens;
      g_player->dialogs.push_back(s);
    });
    WinTestSetIdleHook(PlayerLooks);
  }
  void TearDown() override {
    SetDialogInitHook(nullptr);
    WinTestSetIdleHook(nullptr);
    SetMessageDialogHook(nullptr);
    g_player = nullptr;
    fAutoTest = 0;
    delete_old_memory();
    ReleaseDeadRecords();
  }
  Player player_;
};

TEST_F(UnattendedRun, ChannelPatrolPlaysToItsEndAndOnlyTheWaitingQuestionsAreAnswered) {
  const UINT_PTR watch = SetTimer(nullptr, 0, 1000, PlayerWatches);
  ASSERT_NE(watch, 0u);
  const auto started = std::chrono::steady_clock::now();
  const int rc = WinMain(GetModuleHandle(nullptr), nullptr, "autotest", SW_SHOWMAXIMIZED);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  KillTimer(nullptr, watch);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(fAutoTest, 1) << "\"autotest\" on the command line is the unattended run";
  ASSERT_FALSE(player_.abandoning) << player_.abandonedWhy;
  EXPECT_TRUE(player_.scenarioFound);
  EXPECT_FALSE(IsWindow(hwndFullScreen)) << "Exit on the battleset screen ends the program";
  ASSERT_EQ(player_.battlesetScreens, 2) << "the battleset screen at the start and after the game's end";
  EXPECT_GE(player_.factorAsks, 1);

  int questions = 0, sinkings = 0, selfClosed = 0, intercepts = 0;
  std::string lastStaff;
  for (const Seen& s : player_.dialogs) {
    SCOPED_TRACE("template " + std::to_string(s.id) + " at game time " + std::to_string(s.gameTime) + ": " +
                 s.text.substr(0, 120));
    if (s.id == kBattlesetTemplate && &s != &player_.dialogs.front()) {
      EXPECT_TRUE(unattended_table::IsGameEndText(lastStaff)) << "the battleset screen came back after: " << lastStaff;
    }
    if (s.id == kStaffTemplate) {
      lastStaff = s.text;
      EXPECT_TRUE(s.looked) << "the message was never up";
      EXPECT_EQ(s.waited, s.IsWaitingQuestion())
          << "buttons " << s.ok << " | " << s.cancel << " | " << s.third << ", default " << s.defaultButton;
      if (s.waited) {
        EXPECT_TRUE(s.upWhenPressed);
        EXPECT_TRUE(s.stoodStill) << "the game ran on under a waiting question";
        EXPECT_GE(s.openFor, kWaitMs);
        if (s.third == "&Status") ++questions;
        else ++sinkings;
      } else {
        ++selfClosed;
        ExpectClosedByItself(s);
      }
    }
    if (s.id == kInterceptTemplate) {
      ++intercepts;
      EXPECT_FALSE(s.waited) << "the Air Intercept dialog gives up by itself in an unattended run";
      ExpectClosedByItself(s);
    }
    if (s.id == kAllocationTemplate) {
      EXPECT_TRUE(s.waited) << "Weapons Allocation waits for the player";
      EXPECT_TRUE(s.stoodStill);
    }
    if (s.id == kMessageTemplate) ADD_FAILURE() << "a message box in the run: " << s.text;
  }
  EXPECT_GE(questions, 1) << "no \"play on?\" question in the run";
  // The game ended by its rules at the largest factor; at its time limit, within the two
  // minutes after the limit.
  const Seen* end = nullptr;
  for (const Seen& s : player_.dialogs)
    if (s.id == kStaffTemplate) end = &s;
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->factor, kLargestFactor);
  if (end->text.find("Game Time Limit exceeded.") != std::string::npos) {
    EXPECT_LE(end->timeLeft, 0);
    EXPECT_GE(end->timeLeft, -120);
  }
  EXPECT_GT(selfClosed, 0);
  std::printf("unattended run: %.1f s; %zu dialogs, %d staff messages answered by themselves, %d questions and "
              "%d sinking reports waited, %d intercept dialogs; factor asked for %d times; last: %s\n",
              seconds, player_.dialogs.size(), selfClosed, questions, sinkings, intercepts, player_.factorAsks,
              lastStaff.c_str());
}

// The staff dialog itself, unattended, for every mode of the table: the modes with an automatic
// button give their answer after the dialog's 3 seconds; the others are still up long after and
// give the written answer when it is pressed.
TEST_F(UnattendedRun, TheStaffDialogAnswersEveryModeAsTheTableSays) {
  WinTestSetIdleHook(nullptr);
  SetDialogInitHook(nullptr);
  ASSERT_TRUE(InitSystem());
  fAutoTest = 1;
  struct Open {
    HWND dlg = nullptr;
    DWORD at = 0;
    int press = 0;
    bool up = false;
  } open;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id == kStaffTemplate) open = Open{dlg, GetTickCount(), open.press, false};
  });
  WinTestSetIdleHook([&] {
    if (!open.dlg || !IsWindow(open.dlg) || open.up) return;
    if (GetTickCount() - open.at < kWaitMs) {
      WinTestAdvanceClock(250);
      return;
    }
    open.up = IsWindowVisible(open.dlg);
    PostMessage(open.dlg, WM_COMMAND, WPARAM(open.press), 0);
  });
  for (const unattended_table::Case& c : unattended_table::kCases) {
    SCOPED_TRACE(c.button);
    open.press = c.answer == 0 ? IDCANCEL : c.answer == -1 ? kThirdButton : IDOK;
    fDefaultClose = c.defaultClose ? 1 : 0;
    const DWORD before = GetTickCount();
    EXPECT_EQ(Staff(FriendlySide, c.mode, 0, "Sir, a question.", nullptr), c.answer) << "mode " << c.mode;
    fDefaultClose = 0;
    const DWORD took = GetTickCount() - before;
    if (c.waits) {
      EXPECT_TRUE(open.up) << "mode " << c.mode << " was not up after " << kWaitMs << " ms";
      EXPECT_GE(took, kWaitMs);
    } else {
      EXPECT_FALSE(open.up) << "mode " << c.mode << " waited";
      EXPECT_GE(took, kStaffTimerMs);
      EXPECT_LT(took, kStaffTimerMs + 1000);
    }
  }
  TimeFactor = NewTimeFactor = 1;
  DestroyWindow(hwndFullScreen);
  EndGame();
}

}  // namespace
