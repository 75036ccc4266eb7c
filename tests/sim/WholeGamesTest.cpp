// Whole games played headless: every sample scenario from each side to its end at the largest
// time factor with a fixed seed, the staff questions answered as unattended mode answers them.
// After every update the game keeps its invariants and its clock advances by the factor; the
// game ends by its rules; two runs end in the same saved-game bytes; a save, restore and save
// in mid-game gives identical files and the restored game plays on to its end (the same end when
// the file left nothing out).
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sim/EventQueue.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "sim/StaffMessages.h"
#include "sim/Victory.h"
#include "state/Records.h"
#include "state/SavedGame.h"
#include "state/ScenarioLoad.h"
#include "tests/fakes/FakeSeam.h"
#include "tests/fakes/GameInvariants.h"
#include "tests/fakes/UnattendedTable.h"
#include "tests/fakes/VemoGame.h"

namespace {

constexpr int32_t kFactor = 1800;
constexpr uint32_t kSeed = 20261219;
constexpr int kScenarios = 3;
// A game's update that runs this long has an event phase that does not end.
constexpr int kStalledUpdateSeconds = 120;
// The longest a whole game may take, sanitizers on.
constexpr int kGameSeconds = 600;

// Ends the process when an update stalls: a phase that never returns cannot be failed from
// inside the test.
class Watchdog {
 public:
  Watchdog() : thread_([this] { Watch(); }) {}
  ~Watchdog() {
    done_ = true;
    thread_.join();
  }
  void Beat(int update) {
    update_ = update;
    beat_ = Now();
  }

 private:
  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void Watch() {
    while (!done_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (Now() - beat_ > kStalledUpdateSeconds) {
        std::fprintf(stderr, "watchdog: update %d has not ended in %d s\n", update_.load(),
                     kStalledUpdateSeconds);
        std::abort();
      }
    }
  }
  std::atomic<bool> done_{false};
  std::atomic<int> update_{0};
  std::atomic<int64_t> beat_{Now()};
  std::thread thread_;
};

std::vector<uint8_t> Dump() {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(EncodeSavedGame(&bytes));
  return bytes;
}

// Where two saved games first differ, for the failure message.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return "the same";
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
         ", first difference at byte " + std::to_string(i);
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Play {
  int scenario = 0;
  uint8_t side = 0;
  int saveAt = -1;           // update after which the game is saved, restored and saved again
  int spanUpdates = 1 << 20;  // updates at most (a fixed span of a game)
  void (*sabotage)(int update) = nullptr;  // breaks the game on purpose after an update
  // What the run saw.
  int updates = 0;
  std::string lastStaff;
  int32_t timeUpAt = INT32_MIN;  // GameTime at which GameTimeLeft reached 0
  // What a saved game does not carry, at the save: weapons in flight (their search patterns
  // start afresh) and the computer's air-strike orders (kept in memory only).
  int weaponsAtSave = 0;
  int strikeOrdersAtSave = 0;
  std::vector<uint8_t> final;
};

// Plays a game until it ends or its span is up; failures name the invariant and the update.
void PlayGame(Play& p, const std::string& savePath) {
  vemo_game::LoadNewGame(p.scenario, p.side, kSeed);
  fake_seam::reset();
  fake_seam::PlayUnattended();
  if (p.saveAt == 0) p.saveAt = std::max(1, int(GameTimeLeft / kFactor / 2));
  Watchdog dog;
  const auto start = std::chrono::steady_clock::now();
  uint32_t tick = 1000;
  for (int update = 1; update <= p.spanUpdates && !StartOverAgain; ++update) {
    dog.Beat(update);
    // The game drops the factor to 1 at some reports; the harness asks for it again.
    NewTimeFactor = kFactor;
    const int32_t before = GameTime;
    fake_seam::calls.clear();
    SimulationUpdate(tick += 60);
    p.updates = update;
    for (const std::string& call : fake_seam::calls)
      if (call.rfind("Staff ", 0) == 0) p.lastStaff = call;
    if (p.sabotage) p.sabotage(update);
    const int64_t advanced = int64_t{GameTime} - before;
    const bool whole = StartOverAgain ? advanced > 0 && advanced <= kFactor && advanced % 30 == 0
                                      : advanced == kFactor;
    ASSERT_TRUE(whole) << "invariant clock advanced by the factor broken after update " << update
                       << ": " << advanced << " s";
    if (GameTimeLeft <= 0 && p.timeUpAt == INT32_MIN) p.timeUpAt = GameTime + GameTimeLeft;
    std::string broken = game_invariants::Check();
    if (broken.empty()) {
      re_sort_unit_list();
      re_sort_group_list();
      broken = game_invariants::ListsSorted();
    }
    ASSERT_EQ(broken, "") << "invariant " << broken << " broken after update " << update;
    if (update == p.saveAt) {
      SCOPED_TRACE("save and restore after update " + std::to_string(update));
      for (const Unit* u = Bhead.FirstUnit; u; u = u->Next)
        if (u->Missile) ++p.weaponsAtSave;
      for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
        uint8_t kind = 0;
        if (SeavaneEventType(e) == kEvAI && data_u8(SeavaneEventData(e), 4, &kind) && kind == 2)
          ++p.strikeOrdersAtSave;
      }
      const std::vector<uint8_t> saved = Dump();
      ASSERT_TRUE(SaveGame(savePath.c_str()));
      ASSERT_EQ(FileBytes(savePath), saved);
      ASSERT_TRUE(RestoreGame(savePath.c_str())) << SavedGameError;
      ASSERT_EQ(game_invariants::Check(), "") << "after the restore";
      // A restored game runs at 1:1; the harness asks for its factor again, as before every
      // update, and the game then saves as it was saved.
      EXPECT_EQ(TimeFactor, 1);
      EXPECT_EQ(NewTimeFactor, 1);
      TimeFactor = NewTimeFactor = kFactor;
      const std::vector<uint8_t> again = Dump();
      ASSERT_TRUE(again == saved) << "the restored game saves differently: "
                                  << FirstDifference(saved, again);
    }
    ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(kGameSeconds))
        << "wall-clock limit passed at update " << update;
  }
  p.final = Dump();
}

class WholeGames : public testing::TestWithParam<std::tuple<int, int>> {
 protected:
  void SetUp() override {
    if (!battleset.Choose()) GTEST_SKIP() << "no compiled sample battleset at " << vemo_game::kVemo;
  }
  void TearDown() override {
    fake_seam::reset();
    battleset.Leave();
  }
  std::string SavePath() const {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name() + ".sav";
    for (char& c : name)
      if (c == '/') c = '-';
    return std::string(SEAVANE_TEST_OUTPUT) + "/" + name;
  }
  vemo_game::Battleset battleset;
};

TEST_P(WholeGames, PlaysToItsEndTheSameWayTwiceThroughASaveAndRestore) {
  Play through;
  through.scenario = std::get<0>(GetParam());
  through.side = uint8_t(std::get<1>(GetParam()));
  through.saveAt = 0;  // halfway through the time limit
  PlayGame(through, SavePath());
  if (HasFatalFailure()) return;

  // The game ended by its rules: the restart request, the end told in a staff message, and no
  // later than 120 game seconds after its time ran out.
  EXPECT_EQ(StartOverAgain, 128) << "still running after " << through.updates << " updates";
  EXPECT_TRUE(unattended_table::IsGameEndText(through.lastStaff)) << through.lastStaff;
  if (through.timeUpAt != INT32_MIN) {
    EXPECT_LE(GameTime - through.timeUpAt, 120) << through.lastStaff;
  }

  std::printf("scenario %d side %d: %d updates; at the save %d weapons in flight, %d strike "
              "orders; ends at %d: %s\n",
              through.scenario, int(through.side), through.updates, through.weaponsAtSave,
              through.strikeOrdersAtSave, GameTime, through.lastStaff.c_str());

  // Played again without the save, twice: the same game each time, and the same as the one
  // that went through the save and restore.
  Play plain = through;
  plain.saveAt = -1;
  PlayGame(plain, SavePath());
  if (HasFatalFailure()) return;
  Play again = plain;
  PlayGame(again, SavePath());
  if (HasFatalFailure()) return;
  EXPECT_TRUE(plain.final == again.final)
      << "two runs end in different games: " << FirstDifference(plain.final, again.final);
  // Only a game saved with nothing the file leaves out goes on exactly as if it had not been
  // saved.
  if (through.weaponsAtSave == 0 && through.strikeOrdersAtSave == 0) {
    EXPECT_EQ(plain.updates, through.updates);
    EXPECT_TRUE(plain.final == through.final)
        << "the run through a save and restore ends in a different game: "
        << FirstDifference(plain.final, through.final);
  }
}

std::string CaseName(const testing::TestParamInfo<std::tuple<int, int>>& info) {
  return "Scenario" + std::to_string(std::get<0>(info.param)) + "Side" +
         std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Vemo, WholeGames,
                         testing::Combine(testing::Range(0, kScenarios), testing::Values(0, 1)),
                         CaseName);

// The harness's own failure: a game broken on purpose fails with the invariant and the update.
class WholeGameHarness : public WholeGames {};

TEST_F(WholeGameHarness, ABrokenInvariantFailsNamingItAndTheUpdate) {
  struct Case {
    void (*sabotage)(int update);
    const char* message;
  };
  const Case cases[] = {
      {[](int update) {
         if (update == 3 && Bhead.FirstGroup && Bhead.FirstGroup->Next)
           std::memcpy(Bhead.FirstGroup->Next->Id, Bhead.FirstGroup->Id, 2);
       },
       "invariant ids unique: group"},
      {[](int update) {
         if (update == 2 && Bhead.FirstUnit) Bhead.FirstUnit->Damage = -1;
       },
       "invariant damage within capacity"},
      {[](int update) {
         if (update == 4 && Bhead.FirstGroup) ++Bhead.FirstGroup->UnitCount;
       },
       "invariant unit counts agree"},
  };
  const char* updates[] = {"broken after update 3", "broken after update 2", "broken after update 4"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].message);
    testing::TestPartResultArray failures;
    {
      testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      Play p;
      p.scenario = 0;
      p.spanUpdates = 6;
      p.sabotage = cases[i].sabotage;
      PlayGame(p, SavePath());
    }
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find(cases[i].message), std::string::npos) << message;
    EXPECT_NE(message.find(updates[i]), std::string::npos) << message;
  }
}

// The fake answers each staff question as unattended mode does, mode by mode; where the
// unattended dialog waits, with the run's written answer.
TEST(UnattendedAnswers, EveryModeGetsTheButtonOfTheTable) {
  fake_seam::reset();
  fake_seam::PlayUnattended();
  for (const unattended_table::Case& c : unattended_table::kCases) {
    SCOPED_TRACE(c.button);
    fDefaultClose = c.defaultClose ? 1 : 0;
    EXPECT_EQ(Staff(0, c.mode, 0, "question", nullptr), c.answer) << "mode " << c.mode;
  }
  fDefaultClose = 0;
  EXPECT_EQ(fake_seam::intercept_answer, 0);
  EXPECT_EQ(fake_seam::message_answer, 1);
  EXPECT_TRUE(fake_seam::allocation_executes);
  fake_seam::reset();
  EXPECT_FALSE(fake_seam::unattended);
}

}  // namespace
