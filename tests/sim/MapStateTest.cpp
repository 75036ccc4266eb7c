#include "sim/MapState.h"

#include <gtest/gtest.h>

#include "sim/SimulationUpdate.h"
#include "state/ScenarioLoad.h"
#include "state/Records.h"

namespace {

TEST(Showmape, DaylightFollowsTheHourOfTheGameClock) {
  struct { int32_t hour; uint8_t day; } table[] = {
      {0, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}, {16, 3}, {17, 2}, {19, 2}, {20, 1}, {23, 1}};
  for (auto c : table) EXPECT_EQ(DaylightOfHour(c.hour), c.day) << c.hour;

  ExtraTime = -100000;  // GameTime 100000 is 1970-01-01 00:00 UTC
  GameTime = 100000 + 9 * 3600 + 59;
  GameTimeLeft = -20;
  UpdateClockState();
  EXPECT_EQ(Day, 3);
  EXPECT_EQ(GameTimeLeft, -20);  // the clock shows the time left; the end of the game is judged from it
  GameTime = 100000 + 2 * 86400 + 20 * 3600;  // hour 20 on the third day; a countdown keeps it
  GameTimeLeft = 2 * 86400 + 4 * 3600;
  UpdateClockState();
  EXPECT_EQ(Day, 1);
  EXPECT_EQ(GameTimeLeft, 2 * 86400 + 4 * 3600);
  ExtraTime = 0;
}

TEST(Showmape, BasesAreAlwaysKnownExactly) {
  Group base, ships;
  base.Type = 'a';
  base.Known = 4;
  ships.Type = 'S';
  ships.Known = 4;
  Unit field, port, ship;
  field.Type = 'a';
  port.Type = 'p';
  ship.Type = 'S';
  ship.Contact = 4;
  base.Units = &field;
  field.GroupNext = &port;
  ships.Units = &ship;
  base.Next = &ships;
  MasterListHeads saved = Bhead;
  Bhead.FirstGroup = &base;
  MarkBasesExact();
  Bhead = saved;
  EXPECT_EQ(base.Known, 6);
  EXPECT_EQ(ships.Known, 4);
  EXPECT_EQ(field.Contact, 2);
  EXPECT_EQ(port.Contact, 2);
  EXPECT_EQ(ship.Contact, 4);
}

}  // namespace
