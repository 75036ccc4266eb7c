// The player's options and last choices, kept in the settings store between runs. The shell
// reads them at start-up and writes them at a normal end; the core reads them where the game
// depends on them. Widths are those of the stored values.
#pragma once

#include <cstdint>

// Entries of GameOptions.
inline constexpr int kOptSide = 0;             // side played
inline constexpr int kOptNuclear = 1;          // nuclear release possible
inline constexpr int kOptSnorkel = 2;          // snorkelling submarines
inline constexpr int kOptWeather = 3;          // realistic weather
inline constexpr int kOptMaintenance = 4;      // maintenance failures
inline constexpr int kOptFullOrdnance = 5;     // full ordnance at start
inline constexpr int kOptAutoAirPatrols = 6;   // automatic formation air patrols

extern uint8_t GameOptions[8];
extern uint8_t FriendlySide;                   // the side the player commands
extern uint8_t EnemySide;                      // the other side
extern int16_t ScenarioNumber;                 // the scenario chosen, 0-based

extern uint8_t soundOn;
extern uint8_t songsOn;
extern uint8_t BeepOn;
extern uint8_t OurGraphicsMode;                // kept in the store only
extern uint8_t SoundDriverNum;                 // kept in the store only
extern uint8_t AnimationFlags[3];              // launch, area-defence and hit animations
extern uint8_t RangeCircles[24];               // ring x 2 + side
extern uint8_t KilledShipFlag;
extern uint8_t StaffFunctions[8];
extern uint8_t GameTimeFlag;                   // clock shows the date (1) or the time to go (0)
extern uint8_t GridFlag;
extern uint8_t font_flag;                      // icon style: 0 stylized, 1 VUD
extern int8_t LonIntvl;                        // grid spacing, degrees
extern int8_t LatIntvl;
extern int8_t ShowIdFlag;
extern int16_t LandColor;                      // 0 black, 1 grey, 2 light grey, 5 textured
extern int16_t WaterColor;                     // 0 light, 1 dark
extern int16_t AAW_SAM_Mod;
extern int16_t AAW_AAM_Range;
extern uint8_t ShowSonobuoys;
extern int16_t TrackFlag;
extern int16_t XOffset;                        // always -1
extern int16_t YOffset;
extern int16_t nLastScenario;                  // -1 none
extern int16_t nAutoSaveMinutes;               // 0 off
extern uint32_t rgbCustomColors[16];
extern uint32_t rgbRingColors[12];
extern uint8_t LostContact;
extern uint8_t StaffPulse;
extern uint8_t StaffFormation;

// Sets every option above to its built-in default.
void SetDefaultOptions();
