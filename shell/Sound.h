// Sound effects and music: wave effects of the art library played from memory, MIDI songs of
// the art library written to a temporary file and played by the MCI sequencer.
// myPlaySound, PlayContinuousSound, myStopSound, LoadAndPlay and StopSong are declared in
// sim/Seam.h: the simulation calls them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinTypes.h"
#include "sim/Seam.h"

inline constexpr int kEffectSlots = 20;  // effects 0..19: "WAVE" 200..219
extern HGLOBAL hmemWave[kEffectSlots];   // loaded resource of each effect, null until first played
extern const void* pmemWave[kEffectSlots];
extern std::string szMidiName;           // temporary file of the current song, empty for none
extern HMODULE hinstSound;               // library the effects and songs come from (the art library)
extern HWND hwndSoundNotify;             // window that receives the MCI notifications

// Empties the cache and the song name (start-up).
void SoundInit();
// StopSong, then frees the cached effects (shut-down).
void SoundTerminate();
// Song resource id of a song number for the current battleset (0: no song). Songs 51 to 66
// index the battleset's row of the song table; 67 is always 304.
int16_t MapMidiId(int16_t song);
int16_t MapMidiIdFor(int battleSetNumber, int16_t song);
// Sends one MCI command string; 1 when it succeeded. The reply is discarded.
int16_t MciCommand(const std::string& command);
// The program never waits for a sound to end.
void WaitForSoundEnd();
// The Sound Options dialog (template 124): OK stores the three switches, Cancel changes nothing.
void HandleDialog08();
