// The formation editor and the group sensor order on a running game of the sample battleset,
// headless: Ctrl+4 over the carrier group, a unit picked from the list and clicked into the ASW
// ring, Execute and the unit taking its new station; Ctrl+9 with the air radars ordered off.
// Pictures of both are written to the test output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/FormationEditor.h"
#include "platform/WinDialog.h"
#include "platform/WinTest.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainLoop.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapWindows.h"
#include "sim/EventQueue.h"
#include "sim/Movement.h"
#include "sim/PathFollowing.h"
#include "sim/SimulationUpdate.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Records.h"
#include "tests/shell/GameTestAids.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";

// The player's group with a carrier in it.
Group* CarrierGroup() {
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next)
    if (u->Type == 'C' && u->Group && u->Group->Side == FriendlySide) return u->Group;
  return nullptr;
}

SeavaneEvent* StationMove(Group* g, uint8_t unit) {
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (e->Group == g && e->Unit == unit && SeavaneEventType(e) == kEvFormationEdit) return e;
  return nullptr;
}

// Runs the main loop until the clock has moved on by at least seconds (or steps run out).
void RunGameSeconds(int32_t seconds) {
  const int32_t end = GameTime + seconds;
  for (int i = 0; i < 20000 && GameTime < end; ++i) {
    CommandStep();
    WinTestAdvanceClock(MillisecondsToNextUpdate() + 16);
  }
}

class FormationGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGameDir + "/VEMO.RES")) GTEST_SKIP() << "no compiled battleset";
    ASSERT_TRUE(scripted_selector::StartGame(kGameDir, scripted_selector::CarrierStrike));
    ASSERT_EQ(FriendlySide, 0);
    carrier = CarrierGroup();
    ASSERT_NE(carrier, nullptr);
    ActGroupPtr = carrier;
    svSetActiveWindow(3);
    CenterGroupWindow(1);
    for (int i = 0; i < 5; ++i) CommandStep();
  }
  void TearDown() override {
    SetDialogInitHook(nullptr);
    WinTestSetIdleHook(nullptr);
    fAutoTest = 0;
    scripted_selector::CloseGame();
  }
  Group* carrier = nullptr;
};

TEST_F(FormationGame, AUnitClickedIntoTheAswRingTakesThatStation) {
  int step = 0;
  Unit* picked = nullptr;
  bool menusGrey = false, saved = false, clockHeld = false;
  int16_t clickX = 0, clickY = 0;
  WinTestSetIdleHook([&] {
    if (step == 0 && IsWindow(hwndModeless) && InFormationEditor) {
      menusGrey = (GetMenuState(GetMenu(hwndFullScreen), 2, MF_BYPOSITION) & MF_GRAYED) != 0;
      clockHeld = !UpdateAllowed();
      // The first escort listed.
      for (int row = 0; FormRec* e = GetThisForm(row); ++row)
        if (e->kind == kFormUnit && e->unit->Type == 'S') {
          SendDlgItemMessage(hwndModeless, 9, LB_SETCURSEL, WPARAM(row), 0);
          SendMessage(hwndModeless, WM_COMMAND, MAKEWPARAM(9, LBN_SELCHANGE), 0);
          picked = e->unit;
          break;
        }
      if (!picked) return;
      // The empty spot half-way across the ASW ring nearest the unit's station (a short way to go).
      const int r = (zone_rect[1].right + zone_rect[2].right) / 2 - x_center;
      const int ux = x_center + theForm->x, uy = y_center + theForm->y;
      int best = 1 << 30;
      for (int a = 0; a < 360; a += 5) {
        int16_t x, y;
        RECT ring{x_center - r, y_center - r, x_center + r, y_center + r};
        GetFormationXY(&x, &y, a, ring);
        bool clear = true;
        for (FormRec* e = FormUnits; e; e = e->next)
          if (std::abs(x_center + e->x - x) < 12 && std::abs(y_center + e->y - y) < 12) clear = false;
        const int d = (x - ux) * (x - ux) + (y - uy) * (y - uy);
        if (!clear || d >= best) continue;
        best = d;
        clickX = x;
        clickY = y;
      }
      WinTestClick(hwndGroup, clickX + xGroupOffset, clickY);
      step = 1;
    } else if (step == 1 && IsWindow(hwndModeless)) {
      saved = SaveFrameWithPopup(hwndModeless, std::string(SEAVANE_TEST_OUTPUT) + "/formation-editor.png");
      PostMessage(hwndModeless, WM_COMMAND, IDOK, 0);
      step = 2;
    }
  });
  auto otherMoves = [&] {
    int n = 0;
    for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
      if (e->Group == carrier && SeavaneEventType(e) == kEvFormationEdit && (!picked || e->Unit != picked->Number)) ++n;
    return n;
  };
  const int movesBefore = otherMoves();
  const int16_t scaleBefore = OpScale;
  SetFocus(hwndGroup);
  WinTestKeyPress('4', FCONTROL);
  for (int i = 0; i < 50 && step < 2; ++i) CommandStep();
  WinTestSetIdleHook(nullptr);
  ASSERT_EQ(step, 2);
  ASSERT_NE(picked, nullptr);
  EXPECT_TRUE(menusGrey);
  EXPECT_TRUE(clockHeld) << "no update while the editor is open";
  EXPECT_TRUE(saved);
  EXPECT_EQ(hwndModeless, nullptr);
  EXPECT_EQ(InFormationEditor, 0);
  EXPECT_EQ(GetMenuState(GetMenu(hwndFullScreen), 2, MF_BYPOSITION) & MF_GRAYED, 0u);

  EXPECT_EQ(otherMoves(), movesBefore) << "no station move for the units left where they were";
  SeavaneEvent* ev = StationMove(carrier, picked->Number);
  ASSERT_NE(ev, nullptr);
  FormationMove m;
  ASSERT_TRUE(ReadFormationMove(SeavaneEventData(ev), &m));
  uint8_t ring = 0, sector = 0;
  FindShipRingSector(m.x, m.y, &ring, &sector, carrier->Zones);
  EXPECT_EQ(ring, 4) << "a station in the ASW ring";
  EXPECT_EQ(m.ringMask, 4);
  EXPECT_EQ(m.sectorMask, sector);

  // The game runs on; the unit makes for its station and arrives.
  EXPECT_LT(OpScale, scaleBefore) << "the editor zoomed in on the group";
  // The zoomed-in map draws every unit's rings large: back to the scale the game had, so the
  // updates below stay quick.
  ZoomActiveWindow(int16_t(scaleBefore - OpScale));
  // Staff reports close by themselves, as in an unattended run.
  fAutoTest = 1;
  WinTestSetClockAutoAdvance(500);
  SetMessageDialogHook([](int) -> int16_t { return 1; });
  int waited = 0;
  NewTimeFactor = 30;
  for (; waited < 240 && StationMove(carrier, picked->Number); ++waited) RunGameSeconds(30);
  WinTestSetClockAutoAdvance(1);
  SetMessageDialogHook(nullptr);
  EXPECT_EQ(StationMove(carrier, picked->Number), nullptr) << "the move is done";
  FindShipRingSector(picked->OffsetX, picked->OffsetY, &ring, &sector, carrier->Zones);
  EXPECT_EQ(ring, 4);
  EXPECT_LT(std::abs(picked->OffsetX - m.x) + std::abs(picked->OffsetY - m.y), NM_DU(2))
      << "near the clicked station";
}

TEST_F(FormationGame, GroupAirRadarsOrderedOff) {
  std::vector<Unit*> withRadar;
  for (Unit* u = carrier->Units; u; u = u->GroupNext)
    if (u->AirRadar > 2) withRadar.push_back(u);
  ASSERT_FALSE(withRadar.empty());
  bool saved = false;
  std::string label;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id == 148) {
      char text[32];
      GetDlgItemText(dlg, 20, text, sizeof text);
      label = text;
      saved = WinTestSaveWindowPng(dlg, (std::string(SEAVANE_TEST_OUTPUT) + "/group-sensors.png").c_str());
      CheckRadioButton(dlg, 5, 7, 5);
    }
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  SetFocus(hwndGroup);
  WinTestKeyPress('9', FCONTROL);
  for (int i = 0; i < 10; ++i) CommandStep();
  SetDialogInitHook(nullptr);
  EXPECT_TRUE(saved);
  EXPECT_EQ(label, std::string("Group ") + carrier->Id);
  fAutoTest = 1;
  RunGameSeconds(1);
  for (Unit* u : withRadar) EXPECT_EQ(u->AirRadar, 3) << u->Name;
}

}  // namespace
