// The formation editor apart from its controls: the entries it lists, new patrols taken from a
// batch and given back, the typed zone radii, the zoom on opening, and what Execute changes and
// posts; and the zone radius dialog headless.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/FormationEditor.h"
#include "platform/WinDialog.h"
#include "platform/WinModule.h"
#include "resources/MenuTables.h"
#include "shell/GameSetup.h"
#include "shell/MapDrawing.h"
#include "sim/AirPatrols.h"
#include "sim/EventQueue.h"
#include "sim/PathFollowing.h"
#include "sim/SimulationUpdate.h"
#include "state/Measures.h"
#include "state/Records.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"

namespace {

// Works on the formation editor's entry list and on the orders that come out of it, mostly without
// opening a window. BuildFormationEntries fills the list from a group, the tests alter entries as
// the controls would, and ExecuteFormation turns the differences into group values and queued
// events. The editor's scale, its zone radii and the selected entry are globals, so the fixture
// sets the scale before any list is built and frees the list before the records go.
class FormationEditorLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    UseComputedTrigTables();
    test_records::ClearGame();
    GameTime = 100000;
    // The radius of 80 pixels stands for the outer zone of 16 nm, so 1 nm is 5 pixels. The
    // expected screen positions in the tests rest on this scale.
    x_center = y_center = 100;
    x_radius = y_radius = 80;
    const uint8_t z[4] = {4, 8, 12, 16};
    std::memcpy(zones, z, 4);
    CreateFormationRects(zones);
    g = test_records::MakeGroup('S', 0x1000000);
    std::memcpy(g->Zones, z, 4);
    for (int i = 0; i < 3; ++i) {
      ships[i] = test_records::MakeUnit(g, i == 0 ? 'C' : 'S');
      // The number equals the index, so an event for unit 1 belongs to ships[1].
      ships[i]->Number = uint8_t(i);
      ships[i]->MaxSpeed = 40;
      std::snprintf(ships[i]->Name, sizeof ships[i]->Name, "Ship %d", i);
    }
    ActGroupPtr = g;
  }
  void TearDown() override {
    // The entries refer to units of the group, so they are freed while those units still exist.
    FreeFormationEntries();
    SetDialogInitHook(nullptr);
    test_records::ClearGame();
  }
  // Puts a batch of aircraft on a host ship. Status 8 makes it ready and therefore listed, while
  // status 1 does not.
  PlaneRec* Batch(Unit* host, uint8_t count, uint8_t status) {
    PlaneRec* p = alloc_PlaneRec();
    add_plane_to_unit(p, host);
    p->Status = status;
    p->Count = count;
    p->Plane = 0x2001;
    std::snprintf(p->Name, sizeof p->Name, "Hornet");
    return p;
  }
  // Keeps the order of the queue, which the tests rely on when they compare times one after the
  // other.
  std::vector<SeavaneEvent*> Queued(uint8_t type) {
    std::vector<SeavaneEvent*> out;
    for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
      if (SeavaneEventType(e) == type) out.push_back(e);
    return out;
  }
  Group* g = nullptr;
  Unit* ships[3] = {};
};

TEST_F(FormationEditorLogic, EntriesListUnitsPatrolsAndReadyBatches) {
  ships[1]->OffsetX = 8 * kDuPerNm;  // halfway to the outer zone of 16 nm
  ships[1]->OffsetY = -4 * kDuPerNm;
  ships[1]->RingMask = 4;
  ships[1]->SectorMask = 2;
  Unit* patrol = test_records::MakeUnit(g, 'A');
  patrol->Number = 3;
  Unit* landing = test_records::MakeUnit(g, 'H');
  landing->Number = 4;
  landing->AirState = 2;
  // Byte 3 of a patrol order is the mission, and mission 3 gives the row text "AAW Patrol".
  test_records::QueueEvent(g, 3, kEvAirPatrol, GameTime + 60, kAirPatrolOrderSize)->Data[3] = 3;
  Batch(ships[0], 4, 8);
  Batch(ships[0], 2, 1);  // still readying: not listed

  // Of the five units the helicopter with AirState 2 is left out, so four remain, and the one
  // ready batch makes five rows.
  BuildFormationEntries(g, ships[1]);
  std::vector<FormRec*> listed;
  for (int row = 0; FormRec* e = GetThisForm(row); ++row) listed.push_back(e);
  ASSERT_EQ(listed.size(), 5u) << "three ships, the patrol, one ready batch";
  EXPECT_EQ(theForm, listed[1]) << "the unit asked for is selected";
  // An offset of 8 nm at 5 pixels each gives 40, and -4 nm gives -20, both measured from the
  // centre of the picture.
  EXPECT_EQ(listed[1]->x, 40);
  EXPECT_EQ(listed[1]->y, -20);
  EXPECT_EQ(listed[1]->x0, 40);
  EXPECT_EQ(listed[1]->ring, 4);
  EXPECT_EQ(listed[1]->sector, 2);
  EXPECT_EQ(listed[3]->kind, kFormPatrolUnit);
  EXPECT_EQ(FormRowText(listed[3]), "1 AAW Patrol");
  EXPECT_EQ(listed[4]->kind, kFormBatch);
  EXPECT_EQ(FormRowText(listed[4]), "4 Hornet");
  EXPECT_EQ(FormRowOf(listed[4]), 4);
  EXPECT_EQ(FormInfoText(nullptr), "");
  EXPECT_EQ(FormInfoText(listed[1]).rfind("Ship 1\n", 0), 0u);

  // State 1 goes with an entry that is a patrol, existing or new, and 2 with a batch that can
  // still supply one. Ships, used-up batches, recalled patrols and a null entry give 0.
  struct Case {
    uint8_t kind, mission;
    int state;
  } cases[] = {{kFormUnit, 0, 0}, {kFormPatrolUnit, 2, 1}, {kFormNewPatrol, 3, 1}, {kFormBatch, 0, 2},
               {kFormBatchUsed, 0, 0}, {kFormRecall, 2, 0}};
  for (const Case& c : cases) {
    FormRec e;
    e.kind = c.kind;
    e.mission = c.mission;
    EXPECT_EQ(PatrolButtonState(&e), c.state) << int(c.kind);
  }
  EXPECT_EQ(PatrolButtonState(nullptr), 0);
  // Missions without a word of their own fall back to "Air", including values far outside the
  // list.
  for (uint8_t m : {0, 6, 255}) EXPECT_STREQ(MissionWord(m), "Air") << int(m);
  EXPECT_STREQ(MissionWord(4), "AEW");
}

TEST_F(FormationEditorLogic, APatrolTakesTheBatchsAircraftAndGivesThemBack) {
  Batch(ships[0], 2, 8);
  BuildFormationEntries(g, nullptr);
  // Rows 0 to 2 are the three ships, so the batch is in row 3.
  FormRec* batch = GetThisForm(3);
  ASSERT_TRUE(batch && batch->kind == kFormBatch);
  FormRec* p = CreateAirPatrol(nullptr, batch, 2);
  ASSERT_TRUE(p);
  EXPECT_EQ(theForm, p);
  EXPECT_EQ(p->kind, kFormNewPatrol);
  EXPECT_EQ(p->ring, 1);
  EXPECT_EQ(p->sector, 1);
  EXPECT_EQ(p->count, 2);
  EXPECT_EQ(batch->kind, kFormBatchUsed) << "all its aircraft are on patrol";
  EXPECT_EQ(GetThisForm(3), p) << "the patrol follows the units; the batch is no longer listed";
  EXPECT_EQ(GetThisForm(4), nullptr);
  // Removing the patrol returns its 2 aircraft, which makes the used-up batch an ordinary listed
  // one again. The pointer p is not used after this.
  RemoveNewPatrol(p);
  EXPECT_EQ(batch->kind, kFormBatch);
  EXPECT_EQ(batch->count, 2);
  EXPECT_EQ(GetThisForm(3), batch);
}

// The results fit a pass from the outermost zone inwards: the outer radius is held between 4 and
// 255, and each inner one stays below its neighbour but not below its own position. For 10, 8, 12,
// 300 the outer becomes 255, 12 and 8 stand, and 10 drops to 7.
TEST_F(FormationEditorLogic, TypedZoneRadiiAreCorrectedInOrder) {
  struct Case {
    int32_t typed[4];
    uint8_t out[4];
  } cases[] = {
      {{5, 5, 5, 5}, {2, 3, 4, 5}},           {{0, 0, 0, 0}, {1, 2, 3, 4}},
      {{300, 300, 300, 300}, {252, 253, 254, 255}}, {{1, 300, 2, 3}, {1, 2, 3, 4}},
      {{4, 8, 12, 16}, {4, 8, 12, 16}},       {{10, 8, 12, 300}, {7, 8, 12, 255}},
  };
  for (const Case& c : cases) {
    uint8_t out[4];
    CorrectTypedZones(c.typed, out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.out[i]) << c.typed[0] << " zone " << i;
  }
}

// Negative steps answer a window much wider than the outer zone and positive ones a window much
// narrower. 20 against 16 is close enough to stay, and a zero on either side gives no steps.
TEST_F(FormationEditorLogic, ZoomStepsOnOpening) {
  struct Case {
    int32_t window, outer;
    int16_t steps;
  } cases[] = {{20, 2, -2}, {20, 16, 0}, {20, 5, -1}, {20, 4, -1}, {40, 2, -3},
               {2, 20, 2},  {20, 80, 1}, {20, 0, 0},  {0, 16, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(FormationZoomSteps(c.window, c.outer), c.steps) << c.window << " " << c.outer;
}

TEST_F(FormationEditorLogic, ExecuteSlowsTheGroupWhileMovedUnitsTakeStation) {
  struct Case {
    uint16_t speed, slowed, carried;
  } cases[] = {{30, 20, 30}, {20, 20, 0}, {21, 20, 21}};
  // Only a speed above 20 is reduced. The order then carries the old speed, as 21 in the last
  // case; it carries 0 when the group was not slowed.
  for (const Case& c : cases) {
    del_SeavaneEvent_list(SeavaneEventHead);
    SeavaneEventHead = nullptr;
    // The queue head was changed directly, so the queue code has to be told about it.
    NoteSeavaneQueueChange();
    g->Speed = c.speed;
    g->MaxSpeed = 40;
    BuildFormationEntries(g, nullptr);
    // Takes screen coordinates with the centre included: 140 and 80 are 40 right of it and 20
    // above, thus 8 nm and -4 nm. That is about 8.9 nm out, between the radii 8 and 12, hence the
    // third ring with mask 4.
    ASSERT_TRUE(MoveFormEntry(GetThisForm(1), 100 + 40, 100 - 20, false));
    ExecuteFormation(g);
    EXPECT_EQ(g->Speed, c.slowed) << c.speed;
    const std::vector<SeavaneEvent*> moves = Queued(kEvFormationEdit);
    ASSERT_EQ(moves.size(), 1u) << "only the moved unit gets an order";
    EXPECT_EQ(moves[0]->Unit, 1);
    EXPECT_EQ(moves[0]->Time, GameTime);
    FormationMove m;
    ASSERT_TRUE(ReadFormationMove(SeavaneEventData(moves[0]), &m));
    EXPECT_EQ(m.knots, c.carried) << c.speed;
    EXPECT_EQ(m.x, 8 * kDuPerNm);
    EXPECT_EQ(m.y, -4 * kDuPerNm);
    EXPECT_EQ(m.ringMask, 4);
    EXPECT_EQ(m.sectorMask, 2);
    EXPECT_EQ(ships[1]->Station, 1);
  }
  // Nothing moved: the group keeps its speed and nothing is posted.
  del_SeavaneEvent_list(SeavaneEventHead);
  SeavaneEventHead = nullptr;
  NoteSeavaneQueueChange();
  g->Speed = 30;
  BuildFormationEntries(g, nullptr);
  ExecuteFormation(g);
  EXPECT_EQ(g->Speed, 30);
  EXPECT_EQ(SeavaneEventHead, nullptr);
}

TEST_F(FormationEditorLogic, ExecutePostsNewPatrolsFiveSecondsApartAndStoresTheZones) {
  Batch(ships[0], 6, 8);
  BuildFormationEntries(g, nullptr);
  FormRec* batch = GetThisForm(3);
  // Three patrols of 2 use up the batch of 6 exactly.
  for (int i = 0; i < 3; ++i) {
    FormRec* p = CreateAirPatrol(nullptr, batch, 2);
    ASSERT_TRUE(p);
    p->mission = 3;
    p->slot = 15;
  }
  // Changes the editor's working copy only; the group has its own radii, which are written on
  // Execute.
  zones[3] = 20;
  ExecuteFormation(g);
  EXPECT_EQ(g->Zones[3], 20);
  const std::vector<SeavaneEvent*> patrols = Queued(kEvAirPatrol);
  ASSERT_EQ(patrols.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(patrols[i]->Time, GameTime + 5 * i) << i;
    // The order goes to the whole group, as a patrol still to be launched has no unit of its own
    // yet.
    EXPECT_EQ(patrols[i]->Unit, kWholeGroup);
    const uint8_t* d = patrols[i]->Data;
    EXPECT_EQ(d[2], 15);
    EXPECT_EQ(d[3], 3);
    EXPECT_EQ(d[4], 2);
    EXPECT_EQ(d[5], kPatrolLaunch);
    EXPECT_EQ(d[6], 1);
    EXPECT_EQ(d[7], 1);
  }
  EXPECT_EQ(g->Speed, 0) << "new patrols alone do not slow the group";
}

TEST_F(FormationEditorLogic, ARecalledPatrolGoesHomeAtOnce) {
  Unit* air = test_records::MakeUnit(g, 'A');
  air->Number = 5;
  // An attack order for the whole group, placed ahead of the patrol's events, to show that the
  // recall removes only the station moves of the recalled unit.
  test_records::QueueEvent(g, 0xFF, kEvAttack, GameTime + 10);
  SeavaneEvent* station = test_records::QueueEvent(g, 5, kEvFormationEdit, GameTime + 20, kFormationMoveSize);
  (void)station;
  SeavaneEvent* patrol = test_records::QueueEvent(g, 5, kEvAirPatrol, GameTime + 60, kAirPatrolOrderSize);
  patrol->Data[3] = 2;
  patrol->Data[5] = kPatrolOnStation;
  // The returned pointer leads into the event itself and not to a copy, so changes made through it
  // change the queued order.
  EXPECT_EQ(FindAirPatrolEvent(air), patrol->Data);
  EXPECT_EQ(FindAirPatrolEvent(ships[0]), nullptr);

  BuildFormationEntries(g, air);
  ASSERT_EQ(theForm->kind, kFormPatrolUnit);
  theForm->kind = kFormRecall;
  ExecuteFormation(g);
  // The same event record is reused: it becomes due now and therefore moves from the end of the
  // queue to its head, ahead of the attack 10 seconds later.
  EXPECT_EQ(SeavaneEventHead, patrol);
  EXPECT_EQ(patrol->Time, GameTime);
  EXPECT_EQ(patrol->Data[5], kPatrolGoingHome);
  EXPECT_EQ(air->AirState, 6);
  EXPECT_EQ(air->Station, 1);
  EXPECT_TRUE(Queued(kEvFormationEdit).empty()) << "its station moves are dropped";
  EXPECT_EQ(Queued(kEvAttack).size(), 1u);
}

TEST_F(FormationEditorLogic, TheZoneRadiusDialogReadsAndCorrectsTheTypedRadii) {
  hInst = GetModuleHandle(nullptr);
  RegisterProgramResourceTables();
  struct Case {
    const char* typed[4];
    int16_t result;
    uint8_t out[4];
  } cases[] = {
      {{"5", "5", "5", "5"}, 1, {2, 3, 4, 5}},
      {{"0", "", "x", "300"}, 1, {1, 2, 3, 255}},
      {{"9", "9", "9", "9"}, 0, {4, 8, 12, 16}},  // cancelled
  };
  for (const Case& c : cases) {
    std::string shown;
    SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
      ASSERT_EQ(tpl->id, 154);
      char text[8];
      // The four fields have the numbers 3, 6, 9 and 12, the same as 3 + 3 * i below. They are
      // read first, to check that the dialog opens with the radii passed in.
      for (int id : {3, 6, 9, 12}) {
        GetDlgItemText(dlg, id, text, sizeof text);
        shown += std::string(text) + " ";
      }
      for (int i = 0; i < 4; ++i) SetDlgItemText(dlg, 3 + 3 * i, c.typed[i]);
      PostMessage(dlg, WM_COMMAND, c.result ? IDOK : IDCANCEL, 0);
    });
    uint8_t radii[4] = {4, 8, 12, 16};
    // OK gives 1 and writes the corrected radii back into the array; Cancel gives 0 and leaves it
    // as it was, whatever had been typed.
    EXPECT_EQ(HandleDialog04(nullptr, radii), c.result);
    EXPECT_EQ(shown, "4 8 12 16 ");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(radii[i], c.out[i]) << c.typed[0] << " zone " << i;
  }
}

}  // namespace
