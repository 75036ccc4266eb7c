// Saved-game files in the shell: the names the chooser files games under, the paths a game is
// restored from, the chooser behind File > Open, Save and Save as on a running game of the sample
// battleset, the saved game named on the command line, and the whole round of saving, starting
// again and coming back through the scenario screen and the command line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/WinControls.h"
#include "platform/WinDialog.h"
#include "platform/WinTest.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainLoop.h"
#include "shell/MainWindows.h"
#include "shell/MenuCommands.h"
#include "shell/MessageText.h"
#include "shell/SavedGameFiles.h"
#include "shell/SelectionScreens.h"
#include "shell/Settings.h"
#include "sim/EventQueue.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetParameters.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/SavedGame.h"
#include "tests/platform/ModalScript.h"
#include "tests/platform/TestFolder.h"
#include "tests/shell/GameTestAids.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";

TEST(SavedGameNames, FilterFiledNameFolderAndSlot) {
  const char two[] = "Seavane Games (*.sv2)\0*.sv2\0", twelve[] = "Seavane Games (*.svc)\0*.svc\0";
  EXPECT_EQ(SavedGameFilter('2'), std::string(two, sizeof two));
  EXPECT_EQ(SavedGameFilter('c'), std::string(twelve, sizeof twelve));

  struct Filed {
    const char* chosen;
    char c;
    const char* filed;
  };
  for (const Filed& f : {Filed{"/g/raid.sv2", '2', "/g/raid.sv2"}, Filed{"/g/RAID.SV2", '2', "/g/RAID.SV2"},
                         Filed{"/g/raid.txt", '3', "/g/raid.tx3"}, Filed{"raid.svx", 'c', "raid.svc"},
                         Filed{"", '2', ""}})
    EXPECT_EQ(SavedGameFileName(f.chosen, f.c), f.filed) << f.chosen;

  struct Folder {
    const char* path;
    const char* folder;
  };
  for (const Folder& f : {Folder{"/g/h/raid.sv2", "/g/h"}, Folder{"/raid.sv2", "/"}, Folder{"raid.sv2", ""},
                          Folder{"C:\\games\\raid.sv2", "C:\\games"}})
    EXPECT_EQ(FolderOfPath(f.path), f.folder) << f.path;

  // The slot comes from the extension: ".sv" and one slot character, in any case, for a slot below
  // 19 that has a battleset.
  struct Slot {
    const char* path;
    int slot;
  };
  for (const Slot& s : {Slot{"/home/p/game.SV3", 3}, Slot{"game.sv2", 2}, Slot{"game.Sv2", 2},
                        Slot{"game.svi", 18}, Slot{"game.SVI", 18}, Slot{"game.svj", -1}, Slot{"game.svz", -1},
                        Slot{"game.sv5", -1}, Slot{"game.sv0", -1}, Slot{"game", -1}, Slot{"dir.sv2/game", -1},
                        Slot{"x.s", -1}, Slot{"game.sv", -1}, Slot{"game.sv22", -1}, Slot{"game.tv2", -1},
                        Slot{"", -1}})
    EXPECT_EQ(SavedGameSlot(s.path), s.slot) << s.path;
}

TEST(SavedGameNames, AGameIsRestoredOnlyFromARegularFileWhoseNameCanBeKept) {
  TestFolder dir;
  const std::string file = dir.write("a.sv2", "x").string();
  std::filesystem::create_directories(dir.path() / "folder.sv2");
  const std::string fifo = dir.str() + "/pipe.sv2";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = dir.str() + "/link.sv2";
  std::filesystem::create_symlink(file, link);
  const std::string deep = dir.write(std::string(200, 'd') + "/" + std::string(80, 'n') + ".sv2", "x").string();
  ASSERT_GE(deep.size(), sizeof UserScenFileName);
  struct Case {
    std::string path;
    bool usable;
  };
  for (const Case& c : {Case{file, true}, Case{link, true}, Case{dir.str() + "/folder.sv2", false},
                        Case{fifo, false}, Case{dir.str() + "/missing.sv2", false}, Case{deep, false},
                        Case{"", false}})
    EXPECT_EQ(RestorablePath(c.path), c.usable) << c.path;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> GameBytes() {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(EncodeSavedGame(&bytes));
  return bytes;
}

// The bytes of the current game as a file saved at the given factor would hold them.
std::vector<uint8_t> GameBytesAtFactor(int32_t factor) {
  const int32_t time = TimeFactor, next = NewTimeFactor;
  TimeFactor = NewTimeFactor = factor;
  std::vector<uint8_t> bytes = GameBytes();
  TimeFactor = time;
  NewTimeFactor = next;
  return bytes;
}

std::string FrameTitle() {
  char text[128] = {};
  GetWindowText(hwndFullScreen, text, sizeof text);
  return text;
}

// QFileDialog::accept is protected; QDialog::accept is the same virtual call.
void Accept(QWidget* w) { qobject_cast<QDialog*>(w)->accept(); }

struct ChooserSeen {
  QString title, folder, presetName;
  QStringList filters, listed;
};

// A chooser step: notes what the chooser shows, then types name (in the folder it opened in) and
// accepts, or cancels when name is null.
ModalScript::Step Choose(ChooserSeen* seen, const char* name) {
  return [seen, name](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    if (seen) {
      seen->title = dlg->windowTitle();
      seen->folder = dlg->directory().absolutePath();
      seen->presetName = edit->text();
      seen->filters = dlg->nameFilters();
      const QString filter = seen->filters.value(0);
      const QString patterns = filter.mid(filter.lastIndexOf('(') + 1).chopped(1);
      seen->listed = QDir(dlg->directory()).entryList(patterns.split(' '), QDir::Files | QDir::CaseSensitive);
      seen->listed.sort();
    }
    if (!name) {
      dlg->reject();
      return;
    }
    edit->setText(name);
    Accept(dlg);
  };
}

// Message boxes answered without showing them (YES, the first button, unless told otherwise);
// their titles are kept.
std::vector<std::string> g_boxes;
int16_t g_boxAnswer = 1;
int16_t RecordBox(int) {
  g_boxes.push_back(dtitle);
  return g_boxAnswer;
}

// The last box's text held this line.
bool BoxSaid(const char* line) {
  for (const auto& l : dtext)
    if (std::strcmp(l, line) == 0) return true;
  return false;
}

// Runs the loop until an update has run (the fake clock jumps to the next due update).
// Runs the loop until a requested restart has been carried out.
void RunRestart() {
  for (int i = 0; i < 1000 && StartOverAgain; ++i) {
    ASSERT_TRUE(CommandStep());
    WinTestAdvanceClock(MillisecondsToNextUpdate() + 16);
  }
  ASSERT_EQ(StartOverAgain, 0);
}

class SavedGameShell : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGameDir + "/VEMO.RES")) GTEST_SKIP() << "no compiled battleset";
    ASSERT_TRUE(scripted_selector::StartGame(kGameDir));
    g_boxes.clear();
    g_boxAnswer = 1;
    SetMessageDialogHook(RecordBox);
    fAutoTest = 0;
    SaveGameName.clear();
    szSavedGamePath = dir.str();
  }
  void TearDown() override {
    SetSaveWriteFailureAt(-1);
    SetDialogInitHook(nullptr);
    WinTestSetIdleHook(nullptr);
    SetSelectorScreens({});
    SaveGameName.clear();
    scripted_selector::CloseGame();
    SetMessageDialogHook(nullptr);
    ASSERT_EQ(chdir(kGameDir.c_str()), 0);
  }
  TestFolder dir;
};

TEST_F(SavedGameShell, SaveAsSaveAndOpenThroughTheChooser) {
  // Save as: the chooser in the saved-games folder, for the battleset's games; a name typed with
  // another extension is filed with the battleset's character.
  ChooserSeen seen;
  {
    ModalScript script({Choose(&seen, "convoy.txt")});
    FullScreen_OnCommand(hwndFullScreen, 40038, nullptr, 0);
    EXPECT_TRUE(script.done());
  }
  EXPECT_EQ(seen.title, "Save Game As");
  EXPECT_EQ(seen.filters.value(0).left(21), "Seavane Games (*.sv2)");
  EXPECT_EQ(seen.folder.toStdString(), dir.str());
  const std::string filed = dir.str() + "/convoy.tx2";
  EXPECT_EQ(SaveGameName, filed);
  EXPECT_EQ(FileBytes(filed), GameBytes());
  EXPECT_FALSE(std::filesystem::exists(dir.str() + "/convoy.txt"));
  EXPECT_EQ(FrameTitle(), "Seavane for Windows - convoy");
  EXPECT_TRUE(g_boxes.empty());

  // The same name typed again: the game would be filed over convoy.tx2, which the chooser did not
  // ask about, so the player is asked; NO keeps the file.
  const std::vector<uint8_t> kept = FileBytes(filed);
  RunOneUpdate();
  g_boxAnswer = 0;
  {
    ModalScript script({Choose(nullptr, "convoy.txt")});
    FullScreen_OnCommand(hwndFullScreen, 40038, nullptr, 0);
    EXPECT_TRUE(script.done());
  }
  g_boxAnswer = 1;
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Save Game As"});
  EXPECT_EQ(FileBytes(filed), kept);
  g_boxes.clear();

  // Save under the name: no chooser, the file follows the game.
  const std::vector<uint8_t> first = FileBytes(filed);
  RunOneUpdate();
  FullScreen_OnCommand(hwndFullScreen, 57603, nullptr, 0);
  const std::vector<uint8_t> second = FileBytes(filed);
  EXPECT_NE(second, first);
  EXPECT_EQ(second, GameBytes());
  // A save that fails says so and leaves the file as it was.
  RunOneUpdate();
  SetSaveWriteFailureAt(100);
  FullScreen_OnCommand(hwndFullScreen, 57603, nullptr, 0);
  SetSaveWriteFailureAt(-1);
  EXPECT_EQ(g_boxes, std::vector<std::string>{"No Saved Game"});
  EXPECT_EQ(FileBytes(filed), second);
  g_boxes.clear();

  // Open, YES, Cancel: the game goes on without a name; Save then asks for one.
  Group* firstGroup = Bhead.FirstGroup;
  const std::vector<uint8_t> running = GameBytes();
  EventBreakFlag = 0;
  {
    ModalScript script({Choose(&seen, nullptr)});
    FullScreen_OnCommand(hwndFullScreen, 57601, nullptr, 0);
    EXPECT_TRUE(script.done());
  }
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Quit Game"});
  EXPECT_EQ(seen.title, "Open");
  EXPECT_TRUE(seen.presetName.isEmpty());
  EXPECT_TRUE(SaveGameName.empty());
  EXPECT_EQ(FrameTitle(), "Seavane for Windows");
  EXPECT_EQ(Bhead.FirstGroup, firstGroup);
  EXPECT_EQ(GameBytes(), running);
  EXPECT_EQ(EventBreakFlag, 0);
  g_boxes.clear();
  {
    ModalScript script({Choose(&seen, nullptr)});
    FullScreen_OnCommand(hwndFullScreen, 57603, nullptr, 0);
    EXPECT_TRUE(script.done());
  }
  EXPECT_EQ(seen.title, "Save Game As");
  EXPECT_TRUE(g_boxes.empty());

  // Open a damaged file: "Unable to open game!", and the game goes on.
  std::filesystem::copy_file(filed, dir.str() + "/OLD.SV2");
  std::vector<uint8_t> cut(second.begin(), second.begin() + 600);
  std::ofstream(dir.str() + "/broken.sv2", std::ios::binary)
      .write(reinterpret_cast<const char*>(cut.data()), std::streamsize(cut.size()));
  {
    ModalScript script({Choose(&seen, "broken.sv2")});
    FullScreen_OnCommand(hwndFullScreen, 57601, nullptr, 0);
    EXPECT_TRUE(script.done());
  }
  EXPECT_EQ(g_boxes, (std::vector<std::string>{"Quit Game", "No Restored Game"}));
  EXPECT_TRUE(BoxSaid("Unable to open game!"));
  EXPECT_TRUE(SaveGameName.empty());
  EXPECT_EQ(Bhead.FirstGroup, firstGroup);
  EXPECT_EQ(GameBytes(), running);
  g_boxes.clear();

  // Open the saved game: the chooser lists the battleset's games in any case, the game becomes
  // the saved one and takes its name.
  {
    ModalScript script({Choose(&seen, "OLD.SV2")});
    FullScreen_OnCommand(hwndFullScreen, 57601, nullptr, 0);
    EXPECT_TRUE(script.done());
  }
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Quit Game"});
  EXPECT_EQ(seen.listed, (QStringList{"OLD.SV2", "broken.sv2"}));
  EXPECT_EQ(SaveGameName, dir.str() + "/OLD.SV2");
  EXPECT_EQ(FrameTitle(), "Seavane for Windows - OLD");
  EXPECT_EQ(EventBreakFlag, 1);
  EXPECT_EQ(GameBytes(), second);
  EXPECT_EQ(szSavedGamePath, dir.str());
  RunOneUpdate();
}

// A restore from File > Open closes a modeless sheet that showed a record of the old game.
TEST_F(SavedGameShell, OpeningAGameClosesTheModelessSheetOfTheOldOne) {
  const std::string path = dir.str() + "/sheet.sv2";
  ASSERT_TRUE(SaveGame(path.c_str()));
  HWND sheet = CreateWindow("STATIC", "sheet", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, hwndFullScreen, nullptr,
                            hInst, nullptr);
  ASSERT_TRUE(IsWindow(sheet));
  hwndModeless = sheet;
  ModalScript script({Choose(nullptr, "sheet.sv2")});
  FullScreen_OnCommand(hwndFullScreen, 57601, nullptr, 0);
  EXPECT_TRUE(script.done());
  EXPECT_FALSE(IsWindow(sheet));
  EXPECT_EQ(hwndModeless, nullptr);
  EXPECT_EQ(SaveGameName, path);
}

// Save as into a folder that cannot take the file: the player is told, and the chooser starts in
// that folder next time.
TEST_F(SavedGameShell, ASaveAsThatFailsSaysSo) {
  std::filesystem::create_directories(dir.path() / "full");
  SetSaveWriteFailureAt(0);
  ModalScript script({Choose(nullptr, "lost")});
  szSavedGamePath = dir.str() + "/full";
  FullScreen_OnCommand(hwndFullScreen, 40038, nullptr, 0);
  SetSaveWriteFailureAt(-1);
  EXPECT_TRUE(script.done());
  EXPECT_EQ(g_boxes, std::vector<std::string>{"No Saved Game"});
  EXPECT_TRUE(BoxSaid("Unable to save game!"));
  EXPECT_FALSE(std::filesystem::exists(dir.str() + "/full/lost.sv2"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "full"));
  EXPECT_EQ(szSavedGamePath, dir.str() + "/full");
}

// The loop saves the named game every AutoSave minutes on its clock, also while a modeless
// window holds the game clock.
TEST_F(SavedGameShell, TheAutosaveKeepsItsScheduleWhileAModelessWindowIsOpen) {
  const std::string path = dir.str() + "/auto.sv2";
  SaveGameName = path;
  nAutoSaveMinutes = 5;
  dwLastSaveTime = GetTickCount();
  HWND sheet = CreateWindow("STATIC", "sheet", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, hwndFullScreen, nullptr,
                            hInst, nullptr);
  hwndModeless = sheet;
  const int32_t held = GameTime;
  WinTestAdvanceClock(4 * 60 * 1000);
  ASSERT_TRUE(CommandStep());
  EXPECT_FALSE(std::filesystem::exists(path));
  WinTestAdvanceClock(60 * 1000);
  ASSERT_TRUE(CommandStep());
  EXPECT_EQ(GameTime, held);
  EXPECT_EQ(FileBytes(path), GameBytes());
  EXPECT_TRUE(g_boxes.empty());
  DestroyWindow(sheet);
  hwndModeless = nullptr;
  nAutoSaveMinutes = 0;
}

// The user orders are read from a file named after the game's file; a pipe of that name is not
// opened (the read would wait forever), and the window says no orders were found.
TEST_F(SavedGameShell, UserOrdersAreReadOnlyFromARegularFile) {
  const std::string scenario = dir.str() + "/raid.scx";
  std::snprintf(UserScenFileName, sizeof UserScenFileName, "%s", scenario.c_str());
  ASSERT_EQ(mkfifo((dir.str() + "/raid.BLx").c_str(), 0600), 0);
  dir.write("raid.RDx", "Orders of the day\nSail north.\n");
  std::vector<std::string> captions;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 115) return;
    char text[128] = {};
    GetWindowText(dlg, text, sizeof text);
    captions.push_back(text);
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  const uint8_t side = FriendlySide;
  FriendlySide = 0;
  ShowUserOrders(1);
  FriendlySide = 1;
  ShowUserOrders(1);
  FriendlySide = side;
  SetDialogInitHook(nullptr);
  EXPECT_EQ(captions, (std::vector<std::string>{"No orders found for this User Scenario.", "Orders of the day"}));
}

// What set-up does before it builds a game.
void FreshSetUp() {
  delete_old_memory();
  assign_group_id(nullptr);
  init_global_variables();
}

TEST_F(SavedGameShell, TheCommandLineRestoresARegularFileOfAKnownBattlesetOnce) {
  RunOneUpdate();
  const std::string saved = dir.str() + "/convoy.sv2";
  ASSERT_TRUE(SaveGame(saved.c_str()));
  const std::vector<uint8_t> bytes = FileBytes(saved);
  std::filesystem::copy_file(saved, dir.str() + "/Convoy.SV2");
  std::filesystem::copy_file(saved, dir.str() + "/convoy.svj");
  std::filesystem::copy_file(saved, dir.str() + "/convoy.sv");
  std::filesystem::create_directories(dir.path() / "folder.sv2");
  std::ofstream(dir.str() + "/short.sv2", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), 300);
  std::vector<uint8_t> unknown = bytes;
  unknown[0] ^= 0x5A;
  std::ofstream(dir.str() + "/other.sv2", std::ios::binary)
      .write(reinterpret_cast<const char*>(unknown.data()), std::streamsize(unknown.size()));

  struct Case {
    std::string line;
    std::vector<std::string> boxes;
  };
  const Case refused[] = {
      {dir.str() + "/convoy.svj", {}},    // slot 19
      {dir.str() + "/convoy.sv", {}},     // no slot character
      {dir.str() + "/folder.sv2", {}},    // not a file
      {dir.str() + "/missing.sv2", {}},
      {dir.str() + "/short.sv2", {}},     // damaged
      {dir.str() + "/other.sv2", {"INVALID SAVED GAME"}},
  };
  for (const Case& c : refused) {
    FreshSetUp();
    g_boxes.clear();
    pszCmdLine = c.line;
    EXPECT_FALSE(SavedGameWaiting()) << c.line;
    EXPECT_TRUE(pszCmdLine.empty());
    EXPECT_TRUE(SaveGameName.empty());
    EXPECT_EQ(g_boxes, c.boxes) << c.line;
  }

  // The extension in capitals; the game comes back as saved, under its full name.
  FreshSetUp();
  std::memcpy(BattleSetResFileName, "TALV", 5);
  pszCmdLine = dir.str() + "/Convoy.SV2";
  ASSERT_TRUE(SavedGameWaiting());
  EXPECT_TRUE(pszCmdLine.empty());
  EXPECT_STREQ(BattleSetResFileName, "VEMO");
  EXPECT_EQ(SaveGameName, dir.str() + "/Convoy.SV2");
  EXPECT_EQ(FrameTitle(), "Seavane for Windows - Convoy");
  EXPECT_EQ(GameBytes(), bytes);

  // A name relative to the current folder is kept as a full path, for the saves that follow.
  FreshSetUp();
  ASSERT_EQ(chdir(dir.str().c_str()), 0);
  pszCmdLine = "Convoy.SV2";
  EXPECT_TRUE(SavedGameWaiting());
  ASSERT_EQ(chdir(kGameDir.c_str()), 0);
  EXPECT_EQ(SaveGameName, dir.str() + "/Convoy.SV2");
  EXPECT_EQ(GameBytes(), bytes);
}

// The round the player makes: a game of the sample battleset played at factor 60 and saved as
// through the chooser; a new game; the saved one opened from the scenario screen's "Saved Game"
// button; then the program started again with the file on the command line. Each time the same
// game comes back, at factor 1.
TEST_F(SavedGameShell, SavedPlayedOnAndReachedAgainFromTheScenarioScreenAndTheCommandLine) {
  NewTimeFactor = 60;
  for (int i = 0; i < 3; ++i) RunOneUpdate();
  ASSERT_EQ(TimeFactor, 60);
  {
    ModalScript script({Choose(nullptr, "patrol")});
    SendMessage(hwndFullScreen, WM_COMMAND, 40038, 0);
    EXPECT_TRUE(script.done());
  }
  const std::string path = dir.str() + "/patrol.sv2";
  const std::vector<uint8_t> saved = FileBytes(path);
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved, GameBytes());
  const int32_t savedTime = GameTime;

  // A new game of the first scenario.
  SendMessage(hwndFullScreen, WM_COMMAND, 57600, 0);
  RunRestart();
  EXPECT_TRUE(SaveGameName.empty());
  EXPECT_NE(GameTime, savedTime);
  EXPECT_NE(GameBytesAtFactor(60), saved);

  // Another, this time through the scenario screen's "&Saved Game..." button and the chooser.
  SetSelectorScreens({scripted_selector::Battleset, scripted_selector::Options, nullptr});
  bool scenarioScreen = false;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 105) return;
    scenarioScreen = true;
    char text[32] = {};
    GetDlgItemText(dlg, 1006, text, sizeof text);
    EXPECT_STREQ(text, "&Saved Game...");
    PostMessage(GetDlgItem(dlg, 1006), BM_CLICK, 0, 0);
  });
  SendMessage(hwndFullScreen, WM_COMMAND, 57600, 0);
  {
    ModalScript script({Choose(nullptr, "patrol.sv2")});
    RunRestart();
    EXPECT_TRUE(script.done());
  }
  SetDialogInitHook(nullptr);
  EXPECT_TRUE(scenarioScreen);
  EXPECT_TRUE(SetUpRestoredGame);
  EXPECT_EQ(SaveGameName, path);
  EXPECT_EQ(FrameTitle(), "Seavane for Windows - patrol");
  EXPECT_EQ(TimeFactor, 1);
  EXPECT_EQ(NewTimeFactor, 1);
  EXPECT_EQ(GameTime, savedTime);
  EXPECT_EQ(GameBytesAtFactor(60), saved);
  // No new-game events are added to a restored game, and it runs at 1.
  RunOneUpdate();
  EXPECT_EQ(GameTime, savedTime + 1);
  scripted_selector::CloseGame();

  // The program started with the file on the command line, its extension in capitals.
  const std::string capitals = dir.str() + "/patrol.SV2";
  std::filesystem::copy_file(path, capitals);
  // This process made the program's window classes already: the new start makes them again.
  for (const char* name : {"FullScreen", "StrategicMap", "Group", "Unit", "MiniReport", "UpperReport",
                           "MenuScreen", "Command"})
    ASSERT_TRUE(UnregisterClass(name, hInst)) << name;
  MSG left;
  while (PeekMessage(&left, nullptr, 0, 0, PM_REMOVE)) {
  }  // the quit message of the closed frame
  SetUpRestoredGame = false;
  int32_t timeSeen = 0, factorSeen = 0;
  std::string nameSeen, titleSeen;
  bool looked = false;
  // The main loop waits on the layer's queue, which lets Qt's timers run: one looks at the game
  // once it is set up and asks the frame to close (the question is answered YES).
  QTimer look;
  look.setInterval(0);
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (looked || !SetUpRestoredGame || !IsWindow(hwndFullScreen)) return;
    looked = true;
    timeSeen = GameTime;
    factorSeen = TimeFactor;
    nameSeen = SaveGameName;
    titleSeen = FrameTitle();
    PostMessage(hwndFullScreen, WM_CLOSE, 0, 0);
  });
  look.start();
  g_boxes.clear();
  SetMessageDialogHook(RecordBox);
  fAutoTest = 1;  // staff messages answer themselves
  EXPECT_EQ(WinMain(hInst, nullptr, capitals.c_str(), 0), 0);
  look.stop();
  fAutoTest = 0;
  EXPECT_TRUE(looked);
  EXPECT_EQ(nameSeen, capitals);
  EXPECT_EQ(titleSeen, "Seavane for Windows - patrol");
  EXPECT_EQ(factorSeen, 1);
  EXPECT_GE(timeSeen, savedTime);
  EXPECT_LE(timeSeen, savedTime + 2);  // the first updates, at factor 1
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Quit Game"});
  EXPECT_FALSE(IsWindow(hwndFullScreen));
  delete_old_memory();
  ReleaseDeadRecords();
}

}  // namespace
