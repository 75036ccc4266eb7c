// The settings dialogs: what each shows for the stored settings and what OK stores, as
// functions and on the real dialogs driven from their init hook.
#include <gtest/gtest.h>

#include <QColorDialog>

#include <memory>
#include <string>

#include "dialogs/SettingsDialogs.h"
#include "platform/Win.h"
#include "platform/WinModule.h"
#include "platform/WinTest.h"
#include "resources/MenuTables.h"
#include "shell/GameSetup.h"
#include "shell/MapSymbols.h"
#include "state/Options.h"
#include "tests/platform/ModalScript.h"

namespace {

// The buffer starts zeroed, so a control that writes nothing reads as an empty string; text beyond
// 127 characters would be cut.
std::string Text(HWND dlg, int id) {
  char t[128] = {};
  GetDlgItemText(dlg, id, t, sizeof t);
  return t;
}

bool IsChecked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

// A COLORREF is laid out as 0x00BBGGRR, so the tests below read 0xFF0000 as blue and 0xFFFF00 as
// cyan.
COLORREF BrushColor(HBRUSH b) {
  LOGBRUSH lb{};
  GetObject(b, sizeof lb, &lb);
  return lb.lbColor;
}

class SettingsDialogs : public ::testing::Test {
 protected:
  // The options are globals that outlive a test, so each one starts from the defaults rather than
  // from what the previous dialog stored.
  void SetUp() override {
    hInst = GetModuleHandle(nullptr);
    RegisterProgramResourceTables();
    SetDefaultOptions();
  }
  void TearDown() override {
    SetDialogInitHook(nullptr);
    WinTestSetMemoryStatus(nullptr);
    // The defaults have to come back before ApplyWaterColor, which derives the brush and colour 1
    // from WaterColor; in the other order a test that ended on dark water would leave both dark.
    SetDefaultOptions();
    ApplyWaterColor();
  }
  // Runs a dialog; act sees it right after it opened and ends it.
  void Open(void (*handle)(), std::function<void(HWND)> act) {
    // The hook keeps its own copy of act, but act refers to the test's locals. That holds because
    // handle() comes back only when the dialog has ended, and the hook is removed right after. An
    // act that posts no closing message would leave the dialog open and the test waiting.
    SetDialogInitHook([act](HWND dlg, const DialogTemplate*) { act(dlg); });
    handle();
    SetDialogInitHook(nullptr);
  }
};

TEST(SettingsForms, StoredValuesAndTheirButtons) {
  // The buttons do not follow the numeric order: value 2 sits on 1121 and value 5 on 1120. Both
  // directions are checked, since a formula based on the button's position would swap these two.
  const std::pair<int16_t, int> lands[] = {{0, 1118}, {1, 1119}, {2, 1121}, {5, 1120}};
  for (auto [value, button] : lands) {
    EXPECT_EQ(LandColorButton(value), button);
    EXPECT_EQ(LandColorOfButton(button), value);
  }
  // Showing a value and storing it again need not give the same number. Only the sign picks the
  // button, so -3 selects 1131 and comes back as -10, and 5 selects 1133 and comes back as 20.
  struct Sam {
    int16_t stored;
    int button;
    int16_t kept;
  } sams[] = {{-3, 1131, -10}, {-10, 1131, -10}, {0, 1132, 0}, {5, 1133, 20}, {20, 1133, 20}};
  for (const Sam& s : sams) {
    EXPECT_EQ(SamRateButton(s.stored), s.button) << s.stored;
    EXPECT_EQ(SamRateOfButton(s.button), s.kept) << s.stored;
  }
  // The range is clamped to 0..3 and added to 1134: 2 gives 1136, while -1 ends on 1134 and 7 on
  // 1137.
  const std::pair<int16_t, int> aaw[] = {{-1, 1134}, {0, 1134}, {2, 1136}, {3, 1137}, {7, 1137}};
  for (auto [value, button] : aaw) EXPECT_EQ(AawRangeButton(value), button) << value;
  // A stored interval that no button offers goes to the nearest one. With 1, 2 and 5 on offer, 3
  // goes to 2 (1105) but 4 goes to 5 (1106); zero and negative values take the smallest.
  const std::pair<int, int> lat[] = {{0, 1104}, {-4, 1104}, {1, 1104}, {2, 1105}, {3, 1105}, {4, 1106}, {9, 1106}};
  for (auto [value, button] : lat) EXPECT_EQ(LatIntervalButton(value), button) << value;
  // The same rule with a fourth interval of 10: 7 is nearer to 5 (1109), 8 is nearer to 10 (1110).
  const std::pair<int, int> lon[] = {{0, 1107}, {5, 1109}, {7, 1109}, {8, 1110}, {10, 1110}, {90, 1110}};
  for (auto [value, button] : lon) EXPECT_EQ(LonIntervalButton(value), button) << value;
  const std::pair<int, int> intervals[] = {{1104, 1}, {1105, 2}, {1106, 5}, {1107, 1}, {1108, 2}, {1109, 5}, {1110, 10}};
  for (auto [button, value] : intervals) EXPECT_EQ(IntervalOfButton(button), value) << button;
  // Rings 7 and 8 are paired within a side, two ids apart; 0 means that the check box has no
  // counterpart to clear.
  const std::pair<int, int> rings[] = {{1090, 1092}, {1092, 1090}, {1091, 1093}, {1093, 1091}, {1076, 0}, {1089, 0}};
  for (auto [id, other] : rings) EXPECT_EQ(ExclusiveRingCheck(id), other) << id;
  // The id is 1076 + 2 * ring + side, so ring 7 for side 0 is 1076 + 14 = 1090.
  EXPECT_EQ(RingCheckId(7, 0), 1090);
  EXPECT_EQ(RingCheckId(8, 1), 1093);
}

TEST_F(SettingsDialogs, DarkWaterTurnsTheBrushBlueAndColourOneCyanAndLightRestoresBoth) {
  WaterColor = 0;
  ApplyWaterColor();
  EXPECT_EQ(BrushColor(hbrWater), 0xFFFF00u);
  // Colour 1 takes the shade the water does not have, so whatever is drawn with it stays visible
  // when the water changes.
  EXPECT_EQ(rgbColorMap[1], 0xFF0000u);
  bool shownLight = false;
  Open(HandleDialog40, [&](HWND dlg) {
    shownLight = IsChecked(dlg, 1122) && !IsChecked(dlg, 1123);
    // CheckRadioButton sets the states without a click notification, so the new choice counts only
    // if OK reads the buttons.
    CheckRadioButton(dlg, 1122, 1123, 1123);
    // Posted rather than sent, so that the init hook returns before the dialog handles OK.
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(shownLight);
  EXPECT_EQ(WaterColor, 1);
  EXPECT_EQ(BrushColor(hbrWater), 0xFF0000u);
  EXPECT_EQ(rgbColorMap[1], 0xFFFF00u);
  Open(HandleDialog40, [&](HWND dlg) {
    CheckRadioButton(dlg, 1122, 1123, 1122);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(BrushColor(hbrWater), 0xFFFF00u);
  EXPECT_EQ(rgbColorMap[1], 0xFF0000u);
  // Stored dark water: colour 1 follows it as soon as the brush is made (start-up).
  WaterColor = 1;
  // Puts the light-water value back by hand, so that the expected cyan can come only from the
  // ApplyWaterColor call.
  rgbColorMap[1] = 0xFF0000;
  ApplyWaterColor();
  EXPECT_EQ(rgbColorMap[1], 0xFFFF00u);
}

TEST_F(SettingsDialogs, GameOptionsShowAndStoreTheSwitchesClockLandAndAutoSave) {
  // Neighbouring switches get different values, so a check box tied to the wrong variable is
  // noticed.
  AnimationFlags[0] = 1;
  AnimationFlags[1] = 0;
  AnimationFlags[2] = 1;
  KilledShipFlag = 0;
  GameTimeFlag = 1;
  LandColor = 2;
  nAutoSaveMinutes = 15;
  std::string minutes;
  bool shown = false;
  Open(HandleDialog40, [&](HWND dlg) {
    shown = IsChecked(dlg, 1111) && !IsChecked(dlg, 1113) && IsChecked(dlg, 1114) && !IsChecked(dlg, 1115) &&
            IsChecked(dlg, 1117) && IsChecked(dlg, 1121);
    minutes = Text(dlg, 100);
    CheckDlgButton(dlg, 1111, BST_UNCHECKED);
    CheckDlgButton(dlg, 1115, BST_CHECKED);
    CheckRadioButton(dlg, 1116, 1117, 1116);
    CheckRadioButton(dlg, 1118, 1121, 1120);
    // UDM_SETPOS takes the position in the low word; moving the spin control is enough for OK to
    // store 30.
    SendDlgItemMessage(dlg, 101, UDM_SETPOS, 0, MAKELONG(30, 0));
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(minutes, "15");
  EXPECT_EQ(AnimationFlags[0], 0);
  EXPECT_EQ(KilledShipFlag, 1);
  EXPECT_EQ(GameTimeFlag, 0);
  EXPECT_EQ(LandColor, 5);
  EXPECT_EQ(nAutoSaveMinutes, 30);
  Open(HandleDialog40, [&](HWND dlg) {
    // Button 1118 stands for land colour 0, so a Cancel that stored anything would turn the 5 into
    // 0.
    CheckRadioButton(dlg, 1118, 1121, 1118);
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(LandColor, 5) << "Cancel stores nothing";
}

TEST_F(SettingsDialogs, StaffOptionsShowTheRatesAndStoreTheirValues) {
  // Neither -3 nor -1 is a value the dialog can store. OK replaces both with the values of the
  // buttons shown, although the user touched neither group.
  AAW_SAM_Mod = -3;
  AAW_AAM_Range = -1;
  StaffFunctions[6] = 1;
  Show_Tails = 1;
  std::string aawShown;
  Open(HandleDialog42, [&](HWND dlg) {
    EXPECT_TRUE(IsChecked(dlg, 1131));
    EXPECT_TRUE(IsChecked(dlg, 1129));
    for (int id = 1134; id <= 1137; ++id)
      if (IsChecked(dlg, id)) aawShown = Text(dlg, id);
    CheckDlgButton(dlg, 1258, BST_UNCHECKED);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(aawShown, "Optimum");
  EXPECT_EQ(AAW_SAM_Mod, -10);
  EXPECT_EQ(AAW_AAM_Range, 0);
  EXPECT_EQ(Show_Tails, 0);
  AAW_SAM_Mod = 5;
  AAW_AAM_Range = 7;
  Open(HandleDialog42, [&](HWND dlg) {
    // aawShown still holds "Optimum" from the first run, so the expectation fails if no button of
    // the group is checked here.
    for (int id = 1134; id <= 1137; ++id)
      if (IsChecked(dlg, id)) aawShown = Text(dlg, id);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(aawShown, "3/4 Max");
  EXPECT_EQ(AAW_SAM_Mod, 20);
  EXPECT_EQ(AAW_AAM_Range, 3);
  // Zero is the one SAM rate that is neither raised nor lowered, and it must survive an untouched
  // OK.
  AAW_SAM_Mod = 0;
  Open(HandleDialog42, [&](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); });
  EXPECT_EQ(AAW_SAM_Mod, 0);
}

TEST_F(SettingsDialogs, TheGridOpensOnAnAllowedIntervalAndOffGreysTheIntervals) {
  GridFlag = 1;
  // Neither interval is on offer: 0 opens on the 1 button and 7 on the 5 button.
  LatIntvl = 0;
  LonIntvl = 7;
  std::string latShown;
  // Both flags start with the value that fails, so the test cannot pass if the hook is not run.
  bool enabledOn = false, enabledOff = true;
  Open(HandleDialog37, [&](HWND dlg) {
    for (int id = 1104; id <= 1106; ++id)
      if (IsChecked(dlg, id)) latShown = Text(dlg, id);
    EXPECT_TRUE(IsChecked(dlg, 1109));
    enabledOn = IsWindowEnabled(GetDlgItem(dlg, 1105));
    // BM_CLICK takes the path of a real click, so the dialog reacts and greys the buttons before
    // the call returns; CheckDlgButton would only change the mark.
    SendDlgItemMessage(dlg, 1103, BM_CLICK, 0, 0);
    enabledOff = IsWindowEnabled(GetDlgItem(dlg, 1105)) || IsWindowEnabled(GetDlgItem(dlg, 1110));
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(latShown, "1x");
  EXPECT_TRUE(enabledOn);
  EXPECT_FALSE(enabledOff);
  EXPECT_EQ(GridFlag, 0);
  // The intervals are stored even with the grid switched off, as the allowed values that were
  // shown.
  EXPECT_EQ(LatIntvl, 1);
  EXPECT_EQ(LonIntvl, 5);
}

TEST_F(SettingsDialogs, RingsSevenAndEightExcludeEachOtherPerSideAndOkStoresAllEighteen) {
  for (uint8_t& r : RangeCircles) r = 0;
  // The array is indexed ring * 2 + side, nine rings by two sides.
  RangeCircles[8 * 2 + 0] = RangeCircles[8 * 2 + 1] = 1;  // mission radius for both sides
  RangeCircles[0] = 1;
  Open(HandleDialog07, [&](HWND dlg) {
    EXPECT_TRUE(IsChecked(dlg, 1076));
    // Checking ring 7 for Blue clears 1092, ring 8 for Blue, and leaves Red's 1093 alone because
    // the exclusion works per side.
    SendDlgItemMessage(dlg, 1090, BM_CLICK, 0, 0);  // total airborne range, Blue
    EXPECT_TRUE(IsChecked(dlg, 1090));
    EXPECT_FALSE(IsChecked(dlg, 1092));
    EXPECT_TRUE(IsChecked(dlg, 1093));
    SendDlgItemMessage(dlg, 1081, BM_CLICK, 0, 0);  // best ASW weapon, Red
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  uint8_t want[18] = {};
  // Each index is the check box id minus 1076: 0 was set at the start, 5 is 1081, 14 is 1090, and
  // 17 is 1093, which was never cleared. Index 16 is back to 0.
  want[0] = want[5] = want[14] = want[17] = 1;
  for (int i = 0; i < 18; ++i) EXPECT_EQ(RangeCircles[i], want[i]) << i;
}

TEST_F(SettingsDialogs, AColourChosenAndThenCancelKeepsTheColourOnly) {
  for (uint8_t& r : RangeCircles) r = 0;
  rgbRingColors[3] = RGB(0, 255, 0);
  COLORREF start = 0;
  std::unique_ptr<ModalScript> script;
  Open(HandleDialog07, [&](HWND dlg) {
    // Made here, where the application (and so its timers) exists.
    script = std::make_unique<ModalScript>(std::deque<ModalScript::Step>{[](QWidget* w) {
      // The cast gives null if some other modal window has come up; the assertion then leaves this
      // step only, not the whole test.
      auto* chooser = qobject_cast<QColorDialog*>(w);
      ASSERT_NE(chooser, nullptr);
      chooser->setCurrentColor(QColor(255, 0, 255));
      chooser->accept();
    }});
    start = rgbRingColors[3];
    SendDlgItemMessage(dlg, 1076, BM_CLICK, 0, 0);
    // Sent, so the call lasts until the script has accepted the colour chooser; the Cancel posted
    // next therefore reaches the ring dialog after the colour was chosen.
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(103, BN_CLICKED), 0);
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(start, RGB(0, 255, 0));
  // An accepted colour takes effect at once and Cancel does not undo it, whereas the check box
  // clicked above is stored only by OK.
  EXPECT_EQ(rgbRingColors[3], RGB(255, 0, 255));
  EXPECT_EQ(RangeCircles[0], 0);
}

TEST_F(SettingsDialogs, TryingAnotherIconStyleAndCancellingKeepsTheOldOne) {
  font_flag = 0;
  uint8_t during = 0;
  Open(HandleDialog38, [&](HWND dlg) {
    SendDlgItemMessage(dlg, 1101, BM_CLICK, 0, 0);
    // The click changes font_flag while the dialog is still open, so Cancel has to put the old
    // value back rather than merely skip storing.
    during = font_flag;
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(during, 1);
  EXPECT_EQ(font_flag, 0);
  Open(HandleDialog38, [&](HWND dlg) {
    SendDlgItemMessage(dlg, 1101, BM_CLICK, 0, 0);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(font_flag, 1);
}

TEST_F(SettingsDialogs, TheAboutBoxFillsItsTwoFormatsFromTheMemoryStatus) {
  MEMORYSTATUS ms;
  ms.dwMemoryLoad = 42;
  ms.dwAvailVirtual = 123456789;
  WinTestSetMemoryStatus(&ms);
  std::string caption, load, avail;
  Open(HandleDialog41, [&](HWND dlg) {
    char c[64] = {};
    GetWindowText(dlg, c, sizeof c);
    caption = c;
    load = Text(dlg, 100);
    avail = Text(dlg, 101);
    // Ends the box with the Return key instead of the IDOK command the other tests use.
    PostMessage(dlg, WM_KEYDOWN, VK_RETURN, 0);
  });
  EXPECT_EQ(caption, "About Seavane");
  EXPECT_EQ(load, "Free Resources: 42 %");
  EXPECT_EQ(avail, "Available Memory: 123456789");
}

}  // namespace
