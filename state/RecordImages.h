// Byte images of the game records: packed, little-endian, the layouts that saved games and
// scenario streams hold. Records are encoded and decoded field by field at fixed offsets.
//
// Pointer slots: encode writes 1 for a set pointer and 0 for null (a presence flag); callers
// that store references instead (saved games) overwrite the slot at its offset below with
// put_image_u32. decode leaves every pointer null; callers read the slot with image_u32.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/Records.h"

inline constexpr size_t kUnitImageSize = 235;
inline constexpr size_t kGroupImageSize = 124;
inline constexpr size_t kPlaneRecImageSize = 36;
inline constexpr size_t kAirRecImageSize = 18;
inline constexpr size_t kMntRecImageSize = 33;
inline constexpr size_t kMagRecImageSize = 10;
inline constexpr size_t kURegionImageSize = 32;
inline constexpr size_t kSpecialRegionImageSize = 28;
inline constexpr size_t kPathRecImageSize = 20;
inline constexpr size_t kSeavaneEventImageSize = 19;
inline constexpr size_t kMissileRecImageSize = 42;
inline constexpr size_t kNewContactImageSize = 20;

// Offsets of the pointer slots.
namespace UnitSlot {
inline constexpr size_t Group = 0, Prev = 4, Next = 8, GroupPrev = 12, GroupNext = 16, Mounts = 20,
                        Mags = 24, Air = 28, Missile = 32, Planes = 36, Region = 110;
}
namespace GroupSlot {
inline constexpr size_t Prev = 0, Next = 4, Units = 8, Path = 12, Region = 16;
}
namespace PathRecSlot {
inline constexpr size_t Next = 0, Prev = 4, Events = 16;
}
namespace SeavaneEventSlot {
inline constexpr size_t Group = 0, Data = 4, Next = 8;
}
namespace MissileRecSlot {
inline constexpr size_t Target = 0, Launcher = 4, LauncherMount = 8;
}
namespace NewContactSlot {
inline constexpr size_t Next = 0, Target = 4, Detector = 8;
}
// PlaneRec, MntRec, MagRec and SpecialRegion have their Next at 0; AirRec its Home at 0.
inline constexpr size_t kNextSlot = 0;

// Little-endian access to image bytes.
uint32_t image_u32(const uint8_t* image, size_t offset);
uint16_t image_u16(const uint8_t* image, size_t offset);
void put_image_u32(uint8_t* image, size_t offset, uint32_t value);
void put_image_u16(uint8_t* image, size_t offset, uint16_t value);

// Each encoder writes exactly the image size into out; each decoder reads it from in.
void encode_Unit(const Unit& rec, uint8_t* out);
void decode_Unit(const uint8_t* in, Unit& rec);
void encode_Group(const Group& rec, uint8_t* out);
void decode_Group(const uint8_t* in, Group& rec);
void encode_PlaneRec(const PlaneRec& rec, uint8_t* out);
void decode_PlaneRec(const uint8_t* in, PlaneRec& rec);
void encode_AirRec(const AirRec& rec, uint8_t* out);
void decode_AirRec(const uint8_t* in, AirRec& rec);
void encode_MntRec(const MntRec& rec, uint8_t* out);
void decode_MntRec(const uint8_t* in, MntRec& rec);
void encode_MagRec(const MagRec& rec, uint8_t* out);
void decode_MagRec(const uint8_t* in, MagRec& rec);
void encode_URegion(const URegion& rec, uint8_t* out);
void decode_URegion(const uint8_t* in, URegion& rec);
void encode_SpecialRegion(const SpecialRegion& rec, uint8_t* out);
void decode_SpecialRegion(const uint8_t* in, SpecialRegion& rec);
void encode_PathRec(const PathRec& rec, uint8_t* out);
void decode_PathRec(const uint8_t* in, PathRec& rec);
// The event image has no serial number or payload length; decode keeps those of rec.
void encode_SeavaneEvent(const SeavaneEvent& rec, uint8_t* out);
void decode_SeavaneEvent(const uint8_t* in, SeavaneEvent& rec);
void encode_MissileRec(const MissileRec& rec, uint8_t* out);
void decode_MissileRec(const uint8_t* in, MissileRec& rec);
void encode_NewContact(const NewContact& rec, uint8_t* out);
void decode_NewContact(const uint8_t* in, NewContact& rec);
