/*
 * Runs the program from start to end: WinMain prepares the system once, repeats SetUp until a game
 * is ready or the player leaves, hands over to Command and finishes with EndGame. InitSystem
 * registers the resources before it loads from them, then reads the settings and makes the
 * windows. SetUp clears the old game, has a battleset or saved game chosen and sets the globals of
 * the views. The battleset helpers close one resource file before opening the next, so a read
 * depends on which was opened last.
 */
#include "shell/GameSetup.h"

#include <initializer_list>
#include <cctype>
#include <cstring>

#include "dialogs/WeaponDetail.h"
#include "dialogs/SettingsDialogs.h"
#include "platform/WinFiles.h"
#include "platform/WinLog.h"
#include "platform/WinModule.h"
#include "resources/ProgramArt.h"
#include "resources/MenuTables.h"
#include "shell/PackedPictures.h"
#include "shell/MapDrawing.h"
#include "shell/MainLoop.h"
#include "shell/MapWindows.h"
#include "shell/MainWindows.h"
#include "shell/Settings.h"
#include "shell/SelectionScreens.h"
#include "shell/SavedGameFiles.h"
#include "shell/Sound.h"
#include "shell/DialogHelpers.h"
#include "sim/SimulationUpdate.h"
#include "sim/EventQueue.h"
#include "sim/StaffMessages.h"
#include "state/ScenarioLoad.h"
#include "state/LandWaterMap.h"
#include "state/Geometry.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/ResourceFile.h"
#include "state/BattlesetParameters.h"

int32_t fAutoTest;
std::string pszCmdLine;
HINSTANCE hInst;
HMODULE hinstArt;
HACCEL haccMain;
HPALETTE hpalMain, hpalUnit;
HBRUSH hbrWater;
std::string ResFileName;
std::string SaveGameName;
bool SetUpRestoredGame;
int16_t keyPressedSkip;
int32_t fMovieDone = 1;
HWND m_hMCIWnd;
HBITMAP hbmBox, hbmStrategicMap;
int16_t charWidth = 8, charHeight = 16, cw1, cw2, cw4, cwhalf, chhalf;
HCURSOR hcurWait;
int16_t PActRectColor, SActRectColor;
int16_t gSmallScreen;
int32_t fExitGame;
int16_t opx[4], opy[4];
uint8_t* pdibMap;

namespace {
// The settings were read at start-up, so they are written at the end.
bool g_settingsInUse = false;
constexpr int kMapDataSize = int(kMDTabSize), kDecompSize = int(kDecompDataSize);

bool EqualNoCase(const char* a, const char* b) {
  // The loop stops at the end of the shorter string, and the final comparison then holds only if
  // both ended. The casts are needed because tolower is undefined for negative characters.
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}
}  // namespace

// Only the whole line "autotest", in any case, sets the flag and yields an empty string. Every
// other line comes back unchanged and leaves the flag alone.
std::string ParseCommandLine(const char* commandLine, int32_t* autoTest) {
  std::string line = commandLine ? commandLine : "";
  if (EqualNoCase(line.c_str(), "autotest")) {
    *autoTest = 1;
    return {};
  }
  return line;
}

int WinMain(HINSTANCE instance, HINSTANCE, const char* commandLine, int) {
  // A second start ends at once when a window of the frame's class already exists.
  if (FindWindow("FullScreen", nullptr)) return 0;
  hInst = instance;
  pszCmdLine = ParseCommandLine(commandLine, &fAutoTest);
  if (!InitSystem()) return 0;
  // SetUp begins with delete_old_memory even on the first pass, so the list heads are emptied
  // before it.
  Bhead = MasterListHeads{};
  StartGroup = EndGroup = nullptr;
  // SetUp returns 0 for a cancelled or failed choice as well as for leaving; fExitGame tells them
  // apart, and without it the choice is offered again.
  while (!SetUp(0) && !fExitGame) {
  }
  if (fExitGame) DestroyWindow(hwndFullScreen);
  else Command();
  EndGame();
  return 0;
}

bool InitSystem() {
  // The game's tick count is the platform's clock, so that tests can drive both with one clock.
  SetMillisecondClock([] { return uint32_t(GetTickCount()); });
  InitCommonControls();
  RegisterProgramArt();
  RegisterProgramResourceTables();
  // The palettes, the splash picture and the texture maps come from this library, so the start
  // fails without it.
  hinstArt = LoadLibrary("SEAVANE32.DLL");
  if (!hinstArt) return false;
  haccMain = LoadAccelerators(hInst, MAKEINTRESOURCE(164));
  hpalMain = ExtractPalette(hinstArt, 113);
  hpalUnit = ExtractPalette(hinstArt, 320);
  char folder[MAX_PATH * 4] = {};
  if (_getcwd(folder, sizeof folder)) seavane_path = szSavedGamePath = folder;
  SoundInit();
  RegisterGameFileClasses();
  SetDefaultOptions();
  g_settingsInUse = LoadAllSettings();
  ApplyWaterColor();  // the brush, and colour 1 contrasting with the stored water

  gSmallScreen = 0;
  PActRectColor = SActRectColor = 5;
  const int16_t x[4] = {256, 512, 1024, 2048}, y[4] = {100, 200, 400, 800};
  std::memcpy(opx, x, sizeof opx);
  std::memcpy(opy, y, sizeof opy);

  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, GetStockObject(ANSI_VAR_FONT));
  TEXTMETRIC tm;
  if (GetTextMetrics(screen, &tm)) {
    charWidth = int16_t(tm.tmAveCharWidth);
    charHeight = int16_t(tm.tmHeight + tm.tmExternalLeading);
  }
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  // With the default 8 by 16 character these become 16, 32, 128, 4 and 8.
  cw1 = int16_t(2 * charWidth);
  cw2 = int16_t(4 * charWidth);
  cw4 = int16_t(16 * charWidth);
  cwhalf = int16_t(charWidth >> 1);
  chhalf = int16_t(charHeight >> 1);
  hcurWait = LoadCursor(nullptr, IDC_WAIT);

  if (!DefineWindows()) {
    PlatformLog("Seavane cannot create its windows.");
    return false;
  }
  RestoreWindowPositions();
  Do360Screen();
  InitDisplay();
  InitOpAndTacWindows();
  SeedRandom(GetTickCount());

  MSG msg;
  // A key pressed during the splash, or one still waiting in the queue, skips the film.
  if (!keyPressedSkip && PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) keyPressedSkip = 1;
  fMovieDone = 1;
  if (!keyPressedSkip && FileExists("lumera.avi")) {
    m_hMCIWnd = MCIWndCreate(hwndFullScreen, hInst,
                             WS_CHILD | WS_VISIBLE | MCIWNDF_NOMENU | MCIWNDF_NOPLAYBAR | MCIWNDF_NOOPEN |
                                 MCIWNDF_NOTIFYALL,
                             "lumera.avi");
    if (m_hMCIWnd) {
      SetFocus(m_hMCIWnd);
      MCIWndSendString(m_hMCIWnd, "play fullscreen");
      // Cleared only when the film window was made, so a missing file or a failed window leaves
      // the film counted as done.
      fMovieDone = 0;
    }
  }
  return true;
}

void Do360Screen() {
  HCURSOR previous = SetCursor(hcurWait);
  uint32_t deadline = GetTickCount() + 2000;
  HBITMAP splash = LoadDIB(hinstArt, 113, hpalMain);
  if (splash) {
    HDC dc = GetDC(hwndFullScreen);
    DrawFramePicture(hwndFullScreen, dc, splash, -12);
    ReleaseDC(hwndFullScreen, dc);
    DeleteObject(splash);
  }
  MSG msg;
  if (PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    keyPressedSkip = 1;
  } else {
    // The signed difference keeps working when the tick count wraps. A start at 4294967000 gives
    // the deadline 1704, and the first difference is still -2000.
    while (int32_t(GetTickCount() - deadline) < 0 && !keyPressedSkip) {
      if (PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) keyPressedSkip = 1;
      else WaitMessageTimeout(20);
    }
  }
  hbmBox = LoadDIB(hinstArt, 114, hpalMain);
  InvalidateRect(hwndFullScreen, nullptr, FALSE);
  UpdateWindow(hwndFullScreen);
  SetCursor(previous);
}

// Returns 1 when a game is ready and 0 when the player cancels, leaves or the data cannot be
// loaded. The old game is cleared before the choice, so a 0 does not bring it back. In flags, bit
// 0 is passed on to LoadScenario and bit 1 asks for a saved game; a waiting saved game is only
// looked for when flags is 0.
uint8_t SetUp(uint16_t flags) {
  StopSong();  // the music of the game that ended
  CloseWeaponDetail();
  delete_old_memory();
  // No pointer into the old game remains: its freed records can go now.
  TarGroupPtr = nullptr;
  GlobalGroupPtr = nullptr;
  ReleaseDeadRecords();
  assign_group_id(nullptr);
  init_global_variables();
  SetUpRestoredGame = false;
  bool restored = flags == 0 && SavedGameWaiting();
  if (!restored) {
    int choice = BattleSetSelector();
    if (choice == 0) {
      fExitGame = 1;
      return 0;
    }
    flags = uint16_t(flags | choice);
    if (flags & 2) {
      // Cancelling the chooser returns to WinMain's loop, which shows the battleset choice again.
      if (!HandleSavedGameScroll(kChooserOpen)) return 0;
      restored = true;
    }
  }
  if (!restored) {
    if (hbmBox) {
      DeleteObject(hbmBox);
      hbmBox = nullptr;
    }
    ReadTheMap();
    // The map is checked before the scenario is loaded, so a damaged battleset stops here with a
    // message.
    if (!MapBuffer || !CheckMapBuffer(MapBuffer, uint32_t(coast < 0 ? 0 : coast) * 9 + kMapBufferHeader)) {
      HandleMessageDialog("Battleset", "  OK  ", nullptr, 0, "The battleset's land map is damaged.");
      return 0;
    }
    if (!LoadScenario(int16_t(flags & 1))) {
      HandleMessageDialog("Scenario", "  OK  ", nullptr, 0, szScenarioError);
      return 0;
    }
  }

  // The strategic map picture is in the graphics file, and opening that closes the battleset file.
  // The battleset file is therefore opened again once the picture has been read.
  OpenGraphicsResFile();
  if (hbmStrategicMap) DeleteObject(hbmStrategicMap);
  hbmStrategicMap = ReadBitMap(3);
  RECT rc;
  GetClientRect(hwndMenuScreen, &rc);
  // The current size is sent again so that the menu screen runs its size handling with the new
  // picture.
  SendMessage(hwndMenuScreen, WM_SIZE, 0, MAKELPARAM(WORD(rc.right), WORD(rc.bottom)));
  InvalidateRect(hwndStrategicMap, nullptr, TRUE);
  InvalidateRect(hwndCommand, nullptr, TRUE);
  OpenBattleSetResFile();
  if (hbmStrategicMap) {
    BITMAP bm;
    GetObject(hbmStrategicMap, sizeof bm, &bm);
    RECT pane;
    GetClientRect(hwndStrategicMap, &pane);
    DefRect(pane.right, bm.bmWidth, bm.bmHeight);
  }

  if (!WantMenuBar) {
    WantMenuBar = 1;
    ShowTheMenuBar();
  }
  for (HWND w : {hwndMDIClient, hwndMenuScreen, hwndStrategicMap, hwndGroup, hwndUnit, hwndMiniReport,
                 hwndMessage, hwndCommand})
    ShowWindow(w, SW_SHOW);

  // A restored game skips this block and so keeps its own time factor, scales, selection and view
  // centres.
  if (!restored) {
    NewTimeFactor = TimeFactor = 1;
    OpScale = TacScale = 3;
    ActGroupPtr = nullptr;
    ActUnitPtr = nullptr;
    // The first group of the friendly side becomes the active one; if there is none, group and
    // unit stay null and the view centres stay as they were.
    for (Group* g = Bhead.FirstGroup; g; g = g->Next)
      if (g->Side == FriendlySide) {
        ActGroupPtr = g;
        break;
      }
    if (ActGroupPtr) {
      int32_t mx, my;
      LatToMap(ActGroupPtr->Lon, ActGroupPtr->Lat, &mx, &my);
      // The group view is kept in map pixels and the unit view in map units: an mx of 6400 gives
      // 100 here.
      op_map_midx = int16_t(mx >> 6);
      op_map_midy = int16_t(my >> 6);
      ActUnitPtr = ActGroupPtr->Units;
      if (ActUnitPtr) {
        LatToMap(ActUnitPtr->Lon, ActUnitPtr->Lat, &mx, &my);
        tac_map_midx = mx;
        tac_map_midy = my;
      }
    }
  }
  InitDisplayOp();
  InitDisplayTac();
  RedrawEntireScreen();
  if (!restored) {
    OldGameTime = TickCount();
    // The flag is up only during this first run of ProcessEvents.
    inSetUp = 1;
    ProcessEvents();
    inSetUp = 0;
  }
  // Set last, so after a failed or cancelled set-up it is still false.
  SetUpRestoredGame = restored;
  return 1;
}

void EndGame() {
  myStopSound();
  CloseResFile();
  SoundTerminate();
  // Settings that were never loaded are not written, so a failed load does not overwrite the
  // stored ones with defaults.
  if (g_settingsInUse) SaveAllSettings();
  for (HPALETTE* p : {&hpalMain, &hpalUnit})
    if (*p) {
      DeleteObject(*p);
      *p = nullptr;
    }
  if (hbrWater) DeleteObject(hbrWater);
  hbrWater = nullptr;
  if (hinstArt) FreeLibrary(hinstArt);
  hinstArt = nullptr;
}

// The folder "data" and the name "north.res" give "data/north.res". A folder that already ends in
// a slash gets no second one, and an empty folder gives the bare name.
std::string BattlesetFilePath(const std::string& folder, const std::string& name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path + name;
}

namespace {
int OpenBattlesetFile(const char* extension) {
  CloseResFile();
  ResFileName = std::string(BattleSetResFileName) + extension;
  std::string path = ResolvePath(BattlesetFilePath(seavane_path, ResFileName).c_str());
  return OpenResFile(path.c_str());
}
}  // namespace

int OpenBattleSetResFile() { return OpenBattlesetFile(".res"); }
int OpenGraphicsResFile() { return OpenBattlesetFile(".rsr"); }

void ReadTheMap() {
  HCURSOR previous = SetCursor(hcurWait);
  OpenBattleSetResFile();
  // Each unit of coast takes 9 bytes after the first 1296, and a negative coast counts as 0. The
  // largest coast that passes the check below is 7137, with 65529 bytes.
  uint32_t mapSize = uint32_t(coast < 0 ? 0 : coast) * 9 + 1296;
  // A part read delivers at most 65535 bytes; the battleset check keeps coast below that.
  if (MapBuffer && MDTab && coast >= 0 && mapSize <= 0xFFFF) {
    // FileOffset and FileLen narrow the next ReadData to one part of the resource. The map starts
    // at byte 2 and the table follows directly: a coast of 1000 gives 10296 bytes of map and puts
    // the table at 10298. A failed read clears its buffer, so no data of an earlier battleset
    // stays in it.
    FileOffset = 2;
    FileLen = uint16_t(mapSize);
    if (ReadData(uint16_t(kLandMapResource), MapBuffer, mapSize) < 0) std::memset(MapBuffer, 0, mapSize);
    FileOffset = 2 + mapSize;
    FileLen = kMapDataSize;
    if (ReadData(uint16_t(kLandMapResource), MDTab, kMapDataSize) < 0) std::memset(MDTab, 0, kMapDataSize);
    // Both go back to 0 so that later reads are not held to this part.
    FileOffset = 0;
    FileLen = 0;
  }
  SetCursor(previous);
}

// Replaces the three map buffers. The size of MapBuffer follows from coast, so coast must be set
// first, and ReadTheMap must fill the new buffers before they are used.
void InitMap() {
  DisposHandle(&MDTab);
  DisposHandle(&DecompData);
  DisposHandle(&MapBuffer);
  MDTab = static_cast<uint8_t*>(NewPtr(kMapDataSize));
  DecompData = static_cast<uint8_t*>(NewPtr(kDecompSize));
  uint32_t mapSize = uint32_t(coast < 0 ? 0 : coast) * 9 + 1296;
  MapBuffer = static_cast<uint8_t*>(NewFileBuffer(mapSize, mapSize));
}

void InitDisplay() {
  // The extent is the last map unit inside the last pixel: a max_x of 99 gives 100 * 64 - 1 =
  // 6399.
  MaxX2 = (max_x + 1) * 64 - 1;
  MaxY2 = (max_y + 1) * 64 - 1;
  if (IsWindow(hwndUnit)) {
    RECT rc;
    GetClientRect(hwndUnit, &rc);
    // The size handler runs again with the unchanged client area, after the new extents are in
    // place.
    Unit_OnSize(hwndUnit, 0, rc.right, rc.bottom);
  }
}

// The drawing area is the bitmap's bounds less one pixel on every side. Bounds of 0, 0, 544, 516
// give 1 to 543 across and 1 to 515 down, with the middle at 272, 258.
void InitOpAndTacWindows() {
  op_win_minx = int16_t(GroupMapBits.left + 1);
  op_win_miny = int16_t(GroupMapBits.top + 1);
  op_win_maxx = int16_t(GroupMapBits.right - 1);
  op_win_maxy = int16_t(GroupMapBits.bottom - 1);
  op_win_midx = int16_t((op_win_minx + op_win_maxx) >> 1);
  op_win_midy = int16_t((op_win_miny + op_win_maxy) >> 1);
}

// Returns the texture picture of a battleset, or 0 when it has none. Numbers 1 to 4 give 321 to
// 324; from 6 the same four repeat, so 6 gives 321, 9 gives 324 and 22 gives 321.
int TextureMapNumber(int n) {
  if (n < 0 || n >= 24 || n == 0 || n == 5 || n == 23) return 0;
  if (n <= 4) return 320 + n;
  return 321 + (n - 6) % 4;
}

// The old picture is freed first, and pdibMap stays null unless LandColor is 5 and the battleset
// has a texture. Matching needs hpalUnit, so InitSystem must have loaded the palettes.
void InitTextureMap() {
  if (pdibMap) FreeRawDIB(pdibMap);
  pdibMap = nullptr;
  int number = TextureMapNumber(BattleSetNumber);
  if (LandColor == 5 && number && hinstArt) {
    pdibMap = LoadRawDIB(hinstArt, number);
    ColorMatchDib(pdibMap, hpalUnit);
  }
}

std::string WindowTitleFor(const std::string& saveGameName) {
  std::string title = "Seavane for Windows";
  if (!saveGameName.empty()) {
    size_t slash = saveGameName.find_last_of("/\\");
    std::string name = slash == std::string::npos ? saveGameName : saveGameName.substr(slash + 1);
    // The dot is looked for after the folder is cut off, so a dot in a folder name does no harm:
    // "my.games/north.sav" adds " - north".
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    title += " - " + name;
  }
  if (title.size() > 127) title.resize(127);
  return title;
}

void MakeWindowTitle() {
  if (IsWindow(hwndFullScreen)) SetWindowText(hwndFullScreen, WindowTitleFor(SaveGameName).c_str());
}

// Centres the picture across the pane and leaves half the side margin above it. A pane of 600 with
// a 400 by 300 picture gives d 100 and the rectangle 100, 50, 500, 350. A picture wider than the
// pane gives a negative margin and is cut evenly at both sides.
void DefRect(int paneWidth, int pictureWidth, int pictureHeight) {
  int d = (paneWidth - pictureWidth) / 2;
  SmallMapRect.left = d;
  SmallMapRect.top = d >> 1;
  SmallMapRect.right = d + pictureWidth;
  SmallMapRect.bottom = (d >> 1) + pictureHeight;
}
