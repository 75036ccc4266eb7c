// Attack planning: which mounts of an attacking group fire how many rounds at which units of a
// target group. A plan is an attack list, the payload of an attack event, stored raw in saved
// games: a count byte and 22-byte entries (layout below), at most 127 of them.
#pragma once

#include <cstdint>

struct Group;
struct Unit;

// Attack list image.
constexpr uint32_t kAttackEntrySize = 22;
constexpr int kMaxAttackEntries = 127;
// Entry offsets.
constexpr uint32_t kAttackTargetId = 0;      // char[4] target group id with its NUL
constexpr uint32_t kAttackAttacker = 4;      // u8 attacking unit's number
constexpr uint32_t kAttackTargetUnit = 5;    // u8 target unit's number
constexpr uint32_t kAttackMount = 6;         // u16 mount ordinal in the attacker's mount list
constexpr uint32_t kAttackRounds = 8;        // u16 rounds
constexpr uint32_t kAttackSlot = 10;         // u8 load slot 0..3
constexpr uint32_t kAttackAimLat = 12;       // i32 aim point colatitude, 0 none
constexpr uint32_t kAttackAimLon = 16;       // i32 aim point longitude, 0 none
constexpr uint32_t kAttackReserved = 20;     // u16, always 0

// Attack kinds of AttackDoctrine.
enum : int8_t {
  kAttackStandOffAsw = 1,
  kAttackAsw = 2,
  kAttackTorpedo = 3,
  kAttackStrike = 4,
  kAttackAntiShip = 8,
  kAttackGunAirburst = 16,
  kAttackGunImpact = 32,
  kAttackAntiAir = 64,
};

// One entry of an attack list, decoded.
struct AttackEntry {
  char TargetId[4] = {0, 0, 0, 0};
  uint8_t Attacker = 0;
  uint8_t TargetUnit = 0;
  uint16_t Mount = 0;
  uint16_t Rounds = 0;
  uint8_t Slot = 0;
  int32_t AimLat = 0;
  int32_t AimLon = 0;
};
void EncodeAttackEntry(const AttackEntry& entry, uint8_t out[kAttackEntrySize]);
AttackEntry DecodeAttackEntry(const uint8_t in[kAttackEntrySize]);
// Entries that an attack list block really holds: its count byte (read signed, so at most 127),
// cut to the entries that lie wholly inside the block.
int AttackListEntries(const uint8_t* list);

// A target unit while a plan is made.
struct TargetRecord {
  struct Unit* Unit = nullptr;
  int16_t Need = 0;       // aircraft count, or damage points still to inflict
  int16_t Defence = 0;    // defence rating still to saturate
  uint8_t Subtype = 0;    // bases: their type letter
  TargetRecord* Next = nullptr;
  TargetRecord* Prev = nullptr;
};

extern int16_t NumTargets;  // cleared when a gun or anti-air entry is planned

// A new attack list (from NewPtr, owned by the caller) for the kind, or null when nothing was
// planned.
uint8_t* AttackDoctrine(Group* attacker, Group* target, int8_t kind);
// The target records of the group's detected units that the kind admits, in unit order.
TargetRecord* MakeTargetRecords(Group* target, int8_t kind);
// Sorts by Need, greatest first, keeping the order of equals; returns the new head.
TargetRecord* SortTargets(TargetRecord* head);
void DisposeTargetRecords(TargetRecord* head);
// A ship's defence rating against missiles.
int16_t MissileDefenseRating(Unit* ship);
// How many of up to n rounds to plan: first 10 rating points of defence a round (when
// useDefence), then perRound of need a round. Lowers the record's Defence and Need.
uint16_t AllocateRounds(TargetRecord* record, uint16_t n, int16_t perRound, int8_t useDefence);
// load minus the rounds the list already plans for that attacker and mount ordinal.
int32_t GetRoundsFromAttack(const uint8_t* list, uint8_t attacker, uint16_t mount, uint16_t load);
// Appends a 22-byte entry (a NewPtr block, freed here) to *list (created when null). False,
// with the list unchanged, when it already holds 127 entries or memory runs out.
bool AddAttackToList(uint8_t** list, uint8_t* entry);
