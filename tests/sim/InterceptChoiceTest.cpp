// The player's intercept choice: which aircraft are candidates against a contact, the order and
// merging of the candidate list, and the orders given to the marked aircraft.
#include <gtest/gtest.h>

#include <string>

#include "sim/AirPatrols.h"
#include "sim/Doctrine.h"
#include "sim/InterceptChoice.h"
#include "sim/StaffMessages.h"
#include "tests/fakes/RecordedCalls.h"
#include "tests/sim/ClosingGroups.h"

namespace {

// Each test starts with a detected group of two ships as the target in TarGroupPtr and adds its
// own aircraft. Candidates gather in the global InterceptRecList, either through the range and
// fuel checks or directly through AddInterceptScrollRec, so tests that check several cases empty
// the list between them.
class InterceptChoice : public closing_groups::ClosingGroups {
 protected:
  void SetUp() override {
    ClosingGroups::SetUp();
    ships = Make('S', 1, 30, 2);
    Detected(ships);
    TarGroupPtr = ships;
  }
  void TearDown() override {
    // The records point at units, so the list is emptied before the base fixture tears down, and
    // nothing carries over to the next test.
    DelInterceptScrollRecList();
    TarGroupPtr = nullptr;
    ClosingGroups::TearDown();
  }
  // A flight armed against ships, marked as free to intercept.
  Group* Fighter(int tenths) {
    Group* g = Flight(0, ships, tenths, false);
    MissileSpec asm_;
    asm_.surf = 120;
    asm_.shipHit = 60;
    AddMount(g->Units, Missile(asm_), {2});
    // Set in advance so that a test can see InitIntercept take the mark off flights that are not
    // free.
    g->Units->Flags |= 8;
    return g;
  }
  // Moves the unit to exactly du distance units north of another unit.
  static void AtDu(Unit* u, const Unit* from, int32_t du) {
    // NewPos and FindRangeBearing need not round-trip to the same unit, so nearby distances are
    // tried until the measured range is exactly du. The limit under test turns on a single unit.
    for (int32_t d = du - 300; d < du + 300; ++d) {
      int32_t lon = from->Lon, lat = from->Lat;
      NewPos(&lon, &lat, 0, d);
      int32_t r = 0, b = 0;
      // Latitude comes first here, while NewPos takes longitude first.
      FindRangeBearing(from->Lat, from->Lon, lat, lon, &r, &b);
      if (r == du) {
        u->Lat = lat;
        u->Lon = lon;
        return;
      }
    }
    ADD_FAILURE() << "no position at " << du;
  }
  static int Records() {
    int n = 0;
    for (const InterceptScrollRec* r = InterceptRecList; r; r = r->next) ++n;
    return n;
  }
  Group* ships = nullptr;
};

TEST_F(InterceptChoice, ACandidateMustBeInsideFourHundredMilesWithMoreFuelThanTheFlightThere) {
  Group* g = Fighter(0);
  Unit* contact = ships->Units;
  struct Case {
    int32_t du;
    int fuelExtra;  // over 4 x the seconds of the flight
    int16_t found;
  } cases[] = {{2484319, 1, 1}, {2484320, 1, 0}, {2484319, 0, 0}};
  for (const Case& c : cases) {
    AtDu(contact, g->Units, c.du);
    const int32_t t = TimeToDistance(static_cast<int16_t>(DU_NM(c.du)), 330);
    g->Units->Air->RefuelFuel = 4 * t + c.fuelExtra;
    EXPECT_EQ(CheckInterceptUnit(contact), c.found) << c.du << " +" << c.fuelExtra;
    DelInterceptScrollRecList();
  }
}

TEST_F(InterceptChoice, OneRecordPerInterceptorAndContactGroupInAscendingRange) {
  Group* a = Fighter(0);
  Unit* near = ships->Units->GroupNext;
  // Distances are placed in tenths of a mile, while records hold whole miles: the first ship gives
  // 50, then the nearer one lowers the same record to 40.
  PlaceAt(ships->Units, a->Units, 500, 0);
  PlaceAt(near, a->Units, 400, 0);
  EXPECT_EQ(CheckInterceptUnit(ships->Units), 1);
  EXPECT_EQ(CheckInterceptUnit(near), 1) << "counted, though it only lowers the range";
  ASSERT_EQ(Records(), 1);
  EXPECT_EQ(InterceptRecList->range, 40);
  EXPECT_EQ(InterceptRecList->contact, ships->Units) << "the record keeps its contact";

  // A second interceptor as near as the first goes before it.
  Group* b = Fighter(0);
  b->Lat = a->Lat;
  AddInterceptScrollRec(near, b->Units, 40);
  ASSERT_EQ(Records(), 2);
  EXPECT_EQ(InterceptRecList->interceptor, b->Units);
  Group* c = Fighter(0);
  // At 41 this one sorts behind both records at 40, giving the order b, a, c.
  AddInterceptScrollRec(near, c->Units, 41);
  EXPECT_EQ(InterceptRecList->next->next->interceptor, c->Units);
}

TEST_F(InterceptChoice, WeaponsLateInTheirFlightAndTorpedoesAreNoContacts) {
  Fighter(0);
  Unit* contact = ships->Units;
  PlaceAt(contact, ships->Units->GroupNext, 100, 0);
  struct Case {
    char type;
    uint8_t airState;
    int16_t found;
  } cases[] = {{'T', 0, 0}, {'M', 8, 0}, {'M', 9, 0}, {'S', 0, 1}};
  for (const Case& c : cases) {
    contact->Type = c.type;
    contact->AirState = c.airState;
    EXPECT_EQ(CheckInterceptUnit(contact), c.found) << c.type << int(c.airState);
    DelInterceptScrollRecList();
  }
}

TEST_F(InterceptChoice, FreeAircraftAreMarkedAndThePlayerIsToldWhenNoneCanGo) {
  Group* free = Fighter(300);
  Group* busy = Fighter(300);
  uint8_t* p = NewPayload(12).data;
  // A pending intercept event makes this flight busy; the next one is ruled out by a patrol order
  // that is already going home.
  PostSeavaneEvent(busy, -1, kEvIntercept, p, kEventCountdown, 600);
  Group* homing = Fighter(300);
  PostSeavaneEvent(homing, -1, kEvAirPatrol, NewAirPatrolOrder(0, 0, 0, 1, kPatrolGoingHome, 1, 1), kEventCountdown, 60);
  // A ship carrying the mark must lose it too, since the bit is meant for aircraft here.
  ships->Units->Flags |= 8;
  EXPECT_EQ(InitIntercept(0), 2) << "the free flight against both ships";
  EXPECT_TRUE(free->Units->Flags & 8);
  EXPECT_FALSE(busy->Units->Flags & 8);
  EXPECT_FALSE(homing->Units->Flags & 8);
  EXPECT_FALSE(ships->Units->Flags & 8);
  EXPECT_EQ(recorded_calls::Count("MessageBox"), 0);
  DelInterceptScrollRecList();

  // Only the air state changes, and that alone leaves no candidate, so the message appears.
  free->Units->AirState = 3;
  EXPECT_EQ(InitIntercept(0), 0);
  EXPECT_EQ(recorded_calls::Count("MessageBox  [OK]: Sir, we do not have any aircraft in flight with the range and "
                                  "weapons to intercept this target"),
            1)
      << recorded_calls::Text();
}

TEST_F(InterceptChoice, AMarkedAirGroupGoesOnceAPatrolAircraftIsSplitOff) {
  Group* pair = Fighter(300);
  // A second aircraft in the same group: both get a selected record, yet the group must receive a
  // single attack order.
  Unit* wing = test_records::MakeUnit(pair, 'A');
  wing->Class = plane;
  wing->Air = alloc_AirRec();
  wing->Air->Count = 1;
  wing->Air->RefuelFuel = 100000;
  Group* escort = Make('S', 0);
  PlaceFrom(escort, ships, 300, 0);
  // This aircraft flies within a ship group, so it needs a group of its own before it can be sent
  // without taking the escort along.
  Unit* patrol = test_records::MakeUnit(escort, 'H');
  patrol->Class = plane;
  patrol->Air = alloc_AirRec();
  patrol->Air->Count = 1;
  PostSeavaneEvent(escort, static_cast<int8_t>(patrol->Number), kEvAirPatrol,
                   NewAirPatrolOrder(0, 0, 0, 1, kPatrolOnStation, 1, 1), kEventCountdown, 60);
  AddInterceptScrollRec(ships->Units, pair->Units, 30);
  AddInterceptScrollRec(ships->Units, wing, 30);
  AddInterceptScrollRec(ships->Units, patrol, 30);
  for (InterceptScrollRec* r = InterceptRecList; r; r = r->next) r->selected = 1;
  fake_seam::target_type_answer = -1;  // the attack order goes no further than its first question
  SendMarkedInterceptors();
  EXPECT_EQ(recorded_calls::Count("GetTargetType " + std::string(pair->Id) + " " + ships->Id), 1)
      << recorded_calls::Text();
  // Fatal on failure, because the next check reads the Id of the new group.
  ASSERT_NE(patrol->Group, escort) << "split off";
  EXPECT_EQ(recorded_calls::Count("GetTargetType " + std::string(patrol->Group->Id)), 1);
  // The order was posted as on station and stays queued for the escort, not for the group that was
  // split off.
  const SeavaneEvent* order = closing_groups::Queued(kEvAirPatrol, escort);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->Data[5], kPatrolLaunch) << "the patrol starts over with a relief";
  EXPECT_EQ(pair->Units->Air->SpeedSetting, 1);
}

}  // namespace
