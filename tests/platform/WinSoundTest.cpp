/*
 * Checks the sound layer by building small waves and a MIDI song in memory and reading back the
 * samples it mixes. With the Recording output a test issues PlaySound or mciSendString, then calls
 * SoundMix itself through Pull, so song time advances by frames pulled and not by the clock.
 * SoundEvents gives a text log of the same calls. Each test picks the output before it plays
 * anything, because the output is state shared by the whole program. The two device tests end with
 * SoundShutdown and accept an output that has fallen back to silence.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/WinFiles.h"
#include "platform/WinModule.h"
#include "platform/WinSound.h"
#include "tests/platform/TestApp.h"
#include "tests/platform/TestFolder.h"

#include <QThread>

namespace {

void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
}
void Put16(std::string& s, std::uint16_t v) {
  s += char(v);
  s += char(v >> 8);
}

// An 8-bit mono wave at 44100 Hz holding the given sample values.
std::string Wave8(const std::vector<unsigned char>& samples) {
  std::string fmt, out = "RIFF";
  // The RIFF size counts what follows the size field: 4 bytes for WAVE, 8 + 16 for the fmt chunk,
  // 8 for the data header, then the samples. Three samples give 39.
  Put32(out, std::uint32_t(4 + 8 + 16 + 8 + samples.size()));
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, 44100);
  Put32(out, 44100);
  Put16(out, 1);
  Put16(out, 8);
  out += "data";
  Put32(out, std::uint32_t(samples.size()));
  out.append(samples.begin(), samples.end());
  return out;
}

// A format-0 MIDI file with two half-second notes.
std::string TwoNoteMidi() {
  std::string track;
  const unsigned char events[] = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0,   0x00, 0x90, 64,
                                  100,  0x60, 0x80, 64, 0,    0x00, 0xFF, 0x2F, 0x00};
  track.assign(reinterpret_cast<const char*>(events), sizeof events);
  std::string out = "MThd";
  // The explicit length keeps the zero bytes, which would otherwise end the literal at once. It
  // sets 96 ticks to a quarter note; at MIDI's default tempo of 120 beats a minute each 0x60 delta
  // above lasts half a second.
  out += std::string("\0\0\0\x06\0\0\0\x01\0\x60", 10);
  out += "MTrk";
  // MIDI lengths are big-endian. One low byte is enough for the 20 bytes of events, but a track
  // over 255 bytes would need the others too.
  out += std::string{0, 0, 0, char(track.size())};
  return out + track;
}

// The wave as a resource of the program, so the player knows where its data ends.
const char* AsResource(const std::string& bytes) {
  static int next = 1000;
  static std::vector<std::string> keep;
  // Room for 100 entries up front keeps the strings from moving, since a reallocation could leave
  // earlier resources pointing at freed bytes.
  keep.reserve(100);
  keep.push_back(bytes);
  const ProgramResource r{"WAVE", next, nullptr,
                          reinterpret_cast<const unsigned char*>(keep.back().data()), bytes.size()};
  RegisterProgramResources(&r, 1);
  // The number goes up only here, after both registration and lookup have used it, so each call
  // gets a resource of its own.
  HRSRC h = FindResource(nullptr, MAKEINTRESOURCE(next++), "WAVE");
  return static_cast<const char*>(LockResource(LoadResource(nullptr, h)));
}

std::vector<std::int16_t> Pull(std::size_t frames) {
  // Two values a frame, left and right, so frame i starts at index 2 * i.
  std::vector<std::int16_t> buf(frames * 2);
  SoundMix(buf.data(), frames);
  return buf;
}

int Peak(const std::vector<std::int16_t>& b) {
  int m = 0;
  for (std::int16_t v : b) m = std::max(m, std::abs(int(v)));
  return m;
}

TEST(Sound, WaveFromMemoryPlaysOnceLoopsAndIsReplaced) {
  SetSoundOutput(SoundOutput::Recording);
  std::string first = Wave8({128 + 64, 128 - 64, 128 + 32});
  ASSERT_TRUE(PlaySound(first.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT));
  first.assign(first.size(), 0);  // the data was copied
  auto b = Pull(5);
  // Samples are unsigned around 128: 192 becomes (192 - 128) * 256 = 16384 on both channels. Two
  // frames of zeros follow the three of the wave.
  EXPECT_EQ((std::vector<std::int16_t>{64 * 256, 64 * 256, -64 * 256, -64 * 256, 32 * 256, 32 * 256,
                                       0, 0, 0, 0}),
            b);

  const std::string loop = Wave8({128 + 10, 128 + 20});
  ASSERT_TRUE(PlaySound(loop.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP | SND_NODEFAULT));
  b = Pull(5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b[2 * i], (i % 2 ? 20 : 10) * 256) << i;
  // A second sound replaces the first at once.
  const std::string other = Wave8({128 + 100});
  ASSERT_TRUE(PlaySound(other.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT));
  b = Pull(2);
  EXPECT_EQ(b[0], 100 * 256);
  EXPECT_EQ(b[2], 0);
  ASSERT_TRUE(PlaySound(loop.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
  EXPECT_EQ(Peak(Pull(100)), 0);
  EXPECT_EQ(SoundEvents(), (std::vector<std::string>{"wave 3 frames", "wave 2 frames loop",
                                                     "wave 1 frames", "wave 2 frames loop", "stop"}));
}

TEST(Sound, MalformedWavesPlayNothing) {
  SetSoundOutput(SoundOutput::Recording);
  const std::string good = Wave8({200, 200});
  std::string stereo24 = good;
  // Offsets into the wave: 12 bytes of RIFF header, 8 of fmt header, then the format fields, with
  // the bit depth 14 bytes in, at 34. The format tag is at 20 and the data size at 40.
  stereo24[34] = 24;  // 24 bits
  std::string nonPcm = good;
  nonPcm[20] = 3;
  std::string noData = good.substr(0, 36);
  std::string hugeChunk = good;
  hugeChunk[16] = '\xff';  // fmt size far past the end
  hugeChunk[17] = '\xff';
  for (const std::string& w : {std::string("RIFX0000WAVE"), stereo24, nonPcm, noData, hugeChunk}) {
    EXPECT_FALSE(PlaySound(AsResource(w), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT));
    EXPECT_EQ(Peak(Pull(4)), 0);
  }
  // Without SND_NODEFAULT a failure beeps instead.
  EXPECT_FALSE(PlaySound(AsResource(nonPcm), nullptr, SND_MEMORY | SND_ASYNC));
  EXPECT_GT(Peak(Pull(2000)), 0);
  Pull(kSoundRate);  // let the beep end
  // A data chunk cut short plays what is there.
  std::string cut = good;
  cut[40] = 100;  // claims 100 samples, 2 present
  EXPECT_TRUE(PlaySound(AsResource(cut), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT));
  auto b = Pull(4);
  EXPECT_EQ(b[0], 72 * 256);
  EXPECT_EQ(b[2], 72 * 256);
  EXPECT_EQ(b[4], 0);
}

TEST(Sound, MciStringsDriveTheSongAndNotify) {
  TestFolder dir;
  const std::string song = dir.write("mid1234.tmp", TwoNoteMidi()).string();
  SetSoundOutput(SoundOutput::Recording);
  static std::vector<WPARAM> notes;
  notes.clear();
  // The lambda captures nothing, so the notices go to a static vector, cleared above in case the
  // test runs again.
  SetSoundNotifyPoster([](HWND, UINT msg, WPARAM w, LPARAM) {
    if (msg == MM_MCINOTIFY) notes.push_back(w);
    return TRUE;
  });
  // Any non-null value serves as the handle, as the poster above ignores it.
  HWND frame = reinterpret_cast<HWND>(&dir);
  char reply[64] = "x";
  EXPECT_EQ(mciSendString(("open " + song + " type sequencer alias f").c_str(), reply, 64, frame), 0u);
  EXPECT_STREQ(reply, "");
  EXPECT_EQ(mciSendString(("open " + song + " type sequencer alias F").c_str(), nullptr, 0, frame),
            MCIERR_DUPLICATE_ALIAS);
  EXPECT_EQ(mciSendString("play f notify", reply, 64, frame), 0u);
  EXPECT_EQ(mciSendString("status f mode", reply, 64, frame), 0u);
  EXPECT_STREQ(reply, "playing");
  EXPECT_NE(mciSendString("play g", reply, 64, frame), 0u);
  EXPECT_NE(mciSendString("frobnicate f", reply, 64, frame), 0u);
  EXPECT_NE(mciSendString("open /nonexistent/x.mid type sequencer alias h", reply, 64, frame), 0u);

  // Rendering the song gives sound; it ends after about a second and notifies.
  int peak = 0;
  // Twenty pulls of 4410 frames are two seconds at 44100 Hz, enough for the one-second song. The
  // next loop allows up to two more for the ending notice.
  for (int i = 0; i < 20; ++i) peak = std::max(peak, Peak(Pull(4410)));
  EXPECT_GT(peak, 100);
  for (int i = 0; i < 20 && notes.empty(); ++i) Pull(4410);
  EXPECT_EQ(notes, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
  EXPECT_EQ(mciSendString("status f mode", reply, 64, frame), 0u);
  EXPECT_STREQ(reply, "stopped");

  EXPECT_EQ(mciSendString("play f notify", nullptr, 0, frame), 0u);
  EXPECT_EQ(mciSendString("stop f", nullptr, 0, frame), 0u);
  EXPECT_EQ(notes.back(), MCI_NOTIFY_ABORTED);
  EXPECT_EQ(mciSendString("close f", nullptr, 0, frame), 0u);
  EXPECT_NE(mciSendString("play f", nullptr, 0, frame), 0u);
  SetSoundNotifyPoster(nullptr);

  const std::vector<std::string> ev = SoundEvents();
  std::vector<std::string> songEvents;
  for (const std::string& e : ev)
    if (e.rfind("song ", 0) == 0) songEvents.push_back(e);
  // The log holds both plays but one stop: a song that runs to its end records none.
  EXPECT_EQ(songEvents, (std::vector<std::string>{"song play f", "song play f", "song stop f",
                                                  "song close f"}));
  EXPECT_EQ(ev.front(), "mci open " + song + " type sequencer alias f");
}

TEST(Sound, WithoutAnAudioDeviceEverythingSucceedsSilently) {
  // No application object: no device can be opened, so the output falls back to silence.
  SetSoundOutput(SoundOutput::Device);
  EXPECT_EQ(CurrentSoundOutput(), SoundOutput::Null);
  TestFolder dir;
  const std::string song = dir.write("song.mid", TwoNoteMidi()).string();
  const std::string w = Wave8({1, 2, 3});
  EXPECT_TRUE(PlaySound(w.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP | SND_NODEFAULT));
  EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
  EXPECT_EQ(mciSendString(("open " + song + " type sequencer alias f").c_str(), nullptr, 0, nullptr), 0u);
  EXPECT_EQ(mciSendString("play f", nullptr, 0, nullptr), 0u);
  EXPECT_EQ(mciSendString("close f", nullptr, 0, nullptr), 0u);
  EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
  SoundShutdown();
}

}  // namespace

namespace {

TEST(Sound, WithTheApplicationTheDeviceOrSilenceIsUsed) {
  TestApp();
  SetSoundOutput(SoundOutput::Device);
  const SoundOutput out = CurrentSoundOutput();
  EXPECT_TRUE(out == SoundOutput::Device || out == SoundOutput::Null);
  // 128 is the zero level, so this 0.1-second loop is silent on a real device.
  std::string w = Wave8(std::vector<unsigned char>(4410, 128));
  EXPECT_TRUE(PlaySound(AsResource(w), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP | SND_NODEFAULT));
  QThread::msleep(30);
  QCoreApplication::processEvents();
  EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
  SoundShutdown();
}

}  // namespace
