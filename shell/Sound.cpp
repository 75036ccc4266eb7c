/*
 * Plays sound effects from memory and songs as MIDI files, both taken from resources of one
 * library that is loaded at first need. An effect is cached in its slot and handed to PlaySound; a
 * song is written to a temporary file and played by MCI command strings under the alias f. The
 * switches soundOn and songsOn are tested when a sound starts, and a dialog sets them. SoundInit
 * has to run before the first sound, and SoundTerminate ends playback and releases the slots.
 */
#include "shell/Sound.h"

#include <cstdio>

#include "platform/Win.h"
#include "platform/WinFiles.h"
#include "platform/WinModule.h"
#include "platform/WinSound.h"
#include "state/Options.h"
#include "state/BattlesetParameters.h"
#include "shell/MainWindows.h"
#include "shell/GameSetup.h"
#include "shell/DialogHelpers.h"

HGLOBAL hmemWave[kEffectSlots];
const void* pmemWave[kEffectSlots];
// Path of the current song's temporary file. While it is not empty, StopSong has a file to delete
// and perhaps an open sequencer to close.
std::string szMidiName;
HMODULE hinstSound = nullptr;
HWND hwndSoundNotify = nullptr;

namespace {

// Song resource ids by battleset row and song number - 51.
constexpr int16_t kSongTable[5][16] = {
    {317, 316, 311, 0, 300, 0, 0, 0, 301, 302, 310, 0, 300, 0, 0, 0},
    {317, 316, 303, 314, 300, 0, 0, 0, 301, 302, 303, 314, 300, 0, 0, 0},
    {307, 308, 303, 317, 309, 315, 300, 0, 307, 308, 303, 301, 309, 315, 300, 0},
    {313, 312, 317, 316, 318, 300, 305, 306, 313, 312, 301, 302, 318, 300, 305, 306},
    {317, 0, 0, 0, 300, 0, 0, 0, 301, 0, 0, 0, 300, 0, 0, 0},
};
constexpr int16_t kOwnShipSunkSong = 67;

// A failed load leaves the handle null, so the next request tries again.
HMODULE SoundLibrary() {
  if (!hinstSound) hinstSound = LoadLibrary("SEAVANE32.DLL");
  return hinstSound;
}

// The effect's data, loaded into its slot the first time; null when the library lacks it.
const void* EffectData(int16_t n) {
  if (n < 0 || n >= kEffectSlots) return nullptr;
  if (!pmemWave[n]) {
    HMODULE lib = SoundLibrary();
    // Effect n is resource 200 + n of type "WAVE": effect 3 is resource 203.
    HRSRC res = lib ? FindResource(lib, MAKEINTRESOURCE(200 + n), "WAVE") : nullptr;
    if (!res) return nullptr;
    hmemWave[n] = LoadResource(lib, res);
    pmemWave[n] = hmemWave[n] ? LockResource(hmemWave[n]) : nullptr;
  }
  return pmemWave[n];
}

void PlayEffect(int16_t n, bool loop) {
  if (!soundOn) return;
  const void* data = EffectData(n);
  if (!data) return;
  // SND_ASYNC returns at once and goes on reading the data, which is why the slots keep it until
  // SoundTerminate. SND_NODEFAULT keeps the system's default sound from playing instead.
  DWORD flags = SND_MEMORY | SND_ASYNC | SND_NODEFAULT;
  if (loop) flags |= SND_LOOP;
  PlaySound(static_cast<LPCSTR>(data), nullptr, flags);
}

// Writes the bytes to a new temporary file with the prefix "mid"; its path, or "" when no file
// could be made. A file that cannot be opened stays unwritten.
std::string WriteTemporarySong(const void* bytes, DWORD size) {
  char folder[MAX_PATH] = "";
  const DWORD n = GetTempPath(sizeof folder, folder);
  // GetTempPath returns 0 on failure and the needed size when the buffer is too small, hence both
  // tests.
  if (n == 0 || n >= sizeof folder) return std::string();
  char path[MAX_PATH] = "";
  // With 0 as the number Windows picks a unique name and creates the file, so the path is
  // returned, for StopSong to delete, even if writing fails.
  if (GetTempFileName(folder, "mid", 0, path) == 0) return std::string();
  if (FILE* f = OpenFile(path, "wb")) {
    std::fwrite(bytes, 1, size, f);
    std::fclose(f);
  }
  return path;
}

}  // namespace

// Forgets the slots without releasing anything, so it belongs before the first effect is loaded.
void SoundInit() {
  for (int i = 0; i < kEffectSlots; ++i) {
    hmemWave[i] = nullptr;
    pmemWave[i] = nullptr;
  }
  szMidiName.clear();
}

void myPlaySound(int16_t n) { PlayEffect(n, false); }
void PlayContinuousSound(int16_t n) { PlayEffect(n, true); }
void myStopSound() { PlaySound(nullptr, nullptr, 0); }
void WaitForSoundEnd() {}

int16_t MapMidiIdFor(int battleSetNumber, int16_t song) {
  if (song == kOwnShipSunkSong) return 304;
  const int index = song - 51;
  if (index < 0 || index >= 16) return 0;
  // Battleset 3, song 55 gives row 2 and index 4, resource 309. Battleset numbers outside 1 to 5
  // use the last row, and a 0 in the table means no song.
  const int row = (battleSetNumber >= 1 && battleSetNumber <= 5) ? battleSetNumber - 1 : 4;
  return kSongTable[row][index];
}

int16_t MapMidiId(int16_t song) { return MapMidiIdFor(BattleSetNumber, song); }

int16_t MciCommand(const std::string& command) {
  char reply[65] = "";
  return mciSendString(command.c_str(), reply, 64, hwndSoundNotify) == 0 ? 1 : 0;
}

void LoadAndPlay(int16_t song) {
  if (!songsOn) return;
  // Stops the old song before the lookup, so a song number without a resource leaves silence. This
  // also cuts off a playing effect.
  StopSong();
  const int16_t id = MapMidiId(song);
  if (id == 0) return;
  HMODULE lib = SoundLibrary();
  HRSRC res = lib ? FindResource(lib, MAKEINTRESOURCE(id), "MIDI") : nullptr;
  if (!res) return;
  HGLOBAL mem = LoadResource(lib, res);
  const void* bytes = mem ? LockResource(mem) : nullptr;
  if (!bytes) return;
  szMidiName = WriteTemporarySong(bytes, SizeofResource(lib, res));
  // The path is quoted so that a temporary folder with spaces stays one word of the command;
  // a path that would end the quotes is not sent.
  if (szMidiName.empty() || szMidiName.find('"') != std::string::npos) return;
  MciCommand("open \"" + szMidiName + "\" type sequencer alias f");
  MciCommand("play f");
}

void StopSong() {
  if (!szMidiName.empty()) {
    // The sequencer holds the file open, so it has to be closed before the file can be deleted.
    // The result is ignored, as the open may have failed.
    MciCommand("close f");
    DeleteFile(szMidiName.c_str());
    szMidiName.clear();
  }
  myStopSound();
}

void SoundTerminate() {
  // Comes first so that PlaySound no longer reads an effect's memory when the slots are released.
  StopSong();
  for (int i = 0; i < kEffectSlots; ++i) {
    if (hmemWave[i]) FreeResource(hmemWave[i]);
    hmemWave[i] = nullptr;
    pmemWave[i] = nullptr;
  }
}

namespace {
INT_PTR Dialog08Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(dlg);
      CheckDlgButton(dlg, 1120, soundOn ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, 1121, songsOn ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, 1122, BeepOn ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // The switches change on OK alone. Clearing one stops nothing that is already playing;
          // it takes effect at the next start.
          soundOn = IsDlgButtonChecked(dlg, 1120) == BST_CHECKED;
          songsOn = IsDlgButtonChecked(dlg, 1121) == BST_CHECKED;
          BeepOn = IsDlgButtonChecked(dlg, 1122) == BST_CHECKED;
          EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}
}  // namespace

void HandleDialog08() { DialogBoxParam(hInst, MAKEINTRESOURCE(124), hwndFullScreen, Dialog08Dlg, 0); }
