// The weapon sheet's entries from a mount list (grouping, quantity texts, status and arcs, the
// bounds of names and entries), the arc sectors, and the sheet itself headless: the group
// button, and the sheet's own copy of a list whose owner has gone.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/WeaponDetail.h"
#include "platform/WinModule.h"
#include "resources/MenuTables.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/Records.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"

namespace {

// Drives the weapon sheet's list builder with mount records laid out byte by byte, then the sheet
// itself through window messages. Each test appends disk records with Mount, chains list nodes
// with List, and passes them to GetReportMountList through Build, which overwrites the fixture's
// entries and texts. The record bytes reach the builder through the AnnexDisk globals, not as
// arguments. The builder lets that table go when it finishes, so Install has to run again before
// every build, including one started by the sheet's button.
constexpr int kMountSize = 42;

struct MountSpec {
  uint32_t location;
  uint16_t arcs;
  uint8_t rounds, count, launchers, channels, kind;
  const char* name;
};

class WeaponDetail : public ::testing::Test {
 protected:
  void SetUp() override {
    // The quantity texts take their noun from these labels by launcher kind, so kind 1 reads
    // "Rail" and kind 2 "Barrel".
    for (int k = 0; k < 6; ++k) std::strcpy(CavityLabel[k], kLabels[k]);
  }
  void TearDown() override {
    if (HWND w = WeaponDetailWindow()) DestroyWindow(w);
    // The table points into this fixture's vector, so it must not outlive the test.
    AnnexDisk[kMountAnnex] = nullptr;
    AnnexDiskRecCount[kMountAnnex] = 0;
    ResidentDiskAnnex = -1;
  }
  // Adds a mount disk record; returns its disk id.
  uint16_t Mount(const MountSpec& m) {
    // The resize zeroes the bytes that no field sets. It may also move the buffer, so the record
    // pointer is taken only afterwards.
    const size_t at = disk.size();
    disk.resize(at + kMountSize, 0);
    uint8_t* r = disk.data() + at;
    // The location is stored low byte first: 0x80000000 becomes 00 00 00 80.
    for (int i = 0; i < 4; ++i) r[i] = uint8_t(m.location >> (8 * i));
    annex_put16(r, 6, m.arcs);
    r[8] = m.rounds;
    r[9] = m.count;
    r[10] = m.launchers;
    r[11] = m.channels;
    r[14] = m.kind;
    // The name has the last 26 bytes of the record. A shorter name is padded with zeros; one of 26
    // or more characters fills the field without a terminator.
    std::strncpy(reinterpret_cast<char*>(r + 16), m.name, kMountSize - 16);
    // The id holds the annex number from bit 12 up, the disk flag and the record index: a second
    // record starts at byte 42 and gets index 1. An index stays valid when the vector grows.
    return uint16_t(kMountAnnex << 12 | kAnnexDiskFlag | (at / kMountSize));
  }
  // The table as the loaded disk table (the list builder frees it when done).
  void Install() {
    // Call this after the last Mount, since a later one can reallocate the vector and leave this
    // pointer stale.
    AnnexDisk[kMountAnnex] = disk.data();
    AnnexDiskRecCount[kMountAnnex] = uint16_t(disk.size() / kMountSize);
    ResidentDiskAnnex = kMountAnnex;
  }
  // A mount list of records linked in order.
  MntRec* List(std::vector<MntRec>& v) {
    // The links point at the vector's own elements, so the vector must not grow while the chain is
    // in use.
    for (size_t i = 0; i < v.size(); ++i) v[i].Next = i + 1 < v.size() ? &v[i + 1] : nullptr;
    return v.empty() ? nullptr : v.data();
  }
  // Only the first load is filled, and Next is left for List to set.
  static MntRec Entry(uint16_t mount, uint16_t weapon, uint16_t load, uint8_t status = 0) {
    MntRec m;
    m.Mount = mount;
    m.Weapon = weapon;
    m.Loads[0] = load;
    m.Status = status;
    return m;
  }
  int Build(MntRec* list, int grouped, int status = 0) {
    Install();
    return GetReportMountList(list, entries, texts, grouped, status);
  }
  std::string Name(int i) const { return ReportMountName(texts, i); }
  std::string Quantity(int i) const { return ReportMountQuantity(texts, i); }

  static constexpr const char* kLabels[6] = {"Tube", "Rail", "Barrel", "Pad", "Cell", "Rotary Cannon"};
  std::vector<uint8_t> disk;
  ReportMount entries[kReportMountsMax];
  ReportMountTexts texts;
};

TEST_F(WeaponDetail, IdenticalLaunchersGroupIntoOneEntryUntilUngrouped) {
  const uint16_t a = Mount({0x80000000u, 0x003, 2, 1, 2, 1, 1, "Osprel Rail"});
  const uint16_t b = Mount({0x00000001u, 0xC00, 2, 1, 2, 1, 1, "Osprel Rail"});
  const uint16_t gun = Mount({0x40000000u, 0x0FF, 1, 1, 1, 0, 2, "127mm Mount"});
  // The gun stands between the two launchers, so grouping has to join mounts that are not
  // neighbours. The group takes the place of its first member.
  std::vector<MntRec> v = {Entry(a, 0x4801, 2), Entry(gun, 0x3801, 120), Entry(b, 0x4801, 2)};
  ASSERT_EQ(Build(List(v), 1), 2);
  EXPECT_EQ(Name(0), "2 * Osprel Rail");
  // The quantity describes one mount, so it stays at 2 Rails although the group has four.
  EXPECT_EQ(Quantity(0), "  2 Rails each");
  EXPECT_EQ(entries[0].Members, 2);
  // Locations and arcs are the bitwise union of the members: 0x003 and 0xC00 give 0xC03. Capacity,
  // channels and loads are added up: 1 + 1 channels, 2 + 2 rounds loaded.
  EXPECT_EQ(entries[0].Location, 0x80000001u);
  EXPECT_EQ(entries[0].Arcs, 0xC03);
  EXPECT_EQ(entries[0].Capacity, 4);
  EXPECT_EQ(entries[0].Channels, 2);
  EXPECT_EQ(entries[0].Loads[0], 4);
  EXPECT_EQ(Name(1), "127mm Mount");
  EXPECT_EQ(Quantity(1), "  1 Barrel");

  ASSERT_EQ(Build(List(v), 0), 3);
  EXPECT_EQ(Name(0), "Osprel Rail");
  EXPECT_EQ(Quantity(0), "  2 Rails each");
  EXPECT_EQ(Name(2), "Osprel Rail");
  EXPECT_EQ(entries[2].Members, 1);
}

TEST_F(WeaponDetail, QuantityTextsByLauncherKindCountAndStatus) {
  // The rows vary one thing at a time: plural, " each" for several rounds, kind 3 without " each",
  // and a shown status, which drops it. Kind 6 lies past the six labels and gives an empty text;
  // zero launchers keep the singular.
  struct Case {
    uint8_t rounds, launchers, kind;
    int status;
    const char* quantity;
  } cases[] = {
      {1, 1, 0, 0, "  1 Tube"},       {1, 4, 0, 0, "  4 Tubes"},       {3, 4, 0, 0, "  4 Tubes each"},
      {3, 2, 3, 0, "  2 Pads"},       {3, 2, 4, 1, "  2 Cells"},       {1, 2, 5, 0, "  2 Rotary Cannons"},
      {3, 2, 6, 0, ""},               {1, 0, 1, 0, "  0 Rail"},
  };
  for (const Case& c : cases) {
    disk.clear();
    const uint16_t m = Mount({0, 0, c.rounds, 1, c.launchers, 0, c.kind, "Launcher"});
    // A status is shown only for a unit's own mounts: resident ids.
    test_annexes::ResidentAnnexes db;
    const uint16_t resident = db.add(kMountAnnex);
    // The first word of a resident record is the id of its disk record, where the builder finds
    // the launcher data.
    annex_put16(db.rec(resident), 0, m);
    std::vector<MntRec> v = {Entry(c.status ? resident : m, 0x4801, 1)};
    ASSERT_EQ(Build(List(v), 1, c.status), 1);
    EXPECT_EQ(Quantity(0), c.quantity) << int(c.rounds) << " " << int(c.launchers) << " " << int(c.kind);
    EXPECT_EQ(entries[0].ShowStatus, c.status ? 1 : 0);
  }
}

TEST_F(WeaponDetail, ADamagedMountShowsNoArcsAloneAndTheWorkingArcsInItsGroup) {
  test_annexes::ResidentAnnexes db;
  const uint16_t d1 = Mount({0, 0x007, 4, 1, 1, 0, 1, "Tarn Canisters"});
  const uint16_t d2 = Mount({0, 0x0E0, 4, 1, 1, 0, 1, "Tarn Canisters"});
  uint16_t r[2];
  for (int i = 0; i < 2; ++i) {
    r[i] = db.add(kMountAnnex);
    annex_put16(db.rec(r[i]), 0, i ? d2 : d1);
  }
  // Status 2 marks the mount as damaged; with no working mount beside it the entry has no arcs
  // left.
  std::vector<MntRec> alone = {Entry(r[0], 0x4802, 4, 2)};
  ASSERT_EQ(Build(List(alone), 1, 1), 1);
  EXPECT_EQ(entries[0].Arcs, 0);
  EXPECT_EQ(entries[0].Status, 2);
  std::vector<MntRec> pair = {Entry(r[0], 0x4802, 4, 2), Entry(r[1], 0x4802, 4, 0)};
  ASSERT_EQ(Build(List(pair), 1, 1), 1);
  EXPECT_EQ(entries[0].Arcs, 0x0E0) << "the working mount's arcs only";
  EXPECT_EQ(entries[0].Status, 0);
  EXPECT_EQ(Quantity(0), "  1 Rail") << "no ' each' while the status is shown";
  ASSERT_EQ(Build(List(pair), 1, 0), 1);
  EXPECT_EQ(entries[0].ShowStatus, 0) << "without the status flag nothing is shown";
  // With status off the damage is ignored and both mounts count: 0x007 | 0x0E0 = 0x0E7.
  EXPECT_EQ(entries[0].Arcs, 0x0E7);
}

TEST_F(WeaponDetail, NamesAndEntriesStayWithinTheirBounds) {
  std::vector<MntRec> v;
  // This name has 29 characters, so it fills the record's 26 bytes with no terminating zero. The
  // "12 * " prefix lengthens it further.
  const uint16_t wide = Mount({0, 0, 1, 1, 1, 0, 0, "An Exceedingly Long Mount Nam"});
  for (int i = 0; i < 12; ++i) v.push_back(Entry(wide, 0x4803, 1));
  ASSERT_EQ(Build(List(v), 1), 1);
  EXPECT_EQ(Name(0).size(), size_t(kReportNameChars - 1));
  EXPECT_EQ(Name(0).rfind("12 * An Exceedingly", 0), 0u);
  v.clear();
  // A different weapon id for each mount keeps them from grouping, so the limit on entries is what
  // stops the count.
  for (int i = 0; i < 25; ++i) v.push_back(Entry(Mount({0, 0, 1, 1, 1, 0, 0, "Gun"}), uint16_t(0x3800 + i), 1));
  EXPECT_EQ(Build(List(v), 1), kReportMountsMax);
  EXPECT_EQ(AnnexDisk[kMountAnnex], nullptr) << "the mount table is let go";
}

TEST_F(WeaponDetail, ArcBitsBecomeOneSectorPerRun) {
  // Bit 0 covers 0 to 30 degrees and each higher bit the next 30, so 0x0F0 starts at 4 * 30 = 120
  // and sweeps 120. A run across north is split: 0x803 gives 0 to 60 and 330 to 360. Bits above 11
  // are ignored.
  struct Case {
    uint16_t arcs;
    std::vector<int> sectors;  // start, sweep pairs
  } cases[] = {{0x801 | 0x002, {0, 60, 330, 30}},
               {0x000, {}},
               {0xFFF, {0, 360}},
               {0x0F0, {120, 120}},
               {0x555, {0, 30, 60, 30, 120, 30, 180, 30, 240, 30, 300, 30}},
               {0xF000, {}}};
  for (const Case& c : cases) {
    // Twelve bits hold at most six separate runs, as 0x555 shows.
    int starts[6], sweeps[6];
    const int n = WeaponArcRuns(c.arcs, starts, sweeps);
    std::vector<int> got;
    for (int i = 0; i < n; ++i) got.insert(got.end(), {starts[i], sweeps[i]});
    EXPECT_EQ(got, c.sectors) << c.arcs;
  }
}

TEST_F(WeaponDetail, TheSheetGroupsFromItsOwnCopyAfterTheListIsGone) {
  hInst = GetModuleHandle(nullptr);
  RegisterProgramResourceTables();
  const uint16_t a = Mount({0x80000000u, 0x003, 2, 1, 2, 1, 1, "Osprel Rail"});
  const uint16_t gun = Mount({0x40000000u, 0x0FF, 1, 1, 1, 0, 2, "127mm Mount"});
  auto owned = std::make_unique<std::vector<MntRec>>(
      std::vector<MntRec>{Entry(gun, 0x3801, 120), Entry(a, 0x4801, 2), Entry(a, 0x4801, 2)});
  Install();
  HandleUnitWeaponReport(nullptr, List(*owned), "Resolute", 6, 0);
  owned.reset();  // the class browser freed its list
  HWND sheet = WeaponDetailWindow();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(hwndModeless, sheet);
  HWND list = GetDlgItem(sheet, 1039);
  HWND button = GetDlgItem(sheet, 1038);
  EXPECT_EQ(ListView_GetItemCount(list), 2);
  char text[32];
  GetWindowText(button, text, sizeof text);
  EXPECT_STREQ(text, "Un&group");
  EXPECT_TRUE(IsWindowEnabled(button));
  ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

  // Opening the sheet used up the table, and regrouping reads the mount records again.
  Install();
  SendMessage(sheet, WM_COMMAND, 1038, 0);
  EXPECT_EQ(ListView_GetItemCount(list), 3);
  GetWindowText(button, text, sizeof text);
  EXPECT_STREQ(text, "&Group");
  // Row 1 was the group and is now the first of its two members.
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 1) << "the same weapon stays selected";
  ListView_GetItemText(list, 1, 0, text, sizeof text);
  EXPECT_STREQ(text, "Osprel Rail");

  Install();
  SendMessage(sheet, WM_COMMAND, 1038, 0);
  EXPECT_EQ(ListView_GetItemCount(list), 2);
  ListView_GetItemText(list, ListView_GetNextItem(list, -1, LVNI_SELECTED), 0, text, sizeof text);
  EXPECT_STREQ(text, "2 * Osprel Rail");

  CloseWeaponDetail();
  EXPECT_EQ(WeaponDetailWindow(), nullptr);
  EXPECT_EQ(hwndModeless, nullptr);
}

}  // namespace
