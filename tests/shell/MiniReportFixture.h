// Test support for the mini report: a small game of records with resident annexes, the
// selection globals, and readers of a built page's lines and direct items.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/MiniReport.h"
#include "shell/GameSetup.h"
#include "shell/MapWindows.h"
#include "sim/StaffWarnings.h"
#include "sim/Movement.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"

class MiniReportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    FriendlySide = 0;
    EnemySide = 1;
    ShowAllFlag = false;
    LastClickUnit = 0;
    OpScale = 3;
    ActiveWindow = kGroupWindowActive;
    GlobalPercent = 100;
    gSmallScreen = 0;
    std::strcpy(SideName[0], "Blue");
    std::strcpy(SideName[1], "Red");
    std::strcpy(ACType[3], "Fighter");
    std::strcpy(ShipType[4], "CVN");
    std::strcpy(ShipType[6], "SSN");
    std::strcpy(ShipType[7], "SSK");
    std::strcpy(CountryName[2], "Concord");
    std::strcpy(LoadoutString[4], "Intercept");
  }
  void TearDown() override {
    ShowAllFlag = false;
    LastClickUnit = 0;
    test_records::ClearGame();
  }

  // A group of a side whose true and shown types are the letter, with units of the letters
  // (unharmed, of 100 damage points), some 56 degrees north.
  static Group* MakeGroup(uint8_t side, char type, const char* units) {
    Group* g = test_records::MakeGroup(type, 12000000 + 100000 * side, side);
    g->ShownType = type;
    for (const char* t = units; *t; ++t) test_records::MakeUnit(g, *t)->DamagePoints = 100;
    return g;
  }
  static Unit* UnitOf(Group* g, int n) {
    Unit* u = g->Units;
    while (u && n-- > 0) u = u->GroupNext;
    return u;
  }
  static AirRec* GiveAir(Unit* u, uint8_t start, uint8_t present) {
    u->Air = alloc_AirRec();
    u->Air->CountStart = start;
    u->Air->Count = present;
    return u->Air;
  }
  static MntRec* GiveMount(Unit* u, uint16_t mount, uint16_t weapon = kNoAnnex, uint16_t load = 0) {
    MntRec* m = alloc_MntRec();
    m->Mount = mount;
    m->Weapon = weapon;
    m->Loads[0] = load;
    MntRec** link = &u->Mounts;
    while (*link) link = &(*link)->Next;
    *link = m;
    return m;
  }
  // A carried batch of an aircraft record.
  static void Batch(Unit* u, uint16_t plane, uint8_t count, uint8_t status) {
    PlaneRec* p = alloc_PlaneRec();
    p->Plane = plane;
    p->Count = count;
    p->Status = status;
    add_plane_to_unit(p, u);
  }
  // An aircraft record: the symbol A or H (byte 47), size byte 39.
  uint16_t Aircraft(char symbol, uint8_t size = 0) {
    uint16_t id = db.add(kPlaneAnnex);
    db.rec(id)[47] = uint8_t(symbol);
    db.rec(id)[39] = size;
    return id;
  }
  uint16_t Loadout(uint8_t role) {
    uint16_t id = db.add(kLoadoutAnnex);
    db.rec(id)[12] = role;
    return id;
  }

  static MiniPage Build() {
    MiniPage page;
    build_mini_report(&page);
    return page;
  }
  // Every direct item as "column,line:text", in drawing order.
  static std::vector<std::string> Directs(const MiniPage& p) {
    std::vector<std::string> out;
    for (int i = 0; i < p.directCount; ++i)
      out.push_back(std::to_string(p.direct[i].column) + "," + std::to_string(p.direct[i].line) + ":" +
                    p.direct[i].text);
    return out;
  }
  // The text of the direct item at a place, or "(none)"; "(twice)" when two stand there.
  static std::string DirectAt(const MiniPage& p, int column, int line) {
    std::string found = "(none)";
    int n = 0;
    for (int i = 0; i < p.directCount; ++i)
      if (p.direct[i].column == column && p.direct[i].line == line) {
        found = p.direct[i].text;
        ++n;
      }
    return n > 1 ? "(twice)" : found;
  }
  static std::vector<std::string> Lines(const MiniPage& p) {
    std::vector<std::string> out;
    for (const auto& l : p.lines) out.emplace_back(l);
    return out;
  }

  test_annexes::ResidentAnnexes db;
};
