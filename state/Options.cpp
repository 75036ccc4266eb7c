/*
 * Holds the option variables and fills them with built-in defaults before main runs. A later call
 * to SetDefaultOptions overwrites whatever has been loaded or changed since.
 */
#include "state/Options.h"

#include <cstring>

uint8_t GameOptions[8];
uint8_t FriendlySide = 0;
uint8_t EnemySide = 1;
int16_t ScenarioNumber = 0;

uint8_t soundOn;
uint8_t songsOn;
uint8_t BeepOn;
uint8_t OurGraphicsMode;
uint8_t SoundDriverNum;
uint8_t AnimationFlags[3];
uint8_t RangeCircles[24];
uint8_t KilledShipFlag;
uint8_t StaffFunctions[8];
uint8_t GameTimeFlag;
uint8_t GridFlag;
uint8_t font_flag;
int8_t LonIntvl;
int8_t LatIntvl;
int8_t ShowIdFlag;
int16_t LandColor;
int16_t WaterColor;
int16_t AAW_SAM_Mod;
int16_t AAW_AAM_Range;
uint8_t ShowSonobuoys;
int16_t TrackFlag;
int16_t XOffset;
int16_t YOffset;
int16_t nLastScenario;
int16_t nAutoSaveMinutes;
uint32_t rgbCustomColors[16];
uint32_t rgbRingColors[12];
uint8_t LostContact;
uint8_t StaffPulse;
uint8_t StaffFormation;

namespace {
// The globals above have static storage and constant or zero initial values, so they exist before
// this constructor runs. Constructors of globals in other source files may run earlier and still
// see zeros.
struct DefaultsAtStart {
  DefaultsAtStart() { SetDefaultOptions(); }
} defaultsAtStart;
}  // namespace

void SetDefaultOptions() {
  // Entry kOptSide is 0, matching the FriendlySide set below.
  static const uint8_t kGameOptions[8] = {0, 1, 1, 1, 1, 1, 1, 1};
  static const uint8_t kStaff[8] = {0, 1, 1, 0, 1, 1, 1, 0};
  static const uint32_t kRings[12] = {0x80,   0xFF,     0xFF,     0xFFFF, 0xFFFFFF, 0xFFFF,
                                      0x8000, 0xFF0000, 0xFF0000, 0x8080, 0xFF00,   0xFF00};
  // The size comes from the destination, so each default table must be at least as long as its
  // array.
  std::memcpy(GameOptions, kGameOptions, sizeof GameOptions);
  FriendlySide = 0;
  EnemySide = 1;
  soundOn = 1;
  for (uint8_t& a : AnimationFlags) a = 1;
  // Rings 0, 1, 6 and 7 start switched on for both sides, which sets entries 0 to 3 and 12 to 15.
  for (int ring = 0; ring < 12; ++ring)
    for (int side = 0; side < 2; ++side)
      RangeCircles[ring * 2 + side] = (ring == 0 || ring == 1 || ring == 6 || ring == 7) ? 1 : 0;
  OurGraphicsMode = 0;
  songsOn = 1;
  SoundDriverNum = 0;
  BeepOn = 0;
  KilledShipFlag = 1;
  std::memcpy(StaffFunctions, kStaff, sizeof StaffFunctions);
  GameTimeFlag = 0;
  GridFlag = 0;
  font_flag = 0;
  LonIntvl = 1;
  LatIntvl = 1;
  ShowIdFlag = 0;
  LandColor = 5;
  WaterColor = 0;
  AAW_SAM_Mod = 0;
  AAW_AAM_Range = 3;
  ShowSonobuoys = 1;
  TrackFlag = 0;
  XOffset = -1;
  YOffset = -1;
  nLastScenario = -1;
  nAutoSaveMinutes = 0;
  std::memset(rgbCustomColors, 0, sizeof rgbCustomColors);
  std::memcpy(rgbRingColors, kRings, sizeof rgbRingColors);
  LostContact = 0;
  StaffPulse = 1;
  StaffFormation = 1;
}
