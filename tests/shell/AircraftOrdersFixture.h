// Test support for the aircraft order dialogs: a tiny battleset data file holding the disk
// tables a test writes (weapons, aircraft types, loadouts, multi-weapon mounts), resident
// records beside it, and small games of carriers and batches.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dialogs/LoadoutReport.h"
#include "platform/WinDialog.h"
#include "platform/WinModule.h"
#include "resources/MenuTables.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/Settings.h"
#include "sim/EventHandlers.h"
#include "sim/PathEditorState.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/ResourceFile.h"
#include "state/UnitsFromDatabase.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"
#include "tests/state/ResTestFile.h"

namespace aircraft_orders {

// Builds a small battleset in memory and on disk for the order dialog tests. The weapon, Multi and
// Plane helpers fill raw disk records through Disk and give back ids; Plane and Loadout also add
// resident records, and Loadout joins the two sides by turning weapon disk ids into resident ids
// and entering itself in its aircraft type. Save then writes the gathered tables as one file, so
// it has to run after the last record is filled and before the code under test reads the file.
// Carrier, Ship and Batch build the game records that use those ids.
constexpr uint16_t DiskId(int kind, int index) { return uint16_t(kind << 12 | 0x800 | index); }

class AircraftOrdersWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    hInst = GetModuleHandle(nullptr);
    RegisterProgramResourceTables();
    FriendlySide = 0;
    EnemySide = 1;
    BlueNukeFlag = RedNukeFlag = 0;
    GameTime = 100000;
    InPathEditor = 0;
    CurrentLegPtr = nullptr;
    std::memset(StaffFunctions, 0, sizeof StaffFunctions);
    const char* roles[] = {"Air Superior", "Intercept", "Tanker", "Recon", "Nuclear", "Strike", "Rockets", "ARM"};
    // The position in the list is the index: text 2 is "Tanker" here and "Ready" in the status
    // list below.
    for (int i = 0; i < 8; ++i) std::snprintf(LoadoutString[i], sizeof LoadoutString[i], "%s", roles[i]);
    const char* status[] = {"Readying", "", "Ready", "", "Damaged", "Launching", "Landing", ""};
    for (int i = 0; i < 8; ++i) std::snprintf(ACStatusString[i], sizeof ACStatusString[i], "%s", status[i]);
    std::snprintf(ACShortType[1], sizeof ACShortType[1], "Ftr");
    std::snprintf(ACShortType[3], sizeof ACShortType[3], "Helo");
    // Save writes TINY.res into this directory, so the path and the name set below have to stay in
    // step with the literal there.
    seavane_path = std::getenv("HOME") ? std::getenv("HOME") : "/tmp";
    std::snprintf(BattleSetResFileName, sizeof BattleSetResFileName, "TINY");
  }
  void TearDown() override {
    SetDialogInitHook(nullptr);
    ReleaseReportDiskTables();
    SetResidentDiskAnnex(-1);
    CloseResFile();
    test_records::ClearGame();
    hwndModeless = nullptr;
  }

  // A zeroed disk record of kind at index, its table grown as needed.
  uint8_t* Disk(int kind, int index) {
    // Growth can move the whole table, so a pointer got earlier for the same kind is no longer
    // valid after a call with a higher index. Clearing saved makes the next Save write again; a
    // change made through a pointer kept from before a Save does not, so call Disk anew for it.
    std::vector<uint8_t>& t = tables[kind];
    const size_t need = size_t(index + 1) * kAnnexDiskSize[kind];
    if (t.size() < need) t.resize(need, 0);
    saved = false;
    return t.data() + size_t(index) * kAnnexDiskSize[kind];
  }
  // Copies no terminator: the zeros of a fresh record end the name. "Hawk" at 92 fills bytes 92 to
  // 95.
  static void Name(uint8_t* rec, int off, const char* name) { std::memcpy(rec + off, name, std::strlen(name)); }

  // Weapon disk records by kind, named.
  uint16_t Gun(int index, const char* name, int surfRange, int airRange, int damage, int surfHit, int airHit) {
    // Ranges are words, while damage and hit values are cut to one byte, so they have to stay
    // within 0 to 255.
    uint8_t* r = Disk(kGunAnnex, index);
    annex_put16(r, 0, uint16_t(surfRange));
    annex_put16(r, 2, uint16_t(airRange));
    r[4] = uint8_t(damage);
    r[5] = uint8_t(surfHit);
    r[7] = uint8_t(airHit);
    Name(r, 11, name);
    return DiskId(kGunAnnex, index);
  }
  uint16_t Missile(int index, const char* name, uint16_t damage, int surfRange, int airRange, int flags, int shipHit,
                   int airHit) {
    uint8_t* r = Disk(kMissileAnnex, index);
    annex_put16(r, 0, damage);
    annex_put16(r, 2, uint16_t(surfRange));
    annex_put16(r, 4, uint16_t(airRange));
    r[10] = uint8_t(flags);
    r[11] = uint8_t(shipHit);
    r[12] = uint8_t(airHit);
    Name(r, 19, name);
    return DiskId(kMissileAnnex, index);
  }
  uint16_t Torpedo(int index, const char* name, int subDamage, int shipDamage, int run1, int run2, int hit) {
    uint8_t* r = Disk(kTorpAnnex, index);
    annex_put16(r, 0, uint16_t(subDamage));
    annex_put16(r, 2, uint16_t(shipDamage));
    annex_put16(r, 4, uint16_t(run1));
    annex_put16(r, 6, uint16_t(run2));
    r[13] = uint8_t(hit);
    Name(r, 16, name);
    return DiskId(kTorpAnnex, index);
  }
  uint16_t Asw(int index, const char* name, uint16_t damageOrTorpedo, int range, int hit) {
    uint8_t* r = Disk(kAswAnnex, index);
    // The first word is stored whole, so a disk id returned by Torpedo fits as well as a damage
    // figure.
    annex_put16(r, 0, damageOrTorpedo);
    annex_put16(r, 2, uint16_t(range));
    r[8] = uint8_t(hit);
    Name(r, 10, name);
    return DiskId(kAswAnnex, index);
  }
  uint16_t AirToGround(int index, const char* name, char letter, int damage, int range, int hit) {
    uint8_t* r = Disk(kAtoGAnnex, index);
    annex_put16(r, 0, uint16_t(damage));
    annex_put16(r, 2, uint16_t(range));
    r[4] = uint8_t(hit);
    r[5] = uint8_t(letter);
    Name(r, 6, name);
    return DiskId(kAtoGAnnex, index);
  }
  // A multi-weapon mount disk record.
  uint16_t Multi(int index, std::vector<uint16_t> weapons, std::vector<int> counts) {
    uint8_t* r = Disk(kMultiAnnex, index);
    // Four weapon words come first, then four count bytes. With two weapons and counts {2} the
    // words are both ids and two kNoAnnex, and the bytes 2, 0, 0, 0. Entries past the fourth are
    // ignored. The weapons stay disk ids here, whereas Loadout stores resident ones.
    for (int i = 0; i < 4; ++i) {
      annex_put16(r, 2 * i, i < int(weapons.size()) ? weapons[size_t(i)] : kNoAnnex);
      r[8 + i] = uint8_t(i < int(counts.size()) ? counts[size_t(i)] : 0);
    }
    return DiskId(kMultiAnnex, index);
  }

  // A resident aircraft type with its disk record (name, the 21 loadout slots empty).
  struct PlaneSpec {
    const char* name = "Hawk";
    int range = 600;
    int speed = 450;
    uint16_t flags = 0x8000;
    int runway = 0;
    char letter = 'A';
    int shortType = 1;
  };
  uint16_t Plane(const PlaneSpec& s) {
    const uint16_t id = annexes.add(kPlaneAnnex);
    uint8_t* r = annexes.rec(id);
    // The disk record shares the index of the resident one, which lets Loadout find it again from
    // the resident id alone.
    annex_put16(r, 0, DiskId(kPlaneAnnex, annex_index(id)));
    for (int i = 0; i < 3; ++i) annex_put16(r, 2 + 2 * i, kNoAnnex);
    annex_put16(r, 8, uint16_t(s.range));
    annex_put16(r, 14, uint16_t(s.speed));
    annex_put16(r, 36, s.flags);
    r[43] = uint8_t(s.shortType);
    r[46] = uint8_t(s.runway);
    r[47] = uint8_t(s.letter);
    uint8_t* d = Disk(kPlaneAnnex, annex_index(id));
    // Disk hands out zeros, but an empty slot is marked with kNoAnnex, so the slots are filled
    // explicitly. Loadout later replaces the slot of its role.
    for (int i = 0; i < kPlaneLoadoutSlots; ++i) annex_put16(d, 6 + 2 * i, kNoAnnex);
    Name(d, 92, s.name);
    return id;
  }
  // A resident loadout of a role and range carrying up to four weapons (disk ids, listed as
  // resident weapons), entered in the type's slot of its role.
  uint16_t Loadout(uint16_t plane, int role, int range, std::vector<uint16_t> weapons = {},
                   std::vector<int> counts = {}) {
    const uint16_t id = annexes.add(kLoadoutAnnex);
    uint8_t* r = annexes.rec(id);
    for (int i = 0; i < 4; ++i) {
      // Resident may add weapon records here, so weapons new to the test have to come in rising
      // index order within their kind.
      annex_put16(r, 2 + 2 * i, i < int(weapons.size()) ? Resident(weapons[size_t(i)]) : kNoAnnex);
      r[13 + i] = uint8_t(i < int(counts.size()) ? counts[size_t(i)] : 0);
    }
    annex_put16(r, 10, uint16_t(range));
    r[12] = uint8_t(role);
    // The slot takes the loadout's id in disk form, the same layout as DiskId with kind 13. Role 2
    // with loadout index 5 puts 0xD805 at offset 10. A second loadout of the same role on this
    // type replaces the first in the slot.
    annex_put16(Disk(kPlaneAnnex, annex_index(plane)), 6 + 2 * role, uint16_t(0xD800 | annex_index(id)));
    return id;
  }
  // The resident id of a weapon disk id (listed once).
  uint16_t Resident(uint16_t disk) {
    auto it = residentOf.find(disk);
    if (it != residentOf.end()) return it->second;
    uint16_t id = kNoAnnex;
    // Resident records are listed in order of their disk ids' first use; the list holds the
    // disk id of each position.
    for (;;) {
      // Records are added until the new index reaches that of the disk id, so both sides share one
      // index. Asking first for index 2 of an empty kind, counted from 0, also adds 0 and 1 as
      // fillers. Those are not entered in residentOf, so a later request for 1 would get index 3
      // and fail the check below.
      id = annexes.add(annex_kind(disk));
      annex_put16(annexes.rec(id), 0, DiskId(annex_kind(id), annex_index(id)));
      if (annex_index(id) >= annex_index(disk)) break;
    }
    EXPECT_EQ(annex_index(id), annex_index(disk)) << "weapons are made resident in the order of their disk ids";
    residentOf[disk] = id;
    return id;
  }

  // Writes the tables as the battleset data file the shell opens (resources 5..20).
  void Save() {
    if (saved) return;
    std::vector<HandResource> res(21);
    for (int i = 0; i < 21; ++i) res[size_t(i)] = {0, 0, {}};
    // A kind's resource number is the kind plus kFirstAnnexResource and has to stay below 21. The
    // size field is 16 bits wide, so a table has to stay under 65536 bytes.
    for (const auto& [kind, bytes] : tables)
      res[size_t(kind + kFirstAnnexResource)] = {0, uint16_t(bytes.size()), bytes};
    const std::vector<uint8_t> file = BuildHandContainer(res);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // calls below.
    std::ofstream(seavane_path + "/TINY.res", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    ReleaseReportDiskTables();
    SetResidentDiskAnnex(-1);
    saved = true;
  }

  // A carrier of side 0 in a new group, and a batch aboard it.
  Unit* Carrier(const char* name = "Resolute", uint8_t number = 0, uint8_t side = 0) {
    // A new group is made on each call; to put a second ship in the same group, call Ship with
    // that group.
    Group* g = test_records::MakeGroup('C', 0x1000000, side);
    g->Lon = 0x100000;
    return Ship(g, name, number);
  }
  static Unit* Ship(Group* g, const char* name, uint8_t number, char type = 'C') {
    Unit* u = test_records::MakeUnit(g, type);
    std::snprintf(u->Name, sizeof u->Name, "%s", name);
    u->Number = number;
    return u;
  }
  // The record is filled before it is linked to the host. Status 8 is the bit the running-game
  // test looks for in a ready batch.
  PlaneRec* Batch(Unit* host, uint16_t plane, uint16_t loadout, int count, uint8_t status = 8,
                  const char* name = "VF-11") {
    PlaneRec* p = alloc_PlaneRec();
    p->Plane = plane;
    p->Loadout = loadout;
    p->Count = uint8_t(count);
    p->Status = status;
    std::snprintf(p->Name, sizeof p->Name, "%s", name);
    add_plane_to_unit(p, host);
    return p;
  }

  test_annexes::ResidentAnnexes annexes;
  // Disk tables by kind, each a flat run of records of the size kAnnexDiskSize gives.
  std::map<int, std::vector<uint8_t>> tables;
  // Disk id to resident id, for weapons asked for through Resident.
  std::map<uint16_t, uint16_t> residentOf;
  bool saved = false;
};

// The texts of a list view, row by row, cells joined by tabs.
inline std::vector<std::string> ListRows(HWND lv) {
  std::vector<std::string> out;
  int columns = 0;
  LVCOLUMN col;
  // The mask has to be set before the call, as it tells the control which fields of this otherwise
  // unset struct to fill. The columns are counted by asking until one is refused.
  col.mask = LVCF_WIDTH;
  while (ListView_GetColumn(lv, columns, &col)) ++columns;
  for (int r = 0; r < ListView_GetItemCount(lv); ++r) {
    std::string row;
    for (int c = 0; c < columns; ++c) {
      // Longer texts are cut to 79 characters; an empty cell still gets its tab, so columns keep
      // their place.
      char cell[80] = {};
      ListView_GetItemText(lv, r, c, cell, sizeof cell);
      if (c) row += '\t';
      row += cell;
    }
    out.push_back(row);
  }
  return out;
}

}  // namespace aircraft_orders
