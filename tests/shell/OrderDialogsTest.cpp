// The order dialogs run headless on small games of records: the staff note with its time, the
// event time's fields and clamps, the range and bearing calculator, and the speed dialogs from
// their templates to the order they give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "dialogs/EventTimeDialog.h"
#include "dialogs/RangeBearingDialog.h"
#include "dialogs/SpeedOrders.h"
#include "dialogs/StaffNoteDialog.h"
#include "platform/WinModule.h"
#include "platform/WinTest.h"
#include "resources/MenuTables.h"
#include "shell/GameSetup.h"
#include "sim/EventHandlers.h"
#include "sim/EventQueue.h"
#include "sim/Movement.h"
#include "sim/PathEditorState.h"
#include "sim/StaffMessages.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"

namespace {

// Runs the order dialogs for real and checks what they leave behind. Scripts installs a hook that
// runs a small function on each dialog as it opens; the function reads fields, types values and
// ends with a posted OK or Cancel. The handler under test then returns, and the test compares the
// captured texts with the return value and with the event found in the queue or in the edited
// record. The OrderDialogs fixture supplies the shared globals (active group, target group, game
// time) that the handlers work from, so these must be set before a handler is called. Two plain
// tests check the time and speed arithmetic without a window.
std::string Text(HWND dlg, int id) {
  char text[128] = {};
  GetDlgItemText(dlg, id, text, sizeof text);
  return text;
}
bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }

// Runs each dialog's script by template id right after it is made.
class Scripts {
 public:
  // The hook captures this object, so a Scripts must outlive each dialog it serves; the destructor
  // takes the hook away again. The script is looked up at each opening, which lets a test replace
  // by_id entries between two handler calls. A template without an entry is still recorded in
  // opened but is sent no command.
  Scripts() {
    SetDialogInitHook([this](HWND dlg, const DialogTemplate* tpl) {
      opened.push_back(tpl->id);
      auto it = by_id.find(tpl->id);
      if (it != by_id.end()) it->second(dlg);
    });
  }
  ~Scripts() { SetDialogInitHook(nullptr); }
  std::map<int, std::function<void(HWND)>> by_id;
  std::vector<int> opened;
};

class OrderDialogs : public ::testing::Test {
 protected:
  // Clearing comes first because the groups and units made below live in the records it empties.
  // GameTime is not zero, so an event stored with a relative time instead of GameTime plus the
  // delay fails its comparison.
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    hInst = GetModuleHandle(nullptr);
    RegisterProgramResourceTables();
    GameTime = 100000;
    FriendlySide = 0;
    ActiveWindow = 3;
    std::strcpy(SideName[0], "Blue");
    group = test_records::MakeGroup('S', 0x1000000);
    test_records::MakeUnit(group, 'S');
    ActGroupPtr = group;
  }
  // The path editor flag, leg and target are reset here because they are globals that would carry
  // over into the next test, and TarGroupPtr points into the records about to be cleared.
  void TearDown() override {
    InPathEditor = 0;
    CurrentLegPtr = nullptr;
    TarGroupPtr = nullptr;
    test_records::ClearGame();
  }
  // The target group, nm miles north of the active group.
  Group* TargetNorth(int nm) {
    // NewPos changes the coordinates it is given, so it works on copies and the active group stays
    // where it is. Course 0 is north, and the distance goes in as DU, converted from nautical
    // miles. The result also becomes TarGroupPtr, which the range dialog reads; TearDown drops it.
    Group* target = test_records::MakeGroup('S', group->Lat, 1);
    int32_t lon = group->Lon, lat = group->Lat;
    NewPos(&lon, &lat, 0, NM_DU(int16_t(nm)));
    target->Lat = lat;
    target->Lon = lon;
    TarGroupPtr = target;
    return target;
  }
  // Returns the first event of the type in list order, or null. The type is taken through
  // SeavaneEventType because Flags can hold other bits beside it, such as kEventCountdown.
  static SeavaneEvent* Queued(uint8_t type) {
    for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
      if (SeavaneEventType(e) == type) return e;
    return nullptr;
  }
  Group* group = nullptr;
};

// Each field is clamped before the sum, hours to 24 and minutes and seconds to 60 (not 59). So
// 99:00:00 gives 24 * 3600 = 86400, and the largest result is 86400 + 3600 + 60 = 90060, even for
// fields of 0xFFFFFFFF, whose products would otherwise wrap.
TEST(EventTime, FieldsHeldToTheirRangesSplitAndVaried) {
  struct Case {
    uint32_t h, m, s, seconds;
  } cases[] = {
      {0, 0, 0, 0}, {1, 2, 3, 3723}, {99, 0, 0, 86400}, {24, 60, 60, 90060}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 90060},
  };
  for (const Case& c : cases) {
    const uint32_t seconds = EventTimeSeconds(c.h, c.m, c.s);
    EXPECT_EQ(seconds, c.seconds) << c.h << ":" << c.m << ":" << c.s;
    EXPECT_GT(int32_t(seconds), -1) << "a countdown never turns negative";
  }
  uint32_t h, m, s;
  SplitEventTime(3723, &h, &m, &s);
  EXPECT_EQ(h, 1u);
  EXPECT_EQ(m, 2u);
  EXPECT_EQ(s, 3u);
  // The second argument is a percentage and the third picks the sign: 10 per cent of 3600 is 360,
  // added for 0 and taken away for 7. The time moves by the full percentage, not by an amount in
  // between.
  EXPECT_EQ(VariedEventTime(3600, 10, 0), 3960u);
  EXPECT_EQ(VariedEventTime(3600, 10, 7), 3240u);
  EXPECT_EQ(VariedEventTime(3600, 0, 7), 3600u);
  // The lowest case: 100 per cent off 90 seconds reaches 0 and does not wrap round.
  EXPECT_EQ(VariedEventTime(90, 100, 1), 0u);
  EXPECT_STREQ(EventTimeNameLabel(kTimeForUnit), " Unit:");
  EXPECT_STREQ(EventTimeNameLabel(kTimeForGroup), " Group:");
  EXPECT_STREQ(EventTimeNameLabel(kTimeForSide), " Side:");
}

// Follows one note through both dialogs: template 126 takes the text, template 140 the time, and
// then the event is queued. The 100 typed characters are more than the note can hold.
TEST_F(OrderDialogs, AStaffNoteKeeps63CharactersAndItsVariedTime) {
  const std::string typed(100, 'n');
  Scripts scripts;
  std::string name, label;
  bool variationOn = false;
  scripts.by_id[126] = [&](HWND dlg) {
    SetDlgItemText(dlg, kStaffNoteField, typed.c_str());
    // Posted, not sent: the OK waits in the message queue until the script has returned and the
    // dialog's own loop runs.
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  scripts.by_id[140] = [&](HWND dlg) {
    name = Text(dlg, kTimeName);
    label = Text(dlg, kTimeNameLabel);
    variationOn = Enabled(dlg, kTimeVariation);
    EXPECT_EQ(Text(dlg, kTimeTitle), "Get Staff Note Time");
    EXPECT_EQ(Text(dlg, kTimeHours), "0");
    SetDlgItemText(dlg, kTimeHours, "1");
    SetDlgItemText(dlg, kTimeVariation, "10");
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(HandleDialog17(nullptr), 1);
  EXPECT_EQ(scripts.opened, (std::vector<int>{126, 140}));
  EXPECT_EQ(name, group->Id);
  EXPECT_EQ(label, " Group:");
  EXPECT_TRUE(variationOn);
  SeavaneEvent* note = Queued(kEvStaffNote);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->Group, group);
  EXPECT_EQ(note->Unit, kWholeGroup);
  // One hour with 10 per cent variation is 3600 - 360 or 3600 + 360 seconds after GameTime. The
  // sign is not fixed by the test, so both ends are accepted.
  EXPECT_TRUE(note->Time == GameTime + 3240 || note->Time == GameTime + 3960) << note->Time - GameTime;
  ASSERT_EQ(note->DataLen, kStaffNoteSize);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(note->Data)), typed.substr(0, 63));
  // 63 characters fill bytes 0 to 62, and byte 63 ends the string.
  EXPECT_EQ(note->Data[63], 0);
}

// The return value follows the text dialog: it is 1 once the text is accepted, even if the time is
// then cancelled and nothing is queued. A caller can't take 1 to mean that a note exists.
// Cancelling the text gives 0 and the time dialog does not open, so the list of templates ends
// with 126.
TEST_F(OrderDialogs, CancelOfTheTimeDropsTheNote) {
  Scripts scripts;
  scripts.by_id[126] = [](HWND dlg) {
    SetDlgItemText(dlg, kStaffNoteField, "Turn north");
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  scripts.by_id[140] = [](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDCANCEL, 0); };
  EXPECT_EQ(HandleDialog17(nullptr), 1);
  EXPECT_EQ(Queued(kEvStaffNote), nullptr);
  scripts.by_id[126] = [](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDCANCEL, 0); };
  EXPECT_EQ(HandleDialog17(nullptr), 0);
  EXPECT_EQ(scripts.opened, (std::vector<int>{126, 140, 126}));
}

// With the path editor on and an event passed in, the handler changes that event in place. Its
// Time is a number of seconds rather than a game time: 3723 shows as 1, 2 and 3 in the three
// fields.
TEST_F(OrderDialogs, AnEditedNoteOfAPathPointShowsItsTimeAndTakesTheNewOne) {
  SeavaneEvent* edited = alloc_SeavaneEvent(nullptr);
  edited->Group = group;
  edited->Flags = kEvStaffNote;  // due at once until a time is given
  edited->Time = 3723;
  set_SeavaneEvent_data(edited, NewStaffNote("Old note"));
  InPathEditor = 1;
  Scripts scripts;
  std::string shown, h, m, s;
  scripts.by_id[126] = [&](HWND dlg) {
    shown = Text(dlg, kStaffNoteField);
    SetDlgItemText(dlg, kStaffNoteField, "New note");
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  scripts.by_id[140] = [&](HWND dlg) {
    h = Text(dlg, kTimeHours);
    m = Text(dlg, kTimeMinutes);
    s = Text(dlg, kTimeSeconds);
    // Minutes and seconds keep the 2 and 3 shown, so the new time is 86400 + 120 + 3 = 86523
    // seconds.
    SetDlgItemText(dlg, kTimeHours, "99");
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(HandleDialog17(edited), 1);
  EXPECT_EQ(shown, "Old note");
  EXPECT_EQ(h, "1");
  EXPECT_EQ(m, "2");
  EXPECT_EQ(s, "3");
  EXPECT_EQ(edited->Time, 24 * 3600 + 2 * 60 + 3) << "99 hours count as 24";
  EXPECT_EQ(edited->Flags, kEventCountdown | kEvStaffNote) << "a countdown from the arrival";
  ASSERT_EQ(edited->DataLen, kStaffNoteSize);
  EXPECT_STREQ(reinterpret_cast<char*>(edited->Data), "New note");
  EXPECT_EQ(SeavaneEventHead, nullptr) << "nothing queued";
  // The event never joined the queue, so the test that allocated it also frees it.
  del_SeavaneEvent_list(edited);
}

// Calls the time dialog directly, once for each kind of name. The step counter makes the first
// opening alone try a bad field; the later two just accept the dialog.
TEST_F(OrderDialogs, TheTimeDialogNamesTheUnitTheGroupOrTheSideAndRefusesNonNumbers) {
  Scripts scripts;
  std::string name;
  bool variationOn = true;
  int step = 0;
  scripts.by_id[140] = [&](HWND dlg) {
    name = Text(dlg, kTimeName);
    variationOn = Enabled(dlg, kTimeVariation);
    if (step++ == 0) {
      SetDlgItemText(dlg, kTimeMinutes, "x");
      // Sent, not posted, so the refusal is complete before the window is checked and the field
      // corrected.
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
      EXPECT_TRUE(IsWindow(dlg)) << "a field that is no number keeps the dialog open";
      SetDlgItemText(dlg, kTimeMinutes, "5");
    }
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  // The starting 777 must not reach the fields here: it is 12 minutes 57 seconds, and with the
  // minutes set to 5 the answer would be 357 instead of 300.
  uint32_t seconds = 777;
  uint8_t side = 0;
  EXPECT_EQ(HandleDialog26(kTimeForSide, "T", &seconds, &side), 1);
  EXPECT_EQ(name, "Blue");
  EXPECT_EQ(seconds, 300u);
  EXPECT_EQ(side, 0);
  EXPECT_TRUE(variationOn);
  ActGroupPtr = nullptr;
  // This call passes no side pointer and finds the variation field disabled; the call above passed
  // one and found it enabled.
  EXPECT_EQ(HandleDialog26(kTimeForGroup, "T", &seconds, nullptr), 1);
  EXPECT_EQ(name, "Blue") << "no active group: the side";
  EXPECT_FALSE(variationOn);
  ActUnitPtr = group->Units;
  EXPECT_EQ(HandleDialog26(kTimeForUnit, "T", &seconds, nullptr), 1);
  EXPECT_NE(name, "Blue");
  EXPECT_FALSE(name.empty());
  // TearDown does not reset ActUnitPtr itself, and the unit belongs to the records cleared there.
  ActUnitPtr = nullptr;
}

// At speed 0 TravelTime returns false and leaves h as it was, so callers must test the result
// before using the outputs. 100 nm at 40 knots is 2.5 hours, or 2:30. In the other direction a
// time of 0:00 gives speed 0, and minutes above 59 count in full: 600 minutes are 10 hours, so 10
// knots.
TEST(RangeBearing, TimeAtASpeedAndTheSpeedForATime) {
  const int32_t range = NM_DU(100);
  int32_t h = -1, m = -1;
  EXPECT_FALSE(TravelTime(range, 0, &h, &m));
  EXPECT_EQ(h, -1);
  ASSERT_TRUE(TravelTime(range, NM_DU(40), &h, &m));
  EXPECT_EQ(h, 2);
  EXPECT_EQ(m, 30);
  EXPECT_EQ(DU_NM(SpeedForTime(range, 2, 30)), 40);
  EXPECT_EQ(SpeedForTime(range, 0, 0), 0);
  EXPECT_EQ(DU_NM(SpeedForTime(range, 0, 600)), 10);
}

// In this dialog OK is the Recalc button and leaves it open; Cancel ends it, and the handler
// returns -1. The field changed last decides the direction: a new time gives a speed (2:30 gives
// 40), a new speed gives a time (50 gives 2:00).
TEST_F(OrderDialogs, RangeAndBearingOfAStoppedGroupAndRecalcBothWays) {
  Group* target = TargetNorth(100);
  group->SpeedDU = 0;
  Scripts scripts;
  std::map<std::string, std::string> seen;
  scripts.by_id[139] = [&](HWND dlg) {
    seen["from"] = Text(dlg, kRangeFromTo);
    seen["range"] = Text(dlg, kRangeNm);
    seen["bearing"] = Text(dlg, kRangeBearing);
    seen["hours"] = Text(dlg, kRangeHours);
    seen["minutes"] = Text(dlg, kRangeMinutes);
    seen["speed"] = Text(dlg, kRangeSpeed);
    SetDlgItemText(dlg, kRangeHours, "2");
    SetDlgItemText(dlg, kRangeMinutes, "30");
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
    seen["recalc speed"] = Text(dlg, kRangeSpeed);
    SetDlgItemText(dlg, kRangeSpeed, "50");
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
    seen["recalc hours"] = Text(dlg, kRangeHours);
    seen["recalc minutes"] = Text(dlg, kRangeMinutes);
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_EQ(HandleDialog19(), -1);
  EXPECT_EQ(seen["from"], std::string("From Group ") + group->Id + " to Group " + target->Id);
  EXPECT_EQ(seen["range"], "100 nm");
  EXPECT_EQ(seen["bearing"], "0 degrees");
  EXPECT_EQ(seen["hours"], "") << "a stopped group shows no time";
  EXPECT_EQ(seen["minutes"], "");
  EXPECT_EQ(seen["speed"], "0");
  EXPECT_EQ(seen["recalc speed"], "40") << "100 nm in 150 minutes";
  EXPECT_EQ(seen["recalc hours"], "2");
  EXPECT_EQ(seen["recalc minutes"], "0");
}

TEST_F(OrderDialogs, TheDialogsOwnWriteOfTheSpeedCountsAsTheLastChange) {
  TargetNorth(100);
  group->SpeedDU = NM_DU(20);
  Scripts scripts;
  std::string hours, minutes, speed, again;
  scripts.by_id[139] = [&](HWND dlg) {
    hours = Text(dlg, kRangeHours);
    minutes = Text(dlg, kRangeMinutes);
    // 2 h 31 min give 40 kts (rounded); the speed written then is the last change, so the next
    // Recalc turns 40 kts back into a time.
    SetDlgItemText(dlg, kRangeHours, "2");
    SetDlgItemText(dlg, kRangeMinutes, "31");
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
    speed = Text(dlg, kRangeSpeed);
    // Nothing is typed between the two Recalcs. If the typed time still counted as the last
    // change, this one would leave 2:31 standing.
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
    again = Text(dlg, kRangeHours) + ":" + Text(dlg, kRangeMinutes);
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_EQ(HandleDialog19(), -1);
  EXPECT_EQ(hours, "5") << "100 nm at 20 kts";
  EXPECT_EQ(minutes, "0");
  EXPECT_EQ(speed, "40");
  EXPECT_TRUE(again == "2:30" || again == "2:29") << again;
}

// Checks the air dialog from class record to order. The ten speeds are 16-bit words from byte 12
// of the plane record, and SpeedSetting 2 matches entry 2, the group's 320 knots, which shows as
// Cruise.
TEST_F(OrderDialogs, SetAltitudeAndSpeedFromItsTemplate) {
  test_annexes::ResidentAnnexes db;
  const uint16_t jet = db.add(kPlaneAnnex);
  const uint16_t speeds[10] = {0, 300, 320, 340, 450, 480, 500, 0, 0, 0};
  for (int i = 0; i < 10; ++i) annex_put16(db.rec(jet), 12 + 2 * i, speeds[i]);
  db.rec(jet)[38] = 15;
  Group* air = test_records::MakeGroup('A', 0x1000100);
  Unit* u = test_records::MakeUnit(air, 'A');
  u->Class = jet;
  u->Band = 13;
  u->Air = alloc_AirRec();
  u->Air->SpeedSetting = 2;
  air->Speed = 320;
  ActGroupPtr = air;
  Scripts scripts;
  std::map<int, bool> on;
  std::map<int, bool> checked;
  std::string field, id, loiter;
  scripts.by_id[136] = [&](HWND dlg) {
    for (int b = kAirLoiter; b <= kAirVHigh; ++b) {
      if (b == 11) continue;
      on[b] = Enabled(dlg, b);
      checked[b] = IsDlgButtonChecked(dlg, b) == BST_CHECKED;
    }
    field = Text(dlg, kAirSpeedField);
    id = Text(dlg, kAirGroupId);
    loiter = Text(dlg, kAirLoiter);
    SetDlgItemText(dlg, kAirSpeedField, "470");
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(HandleDialog01(nullptr), 1);
  EXPECT_FALSE(on[kAirAfterburner]);
  EXPECT_TRUE(on[kAirMilitary]);
  EXPECT_TRUE(checked[kAirCruise]);
  EXPECT_TRUE(checked[kAirMedium]);
  EXPECT_EQ(field, "320");
  EXPECT_EQ(id, air->Id);
  EXPECT_EQ(loiter, "&Loiter");
  SeavaneEvent* e = Queued(kEvAltSpeed);
  ASSERT_NE(e, nullptr);
  AltSpeed o;
  ASSERT_TRUE(ReadAltSpeed(e, &o));
  // 470 is not in the speed table; the order carries 450, which is entry 4, together with throttle
  // 4.
  EXPECT_EQ(o.knots, 450);
  EXPECT_EQ(o.band, 12);
  EXPECT_EQ(o.throttle, 4);

  // OK unchanged posts nothing; a helicopter group hovers.
  RemoveSeavaneEvent(e);
  air->Type = 'H';
  scripts.by_id[136] = [&](HWND dlg) {
    loiter = Text(dlg, kAirLoiter);
    on[kAirVHigh] = Enabled(dlg, kAirVHigh);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  // Still returns 1, as for an order given. The first order was removed beforehand, so the empty
  // queue below speaks for this run alone.
  EXPECT_EQ(HandleDialog01(nullptr), 1);
  EXPECT_EQ(loiter, "Hover");
  EXPECT_FALSE(on[kAirVHigh]);
  EXPECT_EQ(SeavaneEventHead, nullptr);
}

// Covers ships first, then submarines. The ship's class record holds 30 and the group's MaxSpeed
// is 28; both the Max button and the typed 35 end at 28, so the group's figure is the limit.
TEST_F(OrderDialogs, SetSpeedAndSetSpeedAndDepthFromTheirTemplates) {
  test_annexes::ResidentAnnexes db;
  const uint16_t cruiser = db.add(kShipAnnex);
  db.rec(cruiser)[5] = 30;
  group->Units->Class = cruiser;
  group->MaxSpeed = 28;
  group->Speed = 12;
  Scripts scripts;
  bool cruiseChecked = false;
  scripts.by_id[133] = [&](HWND dlg) {
    cruiseChecked = IsDlgButtonChecked(dlg, kShipCruise) == BST_CHECKED;
    // Imitates a mouse click: the control id is in the low word and the notification in the high
    // word. It is sent so that the speed field is already filled when the next line reads it.
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(kShipMax, BN_CLICKED), 0);
    EXPECT_EQ(Text(dlg, kShipSpeedField), "28");
    SetDlgItemText(dlg, kShipSpeedField, "35");
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  HandleDialog02(nullptr);
  EXPECT_TRUE(cruiseChecked);
  SeavaneEvent* e = Queued(kEvAltSpeed);
  ASSERT_NE(e, nullptr);
  AltSpeed o;
  ASSERT_TRUE(ReadAltSpeed(e, &o));
  EXPECT_EQ(o.knots, 28);
  // This dialog sets a speed alone, and the order holds 0xFF for the band and the throttle.
  EXPECT_EQ(o.band, 0xFF);
  EXPECT_EQ(o.throttle, 0xFF);
  // Removed so that the next Queued call finds the submarine's order and not this one.
  RemoveSeavaneEvent(e);

  const uint16_t boat = db.add(kSubAnnex);
  uint8_t* r = db.rec(boat);
  const uint8_t figures[] = {20, 15, 10, 5, 30, 24, 18, 12, 6, 3};
  std::memcpy(r + 6, figures, sizeof figures);
  Group* sub = test_records::MakeGroup('U', 0x1000200);
  Unit* u = test_records::MakeUnit(sub, 'U');
  u->Class = boat;
  // With 60 of 100 damage points used, the two deepest buttons are disabled while kSubInter stays
  // available. Band 4 shows as kSubShallow.
  u->DamagePoints = 100;
  u->Damage = 60;
  u->Band = 4;
  sub->Speed = 10;
  ActGroupPtr = sub;
  std::map<int, bool> on;
  bool shallow = false;
  scripts.by_id[138] = [&](HWND dlg) {
    for (int b = kSubSurf; b <= kSubVDeep; ++b) on[b] = Enabled(dlg, b);
    shallow = IsDlgButtonChecked(dlg, kSubShallow) == BST_CHECKED;
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(kSubInter, BN_CLICKED), 0);
    SetDlgItemText(dlg, kSubSpeedField, "2");
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(HandleDialog03(nullptr), 1);
  EXPECT_TRUE(shallow);
  EXPECT_FALSE(on[kSubDeep]);
  EXPECT_FALSE(on[kSubVDeep]);
  EXPECT_TRUE(on[kSubInter]);
  EXPECT_TRUE(on[kSubSurf]);
  e = Queued(kEvAltSpeed);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(ReadAltSpeed(e, &o));
  // The typed 2 is raised to 3 knots, and the kSubInter click gives band 3, one below the unit's
  // band 4.
  EXPECT_EQ(o.knots, 3);
  EXPECT_EQ(o.band, 3);
  EXPECT_EQ(o.throttle, 0xFF);
}

}  // namespace
