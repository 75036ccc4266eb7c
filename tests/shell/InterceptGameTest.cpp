// An air intercept on a running game of the sample battleset, headless: with the carrier's
// fighter patrol airborne and an enemy air group held, Ctrl+1 on the enemy group opens the Air
// Intercept dialog; a marked fighter is split off its formation and sent, and the intercept
// event keeps giving it new intercept paths.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/WinDialog.h"
#include "platform/WinTest.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainLoop.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MessageText.h"
#include "shell/MapWindows.h"
#include "sim/AirDoctrine.h"
#include "sim/AirIntercepts.h"
#include "sim/EventQueue.h"
#include "sim/InterceptPath.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "sim/StaffMessages.h"
#include "state/BattlesetDatabase.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Records.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";

// Runs the main loop until the game clock has moved (one update).
void NextUpdate() {
  const int32_t before = GameTime;
  for (int i = 0; i < 1000 && GameTime == before; ++i) {
    ASSERT_TRUE(CommandStep());
    WinTestAdvanceClock(MillisecondsToNextUpdate() + 16);
  }
}

SeavaneEvent* InterceptOf(const Group* g) {
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (e->Group == g && SeavaneEventType(e) == kEvIntercept) return e;
  return nullptr;
}

// A player's aircraft airborne and free with weapons against aircraft.
Unit* FreeFighter() {
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next)
    if (u->Group && u->Group->Side == FriendlySide && u->Air && u->AirState == 0 && u->Type == 'A' &&
        CheckAirUnitWeapons(u, 'A') > 0 && !InterceptOf(u->Group))
      return u;
  return nullptr;
}

// An enemy air group the player's side holds.
Group* HeldAirGroup() {
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    if (g->Side == EnemySide && (g->Type == 'A' || g->Type == 'H') && g->Known && g->Units && g->Units->Contact)
      return g;
  return nullptr;
}

class InterceptGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGameDir + "/VEMO.RES")) GTEST_SKIP() << "no compiled battleset";
    ASSERT_TRUE(scripted_selector::StartGame(kGameDir, scripted_selector::CarrierStrike));
    ASSERT_EQ(FriendlySide, 0);
  }
  void TearDown() override {
    SetDialogInitHook(nullptr);
    WinTestSetIdleHook(nullptr);
    fAutoTest = 0;
    StaffFunctions[0] = 0;
    scripted_selector::CloseGame();
  }
};

TEST_F(InterceptGame, CtrlOneOnAnEnemyAirGroupSendsAMarkedFighterOnAnIntercept) {
  // Unattended and without contact reports until the fighter patrol is up.
  fAutoTest = 1;
  StaffFunctions[0] = 1;
  WinTestSetClockAutoAdvance(50);
  NewTimeFactor = 30;
  const int32_t start = GameTime;
  Unit* fighter = nullptr;
  Group* enemy = nullptr;
  while (GameTime < start + 4 * 3600 && !((fighter = FreeFighter()) && (enemy = HeldAirGroup()))) NextUpdate();
  ASSERT_NE(fighter, nullptr) << "no fighter airborne after " << GameTime - start << " s";
  ASSERT_NE(enemy, nullptr) << "no enemy air group held after " << GameTime - start << " s";
  NewTimeFactor = 1;
  NextUpdate();
  ASSERT_TRUE(IsValidGroup(enemy) && enemy->Known);

  ActGroupPtr = enemy;
  svSetActiveWindow(3);
  FixTheMenu();
  std::string title;
  int rows = 0;
  bool saved = false;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 159) return;
    char text[64] = {};
    GetWindowText(dlg, text, sizeof text);
    title = text;
    HWND lv = GetDlgItem(dlg, 1245);
    rows = ListView_GetItemCount(lv);
    ListView_SetItemState(lv, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessage(dlg, WM_COMMAND, 1246, 0);
    saved = WinTestSaveWindowPng(dlg, (std::string(SEAVANE_TEST_OUTPUT) + "/air-intercept.png").c_str());
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  SetMessageDialogHook([](int) -> int16_t { return 1; });
  WinTestKeyPress('1', FCONTROL);  // staff questions on the way are answered Yes, unattended
  for (int i = 0; i < 10 && title.empty(); ++i) CommandStep();
  SetDialogInitHook(nullptr);
  SetMessageDialogHook(nullptr);
  WinTestSetIdleHook(nullptr);
  EXPECT_EQ(title, "Air Intercept");
  EXPECT_TRUE(saved);
  ASSERT_GE(rows, 1);

  // The marked fighter's group (split off its carrier's formation when it patrolled there).
  Group* sent = nullptr;
  for (Group* g = Bhead.FirstGroup; g && !sent; g = g->Next)
    if (g->Side == FriendlySide && InterceptOf(g)) {
      const SeavaneEvent* e = InterceptOf(g);
      if (std::string(reinterpret_cast<const char*>(e->Data), 2) == std::string(enemy->Id, 2)) sent = g;
    }
  ASSERT_NE(sent, nullptr) << "a type-28 event against the enemy group " << enemy->Id << " fighter " << fighter->Name;
  EXPECT_TRUE(sent->Type == 'A' || sent->Type == 'H');
  ASSERT_NE(sent->Path, nullptr);
  auto lastPoint = [](const Group* g) {
    PathRec* p = g->Path;
    while (p && p->Next) p = p->Next;
    return p;
  };
  const PathRec* before = lastPoint(sent);

  // The next runs of the event give the group a new intercept point (the path's records are
  // never reused, so a new last record is a new path).
  const int32_t until = GameTime + 120;
  bool replaced = false;
  while (GameTime < until && !replaced && IsValidGroup(sent) && InterceptOf(sent)) {
    NextUpdate();
    replaced = IsValidGroup(sent) && sent->Path && lastPoint(sent) != before;
  }
  ASSERT_TRUE(replaced);
  ASSERT_NE(InterceptOf(sent), nullptr) << "still closing";
  const EventData d = SeavaneEventData(InterceptOf(sent));
  Unit* aim = d.data[kInterceptUnit] == kWholeGroup ? nullptr : IdtoUnitPtr(enemy, d.data[kInterceptUnit]);
  int32_t secs = 0;
  PathRec* expected = MakeInterceptPath(sent, enemy, aim, nullptr, &secs, annex_i16(d.data, kInterceptRange));
  ASSERT_NE(expected, nullptr);
  const PathRec* now = lastPoint(sent);
  int32_t range = 0, bearing = 0;
  FindRangeBearing(now->Lat, now->Lon, expected->Next->Lat, expected->Next->Lon, &range, &bearing);
  del_PathRec_list(expected);
  EXPECT_LT(range, NM_DU(1)) << "toward the intercept point at its present speed";
}

}  // namespace
