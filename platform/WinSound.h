// Sound: one wave effect at a time from memory or a file (once or looped), MIDI songs through
// the MCI command strings ("open <file> type sequencer alias f", "play f", "stop f",
// "close f"), and MessageBeep. Everything is mixed into one 44.1 kHz stereo stream played
// through the default audio device; without a device the calls succeed and stay silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_FILENAME = 0x00020000;

// sound: WAVE data (SND_MEMORY), a file name (otherwise), or NULL to stop the effect.
// The data is copied, so it may go away once the call returns. PCM 8 or 16 bits, mono or
// stereo. Bad data plays nothing and returns FALSE. SND_SYNC is played like SND_ASYNC.
BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags);

using MCIERROR = DWORD;
constexpr MCIERROR MCIERR_BASE = 256;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 19;
constexpr MCIERROR MCIERR_DUPLICATE_ALIAS = MCIERR_BASE + 33;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = MCIERR_BASE + 18;
constexpr MCIERROR MCIERR_INVALID_FILE = MCIERR_BASE + 40;

constexpr UINT MM_MCINOTIFY = 0x03B9;
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

// Interprets one MCI command string; 0 on success. The reply (status queries) is copied into
// returnString, cut to returnLength. With "notify" on "play", callback gets MM_MCINOTIFY
// (wParam MCI_NOTIFY_*, lParam the device id) when the song ends or is stopped.
MCIERROR mciSendString(LPCSTR command, LPSTR returnString, UINT returnLength, HWND callback);

// type: 0, 0xFFFFFFFF or an MB_ICON* value; all give the same short beep.
BOOL MessageBeep(UINT type);

// ---- output back ends ----
enum class SoundOutput {
  Device,     // the default audio device; silent (Null) when there is none
  Null,       // silence: nothing is rendered
  Recording,  // nothing plays by itself: SoundMix pulls the stream and SoundEvents logs
};
constexpr int kSoundRate = 44100;  // frames a second; two 16-bit channels a frame
void SetSoundOutput(SoundOutput output);
SoundOutput CurrentSoundOutput();  // Device means a device is really in use
// Renders the next frames of the mixed stream into out (2 * frames samples).
void SoundMix(std::int16_t* out, std::size_t frames);
// Recording back end: what the player did, one line each ("wave 1000 frames", "loop",
// "stop", "mci open <path> type sequencer alias f", "song play f", "beep 0", ...).
std::vector<std::string> SoundEvents();
void ClearSoundEvents();

// Where MM_MCINOTIFY goes (PostMessage unless replaced, e.g. by a test). Runs on the main thread.
using SoundPostFn = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
void SetSoundNotifyPoster(SoundPostFn post);

// Stops everything and closes the audio device (end of the program).
void SoundShutdown();
