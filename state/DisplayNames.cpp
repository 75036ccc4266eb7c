// Display names and labels of units, classes, weapons, aircraft batches and contacts.
#include "state/DisplayNames.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/Records.h"
#include "state/BattlesetParameters.h"
#include "state/Measures.h"

// When set, MakeTargetDescString takes the level as 0xF0 and MakeTargetString turns on the three
// low position bits. The altitude band bit (8) is not forced, so a band still shows only when
// Known has it.
bool ShowAllFlag = false;

// Indexed by a unit's Band, so the order is fixed. Entries hold 10 bytes with the NUL, so a name
// can have 9 characters at most, as "Periscope" does.
const char alt_band_str[kBandCount][10] = {
    "VRY DEEP", "VDeep",    "Deep",     "Intermed", "Shallow",  "Snorkel",
    "Sea Level", "Periscope", "Sml Ship", "Med Ship", "Lrg Ship", "VLow Alt",
    "Low Alt",  "Med Alt",  "High Alt", "VHigh Alt", "ORBIT"};

namespace {

// Bounded formatting: the text is cut at the buffer's capacity.
char* format(char* buf, size_t size, const char* fmt, ...) {
  // With no room even for a NUL, buf must stay untouched; for any other size vsnprintf terminates
  // the text itself.
  if (size == 0) return buf;
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, size, fmt, args);
  va_end(args);
  return buf;
}

// The text goes through "%s", so a percent sign inside a name is copied and not taken as a format.
char* set_text(char* buf, size_t size, const char* text) { return format(buf, size, "%s", text); }

// A NUL-terminated name at off in a record of recSize bytes, cut at the record's end.
char* copy_record_name(char* buf, size_t size, const uint8_t* rec, int off, int recSize) {
  // strnlen stops at the record's end, so a name that fills its last bytes without a NUL is not
  // read past it. With offset 92 in a 100-byte record, at most 8 bytes are taken.
  if (rec == nullptr || off >= recSize) return set_text(buf, size, "");
  int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(rec + off), recSize - off));
  return format(buf, size, "%.*s", n, reinterpret_cast<const char*>(rec + off));
}

// Offset of the name in the disk records of each kind; -1 for kinds without one.
constexpr int kWeaponNameOffset[kAnnexKinds] = {-1, -1, 92, 11, 19, 10, 16, 6,
                                                4,  -1, -1, 8,  -1, -1, 16, -1};
// Indexed by annex kind, like the weapon table above. The two differ only at kinds 0, 1, 10 and
// 12, where the weapon table has -1 and so get_weapon_name yields an empty text.
constexpr int kDiskNameOffset[kAnnexKinds] = {87, 59, 92, 11, 19, 10, 16, 6,
                                              4,  -1, 5,  8,  45, -1, 16, -1};

// The name of an id's disk record, with the kind's disk table made resident first.
char* disk_name(char* buf, size_t size, uint16_t id, int nameOffset) {
  // The kNoAnnex test comes before annex_kind because the kind indexes kAnnexDiskSize. The record
  // is looked up only after its table is made resident, so keep that order.
  if (id == kNoAnnex || nameOffset < 0) return set_text(buf, size, "");
  int kind = annex_kind(id);
  SetResidentDiskAnnex(kind);
  return copy_record_name(buf, size, annex_disk_record(id), nameOffset, kAnnexDiskSize[kind]);
}

// The disk record of an id (its kind's disk table made resident), or null.
const uint8_t* resident_disk_record(uint16_t id) {
  // Gives the raw record to callers that need a byte of it and not its name; they must test for
  // null.
  if (id == kNoAnnex) return nullptr;
  SetResidentDiskAnnex(annex_kind(id));
  return annex_disk_record(id);
}

bool is_weapon_unit(const Unit* u) { return u->Type == 'M' || u->Type == 'T'; }

const char* size_word(int code) {
  switch (code) {
    case 2: case 12: return "Small";
    case 3: return "Med";
    case 5: case 7: case 13: return "Large";
    case 10: return "Vry Lg";
    case 11: return "Vry Sm";
    default: return "";
  }
}

}  // namespace

// At most two letters of the group's id, then the number padded to two digits: group "AB" and
// number 7 give "AB07", number 123 gives "AB123". A unit without a group shows the digits alone.
char* GetUnitId(const Unit* unit, char* buf, size_t size) {
  const char* letters = unit->Group != nullptr ? unit->Group->Id : "";
  return format(buf, size, "%.2s%02d", letters, unit->Number);
}

// 125 gives "12.5". Tenths should not be negative, since the remainder would bring a minus sign of
// its own.
char* get_range_str(char* buf, size_t size, int tenths) {
  return format(buf, size, "%d.%d", tenths / 10, tenths % 10);
}

// The index into ACShortType sits at byte 85 of a disk record but at byte 43 of a resident one. It
// stays -1 for another kind or a missing record, and the range check turns that into an empty
// text.
const char* get_ac_stype(const PlaneRec* plane) {
  int subtype = -1;
  uint16_t id = plane->Plane;
  if (annex_kind(id) == kPlaneAnnex && id != kNoAnnex) {
    if (annex_is_disk(id)) {
      if (const uint8_t* d = resident_disk_record(id)) subtype = d[85];
    } else if (const uint8_t* r = annex_record(id)) {
      subtype = r[43];
    }
  }
  if (subtype < 0 || subtype >= kACShortTypes) return "";
  return ACShortType[subtype];
}

// The order of the tests decides when several bits are set: 0x18 gives entry 4, not 2, because
// 0x10 is tested before 0x08. With none of the four bits the entry is 0.
const char* get_ac_status(uint8_t status) {
  int entry = 0;
  if (status & 0x10)
    entry = 4;
  else if (status & 0x20)
    entry = 5;
  else if (status & 0x40)
    entry = 6;
  else if (status & 0x08)
    entry = 2;
  return ACStatusString[entry];
}

// Byte 12 holds the LoadoutString index in both the disk and the resident record. No loadout reads
// "Empty", while a wrong kind, missing record or index past the table gives an empty text.
const char* get_ac_mission(uint16_t loadout) {
  if (loadout == kNoAnnex) return "Empty";
  if (annex_kind(loadout) != kLoadoutAnnex) return "";
  const uint8_t* rec = annex_is_disk(loadout) ? resident_disk_record(loadout) : annex_record(loadout);
  if (rec == nullptr || rec[12] >= kLoadoutStrings) return "";
  return LoadoutString[rec[12]];
}

// kNoAnnex is sorted out first because the kind is used as a table index. Kinds marked -1 come
// back empty from disk_name.
char* get_weapon_name(char* buf, size_t size, uint16_t weapon) {
  if (weapon == kNoAnnex) return set_text(buf, size, "");
  return disk_name(buf, size, weapon, kWeaponNameOffset[annex_kind(weapon)]);
}

// kDiskNameOffset also has names for kinds that are not sensors, so the kind is checked here
// before the lookup.
char* get_sensor_name(char* buf, size_t size, uint16_t sensor) {
  if (sensor == kNoAnnex) return set_text(buf, size, "");
  int kind = annex_kind(sensor);
  if (kind != kEcmAnnex && kind != kRadarAnnex && kind != kSonarAnnex)
    return set_text(buf, size, "");
  return disk_name(buf, size, sensor, kDiskNameOffset[kind]);
}

// A disk class gives the name in its disk record. For resident classes, ships and submarines have
// a name in the record, at byte 19 or 18, while planes and bases fall back on the unit's own Name.
char* GetUnitClass(char* buf, size_t size, const Unit* unit) {
  uint16_t id = unit->Class;
  if (id == kNoAnnex) return set_text(buf, size, "");
  int kind = annex_kind(id);
  bool disk = annex_is_disk(id);
  switch (kind) {
    case kPlaneAnnex:
    case kBaseAnnex:
      if (disk) return disk_name(buf, size, id, kDiskNameOffset[kind]);
      if (annex_record(id) == nullptr) return set_text(buf, size, "");
      // The precision stops at the field's width, so a Name that fills it without a NUL is not
      // overrun.
      return format(buf, size, "%.*s", static_cast<int>(sizeof unit->Name), unit->Name);
    case kShipAnnex:
    case kSubAnnex:
      if (disk) return disk_name(buf, size, id, kDiskNameOffset[kind]);
      return copy_record_name(buf, size, annex_record(id), kind == kShipAnnex ? 19 : 18,
                              kAnnexResidentSize[kind]);
    case kMissileAnnex:
    case kTorpAnnex:
      return get_weapon_name(buf, size, id);
    default:
      return set_text(buf, size, "");
  }
}

// Case matters in Type: 'A' is an aircraft whose Subtype indexes ACShortType, 'a' an airfield with
// a fixed word. Ship letters index ShipType instead, and an index past either table gives an empty
// text.
char* GetUnitType(char* buf, size_t size, const Unit* unit) {
  int s = unit->Subtype;
  switch (unit->Type) {
    case 'A': case 'H':
      return set_text(buf, size, s < kACShortTypes ? ACShortType[s] : "");
    case 'C': case 'S': case 'U':
      return set_text(buf, size, s < kShipTypes ? ShipType[s] : "");
    case 'a': return set_text(buf, size, "AFld");
    case 'b': return set_text(buf, size, "Base");
    case 'c': return set_text(buf, size, "City");
    case 'p': return set_text(buf, size, "Inst");
    default: return set_text(buf, size, "");
  }
}

const char* GetObjectName(char letter) {
  switch (letter) {
    case 'A': return "Plane";
    case 'C': return "Carrier";
    case 'H': return "Helo";
    case 'M': return "Missile";
    case 'S': return "Surface";
    case 'T': return "Torpedo";
    case 'U': return "Submarine";
    case 'a': return "Airfield";
    case 'b': return "Port & Airfield";
    case 'c': return "City";
    case 'p': return "Installation";
    default: return "";
  }
}

// Fixed sites take no suffix and 'R' is the bare word "Group"; 'S' with a nonzero group gives
// "Surface Group". A letter GetObjectName does not know leaves " Unit" or " Group" with its
// leading space.
char* myGetObjectType(char* buf, size_t size, char letter, int group) {
  if (letter == 'a' || letter == 'b' || letter == 'c' || letter == 'p')
    return set_text(buf, size, GetObjectName(letter));
  if (letter == 'R') return set_text(buf, size, "Group");
  return format(buf, size, "%s %s", GetObjectName(letter), group ? "Group" : "Unit");
}

// Coarser than GetObjectName on purpose of the level it serves: a helicopter and a plane both read
// "Airborne", and a carrier reads "Surface" like other ships.
char* GetContactType(char* buf, size_t size, const Unit* unit) {
  const char* kind;
  switch (unit->Type) {
    case 'A': case 'H': kind = "Airborne"; break;
    case 'C': case 'S': kind = "Surface"; break;
    case 'M': kind = "Missile"; break;
    case 'T': kind = "Torpedo"; break;
    case 'U': kind = "Sub"; break;
    default: kind = "Unknown"; break;
  }
  return format(buf, size, "%s contact", kind);
}

// The size code lies at a different byte for each kind. Missiles have it derived from bit 0 of
// byte 12, set for 11 ("Vry Sm") and clear for 12 ("Small"). Without a code, -1 ends as an empty
// text.
char* GetUnitSize(char* buf, size_t size, const Unit* unit) {
  int code = -1;
  int kind = annex_kind(unit->Class);
  const uint8_t* rec = annex_record(unit->Class);
  switch (kind) {
    case kShipAnnex: if (rec) code = rec[9]; break;
    case kSubAnnex: if (rec) code = rec[16]; break;
    case kPlaneAnnex: if (rec) code = rec[39]; break;
    case kMissileAnnex: if (rec) code = (rec[12] & 0x01) ? 11 : 12; break;
    case kTorpAnnex: if (unit->Class != kNoAnnex) code = 11; break;
    default: break;
  }
  return set_text(buf, size, size_word(code));
}

char* MakeTargetDescString(char* buf, size_t size, const Unit* unit) {
  // The high four bits of Known fill from the bottom, each level adding one: contact, kind, size,
  // type and class, then the name. Another pattern, such as 0x20, reaches the default and writes
  // nothing, so the caller must have initialised buf.
  int level = ShowAllFlag ? 0xF0 : (unit->Known & 0xF0);
  char a[64], b[64];
  switch (level) {
    case 0x00:
      return set_text(buf, size, "Contact");
    case 0x10:
      return GetContactType(buf, size, unit);
    case 0x30:
      return format(buf, size, "%s %s", GetUnitSize(a, unit), GetContactType(b, unit));
    case 0x70:
      if (is_weapon_unit(unit)) return get_weapon_name(buf, size, unit->Class);
      return format(buf, size, "%s %s", GetUnitType(a, unit), GetUnitClass(b, unit));
    case 0xF0:
      if (is_weapon_unit(unit)) return get_weapon_name(buf, size, unit->Class);
      // Class and name are cut at 15 characters apiece, so with the separator the text has at most
      // 32.
      if (unit->Type == 'S' || unit->Type == 'U' || unit->Type == 'C')
        return format(buf, size, "%-.15s: %-.15s", GetUnitClass(a, unit), unit->Name);
      return format(buf, size, "%.*s", static_cast<int>(sizeof unit->Name), unit->Name);
    default:
      return buf;  // a level the other side cannot have: the caller's text stays
  }
}

// Builds count, description and position in that order. With Known 0x79, a ship gets its type and
// class followed by a bearing and a band, such as "@45", the degree sign and " at Sea Level". With
// no position text the line ends in a space.
char* MakeTargetString(char* buf, size_t size, const Group* group, const Unit* unit) {
  int k = unit->Known;
  if (ShowAllFlag) k |= 7;
  char pos[48] = "";
  int count = 0;
  // Values 1 and 2 give only a bearing from the group, and 7 gives a count; other values add
  // neither.
  int fix = k & 7;
  if ((fix == 1 || fix == 2) && group != nullptr) {
    int32_t bearing = 0;
    FindRangeBearing(group->Lat, group->Lon, unit->Lat, unit->Lon, nullptr, &bearing);
    format(pos, sizeof pos, "@%d%c", SliverDeg(bearing), static_cast<char>(kDegreeByte));
  } else if (fix == 7) {
    if (is_weapon_unit(unit))
      count = unit->Missile != nullptr ? unit->Missile->Salvo : 0;
    else
      count = unit->Air != nullptr ? unit->Air->Count : 0;
  }
  if (k & 8) {
    size_t used = strlen(pos);
    const char* band = unit->Band < kBandCount ? alt_band_str[unit->Band] : "";
    // Appends behind the bearing in the remaining capacity, with a space only when there is a
    // bearing to part from.
    format(pos + used, sizeof pos - used, "%sat %s", used ? " " : "", band);
  }
  char countText[16] = "";
  if (count != 0) format(countText, sizeof countText, "%d ", count);
  // Must start empty, because MakeTargetDescString leaves the buffer alone for a level it does not
  // handle.
  char desc[80] = "";
  MakeTargetDescString(desc, unit);
  return format(buf, size, "%s%s %s", countText, desc, pos);
}

// The first event of type 24 or 28 for this group decides. If it carries no data the search ends
// with "NONE", and later events are not tried. At most 4 bytes are shown, and they need no NUL.
char* GetGroupTarget(char* buf, size_t size, const Group* group) {
  for (const SeavaneEvent* e = SeavaneEventHead; e != nullptr; e = e->Next) {
    int type = e->Flags & 0x3F;
    if (e->Group != group || (type != 24 && type != 28)) continue;
    if (e->Data == nullptr || e->DataLen == 0) break;
    int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(e->Data),
                                     e->DataLen < 4 ? e->DataLen : 4));
    return format(buf, size, "%.*s", n, reinterpret_cast<const char*>(e->Data));
  }
  return set_text(buf, size, "NONE");
}

// Several bits may be set, and the first test that matches wins: 0x90 gives "MAD", not "RADAR".
// The masks 0x500 and 0xA00 match on either of their two bits. index matters only for 0x2000,
// where one out of range gives an empty text and not null.
const char* GetSensorLabel(uint16_t method, int index) {
  if (method & 0x80) return "MAD";
  if (method & 0x08) return "TCS";
  if (method & 0x04) return "INFRARED";
  if (method & 0x01) return "VISUAL";
  if (method & 0x10) return "RADAR";
  if (method & 0x1000) return "SONOBUOY";
  if (method & 0x500) return "ACTIVE SONAR";
  if (method & 0xA00) return "PASSIVE SONAR";
  if (method & 0x4000) return "CZ";
  if (method & 0x20) return "ESM";
  if (method & 0x8000) return "SATELLITE";
  if (method & 0x2000) return (index >= 0 && index < kSosusLines) ? SOSUSNames[index] : "";
  return nullptr;
}
