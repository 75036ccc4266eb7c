// Start-up, the set-up of each game, and shut-down: the program's entry point, the shared
// resource file of the battleset, the land and water map buffers, the frame window's title and
// the strategic map rectangle.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Win.h"

extern int32_t fAutoTest;             // unattended run ("autotest" on the command line)
extern std::string pszCmdLine;        // the command line; a saved game to restore at first set-up
extern HINSTANCE hInst;               // the program's module
extern HMODULE hinstArt;              // the art library, null when it could not be loaded
extern HACCEL haccMain;               // accelerator table 164
extern HPALETTE hpalMain;             // splash and box art
extern HPALETTE hpalUnit;             // maps and pictures
extern HBRUSH hbrWater;
extern std::string ResFileName;       // bare name of the open resource file
extern std::string SaveGameName;      // full path of the current saved game, empty for none
extern bool SetUpRestoredGame;        // the last set-up restored a saved game (no new-game events)
extern int16_t keyPressedSkip;        // a key was pressed during the splash: no video
extern int32_t fMovieDone;            // no introductory video is playing
extern HWND m_hMCIWnd;                // the video window, or null
extern HBITMAP hbmBox;                // box art in the empty frame until the first game
extern HBITMAP hbmStrategicMap;       // the battleset's theatre picture
extern int16_t charWidth, charHeight, cw1, cw2, cw4, cwhalf, chhalf;
extern HCURSOR hcurWait;
extern int16_t PActRectColor, SActRectColor;
extern int16_t gSmallScreen;
extern int32_t fExitGame;             // the player left the battleset selector
extern int16_t opx[4], opy[4];        // first view extents of the Group window
extern uint8_t* pdibMap;              // textured land of the battleset, or null

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show);
// One-time start-up; false when the art library cannot be loaded (nothing else is set up).
bool InitSystem();
// Builds a game: flags 0 first game after start-up, 128 a restart. Nonzero on success.
uint8_t SetUp(uint16_t flags);
void EndGame();

int OpenBattleSetResFile();
int OpenGraphicsResFile();
// The path of a battleset file: folder, a separator when the folder does not end in one, name.
std::string BattlesetFilePath(const std::string& folder, const std::string& name);
void ReadTheMap();
void InitMap();
void InitDisplay();
void InitOpAndTacWindows();
void InitTextureMap();
// Art-library number of the textured land of a battleset number (0 for none).
int TextureMapNumber(int battleSetNumber);
void MakeWindowTitle();
// The frame's title for a saved-game path (empty for none), cut to 127 characters.
std::string WindowTitleFor(const std::string& saveGameName);
// Places SmallMapRect for a picture in the strategic map pane.
void DefRect(int paneWidth, int pictureWidth, int pictureHeight);
// The command line as WinMain keeps it: "autotest" in any case sets the unattended flag and
// counts as empty.
std::string ParseCommandLine(const char* commandLine, int32_t* autoTest);
// The splash screen: at least 2000 ms or until a key, then the box art.
void Do360Screen();
// Where a picture of w x h goes in a client area of cw x ch: at (0, shift) when it covers the
// area, else centred. covers is set when it covers it.
// Draws a picture of the splash or box art into the frame's client area through hpalMain:
// at (0, shift) when it covers the area, else centred on light grey.
void DrawFramePicture(HWND hwnd, HDC dc, HBITMAP picture, int shift);
POINT PicturePlace(int w, int h, int cw, int ch, int shift, bool* covers);
