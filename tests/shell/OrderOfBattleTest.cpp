// Order of Battle's unit lines and their records, and Game Status's counts and side panels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/GameStatusDialog.h"
#include "dialogs/OrderOfBattle.h"
#include "sim/Victory.h"
#include "state/Primitives.h"
#include "tests/shell/MiniReportFixture.h"

namespace {

// Checks the text lines that list a group's units and plane batches, the mapping from a line
// number back to its record, and the counts and nation panels of Game Status. The OrderOfBattle
// fixture keeps one line block that BuildUnitScrollList fills through a pointer and TearDown
// disposes of. List building and FindScrollUnit must walk units and batches in the same order, or
// a chosen line would lead to the wrong record. The GameStatus tests fill global counts, names and
// groups, then compare the computed content without opening a dialog.
class OrderOfBattle : public MiniReportFixture {
 protected:
  void TearDown() override {
    DisposPtr(block);
    block = nullptr;
    MiniReportFixture::TearDown();
  }
  // Each line is a zero-ended string in its own slot of kUnitLineSlot bytes. The lines are copied
  // out, so a result stays valid when a later call rebuilds the block.
  std::vector<std::string> Lines(const Group* g) {
    const int n = BuildUnitScrollList(g, &block);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(block + i * kUnitLineSlot);
    return out;
  }
  // The ship's class name starts at byte 19 of its annex record.
  uint16_t ShipClass(const char* name) {
    const uint16_t id = db.add(kShipAnnex);
    std::strcpy(reinterpret_cast<char*>(db.rec(id)) + 19, name);
    return id;
  }
  char* block = nullptr;
};

// Unit lines pad or cut their first column to 24 characters, so "Redoubtable Endeavour" keeps 8
// letters after "03: CVN Kestrel/". A batch line follows its carrier and cuts its name to 17. The
// last column is the number of aircraft, "--" for a ship.
TEST_F(OrderOfBattle, UnitAndBatchLines) {
  std::strcpy(ACShortType[3], "F-9");
  Group* g = MakeGroup(0, 'C', "CSA");
  Unit* carrier = g->Units;
  carrier->Number = 3;
  carrier->Subtype = 4;
  carrier->Class = ShipClass("Kestrel");
  std::strcpy(carrier->Name, "Redoubtable Endeavour");
  carrier->Damage = 20;
  const uint16_t fighter = Aircraft('A');
  // Byte 43 of the plane record holds 3, the index of "F-9" in ACShortType.
  db.rec(fighter)[43] = 3;
  Batch(carrier, fighter, 12, 8);
  std::strcpy(carrier->Planes->Name, "Lancers of Aldmark");
  Unit* escort = UnitOf(g, 1);
  escort->Number = 4;
  escort->Subtype = 4;
  escort->Class = ShipClass("Tern");
  std::strcpy(escort->Name, "Gull");
  escort->Damage = 250;  // beyond its capacity
  Unit* flight = UnitOf(g, 2);
  flight->Number = 5;
  flight->Subtype = 3;
  flight->Class = fighter;
  std::strcpy(flight->Name, "Hawk");
  GiveAir(flight, 4, 4);
  flight->Damage = 50;  // a flight's damage is not shown
  EXPECT_EQ(Lines(g), (std::vector<std::string>{
                          "03: CVN Kestrel/Redoubta\t 20\t  --",
                          "    F-9  Lancers of Aldmar \t--\t  12",
                          "04: CVN Tern/Gull       \t100\t  --",
                          "05: F-9 Hawk            \t  0\t   4",
                      }));
  // A unit without a damage capacity.
  escort->DamagePoints = 0;
  EXPECT_EQ(Lines(g)[2], "04: CVN Tern/Gull       \t  0\t  --");
}

// Lines run unit, its batches in list order, next unit. FindScrollUnit returns true for a batch
// line and then gives the carrying unit as well; line numbers outside the list give null for both.
TEST_F(OrderOfBattle, LinesMapBackToUnitsAndBatches) {
  Group* g = MakeGroup(0, 'C', "CS");
  const uint16_t plane = Aircraft('A');
  Batch(g->Units, plane, 6, 8);
  Batch(g->Units, plane, 2, 1);
  Unit* escort = UnitOf(g, 1);
  struct Case {
    int line;
    bool batch;
    const Unit* unit;
    const PlaneRec* plane;
  } cases[] = {{0, false, g->Units, nullptr},
               {1, true, g->Units, g->Units->Planes},
               {2, true, g->Units, g->Units->Planes->Next},
               {3, false, escort, nullptr},
               {4, false, nullptr, nullptr},
               {-1, false, nullptr, nullptr}};
  for (const Case& c : cases) {
    // Both pointers start as a non-null dummy, so a null afterwards shows that the function wrote
    // it.
    Unit* u = reinterpret_cast<Unit*>(1);
    PlaneRec* p = reinterpret_cast<PlaneRec*>(1);
    EXPECT_EQ(FindScrollUnit(g, c.line, &u, &p), c.batch) << c.line;
    EXPECT_EQ(u, c.unit) << c.line;
    EXPECT_EQ(p, c.plane) << c.line;
  }
  EXPECT_EQ(Lines(g).size(), 4u);
  // No group: no lines, and the block is left as it was.
  char* before = block;
  EXPECT_EQ(BuildUnitScrollList(nullptr, &block), 0);
  EXPECT_EQ(block, before);
}

class GameStatus : public MiniReportFixture {
 protected:
  void SetUp() override {
    MiniReportFixture::SetUp();
    std::memset(UnitKillCounts, 0, sizeof UnitKillCounts);
    // An empty name marks a nation as absent, so each test names just those it needs.
    for (auto& n : CountryName) n[0] = 0;
  }
  void TearDown() override {
    std::memset(UnitKillCounts, 0, sizeof UnitKillCounts);
    MiniReportFixture::TearDown();
  }
};

TEST_F(GameStatus, DamagedUnitsFromTenPerCentNotSinking) {
  struct Case {
    const char* what;
    char type;
    uint8_t side;
    int16_t damage, points;
    int counted;
  } cases[] = {{"9 of 100", 'S', 0, 9, 100, 0},        {"10 of 100", 'S', 0, 10, 100, 1},
               {"sinking", 'S', 0, 100, 100, 0},       {"no capacity", 'S', 0, 5, 0, 0},
               {"the other side", 'S', 1, 50, 100, 0}, {"another category", 'C', 0, 50, 100, 0}};
  for (const Case& c : cases) {
    // Groups of earlier cases would otherwise be counted again.
    test_records::ClearGame();
    Group* g = MakeGroup(c.side, c.type, std::string(1, c.type).c_str());
    g->Units->Damage = c.damage;
    g->Units->DamagePoints = c.points;
    EXPECT_EQ(HowManyDamagedType(1, 10, 0), c.counted) << c.what;
  }
}

// The cells checked follow 100 + 4 * row + 2 * side, plus 1 for damaged instead of lost: side 1's
// damaged aircraft in row 3 are at 100 + 12 + 2 + 1 = 115. Six rows of four make 24 cells, here 4
// with text and 20 emptied.
TEST_F(GameStatus, CountsGoToTheirRowsAndZeroStaysBlank) {
  UnitKillCounts[0 * 2 + 1] = 3;  // carriers lost by side 1
  UnitKillCounts[5 * 2 + 0] = 1;  // a base lost by side 0
  Group* g = MakeGroup(1, 'A', "AH");
  g->Units->Damage = 50;
  UnitOf(g, 1)->Damage = 10;
  const DialogContent c = GameStatusContent();
  EXPECT_EQ(*c.text(102), "3");
  EXPECT_EQ(*c.text(120), "1");
  EXPECT_EQ(*c.text(103 + 4 * 3), "1") << "side 1's damaged aircraft";
  EXPECT_EQ(*c.text(103 + 4 * 4), "1") << "side 1's damaged helicopters";
  EXPECT_EQ(c.texts.size(), 4u);
  EXPECT_EQ(c.emptied.size(), 20u);
  EXPECT_TRUE(c.isEmptied(100));
}

// Side 1 begins at nation 4, whose flag size is flags[0]. Nation 6 uses flags[2] and sits at y = 4
// + 16 + 2 = 22; had nation 5's 30-pixel flag counted, it would be at 54.
TEST_F(GameStatus, PanelsStackTheNamedNationsOfASide) {
  std::strcpy(CountryName[4], "Koravia");
  std::strcpy(CountryName[6], "Dunreth");
  std::strcpy(CountryName[0], "Aldmark");
  const SIZE flags[kPanelNations] = {{24, 16}, {30, 30}, {20, 12}, {0, 0}};
  const std::vector<PanelEntry> red = GameStatusPanelLayout(1, flags);
  ASSERT_EQ(red.size(), 2u);
  EXPECT_EQ(red[0].nation, 4);
  EXPECT_EQ(red[0].name, "Koravia");
  EXPECT_EQ(red[0].flagAt.x, 4);
  EXPECT_EQ(red[0].flagAt.y, 4);
  EXPECT_EQ(red[0].nameAt.x, 4 + 24 + 4);
  EXPECT_EQ(red[0].nameAt.y, 4);
  EXPECT_EQ(red[1].nation, 6);
  EXPECT_EQ(red[1].flagAt.y, 4 + 16 + 2) << "the unnamed nation 5 takes no room";
  EXPECT_EQ(red[1].nameAt.x, 4 + 20 + 4);
  const std::vector<PanelEntry> blue = GameStatusPanelLayout(0, flags);
  ASSERT_EQ(blue.size(), 1u);
  EXPECT_EQ(blue[0].name, "Aldmark");
}

}  // namespace
