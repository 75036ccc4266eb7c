// The settings store: options, folders and last choices under "Seavane97\Options", window
// rectangles, list-view column widths and the saved-game file types. Settings are read once at
// start-up and written once at a normal end; a missing or unreadable value keeps its default,
// and every value read is brought into its legal set.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinRegistry.h"

struct HWND__;

inline constexpr const char* kOptionsKey = "Seavane97\\Options";

// Integer: the decimal text in the default value of subkey `name` (nested by "\"), converted
// like atoi; missing, longer than 15 characters or unreadable gives the default.
int32_t GetRegInt(HKEY key, const char* name, int32_t defaultValue);
void SetRegInt(HKEY key, const char* name, int32_t value);
// Text in the default value of subkey `name`: 1 when read (always NUL-terminated), 0 when not
// (the buffer then keeps its contents).
int GetRegSz(HKEY key, const char* name, char* buffer, uint32_t size);
bool GetRegString(HKEY key, const char* name, std::string& value);
void SetRegSz(HKEY key, const char* name, const char* text);
// Binary: a named value of the key itself; the buffer keeps its contents on any error.
void GetRegBinary(HKEY key, const char* name, void* buffer, uint32_t size);
void SetRegBinary(HKEY key, const char* name, const void* buffer, uint32_t size);

// The C library's text-to-integer rule: leading blanks, optional sign, digits up to the first
// other character; no digits gives 0. Values beyond 32 bits saturate.
int32_t RegTextToInt(const char* text);

// Every option of the store, in the store's order: read (each cut to its width and brought into
// its legal set) and written.
void ReadSettings(HKEY options);
void WriteSettings(HKEY options);
// Brings values read from the store into their legal sets (grid intervals at least 1, icon
// style 0 or 1, side 0 or 1, land colour 0, 1, 2 or 5, water colour 0 or 1, air-to-air range
// 0..3, autosave 0..100 minutes).
void ClampSettings();
// Opens (creating it) the options key and reads or writes every setting; false when the key
// cannot be had (nothing is read or written then).
bool LoadAllSettings();
bool SaveAllSettings();

// Folders and the last battleset, kept with the options.
extern std::string seavane_path;       // folder of the battleset files
extern std::string szSavedGamePath;    // folder of saved games
extern char szLastBattleset[32];       // file name of the last battleset chosen

// Battleset codes by slot (0..22; "" where a slot has none) and the saved-game extension of a
// slot (".sv" and the slot's character: '0'..'9', then 'a' onwards).
extern const char* const aszBattlesets[23];
inline constexpr int kRegisteredSlots = 19;  // slots 19 and up get no file type
char SlotCharacter(int slot);
std::string SavedGameExtension(int slot);
// The slot named by a saved-game extension (".sv2", ".SVa"), or -1 when it names none below 19
// that has a code.
int SlotOfExtension(const char* extension);

void RegisterFileType(const char* extension, const char* className, const char* command,
                      const char* description);
void RegisterGameFileClasses();

// Window rectangles ("name\left" ...): an MDI child in the MDI client's coordinates, any other
// window in screen coordinates. A stored rectangle whose caption lies wholly off the screen is
// moved the least distance that brings the caption on.
struct RECT;
// The rectangle moved the least distance that brings its caption (the top captionHeight rows,
// at least 32 pixels of them wide) into the area, when the caption lies wholly outside it.
RECT KeepCaptionReachable(const RECT& r, const RECT& area, int captionHeight);
void SaveWindowPosition(HWND__* window, const char* name);
void RestoreWindowPosition(HWND__* window, const char* name);
void SaveWindowPositions();
void RestoreWindowPositions();
// List-view column widths ("columns\name\n"), for every column the list view has.
void SaveListViewColumns(HWND__* listView, const char* name);
void RestoreListViewColumns(HWND__* listView, const char* name);
