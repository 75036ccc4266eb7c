// The annex database: scenario lists, resident records, disk tables and the two precomputations
// (mount fire zones, sonar figures) made while a scenario's database is loaded.
#include "state/BattlesetDatabase.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "combat/Acoustic.h"
#include "sim/Seam.h"
#include "state/ScenarioLoad.h"
#include "state/BattlesetParameters.h"
#include "state/Measures.h"

uint8_t* AnnexMem[kAnnexKinds];
uint16_t AnnexMemRecCount[kAnnexKinds];
uint16_t* annex_disk_id_list[kAnnexKinds];
uint8_t* AnnexDisk[kAnnexKinds];
uint16_t AnnexDiskRecCount[kAnnexKinds];
// Kind whose disk table SetResidentDiskAnnex keeps in memory, -1 for none.
int ResidentDiskAnnex = -1;
uint8_t* AnnexTemp[4];
uint8_t *AnnexA1, *AnnexA2, *AnnexB1, *AnnexC1, *AnnexD1, *AnnexE1, *AnnexF1, *AnnexG1, *AnnexG2,
    *AnnexI1, *AnnexJ1, *AnnexM1, *AnnexP1, *AnnexY1, *AnnexZ1, *AnnexZ2;
char szAnnexError[160];
// Filled by build_annex_support_arrays when it is asked for the disk sizes; load_annexes does that
// before its first call through the table.
AnnexLoader load_annex_record[kAnnexKinds];

// Bytes per record, by kind. Record addresses are index times these sizes, so a loader must stay
// within them.
const int kAnnexResidentSize[kAnnexKinds] = {38, 38, 48, 14, 22, 12, 18, 8,
                                             6,  8,  8,  13, 6,  18, 14, 14};
const int kAnnexDiskSize[kAnnexKinds] = {106, 78, 112, 30, 40, 32, 34, 28,
                                         26,  6,  24, 26,  64, 18, 42, 12};
// 0 marks a kind without a temporary array, in step with temp_slot.
const int kAnnexTempSize[kAnnexKinds] = {66, 40, 62, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0, 0, 0};

// The row comes from a ship or submarine record, the column becomes the bit number of the zone. A
// mask of 0 matches nothing.
const uint32_t FIRE_POS_BITS[4][8] = {
    {0x7, 0x18, 0xE0, 0xF00, 0x7000, 0x20000, 0xD8000, 0x3FF00000},
    {0x3, 0x4, 0x40, 0x8, 0x10, 0x0, 0x80, 0x20},
    {0x3, 0x3C, 0x1803C0, 0xC00, 0x10000, 0x43000, 0x20000, 0xC000},
    {0x0, 0xF, 0x60A00, 0x3000, 0x80400, 0x108000, 0x10410, 0x1E0},
};

namespace {

// Storage behind the pointer tables above; the pointers are null whenever a block is empty.
std::vector<uint8_t> g_mem[kAnnexKinds];
std::vector<uint16_t> g_list[kAnnexKinds];
std::vector<uint8_t> g_disk[kAnnexKinds];
// Holds what is needed only while a scenario is set up; clean_up_temp_annexes drops it.
std::vector<uint8_t> g_temp[4];

// Slot of the temporary array of a kind: ships, submarines, aircraft, bases.
int temp_slot(int kind) {
  switch (kind) {
    case kShipAnnex: return 0;
    case kSubAnnex: return 1;
    case kPlaneAnnex: return 2;
    case kBaseAnnex: return 3;
    default: return -1;
  }
}

// In the order of the kind numbers, for the error texts.
const char* const kKindNames[kAnnexKinds] = {
    "ship class", "submarine class", "aircraft type", "gun", "missile", "ASW weapon", "torpedo",
    "air-to-ground weapon", "ECM set", "nuclear warhead", "radar", "sonar", "base", "loadout",
    "mount", "multi-weapon mount"};

// AnnexDiskRecCount keeps its old value; the null pointer is what tells readers that the table is
// gone.
void free_disk_table(int kind) {
  g_disk[kind].clear();
  g_disk[kind].shrink_to_fit();
  AnnexDisk[kind] = nullptr;
}

// Reads the whole disk table of kind into memory and counts its records.
bool read_disk_table(int kind) {
  std::vector<uint8_t>& t = g_disk[kind];
  if (!ReadWholeResource(kind + kFirstAnnexResource, t) || t.empty()) {
    free_disk_table(kind);
    AnnexDiskRecCount[kind] = 0;
    return false;
  }
  AnnexDisk[kind] = t.data();
  // Bytes left over at the end are ignored: a gun table of 95 bytes holds three records of 30.
  AnnexDiskRecCount[kind] = static_cast<uint16_t>(t.size() / kAnnexDiskSize[kind]);
  return true;
}

// These are plain copies of AnnexMem and must be set again whenever it changes. After
// read_annex_lists they stay null until load_annexes has finished.
void point_named_arrays() {
  uint8_t** named[kAnnexKinds] = {&AnnexA1, &AnnexA2, &AnnexB1, &AnnexC1, &AnnexD1, &AnnexE1,
                                  &AnnexF1, &AnnexG1, &AnnexG2, &AnnexI1, &AnnexJ1, &AnnexM1,
                                  &AnnexP1, &AnnexY1, &AnnexZ1, &AnnexZ2};
  for (int k = 0; k < kAnnexKinds; ++k) *named[k] = AnnexMem[k];
}

// The loaders' view of one record pair.
struct LoadCtx {
  uint8_t* res;
  uint8_t* disk;  // the loaded disk table (a battleset patch may change it)
  uint8_t* tmp;  // null when the temporary array does not exist
};

// Does no range check: load_annexes has compared the ids with the table before. It also stores the
// disk id in the first word of the resident record, where annex_id_to_disk_id finds it.
LoadCtx ctx_for(int kind, uint16_t diskId, int index) {
  LoadCtx c;
  c.res = AnnexMem[kind] + static_cast<size_t>(index) * kAnnexResidentSize[kind];
  c.disk = AnnexDisk[kind] + static_cast<size_t>(annex_index(diskId)) * kAnnexDiskSize[kind];
  c.tmp = annex_temp_record(kind, index);
  annex_put16(c.res, 0, diskId);
  return c;
}

// Copies n bytes; the last copied byte of a name is forced to NUL.
void copy_bytes(uint8_t* to, const uint8_t* from, int n) { std::memcpy(to, from, n); }
void copy_name(uint8_t* to, const uint8_t* from, int n) {
  std::memcpy(to, from, n);
  to[n - 1] = 0;
}
void copy_u16(uint8_t* to, int toOff, const uint8_t* from, int fromOff) {
  annex_put16(to, toOff, annex_u16(from, fromOff));
}
// n annex ids converted from disk ids.
void copy_ids(uint8_t* to, int toOff, const uint8_t* from, int fromOff, int n) {
  // An id the scenario does not list becomes kNoAnnex. The lists of every kind are read before the
  // first loader runs, so the order of the kinds does not matter here.
  for (int i = 0; i < n; ++i)
    annex_put16(to, toOff + 2 * i, disk_id_to_annex_id(annex_u16(from, fromOff + 2 * i)));
}
// A damage word: a number below 1001, otherwise a disk id converted.
void copy_damage_or_id(uint8_t* to, int toOff, const uint8_t* from, int fromOff) {
  // 1000 stays a plain damage number, while 1001 is looked up as an id. is_nuclear_damage later
  // tells the two apart.
  uint16_t v = annex_u16(from, fromOff);
  annex_put16(to, toOff, v < 1001 ? v : disk_id_to_annex_id(v));
}
// Maximum speed s and its three lower steps (3s+3)/4, (s+1)/2 and (s+3)/4.
void put_speed_set(uint8_t* res, int off, uint8_t s) {
  // A speed of 30 gives 30, 23, 15 and 8. The rounding keeps each step at 1 or more unless s is 0.
  res[off] = s;
  res[off + 1] = static_cast<uint8_t>((3 * s + 3) >> 2);
  res[off + 2] = static_cast<uint8_t>((s + 1) >> 1);
  res[off + 3] = static_cast<uint8_t>((s + 3) >> 2);
}

}  // namespace

// --- Access ----------------------------------------------------------------------------------

const uint8_t* annex_record(uint16_t id) { return annex_record_mut(id); }

uint8_t* annex_record_mut(uint16_t id) {
  // Disk ids are refused: their index counts records of the disk table, not of the resident array.
  // The pointer returned lasts until the lists are freed or read again.
  if (id == kNoAnnex || annex_is_disk(id)) return nullptr;
  int k = annex_kind(id), i = annex_index(id);
  if (AnnexMem[k] == nullptr || i >= AnnexMemRecCount[k]) return nullptr;
  return AnnexMem[k] + static_cast<size_t>(i) * kAnnexResidentSize[k];
}

const uint8_t* annex_disk_record(uint16_t id) {
  if (id == kNoAnnex) return nullptr;
  int k = annex_kind(id);
  // Takes either sort of id. The result is null unless the kind's table is in memory, so callers
  // load it first with SetResidentDiskAnnex or SetMountDiskAnnexOn.
  uint16_t d = annex_is_disk(id) ? id : annex_id_to_disk_id(id);
  if (d == kNoAnnex || AnnexDisk[k] == nullptr) return nullptr;
  int i = annex_index(d);
  if (i >= AnnexDiskRecCount[k]) return nullptr;
  return AnnexDisk[k] + static_cast<size_t>(i) * kAnnexDiskSize[k];
}

uint8_t* annex_temp_record(int kind, int index) {
  int s = temp_slot(kind);
  // Null for kinds without such an array and, after clean_up_temp_annexes, for the others too.
  if (s < 0 || AnnexTemp[s] == nullptr || index < 0 || index >= AnnexMemRecCount[kind])
    return nullptr;
  return AnnexTemp[s] + static_cast<size_t>(index) * kAnnexTempSize[kind];
}

uint16_t disk_id_to_annex_id(uint16_t diskId) {
  if (diskId == kNoAnnex) return kNoAnnex;
  int k = annex_kind(diskId);
  const uint16_t* list = annex_disk_id_list[k];
  for (int i = 0; list != nullptr && i < AnnexMemRecCount[k]; ++i)
    if (list[i] == diskId) return static_cast<uint16_t>(k << 12 | i);
  return kNoAnnex;
}

bool is_nuclear_damage(uint16_t word) {
  // Plain damage numbers stay below 1001 and so carry kind 0, which is not the nuclear kind.
  return annex_kind(word) == kNukeAnnex && annex_record(word) != nullptr;
}

uint16_t annex_id_to_disk_id(uint16_t annexId) {
  if (annexId == kNoAnnex) return kNoAnnex;
  int k = annex_kind(annexId), i = annex_index(annexId);
  if (AnnexMem[k] == nullptr || i >= AnnexMemRecCount[k]) return kNoAnnex;
  // This word is 0 until the kind's loader has run.
  return annex_u16(AnnexMem[k] + static_cast<size_t>(i) * kAnnexResidentSize[k], 0);
}

// --- Support arrays --------------------------------------------------------------------------

void build_annex_support_arrays(int* sizes, int resident) {
  for (int k = 0; k < kAnnexKinds; ++k)
    sizes[k] = resident ? kAnnexResidentSize[k] : kAnnexDiskSize[k];
  // The resident call only wants sizes; the loaders are installed on the disk call.
  if (resident) return;
  static const AnnexLoader loaders[kAnnexKinds] = {
      load_ship_annex,  load_sub_annex,   load_plane_annex, load_gun_annex,
      load_missile_annex, load_asw_annex, load_torp_annex,  load_atog_annex,
      load_ecm_annex,   load_nuke_annex,  load_radar_annex, load_sonar_annex,
      load_base_annex,  load_loadout_annex, load_mount_annex, load_multi_annex};
  for (int k = 0; k < kAnnexKinds; ++k) load_annex_record[k] = loaders[k];
}

// --- Scenario lists --------------------------------------------------------------------------

void free_all_annexes() {
  for (int k = 0; k < kAnnexKinds; ++k) {
    g_mem[k] = {};
    g_list[k] = {};
    AnnexMem[k] = nullptr;
    annex_disk_id_list[k] = nullptr;
    AnnexMemRecCount[k] = 0;
    free_disk_table(k);
    AnnexDiskRecCount[k] = 0;
  }
  // The tables are already gone, so the marker is simply reset.
  ResidentDiskAnnex = -1;
  clean_up_temp_annexes();
  point_named_arrays();
}

bool read_annex_lists(int flags, const uint8_t** pos, const uint8_t* end) {
  (void)flags;  // the previous scenario's arrays are always replaced, whatever the caller says
  int sizes[kAnnexKinds];
  build_annex_support_arrays(sizes, 1);
  free_all_annexes();
  // The data is 16 counts followed by the disk ids kind by kind, 16-bit little-endian. Three ships
  // and two guns take 32 + 10 = 42 bytes. The caller's position moves only on success; a failure
  // frees everything and leaves its reason in szAnnexError.
  const uint8_t* p = *pos;
  auto take16 = [&](uint16_t* v) {
    // The position stays put when fewer than two bytes are left.
    if (end - p < 2) return false;
    *v = static_cast<uint16_t>(p[0] | (p[1] << 8));
    p += 2;
    return true;
  };
  uint16_t counts[kAnnexKinds];
  for (int k = 0; k < kAnnexKinds; ++k) {
    if (!take16(&counts[k])) {
      std::snprintf(szAnnexError, sizeof szAnnexError, "The scenario ends inside its database lists.");
      free_all_annexes();
      return false;
    }
    // Every count is checked before anything is allocated.
    if (counts[k] > kMaxAnnexRecords) {
      std::snprintf(szAnnexError, sizeof szAnnexError,
                    "The scenario lists %u records of kind %s; at most %d can be used.",
                    counts[k], kKindNames[k], kMaxAnnexRecords);
      free_all_annexes();
      return false;
    }
  }
  for (int k = 0; k < kAnnexKinds; ++k) {
    AnnexMemRecCount[k] = counts[k];
    if (counts[k] == 0) continue;
    // Records start zeroed, so bytes that no loader writes read as 0.
    g_mem[k].assign(static_cast<size_t>(counts[k]) * sizes[k], 0);
    g_list[k].assign(counts[k], 0);
    AnnexMem[k] = g_mem[k].data();
    annex_disk_id_list[k] = g_list[k].data();
    for (int i = 0; i < counts[k]; ++i) {
      if (!take16(&g_list[k][i])) {
        std::snprintf(szAnnexError, sizeof szAnnexError,
                      "The scenario ends inside its database lists.");
        free_all_annexes();
        return false;
      }
    }
    int s = temp_slot(k);
    if (s >= 0) {
      // Sized like the resident array, so one index serves both records.
      g_temp[s].assign(static_cast<size_t>(counts[k]) * kAnnexTempSize[k], 0);
      AnnexTemp[s] = g_temp[s].data();
    }
  }
  *pos = p;
  return true;
}

bool init_and_read_annexes(int flags) {
  const uint8_t* p = ScenarioResPtr;
  if (p == nullptr || ScenarioResEnd == nullptr || !read_annex_lists(flags, &p, ScenarioResEnd)) {
    // In the other failure read_annex_lists has already written a more exact message, which must
    // not be replaced.
    if (p == nullptr || ScenarioResEnd == nullptr)
      std::snprintf(szAnnexError, sizeof szAnnexError, "The scenario has no database lists.");
    return false;
  }
  // Leaves the scenario pointer just behind the lists for whatever reads on.
  ScenarioResPtr = const_cast<uint8_t*>(p);
  return true;
}

// Call it once nothing needs the temporary fields any more; names of aircraft and bases, for
// instance, exist only there.
void clean_up_temp_annexes() {
  for (int s = 0; s < 4; ++s) {
    g_temp[s] = {};
    AnnexTemp[s] = nullptr;
  }
}

// --- Loading ---------------------------------------------------------------------------------

bool load_annexes() {
  int sizes[kAnnexKinds];
  build_annex_support_arrays(sizes, 0);
  // Drops a table that may still be held, so the loop reads each one fresh.
  SetResidentDiskAnnex(-1);
  for (int k = 0; k < kAnnexKinds; ++k) {
    if (AnnexMemRecCount[k] == 0) continue;
    OpenBattleSetResFile();
    // Only kinds the scenario uses need a table in the battleset.
    if (!read_disk_table(k)) {
      std::snprintf(szAnnexError, sizeof szAnnexError,
                    "The battleset has no %s table (resource %d).", kKindNames[k],
                    k + kFirstAnnexResource);
      free_all_annexes();
      return false;
    }
    // Every listed disk id must name a record of the table before any loader runs.
    for (int i = 0; i < AnnexMemRecCount[k]; ++i) {
      uint16_t d = annex_disk_id_list[k][i];
      // ctx_for and the loaders index the table unchecked, so this test is what keeps them inside
      // it.
      if (annex_index(d) >= AnnexDiskRecCount[k]) {
        std::snprintf(szAnnexError, sizeof szAnnexError,
                      "The scenario names %s %u (0x%04X), beyond the battleset's %u records.",
                      kKindNames[k], static_cast<unsigned>(annex_index(d)), d,
                      AnnexDiskRecCount[k]);
        free_all_annexes();
        return false;
      }
    }
    for (int i = 0; i < AnnexMemRecCount[k]; ++i)
      load_annex_record[k](annex_disk_id_list[k][i], i);
    // One table is in memory at a time; patches made to it go with it.
    free_disk_table(k);
  }
  point_named_arrays();

  // Fire zones need a second pass: ships and submarines are loaded before the mounts, whose
  // records and stored disk ids did not exist yet. The mount table has been freed above and is
  // read again here.
  if (AnnexMemRecCount[kMountAnnex] > 0) {
    SetResidentDiskAnnex(kMountAnnex);
    for (int i = 0; i < AnnexMemRecCount[kShipAnnex]; ++i) {
      const uint8_t* t = annex_temp_record(kShipAnnex, i);
      if (t == nullptr) break;
      // Twenty mount ids open the temporary ship record, and byte 63 gives the row of
      // FIRE_POS_BITS.
      for (int m = 0; m < 20; ++m)
        if (annex_u16(t, 2 * m) != kNoAnnex) set_mount_fire_locations(t[63], annex_u16(t, 2 * m));
    }
    for (int i = 0; i < AnnexMemRecCount[kSubAnnex]; ++i) {
      const uint8_t* t = annex_temp_record(kSubAnnex, i);
      if (t == nullptr) break;
      // Submarines have ten mounts and the row in byte 36. They come after the ships, so a mount
      // record used by both ends with the zone found last.
      for (int m = 0; m < 10; ++m)
        if (annex_u16(t, 2 * m) != kNoAnnex) set_mount_fire_locations(t[36], annex_u16(t, 2 * m));
    }
    SetResidentDiskAnnex(-1);
  }
  return true;
}

void load_ship_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kShipAnnex, diskId, index);
  if (c.tmp != nullptr) {
    // The 20 mount ids, in the order load_annexes walks them.
    copy_ids(c.tmp, 0, c.disk, 4, 20);
    copy_ids(c.tmp, 42, c.disk, 44, 6);
    copy_u16(c.tmp, 54, c.disk, 56);
    copy_u16(c.tmp, 56, c.disk, 64);
    copy_u16(c.tmp, 58, c.disk, 66);
    c.tmp[60] = c.disk[71];
    c.tmp[61] = c.disk[73];
    c.tmp[62] = c.disk[74];
    c.tmp[63] = c.disk[75];
    c.tmp[64] = c.disk[86];
  }
  copy_u16(c.res, 2, c.disk, 60);
  c.res[4] = c.disk[68];
  // Fills bytes 5-8, so one disk byte becomes four.
  put_speed_set(c.res, 5, c.disk[69]);
  c.res[9] = c.disk[70];
  c.res[10] = c.disk[77];
  copy_bytes(c.res + 11, c.disk + 78, 6);
  c.res[17] = c.disk[84];
  c.res[18] = c.disk[85];
  // 19 bytes with the NUL, filling the record up to its 38.
  copy_name(c.res + 19, c.disk + 87, 19);
}

void load_sub_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kSubAnnex, diskId, index);
  if (c.tmp != nullptr) {
    // Ten mount ids here, against 20 for a ship.
    copy_ids(c.tmp, 0, c.disk, 4, 10);
    copy_ids(c.tmp, 20, c.disk, 24, 6);
    copy_u16(c.tmp, 32, c.disk, 36);
    c.tmp[34] = c.disk[52];
    c.tmp[35] = c.disk[53];
    c.tmp[36] = c.disk[54];
    c.tmp[37] = c.disk[57];
    c.tmp[38] = c.disk[58];
  }
  copy_u16(c.res, 2, c.disk, 40);
  copy_u16(c.res, 4, c.disk, 44);
  // Two speed sets, bytes 6-9 and 10-13, each derived from its own maximum.
  put_speed_set(c.res, 6, c.disk[46]);
  put_speed_set(c.res, 10, c.disk[47]);
  c.res[14] = c.disk[48];
  c.res[15] = c.disk[49];
  c.res[16] = c.disk[50];
  c.res[17] = c.disk[56];
  copy_name(c.res + 18, c.disk + 59, 19);
}

void load_plane_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kPlaneAnnex, diskId, index);
  // Aircraft tables have no leading gap: three ids start at disk offset 0 and land behind the
  // stored disk id.
  copy_ids(c.res, 2, c.disk, 0, 3);
  if (c.tmp != nullptr) {
    copy_ids(c.tmp, 0, c.disk, 6, 21);
    // The name goes to the temporary record only, unlike those of ships and submarines.
    copy_name(c.tmp + 42, c.disk + 92, 20);
  }
  copy_u16(c.res, 8, c.disk, 48);
  copy_u16(c.res, 10, c.disk, 50);
  for (int i = 0; i < 10; ++i) copy_u16(c.res, 12 + 2 * i, c.disk, 52 + 2 * i);
  copy_u16(c.res, 32, c.disk, 72);
  copy_u16(c.res, 34, c.disk, 76);
  copy_u16(c.res, 36, c.disk, 78);
  copy_bytes(c.res + 38, c.disk + 80, 7);
  c.res[45] = c.disk[88];
  c.res[46] = c.disk[89];
  c.res[47] = c.disk[91];
}

void load_gun_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kGunAnnex, diskId, index);
  copy_u16(c.res, 2, c.disk, 0);
  copy_u16(c.res, 4, c.disk, 2);
  copy_bytes(c.res + 6, c.disk + 4, 7);
}

void load_missile_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kMissileAnnex, diskId, index);
  // Battlesets 6, 10, 14 and 18 give a missile without a speed 1200 kt (in the table itself).
  int n = BattleSetNumber;
  // Must come before the copies below, whose last word (disk offset 8) is the speed.
  if (annex_u16(c.disk, 8) == 0 && (n == 6 || n == 10 || n == 14 || n == 18))
    annex_put16(c.disk, 8, 1200);
  copy_damage_or_id(c.res, 2, c.disk, 0);
  for (int i = 0; i < 4; ++i) copy_u16(c.res, 4 + 2 * i, c.disk, 2 + 2 * i);
  copy_bytes(c.res + 12, c.disk + 10, 9);
}

void load_asw_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kAswAnnex, diskId, index);
  copy_damage_or_id(c.res, 2, c.disk, 0);
  copy_u16(c.res, 4, c.disk, 2);
  copy_u16(c.res, 6, c.disk, 4);
  copy_u16(c.res, 8, c.disk, 6);
  c.res[10] = c.disk[8];
  c.res[11] = c.disk[9];
}

void load_torp_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kTorpAnnex, diskId, index);
  // Two damage words here, each either a number or a warhead id.
  copy_damage_or_id(c.res, 2, c.disk, 0);
  copy_damage_or_id(c.res, 4, c.disk, 2);
  copy_u16(c.res, 6, c.disk, 4);
  copy_u16(c.res, 8, c.disk, 6);
  copy_u16(c.res, 10, c.disk, 8);
  copy_bytes(c.res + 12, c.disk + 10, 6);
}

void load_atog_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kAtoGAnnex, diskId, index);
  copy_damage_or_id(c.res, 2, c.disk, 0);
  copy_u16(c.res, 4, c.disk, 2);
  c.res[6] = c.disk[4];
  c.res[7] = c.disk[5];
}

void load_ecm_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kEcmAnnex, diskId, index);
  copy_u16(c.res, 2, c.disk, 0);
  c.res[4] = c.disk[2];
  c.res[5] = c.disk[3];
}

void load_nuke_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kNukeAnnex, diskId, index);
  copy_u16(c.res, 2, c.disk, 0);
  copy_u16(c.res, 4, c.disk, 2);
  c.res[6] = c.disk[4];
}

void load_radar_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kRadarAnnex, diskId, index);
  copy_u16(c.res, 2, c.disk, 0);
  c.res[4] = c.disk[2];
  c.res[5] = c.disk[3];
  c.res[6] = c.disk[4];
}

void load_sonar_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kSonarAnnex, diskId, index);
  copy_u16(c.res, 2, c.disk, 0);
  copy_u16(c.res, 4, c.disk, 2);
  copy_bytes(c.res + 6, c.disk + 4, 4);
  // Bytes 10-12 are results, which calculate_new_sonar_info replaces using the nominal figures
  // just copied.
  c.res[10] = 0;
  c.res[11] = 0;
  c.res[12] = 2;
  calculate_new_sonar_info(c.res);
}

void load_base_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kBaseAnnex, diskId, index);
  // Most of a base, its name included, goes to the temporary record; three bytes stay resident.
  if (c.tmp != nullptr) {
    copy_bytes(c.tmp, c.disk, 8);
    copy_ids(c.tmp, 8, c.disk, 8, 8);
    copy_ids(c.tmp, 24, c.disk, 24, 4);
    copy_u16(c.tmp, 32, c.disk, 32);
    copy_u16(c.tmp, 34, c.disk, 34);
    copy_u16(c.tmp, 36, c.disk, 36);
    c.tmp[38] = c.disk[40];
    c.tmp[39] = c.disk[44];
    copy_name(c.tmp + 40, c.disk + 45, 19);
  }
  c.res[2] = c.disk[39];
  c.res[3] = c.disk[42];
  c.res[4] = c.disk[43];
}

void load_loadout_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kLoadoutAnnex, diskId, index);
  // The four ids are the only fields that change; the rest is copied at the same offsets.
  copy_ids(c.res, 2, c.disk, 2, 4);
  copy_u16(c.res, 10, c.disk, 10);
  c.res[12] = c.disk[12];
  copy_bytes(c.res + 13, c.disk + 13, 5);
}

void load_mount_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kMountAnnex, diskId, index);
  // The fire position bits in disk bytes 0-3 are not copied. set_mount_fire_locations reads them
  // from the table and fills byte 12, which is 0 until then.
  copy_ids(c.res, 2, c.disk, 4, 1);
  copy_u16(c.res, 4, c.disk, 6);
  c.res[6] = c.disk[8];
  c.res[7] = c.disk[9];
  c.res[8] = c.disk[10];
  // A 0 in this byte or the next is stored as 1.
  c.res[9] = c.disk[11] ? c.disk[11] : 1;
  c.res[10] = c.disk[12] ? c.disk[12] : 1;
  c.res[11] = c.disk[13];
  c.res[13] = c.disk[15];
}

void load_multi_annex(uint16_t diskId, int index) {
  LoadCtx c = ctx_for(kMultiAnnex, diskId, index);
  uint16_t ids[4];
  for (int i = 0; i < 4; ++i) ids[i] = annex_u16(c.disk, 2 * i);
  // Battleset 14's multi-mount at position 11 names the wrong fourth weapon.
  if (BattleSetNumber == 14 && index == 11 && ids[0] == 26627 && ids[1] == 26628 &&
      ids[2] == 18529 && ids[3] == 18629)
    ids[3] = 18630;
  // Converted after the replacement, so the new id must itself be in the scenario's list or the
  // fourth weapon becomes kNoAnnex.
  for (int i = 0; i < 4; ++i) annex_put16(c.res, 2 + 2 * i, disk_id_to_annex_id(ids[i]));
  copy_bytes(c.res + 10, c.disk + 8, 4);
}

// --- Precomputations -------------------------------------------------------------------------

void set_mount_fire_locations(int row, uint16_t mountId) {
  if (mountId == kNoAnnex || row < 0 || row > 3) return;
  const uint8_t* disk = annex_disk_record(mountId);
  uint8_t* res = annex_record_mut(mountId);
  // Without the mount table in memory, disk is null and the mount keeps the zone it had.
  if (disk == nullptr || res == nullptr || annex_kind(mountId) != kMountAnnex) return;
  uint32_t bits = annex_u32(disk, 0);
  for (int j = 0; j < 8; ++j) {
    if (bits & FIRE_POS_BITS[row][j]) {
      // The first column that shares a bit wins. In row 1, bits 0x44 miss 0x3 and meet 0x4 in
      // column 1, so the zone is 2, although column 2 would match as well.
      res[12] = static_cast<uint8_t>(1u << j);
      return;
    }
  }
}

void calculate_new_sonar_info(uint8_t* sonar) {
  int n = BattleSetNumber;
  // f scales the percent in byte 8, and with it the target for word 4; word 2 does not use it.
  int f = (n == 1 || n == 2 || n == 3 || n == 5) ? 1 : 2;
  uint8_t letter = sonar[9];
  int range2 = annex_u16(sonar, 2), range4 = annex_u16(sonar, 4);
  int a = 0, p = 0, column;
  if (letter == 'S') {
    a = 32;
    p = 0;
    // Chosen before the defaults below; a range of 0 and its default of 20 both give column 2.
    column = range4 <= 20 ? 2 : 1;
    if (range4 == 0) range4 = 20;
    if (sonar[8] == 0) sonar[8] = 50;
  } else {
    if (letter == '2' || letter == 'D' || letter == 'T') {
      // a and p are the rows that stand for a figure of 0; the search below counts down from them.
      a = 32;
      p = letter == 'D' ? 35 : 41;
    } else if (letter == 'H' || letter == 'L') {
      a = 29;
      p = 41;
    }
    // A range of 30 gives column 1 and 41 gives column 0. Exactly 40 depends on the percent: at
    // 50, f = 2 makes 100 and column 0, f = 1 leaves 50 and column 1.
    if (range4 <= 20)
      column = (f == 1 && range2 > 2) ? 1 : 2;
    else if (range4 > 40)
      column = 0;
    else if (range4 == 40)
      column = sonar[8] * f > 54 ? 0 : 1;
    else
      column = 1;
  }
  annex_put16(sonar, 4, static_cast<uint16_t>(range4));
  // Targets: the 50-percent ranges that the nominal figures ask for, in DU.
  int64_t t4 = static_cast<int64_t>(range4) * kDuPerNm * sonar[8] * f / 1000;
  int64_t t2 = static_cast<int64_t>(range2) * kDuPerNm * sonar[7] / 1000;
  // A nominal range or percent of 0 means the sonar lacks that mode: nothing to search for.
  bool wantA = t4 > 0, wantP = t2 > 0;
  int A = 0, P = 0;
  // The figures are read from the first sea type's table whatever the battleset's sea type:
  // they describe the sonar itself.
  for (int r = 0; r < 66 && ((wantA && A == 0) || (wantP && P == 0)); ++r) {
    int32_t entry = RFiftyEntry(0, r, column);
    // The first row that reaches the target sets the figure: with a = 32, row 20 gives 12. The
    // percent becomes 50, since the table holds 50-percent ranges.
    if (wantA && A == 0 && entry >= t4) {
      A = a - r;
      sonar[8] = 50;
    }
    if (wantP && P == 0 && entry >= t2) {
      // This figure counts in steps of two: with p = 41, row 30 gives 22.
      P = (p - r) * 2;
      sonar[7] = 50;
    }
  }
  // A hit in row 0 means the target was no larger than the table's first entry; the mode is then
  // treated as missing.
  if (!wantA || A == a) {
    A = 0;
    sonar[8] = 0;
  } else if (A < -10) {
    // Below -10 only half the excess counts: -20 becomes -15.
    A = (A + 10) / 2 - 10;
  }
  if (!wantP || P == p * 2) {
    P = 0;
    sonar[7] = 0;
  } else if (P < -10) {
    // Here the halving also keeps the figure within a signed byte: -130, the lowest possible,
    // becomes -70.
    P = (P + 10) / 2 - 10;
  }
  sonar[12] = static_cast<uint8_t>(column);
  // Stored as a signed value in an unsigned byte; readers must cast it back. Bytes 10-12 are set
  // before the range calls below, which are handed this same record.
  sonar[10] = static_cast<uint8_t>(static_cast<int8_t>(P));
  sonar[11] = static_cast<uint8_t>(static_cast<int8_t>(A));
  // Reference ranges in tenths of a mile; a mode the sonar lacks has range 0.
  if (sonar[8] != 0) {
    // The nominal ranges are overwritten by computed ones, so this function must run once per
    // freshly copied record; a second run would take its own results for nominal figures.
    annex_put16(sonar, 4, static_cast<uint16_t>(GetMaxDirect(nullptr, sonar, 0)));
    sonar[6] = static_cast<uint8_t>(GetMaxCZ(nullptr, sonar));
  } else {
    annex_put16(sonar, 4, 0);
  }
  if (sonar[7] != 0)
    annex_put16(sonar, 2, static_cast<uint16_t>(GetMaxDirect(nullptr, sonar, 1)));
  else
    annex_put16(sonar, 2, 0);
}

// --- Disk table cache ------------------------------------------------------------------------

bool SetResidentDiskAnnex(int kind) {
  // After a failed read the kind stays marked, so asking for it again returns false without
  // another try.
  if (kind == ResidentDiskAnnex) return kind < 0 || AnnexDisk[kind] != nullptr;
  if (ResidentDiskAnnex >= 0) free_disk_table(ResidentDiskAnnex);
  ResidentDiskAnnex = -1;
  // A negative kind just lets the old table go and succeeds; one past the last kind also frees it
  // but returns false.
  if (kind < 0 || kind >= kAnnexKinds) return kind < 0;
  OpenBattleSetResFile();
  // A table already in memory, such as one from SetMountDiskAnnexOn, is taken over without
  // reading.
  bool ok = AnnexDisk[kind] != nullptr || read_disk_table(kind);
  ResidentDiskAnnex = kind;
  return ok;
}

bool SetMountDiskAnnexOn() {
  // Leaves ResidentDiskAnnex alone, so the mount table can be held next to the resident one.
  if (AnnexDisk[kMountAnnex] != nullptr) return true;
  return read_disk_table(kMountAnnex);
}

void SetMountDiskAnnexOff() {
  // If the mount table is the resident one, it must go through SetResidentDiskAnnex, or
  // ResidentDiskAnnex would go on naming a freed table.
  if (ResidentDiskAnnex == kMountAnnex)
    SetResidentDiskAnnex(-1);
  else
    free_disk_table(kMountAnnex);
}
