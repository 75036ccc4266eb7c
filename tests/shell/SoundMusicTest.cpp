// Sound effects and songs from the art library through the recording sound back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/WinModule.h"
#include "platform/WinSound.h"
#include "shell/Sound.h"
#include "state/Options.h"
#include "state/BattlesetParameters.h"

namespace {

std::string ArtFile(const char* type, int id, const char* ext) {
  return std::string(SEAVANE_BINARY_DIR) + "/game/art/" + type + "/" + std::to_string(id) + "." + ext;
}

// Binary mode keeps line-end bytes unchanged on Windows. A file that cannot be opened reads as an
// empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetArtLibraryFolder((std::string(SEAVANE_BINARY_DIR) + "/game/art").c_str());
    SetSoundOutput(SoundOutput::Recording);
    // Starts each test without a sound library held from before, so that SoundInit sets it up
    // afresh with the folder and output chosen above.
    if (hinstSound) FreeLibrary(hinstSound);
    hinstSound = nullptr;
    SoundInit();
    soundOn = 1;
    songsOn = 1;
    BattleSetNumber = 2;
    // Drops whatever the setup logged, so that tests can compare the event list from its first
    // line.
    ClearSoundEvents();
  }
  void TearDown() override {
    // Shut down first, while the recording output and the art folder are still in place.
    SoundTerminate();
    SetArtLibraryFolder(nullptr);
    SetSoundOutput(SoundOutput::Null);
  }
  // The event line the back end logs for effect n played once.
  static std::string EffectLine(int16_t n) {
    // Takes the last event and then clears the list, so the caller's own checks start from an
    // empty one. An effect that plays nothing gives an empty string.
    myPlaySound(n);
    const std::vector<std::string> e = SoundEvents();
    ClearSoundEvents();
    return e.empty() ? std::string() : e.back();
  }
};

TEST_F(SoundTest, EffectsLoadOnceAndLoopWhenContinuous) {
  const std::string line = EffectLine(7);
  ASSERT_EQ(line.rfind("wave ", 0), 0u);
  const void* loaded = pmemWave[7];
  ASSERT_NE(loaded, nullptr);
  myPlaySound(7);
  EXPECT_EQ(pmemWave[7], loaded);  // the slot is kept, not loaded again
  PlayContinuousSound(7);
  myStopSound();
  // The line of the first play was already cleared by EffectLine, so this holds only the second
  // play, the loop and the stop.
  EXPECT_EQ(SoundEvents(), (std::vector<std::string>{line, line + " loop", "stop"}));
}

TEST_F(SoundTest, MissingOrOutOfRangeEffectsAndSoundOffPlayNothing) {
  myPlaySound(3);  // the art library has no WAVE 203
  EXPECT_EQ(pmemWave[3], nullptr);
  myPlaySound(-1);
  myPlaySound(20);
  PlayContinuousSound(400);
  // With sound off an effect is not even loaded: slot 19 is a valid one and still stays empty.
  soundOn = 0;
  PlayContinuousSound(19);
  myPlaySound(1);
  EXPECT_EQ(pmemWave[19], nullptr);
  EXPECT_TRUE(SoundEvents().empty());
  myStopSound();  // harmless with nothing playing
}

// The slots loaded since the cache was emptied: the effects that were asked for.
std::vector<int> LoadedSlots() {
  // The result is in slot order, not in the order of playing, so playing 4 and then 1 gives {1,
  // 4}.
  std::vector<int> out;
  for (int i = 0; i < kEffectSlots; ++i)
    if (pmemWave[i]) out.push_back(i);
  return out;
}

TEST_F(SoundTest, LaunchAndHitPlayTheirEffectsOnce) {
  // A launch (4) and a hit (1) play once.
  myPlaySound(4);
  myPlaySound(1);
  EXPECT_EQ(LoadedSlots(), (std::vector<int>{1, 4}));
  std::vector<std::string> e = SoundEvents();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].find("loop"), std::string::npos);
  EXPECT_EQ(e[1].find("loop"), std::string::npos);
}

TEST_F(SoundTest, SongTable) {
  struct Case {
    int battleset;
    int16_t song;
    int16_t id;
  };
  const Case cases[] = {
      {1, 67, 304}, {2, 67, 304}, {9, 67, 304}, {0, 67, 304}, {1, 54, 0},   {1, 51, 317},
      {9, 51, 317}, {9, 52, 0},   {4, 66, 306}, {3, 56, 315}, {2, 59, 301}, {5, 55, 300},
      {0, 51, 317}, {0, 52, 0},   {255, 59, 301}, {2, 50, 0}, {2, 68, 0},   {2, -1, 0},
  };
  // An id of 0 means no song. That is the answer for 50, 68 and -1, and also for some numbers in
  // between, such as 54 in battle set 1 and 52 in set 9.
  for (const Case& c : cases) EXPECT_EQ(MapMidiIdFor(c.battleset, c.song), c.id) << c.battleset << " " << c.song;
  // MapMidiId takes the battle set from this global instead of a parameter.
  BattleSetNumber = 1;
  EXPECT_EQ(MapMidiId(54), 0);
  EXPECT_EQ(MapMidiId(53), 311);
}

TEST_F(SoundTest, SongsGoThroughATemporaryFileAndTheMciStrings) {
  LoadAndPlay(67);
  // The name is copied because the next LoadAndPlay replaces szMidiName, and the old path is
  // needed to see that its file is gone.
  const std::string first = szMidiName;
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(std::filesystem::path(first).filename().string().rfind("mid", 0), 0u);
  EXPECT_EQ(ReadFile(first), ReadFile(ArtFile("MIDI", 304, "mid")));
  std::vector<std::string> e = SoundEvents();
  ASSERT_GE(e.size(), 2u);
  EXPECT_EQ(e[0], "mci open \"" + first + "\" type sequencer alias f");
  EXPECT_EQ(e[1], "mci play f");
  // Cleared so that the first event of the next song can be checked: the close must come before
  // anything else.
  ClearSoundEvents();

  // The next song closes the first and deletes its file.
  LoadAndPlay(51);
  EXPECT_FALSE(std::filesystem::exists(first));
  e = SoundEvents();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e[0], "mci close f");
  EXPECT_EQ(ReadFile(szMidiName), ReadFile(ArtFile("MIDI", 317, "mid")));

  const std::string second = szMidiName;
  StopSong();
  EXPECT_TRUE(szMidiName.empty());
  EXPECT_FALSE(std::filesystem::exists(second));
}

TEST_F(SoundTest, SongsOffOrWithoutASongPlayNothing) {
  songsOn = 0;
  LoadAndPlay(67);
  EXPECT_TRUE(szMidiName.empty());
  songsOn = 1;
  BattleSetNumber = 1;
  LoadAndPlay(54);  // no song for that case
  EXPECT_TRUE(szMidiName.empty());
  // Only an open is ruled out; other events may be in the list.
  for (const std::string& e : SoundEvents()) EXPECT_EQ(e.rfind("mci open", 0), std::string::npos) << e;
}

TEST_F(SoundTest, TheEndStopsTheSongAndFreesTheEffects) {
  myPlaySound(15);
  LoadAndPlay(67);
  const std::string file = szMidiName;
  // TearDown calls SoundTerminate once more, so it has to bear being called twice in a row.
  SoundTerminate();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(pmemWave[15], nullptr);
  const std::vector<std::string> e = SoundEvents();
  ASSERT_GE(e.size(), 2u);
  // Closing the song is the last event but one; the event after it is left unchecked.
  EXPECT_EQ(e[e.size() - 2], "mci close f");
}

}  // namespace
