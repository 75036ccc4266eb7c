// Layout rules of the main windows and dialogs, the readouts and the title, without a game.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <cstring>

#include "dialogs/TimeCompressionDialog.h"
#include "platform/WinTest.h"
#include "shell/MainLoop.h"
#include "shell/MessageText.h"
#include "state/Options.h"
#include "shell/MainWindows.h"
#include "shell/Settings.h"
#include "shell/GameSetup.h"
#include "shell/DialogHelpers.h"
#include "sim/SimulationUpdate.h"
#include "state/Geometry.h"
#include "state/Primitives.h"
#include "state/BattlesetParameters.h"

namespace {

// Checks small rules of the windows and dialogs one by one: texts, file paths, picture and window
// placement, message answers and the timed save. Most tests pass numbers or strings to a function
// and compare what comes back. The others work through globals, such as the time factors, the map
// position and the save name, and set what they need first because such values outlast a test.
// Message boxes are answered by a hook, which is removed again so that later tests are not
// answered by it.
TEST(TimeReadout, SecondsBelow31ElseMinutes) {
  // Factors above 30 are divided by 60, so 300 reads as 5 minutes. The number is padded to three
  // places, which keeps the readout's width steady.
  struct Case {
    int32_t factor;
    const char* text;
  } cases[] = {{1, "  1 sec "}, {10, " 10 sec "}, {30, " 30 sec "}, {60, "  1 min "},
               {300, "  5 min "}, {1800, " 30 min "}};
  for (const Case& c : cases) {
    char text[16];
    TimeFactorText(c.factor, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.factor;
  }
}

TEST(TimeCompressionDialog, ChecksTheFactorInForceAndSetsTheChosenOne) {
  NewTimeFactor = 30;
  EXPECT_EQ(Dialog20CheckedButton(), 1070);
  NewTimeFactor = 7;
  // A factor that has no button checks none of them.
  EXPECT_EQ(Dialog20CheckedButton(), 0);
  TimeFactor = 1;
  Dialog20Ok(1071);
  EXPECT_EQ(NewTimeFactor, 60);
  EXPECT_EQ(TimeFactor, 1);  // takes effect at the next update
}

TEST(WindowTitle, NamesTheSavedGameWithoutFolderAndExtension) {
  EXPECT_EQ(WindowTitleFor(""), "Seavane for Windows");
  EXPECT_EQ(WindowTitleFor("/home/p/games/convoy.sv2"), "Seavane for Windows - convoy");
  // The title is cut to 127 characters, which with the terminating zero fills 128 bytes.
  EXPECT_EQ(WindowTitleFor(std::string(200, 'x')).size(), 127u);
}

TEST(CommandLine, AutotestInAnyCaseCountsAsEmpty) {
  int32_t autoTest = 0;
  EXPECT_EQ(ParseCommandLine("AUTOTEST", &autoTest), "");
  EXPECT_EQ(autoTest, 1);
  autoTest = 0;
  // The word counts only when it is the whole command line. With anything after it, the text comes
  // back unchanged and the flag stays 0.
  EXPECT_EQ(ParseCommandLine("autotest x.sv2", &autoTest), "autotest x.sv2");
  EXPECT_EQ(autoTest, 0);
  EXPECT_EQ(ParseCommandLine(nullptr, &autoTest), "");
}

TEST(BattlesetFiles, PathWithOrWithoutTrailingSeparator) {
  EXPECT_EQ(BattlesetFilePath("/games", "VEMO.res"), "/games/VEMO.res");
  EXPECT_EQ(BattlesetFilePath("/games/", "VEMO.res"), "/games/VEMO.res");
  // A backslash at the end also counts as a separator, so no slash is added.
  EXPECT_EQ(BattlesetFilePath("C:\\games\\", "VEMO.res"), "C:\\games\\VEMO.res");
}

// The pictures repeat after five numbers: 6 and 9 give 321 and 324 as 1 and 4 do. A result of 0
// means no picture.
TEST(TexturedLand, PictureNumberByBattleset) {
  struct Case {
    int number, picture;
  } cases[] = {{0, 0}, {1, 321}, {2, 322}, {4, 324}, {5, 0}, {6, 321}, {9, 324},
               {10, 321}, {22, 321}, {23, 0}, {24, 0}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(TextureMapNumber(c.number), c.picture) << c.number;
}

TEST(Placement, SplashAndBoxArt) {
  bool covers;
  // An 800 by 600 picture covers the 640 by 480 window even when raised by 12, so it is pinned to
  // the left edge at that offset.
  POINT p = PicturePlace(800, 600, 640, 480, -12, &covers);
  EXPECT_TRUE(covers);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, -12);
  // A picture too small to cover is centred and the offset ignored: (640 - 301) / 2 = 169, rounded
  // down, and (480 - 200) / 2 = 140.
  p = PicturePlace(301, 200, 640, 480, -12, &covers);
  EXPECT_FALSE(covers);
  EXPECT_EQ(p.x, 169);
  EXPECT_EQ(p.y, 140);
}

TEST(Placement, CentredOverTheFrameAndKeptOnTheScreen) {
  RECT frame = {100, 100, 900, 700};
  POINT p = CenterPosition(frame, 200, 100, 1024, 768);
  EXPECT_EQ(p.x, 400);
  EXPECT_EQ(p.y, 350);
  // Centring would give 500 - 1000 = -500. A window larger than the screen is held at 0, which
  // keeps its top left corner visible.
  p = CenterPosition(frame, 2000, 1000, 1024, 768);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  RECT right = {800, 600, 1200, 900};
  // Centring gives 850 and 650, which is too far right and down, so the position is held at 1024 -
  // 300 and 768 - 200.
  p = CenterPosition(right, 300, 200, 1024, 768);
  EXPECT_EQ(p.x, 724);
  EXPECT_EQ(p.y, 568);
}

TEST(Placement, StoredRectangleWithItsCaptionOffTheScreenIsBroughtBack) {
  RECT area = {0, 0, 1000, 800};
  RECT on = {-50, 10, 150, 110};
  RECT r = KeepCaptionReachable(on, area, 20);
  EXPECT_EQ(r.left, -50);  // partly off, caption reachable: as stored
  RECT above = {100, -300, 300, -100};
  r = KeepCaptionReachable(above, area, 20);
  EXPECT_EQ(r.top, 0);
  // The rectangle is moved, not cut, so its height of 200 stays.
  EXPECT_EQ(r.bottom - r.top, 200);
  RECT farRight = {2000, 100, 2200, 300};
  r = KeepCaptionReachable(farRight, area, 20);
  // A strip of 32 pixels stays inside the area to drag the window by.
  EXPECT_EQ(r.left, 1000 - 32);
  EXPECT_EQ(r.top, 100);
  RECT below = {100, 900, 300, 1000};
  r = KeepCaptionReachable(below, area, 20);
  // The 20 pixels of caption just fit above the lower edge: 800 - 20.
  EXPECT_EQ(r.top, 780);
}

TEST(ReportsWindow, ButtonsNarrowToTheirTextWhenTheWindowIsNarrow) {
  RECT full, display;
  // cx 60, cy 16: bh = 22, bw = 82.
  ReportButtonRects(257, 231, 60, 16, &full, &display);
  EXPECT_EQ(full.left, 257 - 82 - 6);
  EXPECT_EQ(full.right - full.left, 82);
  EXPECT_EQ(full.top, 231 - 22 - 6);
  EXPECT_EQ(display.left, full.left - 90);
  // Two buttons of 82 do not fit in 150, so they shrink to the text width of 60 and sit 2 pixels
  // either side of the middle, 75.
  ReportButtonRects(150, 100, 60, 16, &full, &display);
  EXPECT_EQ(full.left, 77);
  EXPECT_EQ(full.right - full.left, 60);
  EXPECT_EQ(display.left, 150 / 2 - 2 - 60);
  EXPECT_EQ(full.left - display.right, 4);
}

TEST(StrategicMap, ViewFrameScalesWithTheGroupWindowScale) {
  max_x = 2048;
  max_y = 1536;
  SmallMapRect = MapRect{0, 0, 128, 96};
  op_map_minx = 100;
  op_map_miny = 50;
  OpScale = 1;
  RECT one = StrategicViewRect(1000, 1000, 256, 128);
  OpScale = 3;
  RECT three = StrategicViewRect(1000, 1000, 256, 128);
  EXPECT_EQ(one.left, 100 * 128 / 2048);
  // Two scale steps give four times the size, so each step doubles the frame.
  EXPECT_EQ(three.right - three.left, 4 * (one.right - one.left));
  EXPECT_EQ(three.bottom - three.top, 4 * (one.bottom - one.top));
  // A map area of 20 by 10 is smaller than the frame, which is cut at its edges.
  RECT clipped = StrategicViewRect(20, 10, 2000, 1000);
  EXPECT_EQ(clipped.right, 20);
  EXPECT_EQ(clipped.bottom, 10);
  DefRect(112, 112, 81);
  EXPECT_EQ(SmallMapRect.left, 0);
  EXPECT_EQ(SmallMapRect.right, 112);
  DefRect(120, 112, 81);
  // The 8 extra pixels of width are split evenly, 4 on each side.
  EXPECT_EQ(SmallMapRect.left, 4);
  EXPECT_EQ(SmallMapRect.top, 2);
}

TEST(LineEnds, CarriageReturnBeforeEveryLineFeed) {
  char* a = FixEOLStatic("one\ntwo\r\nthree");
  // A line feed that already has a carriage return gets another one, so text should be converted
  // only once.
  EXPECT_STREQ(a, "one\r\ntwo\r\r\nthree");
  DisposPtr(a);
  char* b = FixEOLStatic("plain");
  EXPECT_STREQ(b, "plain");
  // FixEOL takes over the string it is given: from here on only the returned pointer is used and
  // disposed of.
  char* c = FixEOL(b);
  EXPECT_STREQ(c, "plain");
  DisposPtr(c);
  char* e = FixEOLStatic("");
  EXPECT_STREQ(e, "");
  DisposPtr(e);
}

int16_t AnswerSecond(int) { return 0; }
int16_t AnswerFirst(int) { return 1; }

TEST(MessageBox, OneButtonAlwaysGivesOneAndTwoGiveTheChoice) {
  SetMessageDialogHook(AnswerSecond);
  // The hook answers 0, but without a second button the result is 1 whatever the answer.
  EXPECT_EQ(HandleMessageDialog("T", "  OK  ", nullptr, 0, "text"), 1);
  EXPECT_EQ(HandleMessageDialog("T", "YES", "NO", 0, "text"), 0);
  EXPECT_EQ(AreYouSureDialog("quit"), 0);
  SetMessageDialogHook(AnswerFirst);
  EXPECT_EQ(AreYouSureDialog("quit"), 1);
  SetMessageDialogHook(nullptr);
}

}  // namespace

namespace {

int g_boxes = 0;
// Counts the boxes shown and answers at once, so no test waits for a user.
int16_t CountBox(int) {
  ++g_boxes;
  return 1;
}

TEST(AutoSave, OnlyWithASavedGameNameAndEveryIntervalAfterSuccessOrFailure) {
  WinTestUseFakeClock(1000);
  SetMessageDialogHook(CountBox);
  g_boxes = 0;
  nAutoSaveMinutes = 5;
  SaveGameName.clear();
  dwLastSaveTime = GetTickCount();
  WinTestAdvanceClock(6 * 60 * 1000);
  AutoSaveCheck();
  EXPECT_EQ(g_boxes, 0);  // no name: nothing, and the interval keeps running
  const std::string name = std::string(SEAVANE_TEST_OUTPUT) + "/autosave.sv2";
  // A file left by an earlier run would make the check for a saved file meaningless.
  std::remove(name.c_str());
  SaveGameName = name;
  // The clock has not moved since the check without a name. The six minutes already passed are
  // enough, so the save happens at once.
  AutoSaveCheck();
  EXPECT_EQ(g_boxes, 0);
  EXPECT_TRUE(std::ifstream(name).good()) << "saved under its name";
  EXPECT_EQ(dwLastSaveTime, GetTickCount());
  std::remove(name.c_str());
  WinTestAdvanceClock(4 * 60 * 1000);
  AutoSaveCheck();
  EXPECT_FALSE(std::ifstream(name).good()) << "not before the interval";
  // Four minutes and one make exactly five, and the save is due at that moment, not after it.
  WinTestAdvanceClock(60 * 1000);
  AutoSaveCheck();
  EXPECT_TRUE(std::ifstream(name).good()) << "again after five minutes";
  // A save that fails says so, and is tried again one interval later.
  SaveGameName = std::string(SEAVANE_TEST_OUTPUT) + "/no-such-folder/autosave.sv2";
  WinTestAdvanceClock(5 * 60 * 1000);
  AutoSaveCheck();
  EXPECT_EQ(g_boxes, 1);
  EXPECT_STREQ(dtitle, "No Saved Game");
  // A failure restarts the interval too; otherwise the box would come back at every check.
  EXPECT_EQ(dwLastSaveTime, GetTickCount());
  WinTestAdvanceClock(4 * 60 * 1000);
  AutoSaveCheck();
  EXPECT_EQ(g_boxes, 1);
  WinTestAdvanceClock(60 * 1000);
  AutoSaveCheck();
  EXPECT_EQ(g_boxes, 2);
  // An interval of 0 turns the automatic save off, so even an hour brings no further box.
  nAutoSaveMinutes = 0;
  WinTestAdvanceClock(60 * 60 * 1000);
  AutoSaveCheck();
  EXPECT_EQ(g_boxes, 2);
  SetMessageDialogHook(nullptr);
  SaveGameName.clear();
}

}  // namespace
