// Saved games: the whole game written to a file and read back exactly as it stood.
//
// The file is a version word, an image of the saved globals, then blocks, each a u32 holding
// the absolute offset just past the block and its contents: block 1 (the database lists and the
// groups), unit blocks of 24 and then 25 units, the path block and the event block with five
// further lists. Pointers are stored as identities: a group by its id letters, a unit by its
// group's letters and its number, list members by their positions.
//
// The writer writes version kSaveVersion; the reader also reads four earlier versions. A file is
// read and checked whole before the running game is touched, so a damaged file fails and the
// game goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kSaveVersion = 0xFA076201;      // launch references stored as position + 1
constexpr uint32_t kSaveVersionF9 = 0xF9076201;    // launch references as positions, 0 none
constexpr uint32_t kSaveVersion08 = 0x08076201;    // earlier group and unit layouts
constexpr uint32_t kSaveVersionF8 = 0xF8076201;    // packed 213-byte globals image
constexpr uint32_t kSaveVersion13 = 0x13292A14;    // 230-byte globals image
constexpr size_t kSlotGlobalsSize = 299;
constexpr size_t kPackedGlobalsSize = 213;
constexpr size_t kOldGlobalsSize = 230;
constexpr int kUnitsInFirstBlock = 24;
constexpr int kUnitsPerBlock = 25;

// The view globals the shell keeps (map clicks, map extent, window views), carried by the file
// beside the core's own.
struct SavedView {
  int16_t WhichWindowLast = 0;
  int32_t LastGroupX = 0, LastGroupY = 0, LastUnitX = 0, LastUnitY = 0;
  int32_t NewGroupX = 0, NewGroupY = 0, NewUnitX = 0, NewUnitY = 0;
  int32_t MaxX2 = 0, MaxY2 = 0;
  int32_t DialMouseLon = 0, DialMouseLat = 0;
  int16_t op_map_midx = 0, op_map_midy = 0, op_map_maxx = 0, op_map_maxy = 0;
  int32_t tac_map_midx = 0, tac_map_midy = 0, tac_map_maxx = 0, tac_map_maxy = 0;
};

// Writes the game to path; false when the file could not be written whole. The file is written
// beside the old one under a temporary name and put in its place only once complete, so a
// failed save leaves the previous file as it was.
bool SaveGame(const char* path);
// Replaces the current game by the one saved in path. False when the file cannot be read, its
// version is unknown (after the "INVALID SAVED GAME" box) or it is damaged; the running game is
// then untouched.
bool RestoreGame(const char* path);

// The file's bytes for the current game (what SaveGame writes).
bool EncodeSavedGame(std::vector<uint8_t>* out);
// Why the last restore failed ("" after a success): for logs and tests.
extern const char* SavedGameError;

// Tests: a save fails once it has written this many bytes (-1: never).
void SetSaveWriteFailureAt(int64_t byte);
