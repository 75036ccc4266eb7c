/*
 * Turns the running game into a byte image and back. Saving walks the live lists into one vector,
 * replacing pointers by group ids, unit numbers or places in a list, and writes it through a
 * temporary file. Restoring goes in stages: the file is read, ReadSavedImage parses it into a
 * SavedImage, DatabaseListsFit compares that with the battleset, and then the old game is freed
 * and BuildGame makes the new one. GlobalFields drives both directions for the globals. Encoder
 * and parser must agree on order, counts and block limits, since the records carry no tags.
 */
#include "state/SavedGame.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "combat/Acoustic.h"
#include "combat/AirDefence.h"
#include "combat/Detection.h"
#include "combat/Losses.h"
#include "combat/SensorState.h"
#include "combat/WeaponDelivery.h"
#include "sim/AirOperations.h"
#include "sim/EventHandlers.h"
#include "sim/EventQueue.h"
#include "sim/MapState.h"
#include "sim/Movement.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "sim/Victory.h"
#include "sim/Weather.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/RecordImages.h"
#include "state/Records.h"
#include "state/ScenarioLoad.h"
#include "state/UnitsFromDatabase.h"

const char* SavedGameError = "";

namespace {

// Number of bytes SaveGame writes before it acts as if the write had failed; a negative value
// turns this off.
int64_t gFailAt = -1;

// Files larger than this are not saved games of this program.
constexpr size_t kMaxSavedGameBytes = 64u << 20;
constexpr size_t kEventHeader = 14;
// The encoded missile record is cut to this length on writing and padded with zeros again in
// ReadUnit.
constexpr size_t kMissileSavedBytes = 37;
// An air launch payload is one count byte followed by entries of 22 bytes, with a serial in bytes
// 18 to 21 of an entry. Entry 0 therefore has its serial at payload offset 19, entry 1 at 41.
constexpr size_t kLaunchEntry = 22;
// The shortest landing payload that is rewritten. It has a 4-byte batch reference, the host's
// group id from byte 4 and the host's unit number in byte 8.
constexpr size_t kLaunchLandPayload = 10;

// --- The saved globals -------------------------------------------------------------------------

enum class Kind : uint8_t { I8, U8, I16, U16, I32, U32, Bool, Kills, Unused };

// One saved global and its place in the file layouts. core is untyped, so kind must name the real
// type behind it, or the access would have the wrong width. A view field has a member pointer in
// v32 or v16 instead, and those are tested before kind.
struct GlobalField {
  uint16_t slot;      // file offset in the slot image versions
  uint8_t width;      // bytes in the images
  int16_t old;        // offset in the 230-byte image, -1 when it has none
  Kind kind;
  void* core;         // the core's global, or null for a view global or an unused slot
  int32_t SavedView::*v32 = nullptr;
  int16_t SavedView::*v16 = nullptr;
};

GlobalField F(uint16_t slot, uint8_t width, int16_t old, Kind kind, void* core) {
  return GlobalField{slot, width, old, kind, core};
}
GlobalField V(uint16_t slot, int16_t old, int32_t SavedView::*m) {
  GlobalField f{slot, 4, old, Kind::I32, nullptr};
  f.v32 = m;
  return f;
}
GlobalField V16(uint16_t slot, uint8_t width, int16_t old, int16_t SavedView::*m) {
  GlobalField f{slot, width, old, Kind::I16, nullptr};
  f.v16 = m;
  return f;
}

// The globals in the order of the slot image; the packed image holds them in the same order.
const std::vector<GlobalField>& GlobalFields() {
  // Rows must not be dropped or reordered: the packed layout has no offsets here, and
  // PackedOffsets adds up the widths. That is why slot 171 keeps an Unused row, whose 2 bytes hold
  // the later packed offsets in place. Slot offsets count from the start of the file, so the first
  // one, 7, is byte 3 of the image behind the 4-byte version.
  static const std::vector<GlobalField> fields = {
      V16(7, 1, 0, &SavedView::WhichWindowLast),
      V(11, 1, &SavedView::LastGroupX), V(15, 5, &SavedView::LastGroupY),
      V(19, 9, &SavedView::LastUnitX), V(23, 13, &SavedView::LastUnitY),
      V(27, 17, &SavedView::NewGroupX), V(31, 21, &SavedView::NewGroupY),
      V(35, 25, &SavedView::NewUnitX), V(39, 29, &SavedView::NewUnitY),
      V(43, 70, &SavedView::MaxX2), V(47, 74, &SavedView::MaxY2),
      F(51, 4, 78, Kind::I32, &BaseLOS), F(55, 4, 62, Kind::I32, &BOsLat), F(59, 4, 66, Kind::I32, &BOsLon),
      F(63, 4, 104, Kind::I32, &TimeFactor), F(67, 4, -1, Kind::I32, &NewTimeFactor),
      F(71, 4, 149, Kind::I32, &EffectTime101), F(75, 4, 153, Kind::I32, &EffectTime102),
      F(79, 4, 157, Kind::I32, &EffectTime103), F(83, 4, 161, Kind::I32, &EffectTime104),
      F(87, 4, 165, Kind::I32, &EffectTimeVic), F(91, 4, 169, Kind::I32, &AirTime),
      F(95, 4, 173, Kind::I32, &MoveTime), F(99, 4, 177, Kind::I32, &WeatherTime),
      F(103, 4, 181, Kind::I32, &LastCommandTime), F(107, 4, 185, Kind::I32, &EffectTimeStaff),
      F(111, 4, 189, Kind::I32, &SearchTime), F(115, 4, 113, Kind::I32, &GameTime),
      V(119, -1, &SavedView::DialMouseLon), V(123, -1, &SavedView::DialMouseLat),
      F(127, 4, 141, Kind::I32, &GameTimeLeft), F(131, 4, 145, Kind::U32, &OldGameTime),
      F(135, 2, 46, Kind::U16, &NUM_GROUPS), F(139, 2, 48, Kind::U16, &NUM_UNITS),
      F(143, 2, 50, Kind::U16, &NUM_PLANES), F(147, 2, 52, Kind::U16, &NUM_SVA_EVENTS),
      F(151, 2, 82, Kind::U16, &SearchRange), F(155, 2, 84, Kind::U16, &SearchBearing),
      F(159, 2, 34, Kind::U16, &current_id_friendly), F(163, 2, 36, Kind::U16, &current_id_enemy),
      F(167, 2, 38, Kind::U16, &current_id_other), F(171, 2, -1, Kind::Unused, nullptr),
      F(175, 2, 108, Kind::I16, &ScenarioNumber), F(179, 2, 111, Kind::U16, &MaxSearchRange),
      F(183, 2, 92, Kind::I16, &OpScale), F(187, 2, 94, Kind::I16, &TacScale),
      F(195, 12, 117, Kind::Kills, UnitKillCounts),
      F(207, 1, 193, Kind::U8, &WhoFinishedFirst), F(211, 1, 40, Kind::U8, &CurrentVictoryLevel),
      F(215, 1, 54, Kind::U8, &FriendlySide), F(219, 1, 55, Kind::U8, &EnemySide),
      F(223, 1, 91, Kind::U8, &VictoryToggle), F(227, 1, 33, Kind::Bool, &ShowAllFlag),
      F(231, 1, 57, Kind::U8, &Day), F(235, 1, 58, Kind::I8, &CzRange), F(239, 1, 59, Kind::I8, &CzWidth),
      F(243, 1, 87, Kind::U8, &BlueNukeFlag), F(247, 1, 88, Kind::U8, &RedNukeFlag),
      F(251, 1, 110, Kind::U8, &MaxSearchAltBand),
      F(255, 2, 194, Kind::I16, &op_map_minx), F(259, 2, 196, Kind::I16, &op_map_miny),
      V16(263, 2, 198, &SavedView::op_map_midx), V16(267, 2, 200, &SavedView::op_map_midy),
      V16(271, 2, 202, &SavedView::op_map_maxx), V16(275, 2, 204, &SavedView::op_map_maxy),
      F(279, 4, 206, Kind::I32, &tac_map_minx), F(283, 4, 210, Kind::I32, &tac_map_miny),
      V(287, 214, &SavedView::tac_map_midx), V(291, 218, &SavedView::tac_map_midy),
      V(295, 222, &SavedView::tac_map_maxx), V(299, 226, &SavedView::tac_map_maxy),
  };
  return fields;
}

// Little-endian whatever the machine: the bytes 34 12 give 0x1234. Nothing is sign-extended, so
// callers cast to the signed type of the right width.
uint64_t GetLE(const uint8_t* p, int width) {
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= uint64_t{p[i]} << (8 * i);
  return v;
}
void PutLE(uint8_t* p, int width, uint64_t v) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Signed values pass through the unsigned type of their own width, so an int16 of -1 becomes
// 0xFFFF and not 64 set bits. The kill counts are an array that EncodeGlobals copies by itself,
// and the unused slot is written as 0.
uint64_t FieldValue(const GlobalField& f, const SavedView& view) {
  if (f.v32) return static_cast<uint32_t>(view.*f.v32);
  if (f.v16) return static_cast<uint16_t>(view.*f.v16);
  switch (f.kind) {
    case Kind::I8: return static_cast<uint8_t>(*static_cast<int8_t*>(f.core));
    case Kind::U8: return *static_cast<uint8_t*>(f.core);
    case Kind::Bool: return *static_cast<bool*>(f.core) ? 1 : 0;
    case Kind::I16: return static_cast<uint16_t>(*static_cast<int16_t*>(f.core));
    case Kind::U16: return *static_cast<uint16_t*>(f.core);
    case Kind::I32: return static_cast<uint32_t>(*static_cast<int32_t*>(f.core));
    case Kind::U32: return *static_cast<uint32_t*>(f.core);
    case Kind::Kills:
    case Kind::Unused: return 0;
  }
  return 0;
}

// The reverse of FieldValue: the value is cut to the width of the variable and then made signed,
// so 0xFFFF in an I16 field comes back as -1.
void SetField(const GlobalField& f, SavedView& view, uint64_t v) {
  if (f.v32) {
    view.*f.v32 = static_cast<int32_t>(static_cast<uint32_t>(v));
  } else if (f.v16) {
    view.*f.v16 = static_cast<int16_t>(static_cast<uint16_t>(v));
  } else {
    switch (f.kind) {
      case Kind::I8: *static_cast<int8_t*>(f.core) = static_cast<int8_t>(static_cast<uint8_t>(v)); break;
      case Kind::U8: *static_cast<uint8_t*>(f.core) = static_cast<uint8_t>(v); break;
      // Reduced to true or false first, because a bool must not hold another byte value such as 2.
      case Kind::Bool: *static_cast<bool*>(f.core) = (v & 0xFF) != 0; break;
      case Kind::I16: *static_cast<int16_t*>(f.core) = static_cast<int16_t>(static_cast<uint16_t>(v)); break;
      case Kind::U16: *static_cast<uint16_t*>(f.core) = static_cast<uint16_t>(v); break;
      case Kind::I32: *static_cast<int32_t*>(f.core) = static_cast<int32_t>(static_cast<uint32_t>(v)); break;
      case Kind::U32: *static_cast<uint32_t*>(f.core) = static_cast<uint32_t>(v); break;
      case Kind::Kills:
      case Kind::Unused: break;
    }
  }
}

// Offsets of each field in the packed image: the slot order, without the slots' padding.
std::vector<int> PackedOffsets() {
  std::vector<int> at;
  int off = 0;
  for (const GlobalField& f : GlobalFields()) {
    at.push_back(off);
    off += f.width;
  }
  return at;
}

// The 299 bytes of the slot image for the current globals.
void EncodeGlobals(const SavedView& view, uint8_t* out) {
  // Many slots are wider than their value; clearing first gives the gaps a fixed content instead
  // of what the caller's buffer held.
  std::memset(out, 0, kSlotGlobalsSize);
  for (const GlobalField& f : GlobalFields()) {
    // The slot offsets include the 4-byte version word, which is not part of this image.
    uint8_t* p = out + (f.slot - 4);
    if (f.kind == Kind::Kills)
      std::memcpy(p, UnitKillCounts, 12);
    else
      PutLE(p, f.width, FieldValue(f, view));
  }
}

// Sets the globals from an image of the given version (its size was checked by the caller).
void DecodeGlobals(uint32_t version, const uint8_t* in, SavedView& view) {
  const std::vector<int> packed = PackedOffsets();
  const std::vector<GlobalField>& fields = GlobalFields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const GlobalField& f = fields[i];
    if (f.kind == Kind::Unused) continue;
    const uint8_t* p = nullptr;
    if (version == kSaveVersion13) {
      // A global the oldest layout lacks keeps its present value, such as DialMouseLon, which
      // BuildGame has filled from the current view.
      if (f.old < 0) continue;
      if (f.kind == Kind::Kills) {
        // The oldest layout spaces the twelve counts 2 bytes apart, from 117 to 139, and the low
        // byte of each is taken.
        for (int k = 0; k < 12; ++k) UnitKillCounts[k] = in[f.old + 2 * k];
        continue;
      }
      p = in + f.old;
    } else if (version == kSaveVersionF8) {
      p = in + packed[i];
    } else {
      p = in + (f.slot - 4);
    }
    if (f.kind == Kind::Kills)
      std::memcpy(UnitKillCounts, p, 12);
    else
      SetField(f, view, GetLE(p, f.width));
  }
  // Only the oldest version stores the active window.
  if (version == kSaveVersion13) ActiveWindow = static_cast<int16_t>(GetLE(in + 100, 2));
}

// --- Writing -----------------------------------------------------------------------------------

struct Out {
  // The caller's vector. Its size doubles as the file offset, so it has to be empty when writing
  // starts.
  std::vector<uint8_t>& b;
  void u8(uint8_t v) { b.push_back(v); }
  void u16(uint16_t v) { PutN(v, 2); }
  void u32(uint32_t v) { PutN(v, 4); }
  void PutN(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void bytes(const uint8_t* p, size_t n) { b.insert(b.end(), p, p + n); }
  // Leaves room for the block's end offset and returns where to fill it in. That is an index and
  // not a pointer, because the vector may move as it grows.
  size_t BeginBlock() {
    const size_t at = b.size();
    u32(0);
    return at;
  }
  // The stored value counts from the start of the file: a block begun at 303 with 100 bytes of
  // content ends at 303 + 4 + 100 = 407.
  void EndBlock(size_t at) { PutLE(&b[at], 4, b.size()); }
};

// Such events are left out of the file. The event counts, the queue positions and the written
// lists all apply this test and must go on agreeing, or the reader would lose its place. kind is
// used only when data_u8 succeeds, so a payload too short for byte 4 is kept as an ordinary event.
bool IsComputerStrikeOrder(const SeavaneEvent* e) {
  if (SeavaneEventType(e) != kEvAI) return false;
  uint8_t kind = 0;
  return data_u8(SeavaneEventData(e), 4, &kind) && kind == 2;
}

// No group, or one that is not valid, gives four zero bytes, which GroupOfId turns back into null
// by looking at the first.
void GroupIdField(const Group* g, uint8_t* out) {
  std::memset(out, 0, 4);
  if (g && IsValidPtr(g)) std::memcpy(out, g->Id, 4);
}

// A unit is named by the first two characters of its group's id, a 0 and its number: unit 3 of
// group AB gives 'A', 'B', 0, 3. The 0 ends the id when UnitOfRef passes the bytes on as a string.
// A null unit, or one without a valid group, gives four zeros and reads back as null.
void UnitRef(const Unit* u, uint8_t* out) {
  std::memset(out, 0, 4);
  if (!u || !IsValidPtr(u) || !u->Group || !IsValidPtr(u->Group)) return;
  out[0] = static_cast<uint8_t>(u->Group->Id[0]);
  out[1] = static_cast<uint8_t>(u->Group->Id[1]);
  out[3] = u->Number;
}

// Position of the event among the queued events the file keeps, or -1 when it is not queued.
int32_t QueuePosition(const SeavaneEvent* target) {
  int32_t n = 0;
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
    // Skipped without being counted, because the order will not be in the file and the position
    // must match the reader's numbering.
    if (IsComputerStrikeOrder(e)) continue;
    if (e == target) return n;
    ++n;
  }
  return -1;
}

// Header bytes 0 to 3 are the owner's id, 4 the unit, 6 to 9 the time, 10 the flags and 12 to 13
// the payload length; the others stay 0. The payload is edited in a copy, so saving leaves the
// running event as it is. Two launch types hold serials, which do not carry over to a restored
// game and are exchanged for places in a list.
void WriteEvent(Out& o, const SeavaneEvent* e, bool queued) {
  uint8_t h[kEventHeader] = {};
  GroupIdField(e->Group, h);
  h[4] = e->Unit;
  PutLE(h + 6, 4, static_cast<uint32_t>(e->Time));
  h[10] = e->Flags;
  const EventData d = SeavaneEventData(e);
  const uint8_t type = SeavaneEventType(e);
  std::vector<uint8_t> payload(d.data, d.data + d.len);
  if (type == kEvLaunchAir && d.len > 0) {
    const uint32_t n = LaunchRecordCount(d);
    // Sized by the record count, so the payload is the count byte plus whole entries: 2 entries
    // give 45 bytes.
    payload.resize(1 + kLaunchEntry * n);
    payload[0] = static_cast<uint8_t>(n);
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t* entry = &payload[1 + kLaunchEntry * i];
      const uint32_t serial = static_cast<uint32_t>(GetLE(entry + 18, 4));
      uint32_t stored = 0;
      if (queued && serial) {
        const SeavaneEvent* patrol = FindSeavaneEventBySerial(serial);
        const int32_t at = patrol ? QueuePosition(patrol) : -1;
        // The place is stored plus one so that 0 can mean no patrol; the first kept event of the
        // queue is 1. Events on path points come here with queued false and get 0.
        if (at >= 0) stored = static_cast<uint32_t>(at) + 1;
      }
      PutLE(entry + 18, 4, stored);
    }
  } else if (type == kEvLaunchLand && d.len >= kLaunchLandPayload) {
    // The batch is named by its place among the host's carried batches.
    const uint32_t serial = static_cast<uint32_t>(GetLE(d.data, 4));
    Group* hostGroup = IdtoGroupPtr(reinterpret_cast<const char*>(d.data + 4));
    Unit* host = hostGroup ? IdtoUnitPtr(hostGroup, d.data[8]) : nullptr;
    uint32_t at = 0;
    // If no batch has the serial, at ends as the length of the list; MakeEvent then steps past the
    // last batch and stores 0. Without a host, at stays 0.
    for (const PlaneRec* p = host ? host->Planes : nullptr; p && p->Serial != serial; p = p->Next) ++at;
    PutLE(payload.data(), 4, at);
  }
  PutLE(h + 12, 2, payload.size());
  o.bytes(h, sizeof h);
  o.bytes(payload.data(), payload.size());
}

void WriteEventList(Out& o, const SeavaneEvent* first, bool queued) {
  for (const SeavaneEvent* e = first; e; e = e->Next)
    if (!IsComputerStrikeOrder(e)) WriteEvent(o, e, queued);
}

// Writes the fixed unit image and then planes, mounts, magazines, flight, missile and region, the
// order ReadUnit repeats. The pointer slots get a new use: the first 4 bytes hold the group id and
// the three list slots hold counts. The Air, Missile and Region slots are left as encoded, since
// the reader takes a nonzero value there to mean that the record follows.
void WriteUnit(Out& o, const Unit* u) {
  uint8_t image[kUnitImageSize];
  encode_Unit(*u, image);
  GroupIdField(u->Group, image);
  for (size_t off : {UnitSlot::Prev, UnitSlot::Next, UnitSlot::GroupPrev, UnitSlot::GroupNext}) put_image_u32(image, off, 0);
  uint32_t mounts = 0, mags = 0, planes = 0;
  for (const MntRec* m = u->Mounts; m; m = m->Next) ++mounts;
  for (const MagRec* m = u->Mags; m; m = m->Next) ++mags;
  for (const PlaneRec* p = u->Planes; p; p = p->Next) ++planes;
  put_image_u32(image, UnitSlot::Mounts, mounts);
  put_image_u32(image, UnitSlot::Mags, mags);
  put_image_u32(image, UnitSlot::Planes, planes);
  o.bytes(image, sizeof image);
  for (const PlaneRec* p = u->Planes; p; p = p->Next) {
    uint8_t r[kPlaneRecImageSize];
    encode_PlaneRec(*p, r);
    put_image_u32(r, kNextSlot, 0);
    o.bytes(r, sizeof r);
  }
  for (const MntRec* m = u->Mounts; m; m = m->Next) {
    uint8_t r[kMntRecImageSize];
    encode_MntRec(*m, r);
    put_image_u32(r, kNextSlot, 0);
    o.bytes(r, sizeof r);
  }
  for (const MagRec* m = u->Mags; m; m = m->Next) {
    uint8_t r[kMagRecImageSize];
    encode_MagRec(*m, r);
    put_image_u32(r, kNextSlot, 0);
    o.bytes(r, sizeof r);
  }
  if (u->Air) {
    uint8_t r[kAirRecImageSize];
    encode_AirRec(*u->Air, r);
    UnitRef(u->Air->Home, r);
    o.bytes(r, sizeof r);
  }
  if (u->Missile) {
    uint8_t r[kMissileRecImageSize];
    const MissileRec& m = *u->Missile;
    encode_MissileRec(m, r);
    UnitRef(m.Target, r + MissileRecSlot::Target);
    UnitRef(m.Launcher, r + MissileRecSlot::Launcher);
    uint32_t at = 0;
    // The mount is named by its place in the launcher's list. One that is not in the list gives
    // the list's length, and BuildGame then walks off the end to null.
    if (m.Launcher && IsValidPtr(m.Launcher))
      for (const MntRec* k = m.Launcher->Mounts; k && k != m.LauncherMount; k = k->Next) ++at;
    put_image_u32(r, MissileRecSlot::LauncherMount, m.Launcher && IsValidPtr(m.Launcher) ? at : 0);
    o.bytes(r, kMissileSavedBytes);
  }
  if (u->Region) {
    uint8_t r[kURegionImageSize];
    encode_URegion(*u->Region, r);
    o.bytes(r, sizeof r);
  }
}

// The Region slot is not cleared, because ReadGroupImage takes a nonzero value there as the sign
// of a region record. For a storm no such record is written, and the reader does not ask for the
// sign.
void WriteGroupImage(Out& o, const Group* g) {
  uint8_t image[kGroupImageSize];
  encode_Group(*g, image);
  for (size_t off : {GroupSlot::Prev, GroupSlot::Next, GroupSlot::Units, GroupSlot::Path}) put_image_u32(image, off, 0);
  o.bytes(image, sizeof image);
}

}  // namespace

// Builds the complete file in memory: version, globals, database lists with the groups, units,
// paths, then the queue with five lists. It also sets the three count globals, so it is not a pure
// read of the game.
bool EncodeSavedGame(std::vector<uint8_t>* file) {
  if (!file) return false;
  file->clear();
  Out o{*file};
  // The counts are taken from the lists themselves and must be set before EncodeGlobals, because
  // the globals image is where ReadSavedImage learns how many groups, units and events to read.
  NUM_GROUPS = 0;
  NUM_UNITS = 0;
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next) {
    ++NUM_GROUPS;
    for (const Unit* u = g->Units; u; u = u->GroupNext) ++NUM_UNITS;
  }
  NUM_SVA_EVENTS = 0;
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (!IsComputerStrikeOrder(e)) ++NUM_SVA_EVENTS;

  SavedView view;
  SeamSaveView(&view);
  o.u32(kSaveVersion);
  uint8_t globals[kSlotGlobalsSize];
  EncodeGlobals(view, globals);
  o.bytes(globals, sizeof globals);

  // Block 1: the database lists and the groups.
  size_t block = o.BeginBlock();
  // The counts of the kinds come first, then their ids in one run. A kind that has a count but no
  // id list is filled up with kNoAnnex, so ids and counts still match.
  for (int k = 0; k < kAnnexKinds; ++k) o.u16(AnnexMemRecCount[k]);
  for (int k = 0; k < kAnnexKinds; ++k)
    for (int i = 0; i < AnnexMemRecCount[k]; ++i) o.u16(annex_disk_id_list[k] ? annex_disk_id_list[k][i] : kNoAnnex);
  // Counted during the group walk, because the path block begins with this number.
  uint16_t withPath = 0;
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next) {
    WriteGroupImage(o, g);
    if (g->Region) {
      uint8_t r[kURegionImageSize];
      encode_URegion(*g->Region, r);
      o.bytes(r, sizeof r);
    }
    if (g->Path) ++withPath;
  }
  o.EndBlock(block);

  // Unit blocks: 24 units in the first, 25 in each further one.
  block = o.BeginBlock();
  int written = 0;
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next)
    for (const Unit* u = g->Units; u; u = u->GroupNext) {
      // Counting from 0, a new block starts at units 24, 49 and 74. The test comes before the unit
      // is written, so exactly 24 units need no second block.
      if (written >= kUnitsInFirstBlock && (written - kUnitsInFirstBlock) % kUnitsPerBlock == 0) {
        o.EndBlock(block);
        block = o.BeginBlock();
      }
      WriteUnit(o, u);
      ++written;
    }
  // The selected group and unit share the last unit block; in a game without units they are its
  // whole content.
  uint8_t active[8];
  GroupIdField(ActGroupPtr, active);
  UnitRef(ActUnitPtr, active + 4);
  o.bytes(active, sizeof active);
  o.EndBlock(block);

  // The path block.
  block = o.BeginBlock();
  o.u16(withPath);
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (!g->Path) continue;
    const size_t path = o.BeginBlock();
    // The number of points is not known until the list has been walked, so two bytes are reserved
    // behind the path's end offset and filled in below.
    const size_t countAt = file->size();
    o.u16(0);
    uint8_t id[4];
    GroupIdField(g, id);
    o.bytes(id, 4);
    uint16_t points = 0;
    for (const PathRec* p = g->Path; p; p = p->Next) {
      ++points;
      o.u32(static_cast<uint32_t>(p->Lon));
      o.u32(static_cast<uint32_t>(p->Lat));
      // Counted with the same filter WriteEventList applies, since the reader takes exactly this
      // many events.
      uint16_t events = 0;
      for (const SeavaneEvent* e = p->Events; e; e = e->Next)
        if (!IsComputerStrikeOrder(e)) ++events;
      o.u16(events);
      WriteEventList(o, p->Events, false);
    }
    PutLE(&(*file)[countAt], 2, points);
    o.EndBlock(path);
  }
  o.EndBlock(block);

  // The event block and the five lists.
  block = o.BeginBlock();
  // No count stands in front of the queue: it is in the globals as NUM_SVA_EVENTS.
  WriteEventList(o, SeavaneEventHead, true);
  // The five lists are written alike, a 2-byte count and then fixed-size records, so a list is
  // walked once to count and once to write.
  uint16_t n = 0;
  for (const VictoryCondition* c = VictoryConditionsList; c; c = c->Next) ++n;
  o.u16(n);
  for (const VictoryCondition* c = VictoryConditionsList; c; c = c->Next) {
    uint8_t r[kVictoryConditionSize];
    EncodeVictoryCondition(*c, r);
    o.bytes(r, sizeof r);
  }
  n = 0;
  for (const Group* s = WeatherGroups; s; s = s->Next) ++n;
  o.u16(n);
  for (const Group* s = WeatherGroups; s; s = s->Next) WriteGroupImage(o, s);
  n = 0;
  for (const DeadUnitRec* d = AllDeadUnitsPtr; d; d = d->Next) ++n;
  o.u16(n);
  for (const DeadUnitRec* d = AllDeadUnitsPtr; d; d = d->Next) {
    uint8_t r[kDeadUnitRecSize];
    EncodeDeadUnitRec(*d, r);
    o.bytes(r, sizeof r);
  }
  n = 0;
  for (const SpecialRegion* s = SonobuoyRegionHead; s; s = s->Next) ++n;
  o.u16(n);
  for (const SpecialRegion* s = SonobuoyRegionHead; s; s = s->Next) {
    uint8_t r[kSpecialRegionImageSize];
    encode_SpecialRegion(*s, r);
    put_image_u32(r, kNextSlot, 0);
    o.bytes(r, sizeof r);
  }
  n = 0;
  for (const NewContact* c = NewContactList; c; c = c->Next) ++n;
  o.u16(n);
  for (const NewContact* c = NewContactList; c; c = c->Next) {
    uint8_t r[kNewContactImageSize];
    encode_NewContact(*c, r);
    put_image_u32(r, NewContactSlot::Next, 0);
    // Target and Detector become unit references, which BuildGame looks up again among the
    // restored units.
    UnitRef(c->Target, r + NewContactSlot::Target);
    UnitRef(c->Detector, r + NewContactSlot::Detector);
    o.bytes(r, sizeof r);
  }
  o.EndBlock(block);
  return true;
}

void SetSaveWriteFailureAt(int64_t byte) { gFailAt = byte; }

// The bytes go to a second file beside the target, and a complete one is renamed over it, so a
// failed write leaves an earlier save in place. On failure the partial file is removed.
bool SaveGame(const char* path) {
  if (!path || !*path) return false;
  std::vector<uint8_t> bytes;
  if (!EncodeSavedGame(&bytes)) return false;
  const std::string temp = std::string(path) + ".partial";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  size_t length = bytes.size();
  bool ok = true;
  // With a limit of 100 and a 5000-byte game, 100 bytes are written and the save fails; a limit at
  // or past the length has no effect.
  if (gFailAt >= 0 && static_cast<uint64_t>(gFailAt) < length) {
    length = static_cast<size_t>(gFailAt);
    ok = false;
  }
  if (length && std::fwrite(bytes.data(), 1, length, f) != length) ok = false;
  // Output is buffered, so a full disk may first show up at the flush or the close; both results
  // count before the rename.
  if (std::fflush(f) != 0) ok = false;
  if (std::fclose(f) != 0) ok = false;
  if (!ok || std::rename(temp.c_str(), path) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  MakeWindowTitle();
  return true;
}

// --- Reading -----------------------------------------------------------------------------------

namespace {

// A bounded reader over the file's bytes: every take is checked against the current block.
struct In {
  const uint8_t* data;
  size_t size;
  // Must not pass end: Have and Fits compute end - pos in an unsigned type, which would wrap to a
  // huge room.
  size_t pos = 0;
  size_t end = 0;  // end of the current block (the whole file before the first block)
  bool ok = true;
  const char* why = "";

  bool Fail(const char* what) {
    // The first failure is the one reported, since later ones may merely follow from it. ok is not
    // set back to true, so further takes return null.
    if (ok) why = what;
    ok = false;
    return false;
  }
  bool Have(size_t n, const char* what) { return ok && (n <= end - pos || Fail(what)); }
  const uint8_t* Take(size_t n, const char* what) {
    if (!Have(n, what)) return nullptr;
    const uint8_t* p = data + pos;
    pos += n;
    return p;
  }
  uint16_t U16(const char* what) {
    // A failed read gives 0, which is also a valid value, so ok has to be looked at before the
    // number is relied on.
    const uint8_t* p = Take(2, what);
    return p ? static_cast<uint16_t>(GetLE(p, 2)) : 0;
  }
  uint32_t U32(const char* what) {
    const uint8_t* p = Take(4, what);
    return p ? static_cast<uint32_t>(GetLE(p, 4)) : 0;
  }
  // The next block begins at the end of the one before; its end lies ahead and inside the file.
  bool NextBlock(const char* what) {
    if (!ok) return false;
    // Jumping to end skips what the last block may hold beyond the parts that were read. The limit
    // is then opened to the whole file for the 4-byte offset and drawn in to the new block below.
    pos = end;
    end = size;
    const uint32_t blockEnd = U32(what);
    if (!ok) return false;
    if (blockEnd < pos || blockEnd > size) return Fail(what);
    end = blockEnd;
    return true;
  }
  // Counted records that must fit in what is left of the block.
  bool Fits(uint64_t count, size_t each, const char* what) {
    // Dividing the room left avoids the overflow that count x each could have: with 130 bytes left
    // and records of 60, two fit. After a true result, taking that many records of that size
    // cannot fail, which is why callers use those pointers untested.
    return ok && ((each == 0 || count <= (end - pos) / each) || Fail(what));
  }
};

// An event as stored: owner is still an id, and launch payloads still hold list places where
// MakeEvent and ResolveLaunchReferences later put serials.
struct SavedEventImage {
  std::array<uint8_t, 4> owner{};
  uint8_t unit = 0;
  int32_t time = 0;
  uint8_t flags = 0;
  std::vector<uint8_t> payload;
};

// A unit with its lists held by value. BuildGame does not use the pointers inside rec, air and
// missile; it resolves the 4-byte references beside them, and mountAt, once the units exist.
struct SavedUnit {
  Unit rec;
  std::array<uint8_t, 4> group{};
  std::vector<PlaneRec> planes;
  std::vector<MntRec> mounts;
  std::vector<MagRec> mags;
  bool hasAir = false, hasMissile = false, hasRegion = false;
  AirRec air;
  std::array<uint8_t, 4> home{};
  MissileRec missile;
  std::array<uint8_t, 4> target{}, launcher{};
  uint32_t mountAt = 0;
  URegion region;
};

struct SavedGroupImage {
  Group rec;
  bool hasRegion = false;
  URegion region;
};

struct SavedPoint {
  int32_t lon = 0, lat = 0;
  std::vector<SavedEventImage> events;
};

struct SavedPath {
  std::array<uint8_t, 4> group{};
  std::vector<SavedPoint> points;
};

struct SavedContact {
  NewContact rec;
  std::array<uint8_t, 4> target{}, detector{};
};

// Everything a file holds, read and checked before the running game is touched.
struct SavedImage {
  uint32_t version = 0;
  std::vector<uint8_t> globals;
  // Counts and ids as raw bytes, because BuildGame hands them to read_annex_lists in file form.
  std::vector<uint8_t> annexLists;
  std::vector<SavedGroupImage> groups;
  std::vector<SavedUnit> units;
  std::array<uint8_t, 8> active{};
  std::vector<SavedPath> paths;
  std::vector<SavedEventImage> events;
  std::vector<std::array<uint8_t, kVictoryConditionSize>> conditions;
  std::vector<Group> storms;
  std::vector<DeadUnitRec> dead;
  std::vector<SpecialRegion> buoys;
  std::vector<SavedContact> contacts;
};

// The earlier group layout: the id four bytes sooner and the type after it.
void UpgradeGroupImage(uint8_t* image) {
  uint8_t old[kGroupImageSize];
  // The id moves from bytes 116 to 119 up by one to 117 to 120, and the type from 120 to 116. The
  // two ranges overlap, so the bytes come from a copy.
  std::memcpy(old, image, sizeof old);
  image[116] = old[120];
  std::memcpy(image + 117, old + 116, 4);
  image[123] = 0;
}

// The earlier unit layout, moved field by field to the present offsets.
void UpgradeUnitImage(uint8_t* image) {
  struct Move {
    uint8_t from, to, length;
  };
  // The rows give old offset, new offset and length. Together they cover bytes 0 to 234 once on
  // either side, so nothing is lost or written twice, and a change must keep that. The members are
  // single bytes and cannot name an offset above 255.
  static const Move moves[] = {
      {0, 0, 40},    {40, 110, 4},  {44, 40, 28},  {72, 114, 8},   {80, 68, 4},   {84, 72, 2},   {86, 74, 12},
      {98, 86, 2},   {100, 88, 2},  {102, 152, 2}, {104, 154, 2},  {106, 156, 6}, {112, 162, 6}, {118, 168, 2},
      {120, 90, 20}, {140, 122, 18}, {158, 140, 1}, {159, 141, 1}, {160, 142, 4}, {164, 146, 6}, {170, 170, 65},
  };
  uint8_t old[kUnitImageSize];
  std::memcpy(old, image, sizeof old);
  for (const Move& m : moves) std::memcpy(image + m.to, old + m.from, m.length);
}

std::array<uint8_t, 4> Id4(const uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }

// Mirrors WriteEvent. The length is read as signed, so 0x8000 and above are refused; 0 is valid
// and leaves the payload empty.
bool ReadEvent(In& in, SavedEventImage* e) {
  const uint8_t* h = in.Take(kEventHeader, "the file ends inside an event");
  if (!h) return false;
  e->owner = Id4(h);
  e->unit = h[4];
  e->time = static_cast<int32_t>(GetLE(h + 6, 4));
  e->flags = h[10];
  const int16_t length = static_cast<int16_t>(GetLE(h + 12, 2));
  if (length < 0) return in.Fail("an event with a negative payload length");
  const uint8_t* p = in.Take(static_cast<size_t>(length), "an event payload runs past its block");
  if (!p) return false;
  e->payload.assign(p, p + length);
  return true;
}

// Works on a copy, because the upgrade rewrites the image in place and the file's bytes are const.
// Storms pass a null hasRegion, as no region record stands behind them.
bool ReadGroupImage(In& in, uint32_t version, Group* g, bool* hasRegion, const char* what) {
  const uint8_t* p = in.Take(kGroupImageSize, what);
  if (!p) return false;
  uint8_t image[kGroupImageSize];
  std::memcpy(image, p, sizeof image);
  if (version == kSaveVersion08) UpgradeGroupImage(image);
  decode_Group(image, *g);
  if (hasRegion) *hasRegion = image_u32(image, GroupSlot::Region) != 0;
  return true;
}

// Takes the parts in the order WriteUnit put them. The three counts come from the list slots, and
// each is compared with the room in the block before its records are created, so a wild count
// costs no memory.
bool ReadUnit(In& in, uint32_t version, SavedUnit* s) {
  const uint8_t* p = in.Take(kUnitImageSize, "the file ends inside a unit");
  if (!p) return false;
  uint8_t image[kUnitImageSize];
  std::memcpy(image, p, sizeof image);
  if (version == kSaveVersion08) UpgradeUnitImage(image);
  decode_Unit(image, s->rec);
  s->group = Id4(image);
  const uint32_t mounts = image_u32(image, UnitSlot::Mounts);
  const uint32_t mags = image_u32(image, UnitSlot::Mags);
  const uint32_t planes = image_u32(image, UnitSlot::Planes);
  s->hasAir = image_u32(image, UnitSlot::Air) != 0;
  s->hasMissile = image_u32(image, UnitSlot::Missile) != 0;
  s->hasRegion = image_u32(image, UnitSlot::Region) != 0;
  if (!in.Fits(planes, kPlaneRecImageSize, "more carried aircraft than the block holds")) return false;
  for (uint32_t i = 0; i < planes; ++i) {
    s->planes.emplace_back();
    decode_PlaneRec(in.Take(kPlaneRecImageSize, ""), s->planes.back());
  }
  if (!in.Fits(mounts, kMntRecImageSize, "more mounts than the block holds")) return false;
  for (uint32_t i = 0; i < mounts; ++i) {
    s->mounts.emplace_back();
    decode_MntRec(in.Take(kMntRecImageSize, ""), s->mounts.back());
  }
  if (!in.Fits(mags, kMagRecImageSize, "more magazines than the block holds")) return false;
  for (uint32_t i = 0; i < mags; ++i) {
    s->mags.emplace_back();
    decode_MagRec(in.Take(kMagRecImageSize, ""), s->mags.back());
  }
  if (s->hasAir) {
    const uint8_t* r = in.Take(kAirRecImageSize, "the file ends inside a flight record");
    if (!r) return false;
    decode_AirRec(r, s->air);
    s->home = Id4(r);
  }
  if (s->hasMissile) {
    const uint8_t* r = in.Take(kMissileSavedBytes, "the file ends inside a weapon record");
    if (!r) return false;
    // decode_MissileRec is given an array of the full image size, so the 37 stored bytes are set
    // into a zeroed one.
    uint8_t whole[kMissileRecImageSize] = {};
    std::memcpy(whole, r, kMissileSavedBytes);
    decode_MissileRec(whole, s->missile);
    s->target = Id4(r + MissileRecSlot::Target);
    s->launcher = Id4(r + MissileRecSlot::Launcher);
    s->mountAt = image_u32(r, MissileRecSlot::LauncherMount);
  }
  if (s->hasRegion) {
    const uint8_t* r = in.Take(kURegionImageSize, "the file ends inside a region");
    if (!r) return false;
    decode_URegion(r, s->region);
  }
  return in.ok;
}

// Reads and checks the whole file; false (with the reason in in.why) when it is damaged.
bool ReadSavedImage(In& in, SavedImage* img) {
  in.end = in.size;
  img->version = in.U32("the file is too short for a saved game");
  // RestoreGame lets five versions through. F8 and 13 have layouts of their own; the other three
  // share the slot layout and its size.
  size_t globalsSize = kSlotGlobalsSize;
  if (img->version == kSaveVersionF8) globalsSize = kPackedGlobalsSize;
  if (img->version == kSaveVersion13) globalsSize = kOldGlobalsSize;
  const uint8_t* g = in.Take(globalsSize, "the file ends inside its globals");
  if (!g) return false;
  img->globals.assign(g, g + globalsSize);
  // The counts the blocks are read by.
  uint16_t groups = 0, units = 0, events = 0;
  // The three counts sit at other places in each layout. In the slot image they are at 135, 139
  // and 147, less the 4 bytes of the version word.
  if (img->version == kSaveVersion13) {
    groups = static_cast<uint16_t>(GetLE(g + 46, 2));
    units = static_cast<uint16_t>(GetLE(g + 48, 2));
    events = static_cast<uint16_t>(GetLE(g + 52, 2));
  } else if (img->version == kSaveVersionF8) {
    groups = static_cast<uint16_t>(GetLE(g + 125, 2));
    units = static_cast<uint16_t>(GetLE(g + 127, 2));
    events = static_cast<uint16_t>(GetLE(g + 131, 2));
  } else {
    groups = static_cast<uint16_t>(GetLE(g + 135 - 4, 2));
    units = static_cast<uint16_t>(GetLE(g + 139 - 4, 2));
    events = static_cast<uint16_t>(GetLE(g + 147 - 4, 2));
  }
  // NextBlock starts at end, so end is set to the first byte behind the globals.
  in.end = in.pos;

  // Block 1.
  if (!in.NextBlock("the database block lies outside the file")) return false;
  // Remembered so that counts and ids can be kept as one run of bytes after they have been
  // checked.
  const size_t listsAt = in.pos;
  uint16_t counts[kAnnexKinds];
  size_t ids = 0;
  for (int k = 0; k < kAnnexKinds; ++k) {
    counts[k] = in.U16("the file ends inside the database lists");
    if (counts[k] > kMaxAnnexRecords) return in.Fail("a database list longer than the database can hold");
    ids += counts[k];
  }
  if (!in.Fits(ids, 2, "the database lists run past their block")) return false;
  for (int k = 0; k < kAnnexKinds; ++k)
    for (int i = 0; i < counts[k]; ++i) {
      const uint16_t id = in.U16("");
      // The kind can be told from the id and must match the list it stands in; kNoAnnex marks an
      // empty place and is let through here.
      if (id != kNoAnnex && annex_kind(id) != k) return in.Fail("a database list names a record of another kind");
    }
  img->annexLists.assign(in.data + listsAt, in.data + in.pos);
  if (!in.Fits(groups, kGroupImageSize, "more groups than the block holds")) return false;
  for (uint16_t i = 0; i < groups && in.ok; ++i) {
    SavedGroupImage s;
    if (!ReadGroupImage(in, img->version, &s.rec, &s.hasRegion, "the file ends inside a group")) return false;
    if (s.hasRegion) {
      const uint8_t* r = in.Take(kURegionImageSize, "the file ends inside a group's region");
      if (!r) return false;
      decode_URegion(r, s.region);
    }
    img->groups.push_back(s);
  }

  // Unit blocks.
  if (!in.NextBlock("a unit block lies outside the file")) return false;
  for (int i = 0; i < units && in.ok; ++i) {
    // Must stay the same test as in EncodeSavedGame, or a block's end offset would be read as part
    // of a unit.
    if (i >= kUnitsInFirstBlock && (i - kUnitsInFirstBlock) % kUnitsPerBlock == 0 &&
        !in.NextBlock("a unit block lies outside the file"))
      return false;
    img->units.emplace_back();
    if (!ReadUnit(in, img->version, &img->units.back())) return false;
  }
  const uint8_t* active = in.Take(8, "the file ends before the selection");
  if (!active) return false;
  std::memcpy(img->active.data(), active, 8);

  // The path block.
  if (!in.NextBlock("the path block lies outside the file")) return false;
  const int16_t paths = static_cast<int16_t>(in.U16("the file ends before the paths"));
  if (paths < 0) return in.Fail("a negative path count");
  // Kept because end is narrowed to one path at a time and has to be widened again afterwards.
  const size_t blockEnd = in.end;
  for (int16_t p = 0; p < paths && in.ok; ++p) {
    const uint32_t pathEnd = in.U32("the file ends inside a path");
    if (!in.ok) return false;
    if (pathEnd < in.pos || pathEnd > blockEnd) return in.Fail("a path ends outside its block");
    in.end = pathEnd;
    SavedPath path;
    const uint16_t points = in.U16("the file ends inside a path");
    const uint8_t* id = in.Take(4, "the file ends inside a path");
    if (!id) return false;
    path.group = Id4(id);
    // 10 is the least a point takes: two 4-byte coordinates and a 2-byte event count.
    if (!in.Fits(points, 10, "more path points than the path holds")) return false;
    for (uint16_t k = 0; k < points && in.ok; ++k) {
      SavedPoint point;
      point.lon = static_cast<int32_t>(in.U32("the file ends inside a path point"));
      point.lat = static_cast<int32_t>(in.U32("the file ends inside a path point"));
      const int16_t n = static_cast<int16_t>(in.U16("the file ends inside a path point"));
      if (n < 0) return in.Fail("a negative event count");
      if (!in.Fits(static_cast<uint64_t>(n), kEventHeader, "more orders than the path holds")) return false;
      for (int16_t e = 0; e < n && in.ok; ++e) {
        point.events.emplace_back();
        // The result is not tested here: a failure clears in.ok, which ends both loops and is
        // checked right after them.
        ReadEvent(in, &point.events.back());
      }
      path.points.push_back(std::move(point));
    }
    if (!in.ok) return false;
    img->paths.push_back(std::move(path));
    // Goes on at the stated end, whatever the path left unread.
    in.pos = pathEnd;
    in.end = blockEnd;
  }

  // The event block and the five lists.
  if (!in.NextBlock("the event block lies outside the file")) return false;
  // Events are at least their header long, so this stops an absurd count early; ReadEvent checks
  // the real lengths.
  if (!in.Fits(events, kEventHeader, "more events than the block holds")) return false;
  for (uint16_t e = 0; e < events && in.ok; ++e) {
    img->events.emplace_back();
    ReadEvent(in, &img->events.back());
  }
  uint16_t n = in.U16("the file ends before the victory conditions");
  if (!in.Fits(n, kVictoryConditionSize, "more victory conditions than the block holds")) return false;
  for (uint16_t i = 0; i < n; ++i) {
    img->conditions.emplace_back();
    std::memcpy(img->conditions.back().data(), in.Take(kVictoryConditionSize, ""), kVictoryConditionSize);
  }
  n = in.U16("the file ends before the storms");
  if (!in.Fits(n, kGroupImageSize, "more storms than the block holds")) return false;
  for (uint16_t i = 0; i < n; ++i) {
    img->storms.emplace_back();
    ReadGroupImage(in, img->version, &img->storms.back(), nullptr, "");
  }
  n = in.U16("the file ends before the losses");
  if (!in.Fits(n, kDeadUnitRecSize, "more losses than the block holds")) return false;
  for (uint16_t i = 0; i < n; ++i) {
    img->dead.emplace_back();
    DecodeDeadUnitRec(in.Take(kDeadUnitRecSize, ""), &img->dead.back());
  }
  n = in.U16("the file ends before the sonobuoy fields");
  if (!in.Fits(n, kSpecialRegionImageSize, "more sonobuoy fields than the block holds")) return false;
  for (uint16_t i = 0; i < n; ++i) {
    img->buoys.emplace_back();
    decode_SpecialRegion(in.Take(kSpecialRegionImageSize, ""), img->buoys.back());
  }
  n = in.U16("the file ends before the new contacts");
  if (!in.Fits(n, kNewContactImageSize, "more new contacts than the block holds")) return false;
  for (uint16_t i = 0; i < n; ++i) {
    const uint8_t* r = in.Take(kNewContactImageSize, "");
    SavedContact c;
    decode_NewContact(r, c.rec);
    // Kept as raw references, because the units they name have not been built yet.
    c.target = Id4(r + NewContactSlot::Target);
    c.detector = Id4(r + NewContactSlot::Detector);
    img->contacts.push_back(c);
  }
  return in.ok;
}

// Every listed database record must exist in the selected battleset before the game is freed.
bool DatabaseListsFit(const SavedImage& img, const char** why) {
  // Walks the raw lists again, the counts first and then the ids kind by kind. ReadSavedImage has
  // already matched the counts to the bytes kept, so the walk stays inside them.
  const uint8_t* p = img.annexLists.data();
  uint16_t counts[kAnnexKinds];
  for (int k = 0; k < kAnnexKinds; ++k) counts[k] = static_cast<uint16_t>(GetLE(p + 2 * k, 2));
  const uint8_t* id = p + 2 * kAnnexKinds;
  bool fit = true;
  for (int k = 0; k < kAnnexKinds && fit; ++k) {
    // An empty list asks nothing of the battleset, so a missing table does not matter for it.
    if (counts[k] == 0) continue;
    if (!SetResidentDiskAnnex(k)) {
      *why = "the battleset lacks a database table the game uses";
      fit = false;
      break;
    }
    for (int i = 0; i < counts[k]; ++i)
      if (annex_index(static_cast<uint16_t>(GetLE(id + 2 * i, 2))) >= AnnexDiskRecCount[k]) {
        *why = "the game names a database record the battleset does not have";
        fit = false;
        break;
      }
    id += 2 * counts[k];
  }
  // Reached after the breaks too, so the call is made whether the lists fit or not.
  SetResidentDiskAnnex(-1);
  return fit;
}

// Looks the unit up in the live game, so it finds one only after BuildGame has linked it. A first
// byte of 0 means no unit, and a reference to a missing group gives null.
Unit* UnitOfRef(const std::array<uint8_t, 4>& ref) {
  if (ref[0] == 0) return nullptr;
  Group* g = IdtoGroupPtr(reinterpret_cast<const char*>(ref.data()));
  return g ? IdtoUnitPtr(g, ref[3]) : nullptr;
}

Group* GroupOfId(const std::array<uint8_t, 4>& id) {
  if (id[0] == 0) return nullptr;
  return IdtoGroupPtr(reinterpret_cast<const char*>(id.data()));
}

// A new event from its image, the payload's handles made again; null for an event whose owner
// no longer exists.
SeavaneEvent* MakeEvent(const SavedEventImage& s, PathRec* point, Group* pathGroup) {
  Group* owner = pathGroup;
  // An event on a path point takes the group of the path and ignores the stored owner. A queued
  // event without an owner id is kept with a null owner, while one whose id finds no group is
  // dropped.
  if (!point && s.owner[0] != 0) {
    owner = GroupOfId(s.owner);
    if (!owner) return nullptr;
  }
  uint8_t* data = nullptr;
  if (!s.payload.empty()) {
    data = static_cast<uint8_t*>(NewPtr(static_cast<uint32_t>(s.payload.size())));
    if (!data) return nullptr;
    std::memcpy(data, s.payload.data(), s.payload.size());
  }
  const uint8_t type = s.flags & kEventTypeMask;
  if (type == kEvLaunchLand && s.payload.size() >= kLaunchLandPayload) {
    // Bytes 0..3 name the batch by its place among the host's batches.
    Group* hostGroup = IdtoGroupPtr(reinterpret_cast<const char*>(data + 4));
    Unit* host = hostGroup ? IdtoUnitPtr(hostGroup, data[8]) : nullptr;
    // A stored place of 2 steps twice and stops at the third batch. A place past the end, or no
    // host, gives serial 0. The units must have been built by now, or no batch would be found.
    uint32_t at = static_cast<uint32_t>(GetLE(data, 4));
    PlaneRec* batch = host ? host->Planes : nullptr;
    while (batch && at--) batch = batch->Next;
    PutLE(data, 4, batch ? PlaneSerial(batch) : 0);
  }
  SeavaneEvent* e = alloc_SeavaneEvent(point);
  if (!e) {
    // The payload belongs to no event before set_SeavaneEvent_data, so it has to be freed by hand
    // here.
    DisposPtr(data);
    return nullptr;
  }
  e->Group = owner;
  set_SeavaneEvent_data(e, data);
  e->Time = s.time;
  e->Unit = s.unit;
  e->Flags = s.flags;
  e->Listed = 0;
  return e;
}

// Launch entries name their air-patrol event by its place among the block's events.
void ResolveLaunchReferences(SeavaneEvent* e, uint32_t version, const std::vector<SeavaneEvent*>& byPosition) {
  const EventData d = SeavaneEventData(e);
  const uint32_t n = LaunchRecordCount(d);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t off = 1 + kLaunchEntry * i + 18;
    uint32_t stored = 0;
    if (!data_u32(d, off, &stored)) break;
    uint32_t serial = 0;
    if (stored != 0) {
      // The present version stores the place plus one, the others the place itself, so a stored 3
      // means entry 2 or entry 3. In both cases 0 means no patrol.
      const uint32_t at = version == kSaveVersion ? stored - 1 : stored;
      // A null entry stands for an event that could not be made; the launch is then left without a
      // patrol.
      if (at < byPosition.size() && byPosition[at]) serial = byPosition[at]->Serial;
    }
    put_u32(d, off, serial);
  }
}

// WriteEvent stores 0 in these entries; clearing them on loading gives path launches the same
// state whatever version the file has.
void ClearPathLaunchReferences(SeavaneEvent* e) {
  const EventData d = SeavaneEventData(e);
  const uint32_t n = LaunchRecordCount(d);
  for (uint32_t i = 0; i < n; ++i) put_u32(d, 1 + kLaunchEntry * i + 18, 0);
}

// Walks to the end and links there, which keeps the order of the file. rec->Next must already be
// null, because it is not set here.
template <typename T>
void AppendTo(T** head, T* rec) {
  T** link = head;
  while (*link) link = &(*link)->Next;
  *link = rec;
}

// Builds the game from a checked image (the previous game already freed).
void BuildGame(const SavedImage& img) {
  // The order of the steps below matters: references are looked up in the live lists, so groups
  // come before units, and units before the references between them and before paths and events. A
  // record that cannot be allocated is left out, or ends its own list, without stopping the rest.
  SavedView view;
  // Starts from the current view, so fields a file version lacks keep their present values when
  // the view is handed back at the end.
  SeamSaveView(&view);
  DecodeGlobals(img.version, img.globals.data(), view);

  const uint8_t* lists = img.annexLists.data();
  read_annex_lists(130, &lists, img.annexLists.data() + img.annexLists.size());
  load_annexes();
  clean_up_temp_annexes();

  for (const SavedGroupImage& s : img.groups) {
    Group* g = alloc_Group();
    if (!g) continue;
    *g = s.rec;
    // The copied record brings the pointer fields of the decoded image with it. They are cleared
    // before the group joins the list, and the region gets a block of its own.
    g->Prev = g->Next = nullptr;
    g->Units = nullptr;
    g->Path = nullptr;
    g->Region = nullptr;
    if (s.hasRegion && (g->Region = alloc_URegion())) *g->Region = s.region;
    g->Font = get_font(g->Type);
    append_group_to_list(g);
  }

  // Pairs a new unit with its file record for the second pass; the pointers go into img, which is
  // const and stays in place throughout.
  std::vector<std::pair<Unit*, const SavedUnit*>> made;
  for (const SavedUnit& s : img.units) {
    Group* g = GroupOfId(s.group);
    if (!g) continue;  // a unit of no group has nowhere to be
    Unit* u = alloc_Unit();
    if (!u) continue;
    *u = s.rec;
    u->Group = nullptr;
    u->Prev = u->Next = u->GroupPrev = u->GroupNext = nullptr;
    u->Mounts = nullptr;
    u->Mags = nullptr;
    u->Air = nullptr;
    u->Missile = nullptr;
    u->Planes = nullptr;
    u->Region = nullptr;
    for (const PlaneRec& p : s.planes) {
      PlaneRec* r = alloc_PlaneRec();
      if (!r) break;
      *r = p;
      r->Next = nullptr;
      // Serials of the saved run are dropped; MakeEvent asks PlaneSerial for one when an event
      // names the batch.
      r->Serial = 0;
      add_plane_to_unit(r, u);
    }
    for (const MntRec& m : s.mounts) {
      MntRec* r = alloc_MntRec();
      if (!r) break;
      *r = m;
      r->Next = nullptr;
      AppendTo(&u->Mounts, r);
    }
    for (const MagRec& m : s.mags) {
      MagRec* r = alloc_MagRec();
      if (!r) break;
      *r = m;
      r->Next = nullptr;
      AppendTo(&u->Mags, r);
    }
    if (s.hasAir && (u->Air = alloc_AirRec())) {
      *u->Air = s.air;
      // Filled in by the second pass, since the home unit may come later in the file. The same
      // holds for a missile's target and launcher.
      u->Air->Home = nullptr;
    }
    if (s.hasMissile && (u->Missile = alloc_MissileRec())) {
      *u->Missile = s.missile;
      u->Missile->Target = u->Missile->Launcher = nullptr;
      u->Missile->LauncherMount = nullptr;
      // The search pattern of a weapon in flight starts again.
      u->Missile->Pattern = 4;
      u->Missile->Expanding = 0;
      u->Missile->Legs = 0;
      u->Missile->LegTimer = 15;
    }
    if (s.hasRegion && (u->Region = alloc_URegion())) *u->Region = s.region;
    if (!add_unit_to_group(u, g)) {
      // The unit has not yet been passed to append_unit_to_list or noted in made, so nothing set
      // up here still points to it.
      free_Unit(u);
      continue;
    }
    // Set again after add_unit_to_group, so that the unit has the number by which the references
    // in the file name it, whatever that call assigned.
    u->Number = s.rec.Number;
    u->Font = get_font(u->Type);
    append_unit_to_list(u);
    made.emplace_back(u, &s);
  }
  for (auto& [u, s] : made) {
    if (u->Air) u->Air->Home = UnitOfRef(s->home);
    if (u->Missile) {
      u->Missile->Target = UnitOfRef(s->target);
      u->Missile->Launcher = UnitOfRef(s->launcher);
      MntRec* m = u->Missile->Launcher ? u->Missile->Launcher->Mounts : nullptr;
      // Walks mountAt steps from the first mount; a list that is too short ends in null.
      for (uint32_t k = s->mountAt; m && k > 0; --k) m = m->Next;
      u->Missile->LauncherMount = u->Missile->Launcher ? m : nullptr;
    }
  }
  std::array<uint8_t, 4> activeGroup{}, activeUnit{};
  std::memcpy(activeGroup.data(), img.active.data(), 4);
  std::memcpy(activeUnit.data(), img.active.data() + 4, 4);
  ActGroupPtr = GroupOfId(activeGroup);
  ActUnitPtr = UnitOfRef(activeUnit);

  for (const SavedPath& p : img.paths) {
    Group* g = GroupOfId(p.group);
    if (!g) continue;
    for (const SavedPoint& sp : p.points) {
      PathRec* point = alloc_PathRec(&g->Path);
      if (!point) break;
      point->Lon = sp.lon;
      point->Lat = sp.lat;
      for (const SavedEventImage& se : sp.events)
        if (SeavaneEvent* e = MakeEvent(se, point, g); e && SeavaneEventType(e) == kEvLaunchAir)
          ClearPathLaunchReferences(e);
    }
  }

  // The queue in file order (already in due order), so runs of equal due time keep their order.
  std::vector<SeavaneEvent*> byPosition;
  SeavaneEvent** tail = &SeavaneEventHead;
  while (*tail) tail = &(*tail)->Next;
  for (const SavedEventImage& se : img.events) {
    SeavaneEvent* e = MakeEvent(se, nullptr, nullptr);
    // Entered even when null, so that an index stays equal to the event's place in the file.
    byPosition.push_back(e);
    if (!e) continue;
    *tail = e;
    tail = &e->Next;
  }
  NoteSeavaneQueueChange();
  // A launch may name a patrol that stands later in the queue, so the references wait until the
  // whole queue exists.
  for (SeavaneEvent* e : byPosition)
    if (e && SeavaneEventType(e) == kEvLaunchAir) ResolveLaunchReferences(e, img.version, byPosition);
  // The number from the file is not kept, as EncodeSavedGame counts the queue afresh before it
  // writes.
  NUM_SVA_EVENTS = 0;

  // The conditions go to the head one by one: the last read first keeps the file's order.
  for (auto c = img.conditions.rbegin(); c != img.conditions.rend(); ++c)
    if (VictoryCondition* v = AddVictoryCondition(c->data())) {
      // Copied from bytes 18, 24 and 26 of the record, so the file decides these three whatever
      // AddVictoryCondition set.
      v->Id = (*c)[18];
      v->DamagePct = (*c)[24];
      v->KillCount = (*c)[26];
    }
  Group* lastStorm = nullptr;
  for (const Group& s : img.storms) {
    Group* storm = alloc_Group();
    if (!storm) break;
    *storm = s;
    storm->Units = nullptr;
    storm->Path = nullptr;
    storm->Region = nullptr;
    // Storms need Prev as well, which AppendTo does not set, so the last one is remembered and
    // linked by hand.
    storm->Prev = lastStorm;
    storm->Next = nullptr;
    if (lastStorm)
      lastStorm->Next = storm;
    else
      WeatherGroups = storm;
    lastStorm = storm;
  }
  for (const DeadUnitRec& d : img.dead) {
    auto* r = static_cast<DeadUnitRec*>(NewPtr(sizeof(DeadUnitRec)));
    if (!r) break;
    *r = d;
    r->Next = nullptr;
    AppendTo(&AllDeadUnitsPtr, r);
  }
  for (const SpecialRegion& b : img.buoys) {
    SpecialRegion* r = alloc_SpecialRegion();
    if (!r) break;
    *r = b;
    r->Next = nullptr;
    AppendTo(&SonobuoyRegionHead, r);
  }
  for (const SavedContact& c : img.contacts) {
    NewContact* r = alloc_NewContact();
    if (!r) break;
    *r = c.rec;
    r->Next = nullptr;
    r->Target = UnitOfRef(c.target);
    r->Detector = UnitOfRef(c.detector);
    AppendTo(&NewContactList, r);
  }

  // Values that index tables or measure zones are kept in their ranges.
  if (CzRange < 0) CzRange = 0;
  if (CzWidth < 0) CzWidth = 0;
  if (CzWidth > CzRange) CzWidth = CzRange;
  const int b = BattleSetNumber;
  RFiftyTableSeaTypeIndex = b == 3 || b == 8 || b == 12 || b == 16 ? 1 : 0;
  // A restored game runs at 1:1 whatever was saved.
  TimeFactor = NewTimeFactor = 1;
  SeamRestoreView(view);
}

}  // namespace

bool RestoreGame(const char* path) {
  SavedGameError = "";
  // Done before the file is opened, so the name is replaced even when the restore fails.
  if (path) std::snprintf(UserScenFileName, sizeof UserScenFileName, "%s", path);
  std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) {
    SavedGameError = "the file cannot be opened";
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t n = 0;
  bool tooBig = false;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // Compared before the piece is added, so the buffer never holds more than 67,108,864 bytes,
    // however long the file is.
    if (bytes.size() + n > kMaxSavedGameBytes) {
      tooBig = true;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  // fread gives 0 both at the end and on an error. ferror tells them apart and must be asked
  // before the file is closed.
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError || tooBig) {
    SavedGameError = tooBig ? "the file is too large for a saved game" : "the file cannot be read";
    return false;
  }
  // Fewer than 4 bytes give version 0 instead of a read past the end of the buffer.
  const uint32_t version = bytes.size() >= 4 ? static_cast<uint32_t>(GetLE(bytes.data(), 4)) : 0;
  if (version != kSaveVersion && version != kSaveVersionF9 && version != kSaveVersion08 &&
      version != kSaveVersionF8 && version != kSaveVersion13) {
    SavedGameError = "unknown version";
    ClearDtext();
    // Of the failures in this function, this one is also shown in a dialog; the others leave just
    // SavedGameError for the caller.
    HandleMessageDialog("INVALID SAVED GAME", "OK", nullptr, 0,
                        "The saved game you are trying to load is incompatible with your version of Seavane.");
    return false;
  }
  auto img = std::make_unique<SavedImage>();
  In in{bytes.data(), bytes.size()};
  if (!ReadSavedImage(in, img.get())) {
    // The reasons are string literals, so the pointer stays valid after the reader is gone.
    SavedGameError = in.why;
    return false;
  }
  // The last place where a restore can be refused: up to here the records of the running game have
  // not been freed.
  if (!DatabaseListsFit(*img, &SavedGameError)) return false;

  // After delete_old_memory there is no earlier game to go back to, so BuildGame returns no
  // failure and leaves out what it cannot make. The flag covers both calls and is cleared on the
  // one way out.
  InLoadGame = true;
  delete_old_memory();
  BuildGame(*img);
  InLoadGame = false;
  return true;
}
