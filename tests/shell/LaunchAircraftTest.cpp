// Launch Aircraft: ranges and texts by mission, the patrol radius and point, moving aircraft into
// and out of the strike with the fuel and runway refusals and the tankers' fuel, the launch and
// repeat lists, rebuilding a strike from an edited order, the repeat dialog's values, the
// destination proposed for an edited order, and the dialog headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/AttackOrders.h"
#include "dialogs/LaunchAircraft.h"
#include "shell/DialogHelpers.h"
#include "sim/AirOperations.h"
#include "sim/EventQueue.h"
#include "sim/RepeatedAirOperations.h"
#include "sim/StaffMessages.h"
#include "sim/SimulationUpdate.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/TrigTables.h"
#include "tests/shell/AircraftOrdersFixture.h"

namespace {

using aircraft_orders::AircraftOrdersWorld;
using aircraft_orders::ListRows;

// Follows a strike from the ready aircraft to the event that launches it. The ranges for a target
// or patrol point decide which aircraft may move from the planes list into the strike list, and
// the finished strike is written as a launch or repeat event whose data is a count byte followed
// by fixed-size records. Tests define aircraft and loadouts, call Save, add batches and then call
// Planes, which builds the list from the carrier group as it stands. Both lists are members freed
// in TearDown, so a test that frees one itself must reset the pointer.
class LaunchAircraft : public AircraftOrdersWorld {
 protected:
  void SetUp() override {
    AircraftOrdersWorld::SetUp();
    UseComputedTrigTables();
    // LaunchPlanes takes the patrol point from these globals, so a point left by an earlier test
    // would end up in the records.
    DialMouseLat = DialMouseLon = 0;
    carrier = Carrier("Resolute", 2);
    ActGroupPtr = carrier->Group;
    TarGroupPtr = nullptr;
    SetMessageDialogHook([](int) -> int16_t {
      ++boxes;
      return 1;
    });
    boxes = 0;
  }
  void TearDown() override {
    SetMessageDialogHook(nullptr);
    FreeStrike(strike);
    FreePlaneAllocList(planes);
    // Runs last, after the lists built from its game records have been freed.
    AircraftOrdersWorld::TearDown();
  }
  // A group of the side nm due south of the carrier group.
  Group* GroupAt(int nm, uint8_t side) {
    Group* g = test_records::MakeGroup('S', carrier->Group->Lat, side);
    g->Lon = carrier->Group->Lon;
    NewPos(&g->Lon, &g->Lat, 0x4000000, NM_DU(int16_t(nm)));
    // Measures the distance back, since the tests compare whole miles and a position that rounds
    // to 149 would upset their figures.
    int32_t du = 0, bearing = 0;
    FindRangeBearing(carrier->Group->Lat, carrier->Group->Lon, g->Lat, g->Lon, &du, &bearing);
    EXPECT_EQ(DU_NM(du), nm);
    return g;
  }
  // The last two arguments are the patrol point, passed as zero here; the patrol case calls
  // FindLaunchRanges itself with a null target.
  LaunchRanges RangesTo(const Group* target) {
    return FindLaunchRanges(carrier->Group, target, carrier->Group->Lat, carrier->Group->Lon, 0, 0);
  }
  void Planes() { planes = CreatePlaneAllocList(carrier->Group, 1); }

  static int boxes;
  Unit* carrier = nullptr;
  PlaneAlloc* planes = nullptr;
  StrikeAsset* strike = nullptr;
};
int LaunchAircraft::boxes = 0;

TEST_F(LaunchAircraft, RangesAndTextsByMission) {
  Group* enemy = GroupAt(150, 1);
  Group* friendly = GroupAt(150, 0);
  struct Case {
    const char* what;
    const Group* target;
    // An attack has to fly out and back, so 150 nm needs 300, while a ferry stays at its
    // destination and needs 150.
    int range, needed, kind;
    LaunchTexts texts;
  } cases[] = {
      {"attack", enemy, 150, 300, kLaunchAttack,
       {" MISSION: ATTACK ", " TARGET RANGE:  150 nm ", " FUEL RANGE NEEDED:  300 nm "}},
      {"ferry", friendly, 150, 150, kLaunchFerry,
       {" MISSION: FERRY ", " TARGET RANGE:  150 nm ", " FUEL RANGE NEEDED:  150 nm "}},
  };
  for (const Case& c : cases) {
    const LaunchRanges r = RangesTo(c.target);
    EXPECT_EQ(r.range, c.range) << c.what;
    EXPECT_EQ(r.needed, c.needed) << c.what;
    EXPECT_EQ(r.kind, c.kind) << c.what;
    const LaunchTexts t = MakeLaunchTexts(c.target, r);
    EXPECT_EQ(t.mission, c.texts.mission);
    EXPECT_EQ(t.range, c.texts.range);
    EXPECT_EQ(t.fuel, c.texts.fuel);
  }
  // The enemy's position serves merely as a point 150 nm away. With no target the mission is a
  // patrol, which also needs fuel for both ways.
  const LaunchRanges patrol = FindLaunchRanges(carrier->Group, nullptr, carrier->Group->Lat, carrier->Group->Lon,
                                               enemy->Lat, enemy->Lon);
  EXPECT_EQ(patrol.kind, kLaunchPatrol);
  EXPECT_EQ(patrol.needed, 300);
  EXPECT_EQ(MakeLaunchTexts(nullptr, patrol).mission, " MISSION: PATROL ");
}

TEST_F(LaunchAircraft, ThePatrolRadiusIsHalfTheLongestRangeAndItsEdgeIsRefused) {
  const uint16_t plane = Plane({.range = 250});
  const uint16_t far = Loadout(plane, 3, 600);
  Save();
  Batch(carrier, plane, kNoAnnex, 2);
  // The last argument puts the batch in a state short of ready; its 600 must still count.
  Batch(carrier, plane, far, 2, 1);
  Unit* flight = test_records::MakeUnit(carrier->Group, 'A');
  // Carried by a flight unit, not by the carrier. Its 900 is the longest range of all, so it would
  // show in the radius if it were counted.
  Batch(flight, plane, Loadout(plane, 1, 900), 2);
  const int32_t radius = FindBaseAirRange(carrier->Group);
  EXPECT_EQ(radius, 600 * 3105) << "the readying batch counts, the flight's own aircraft do not";

  const Group* g = carrier->Group;
  const int32_t lat = g->Lat + 1000000, lon = g->Lon + 500000;
  int32_t d = 0, bearing = 0;
  FindRangeBearing(g->Lat, g->Lon, lat, lon, &d, &bearing);
  // The measured distance is itself passed as the radius, which hits the edge exactly: a point
  // must lie closer than the radius, and one unit more is enough.
  EXPECT_FALSE(PatrolPointAccepted(g, lat, lon, d)) << "exactly at the radius";
  EXPECT_TRUE(PatrolPointAccepted(g, lat, lon, d + 1));
}

TEST_F(LaunchAircraft, AnEditedOrderPresetsOnlyAPatrolPointInsideTheRadius) {
  struct Case {
    const char* what;
    const char* target;
    int32_t dLat;
    bool preset;
  } cases[] = {
      {"patrol inside", "", 1000, true},
      {"patrol outside", "", 3000000, false},
      {"attack", "ZZ", 1000, false},
  };
  for (const Case& c : cases) {
    LaunchRecord r;
    std::snprintf(r.target, sizeof r.target, "%s", c.target);
    r.lat = carrier->Group->Lat + c.dLat;
    r.lon = carrier->Group->Lon;
    r.count = 1;
    SeavaneEvent* e = test_records::QueueEvent(carrier->Group, 0xFF, kEvLaunchAir, GameTime);
    set_SeavaneEvent_data(e, NewLaunchList(&r, 1));
    // The value 7 marks the outputs as untouched, so a refused preset that still wrote to them
    // would be noticed.
    int32_t lat = 7, lon = 7;
    EXPECT_EQ(PatrolPreset(e, carrier->Group, 600 * 3105, &lat, &lon), c.preset) << c.what;
    if (c.preset) {
      EXPECT_EQ(lat, r.lat);
      EXPECT_EQ(lon, r.lon);
    } else {
      EXPECT_EQ(lat, 7) << c.what;
    }
  }
  // A new order has no event to take a point from.
  EXPECT_FALSE(PatrolPreset(nullptr, carrier->Group, 600 * 3105, &DialMouseLat, &DialMouseLon));
}

TEST_F(LaunchAircraft, MovesMergePerBatchAndLoadoutAndGoBack) {
  const uint16_t plane = Plane({});
  const uint16_t intercept = Loadout(plane, 1, 500);
  Save();
  Batch(carrier, plane, intercept, 4, 8, "VF-11");
  Planes();
  const LaunchRanges r = RangesTo(GroupAt(150, 1));
  // Two aircraft and then one more of the same batch and loadout end in a single strike row of 3,
  // which leaves 1 of the 4 in the source list.
  EXPECT_EQ(MoveIntoStrike(planes, 2, &strike, planes, r), MoveRefusal::None);
  EXPECT_EQ(MoveIntoStrike(planes, 1, &strike, planes, r), MoveRefusal::None);
  EXPECT_EQ(StrikeRows(strike), std::vector<std::string>{" 3\tVF-11     \tIntercept "});
  EXPECT_EQ(CreatePlaneList(planes, false), std::vector<std::string>{" 1\tFtr \tVF-11     \tIntercept "});
  // Takes the address of the list head, because removing the last asset has to clear it.
  MoveOutOfStrike(strike, 3, &strike);
  EXPECT_EQ(strike, nullptr) << "an asset left without aircraft is gone";
  EXPECT_EQ(planes->copy.Count, 4);
}

TEST_F(LaunchAircraft, AircraftShortOfRangeAreRefusedAndTheMoveUndone) {
  const uint16_t jet = Plane({.name = "Jet", .range = 200});
  const uint16_t helo = Plane({.name = "Helo", .range = 200, .letter = 'H', .shortType = 3});
  // Unlike the jet and the helo, this type carries both refueling flags, so its refusal is about
  // missing fuel and not about missing equipment.
  const uint16_t probe = Plane({.name = "Probe", .range = 200, .flags = 0x8000 | 0x1000});
  const uint16_t tanker = Plane({.name = "Tanker", .range = 100});
  const uint16_t fuel = Loadout(tanker, 2, 200);
  Save();
  Batch(carrier, jet, kNoAnnex, 4, 8, "Jets");
  Batch(carrier, helo, kNoAnnex, 4, 8, "Helos");
  Batch(carrier, probe, kNoAnnex, 4, 8, "Probes");
  Batch(carrier, tanker, fuel, 2, 8, "Tankers");
  Planes();
  // As attacks these need 300 and 500 nm. The probes' 200 covers the 150 one way to the near
  // target but not the 250 to the far one.
  const LaunchRanges near = RangesTo(GroupAt(150, 1)), far = RangesTo(GroupAt(250, 1));
  struct Case {
    int entry;
    const LaunchRanges& ranges;
    MoveRefusal refusal;
    const char* text;
  } cases[] = {
      {0, near, MoveRefusal::NoInflightRefueling,
       "Sir, these planes do not have the range to reach the target.  They are not capable of inflight refueling."},
      {1, near, MoveRefusal::NoInflightRefueling,
       "Sir, these helos do not have the range to reach the target.  They are not capable of inflight refueling."},
      {2, far, MoveRefusal::NotEnoughFuel, "Sir, these planes do not have the range to reach the target.  "},
  };
  for (const Case& c : cases) {
    PlaneAlloc* e = planes;
    for (int i = 0; i < c.entry; ++i) e = e->next;
    // The move is made, checked and taken back on refusal, so the batch must be back at 4 and the
    // strike list empty again.
    EXPECT_EQ(MoveIntoStrike(e, 2, &strike, planes, c.ranges), c.refusal) << e->copy.Name;
    EXPECT_EQ(RefusalText(c.refusal, e->copy.Plane), c.text);
    EXPECT_EQ(e->copy.Count, 4) << "undone";
    EXPECT_EQ(strike, nullptr);
  }
  // Refuelable aircraft that reach the target one way need no tanker.
  PlaneAlloc* probes = planes->next->next;
  EXPECT_EQ(MoveIntoStrike(probes, 1, &strike, planes, near), MoveRefusal::None);
  MoveOutOfStrike(strike, 1, &strike);
  // A tanker's own range counts twice: 400 nm reach the 300 needed; its fuel then carries the
  // others (250 - 200) x 4 of its 2 x 200.
  EXPECT_EQ(MoveIntoStrike(probes->next, 2, &strike, planes, near), MoveRefusal::None);
  // The probes were refused for this same target in the table above; what has changed is that the
  // tankers are now in the strike.
  EXPECT_EQ(MoveIntoStrike(probes, 4, &strike, planes, far), MoveRefusal::None);
}

TEST_F(LaunchAircraft, TankersCoverShortfallsUpToTheirFuel) {
  const uint16_t plane = Plane({.range = 100, .flags = 0x9000});
  const uint16_t shortLegs = Plane({.range = 25, .flags = 0x9000});
  const uint16_t tanker = Plane({.range = 100});
  const uint16_t fuel = Loadout(tanker, 2, 200);
  Save();
  Batch(carrier, tanker, fuel, 2);
  Batch(carrier, plane, kNoAnnex, 4);
  Batch(carrier, shortLegs, kNoAnnex, 4);
  Planes();
  struct Case {
    const char* what;
    int batch;
    bool covered;
  } cases[] = {{"(150 - 100) x 4 = 200 of 400", 1, true}, {"(150 - 25) x 4 = 500 of 400", 2, false}};
  for (const Case& c : cases) {
    // FindMatchingAsset adds to whatever list it is given, so each case starts from an empty one.
    // Without the reset to null the next call would use freed memory.
    FreeStrike(strike);
    strike = nullptr;
    StrikeAsset* t = FindMatchingAsset(planes, &strike);
    // Setting the counts directly goes round the checks of MoveIntoStrike, so that the fuel sum is
    // tested by itself.
    t->count = 2;
    PlaneAlloc* e = planes;
    for (int i = 0; i < c.batch; ++i) e = e->next;
    // The asset pointer is used at once and not kept; the strike list owns it.
    FindMatchingAsset(e, &strike)->count = 4;
    // The distance passed is one way. The tankers offer 2 x 200 = 400, and each receiver draws
    // what its own range lacks of 150.
    EXPECT_EQ(HaveRefuelResources(planes, strike, 150), c.covered) << c.what;
  }
}

TEST_F(LaunchAircraft, AFerryToAShortRunwayIsRefusedFirst) {
  const uint16_t heavy = Plane({.runway = 3});
  Save();
  Batch(carrier, heavy, kNoAnnex, 2);
  Planes();
  // The aircraft need a runway of 3. A figure of 2 is too short and an equal one is enough, while
  // for an attack the figure is ignored, even at 0.
  EXPECT_TRUE(RunwayTooShort(planes, kLaunchFerry, 2));
  EXPECT_FALSE(RunwayTooShort(planes, kLaunchFerry, 3));
  EXPECT_FALSE(RunwayTooShort(planes, kLaunchAttack, 0));
}

TEST_F(LaunchAircraft, ThePatrolLaunchListRecord) {
  const uint16_t plane = Plane({});
  const uint16_t strikeLoadout = Loadout(plane, 5, 300);
  Save();
  Batch(carrier, plane, kNoAnnex, 3, 8, "Bare");
  Batch(carrier, plane, strikeLoadout, 2, 8, "Armed");
  Planes();
  FindMatchingAsset(planes, &strike)->count = 3;
  FindMatchingAsset(planes->next, &strike)->count = 2;
  // A negative longitude checks that the sign survives being stored as four bytes.
  DialMouseLat = 0x1234567;
  DialMouseLon = -0x89ABC;
  SeavaneEvent* e = LaunchPlanes(strike, nullptr, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(SeavaneEventType(e), kEvLaunchAir);
  EXPECT_EQ(e->Unit, 0xFF);
  EXPECT_EQ(e->Time, GameTime + 1) << "a countdown of one second";
  const EventData d = SeavaneEventData(e);
  // One count byte and two records of 22 bytes make 45.
  ASSERT_EQ(d.len, 1u + 2 * 22);
  EXPECT_EQ(d.data[0], 2);
  // Offsets count from the start of the first record, after the count byte, so 22 + 16 is the
  // field at 16 in the second record. The batch without a loadout stores a 1 there.
  struct Field {
    uint32_t off, size;
    int64_t value;
  } fields[] = {
      {0, 4, 0},        {4, 4, 0x1234567}, {8, 4, -0x89ABC}, {12, 1, 2}, {13, 1, 0}, {14, 2, plane},
      {16, 1, 5},       {17, 1, 2},        {18, 4, 0},       // the armed batch, moved last, comes first
      {22 + 16, 1, 1},  {22 + 17, 1, 3},
  };
  for (const Field& f : fields) {
    int64_t v = 0;
    // Puts the value together from its bytes, lowest first, so the check does not depend on the
    // byte order or alignment of the machine running it.
    for (uint32_t b = 0; b < f.size; ++b) v |= int64_t(d.data[1 + f.off + b]) << (8 * b);
    // Restores the sign of four-byte fields, without which the longitude would compare as a large
    // positive number.
    if (f.size == 4) v = int32_t(uint32_t(v));
    EXPECT_EQ(v, f.value) << "offset " << f.off;
  }
}

TEST_F(LaunchAircraft, AnEditedOrdersPayloadIsReplacedOnlyByANewList) {
  const uint16_t plane = Plane({});
  Save();
  Batch(carrier, plane, kNoAnnex, 3);
  Planes();
  LaunchRecord r;
  r.plane = plane;
  r.role = 1;
  r.count = 2;
  SeavaneEvent* edited = test_records::QueueEvent(carrier->Group, 0xFF, kEvLaunchAir, GameTime);
  set_SeavaneEvent_data(edited, NewLaunchList(&r, 1));
  // Kept to compare the pointer, which shows that the payload was not even replaced by an equal
  // one.
  uint8_t* old = edited->Data;
  EXPECT_EQ(LaunchPlanes(nullptr, nullptr, edited), nullptr);
  EXPECT_EQ(edited->Data, old) << "an empty strike leaves the order as it was";
  // Starts as true so that the call has to clear it.
  bool shortOfRange = true;
  // Rebuilding takes the order's 2 aircraft out of the 3 ready ones, which is why the source list
  // drops to 1.
  strike = CreateStrikeFromEvent(edited, planes, 300, &shortOfRange);
  ASSERT_NE(strike, nullptr);
  EXPECT_FALSE(shortOfRange);
  EXPECT_EQ(strike->count, 2);
  EXPECT_EQ(planes->copy.Count, 1);
  // With an event passed in, the call returns that same event with new data and does not queue a
  // second one.
  EXPECT_EQ(LaunchPlanes(strike, nullptr, edited), edited);
  EXPECT_EQ(LaunchRecordCount(SeavaneEventData(edited)), 1u);
  EXPECT_EQ(SeavaneEventHead, edited) << "rewritten in place, nothing posted";
  EXPECT_EQ(edited->Next, nullptr);

  FreeStrike(strike);
  // Puts the batch back to its full 3 by hand, so that the second rebuild can fail for want of
  // range alone and not of aircraft.
  planes->copy.Count = 3;
  strike = CreateStrikeFromEvent(edited, planes, 700, &shortOfRange);
  EXPECT_EQ(strike, nullptr);
  EXPECT_TRUE(shortOfRange) << "the aircraft of the order lack the range now";
}

TEST_F(LaunchAircraft, ARepeatedOperationTakesItsCadenceFromTheFirstRecord) {
  const uint16_t fast = Plane({.speed = 400});
  const uint16_t slow = Plane({.speed = 0});
  const uint16_t longRange = Loadout(fast, 3, 1200);
  const uint16_t slowLong = Loadout(slow, 3, 1200);
  Save();
  // Range divided by speed in whole hours: 1200 / 400 is 3, and with the substitute speed of 300
  // the slow type gets 4.
  EXPECT_EQ(ContinuousInterval(fast, longRange), 3);
  EXPECT_EQ(ContinuousInterval(slow, slowLong), 4) << "a speed figure of 0 counts as 300";
  EXPECT_EQ(ContinuousInterval(fast, kNoAnnex), 1) << "at least an hour";

  Batch(carrier, slow, slowLong, 2);
  Batch(carrier, fast, longRange, 2);
  Planes();
  FindMatchingAsset(planes, &strike)->count = 2;
  FindMatchingAsset(planes->next, &strike)->count = 1;  // the first record
  // 0xFFFF in both places asks for a continuous operation, the pair RepeatValues gives for that
  // choice. The interval is then worked out from the aircraft.
  SeavaneEvent* e = MakeRepeatAirOps(strike, nullptr, 0xFFFF, 0xFFFF);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(SeavaneEventType(e), kEvRepeatAir);
  // The fast type was added last, so it comes first, and its 3 hours make 10800 seconds. The slow
  // type's record still keeps its own 4.
  EXPECT_EQ(e->Time, GameTime + 10800);
  const EventData d = SeavaneEventData(e);
  ASSERT_EQ(d.len, 1u + 2 * kRepeatRecordSize);
  // The 9 is there to be overwritten, since the stored variance is expected to be 0.
  uint16_t hours = 0, variance = 9, secondHours = 0;
  uint8_t count = 0, carrierNumber = 0;
  data_u16(d, 1 + 12, &hours);
  data_u16(d, 1 + 14, &variance);
  data_u8(d, 1 + 19, &count);
  data_u8(d, 1 + 20, &carrierNumber);
  data_u16(d, 1 + 22 + 12, &secondHours);
  EXPECT_EQ(hours, 3);
  EXPECT_EQ(variance, 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(carrierNumber, 2);
  EXPECT_EQ(secondHours, 4);

  // A fixed seed makes the random part of the time repeatable.
  SeedRandom(7);
  SeavaneEvent* v = MakeRepeatAirOps(strike, nullptr, 2, 30);
  ASSERT_NE(v, nullptr);
  // Two hours with a variance of 30 minutes may fall from 5400 to 9000 seconds ahead.
  EXPECT_GE(v->Time, GameTime + 7200 - 1800);
  EXPECT_LE(v->Time, GameTime + 7200 + 1800);
}

TEST_F(LaunchAircraft, RepeatValuesAreClampedToTheirRanges) {
  struct Case {
    // A continuous repeat ignores both texts. Otherwise hours stop at 120 and minutes at 360, text
    // that is no number gives 0, and leading blanks are skipped.
    bool continuous;
    const char *interval, *variance;
    uint16_t hours, minutes;
  } cases[] = {
      {true, "24", "120", 0xFFFF, 0xFFFF}, {false, "24", "120", 24, 120}, {false, "65535", "400", 120, 360},
      {false, "x", "", 0, 0},              {false, " 7", "30", 7, 30},
  };
  for (const Case& c : cases) {
    // Neither starts at 0, so the cases that expect 0 prove that the outputs are written.
    uint16_t h = 1, m = 1;
    RepeatValues(c.continuous, c.interval, c.variance, &h, &m);
    EXPECT_EQ(h, c.hours) << c.interval;
    EXPECT_EQ(m, c.minutes) << c.variance;
  }
}

TEST_F(LaunchAircraft, AnEditedOrderProposesItsDestination) {
  Group* friendly = GroupAt(100, 0);
  Group* enemy = GroupAt(120, 1);
  struct Case {
    const char* what;
    const char* target;
    // The radio button depends on the order's target: none is a patrol, a group of the own side a
    // ferry, an enemy an attack. An id that finds no group falls back to the attack button with
    // nothing remembered, as does having no order to edit.
    int radio;
    Group* remembered;
  } cases[] = {
      {"patrol", "", 1191, nullptr},
      {"ferry", friendly->Id, 1190, friendly},
      {"attack", enemy->Id, 1189, enemy},
      {"a target that is gone", "QQ", 1189, nullptr},
  };
  for (const Case& c : cases) {
    LaunchRecord r;
    std::snprintf(r.target, sizeof r.target, "%s", c.target);
    SeavaneEvent* e = test_records::QueueEvent(carrier->Group, 0xFF, kEvLaunchAir, GameTime);
    set_SeavaneEvent_data(e, NewLaunchList(&r, 1));
    const DestinationProposal p = ProposeDestination(e, carrier->Group);
    EXPECT_EQ(p.radio, c.radio) << c.what;
    EXPECT_EQ(p.remembered, c.remembered) << c.what;
  }
  EXPECT_EQ(ProposeDestination(nullptr, carrier->Group).radio, 1189);
}

TEST_F(LaunchAircraft, TheDialogLaunchesWhatWasMovedAndNothingWhileTheStrikeIsEmpty) {
  const uint16_t plane = Plane({});
  const uint16_t intercept = Loadout(plane, 1, 500);
  Save();
  Batch(carrier, plane, intercept, 4, 8, "VF-11");
  TarGroupPtr = GroupAt(150, 1);
  StaffFunctions[5] = 1;
  bool launchBefore = true, repeatBefore = true, launchAfter = false;
  std::string mission, repeatText;
  std::vector<std::string> source, active;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    // Moving aircraft opens a second dialog that asks how many, and the same hook answers it with
    // 2 of the 4.
    if (tpl->id == 135) {
      SetDlgItemText(dlg, 5, "2");
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
      return;
    }
    if (tpl->id != 157) return;
    char text[64] = {};
    GetDlgItemText(dlg, 1234, text, sizeof text);
    mission = text;
    GetDlgItemText(dlg, 1238, text, sizeof text);
    repeatText = text;
    launchBefore = IsWindowEnabled(GetDlgItem(dlg, IDOK));
    repeatBefore = IsWindowEnabled(GetDlgItem(dlg, 1238));
    // The strike is still empty, so the dialog must stay open; the lines below go on using its
    // controls.
    SendMessage(dlg, WM_COMMAND, IDOK, 0);  // refused: nothing to launch
    // Sent, so the move and its question for a number are finished when the call returns, and the
    // lists can be read at once.
    SendMessage(dlg, WM_COMMAND, 1240, 0);
    source = ListRows(GetDlgItem(dlg, 1237));
    active = ListRows(GetDlgItem(dlg, 1239));
    launchAfter = IsWindowEnabled(GetDlgItem(dlg, IDOK));
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(HandleLaunch('S', nullptr), 1);
  EXPECT_EQ(mission, " MISSION: ATTACK ");
  EXPECT_EQ(repeatText, "&Repeat Attack");
  EXPECT_FALSE(launchBefore);
  EXPECT_FALSE(repeatBefore);
  EXPECT_TRUE(launchAfter);
  EXPECT_EQ(source, std::vector<std::string>{" 2\tFtr \tVF-11     \tIntercept "});
  EXPECT_EQ(active, std::vector<std::string>{" 2\tVF-11     \tIntercept "});
  ASSERT_NE(SeavaneEventHead, nullptr);
  // A single event also shows that the first, refused press of the launch button queued nothing.
  EXPECT_EQ(SeavaneEventHead->Next, nullptr) << "one launch order";
  LaunchRecord r;
  ASSERT_TRUE(ReadLaunchRecord(SeavaneEventData(SeavaneEventHead), 0, &r));
  EXPECT_STREQ(r.target, TarGroupPtr->Id);
  EXPECT_EQ(r.count, 2);
  // The record names the carrier the batch came from, number 2 as given in SetUp.
  EXPECT_EQ(r.carrier, 2);
}

TEST_F(LaunchAircraft, NoReadyAircraftNoDialog) {
  bool opened = false;
  SetDialogInitHook([&](HWND, const DialogTemplate*) { opened = true; });
  const uint16_t plane = Plane({});
  Save();
  // The last argument leaves the batch short of ready, so there are aircraft aboard but none to
  // offer.
  Batch(carrier, plane, kNoAnnex, 4, 1);
  EXPECT_EQ(HandleLaunch(1, nullptr), 0);
  EXPECT_FALSE(opened);
}

}  // namespace
