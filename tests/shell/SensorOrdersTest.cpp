// Sensor orders: what the unit, group, per-ring and interval dialogs offer and order for small
// groups, the intermittent events they find and make, and the dialogs run headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/SensorState.h"
#include "dialogs/SensorOrders.h"
#include "platform/WinDialog.h"
#include "platform/WinModule.h"
#include "resources/MenuTables.h"
#include "shell/GameSetup.h"
#include "sim/EventQueue.h"
#include "sim/Movement.h"
#include "sim/SimulationUpdate.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"

namespace {

// Checks sensor orders on one group of three ships, each in its own ring, first through the
// functions that work out choices and orders and then through the dialogs themselves. A dialog is
// driven by an init hook, which inspects the controls, changes some and posts OK or Cancel.
// Results are then read from the event queue or from the units, because unit and group orders are
// queued while ring settings change the units directly. The game state is global, so it is cleared
// before and after every test.
class SensorOrders : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    hInst = GetModuleHandle(nullptr);
    // The dialog templates have to be registered before a dialog can be opened.
    RegisterProgramResourceTables();
    GameTime = 100000;
    // Window 3 makes HandleDialog11 open the group dialog; a test that wants the unit dialog sets
    // the unit's number instead.
    ActiveWindow = 3;
    // An air search radar every unit carries in its first slot.
    const uint16_t radar = annexes.add(kRadarAnnex);
    annexes.rec(radar)[4] = 2;
    annexes.rec(radar)[2] = 200;
    g = test_records::MakeGroup('S', 0x1000000);
    for (int i = 0; i < 3; ++i) {
      u[i] = test_records::MakeUnit(g, 'S');
      u[i]->Number = uint8_t(i);
      u[i]->Band = 8;
      u[i]->AirRadar = u[i]->SurfRadar = kSensorOff;
      u[i]->ActiveSonar = kSensorPassive;
      u[i]->Sensors[0] = radar;
      u[i]->SensorState[0] = kSensorOff;
    }
    // Rings are bits: 1 the main body, 2 AAW, 4 ASW. Bit 8, the pickets, is left without a unit so
    // that an empty ring can be tested.
    u[0]->RingMask = 1;
    u[1]->RingMask = 2;
    u[2]->RingMask = 4;
    // The dialogs and the ring check take their group from these globals, not from a parameter.
    ActGroupPtr = g;
    ActUnitPtr = u[0];
  }
  void TearDown() override {
    // The hooks capture locals of the test body by reference, so none may stay installed once the
    // test has ended.
    SetDialogInitHook(nullptr);
    ActiveWindow = 3;
    test_records::ClearGame();
  }
  // An intermittent event of the group for a unit number (0xFF the group) with kind masks.
  SeavaneEvent* Intermittent(uint8_t unit, uint8_t air, uint8_t surf, uint8_t sonar) {
    SeavaneEvent* e = test_records::QueueEvent(g, unit, kEvIntermittent, GameTime + 600, kIntermittentSize);
    // Byte 0 tells a unit's cycle (1) from the group's (0); the next three bytes are ring masks
    // for air, surface and sonar.
    e->Data[0] = unit == 0xFF ? 0 : 1;
    e->Data[1] = air;
    e->Data[2] = surf;
    e->Data[3] = sonar;
    return e;
  }
  std::vector<SeavaneEvent*> Queued(uint8_t type) {
    std::vector<SeavaneEvent*> out;
    for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
      if (SeavaneEventType(e) == type) out.push_back(e);
    return out;
  }
  test_annexes::ResidentAnnexes annexes;
  Group* g = nullptr;
  Unit* u[3] = {};
};

bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)); }

TEST_F(SensorOrders, ASubmergedSubmarineCannotSwitchItsRadars) {
  u[0]->Type = 'U';
  u[0]->Band = 4;
  u[0]->AirRadar = u[0]->SurfRadar = kSensorOn;
  // With the other two ships unfitted, the group's choices depend on the submarine alone.
  for (int i = 1; i < 3; ++i) u[i]->AirRadar = u[i]->SurfRadar = u[i]->ActiveSonar = 0;  // nothing fitted
  int unitChoice[3], groupChoice[3];
  UnitSensorChoices(u[0], unitChoice);
  GroupSensorChoices(g, false, groupChoice);
  // Both radars are On, yet at band 4 they offer no choice at all; the sonar is still offered.
  EXPECT_EQ(unitChoice[kAirSensors], kChoiceNone);
  EXPECT_EQ(unitChoice[kSurfSensors], kChoiceNone);
  EXPECT_EQ(unitChoice[kSonarSensors], kChoiceOff);
  EXPECT_EQ(groupChoice[kAirSensors], kChoiceNone);
  EXPECT_EQ(groupChoice[kSurfSensors], kChoiceNone);
  EXPECT_EQ(groupChoice[kSonarSensors], kChoiceOff);
  u[0]->Band = 5;
  UnitSensorChoices(u[0], unitChoice);
  EXPECT_EQ(unitChoice[kAirSensors], kChoiceOn) << "at the surface its radars can be switched";

  // The unit dialog: its radar radios are disabled; sonar Active orders {1, 3, 3, 5}, due now.
  u[0]->Band = 4;
  // The number must equal ActiveWindow for the unit dialog to open, and it comes back as the Unit
  // of the queued order.
  u[0]->Number = 7;
  ActiveWindow = 7;
  bool airDisabled = false, sonarEnabled = false;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    ASSERT_EQ(tpl->id, 147);
    airDisabled = !Enabled(dlg, 3) && !Enabled(dlg, 4) && !Enabled(dlg, 5) && !Enabled(dlg, 8);
    sonarEnabled = Enabled(dlg, 12) && Checked(dlg, 11);
    CheckRadioButton(dlg, 11, 13, 12);
    // Posted rather than sent, so OK is handled by the dialog's message loop after initialisation
    // has finished.
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  HandleDialog11(nullptr);
  EXPECT_TRUE(airDisabled);
  EXPECT_TRUE(sonarEnabled);
  const std::vector<SeavaneEvent*> orders = Queued(kEvSensorSet);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0]->Unit, 7);
  EXPECT_EQ(orders[0]->Group, g);
  EXPECT_EQ(orders[0]->Time, GameTime);
  ASSERT_GE(orders[0]->DataLen, 4u);
  // The bytes are 1 for a unit, then air, surface and sonar. The disabled radars go out as 3
  // although they were On.
  EXPECT_EQ(std::vector<uint8_t>(orders[0]->Data, orders[0]->Data + 4), (std::vector<uint8_t>{1, 3, 3, 5}));
}

TEST_F(SensorOrders, OffMeansSilentForTheGroupsSonarsAndOffForAUnits) {
  struct Case {
    int choice[3];
    uint8_t group[3], unit[3];
  } cases[] = {
      {{kChoiceOff, kChoiceOff, kChoiceOff}, {3, 3, 4}, {3, 3, 3}},
      {{kChoiceOn, kChoiceOn, kChoiceOn}, {5, 5, 5}, {5, 5, 5}},
      {{kChoiceMixed, kChoiceNone, kChoiceMixed}, {6, 6, 6}, {3, 3, 4}},  // the unit's Intermittent keeps its setting
  };
  // Off gives a group's sonars 4 but a unit's 3. Mixed and None both give 6 for a group; for a
  // unit, None gives 3 and Mixed repeats the present state, here 3 for the radar and 4 for the
  // sonar.
  for (const Case& c : cases) {
    uint8_t group[3], unit[3];
    GroupSensorOrder(c.choice, group);
    UnitSensorOrder(u[0], c.choice, unit);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(group[k], c.group[k]) << k;
      EXPECT_EQ(unit[k], c.unit[k]) << k;
    }
  }
}

TEST_F(SensorOrders, IntermittentEventsAreFoundByOwnerKindAndRing) {
  SeavaneEvent* unitAir = Intermittent(1, 15, 0, 0);
  SeavaneEvent* groupAaw = Intermittent(0xFF, 2, 0, 0);
  // Mask 12 covers rings 4 and 8, so a search for ring 4 finds this event and one for ring 2 does
  // not.
  SeavaneEvent* groupSonar = Intermittent(0xFF, 0, 0, 12);
  struct Case {
    Unit* unit;
    int kind;
    uint8_t rings;
    SeavaneEvent* found;
  } cases[] = {
      {u[1], kAirSensors, 15, unitAir},   {u[1], kSurfSensors, 15, nullptr}, {u[0], kAirSensors, 15, nullptr},
      {nullptr, kAirSensors, 2, groupAaw}, {nullptr, kAirSensors, 1, nullptr}, {nullptr, kSonarSensors, 4, groupSonar},
      {nullptr, kSonarSensors, 2, nullptr}, {nullptr, kAnySensors, 0, groupAaw}, {u[1], kAnySensors, 0, unitAir},
  };
  for (const Case& c : cases) {
    // Both results start as non-null junk, so a failed search has to write null into them to pass.
    SeavaneEvent* e = reinterpret_cast<SeavaneEvent*>(1);
    uint8_t* d = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(SearchIntermittent(&e, &d, g, c.unit, c.kind, c.rings), c.found ? 1 : 0) << c.kind << " " << int(c.rings);
    EXPECT_EQ(e, c.found);
    EXPECT_EQ(d, c.found ? c.found->Data : nullptr);
  }

  // The state of a kind over rings: none capable, off, on, mixed, or cycling.
  u[1]->AirRadar = kSensorOn;
  del_SeavaneEvent_list(SeavaneEventHead);
  // The events have been freed, so the head must be nulled before anything walks the queue again,
  // and the change has to be noted.
  SeavaneEventHead = nullptr;
  NoteSeavaneQueueChange();
  u[2]->SurfRadar = 0;
  struct Ring {
    int kind;
    uint8_t rings;
    int16_t state;
  } rings[] = {{kAirSensors, 1, 1}, {kAirSensors, 2, 2}, {kAirSensors, 3, 3}, {kAirSensors, 8, 0},
               {kSurfSensors, 4, 0}, {kSurfSensors, 7, 1}};
  // Rings 3 join an Off and an On unit and read as mixed. Surface rings 7 still read as off,
  // because the unit without a surface radar is ignored.
  for (const Ring& r : rings) EXPECT_EQ(CheckUnitSensorRing(r.kind, r.rings), r.state) << r.kind << " " << int(r.rings);
  Intermittent(0, 15, 0, 0);
  EXPECT_EQ(CheckUnitSensorRing(kAirSensors, 1), 3) << "a unit's own cycle reads as mixed";
}

TEST_F(SensorOrders, MixedRadarsOpenOnMixedAndOkRunsTheRingDialogFirst) {
  u[0]->AirRadar = kSensorOff;
  u[1]->AirRadar = kSensorOn;
  int choice[3];
  GroupSensorChoices(g, false, choice);
  EXPECT_EQ(choice[kAirSensors], kChoiceMixed);
  EXPECT_EQ(choice[kSurfSensors], kChoiceOff);

  std::vector<int> opened;
  int rings[4] = {};
  // One hook serves both dialogs and tells them apart by template id; the second opens while the
  // first is handling OK.
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    opened.push_back(tpl->id);
    if (tpl->id == 148) {
      EXPECT_TRUE(Checked(dlg, 7)) << "air radars on Mixed";
      EXPECT_TRUE(Checked(dlg, 9));
      CheckRadioButton(dlg, 13, 15, 13);  // sonars Off
    }
    if (tpl->id == 150) {
      char caption[64];
      GetWindowText(dlg, caption, sizeof caption);
      EXPECT_STREQ(caption, "Set Mixed Air Search Radars");
      for (int r = 0; r < 4; ++r)
        for (int c = 1; c <= 4; ++c)
          if (Checked(dlg, 5 + 5 * r + c - 1)) rings[r] = c;
      EXPECT_FALSE(Enabled(dlg, 20)) << "nothing in the pickets' ring";
      EXPECT_FALSE(Enabled(dlg, 7)) << "Mixed only where it is the ring's state";
      CheckRadioButton(dlg, 5, 8, 6);  // main body On
    }
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  HandleDialog11(nullptr);
  // The ring dialog opens because the air radars were left on Mixed; the surface radars and sonars
  // are Off and open none.
  EXPECT_EQ(opened, (std::vector<int>{148, 150}));
  EXPECT_EQ(rings[0], kChoiceOff);
  EXPECT_EQ(rings[1], kChoiceOn);
  EXPECT_EQ(rings[2], kChoiceOff);
  EXPECT_EQ(rings[3], kChoiceNone);
  EXPECT_EQ(u[0]->AirRadar, kSensorOn) << "the ring dialog changes its units at once";
  EXPECT_EQ(u[2]->AirRadar, kSensorPassive) << "an Off ring is set to 4";
  const std::vector<SeavaneEvent*> orders = Queued(kEvSensorSet);
  // The ring dialog queues nothing, so the group order is the single event.
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0]->Unit, kWholeGroup);
  // 0 marks a group order; 6 is the Mixed air setting, 3 surface Off and 4 sonar Off.
  EXPECT_EQ(std::vector<uint8_t>(orders[0]->Data, orders[0]->Data + 4), (std::vector<uint8_t>{0, 6, 3, 4}));
}

TEST_F(SensorOrders, RingsSetOnOrOffChangeTheirUnitsAtOnce) {
  u[0]->AirRadar = kSensorOn;
  Intermittent(0xFF, 4, 0, 0);  // the ASW ring cycles
  int choice[4];
  MixedRingChoices(g, kAirSensors, choice);
  EXPECT_EQ(choice[0], kChoiceOn);
  // The cycle decides the ring's choice even though its unit's radar is Off.
  EXPECT_EQ(choice[1], kChoiceOff);
  EXPECT_EQ(choice[2], kChoiceIntermittent);
  EXPECT_EQ(choice[3], kChoiceNone);
  // The last Off is for the empty pickets' ring, where there is no unit to change.
  const int set[4] = {kChoiceOff, kChoiceOn, kChoiceOn, kChoiceOff};
  ApplyMixedRings(g, kAirSensors, set);
  EXPECT_EQ(u[0]->AirRadar, kSensorPassive);
  EXPECT_EQ(u[1]->AirRadar, kSensorOn);
  EXPECT_EQ(u[2]->AirRadar, kSensorOn) << "even while the ring's cycle goes on";
  EXPECT_EQ(Queued(kEvIntermittent).size(), 1u) << "no cycle is cleared";
  EXPECT_TRUE(Queued(kEvSensorSet).empty()) << "nothing is posted";
}

TEST_F(SensorOrders, IntervalSettingsAndTheirFirstDueTime) {
  // The nines show that storing one kind clears the masks of the other two. The payload is also
  // reused from case to case, so old masks must not survive.
  uint8_t payload[kIntermittentSize] = {0, 9, 9, 9};
  struct Case {
    int kind;
    uint8_t rings;
    uint32_t period, variance, duration;
    uint8_t masks[3];
    uint16_t storedPeriod, storedDuration;
    uint8_t storedVariance;
  } cases[] = {
      {kAirSensors, 2, 10, 1, 60, {2, 0, 0}, 10, 60, 1},
      {kSonarSensors, 15, 0, 0, 0, {0, 0, 15}, 1, 1, 0},
      {kSurfSensors, 8, 70000, 300, 99999, {0, 8, 0}, 65535, 65535, 255},
  };
  // Period and duration are held to 1 to 65535 and variance to at most 255: zeros become 1, 1 and
  // 0, while 70000 and 300 become 65535 and 255.
  for (const Case& c : cases) {
    StoreIntermittentSetting(payload, c.kind, c.rings, c.period, c.variance, c.duration);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(payload[1 + k], c.masks[k]) << c.period << " kind " << k;
    // The two-byte values are stored low byte first, the period at 4 and the duration at 6.
    EXPECT_EQ(payload[4] | payload[5] << 8, c.storedPeriod);
    EXPECT_EQ(payload[6] | payload[7] << 8, c.storedDuration);
    EXPECT_EQ(payload[8], c.storedVariance);
  }

  bool early = false, late = false;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    // A fixed seed for each round makes a failure repeatable.
    SeedRandom(seed);
    const int32_t due = FirstIntermittentDue(10, 1) - GameTime;
    // Ten minutes are 600 seconds, and a variance of one minute moves the time by up to 59 seconds
    // either way, giving 541 to 659.
    ASSERT_GE(due, 541) << seed;
    ASSERT_LE(due, 659) << seed;
    early = early || due < 600;
    late = late || due > 600;
  }
  EXPECT_TRUE(early && late) << "the variance moves it both ways";
  EXPECT_EQ(FirstIntermittentDue(10, 0), GameTime + 600);
  EXPECT_EQ(IntermittentSubject(true, g, nullptr, 2), std::string("Group: ") + g->Id + "/AAW");
  // Mask 3 names two rings at once, so the subject says "Zones" instead of a single ring's name.
  EXPECT_EQ(IntermittentSubject(true, g, nullptr, 3), std::string("Group: ") + g->Id + "/Zones");
}

TEST_F(SensorOrders, TheIntervalDialogQueuesOnOkAndLeavesNothingOnCancel) {
  struct Case {
    bool ok;
    const char* period;
    const char* duration;
  } cases[] = {{false, "10", "60"}, {true, "0", "0"}, {true, "10", "60"}};
  for (const Case& c : cases) {
    // Each case needs an empty queue: an event left by the one before would be found by the dialog
    // and counted below.
    del_SeavaneEvent_list(SeavaneEventHead);
    SeavaneEventHead = nullptr;
    NoteSeavaneQueueChange();
    std::string subject, name;
    SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
      ASSERT_EQ(tpl->id, 149);
      char text[64];
      GetDlgItemText(dlg, 3, text, sizeof text);
      name = text;
      GetDlgItemText(dlg, 4, text, sizeof text);
      subject = text;
      // Controls 6, 9 and 12 hold the period, the variance and the duration. Variance 0 makes the
      // due time exact.
      SetDlgItemText(dlg, 6, c.period);
      SetDlgItemText(dlg, 9, "0");
      SetDlgItemText(dlg, 12, c.duration);
      PostMessage(dlg, WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
    });
    SeavaneEvent* event = nullptr;
    uint8_t* data = nullptr;
    EXPECT_EQ(HandleDialog33(nullptr, kSurfSensors, 4, &event, &data), c.ok ? 1 : 0);
    // Even after OK the new event is not handed back through the pointers, so it has to be looked
    // up in the queue.
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(name, "Surface Search Radar");
    EXPECT_EQ(subject, std::string("Group: ") + g->Id + "/ASW");
    const std::vector<SeavaneEvent*> queued = Queued(kEvIntermittent);
    if (!c.ok) {
      EXPECT_TRUE(queued.empty());
      continue;
    }
    ASSERT_EQ(queued.size(), 1u);
    SeavaneEvent* e = queued[0];
    EXPECT_EQ(e->Flags, 0x57);
    EXPECT_EQ(e->Unit, kWholeGroup);
    EXPECT_EQ(e->Data[0], 0);
    EXPECT_EQ(e->Data[2], 4);
    EXPECT_EQ(e->Data[9], 0);
    const int minutes = e->Data[4] | e->Data[5] << 8;
    // The first due time is one stored period from now. An entered 0 is stored as 1 and gives 60
    // seconds; 10 gives 600.
    EXPECT_EQ(e->Time, GameTime + 60 * minutes);
    EXPECT_GE(minutes, 1);
    EXPECT_GE(e->Data[6] | e->Data[7] << 8, 1);
  }
}

TEST_F(SensorOrders, ACycleOfZerosStillLetsTheEventPhaseEnd) {
  SeavaneEvent* e = Intermittent(0xFF, 15, 15, 15);
  // The event is due at once, so a next time equal to the present one would leave it due again
  // without end.
  e->Time = GameTime;  // period and duration 0, as a damaged game may hold them
  // The time was changed in place, so the queue has to be told before it is processed.
  NoteSeavaneQueueChange();
  ProcessEvents();
  ASSERT_EQ(Queued(kEvIntermittent).size(), 1u);
  // The cycle must stay queued and move strictly forward, by however little, for the phase to
  // finish.
  EXPECT_GT(Queued(kEvIntermittent)[0]->Time, GameTime);
}

}  // namespace
