/*
 * Turns game records into packed little-endian byte images and back. Each record has one
 * field-list template, and running it with a Writer or a Reader gives the encoder or the decoder,
 * so both directions share the same order and widths. The cursor moves on by the width of each
 * field, which means a field's offset is simply the sum of what precedes it. Pointers don't
 * survive the trip: a caller that needs them patches the slots after encoding and reads them from
 * the image when decoding, using the small u32 and u16 helpers.
 */
#include "state/RecordImages.h"

#include <cassert>
#include <cstring>
#include <type_traits>

namespace {

// Writes fields in image order; a pointer becomes a presence flag.
struct Writer {
  // Start of the caller's buffer, which is neither owned nor bounds-checked here; it must hold the
  // whole image.
  uint8_t* p;
  size_t off = 0;
  template <typename T>
  void num(T v) {
    // Floating-point and enum fields stop the build here. A bool passes this test but is refused
    // by make_unsigned_t below.
    static_assert(std::is_integral_v<T> || std::is_same_v<T, char>);
    using U = std::make_unsigned_t<T>;
    // Going through the unsigned type gives the two's complement bits: an int16_t of -2 becomes
    // 0xFFFE and is stored as FE FF.
    U u = static_cast<U>(v);
    for (size_t i = 0; i < sizeof(T); ++i) p[off + i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
    off += sizeof(T);
  }
  // No length is stored. N comes from the record's own array type, so resizing an array in the
  // record shifts the later fields and changes the image size.
  template <typename T, size_t N>
  void arr(const T (&a)[N]) {
    for (const T& v : a) num(v);
  }
  // The slot is four bytes whatever the pointer width of the host, leaving room for a 32-bit
  // reference.
  void ptr(const void* v) { num<uint32_t>(v ? 1u : 0u); }
};

// Reads fields in image order; a pointer comes back null.
struct Reader {
  const uint8_t* p;
  size_t off = 0;
  template <typename T>
  void num(T& v) {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    // The inner cast widens the byte before the shift, so the top byte of a 32-bit field isn't
    // shifted into the sign bit of an int.
    for (size_t i = 0; i < sizeof(T); ++i) u = static_cast<U>(u | (static_cast<U>(p[off + i]) << (8 * i)));
    v = static_cast<T>(u);
    off += sizeof(T);
  }
  template <typename T, size_t N>
  void arr(T (&a)[N]) {
    for (T& v : a) num(v);
  }
  template <typename T>
  void ptr(T*& v) {
    // The stored slot is skipped unread. Nothing is freed either, so whatever the record pointed
    // to before must be released or kept elsewhere first.
    v = nullptr;
    off += 4;
  }
};

// One field list per record serves both directions (R is the record, const when writing).
template <typename IO, typename R>
void UnitFields(IO& io, R& r) {
  // Reordering, adding or resizing a field moves all that follow it, and existing images would
  // then decode wrongly.
  io.ptr(r.Group); io.ptr(r.Prev); io.ptr(r.Next); io.ptr(r.GroupPrev); io.ptr(r.GroupNext);
  io.ptr(r.Mounts); io.ptr(r.Mags); io.ptr(r.Air); io.ptr(r.Missile); io.ptr(r.Planes);
  io.num(r.Lon); io.num(r.Lat); io.num(r.OffsetX); io.num(r.OffsetY); io.num(r.SpeedDU);
  io.num(r.MapX); io.num(r.MapY); io.num(r.StationTime);
  io.num(r.Class); io.arr(r.Sensors); io.num(r.Crits); io.num(r.Fires); io.num(r.Damage);
  io.num(r.DamagePoints); io.num(r.TacX); io.num(r.TacY); io.num(r.MaxSpeed); io.num(r.Speed);
  io.num(r.Course); io.num(r.AirRange); io.num(r.SurfRange); io.num(r.AswRange);
  // This pointer sits in the middle of the scalars. UnitSlot::Region is 110, so after the ten
  // leading pointers (40 bytes) the fields from Lon to AswRange must fill exactly 70.
  io.ptr(r.Region); io.num(r.EstLon); io.num(r.EstLat);
  io.num(r.Seen); io.num(r.SeenNoCz); io.num(r.Known); io.num(r.Methods);
  io.num(r.BrgLo); io.num(r.BrgHi); io.num(r.RngMin); io.num(r.RngErr); io.num(r.RngMax);
  io.num(r.Contact); io.num(r.Font); io.num(r.Runway); io.num(r.Spare143); io.num(r.TacShown);
  io.num(r.Band); io.arr(r.Areas); io.num(r.Signature); io.num(r.SearchFlags);
  io.arr(r.AirRadarRange); io.arr(r.SurfRadarRange); io.num(r.SearchLimit);
  io.num(r.AirRadar); io.num(r.SurfRadar); io.num(r.ActiveSonar); io.arr(r.SensorState);
  io.num(r.IrKinds); io.num(r.ClassFlags); io.num(r.AirRadarBits); io.num(r.SurfRadarBits);
  io.num(r.AirRadarPct); io.num(r.SurfRadarPct); io.num(r.Size); io.num(r.ActiveSonarRange);
  io.num(r.ActiveSonarKind); io.num(r.PassiveSonarRange); io.num(r.PassiveSonarKind);
  io.num(r.Spare190); io.num(r.CzCount); io.num(r.Spare192); io.num(r.CzPct); io.num(r.Number);
  io.num(r.RingMask); io.num(r.SectorMask); io.num(r.Station); io.num(r.Spare198); io.num(r.Type);
  io.num(r.Category); io.num(r.Subtype); io.arr(r.Name); io.num(r.SizeMod); io.num(r.QuietMod);
  io.num(r.Towed); io.num(r.StationVc); io.num(r.StationState); io.num(r.DeckCount);
  io.num(r.AirState); io.num(r.Flags); io.num(r.Noise); io.num(r.BaseNoise); io.num(r.SelfNoise);
  io.num(r.FlowNoise); io.num(r.PassiveLevel); io.num(r.PassiveLevelOld);
}

template <typename IO, typename R>
void GroupFields(IO& io, R& r) {
  io.ptr(r.Prev); io.ptr(r.Next); io.ptr(r.Units); io.ptr(r.Path); io.ptr(r.Region);
  io.num(r.EstLon); io.num(r.EstLat); io.num(r.Lon); io.num(r.Lat); io.num(r.CourseSliver);
  io.num(r.SpeedDU); io.num(r.MapX); io.num(r.MapY); io.arr(r.Timers); io.num(r.Advice);
  io.num(r.Spare74); io.num(r.UnitCountStart); io.num(r.UnitCount); io.num(r.Speed);
  io.num(r.Course); io.num(r.MaxSpeed); io.num(r.OpX); io.num(r.OpY); io.num(r.ClosestFix);
  io.num(r.AlertTimer); io.num(r.AirRadarRing); io.num(r.SurfRadarRing); io.num(r.SurfWpnRange);
  io.num(r.AirWpnRange); io.num(r.Side); io.num(r.OpShown); io.num(r.RadarScale);
  io.num(r.Spare105); io.num(r.Known); io.num(r.Font); io.arr(r.Zones); io.num(r.Alert);
  io.num(r.SeaState); io.num(r.Weather); io.num(r.Visibility); io.num(r.Type); io.arr(r.Id);
  io.num(r.Spare121); io.num(r.Flags); io.num(r.Spare123);
}

template <typename IO, typename R>
void PlaneRecFields(IO& io, R& r) {
  io.ptr(r.Next); io.num(r.ReadyTime); io.num(r.Plane); io.num(r.Loadout); io.num(r.Status);
  io.arr(r.Name); io.num(r.Count); io.num(r.Committed); io.num(r.Spare34);
}

template <typename IO, typename R>
void AirRecFields(IO& io, R& r) {
  io.ptr(r.Home); io.num(r.RefuelFuel); io.num(r.Fuel); io.num(r.CountStart); io.num(r.Count);
  io.num(r.Spare14); io.num(r.SpeedSetting); io.num(r.Spare16);
}

template <typename IO, typename R>
void MntRecFields(IO& io, R& r) {
  io.ptr(r.Next); io.num(r.Mount); io.num(r.Weapon); io.arr(r.Loads); io.num(r.Spare16);
  io.num(r.Status); io.num(r.Spare19); io.num(r.RoundsPerMount); io.arr(r.Spare21);
  io.num(r.Fired); io.num(r.Channels); io.num(r.Spare32);
}

template <typename IO, typename R>
void MagRecFields(IO& io, R& r) {
  io.ptr(r.Next); io.num(r.Weapon); io.num(r.Quantity); io.num(r.ReloadTime); io.num(r.Spare9);
}

template <typename IO, typename R>
void URegionFields(IO& io, R& r) {
  io.arr(r.Lon); io.arr(r.Lat);
}

template <typename IO, typename R>
void SpecialRegionFields(IO& io, R& r) {
  io.ptr(r.Next); io.num(r.LatMin); io.num(r.LatMax); io.num(r.LonMin); io.num(r.LonMax);
  io.num(r.Expiry); io.num(r.Side); io.num(r.Sensitivity); io.num(r.Range); io.num(r.Spare27);
}

// Next comes before Prev here, the reverse of Unit and Group. Lon and Lat fill bytes 8 to 15,
// which puts Events at 16.
template <typename IO, typename R>
void PathRecFields(IO& io, R& r) {
  io.ptr(r.Next); io.ptr(r.Prev); io.num(r.Lon); io.num(r.Lat); io.ptr(r.Events);
}

template <typename IO, typename R>
void SeavaneEventFields(IO& io, R& r) {
  io.ptr(r.Group); io.ptr(r.Data); io.ptr(r.Next); io.num(r.Time); io.num(r.Unit);
  io.num(r.Flags); io.num(r.Listed);
}

// While Launcher or LauncherMount is still null after decoding, ReleaseLauncherMount returns early
// and gives no rounds or channels back.
template <typename IO, typename R>
void MissileRecFields(IO& io, R& r) {
  io.ptr(r.Target); io.ptr(r.Launcher); io.ptr(r.LauncherMount); io.num(r.AimLat);
  io.num(r.AimLon); io.num(r.Expiry); io.num(r.SeekerDelay); io.num(r.TargetKts); io.num(r.Salvo);
  io.num(r.SalvoStart); io.num(r.Targets); io.num(r.TargetCourse); io.num(r.TargetBand);
  io.num(r.Seeker); io.num(r.Crossing); io.num(r.Pattern); io.num(r.Expanding); io.num(r.Legs);
  io.num(r.LegTimer);
}

template <typename IO, typename R>
void NewContactFields(IO& io, R& r) {
  io.ptr(r.Next); io.ptr(r.Target); io.ptr(r.Detector); io.num(r.Range); io.num(r.Bearing);
  io.num(r.Method); io.num(r.Known);
}

}  // namespace

// Reading byte by byte needs no alignment, so a slot at offset 110 works, and the result doesn't
// depend on the host's byte order.
uint32_t image_u32(const uint8_t* image, size_t offset) {
  return static_cast<uint32_t>(image[offset]) | static_cast<uint32_t>(image[offset + 1]) << 8 |
         static_cast<uint32_t>(image[offset + 2]) << 16 | static_cast<uint32_t>(image[offset + 3]) << 24;
}
uint16_t image_u16(const uint8_t* image, size_t offset) {
  return static_cast<uint16_t>(image[offset] | image[offset + 1] << 8);
}
// Must run after the encoder, which would otherwise overwrite the reference with its 0 or 1. A
// value of 0x105 is stored as 05 01 00 00.
void put_image_u32(uint8_t* image, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}
void put_image_u16(uint8_t* image, size_t offset, uint16_t value) {
  image[offset] = static_cast<uint8_t>(value);
  image[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The record name is pasted into the function names: AirRec yields encode_AirRec and
// decode_AirRec, both running AirRecFields. The assert compares the final cursor with the declared
// size, but only after the bytes have been handled, and it vanishes when NDEBUG is defined.
#define SEAVANE_RECORD_CODEC(Name, Size)            \
  void encode_##Name(const Name& rec, uint8_t* out) { \
    Writer w{out};                                    \
    Name##Fields(w, rec);                             \
    assert(w.off == Size);                            \
  }                                                   \
  void decode_##Name(const uint8_t* in, Name& rec) {  \
    Reader r{in};                                     \
    Name##Fields(r, rec);                             \
    assert(r.off == Size);                            \
  }

// A new record needs a field list named after it, a size constant and header declarations as well
// as a line here.
SEAVANE_RECORD_CODEC(Unit, kUnitImageSize)
SEAVANE_RECORD_CODEC(Group, kGroupImageSize)
SEAVANE_RECORD_CODEC(PlaneRec, kPlaneRecImageSize)
SEAVANE_RECORD_CODEC(AirRec, kAirRecImageSize)
SEAVANE_RECORD_CODEC(MntRec, kMntRecImageSize)
SEAVANE_RECORD_CODEC(MagRec, kMagRecImageSize)
SEAVANE_RECORD_CODEC(URegion, kURegionImageSize)
SEAVANE_RECORD_CODEC(SpecialRegion, kSpecialRegionImageSize)
SEAVANE_RECORD_CODEC(PathRec, kPathRecImageSize)
SEAVANE_RECORD_CODEC(SeavaneEvent, kSeavaneEventImageSize)
SEAVANE_RECORD_CODEC(MissileRec, kMissileRecImageSize)
SEAVANE_RECORD_CODEC(NewContact, kNewContactImageSize)
