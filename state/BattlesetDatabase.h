// The battleset database ("annexes"): sixteen kinds of fixed-size records, held as complete
// disk tables in the battleset data file (resources 5..20) and in memory as compact resident
// records for the entries the loaded scenario lists.
//
// Annex ids are 16 bits: the kind in bits 12-15, bit 11 set for a disk record number, the
// index in bits 0-10; 0xFFFF is none. A resident id names a position of the kind's resident
// array (the position of its disk id in the scenario's list); ids inside disk records are
// disk ids. Records stay byte arrays and are read by offset through the accessors below.
#pragma once

#include <cstdint>

constexpr int kAnnexKinds = 16;
constexpr uint16_t kNoAnnex = 0xFFFF;
constexpr uint16_t kAnnexDiskFlag = 0x0800;
constexpr int kMaxAnnexRecords = 2048;  // 11 index bits

// Kinds (bits 12-15 of an id) and the disk resource of kind k (k + 5).
enum AnnexKind : int {
  kShipAnnex = 0, kSubAnnex, kPlaneAnnex, kGunAnnex, kMissileAnnex, kAswAnnex, kTorpAnnex,
  kAtoGAnnex, kEcmAnnex, kNukeAnnex, kRadarAnnex, kSonarAnnex, kBaseAnnex, kLoadoutAnnex,
  kMountAnnex, kMultiAnnex
};
constexpr int kFirstAnnexResource = 5;

// Resident arrays (one per kind, null when the scenario lists none of the kind).
extern uint8_t* AnnexMem[kAnnexKinds];
extern uint16_t AnnexMemRecCount[kAnnexKinds];
extern uint16_t* annex_disk_id_list[kAnnexKinds];
// Disk tables: at most the resident kind and the mount table are in memory.
extern uint8_t* AnnexDisk[kAnnexKinds];
extern uint16_t AnnexDiskRecCount[kAnnexKinds];
extern int ResidentDiskAnnex;  // kind whose disk table is loaded, -1 none
// Temporary class records of ships, submarines, aircraft and bases, during scenario loading.
extern uint8_t* AnnexTemp[4];
// The resident arrays under their kinds' own names (set by load_annexes).
extern uint8_t *AnnexA1, *AnnexA2, *AnnexB1, *AnnexC1, *AnnexD1, *AnnexE1, *AnnexF1, *AnnexG1,
    *AnnexG2, *AnnexI1, *AnnexJ1, *AnnexM1, *AnnexP1, *AnnexY1, *AnnexZ1, *AnnexZ2;

// What went wrong when a load below returned false (a text for the player's message box).
extern char szAnnexError[160];

extern const int kAnnexResidentSize[kAnnexKinds];
extern const int kAnnexDiskSize[kAnnexKinds];
extern const int kAnnexTempSize[kAnnexKinds];  // 0 for kinds without a temporary record

// Fire-zone masks: row r is a class's fire-position row, mask j stands for zone j.
extern const uint32_t FIRE_POS_BITS[4][8];

// --- Byte access -----------------------------------------------------------------------------
inline uint16_t annex_u16(const uint8_t* rec, int off) {
  return static_cast<uint16_t>(rec[off] | (rec[off + 1] << 8));
}
inline int16_t annex_i16(const uint8_t* rec, int off) {
  return static_cast<int16_t>(annex_u16(rec, off));
}
inline uint32_t annex_u32(const uint8_t* rec, int off) {
  return static_cast<uint32_t>(rec[off]) | (static_cast<uint32_t>(rec[off + 1]) << 8) |
         (static_cast<uint32_t>(rec[off + 2]) << 16) | (static_cast<uint32_t>(rec[off + 3]) << 24);
}
inline int32_t annex_i32(const uint8_t* rec, int off) {
  return static_cast<int32_t>(annex_u32(rec, off));
}
inline void annex_put16(uint8_t* rec, int off, uint16_t v) {
  rec[off] = static_cast<uint8_t>(v);
  rec[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline int annex_kind(uint16_t id) { return id >> 12; }
inline int annex_index(uint16_t id) { return id & 0x7FF; }
inline bool annex_is_disk(uint16_t id) { return (id & kAnnexDiskFlag) != 0; }

// The resident record of a resident id; null for none, a disk id or an index beyond the
// kind's resident count.
const uint8_t* annex_record(uint16_t id);
uint8_t* annex_record_mut(uint16_t id);
// The disk record of an id in the loaded disk table of its kind: a disk id's own index, or the
// disk id of a resident record. Null when that table is not in memory or the index lies beyond it.
const uint8_t* annex_disk_record(uint16_t id);
// The temporary class record of a resident position (kinds 0, 1, 2 and 12), or null.
uint8_t* annex_temp_record(int kind, int index);

// --- Operations ------------------------------------------------------------------------------
// Record sizes of the sixteen kinds: resident (nonzero) or disk (zero). The disk call also
// installs the loaders in load_annex_record.
void build_annex_support_arrays(int* sizes, int resident);
using AnnexLoader = void (*)(uint16_t diskId, int index);
extern AnnexLoader load_annex_record[kAnnexKinds];

// Reads the scenario's annex lists at ScenarioResPtr (advancing it) and allocates the resident
// arrays. Flags of 128 or more free those of the previous scenario first (they are always
// replaced). False, with szAnnexError, when the stream ends inside the lists or a count is
// beyond the 2048 records an id can name.
bool init_and_read_annexes(int flags);
// The same on an explicit byte range; *pos is advanced past the lists.
bool read_annex_lists(int flags, const uint8_t** pos, const uint8_t* end);
// Fills every resident record from the disk tables, then the mounts' fire-zone bits. False, with
// szAnnexError and the database freed, when a disk table is missing or a listed disk id lies
// beyond its table.
bool load_annexes();
void clean_up_temp_annexes();
// Frees every resident array, list and disk table (a new game, or the end of the run).
void free_all_annexes();

void load_ship_annex(uint16_t diskId, int index);
void load_sub_annex(uint16_t diskId, int index);
void load_plane_annex(uint16_t diskId, int index);
void load_gun_annex(uint16_t diskId, int index);
void load_missile_annex(uint16_t diskId, int index);
void load_asw_annex(uint16_t diskId, int index);
void load_torp_annex(uint16_t diskId, int index);
void load_atog_annex(uint16_t diskId, int index);
void load_ecm_annex(uint16_t diskId, int index);
void load_nuke_annex(uint16_t diskId, int index);
void load_radar_annex(uint16_t diskId, int index);
void load_sonar_annex(uint16_t diskId, int index);
void load_base_annex(uint16_t diskId, int index);
void load_loadout_annex(uint16_t diskId, int index);
void load_mount_annex(uint16_t diskId, int index);
void load_multi_annex(uint16_t diskId, int index);

// Sets a resident mount's fire-zone byte (+12) from its disk record and a class's row (0..3;
// other rows match no zone).
void set_mount_fire_locations(int row, uint16_t mountId);
// Works out a resident sonar record's figures, column and reference ranges.
void calculate_new_sonar_info(uint8_t* sonar);

// A damage word is nuclear exactly when it names a resident warhead record (kind 9, index
// below the warhead count); any other word, 0xFFFF and 1000 included, is a plain number.
bool is_nuclear_damage(uint16_t word);

uint16_t disk_id_to_annex_id(uint16_t diskId);
uint16_t annex_id_to_disk_id(uint16_t annexId);

// Makes the disk table of kind the loaded one (-1: none). False when it cannot be read.
bool SetResidentDiskAnnex(int kind);
bool SetMountDiskAnnexOn();
void SetMountDiskAnnexOff();
