// Test support for the weapons allocation's data and dialog: an attacking ship group, an enemy
// group to fill with target units, and the mount list under test, freed after each test.
#pragma once

#include "dialogs/MountLists.h"
#include "state/DisplayNames.h"
#include "tests/combat/WeaponsFixture.h"

namespace allocation_fixture {

class AllocationTest : public weapons_fixture::Weapons {
 protected:
  void SetUp() override {
    Weapons::SetUp();
    ShowAllFlag = false;
    ours = test_records::MakeGroup('S', kSliver90 / 2);
    ship = test_records::MakeUnit(ours, 'S');
    ship->Band = 8;
    theirs = test_records::MakeGroup('S', kSliver90 / 2 + 2000, 1);
    WA_AttackGroup = ours;
    WA_TargetGroup = theirs;
  }
  void TearDown() override {
    DeleteMountList(list);
    list = nullptr;
    WA_AttackGroup = WA_TargetGroup = nullptr;
    ShowAllFlag = false;
    Weapons::TearDown();
  }
  // A target unit of the enemy group; with tenths >= 0 placed that far from the ship.
  Unit* Target(char type, uint8_t contact = 2, int tenths = -1, uint16_t methods = 16) {
    Unit* t = test_records::MakeUnit(theirs, type);
    t->Contact = contact;
    t->Methods = methods;
    t->Band = type == 'U' ? 3 : 8;
    if (tenths >= 0) PlaceAt(t, ship, tenths);
    return t;
  }
  Group* ours = nullptr;
  Group* theirs = nullptr;
  Unit* ship = nullptr;
  MountEntry* list = nullptr;
};

}  // namespace allocation_fixture
