// Test support: a scenario stream written field by field, with the end offsets of paths and
// alternate paths patched in when they are closed, and a small battleset to load it against.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/battleset/Fixture.h"

namespace scen {

using Bytes = std::vector<uint8_t>;

// Disk ids of the fixture battleset's records.
constexpr uint16_t kShipDisk = fixture::disk_id(kShipAnnex, 0);
constexpr uint16_t kPlaneDisk = fixture::disk_id(kPlaneAnnex, 0);
constexpr uint16_t kBaseDisk = fixture::disk_id(kBaseAnnex, 0);
constexpr uint16_t kLoadoutDisk = fixture::disk_id(kLoadoutAnnex, 0);
constexpr int32_t kBaseColat = 0x01000000;
constexpr int32_t kBaseLon = 0x00200000;
// Unit names in resource 29.
constexpr const char* kNames = "TernTarrockA-name-of-thirty-bytes-long!!";

struct Writer {
  Bytes b;
  size_t at() const { return b.size(); }
  void u8(int v) { b.push_back(static_cast<uint8_t>(v)); }
  void u16(int v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<int>((v >> (8 * i)) & 0xFF));
  }
  void id(const char* gid) {
    u8(gid[0]);
    u8(gid[0] ? gid[1] : 0);
    u16(0);
  }
  void patch32(size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
  }

  void lists() {
    Bytes l = fixture::annex_lists({{kShipAnnex, {kShipDisk}},
                                    {kPlaneAnnex, {kPlaneDisk}},
                                    {kBaseAnnex, {kBaseDisk}},
                                    {kLoadoutAnnex, {kLoadoutDisk}}});
    b.insert(b.end(), l.begin(), l.end());
  }
  void counts(int groups, int units, int planes, int events) {
    u16(groups);
    u16(units);
    u16(planes);
    u16(events);
  }
  void group(int32_t colat, int32_t lon, int side, int chance = 100) {
    u32(static_cast<uint32_t>(colat));
    u32(static_cast<uint32_t>(lon));
    u8(side);
    for (int z : {3, 6, 9, 12}) u8(z);
    u8(chance);
  }
  struct Unit {
    int32_t dx = 0, dy = 0;
    uint16_t disk = kShipDisk;
    const char* gid = "AA";
    int host = 0;
    uint32_t nameOff = 0;
    int nameLen = 0;
    int count = 0, airborne = 0, slot = -1;
    int ring = 1, sectors = 1, chance = 100;
  };
  void unit(const Unit& u) {
    u32(static_cast<uint32_t>(u.dx));
    u32(static_cast<uint32_t>(u.dy));
    u16(u.disk);
    id(u.gid);
    u8(u.host);
    u8(0);
    u32(u.nameOff);
    u16(u.nameLen);
    u8(u.count);
    u8(u.airborne);
    u8(u.slot);
    u8(u.ring);
    u8(u.sectors);
    u8(u.chance);
  }
  void victory(int side, int typeIndex, int count) {
    Bytes v(28, 0);
    v[21] = static_cast<uint8_t>(side);
    v[22] = static_cast<uint8_t>(typeIndex);
    v[23] = 3;  // a platform: the match is a class disk id
    v[8] = kShipDisk & 0xFF;
    v[9] = kShipDisk >> 8;
    v[25] = static_cast<uint8_t>(count);
    b.insert(b.end(), v.begin(), v.end());
  }
  // A path: its end offset is patched by endPath.
  size_t beginPath(const char* gid, int legs) {
    size_t ph = at();
    u32(0);
    u16(legs);
    id(gid);
    return ph;
  }
  void endPath(size_t ph) { patch32(ph, static_cast<uint32_t>(at())); }
  void leg(int32_t lon, int32_t colat, int events) {
    u32(static_cast<uint32_t>(lon));
    u32(static_cast<uint32_t>(colat));
    u16(events);
  }
  void event(const char* owner, int unitNo, uint32_t time, int flags, const Bytes& payload) {
    id(owner);
    u8(unitNo);
    u8(0);
    u32(time);
    u8(flags);
    u8(0);
    u16(static_cast<int>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
  }
  // An alternate-path event with one leg; returns nothing, the path is closed at once.
  void altPath(const char* gid, int chance, int32_t lon, int32_t colat) {
    Bytes p(6, 0);
    p[4] = static_cast<uint8_t>(chance);
    event(gid, 0xFF, 0, 20, p);
    size_t ph = at();
    u32(0);
    u16(1);
    id(gid);
    leg(lon, colat, 0);
    patch32(ph, static_cast<uint32_t>(at()));
  }
};

// The fixture battleset: one ship class, one aircraft type with one loadout, one airfield.
inline fixture::Battleset MakeBattleset() {
  fixture::Battleset bs;
  using fixture::put16;
  using fixture::put32;
  uint8_t* s = bs.table(kShipAnnex, 1).data();
  for (int i = 0; i < 26; ++i) {
    s[4 + 2 * i] = 0xFF;
    s[5 + 2 * i] = 0xFF;
  }
  s[56] = 100;  // damage points
  s[69] = 30;   // knots
  s[70] = 5;    // size
  s[71] = 9;    // band
  s[86] = 'S';
  std::memcpy(s + 87, "Frigate", 7);

  Bytes& a = bs.table(kPlaneAnnex, 1);
  for (int i = 0; i < 24; ++i) put16(a, 2 * i, 0xFFFF);
  put16(a, 6, kLoadoutDisk);  // slot 0
  put16(a, 48, 500);          // range
  for (int i = 0; i < 10; ++i) put16(a, 52 + 2 * i, static_cast<uint16_t>(200 + 20 * i));
  a[85] = 4;  // subtype (resident 43): slots 0 and 3
  a[91] = 'A';
  std::memcpy(a.data() + 92, "Patrol Jet", 10);

  Bytes& l = bs.table(kLoadoutAnnex, 1);
  for (int i = 0; i < 4; ++i) put16(l, 2 + 2 * i, 0xFFFF);
  put16(l, 10, 1000);

  Bytes& base = bs.table(kBaseAnnex, 1);
  put32(base, 0, kBaseColat);
  put32(base, 4, kBaseLon);
  for (int i = 0; i < 12; ++i) put16(base, 8 + 2 * i, 0xFFFF);
  put16(base, 32, 200);
  base[42] = 3;
  base[43] = 2;
  base[44] = 'a';
  std::memcpy(base.data() + 45, "Home Field", 10);

  bs.res[21] = Bytes(6, 0);
  bs.type[21] = 1;
  bs.res[29] = Bytes(kNames, kNames + std::strlen(kNames));
  bs.type[29] = 1;
  return bs;
}

// Writes a stream as a user scenario file and names it for LoadScenario(4).
inline std::string SaveStream(const Bytes& stream, const std::string& name) {
  std::string path = std::string(SEAVANE_TEST_OUTPUT) + "/" + name + "-" + fixture::RunningTestName() + ".scx";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()),
                                              static_cast<std::streamsize>(stream.size()));
  return path;
}

constexpr int32_t kColat = 0x01200000;  // about 40 degrees north
constexpr int32_t kLon = 0x00100000;

// Two groups a side: a ship with a carried aircraft batch and a named second ship, an enemy
// ship with a two-leg path and leg orders, an airfield group placed by its base, and an
// aircraft in the air; one loose enemy order and one global order.
inline Writer EndToEnd() {
  Writer w;
  w.lists();
  w.counts(4, 5, 1, 2);
  w.group(kColat, kLon, 0);
  w.group(kColat - 0x40000, kLon + 0x40000, 1);
  w.group(-1, 0, 0);
  w.group(kColat, kLon - 0x40000, 0);
  w.unit(Writer::Unit{.gid = "AA", .nameOff = 0, .nameLen = 4});
  w.unit(Writer::Unit{.dx = 6211 * 4, .dy = -6211 * 2, .gid = "AA", .nameOff = 4, .nameLen = 7, .ring = 0});
  w.unit(Writer::Unit{.gid = "ZZ"});
  w.unit(Writer::Unit{.disk = scen::kBaseDisk, .gid = "AB"});
  w.unit(Writer::Unit{.disk = scen::kPlaneDisk, .gid = "AC", .nameOff = 11, .nameLen = 30, .count = 2,
          .airborne = 1, .slot = 0});
  w.unit(Writer::Unit{.disk = scen::kPlaneDisk, .gid = "AA", .host = 1, .count = 3, .slot = 0});
  w.u32(7200);  // GameTimeLeft
  w.u16(2);
  w.victory(0, 1, 1);
  w.victory(1, 1, 2);
  w.u16(1);
  size_t ph = w.beginPath("ZZ", 2);
  w.leg(0, 0, 1);
  w.event("", 0xFF, 30, 0x80 | 1, {0, 0, 10, 0});
  w.leg(kLon + 0x80000, kColat, 2);
  w.event("", 0, 0, 14, {'h', 'i', 0});
  w.event("", 0xFF, 60, 0x80 | 1, {0, 0, 20, 0});
  w.endPath(ph);
  w.event("ZZ", 0, 120, 0x80 | 14, {'g', 'o', 0});
  w.event("", 0xFF, 300, 0x80 | 11, {});
  return w;
}

// The start of a stream of one enemy group ZZ with one ship at kColat, kLon: the time limit,
// no victory conditions and a path count of 1; the caller writes the path.
inline void OneShipAndAPath(Writer& w, uint32_t timeLimit = 0) {
  w.lists();
  w.counts(1, 1, 0, 0);
  w.group(kColat, kLon, 1);
  w.unit({.gid = "ZZ"});
  w.u32(timeLimit);
  w.u16(0);
  w.u16(1);
}

// A large stream: n group records (a stream holds at most 65,535), of which the first 416 are
// named groups of both sides with a ship and a two-point path each, all at scattered
// colatitudes with many ties. The rest are unnamed groups of a third side, or, one-sided,
// side-0 groups that take the free letter pairs until all 676 are held and are refused after.
inline Writer LargeScenario(int groups, bool oneSided) {
  constexpr int kNamed = 2 * 208;
  auto gid = [](int i) {
    const int side = i % 2, k = i / 2;
    return std::string{static_cast<char>(side ? 'Z' - k / 26 : 'A' + k / 26),
                       static_cast<char>(side ? 'Z' - k % 26 : 'A' + k % 26)};
  };
  Writer w;
  w.lists();
  const int named = groups < kNamed ? groups : kNamed;
  w.counts(groups, named, 0, 0);
  uint32_t draw = 11;
  auto next = [&draw] {
    draw = draw * 1103515245u + 12345u;
    return static_cast<int32_t>((draw >> 16) % 4000);
  };
  std::vector<int32_t> colat;
  for (int i = 0; i < groups; ++i) {
    colat.push_back(0x00C00000 + 0x800 * next());
    w.group(colat.back(), 0x00100000 + 0x100 * next(), i < named ? i % 2 : oneSided ? 0 : 2);
  }
  for (int i = 0; i < named; ++i) w.unit(Writer::Unit{.gid = gid(i).c_str()});
  w.u32(3600);
  w.u16(0);
  w.u16(named);
  for (int i = 0; i < named; ++i) {
    const size_t ph = w.beginPath(gid(i).c_str(), 2);
    w.leg(0x00100000, colat[static_cast<size_t>(i)], 0);
    w.leg(0x00108000, colat[static_cast<size_t>(i)] + 0x8000, 0);
    w.endPath(ph);
  }
  return w;
}

// Offsets of fields of the EndToEnd stream.
constexpr size_t kCountsAt = 32 + 2 * 4;
constexpr size_t kVictoryCountAt = kCountsAt + 8 + 4 * 14 + 6 * 28 + 4;
constexpr size_t kPathCountAt = kVictoryCountAt + 2 + 2 * 28;
constexpr size_t kPathEndAt = kPathCountAt + 2;
constexpr size_t kFirstLegEventAt = kPathEndAt + 4 + 2 + 4 + 10;

}  // namespace scen
