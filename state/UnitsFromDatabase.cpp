/*
 * Turns annex class ids into working units and groups. copy_annex_to_unit looks up the class
 * record and its temp record, lets one Finish function per kind copy the fields and build the
 * mount, magazine and aircraft lists, and then derives the sensor state from the result. init_unit
 * and init_group come after that, because they read the Type, speed and position set there. The
 * queries at the end walk the finished lists. Throughout, kNoAnnex marks an empty id and may end
 * an id list early.
 */
#include "state/UnitsFromDatabase.h"

#include <algorithm>
#include <cstring>

#include "combat/Acoustic.h"
#include "combat/WeaponMounts.h"
#include "combat/SensorState.h"
#include "sim/Seam.h"
#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/ResourceFile.h"
#include "state/BattlesetParameters.h"
#include "state/Measures.h"

namespace {

// Case matters: 'a' is a base here, while 'A' is an aircraft.
bool IsBase(char t) { return t == 'a' || t == 'b' || t == 'p' || t == 'c'; }
bool IsAir(char t) { return t == 'A' || t == 'H'; }

// n little-endian u16 ids of a record into out.
void ReadIds(uint16_t* out, const uint8_t* rec, int off, int n) {
  for (int i = 0; i < n; ++i) out[i] = annex_u16(rec, off + 2 * i);
}

// An empty id gives -1, so callers can compare kinds without testing for kNoAnnex first.
int KindOf(uint16_t id) { return id == kNoAnnex ? -1 : annex_kind(id); }

// Bounded copy of a name field into a NUL-terminated buffer of cap bytes.
void CopyName(char* to, size_t cap, const uint8_t* from, size_t fieldLen) {
  // Stops at the field's length, at a NUL or at cap - 1, whichever comes first, which leaves room
  // for the terminator. cap must be at least 1.
  size_t n = 0;
  while (n < fieldLen && n + 1 < cap && from[n]) ++n;
  std::memcpy(to, from, n);
  to[n] = 0;
}

// The class record res must exist, but tmp may be null; the fields it would supply then keep their
// earlier values. Mounts are appended to the unit's list, so a second call on the same unit would
// list them twice.
void FinishShip(Unit* u, const uint8_t* res, const uint8_t* tmp) {
  if (tmp) {
    u->Type = static_cast<char>(tmp[64]);
    u->Category = tmp[61];
    u->Subtype = tmp[62];
    u->DamagePoints = annex_i16(tmp, 54);
    u->Band = tmp[60];
  }
  u->MaxSpeed = res[5];
  if (tmp) {
    uint16_t mounts[20];
    ReadIds(mounts, tmp, 0, 20);
    get_mount_list(u, &u->Mounts, mounts, 20);
    u->Mags = get_magazine_list(u->Class);
    get_sensor_list_bytes(u->Sensors, tmp + 42, 6);
  }
  if (!(res[4] & 2)) u->QuietMod = 15;
  // Two results come from one byte: values below 4 give Size 2, the rest Size 3, and SizeMod moves
  // at the extremes. So 2 gives Size 2 and -10, 3 gives Size 2 unchanged, 5 gives Size 3 unchanged
  // and 7 gives Size 3 and +10.
  const int size = res[9];
  if (size < 4) {
    u->Size = 2;
    if (size < 3) u->SizeMod = static_cast<int8_t>(u->SizeMod - 10);
  } else {
    u->Size = 3;
    if (size >= 7) u->SizeMod = static_cast<int8_t>(u->SizeMod + 10);
  }
  if (res[4] & 64) u->ClassFlags |= 2;
}

void FinishSubmarine(Unit* u, const uint8_t* res, const uint8_t* tmp) {
  u->Type = 'U';
  if (tmp) {
    u->Category = tmp[34];
    u->Subtype = tmp[35];
    u->DamagePoints = annex_i16(tmp, 32);
  }
  u->Band = 3;
  u->MaxSpeed = res[6];
  if (tmp) {
    uint16_t mounts[10];
    ReadIds(mounts, tmp, 0, 10);
    get_mount_list(u, &u->Mounts, mounts, 10);
    get_sensor_list_bytes(u->Sensors, tmp + 20, 6);
  }
  const uint16_t flags = annex_u16(res, 4);
  // This assigns, while the later steps add, so it must come first. With the flag set, a tmp[37]
  // of 0xFB, which is -5 when signed, leaves QuietMod at -15, and a res[16] of 2 leaves SizeMod at
  // -20.
  if (flags & 2) u->QuietMod = u->SizeMod = -10;
  if (tmp) u->QuietMod = static_cast<int8_t>(u->QuietMod + static_cast<int8_t>(tmp[37]));
  u->Size = 0;
  if (res[16] >= 5) {
    u->SizeMod = static_cast<int8_t>(u->SizeMod + 10);
    if (u->Band > 5) u->Size = 3;
  } else {
    if (u->Band > 5) u->Size = 2;
    if (res[16] < 3) u->SizeMod = static_cast<int8_t>(u->SizeMod - 10);
  }
  if (flags & 64) u->ClassFlags |= 2;
}

void FinishAircraft(Unit* u, const uint8_t* res) {
  u->Type = static_cast<char>(res[47]);
  // A flight is lost by its aircraft, not by damage points; a capacity of 1, as launched
  // aircraft have, keeps a flight placed by the scenario from counting as sinking.
  u->DamagePoints = 1;
  u->Category = res[42];
  u->Subtype = res[43];
  int top = 0;
  // The top speed is the largest of ten unsigned values, whatever their order. It is capped at
  // 32767 below because MaxSpeed is signed 16-bit.
  for (int i = 0; i < 10; ++i) top = std::max<int>(top, annex_u16(res, 12 + 2 * i));
  u->MaxSpeed = static_cast<int16_t>(std::min(top, 32767));
  get_sensor_list_bytes(u->Sensors, res + 2, 3);
  switch (res[39]) {
    case 12: u->Size = 2; break;
    case 13: u->Size = 3; break;
    default: u->Size = 1; break;
  }
  const uint16_t flags = annex_u16(res, 36);
  if (flags & 0x40) u->ClassFlags |= 2;
  if (flags & 0x80) u->ClassFlags |= 1;
  if (flags & 0x01) u->IrKinds |= 1;
  if (flags & 0x08) u->IrKinds |= 2;
  // Bits 10 and 11 hold 0 to 3, giving a scale of 1 to 4, where 4 changes nothing. Flags of 0x0400
  // give 2. The group's value is lowered but not raised here, so it ends at the smallest scale
  // among its aircraft; the unit must already be linked to its group.
  const int scale = ((flags >> 10) & 3) + 1;
  if (scale < 4) {
    u->Signature |= 0x40;
    if (u->Group && u->Group->RadarScale > scale) u->Group->RadarScale = static_cast<uint8_t>(scale);
  }
}

void FinishBase(Unit* u, const uint8_t* res, const uint8_t* tmp) {
  Group* g = u->Group;
  u->Contact = 3;
  if (g) g->Known = 3;
  u->MaxSpeed = 0;
  u->Band = 12;
  u->Runway = res[3];
  // Without the temp record a base still gets its contact level, band and runway, but no type,
  // name, position, mounts or sensors from here.
  if (!tmp) return;
  u->Subtype = tmp[39];
  u->Type = static_cast<char>(tmp[39]);
  u->Category = tmp[38];
  u->DamagePoints = annex_i16(tmp, 32);
  CopyName(u->Name, sizeof u->Name, tmp + 40, 19);
  // A nonzero group latitude wins over the record's position, so a base can be placed away from
  // its stored location. Zero counts as not yet placed, and the record's position then goes to
  // both unit and group.
  if (g && g->Lat != 0) {
    u->Lat = g->Lat;
    u->Lon = g->Lon;
  } else {
    u->Lat = annex_i32(tmp, 0);
    u->Lon = annex_i32(tmp, 4);
    if (g) {
      g->Lat = u->Lat;
      g->Lon = u->Lon;
    }
  }
  uint16_t mounts[8];
  ReadIds(mounts, tmp, 8, 8);
  get_mount_list(u, &u->Mounts, mounts, 8);
  u->Mags = get_magazine_list(u->Class);
  get_sensor_list_bytes(u->Sensors, tmp + 24, 4);
}

void AppendMount(MntRec** list, MntRec* m) {
  // Walking a pointer to the link, not to the node, lets an empty list and the end of a full one
  // be handled alike. Appending keeps the mounts in record order.
  MntRec** link = list;
  while (*link) link = &(*link)->Next;
  *link = m;
}

// Rounds a not fully loaded missile mount is short of: (draw % percent) x load >> 7.
uint16_t MissingRounds(uint16_t load, int side) {
  // Sides other than 0 and 1 have no percentage and lose nothing. The zero test that follows also
  // guards the modulo against division by zero.
  const int pct = side >= 0 && side < 2 ? PercentNotLoadedIfNotFull[side] : 0;
  if (pct == 0) return 0;
  // With pct 50, a draw of 90 and a load of 20, 90 % 50 is 40, and 40 * 20 >> 7 loses 6 rounds.
  // The cap at load keeps the caller's subtraction from going below zero.
  const int64_t lost = (int64_t{AbsL(Random())} % pct) * load >> 7;
  return static_cast<uint16_t>(std::min<int64_t>(lost, load));
}

}  // namespace

// --- Units -----------------------------------------------------------------------------------

void copy_annex_to_unit(Unit* unit) {
  if (!unit) return;
  const uint16_t cls = unit->Class;
  const uint8_t* res = annex_record(cls);
  const int kind = KindOf(cls);
  // A temp record is looked up for classes that have a class record; the result may still be null,
  // which the Finish functions that take it allow for.
  uint8_t* tmp = res ? annex_temp_record(kind, annex_index(cls)) : nullptr;
  if (res) {
    switch (kind) {
      case kShipAnnex: FinishShip(unit, res, tmp); break;
      case kSubAnnex: FinishSubmarine(unit, res, tmp); break;
      case kPlaneAnnex: FinishAircraft(unit, res); break;
      case kBaseAnnex: FinishBase(unit, res, tmp); break;
      default: break;
    }
  }
  // Must come last, because it reads the Type, Sensors and Mounts filled above. It runs even when
  // no class record was found.
  get_sensor_stat(unit);
}

void init_unit(Unit* unit) {
  if (!unit) return;
  unit->Font = get_font(unit->Type);
  // Needs the final Type: aircraft keep the station they have, while other units get 3 if either
  // ring bit 4 or 8 is set and 0 if neither is.
  if (!IsAir(unit->Type)) unit->Station = (unit->RingMask & (4 | 8)) ? 3 : 0;
}

uint8_t get_font(char letter) {
  switch (letter) {
    case 'A': return 3;
    case 'C': return 1;
    case 'H': return 4;
    case 'N': return 10;
    case 'R': return 11;
    case 'S': return 0;
    case 'T': return 6;
    case 'U': return 2;
    case 'a': return 7;
    case 'b': return 8;
    case 'c': return 8;
    case 'p': return 9;
    default: return 5;
  }
}

// All four base letters share index 5. An unknown letter gives -1, so test the result before using
// it as an array index.
int8_t GetTypeIndex(char letter) {
  switch (letter) {
    case 'C': return 0;
    case 'S': return 1;
    case 'U': return 2;
    case 'A': return 3;
    case 'H': return 4;
    default: return IsBase(letter) ? 5 : -1;
  }
}

// --- Mounts, aircraft and magazines ----------------------------------------------------------

void get_mount_list(Unit* unit, MntRec** list, const uint16_t* ids, int count) {
  if (!list || !ids || count <= 0) return;
  // Without a unit or group the side is 3, which has no load percentages, so such a list comes out
  // fully loaded.
  const int side = unit && unit->Group ? unit->Group->Side : 3;
  // The first id decides for the whole list whether records are read from disk or from the
  // resident annexes; ids of both sorts must not be mixed.
  const bool disk = ids[0] != kNoAnnex && annex_is_disk(ids[0]);
  if (disk) {
    OpenBattleSetResFile();
    SetMountDiskAnnexOn();
  }
  // One draw settles whether every mount in this call is full. It is skipped for disk ids, with
  // the full ordnance option on, or for sides other than 0 and 1.
  bool full = true;
  if (unit && !disk && !GameOptions[kOptFullOrdnance] && (side == 0 || side == 1))
    full = AbsL(Random()) % 100 <= PercentChanceOfFullLoad[side];

  for (int i = 0; i < count && ids[i] != kNoAnnex; ++i) {
    const uint16_t id = ids[i];
    uint16_t weapon = kNoAnnex;
    uint8_t rounds = 0, mounts = 0, spare = 0;
    if (disk) {
      // Disk mount records hold the same fields two bytes later than resident ones: the weapon is
      // at 4 instead of 2, and the rounds at 8 instead of 6.
      const uint8_t* rec = annex_kind(id) == kMountAnnex ? annex_disk_record(id) : nullptr;
      if (rec) {
        weapon = annex_u16(rec, 4);
        rounds = rec[8];
        mounts = rec[9];
        spare = rec[10];
      }
    } else {
      const uint8_t* rec = annex_kind(id) == kMountAnnex ? annex_record(id) : nullptr;
      if (rec) {
        weapon = annex_u16(rec, 2);
        rounds = rec[6];
        mounts = rec[7];
        spare = rec[8];
      }
    }
    // A mount can carry aircraft, which also join the unit's plane list. The test for zero rounds
    // matters because copy_annex_to_plane turns a count of 0 into 1 and would add an aircraft that
    // is not there.
    if (KindOf(weapon) == kPlaneAnnex && rounds != 0)
      copy_annex_to_plane(unit, weapon, kNoAnnex, rounds);

    MntRec* m = alloc_MntRec();
    // When allocation fails, the mounts appended so far stay in the list.
    if (!m) break;
    m->Mount = id;
    m->Status = 0;
    m->Spare19 = spare;
    m->RoundsPerMount = rounds;
    m->Weapon = weapon;
    if (weapon == kNoAnnex) {
      // no weapon: every load stays 0
    } else if (KindOf(weapon) != kMultiAnnex) {
      // Two byte values multiply to at most 65025, which fits the 16-bit load. For example 8
      // rounds on each of 2 mounts give 16.
      m->Loads[0] = static_cast<uint16_t>(rounds * mounts);
      if (!full && KindOf(weapon) == kMissileAnnex)
        m->Loads[0] = static_cast<uint16_t>(m->Loads[0] - MissingRounds(m->Loads[0], side));
    } else {
      const uint8_t* multi = nullptr;
      // For multi-weapon records the shift runs the other way from mounts: the disk form starts
      // two bytes earlier than the resident one.
      int wOff = 2, cOff = 10;
      if (disk) {
        SetResidentDiskAnnex(kMultiAnnex);
        multi = annex_disk_record(weapon);
        wOff = 0;
        cOff = 8;
      } else {
        multi = annex_record(weapon);
      }
      for (int k = 0; multi && k < 4; ++k) {
        const uint16_t w = annex_u16(multi, wOff + 2 * k);
        uint16_t n = multi[cOff + k];
        // Each missile load draws its own shortfall, so the weapons of one mount can be short by
        // different amounts.
        if (!full && KindOf(w) == kMissileAnnex) n = static_cast<uint16_t>(n - MissingRounds(n, side));
        m->Loads[k] = n;
      }
    }
    AppendMount(list, m);
  }
}

void get_loadout_mount(MntRec** list, int32_t loadout) {
  if (!list) return;
  // The old list is freed before the loadout is checked, so an invalid loadout leaves an empty
  // list and pointers into the old one become stale.
  del_MntRec_list(*list);
  *list = nullptr;
  if (loadout < 0 || loadout == kNoAnnex) return;
  const uint8_t* rec = KindOf(static_cast<uint16_t>(loadout)) == kLoadoutAnnex
                           ? annex_record(static_cast<uint16_t>(loadout))
                           : nullptr;
  if (!rec) return;
  // Going from slot 3 down and putting each mount at the front leaves the list in slot order, 0
  // first. Slot 0 is kept even when it has no weapon, so a valid loadout yields at least one mount
  // unless allocation fails.
  for (int slot = 3; slot >= 0; --slot) {
    const uint16_t weapon = annex_u16(rec, 2 + 2 * slot);
    if (weapon == kNoAnnex && slot != 0) continue;
    MntRec* m = alloc_MntRec();
    if (!m) return;
    m->Mount = static_cast<uint16_t>(loadout);
    m->Weapon = weapon;
    m->Loads[0] = weapon == kNoAnnex ? 0 : rec[13 + slot];
    m->Next = *list;
    *list = m;
  }
}

PlaneRec* copy_annex_to_plane(Unit* host, uint16_t plane, uint16_t loadout, int count) {
  if (!host) return nullptr;
  PlaneRec* p = alloc_PlaneRec();
  if (!p) return nullptr;
  p->Plane = plane;
  // Passing kNoAnnex asks for the default loadout for the plane's own subtype. If none is found,
  // the -1 is stored as 65535.
  p->Loadout = loadout != kNoAnnex ? loadout : static_cast<uint16_t>(get_default_loadout(plane, -1));
  // Bit 8 is the one GetPlaneNumber requires when it counts ready planes.
  p->Status = 8;
  // Zero means one aircraft. The count is stored in a byte, so callers must stay within 255.
  p->Count = static_cast<uint8_t>(count == 0 ? 1 : count);
  // The name comes from the temp record if there is one and otherwise from the disk record, where
  // it sits at a different offset. If neither is found, the name is left as allocated.
  const uint8_t* tmp = annex_is_disk(plane) ? nullptr : annex_temp_record(kPlaneAnnex, annex_index(plane));
  if (tmp) {
    CopyName(p->Name, sizeof p->Name, tmp + 42, 20);
  } else {
    SetResidentDiskAnnex(kPlaneAnnex);
    if (const uint8_t* disk = annex_disk_record(plane)) CopyName(p->Name, sizeof p->Name, disk + 92, 20);
  }
  // The host's plane list takes the record; the pointer returned is that same record, for further
  // changes, and not a copy.
  add_plane_to_unit(p, host);
  return p;
}

void GetPlaneLoadouts(uint16_t plane, uint16_t out[kPlaneLoadoutSlots]) {
  // Filling the slots first means a plane without a disk record yields all empty slots, not
  // leftover values.
  for (int i = 0; i < kPlaneLoadoutSlots; ++i) out[i] = kNoAnnex;
  SetResidentDiskAnnex(kPlaneAnnex);
  const uint8_t* disk = annex_disk_record(plane);
  if (!disk) return;
  for (int i = 0; i < kPlaneLoadoutSlots; ++i) {
    const uint16_t id = annex_u16(disk, 6 + 2 * i);
    // Disk records name loadouts by disk id. Those are kept for a disk plane and translated to
    // resident ids for any other, so the results are of the same sort as the plane id.
    out[i] = annex_is_disk(plane) ? id : disk_id_to_annex_id(id);
  }
}

int32_t get_default_loadout(uint16_t plane, int32_t subtype) {
  uint16_t slots[kPlaneLoadoutSlots];
  const uint8_t* tmp = annex_is_disk(plane) ? nullptr : annex_temp_record(kPlaneAnnex, annex_index(plane));
  if (tmp)
    ReadIds(slots, tmp, 0, kPlaneLoadoutSlots);
  else
    GetPlaneLoadouts(plane, slots);
  // -1 asks for the plane's own subtype, read from the same byte that FinishAircraft stores. If
  // the record is missing it stays -1, no order is chosen and the function returns -1.
  if (subtype == -1) {
    const uint8_t* res = annex_record(plane);
    subtype = res ? res[43] : -1;
  }
  // Each list names loadout slots in order of preference, and the first filled one wins. For
  // subtype 2 with slots 5 and 6 empty and 7 filled, slot 7 is returned. The numbers must stay
  // below kPlaneLoadoutSlots.
  static const int kSub0[] = {15, 16};
  static const int kSub12[] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  static const int kSub38[] = {17, 18};
  static const int kSubOther[] = {0, 3};
  const int* order = nullptr;
  int n = 0;
  switch (subtype) {
    case 0: order = kSub0; n = 2; break;
    case 1: case 2: order = kSub12; n = 10; break;
    case 3: case 8: order = kSub38; n = 2; break;
    case 4: case 5: case 6: case 7: case 9: order = kSubOther; n = 2; break;
    default: break;
  }
  for (int i = 0; i < n; ++i)
    if (slots[order[i]] != kNoAnnex) return slots[order[i]];
  return -1;
}

MagRec* get_magazine_list(uint16_t cls) {
  const int kind = KindOf(cls);
  // Ships and bases have magazines here; for other kinds the result is null, the same as for an
  // empty magazine. The caller owns the list returned.
  if (kind != kShipAnnex && kind != kBaseAnnex) return nullptr;
  const uint8_t* tmp = annex_temp_record(kind, annex_index(cls));
  if (!tmp) return nullptr;
  const uint16_t offset = annex_u16(tmp, kind == kShipAnnex ? 56 : 34);
  const uint16_t count = annex_u16(tmp, kind == kShipAnnex ? 58 : 36);
  if (count == 0) return nullptr;
  // Multiplied in 32 bits so that a large count cannot wrap before the size check.
  const uint32_t bytes = uint32_t{count} * kMagazineEntrySize;
  if (bytes > kMaxPtrSize) return nullptr;
  uint8_t* buf = static_cast<uint8_t*>(NewPtr(bytes));
  if (!buf) return nullptr;
  OpenBattleSetResFile();
  // These globals select the part of the resource that ReadData delivers. They are cleared
  // straight afterwards so that a later read does not inherit this range.
  FileOffset = offset;
  FileLen = static_cast<uint16_t>(bytes);
  const int32_t got = ReadData(kMagazineResource, buf, bytes);
  FileOffset = 0;
  FileLen = 0;
  MagRec* first = nullptr;
  MagRec** link = &first;
  // Only the entries actually delivered are read; a short or missing resource gives fewer.
  const int entries = got > 0 ? got / kMagazineEntrySize : 0;
  for (int i = 0; i < entries; ++i) {
    const uint8_t* e = buf + i * kMagazineEntrySize;
    const uint16_t weapon = disk_id_to_annex_id(annex_u16(e, 0));
    // A weapon that has no resident id is dropped and the rest of the magazine is still read.
    if (weapon == kNoAnnex) continue;
    MagRec* m = alloc_MagRec();
    if (!m) break;
    m->Weapon = weapon;
    m->Quantity = annex_u16(e, 2);
    m->ReloadTime = e[4];
    *link = m;
    // Keeping the address of the last link appends without walking the list and preserves the
    // stored order.
    link = &m->Next;
  }
  DisposPtr(buf);
  return first;
}

// --- Sensors ---------------------------------------------------------------------------------

void get_sensor_list(uint16_t out[6], const uint16_t* ids, int count) {
  // Unused slots are set to kNoAnnex, the marker at which get_sensor_stat stops. A base supplies
  // four ids, so its slots 4 and 5 are always empty.
  for (int i = 0; i < 6; ++i) out[i] = ids && i < count ? ids[i] : kNoAnnex;
}

void get_sensor_list_bytes(uint16_t out[6], const uint8_t* ids, int count) {
  uint16_t v[6];
  // The cap protects v. If fewer than 6 ids are given, the rest of v stays unset, and
  // get_sensor_list does not read past n.
  const int n = std::min(count, 6);
  for (int i = 0; i < n; ++i) v[i] = annex_u16(ids, 2 * i);
  get_sensor_list(out, v, n);
}

void get_sensor_stat(Unit* u) {
  if (!u) return;
  const uint8_t on = IsBase(u->Type) ? 5 : 4;
  u->AirRadar = u->SurfRadar = u->ActiveSonar = 0;
  int slot = 0;
  // Stops at the first empty slot, so sensors must be packed from slot 0; any later slot is
  // switched off by the loop further down.
  for (; slot < 6 && u->Sensors[slot] != kNoAnnex; ++slot) {
    const uint16_t id = u->Sensors[slot];
    const uint8_t* rec = annex_record(id);
    if (KindOf(id) == kSonarAnnex && rec) {
      const int letter = sonar_letter(rec);
      if (letter == 'S' || letter == 'D') {
        // Taking the maximum lets the highest state win when a unit has several sonars: one at 4
        // and one at 3 give 4 in either order. Towed has no such rule, and the last towed sonar
        // sets it.
        u->ActiveSonar = std::max<uint8_t>(u->ActiveSonar, 3);
        u->SensorState[slot] = 3;
        if (letter == 'D') u->Towed = 25;
      } else if (annex_u16(rec, 4) != 0) {
        u->ActiveSonar = std::max<uint8_t>(u->ActiveSonar, 4);
        u->SensorState[slot] = 4;
        if (letter == 'T' || letter == '2') u->Towed = 4;
      } else {
        u->ActiveSonar = std::max<uint8_t>(u->ActiveSonar, 3);
        u->SensorState[slot] = 3;
        if (letter == 'T' || letter == '2') u->Towed = 5;
      }
      continue;
    }
    // Reached by every sensor that is not a sonar with a record, so radars and sonars lacking a
    // record both get the plain on state.
    u->SensorState[slot] = on;
    if (KindOf(id) == kRadarAnnex && rec) {
      const int16_t range = static_cast<int16_t>(std::min<int>(annex_u16(rec, 2), 32767));
      // The two masks are tested separately because one radar can serve both purposes: 0x03
      // matches each of them. A value of 0x80 matches neither and is picked up by
      // InitUnitSearchFlags. The ranges are raised but not reset here.
      if (rec[4] & 0x7A) {
        if (range > u->AirRadarRange[2]) u->AirRadarRange[2] = range;
        u->AirRadar = on;
      }
      if (rec[4] & 0x05) {
        if (range > u->SurfRadarRange[2]) u->SurfRadarRange[2] = range;
        u->SurfRadar = on;
      }
    }
  }
  for (; slot < 6; ++slot) u->SensorState[slot] = 0;

  RecalculateSonarValues(u);
  SetSensors(u, kSonarFamily, 0);
  SetSensors(u, kRadarFamily, kAirRadarMask);
  SetSensors(u, kRadarFamily, kSurfRadarMask);
  InitUnitSearchFlags(u);
  UpdateUnitSearchFlags(u);
  SetUnitSearchRange(u);
}

void InitUnitSearchFlags(Unit* u) {
  if (!u) return;
  uint16_t search = 0, signature = 0;
  for (int i = 0; i < 6; ++i) {
    const uint8_t* rec = KindOf(u->Sensors[i]) == kRadarAnnex ? annex_record(u->Sensors[i]) : nullptr;
    // This is an exact comparison and not a bit test, so a radar with 0x80 and any other bit set
    // does not count.
    if (rec && rec[4] == 128) {
      u->IrKinds |= 4;
      search |= 4;
    }
  }
  const uint8_t* res = annex_record(u->Class);
  switch (u->Type) {
    case 'A':
    case 'H': {
      search |= 1;
      signature |= 1;
      // The flags are read only if the class really is a plane, since the same offset means
      // something else in other records. The ship case below guards its flags in the same way.
      const uint16_t flags = res && KindOf(u->Class) == kPlaneAnnex ? annex_u16(res, 36) : 0;
      if (flags & 0x09) search |= 4;
      if (flags & 0x04) search |= 8;
      if (flags & 0x40) search |= 0x30;
      if (flags & 0x02) search |= 0x80;
      // Mounts are searched for aircraft alone, so they must be loaded before this runs for an
      // equipment mount to add its search bit.
      for (const MntRec* m = u->Mounts; m; m = m->Next) {
        const uint8_t* ecm = KindOf(m->Weapon) == kEcmAnnex ? annex_record(m->Weapon) : nullptr;
        if (ecm && ecm[5] == 'R') search |= 4;
      }
      break;
    }
    case 'C':
    case 'S': {
      search |= 1;
      signature |= 0x4A01;
      const uint8_t flags = res && KindOf(u->Class) == kShipAnnex ? res[4] : 0;
      if (flags & 0x01) search |= 2;
      if (flags & 0x20) search |= 4;
      if (flags & 0x40) search |= 0x30;
      break;
    }
    case 'U': signature |= 0x4A00; break;
    case 'a':
    case 'b':
    case 'p':
    case 'c':
      search |= 0x31;
      signature |= 0x11;
      break;
    default: break;
  }
  // Bits are added to those already set, so earlier flags survive and repeating the call with the
  // same unit changes nothing.
  u->SearchFlags |= search;
  u->Signature |= signature;
}

// --- Groups ----------------------------------------------------------------------------------

char get_group_type(Group* group, int known) {
  // 'R' is the answer for a null or empty group, and for one where known is set and no unit has
  // been contacted. Otherwise the letter is refined unit by unit.
  char t = 'R';
  if (!group) return t;
  for (const Unit* u = group->Units; u; u = u->GroupNext) {
    const char l = u->Type;
    if (l == t || (known && u->Contact == 0)) continue;
    switch (l) {
      case 'A':
      case 'H':
        // Aircraft do not displace a ship or base letter, but a submarine followed by an aircraft
        // turns the group into 'S'.
        if (t == 'C' || t == 'S' || t == 'A' || IsBase(t)) break;
        t = t == 'U' ? 'S' : l;
        break;
      case 'C':
      case 'S':
      case 'U':
        // Among vessels 'C' outranks 'S', which outranks 'U', so a later lesser vessel changes
        // nothing. A vessel joining an 'a' group makes it 'b'.
        if (t == 'a')
          t = 'b';
        else if (t == 'C' || t == 'p' || t == 'b' || (l == 'U' && t == 'S'))
          break;
        else
          t = l;
        break;
      case 'p': t = u->Planes ? 'b' : 'p'; break;
      default: t = l; break;
    }
  }
  return t;
}

void init_group(Group* group) {
  if (!group) return;
  if (!group->Units) {
    // An empty group is freed here, so callers must not touch the pointer after init_group unless
    // they know it had units.
    free_Group(group);
    return;
  }
  group->Type = get_group_type(group, 0);
  // The friendly side sees the true type; for others it is worked out from contacted units alone,
  // and 'R' then resets Known.
  group->ShownType = group->Side == FriendlySide ? group->Type : get_group_type(group, 1);
  if (group->ShownType == 'R') group->Known = 0;
  group->Font = get_font(group->Type);

  get_maxspeed_group(group);
  // The cap must follow get_maxspeed_group and precede the SpeedDU conversion and the copying to
  // units, or they would carry the uncapped speed.
  if (static_cast<int16_t>(group->Speed) > group->MaxSpeed) group->Speed = static_cast<uint16_t>(group->MaxSpeed);

  if (group->Path) {
    int32_t range = 0, bearing = 0;
    FindRangeBearing(group->Lat, group->Lon, group->Path->Lat, group->Path->Lon, &range, &bearing);
    // With a path, the course points at its first waypoint. It is stored in slivers first because
    // the degree value below is derived from it.
    group->CourseSliver = bearing;
  }
  group->Course = static_cast<int16_t>(SliverDeg(group->CourseSliver));
  group->SpeedDU = NM_DU(static_cast<int16_t>(group->Speed));

  const bool airGroup = IsAir(group->Type);
  uint16_t count = 0;
  for (Unit* u = group->Units; u; u = u->GroupNext) {
    ++count;
    // A base fixes the group's real and estimated positions to its own; with several bases the
    // last in the list decides.
    if (KindOf(u->Class) == kBaseAnnex) {
      u->Contact = 3;
      group->Known = 3;
      group->Lat = group->EstLat = u->Lat;
      group->Lon = group->EstLon = u->Lon;
    }
    // Aircraft inside a ship or base group keep their own course and speed. They have already been
    // counted by this point.
    if (IsAir(u->Type) && !airGroup) continue;
    u->Course = group->Course;
    u->Speed = static_cast<int16_t>(group->Speed);
    u->SpeedDU = group->SpeedDU;
  }
  group->UnitCount = count;
  group->UnitCountStart = group->UnitCount;
  GetBestWeaponRanges(group);
  FixGroupSensorVariables(group);
}

// --- Queries ---------------------------------------------------------------------------------

int8_t GetPlaneNumber(Group* group, int readyOnly) {
  int n = 0;
  if (!group) return 0;
  for (const Unit* u = group->Units; u; u = u->GroupNext) {
    if (IsAir(u->Type)) continue;
    for (const PlaneRec* p = u->Planes; p; p = p->Next) {
      // Entries with status bit 32 or 64 are left out even when readyOnly is off. What is counted
      // is list entries, so one entry with a Count of 4 adds 1.
      if (p->Status & (32 | 64)) continue;
      if (readyOnly && !(p->Status & 8)) continue;
      ++n;
    }
  }
  // Capped because the result is a signed byte.
  return static_cast<int8_t>(std::min(n, 127));
}

int16_t FindGroupLongestRunway(Group* group, Unit* aircraft, Unit** best) {
  if (best) *best = nullptr;
  if (!group) return 0;
  const uint8_t* ac = aircraft ? annex_record(aircraft->Class) : nullptr;
  if (ac && KindOf(aircraft->Class) != kPlaneAnnex) ac = nullptr;
  // Without an aircraft the need is 0, so every runway passes and the function just reports the
  // longest.
  const int needed = ac ? ac[46] : 0;
  const bool carrierCapable = !aircraft || (ac && (annex_u16(ac, 36) & 0x8000));
  int longest = 0;
  int64_t nearest = -1;
  for (Unit* u = group->Units; u; u = u->GroupNext) {
    const int kind = KindOf(u->Class);
    if ((kind != kShipAnnex && kind != kBaseAnnex) || is_sinking(u)) continue;
    int runway = 0;
    if (kind == kShipAnnex) {
      const uint8_t* res = annex_record(u->Class);
      runway = res ? res[17] : 0;
      if (u->Type == 'C' && aircraft && !carrierCapable) runway = 0;
    } else {
      runway = u->Runway;
    }
    // The return value ignores the need, while best has to meet it. With a need of 60, a near
    // runway of 50 and a far one of 90, best is the far unit and 90 is returned.
    longest = std::max(longest, runway);
    if (runway < needed) continue;
    int32_t range = 0, bearing = 0;
    if (aircraft) FindRangeBearing(aircraft->Lat, aircraft->Lon, u->Lat, u->Lon, &range, &bearing);
    // A negative value means nothing has been chosen yet. Ties go to the later unit, so without an
    // aircraft, where every range is 0, the last unit that qualifies is taken.
    if (nearest < 0 || range <= nearest) {
      nearest = range;
      if (best) *best = u;
    }
  }
  return static_cast<int16_t>(longest);
}

int16_t FindLongestRunwayNeeded(Group* group) {
  int longest = 0;
  if (!group) return 0;
  for (const Unit* u = group->Units; u; u = u->GroupNext) {
    if (!u->Air) continue;
    const uint8_t* res = KindOf(u->Class) == kPlaneAnnex ? annex_record(u->Class) : nullptr;
    // Reads the same byte that FindGroupLongestRunway uses as its need, so the two results can be
    // compared directly.
    if (res) longest = std::max<int>(longest, res[46]);
  }
  return static_cast<int16_t>(longest);
}

int16_t GetUnitNation(uint16_t cls) {
  const int kind = KindOf(cls);
  int offset = -1;
  switch (kind) {
    case kShipAnnex: offset = 72; break;
    case kSubAnnex: offset = 51; break;
    case kPlaneAnnex: offset = 87; break;
    case kBaseAnnex: {
      const uint8_t* res = annex_record(cls);
      // Bases hold the nation in the resident record, so this case returns without changing the
      // disk annex selection.
      return res ? res[2] : 0;
    }
    default: return 0;
  }
  SetResidentDiskAnnex(kind);
  const uint8_t* disk = annex_disk_record(cls);
  // A missing record gives 0, which cannot be told apart from nation 0.
  const int16_t nation = disk ? disk[offset] : 0;
  SetResidentDiskAnnex(-1);
  return nation;
}

const char* GetUnitNationName(uint16_t cls) {
  const int16_t n = GetUnitNation(cls);
  // An index outside the table gives an empty string instead of null, so the result can be printed
  // directly.
  if (n < 0 || n >= kCountryNames) return "";
  return CountryName[n];
}
