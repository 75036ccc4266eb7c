/*
 * Keeps the program's options in the registry between runs and registers the saved-game file
 * types. Tables pair each integer option's stored name with a pointer to its global variable, and
 * the same tables drive reading and writing. Loading starts from the values the variables already
 * have, replaces those found in the store and finishes with ClampSettings, which brings selected
 * values into range and derives the two sides. The file types are separate from this: a
 * battleset's slot in aszBattlesets decides the last character of its extension.
 */
#include "shell/Settings.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/WinFiles.h"
#include "platform/WinModule.h"
#include "state/Options.h"

// The folder searched for battleset files, stored as "BattlesetPath".
std::string seavane_path;
std::string szSavedGamePath;
// Holds a file name with its extension, as the battleset screen lists it, of at most 31
// characters.
char szLastBattleset[32];

// The position is the slot number and so fixes the extension: DUNA in slot 4 is ".sv4" and KVR5 in
// slot 10 is ".sva". Moving a code would tie it to another extension. Empty entries are not
// registered.
const char* const aszBattlesets[23] = {
    "",     "TALV", "VEMO", "KOSR", "DUNA", "",     "KVR1", "KVR2", "KVR3", "KVR4", "KVR5", "KVR6",
    "KVR7", "KVR8", "KVR9", "KVRA", "KVRB", "KVRC", "KVRD", "",     "",     "",     ""};

// Skips leading blanks, takes one sign and reads digits up to the first other character: "12abc"
// gives 12 and a text without digits 0. Results outside 32 bits are held at the nearest limit.
int32_t RegTextToInt(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    // Growth stops once the value reaches 2^32. That is already beyond both limits, so the
    // clamping below still works, and the 64-bit value cannot overflow however many digits follow.
    if (value < (int64_t(1) << 32)) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

// The default is returned only when the query fails. A stored text that is not a number reads as
// 0.
int32_t GetRegInt(HKEY key, const char* name, int32_t defaultValue) {
  // The longest text SetRegInt writes, "-2147483648", needs 12 bytes with its terminator.
  char buffer[16] = {};
  LONG size = sizeof buffer;
  if (RegQueryValue(key, name, buffer, &size) != ERROR_SUCCESS) return defaultValue;
  buffer[sizeof buffer - 1] = 0;
  return RegTextToInt(buffer);
}

void SetRegInt(HKEY key, const char* name, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(value));
  RegSetValue(key, name, REG_SZ, text, DWORD(std::strlen(text) + 1));
}

// Asks for the size first, then for the data. On failure the caller's string is untouched, which
// is how ReadSettings keeps the values already set.
bool GetRegString(HKEY key, const char* name, std::string& value) {
  LONG size = 0;
  if (RegQueryValue(key, name, nullptr, &size) != ERROR_SUCCESS || size <= 0) return false;
  // The extra zero byte ends the text even when the stored data has no terminator.
  std::vector<char> buffer(size_t(size) + 1, 0);
  if (RegQueryValue(key, name, buffer.data(), &size) != ERROR_SUCCESS) return false;
  buffer.back() = 0;
  value = buffer.data();
  return true;
}

int GetRegSz(HKEY key, const char* name, char* buffer, uint32_t size) {
  if (!buffer || size == 0) return 0;
  std::string text;
  // A text that does not fit is refused, not cut, and the buffer keeps its contents.
  if (!GetRegString(key, name, text) || text.size() + 1 > size) return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 1;
}

void SetRegSz(HKEY key, const char* name, const char* text) {
  RegSetValue(key, name, REG_SZ, text, DWORD(std::strlen(text) + 1));
}

void GetRegBinary(HKEY key, const char* name, void* buffer, uint32_t size) {
  DWORD type = 0, length = 0;
  if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &length) != ERROR_SUCCESS) return;
  // A value of another type, or one larger than the buffer, is ignored. A shorter one replaces
  // only the first bytes and leaves the rest.
  if (type != REG_BINARY || length > size) return;
  // At least one byte, so that the pointer is not null: a null pointer would make the next call
  // another query for the size.
  std::vector<BYTE> bytes(length ? length : 1);
  if (RegQueryValueEx(key, name, nullptr, &type, bytes.data(), &length) != ERROR_SUCCESS) return;
  std::memcpy(buffer, bytes.data(), length);
}

void SetRegBinary(HKEY key, const char* name, const void* buffer, uint32_t size) {
  RegSetValueEx(key, name, 0, REG_BINARY, static_cast<const BYTE*>(buffer), size);
}

namespace {

// One integer option: where it lives, its width and its default.
enum class Width { U8, I8, I16 };
struct IntSetting {
  std::string name;
  // The width must match the variable's real type, since values are written through this pointer:
  // I16 on a one-byte variable would overwrite the byte after it.
  void* variable;
  Width width;
};

// The width also decides the sign: a byte with all bits set reads as 255 under U8 and as -1 under
// I8.
int32_t ReadVariable(const IntSetting& s) {
  switch (s.width) {
    case Width::U8: return *static_cast<uint8_t*>(s.variable);
    case Width::I8: return *static_cast<int8_t*>(s.variable);
    case Width::I16: return *static_cast<int16_t*>(s.variable);
  }
  return 0;
}

// Stores a value read from the store, cut to the variable's width.
void StoreVariable(const IntSetting& s, int32_t value) {
  // The cut keeps the low bits: 300 stored as U8 becomes 44, and 200 stored as I8 becomes -56.
  // Ranges are checked later, in ClampSettings.
  switch (s.width) {
    case Width::U8: *static_cast<uint8_t*>(s.variable) = uint8_t(uint32_t(value) & 0xFF); break;
    case Width::I8: *static_cast<int8_t*>(s.variable) = int8_t(uint8_t(uint32_t(value) & 0xFF)); break;
    case Width::I16:
      *static_cast<int16_t*>(s.variable) = int16_t(uint16_t(uint32_t(value) & 0xFFFF));
      break;
  }
}

// The backslash makes each element a subkey, such as "GameOptions\3". Applied twice it gives
// "RangeCircles\4\1".
std::string Indexed(const char* base, int i) { return std::string(base) + "\\" + std::to_string(i); }

// The integer options that come before the texts, in the store's order.
std::vector<IntSetting> LeadingIntSettings() {
  std::vector<IntSetting> t;
  t.push_back({"SoundOn", &soundOn, Width::U8});
  for (int i = 0; i < 8; ++i) t.push_back({Indexed("GameOptions", i), &GameOptions[i], Width::U8});
  for (int i = 0; i < 3; ++i) t.push_back({Indexed("Animations", i), &AnimationFlags[i], Width::U8});
  // The array is flat with two entries per ring, so ring 4, side 1 is element 9.
  for (int ring = 0; ring < 12; ++ring)
    for (int side = 0; side < 2; ++side)
      t.push_back({Indexed(Indexed("RangeCircles", ring).c_str(), side),
                   &RangeCircles[ring * 2 + side], Width::U8});
  t.push_back({"OurGraphicsMode", &OurGraphicsMode, Width::U8});
  t.push_back({"SongsOn", &songsOn, Width::U8});
  t.push_back({"SoundDriverNum", &SoundDriverNum, Width::U8});
  t.push_back({"BeepOn", &BeepOn, Width::U8});
  t.push_back({"KilledShipFlag", &KilledShipFlag, Width::U8});
  for (int i = 0; i < 8; ++i)
    t.push_back({Indexed("StaffFunctions", i), &StaffFunctions[i], Width::U8});
  t.push_back({"GameTimeFlag", &GameTimeFlag, Width::U8});
  t.push_back({"GridFlag", &GridFlag, Width::U8});
  t.push_back({"FontFlag", &font_flag, Width::U8});
  t.push_back({"LonIntvl", &LonIntvl, Width::I8});
  t.push_back({"LatIntvl", &LatIntvl, Width::I8});
  t.push_back({"ShowIdFlag", &ShowIdFlag, Width::I8});
  t.push_back({"LandColor", &LandColor, Width::I16});
  t.push_back({"WaterColor", &WaterColor, Width::I16});
  t.push_back({"AawSamMod", &AAW_SAM_Mod, Width::I16});
  t.push_back({"AawAamRange", &AAW_AAM_Range, Width::I16});
  // The stored name is spelled differently from the variable. Changing it would leave values saved
  // under the present name unread.
  t.push_back({"ShowSonobouys", &ShowSonobuoys, Width::U8});
  t.push_back({"TrackFlag", &TrackFlag, Width::I16});
  t.push_back({"XOffset", &XOffset, Width::I16});
  t.push_back({"YOffset", &YOffset, Width::I16});
  return t;
}

// Kept apart from the leading options because the texts are read and written between the two
// groups.
std::vector<IntSetting> TrailingIntSettings() {
  return {{"LastScenario", &nLastScenario, Width::I16}, {"AutoSave", &nAutoSaveMinutes, Width::I16}};
}

std::vector<IntSetting> FinalIntSettings() {
  return {{"LostContact", &LostContact, Width::U8},
          {"StaffPulse", &StaffPulse, Width::U8},
          {"StaffFormation", &StaffFormation, Width::U8}};
}

// The variable's present value is the default, so an option not in the store stays as it is.
void ReadInts(HKEY key, const std::vector<IntSetting>& table) {
  for (const IntSetting& s : table) StoreVariable(s, GetRegInt(key, s.name.c_str(), ReadVariable(s)));
}

void WriteInts(HKEY key, const std::vector<IntSetting>& table) {
  for (const IntSetting& s : table) SetRegInt(key, s.name.c_str(), ReadVariable(s));
}

}  // namespace

// Runs after every load, because the store can hold any number. An auto-save value of 70000, for
// instance, is first cut to 4464 by its 16-bit width and then limited to 100 here.
void ClampSettings() {
  // The side must be 0 or 1: the enemy side is worked out as 1 minus it, and the options dialog
  // uses it as a selection.
  if (GameOptions[kOptSide] > 1) GameOptions[kOptSide] = 0;
  if (LonIntvl < 1) LonIntvl = 1;
  if (LatIntvl < 1) LatIntvl = 1;
  if (font_flag > 1) font_flag = 0;
  // Only 0, 1, 2 and 5 are accepted; anything else becomes 5.
  if (LandColor != 0 && LandColor != 1 && LandColor != 2 && LandColor != 5) LandColor = 5;
  if (WaterColor != 0) WaterColor = 1;
  if (AAW_AAM_Range < 0) AAW_AAM_Range = 0;
  if (AAW_AAM_Range > 3) AAW_AAM_Range = 3;
  if (nAutoSaveMinutes < 0) nAutoSaveMinutes = 0;
  if (nAutoSaveMinutes > 100) nAutoSaveMinutes = 100;
  // Only the lower end is checked, -1 meaning none. The upper end depends on the battleset and is
  // checked by OpenScenarioScreen.
  if (nLastScenario < -1) nLastScenario = -1;
  FriendlySide = GameOptions[kOptSide];
  EnemySide = uint8_t(1 - FriendlySide);
}

void ReadSettings(HKEY options) {
  ReadInts(options, LeadingIntSettings());
  GetRegString(options, "BattlesetPath", seavane_path);
  GetRegString(options, "SavedGamePath", szSavedGamePath);
  GetRegSz(options, "LastBattleset", szLastBattleset, sizeof szLastBattleset);
  szLastBattleset[sizeof szLastBattleset - 1] = 0;
  ReadInts(options, TrailingIntSettings());
  GetRegBinary(options, "CustomColors", rgbCustomColors, sizeof rgbCustomColors);
  GetRegBinary(options, "RingColors", rgbRingColors, sizeof rgbRingColors);
  ReadInts(options, FinalIntSettings());
  // Comes last so that it sees all the integer options, including those from the later tables.
  ClampSettings();
}

// Uses the same names and tables as ReadSettings. An integer option added to a table is handled on
// both sides, but a text or binary option needs a line in each function.
void WriteSettings(HKEY options) {
  WriteInts(options, LeadingIntSettings());
  SetRegSz(options, "BattlesetPath", seavane_path.c_str());
  SetRegSz(options, "SavedGamePath", szSavedGamePath.c_str());
  SetRegSz(options, "LastBattleset", szLastBattleset);
  WriteInts(options, TrailingIntSettings());
  SetRegBinary(options, "CustomColors", rgbCustomColors, sizeof rgbCustomColors);
  SetRegBinary(options, "RingColors", rgbRingColors, sizeof rgbRingColors);
  WriteInts(options, FinalIntSettings());
}

bool LoadAllSettings() {
  HKEY key = nullptr;
  // Opens the key or creates it, so a first run succeeds with an empty key and the variables keep
  // their starting values.
  if (RegCreateKey(HKEY_CLASSES_ROOT, kOptionsKey, &key) != ERROR_SUCCESS) return false;
  ReadSettings(key);
  RegCloseKey(key);
  return true;
}

bool SaveAllSettings() {
  HKEY key = nullptr;
  if (RegCreateKey(HKEY_CLASSES_ROOT, kOptionsKey, &key) != ERROR_SUCCESS) return false;
  WriteSettings(key);
  RegCloseKey(key);
  // Success means that the store was flushed as well, not just that the values were set.
  return RegFlushStore() != FALSE;
}

// Slot 9 gives '9', slot 10 'a' and slot 12 'c'. The slot must lie between 0 and 35 for a digit or
// letter to result.
char SlotCharacter(int slot) { return slot < 10 ? char('0' + slot) : char('a' + slot - 10); }

std::string SavedGameExtension(int slot) { return std::string(".sv") + SlotCharacter(slot); }

// The reverse of SavedGameExtension, in either letter case: ".SVC" gives slot 12. Anything else
// gives -1, so the result is always a slot that has a battleset code.
int SlotOfExtension(const char* extension) {
  if (!extension || std::strlen(extension) != 4 || extension[0] != '.') return -1;
  if (std::tolower(static_cast<unsigned char>(extension[1])) != 's' ||
      std::tolower(static_cast<unsigned char>(extension[2])) != 'v')
    return -1;
  int c = std::tolower(static_cast<unsigned char>(extension[3]));
  int slot = -1;
  if (c >= '0' && c <= '9') slot = c - '0';
  else if (c >= 'a' && c <= 'z') slot = c - 'a' + 10;
  // The range test must come before the table is indexed, since a letter can stand for a slot as
  // high as 35.
  if (slot < 0 || slot >= kRegisteredSlots || !aszBattlesets[slot][0]) return -1;
  return slot;
}

// Makes two linked entries: the extension names the class, and the class holds the description and
// the command that opens a file. If the first key cannot be made, the class is not written either.
void RegisterFileType(const char* extension, const char* className, const char* command,
                      const char* description) {
  HKEY ext = nullptr;
  if (RegCreateKey(HKEY_CLASSES_ROOT, extension, &ext) != ERROR_SUCCESS) return;
  SetRegSz(ext, "", className);
  RegCloseKey(ext);
  HKEY cls = nullptr;
  if (RegCreateKey(HKEY_CLASSES_ROOT, className, &cls) != ERROR_SUCCESS) return;
  SetRegSz(cls, "", description);
  SetRegSz(cls, "shell\\open\\command", command);
  RegCloseKey(cls);
}

void RegisterGameFileClasses() {
  char program[MAX_PATH * 4] = {};
  GetModuleFileName(nullptr, program, sizeof program);
  // The quotes keep a program path with spaces together as one word; Windows puts the opened
  // file's name in place of %1.
  std::string command = std::string("\"") + program + "\" %1";
  // kRegisteredSlots must not exceed the 23 entries of aszBattlesets. Slot 1 registers ".sv1" with
  // the class "SeavaneGame.TALV".
  for (int slot = 0; slot < kRegisteredSlots; ++slot) {
    if (!aszBattlesets[slot][0]) continue;
    std::string className = std::string("SeavaneGame.") + aszBattlesets[slot];
    std::string description = std::string("Seavane Game - ") + aszBattlesets[slot];
    RegisterFileType(SavedGameExtension(slot).c_str(), className.c_str(), command.c_str(),
                     description.c_str());
  }
}
