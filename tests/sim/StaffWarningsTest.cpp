// The staff's once-a-minute look at every group: groups without orders, air groups at their
// fuel limit or flying into enemy air defence, units at the map edge (held inside it), ships
// aground and submarines on the bottom; and the walk over the groups that asks for movement
// orders when the player presses "&Orders...".
#include "sim/StaffWarnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/EventQueue.h"
#include "sim/SimulationUpdate.h"
#include "sim/StaffMessages.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/LandWaterMap.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "tests/fakes/LandmapFixture.h"
#include "tests/fakes/TestTheatre.h"
#include "tests/sim/AirFixture.h"

namespace {

using air_fixture::AirWorld;
using air_fixture::PlaneFigures;

// Map pixel (x, y) in map units, at the middle of the pixel.
constexpr int32_t Px(int32_t p) { return p * 64 + 32; }

class StaffWarnings : public AirWorld {
 protected:
  void SetUp() override {
    AirWorld::SetUp();
    saved_ = test_theatre::Use();
    std::memset(StaffFunctions, 0, sizeof StaffFunctions);
    EffectTimeStaff = 0;
    DoMovementOrders = 0;
    StartOverAgain = 0;
    PlaneFigures f;
    f.cruise = 3600;  // a nautical mile of range for every 4 units of fuel
    f.flags = 0x1000;
    plane = Plane(f);
  }
  void TearDown() override {
    saved_.Use();
    LandmapFixture::Remove();
    DoMovementOrders = 0;
    StartOverAgain = 0;
    AirWorld::TearDown();
  }

  // A group of n units of a type at map pixel (x, y).
  static Group* GroupAtPixel(char type, int n, int32_t x, int32_t y, uint8_t side = 0) {
    int32_t lon = 0, lat = 0;
    MapToLat(Px(x), Px(y), &lon, &lat);
    Group* g = test_records::MakeGroup(type, lat, side);
    g->Lon = lon;
    for (int i = 0; i < n; ++i) {
      Unit* u = test_records::MakeUnit(g, type);
      u->Band = 8;
      u->DamagePoints = 100;
    }
    return g;
  }
  static Group* MidMapGroup(char type, int n = 1, uint8_t side = 0) { return GroupAtPixel(type, n, 1024, 700, side); }

  // An air group of one aircraft with its base 50 nm south and main fuel for range nm.
  Group* AirGroup(int range, uint8_t side = 0) {
    Group* g = MidMapGroup('A', 0, side);
    Unit* u = test_records::MakeUnit(g, 'A');
    u->Class = plane;
    u->Band = 12;
    u->DamagePoints = 100;
    u->Air = alloc_AirRec();
    u->Air->Count = u->Air->CountStart = 2;
    u->Air->SpeedSetting = 1;
    u->Air->RefuelFuel = 4 * range;
    Unit* base = Host('a', BaseClass(0, 1), g->Lat, side, "Field");
    base->Group->Lon = base->Lon = g->Lon;
    NewPos(&base->Group->Lon, &base->Group->Lat, 0x4000000, NM_DU(50));
    base->Lon = base->Group->Lon;
    base->Lat = base->Group->Lat;
    u->Air->Home = base;
    g->Timers[0] = 0;  // as after a launch with full tanks
    return g;
  }

  // The staff messages since the last call.
  static std::vector<std::string> Told() {
    std::vector<std::string> out;
    for (const std::string& c : fake_seam::calls)
      if (c.rfind("Staff ", 0) == 0) out.push_back(c.substr(c.find(": ") + 2));
    fake_seam::calls.clear();
    return out;
  }
  // The checks (counted from 1) of n in a row that told something containing text.
  static std::vector<int> ChecksTelling(Group* g, int n, const std::string& text) {
    std::vector<int> at;
    Told();
    for (int i = 1; i <= n; ++i) {
      CheckStaff(g, nullptr);
      for (const std::string& t : Told())
        if (t.find(text) != std::string::npos) at.push_back(i);
    }
    return at;
  }

  uint16_t plane = 0;
  test_theatre::Projection saved_{};  // the projection other tests expect to find
};

const std::string kNoOrders = "has no movement orders, continuing on current heading! ";

TEST_F(StaffWarnings, AGroupUnderWayWithoutOrdersIsToldAtItsCadence) {
  struct Case {
    const char* what;
    void (*make)(Group* g);
    std::vector<int> told;
  } cases[] = {
      {"path just ended", [](Group* g) { g->Timers[9] = 480; }, {8, 14, 20}},
      {"created without a path", [](Group*) {}, {5, 11, 17}},
      {"stopped", [](Group* g) { g->SpeedDU = 0; }, {}},
      {"computer's group", [](Group* g) { g->Side = 1; }, {}},
      {"staff told to ignore it", [](Group*) { StaffFunctions[3] = 1; }, {}},
  };
  for (const Case& c : cases) {
    test_records::ClearGame();
    StaffFunctions[3] = 0;
    Group* g = MidMapGroup('S');
    g->SpeedDU = NM_DU(12);
    c.make(g);
    EXPECT_EQ(ChecksTelling(g, 20, kNoOrders), c.told) << c.what;
  }
  // The text names the group.
  test_records::ClearGame();
  StaffFunctions[3] = 0;
  Group* g = MidMapGroup('S');
  g->SpeedDU = NM_DU(12);
  g->Timers[9] = 60;
  CheckStaff(g, nullptr);
  EXPECT_EQ(Told(), std::vector<std::string>{std::string("Surface group ") + g->Id + " " + kNoOrders});
}

TEST_F(StaffWarnings, AGroupWithAPathOrInAnAirOperationIsNotToldAndItsCountdownWaits) {
  Group* ships = MidMapGroup('S');
  ships->SpeedDU = NM_DU(12);
  alloc_PathRec(&ships->Path);
  CheckStaff(ships, nullptr);
  EXPECT_EQ(ships->Timers[9], 480);

  Group* orbiting = AirGroup(500);
  orbiting->SpeedDU = NM_DU(300);
  orbiting->Units->Air->SpeedSetting = 0;
  Group* onPatrol = AirGroup(500);
  onPatrol->SpeedDU = NM_DU(300);
  onPatrol->Units->AirState = 2;
  Group* missile = MidMapGroup('M');
  missile->SpeedDU = NM_DU(500);
  for (Group* g : {orbiting, onPatrol, missile}) {
    g->Timers[9] = 60;
    EXPECT_TRUE(ChecksTelling(g, 3, kNoOrders).empty()) << g->Type;
    EXPECT_EQ(g->Timers[9], 60) << g->Type;
  }
}

TEST_F(StaffWarnings, AnAirGroupHearsOfItsFuelLimitOnceAtEachStep) {
  struct Step {
    int range;  // nm of main fuel; the base is 50 nm away
    int percent;
    std::vector<std::string> told;
    int state;
  } steps[] = {
      {100000, 99, {}, 0},  // 6211 x 100000 DU: the percent is worked out in 64 bits
      {72, 30, {}, 0},
      {59, 15, {}, 0},
      {55, 9, {" is nearing BINGO fuel."}, 1},
      {54, 7, {}, 1},
      {50, 0, {" has reached BINGO fuel.  We should order them back to base!!"}, 3},
      {50, 0, {}, 3},
  };
  Group* g = AirGroup(100);
  fake_seam::staff_answer = 0;  // No: the group flies on
  for (const Step& s : steps) {
    g->Units->Air->RefuelFuel = 4 * s.range;
    CheckStaff(g, nullptr);
    EXPECT_EQ(GlobalPercent, s.percent) << s.range;
    std::vector<std::string> expected;
    for (const std::string& t : s.told) expected.push_back(std::string("Sir, Air Group ") + g->Id + t);
    EXPECT_EQ(Told(), expected) << s.range;
    EXPECT_EQ(g->Timers[0], s.state) << s.range;
  }
  EXPECT_EQ(g->Units->AirState, 0);
  EXPECT_EQ(g->Path, nullptr);
  // Refuelled: the state goes back at 20 percent, so that the next limit is told again.
  g->Units->Air->RefuelFuel = 4 * 63;
  CheckStaff(g, nullptr);
  EXPECT_EQ(g->Timers[0], 0);
}

TEST_F(StaffWarnings, AtTheFuelLimitYesAndTheComputerSendTheGroupHome) {
  struct Case {
    uint8_t side;
    int16_t answer;
    bool asked, home;
  } cases[] = {{0, 0x602, true, true}, {0, 0, true, false}, {1, 0, false, true}};
  for (const Case& c : cases) {
    test_records::ClearGame();
    FriendlySide = 0;
    Group* g = AirGroup(50, c.side);
    test_records::MakeUnit(g, 'A')->Air = nullptr;  // a second unit goes home with it
    fake_seam::staff_answer = c.answer;
    CheckStaff(g, nullptr);
    EXPECT_EQ(!Told().empty(), c.asked) << int(c.side) << " " << c.answer;
    EXPECT_EQ(g->Path != nullptr, c.home);
    EXPECT_EQ(HavePathOrders(g, kEvLandAir), c.home);
    for (const Unit* u = g->Units; u; u = u->GroupNext) EXPECT_EQ(u->AirState, c.home ? 5 : 0);
    EXPECT_EQ(g->Timers[0], c.home ? 0 : 3);
    // On its way home the limit is not told again.
    EXPECT_TRUE(ChecksTelling(g, 2, "BINGO").empty());
  }
}

TEST_F(StaffWarnings, ATankerOfTheGroupIsOrderedToRefuelItOnceBelowSixtyPercent) {
  const uint16_t tankerLoadout = Loadout(plane, 2, 1000);
  struct Case {
    int range;
    int orders;
  } cases[] = {{130, 0}, {110, 1}, {60, 1}};  // 61, 54 and 16 percent
  for (const Case& c : cases) {
    test_records::ClearGame();
    Group* g = AirGroup(c.range);
    Unit* tanker = test_records::MakeUnit(g, 'A');
    tanker->Class = plane;
    tanker->Air = alloc_AirRec();
    tanker->Air->Count = 1;
    tanker->Air->RefuelFuel = 4 * 1000;
    tanker->Air->Home = g->Units->Air->Home;
    tanker->Mounts = alloc_MntRec();
    tanker->Mounts->Mount = tankerLoadout;
    CheckStaff(g, nullptr);
    CheckStaff(g, nullptr);
    EXPECT_EQ(Queued(kEvAirRefuel), c.orders) << c.range;
    if (SeavaneEvent* e = FirstQueued(kEvAirRefuel)) {
      EXPECT_EQ(e->Unit, tanker->Number);
      EXPECT_EQ(e->Time, GameTime + 30);
      EXPECT_EQ(e->Data[4], tanker->Number);
      EXPECT_EQ(e->Data[5], 0);
      EXPECT_EQ(e->Data[61] & 0x80, 0) << "ordered by the staff, not the player";
    }
  }
}

TEST_F(StaffWarnings, TheEnemyAirDefenceWarningComesOncePerEntryIntoRange) {
  Group* g = AirGroup(1000);
  Group* enemy = MidMapGroup('S', 1, 1);
  enemy->AirWpnRange = 20;
  enemy->Known = 2;
  const int32_t lon = enemy->Lon, lat = enemy->Lat;
  auto place = [&](int nm) {
    enemy->Lon = lon;
    enemy->Lat = lat;
    NewPos(&enemy->Lon, &enemy->Lat, 0, NM_DU(static_cast<int16_t>(nm)));
  };
  const std::string warning = std::string("Sir, Air Group ") + g->Id + " is flying into enemy AAW range!!";
  struct Step {
    int nm;
    bool told;
    bool inside;
  } steps[] = {{15, true, true}, {15, false, true}, {20, false, true}, {30, false, false}, {10, true, true}};
  for (const Step& s : steps) {
    place(s.nm);
    CheckStaff(g, nullptr);
    const std::vector<std::string> told = Told();
    EXPECT_EQ(told == std::vector<std::string>{warning}, s.told) << s.nm;
    EXPECT_EQ((g->Advice & 2) != 0, s.inside) << s.nm;
  }
  // Enemies the side has not detected, submarines and groups without air defence count not.
  g->Advice = 0;
  place(10);
  for (void (*change)(Group*) : {+[](Group* e) { e->Known = 0; }, +[](Group* e) { e->Type = 'U'; },
                                 +[](Group* e) { e->AirWpnRange = 0; }}) {
    Group saved = *enemy;
    change(enemy);
    CheckStaff(g, nullptr);
    EXPECT_TRUE(Told().empty());
    EXPECT_EQ(g->Advice & 2, 0);
    enemy->Known = saved.Known;
    enemy->Type = saved.Type;
    enemy->AirWpnRange = saved.AirWpnRange;
  }
}

TEST_F(StaffWarnings, AUnitNearTheMapEdgeIsToldEveryFifthCheckAndHeldInside) {
  const std::string edge = "is too close to the edge of the Map!";
  // A new group's countdown (300) runs out on the third check, then every fifth.
  Group* g = GroupAtPixel('S', 1, 4, 700);
  EXPECT_EQ(ChecksTelling(g, 13, edge), (std::vector<int>{3, 8, 13}));
  // The recommendations command forces the warning for its unit.
  CheckStaff(g, g->Units);
  EXPECT_EQ(Told().size(), 1u);
  EXPECT_EQ(g->Timers[8], 480);
  // Ignored by the player's staff, or a missile: never told.
  test_records::ClearGame();
  StaffFunctions[4] = 1;
  Group* ignored = GroupAtPixel('S', 1, 4, 700);
  EXPECT_TRUE(ChecksTelling(ignored, 13, edge).empty());
  StaffFunctions[4] = 0;
  Group* missile = GroupAtPixel('M', 1, 700, 1475);
  EXPECT_TRUE(ChecksTelling(missile, 13, edge).empty());
  // The text names group and unit.
  test_records::ClearGame();
  Group* named = GroupAtPixel('C', 1, 4, 700);
  named->Timers[8] = 0;
  CheckStaff(named, nullptr);
  char id[16];
  GetUnitId(named->Units, id);
  EXPECT_EQ(Told(), std::vector<std::string>{std::string("Carrier group ") + named->Id + ", Carrier " + id + " " + edge});
}

TEST_F(StaffWarnings, AUnitLessThanThreePixelsInsideIsMovedToThreePixelsIn) {
  constexpr int32_t kKeep = -1;
  struct Case {
    int32_t x, y;
    int32_t mapX, mapY;  // where it is held; kKeep: that coordinate stays
  } cases[] = {
      {2, 700, 192, kKeep},          {0, 700, 192, kKeep},
      {2046, 700, 2048 * 64 - 192, kKeep}, {900, 1, kKeep, 192},
      {900, 1476, kKeep, 1478 * 64 - 192}, {1, 1477, 192, 1478 * 64 - 192},
      {3, 700, kKeep, kKeep},        {2045, 700, kKeep, kKeep},  // inside: stays
  };
  for (const Case& c : cases) {
    test_records::ClearGame();
    StaffFunctions[4] = 1;  // held even when the warning is ignored
    Group* g = GroupAtPixel('S', 1, c.x, c.y);
    Unit* u = g->Units;
    const int32_t lon = u->Lon, lat = u->Lat;
    CheckStaff(g, nullptr);
    EXPECT_EQ(c.mapX == kKeep ? u->MapX >> 6 : u->MapX, c.mapX == kKeep ? c.x : c.mapX) << c.x << "," << c.y;
    EXPECT_EQ(c.mapY == kKeep ? u->MapY >> 6 : u->MapY, c.mapY == kKeep ? c.y : c.mapY) << c.x << "," << c.y;
    if (c.mapX == kKeep && c.mapY == kKeep) {
      EXPECT_EQ(u->Lon, lon);
      EXPECT_EQ(u->Lat, lat);
    } else {
      int32_t heldLon = 0, heldLat = 0;
      MapToLat(u->MapX, u->MapY, &heldLon, &heldLat);
      EXPECT_EQ(u->Lon, heldLon) << c.x << "," << c.y;
      EXPECT_EQ(u->Lat, heldLat) << c.x << "," << c.y;
    }
    EXPECT_EQ(g->Lon, u->Lon) << "the group is re-centred on its one unit";
    EXPECT_EQ(g->Lat, u->Lat);
  }
}

TEST_F(StaffWarnings, ShipsAgroundAndSubmarinesOnTheBottomAreToldOnceACheck) {
  // Land over the cells around map pixel (1024, 700).
  LandmapFixture land;
  for (int x = 126; x <= 130; ++x)
    for (int y = 85; y <= 89; ++y) land.Land(x, y);
  land.Install();
  ASSERT_EQ(CheckLocationDepth(Px(1024), Px(700)), 11);
  struct Case {
    char type;
    int units;
    uint8_t side;
    int ignore;  // StaffFunctions entry set, 0 none
    const char* text;
  } cases[] = {
      {'S', 1, 0, 0, ", Surface unit %s has run aground!"},
      {'C', 2, 0, 0, ", Surface unit %s has run aground!"},
      {'U', 2, 0, 0, ", Submarine unit %s has hit the bottom!"},
      {'S', 1, 0, 1, nullptr},
      {'U', 1, 0, 2, nullptr},
      {'S', 1, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    test_records::ClearGame();
    std::memset(StaffFunctions, 0, sizeof StaffFunctions);
    if (c.ignore) StaffFunctions[c.ignore] = 1;
    Group* g = GroupAtPixel(c.type, c.units, 1024, 700, c.side);
    for (int check = 0; check < 3; ++check) {
      CheckStaff(g, nullptr);
      const std::vector<std::string> told = Told();
      if (!c.text) {
        EXPECT_TRUE(told.empty()) << c.type << " " << c.ignore;
        continue;
      }
      char id[16], tail[80];
      GetUnitId(g->Units, id);
      std::snprintf(tail, sizeof tail, c.text, id);
      EXPECT_EQ(told, std::vector<std::string>{std::string(GetObjectName(c.type)) + " group " + g->Id + tail});
    }
    EXPECT_EQ(g->Units->Band, 8) << "nothing else happens to it";
  }
  // At sea nothing is told.
  test_records::ClearGame();
  Group* atSea = GroupAtPixel('S', 1, 300, 300);
  CheckStaff(atSea, nullptr);
  EXPECT_TRUE(Told().empty());
}

TEST_F(StaffWarnings, TheResultSaysWhetherTheStaffSpoke) {
  EXPECT_EQ(CheckStaff(nullptr, nullptr), 0);
  EXPECT_EQ(fake_seam::calls, std::vector<std::string>{"Beep"});
  Group* quiet = MidMapGroup('S');
  EXPECT_EQ(CheckStaff(quiet, nullptr), 1);
  Group* told = MidMapGroup('S');
  told->SpeedDU = 100;
  told->Timers[9] = 60;
  EXPECT_EQ(CheckStaff(told, nullptr), 0);
  EXPECT_EQ(fake_seam::calls.back(), "CleanUpAfterStaff");
}

// The phase: once a minute over every group whose first unit is not sinking.
TEST_F(StaffWarnings, ThePhaseLooksOnceAMinuteAndOpensMovementOrdersOnRequest) {
  Group* a = MidMapGroup('S');
  Group* b = MidMapGroup('S');
  for (Group* g : {a, b}) {
    g->SpeedDU = 100;
    g->Timers[9] = 60;
  }
  EffectTimeStaff = GameTime - 59;
  CheckGroupStaff();
  EXPECT_TRUE(Told().empty()) << "within the minute";
  EffectTimeStaff = GameTime - 60;
  // The player presses "&Orders..." in the first message.
  fake_seam::staff_meanwhile = [](uint16_t mode) {
    if (mode & 8) DoMovementOrders = 1;
    fake_seam::staff_meanwhile = nullptr;
  };
  CheckGroupStaff();
  EXPECT_EQ(EffectTimeStaff, GameTime);
  std::vector<std::string> orders;
  for (const std::string& c : fake_seam::calls)
    if (c.rfind("MovementOrders", 0) == 0) orders.push_back(c);
  ASSERT_EQ(orders.size(), 1u);
  Group* first = Bhead.FirstGroup;
  EXPECT_EQ(orders[0], std::string("MovementOrders ") + first->Id);
  EXPECT_EQ(ActGroupPtr, first);
  EXPECT_EQ(DoMovementOrders, 0);
  EXPECT_EQ(Told().size(), 2u) << "the walk goes on to the next group";
}

TEST_F(StaffWarnings, AfterAMessageThatChangedTheGameThePhaseStops) {
  for (int i = 0; i < 3; ++i) {
    Group* g = MidMapGroup('S');
    g->SpeedDU = 100;
    g->Timers[9] = 60;
  }
  struct Case {
    void (*meanwhile)(uint16_t);
  } cases[] = {{[](uint16_t) { EventBreakFlag = 1; }}, {[](uint16_t) { StartOverAgain = 128; }}};
  for (const Case& c : cases) {
    for (Group* g = Bhead.FirstGroup; g; g = g->Next) g->Timers[9] = 60;
    EventBreakFlag = 0;
    StartOverAgain = 0;
    fake_seam::staff_meanwhile = c.meanwhile;
    EffectTimeStaff = 0;
    CheckGroupStaff();
    EXPECT_EQ(Told().size(), 1u);
  }
  EventBreakFlag = 0;
  // A group freed while its message was up is passed over, the others are looked at.
  fake_seam::staff_meanwhile = [](uint16_t) {
    fake_seam::staff_meanwhile = nullptr;
    free_Group(Bhead.FirstGroup->Next);
  };
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) g->Timers[9] = 60;
  StartOverAgain = 0;
  EffectTimeStaff = 0;
  CheckGroupStaff();
  EXPECT_EQ(Told().size(), 2u);
}

TEST_F(StaffWarnings, AGroupWhoseFirstUnitIsSinkingIsPassedOver) {
  Group* g = MidMapGroup('S');
  g->SpeedDU = 100;
  g->Timers[9] = 60;
  g->Units->Damage = g->Units->DamagePoints;
  ASSERT_TRUE(is_sinking(g->Units));
  CheckGroupStaff();
  EXPECT_TRUE(Told().empty());
  EXPECT_EQ(g->Timers[9], 60);
}

}  // namespace
