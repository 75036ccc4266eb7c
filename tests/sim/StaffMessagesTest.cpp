// Staff messages: button sets and the computer's answers, the new-contact report and its
// sounds, the intercept offer and the nearest friendly groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "sim/SimulationUpdate.h"
#include "sim/StaffMessages.h"
#include "state/Geometry.h"
#include "state/Options.h"
#include "state/DisplayNames.h"
#include "tests/fakes/GameRecords.h"

namespace {

using test_records::ClearGame;
using test_records::MakeGroup;
using test_records::MakeUnit;

// Checks what the staff say and ask: the buttons a mode brings up, the text and sound of the
// new-contact report, the intercept offer and the search for the nearest friendly groups. Most
// tests put records on the global NewContactList, run the text builder or the whole report, and
// compare the text or the calls that the fake seam logged. Sides, staff settings and the list are
// globals, so set-up resets them for each test. Contact records point at units, which is why the
// list is emptied before the game is cleared.
class StaffMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearGame();
    FriendlySide = 0;
    EnemySide = 1;
    // A nonzero entry 0 switches the contact report off, while a nonzero entry 6 switches the
    // intercept offer on, so zero in both gives the plain report.
    StaffFunctions[0] = 0;
    StaffFunctions[6] = 0;
    EventBreakFlag = 0;
    StartOverAgain = 0;
    TarGroupPtr = nullptr;
    WantMenuBar = 0;
    fake_seam::intercept_answer = 0;
  }
  void TearDown() override {
    DelNewContactList();
    ClearGame();
  }

  // Adds a record at the head of the list, as detection does (newest first).
  NewContact* AddContact(Unit* target, Unit* detector, uint16_t method, uint16_t known,
                         uint16_t bearing = 0, uint16_t range = 0) {
    NewContact* c = alloc_NewContact();
    c->Target = target;
    c->Detector = detector;
    c->Method = method;
    c->Known = known;
    c->Bearing = bearing;
    c->Range = range;
    c->Next = NewContactList;
    NewContactList = c;
    return c;
  }

  static size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
  static std::vector<std::string> CallsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    // A search backwards from position 0 can match only at the very start of the string, which
    // makes it a prefix test.
    for (const std::string& c : fake_seam::calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
};

TEST_F(StaffMessagesTest, ButtonSetsFollowTheModeBitsInTheirOrder) {
  // The computer's answer goes with the automatic button: Ok gives back the whole mode, as 0x602
  // does, Cancel gives 0 and Third gives -1. Mode 0x20 has no automatic button, and there the
  // computer answers with the mode as well.
  struct Case {
    uint16_t mode;
    // The bit that chose the set. The bits from 0x200 up ride along without changing it, so 0x602
    // and 2 bring up the same buttons.
    uint16_t bit;
    const char* ok;
    const char* cancel;
    const char* third;
    StaffButton automatic;
    // The sound that repeats while the message is up, or -1 for none.
    int16_t loop;
    int16_t computer;
  };
  const Case cases[] = {
      {1, 1, "Close", nullptr, nullptr, StaffButton::Ok, -1, 1},
      {0x10, 0x10, "Status", "Close", nullptr, StaffButton::Cancel, -1, 0},
      {0x210, 0x10, "Status", "Close", nullptr, StaffButton::Cancel, -1, 0},
      {2, 2, "Yes", "No", nullptr, StaffButton::Ok, -1, 2},
      {0x602, 2, "Yes", "No", nullptr, StaffButton::Ok, -1, 0x602},
      {0x604, 4, "1:1 Time", "Continue", nullptr, StaffButton::Cancel, -1, 0},
      {0x608, 8, "1:1 Time", "Continue", "&Orders...", StaffButton::Cancel, -1, 0},
      {0x640, 0x40, "1:1 Time", "Continue", "&Radar On", StaffButton::Third, 19, -1},
      {0x680, 0x80, "1:1 Time", "Continue", "&Sonar On", StaffButton::Third, 17, -1},
      {0x20, 0x20, "Yes", "No", "&Status", StaffButton::None, -1, 0x20},
      {0x700, 0x100, "1:1 Time", "Continue", "&Intercept...", StaffButton::Third, -1, -1},
      {0x601, 1, "Close", nullptr, nullptr, StaffButton::Ok, -1, 0x601},
      {0x11, 1, "Close", nullptr, nullptr, StaffButton::Ok, -1, 0x11},  // 1 before 0x10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const StaffButtonSet set = StaffButtonsFor(c.mode);
    EXPECT_EQ(set.bit, c.bit);
    EXPECT_STREQ(set.ok, c.ok);
    // Two null pointers compare as equal here, so a button that the set lacks can stand in the
    // table as nullptr.
    EXPECT_STREQ(set.cancel, c.cancel);
    EXPECT_STREQ(set.third, c.third);
    EXPECT_EQ(set.automatic, c.automatic);
    EXPECT_EQ(set.loopSound, c.loop);
    EXPECT_EQ(StaffRuleAnswer(c.mode), c.computer);
  }
}

TEST_F(StaffMessagesTest, OnlyThePlayersSideIsAsked) {
  fake_seam::staff_answer = 0;
  EXPECT_EQ(StaffAsk(1, 0x640, 0, "Sir, radars", nullptr), -1);  // computer: radar on at once
  EXPECT_TRUE(fake_seam::calls.empty());
  EXPECT_EQ(StaffAsk(0, 0x640, 0, "Sir, radars", nullptr), 0);   // the player said Continue
  ASSERT_EQ(fake_seam::calls.size(), 1u);
  // The fake logs the mode in decimal, and 0x640 is 1600.
  EXPECT_EQ(fake_seam::calls[0], "Staff 0 1600 0: Sir, radars");
}

TEST_F(StaffMessagesTest, ThreeDetectorsOfOneSubmarineMakeOneContact) {
  Group* own = MakeGroup('S', 1000, 0);
  Unit* d1 = MakeUnit(own, 'S');
  Unit* d2 = MakeUnit(own, 'S');
  Unit* d3 = MakeUnit(own, 'S');
  std::strcpy(d1->Name, "Alpha");
  std::strcpy(d2->Name, "Bravo");
  std::strcpy(d3->Name, "Charlie");
  Group* enemy = MakeGroup('U', 2000, 1);
  Unit* sub = MakeUnit(enemy, 'U');
  sub->Methods = 0x200;
  // The records go in backwards, since each new one becomes the head of the list and the report
  // should start with d1. The Known value decides which lines a detector gets: 7 prints bearing
  // and range, 1 the bearing alone and 0 neither.
  AddContact(sub, d3, 0x200, 0);
  AddContact(sub, d2, 0x200, 1, 45);
  AddContact(sub, d1, 0x200, 7, 90, 12);
  int16_t sound = 0;
  const std::string text = NewContactText(&sound);
  char id1[8], id2[8], id3[8];
  GetUnitId(d1, id1);
  GetUnitId(d2, id2);
  GetUnitId(d3, id3);
  // Three records about one target count as one contact, with a block of lines for each detector.
  // The target's own Known was not set, so it appears as plain "Contact".
  const std::string expected = std::string("Sir, we have detected 1 new contact:\n\n") + "Contact\n" +
                               "    from " + id1 + " Alpha\n" + "    at a bearing of 90 degrees\n" +
                               "    and a range of 12 nm\n" + "    Method: PASSIVE SONAR\n" +
                               "    from " + id2 + " Bravo\n" + "    at a bearing of 45 degrees\n" +
                               "    Method: PASSIVE SONAR\n" + "    from " + id3 + " Charlie\n" +
                               "    Method: PASSIVE SONAR\n";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(sound, 16);
  EXPECT_EQ(sub->Flags & 1, 0);  // the listed mark is gone again
}

TEST_F(StaffMessagesTest, TwoTargetsCountInThePluralInMasterListOrder) {
  Group* enemy = MakeGroup('S', 2000, 1);
  Unit* north = MakeUnit(enemy, 'S', -500);
  Unit* south = MakeUnit(enemy, 'S', 500);
  std::strcpy(north->Name, "North");
  std::strcpy(south->Name, "South");
  // Enough is known here for the names to be printed, which the search for their order in the text
  // relies on.
  north->Known = south->Known = 0xF7;
  // North goes in first and so ends up behind south on the contact list. The text has north first
  // all the same, which shows that its order does not come from that list.
  AddContact(north, nullptr, 0x01, 0);
  AddContact(south, nullptr, 0x01, 0);
  AddContact(nullptr, nullptr, 0x10, 0);  // a record without a target is skipped
  const std::string text = NewContactText(nullptr);
  EXPECT_EQ(text.rfind("Sir, we have detected 2 new contacts:\n\n", 0), 0u);
  EXPECT_LT(text.find("North"), text.find("South"));
  EXPECT_EQ(Count(text, "    Method: VISUAL\n"), 2u);
}

TEST_F(StaffMessagesTest, EsmOnABaseSaysActiveRadarAndOnAShipTheMethod) {
  Group* bases = MakeGroup('a', 2000, 1);
  Unit* base = MakeUnit(bases, 'a');
  AddContact(base, nullptr, 0x20, 0);
  std::string text = NewContactText(nullptr);
  EXPECT_NE(text.find("    IS USING ACTIVE RADAR\n"), std::string::npos);
  EXPECT_EQ(text.find("Method:"), std::string::npos);
  // Without this the base would turn up again in the second text and bring its radar line with it.
  DelNewContactList();

  Group* ships = MakeGroup('S', 3000, 1);
  AddContact(MakeUnit(ships, 'S'), nullptr, 0x20, 0);
  text = NewContactText(nullptr);
  EXPECT_EQ(text.find("ACTIVE RADAR"), std::string::npos);
  EXPECT_NE(text.find("    Method: ESM\n"), std::string::npos);
}

// Each class of method has its own sound: 0x01 and 0x20 give 18, 0x200 and 0x80 give 16, 0x100 and
// 0x1000 give 17, and 0x10 gives 19. A missile gives 15 whatever found it, and a method outside
// these gives -1 for no sound.
TEST_F(StaffMessagesTest, TheHighestSoundClassPlays) {
  struct Case {
    char type;
    uint16_t methods;
    int16_t sound;
  };
  const Case cases[] = {{'S', 0x01, 18},  {'S', 0x20, 18},  {'S', 0x200, 16}, {'S', 0x80, 16},
                        {'S', 0x100, 17}, {'S', 0x1000, 17}, {'S', 0x10, 19},  {'M', 0x01, 15},
                        {'S', 0x8000, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.methods);
    Group* g = MakeGroup(c.type, 2000, 1);
    Unit* u = MakeUnit(g, c.type);
    u->Methods = c.methods;
    AddContact(u, nullptr, c.methods, 0);
    // Starts at 0, which no case expects, so a sound that was never written cannot pass.
    int16_t sound = 0;
    NewContactText(&sound);
    EXPECT_EQ(sound, c.sound);
    DelNewContactList();
    ClearGame();
  }
  // A radar missile and a sonar ship in one report: the missile's sound.
  Group* missiles = MakeGroup('M', 1000, 1);
  Unit* missile = MakeUnit(missiles, 'M');
  missile->Methods = 0x10;
  Group* ships = MakeGroup('S', 2000, 1);
  Unit* ship = MakeUnit(ships, 'S');
  ship->Methods = 0x200;
  AddContact(ship, nullptr, 0x200, 0);
  AddContact(missile, nullptr, 0x10, 0);
  int16_t sound = 0;
  NewContactText(&sound);
  // The highest class is not the highest number: 15 wins over the ship's 16, and also over the 19
  // that method 0x10 gives for a ship.
  EXPECT_EQ(sound, 15);
}

TEST_F(StaffMessagesTest, TheReportLoopsTheSoundRedrawsAsksAndEmptiesTheList) {
  Group* ships = MakeGroup('S', 2000, 1);
  Unit* ship = MakeUnit(ships, 'S');
  ship->Methods = 0x10;
  AddContact(ship, nullptr, 0x10, 0);
  NewContactScroll();
  EXPECT_EQ(NewContactList, nullptr);
  // The order matters as much as the calls: the sound is running and the display redrawn before
  // the question comes up, and the clean-up follows the answer.
  ASSERT_EQ(fake_seam::calls.size(), 4u);
  EXPECT_EQ(fake_seam::calls[0], "PlayContinuousSound 19");
  EXPECT_EQ(fake_seam::calls[1], "DisplayOp 1");
  // 1540 is 0x604, the mode with the "1:1 Time" and "Continue" buttons.
  EXPECT_EQ(fake_seam::calls[2].rfind("Staff 0 1540 0: Sir, we have detected 1 new contact:", 0), 0u);
  EXPECT_EQ(fake_seam::calls[3], "CleanUpAfterStaff");
}

TEST_F(StaffMessagesTest, ReportsSwitchedOffFreeTheListSilently) {
  StaffFunctions[0] = 1;
  Group* ships = MakeGroup('S', 2000, 1);
  AddContact(MakeUnit(ships, 'S'), nullptr, 0x10, 0);
  AddContact(MakeUnit(ships, 'S'), nullptr, 0x01, 0);
  NewContactScroll();
  // Nobody is told, but the records still have to go, or they would pile up and come out in a
  // later report.
  EXPECT_EQ(NewContactList, nullptr);
  EXPECT_TRUE(fake_seam::calls.empty());
}

TEST_F(StaffMessagesTest, AListWithoutTargetsReportsNothing) {
  // The list is not empty, yet it yields no contact to count, so neither sound nor question may
  // follow.
  AddContact(nullptr, nullptr, 0x10, 0);
  NewContactScroll();
  EXPECT_EQ(NewContactList, nullptr);
  EXPECT_TRUE(fake_seam::calls.empty());
}

TEST_F(StaffMessagesTest, AManyContactReportIsNotCut) {
  Group* own = MakeGroup('S', 1000, 0);
  Unit* detector = MakeUnit(own, 'S');
  // Fills all but the last byte, so the name ends at the zero that the new record already holds
  // there.
  std::memset(detector->Name, 'W', sizeof detector->Name - 1);
  Group* enemy = MakeGroup('S', 2000, 1);
  for (int i = 0; i < 99; ++i) {
    Unit* u = MakeUnit(enemy, 'S', i);
    for (int k = 0; k < 4; ++k) AddContact(u, detector, 0x01, 7, 10, 20);
  }
  const std::string text = NewContactText(nullptr);
  // 99 units with 4 records each make 396 detector lines, while the heading counts the 99 targets.
  EXPECT_EQ(Count(text, "    from "), 99u * 4u);
  // The text must be longer than 32760 characters, so that a report cut short at that length would
  // fail.
  EXPECT_GT(text.size(), 65520u / 2);
  EXPECT_EQ(text.rfind("Sir, we have detected 99 new contacts:", 0), 0u);
}

TEST_F(StaffMessagesTest, InterceptOfferSendsEachContactGroupOnce) {
  // Switching the offer on does not replace the report: with no group able to intercept, the
  // ordinary question is still put.
  StaffFunctions[6] = 1;
  // Without candidates (no air intercept orders yet) the plain report is asked.
  Group* ships = MakeGroup('S', 2000, 1);
  AddContact(MakeUnit(ships, 'S'), nullptr, 0x10, 0);
  NewContactScroll();
  EXPECT_EQ(CallsStartingWith("Staff 0 1540").size(), 1u);

  // HandleNewContacts: one intercept per distinct group, none against torpedoes or missiles late
  // in their flight.
  fake_seam::reset();
  Group* torps = MakeGroup('T', 2100, 1);
  Group* late = MakeGroup('M', 2200, 1);
  Unit* lateMissile = MakeUnit(late, 'M');
  // State 8 is already too late for an intercept and state 7 is not, so the two missile groups
  // stand on either side of the limit.
  lateMissile->AirState = 8;
  Group* early = MakeGroup('M', 2300, 1);
  MakeUnit(early, 'M')->AirState = 7;
  // The report above emptied the list, so the ship is entered again, and twice, to show that two
  // records of one group lead to one intercept.
  AddContact(ships->Units, nullptr, 0x10, 0);
  AddContact(ships->Units, nullptr, 0x01, 0);
  AddContact(MakeUnit(torps, 'T'), nullptr, 0x10, 0);
  AddContact(lateMissile, nullptr, 0x10, 0);
  AddContact(early->Units, nullptr, 0x10, 0);
  fake_seam::intercept_answer = 1;
  HandleNewContacts();
  EXPECT_EQ(CallsStartingWith("HandleIntercept 1").size(), 2u);  // early missiles, then ships
  // The list runs from the newest record to the oldest, so the ships are handled last and remain
  // the target group.
  EXPECT_EQ(TarGroupPtr, ships);
  EXPECT_EQ(WantMenuBar, 1);
}

TEST_F(StaffMessagesTest, ClosestGroupsKeepTheNearestThree) {
  // No active group: nothing.
  Group* out[3] = {nullptr, nullptr, nullptr};
  FindClosestGroups(out);
  EXPECT_EQ(out[0], nullptr);

  // Integer division makes this 6213. The exact length matters little, as the test depends only on
  // which group is nearer.
  const int32_t nm = 372827 / 60;  // slivers in about a nautical mile of colatitude
  Group* act = MakeGroup('S', 10000000, 0);
  Group* far = MakeGroup('S', 10000000 + 40 * nm, 0);
  Group* enemy = MakeGroup('S', 10000000 + 1 * nm, 1);
  (void)enemy;
  ActGroupPtr = act;
  FindClosestGroups(out);
  EXPECT_EQ(out[0], act);  // the active group itself, at range 0
  // The enemy group at 1 nm is closer than this one at 40 but is passed over, since only friendly
  // groups count.
  EXPECT_EQ(out[1], far);
  EXPECT_EQ(out[2], nullptr);

  // These two are made after the far group, so the search has to rank by range and not by age. Of
  // the ranges 0, 5, 20 and 40 the last drops out.
  Group* near = MakeGroup('S', 10000000 + 5 * nm, 0);
  Group* mid = MakeGroup('S', 10000000 + 20 * nm, 0);
  Group* out2[3] = {nullptr, nullptr, nullptr};
  FindClosestGroups(out2);
  EXPECT_EQ(out2[0], act);
  EXPECT_EQ(out2[1], near);
  EXPECT_EQ(out2[2], mid);  // the farthest group never displaces a nearer one
}

}  // namespace
