/*
 * Pins the byte layout of the record images from two sides. RoundTrip decodes a patterned image
 * and encodes it again, which shows that no byte is lost but would miss two fields swapped alike
 * in both directions. The offset tests close that gap by setting fields on a fresh record and
 * reading the encoded bytes at fixed positions. Both go through Encode, which also guards the
 * image's end. Pointers are stored as presence flags, so the tests treat those slots apart from
 * ordinary data.
 */
#include "state/RecordImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Encodes into a buffer one byte longer than the image, filled with a marker, so that an
// encoder writing past its image size is caught.
template <typename R>
std::vector<uint8_t> Encode(void (*enc)(const R&, uint8_t*), const R& rec, size_t size) {
  std::vector<uint8_t> buf(size + 1, 0xEE);
  enc(rec, buf.data());
  // Only the single byte after the image is watched, and it is dropped before returning so that
  // callers can compare whole vectors.
  EXPECT_EQ(buf[size], 0xEE) << "image longer than " << size;
  buf.pop_back();
  return buf;
}

// Every byte of a record filled with distinct values, then encoded, decoded and encoded again.
template <typename R>
void RoundTrip(void (*enc)(const R&, uint8_t*), void (*dec)(const uint8_t*, R&), size_t size,
               std::vector<size_t> slots) {
  std::vector<uint8_t> image(size);
  // Since 7 is odd, values repeat only after 256 bytes: index 0 gives 3, 1 gives 10, and 37 gives
  // 262, stored as 6. A field decoded from the wrong offset therefore shows up as a mismatch.
  for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
  // Pattern bytes in a pointer slot could not survive, because decode keeps no pointer from them.
  // This must follow the fill and precede the flag below.
  for (size_t s : slots) std::memset(&image[s], 0, 4);
  if (!slots.empty()) image[slots[0]] = 1;  // one presence flag
  R rec{};
  dec(image.data(), rec);
  std::vector<uint8_t> again = Encode(enc, rec, size);
  // Encoding the null pointer wrote 0 here, so the flag is put back before comparing. The other
  // slots were 0 in the input and need no repair.
  if (!slots.empty()) again[slots[0]] = 1;  // decode leaves pointers null
  EXPECT_EQ(again, image);
}

TEST(RecordImages, RoundTripsEveryRecord) {
  RoundTrip<Unit>(encode_Unit, decode_Unit, kUnitImageSize,
                  {UnitSlot::Group, UnitSlot::Prev, UnitSlot::Next, UnitSlot::GroupPrev, UnitSlot::GroupNext,
                   UnitSlot::Mounts, UnitSlot::Mags, UnitSlot::Air, UnitSlot::Missile, UnitSlot::Planes,
                   UnitSlot::Region});
  RoundTrip<Group>(encode_Group, decode_Group, kGroupImageSize,
                   {GroupSlot::Prev, GroupSlot::Next, GroupSlot::Units, GroupSlot::Path, GroupSlot::Region});
  RoundTrip<PlaneRec>(encode_PlaneRec, decode_PlaneRec, kPlaneRecImageSize, {kNextSlot});
  RoundTrip<AirRec>(encode_AirRec, decode_AirRec, kAirRecImageSize, {kNextSlot});
  RoundTrip<MntRec>(encode_MntRec, decode_MntRec, kMntRecImageSize, {kNextSlot});
  RoundTrip<MagRec>(encode_MagRec, decode_MagRec, kMagRecImageSize, {kNextSlot});
  // No slots are listed, so every byte of this image has to survive the round trip unaided.
  RoundTrip<URegion>(encode_URegion, decode_URegion, kURegionImageSize, {});
  RoundTrip<SpecialRegion>(encode_SpecialRegion, decode_SpecialRegion, kSpecialRegionImageSize, {kNextSlot});
  RoundTrip<PathRec>(encode_PathRec, decode_PathRec, kPathRecImageSize,
                     {PathRecSlot::Next, PathRecSlot::Prev, PathRecSlot::Events});
  RoundTrip<SeavaneEvent>(encode_SeavaneEvent, decode_SeavaneEvent, kSeavaneEventImageSize,
                          {SeavaneEventSlot::Group, SeavaneEventSlot::Data, SeavaneEventSlot::Next});
  RoundTrip<MissileRec>(encode_MissileRec, decode_MissileRec, kMissileRecImageSize,
                        {MissileRecSlot::Target, MissileRecSlot::Launcher, MissileRecSlot::LauncherMount});
  RoundTrip<NewContact>(encode_NewContact, decode_NewContact, kNewContactImageSize,
                        {NewContactSlot::Next, NewContactSlot::Target, NewContactSlot::Detector});
}

TEST(RecordImages, UnitFieldsSitAtTheirOffsets) {
  Unit u{};
  Group g{};
  URegion r{};
  // The targets are empty locals, which is enough because the image records only that a pointer is
  // set: both slots read back as 1.
  u.Group = &g;
  u.Region = &r;
  u.Lat = 0x01020304;
  u.Class = 0xB00C;
  u.Sensors[0] = 0x1234;
  u.Sensors[5] = 0xFFFF;
  u.EstLon = -2;
  u.Contact = 4;
  u.Number = 42;
  u.Type = 'C';
  std::strcpy(u.Name, "Resolute");
  u.Flags = 0x80;
  u.PassiveLevelOld = 0x77;
  const std::vector<uint8_t> img = Encode(encode_Unit, u, kUnitImageSize);
  EXPECT_EQ(image_u32(img.data(), 0), 1u);    // presence of the group
  EXPECT_EQ(image_u32(img.data(), 4), 0u);    // no previous unit
  EXPECT_EQ(image_u32(img.data(), 44), 0x01020304u);
  EXPECT_EQ(image_u16(img.data(), 72), 0xB00C);
  EXPECT_EQ(image_u16(img.data(), 74), 0x1234);
  // Element 5 of the two-byte sensors lies at 74 + 5 * 2 = 84, so this also fixes the array's
  // stride.
  EXPECT_EQ(image_u16(img.data(), 84), 0xFFFF);
  EXPECT_EQ(image_u32(img.data(), 110), 1u);  // the region slot
  // The signed -2 is kept as its two's complement bit pattern, 0xFFFFFFFE.
  EXPECT_EQ(image_u32(img.data(), 114), 0xFFFFFFFEu);
  // Never assigned above, so this tests the record's own initial value together with its offset.
  // Changing such a default breaks the test even when the layout is intact.
  EXPECT_EQ(image_u16(img.data(), 130), 0xFFFF);  // BrgLo default
  EXPECT_EQ(img[140], 4);
  EXPECT_EQ(img[194], 42);
  EXPECT_EQ(img[195], 1);  // RingMask default
  EXPECT_EQ(img[199], 'C');
  // Building the string stops at the first zero byte, so the name must be stored with its
  // terminator, here at 202 + 8 = 210.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&img[202])), "Resolute");
  EXPECT_EQ(img[224], 0xFF);  // StationVc default
  EXPECT_EQ(img[228], 0x80);
  EXPECT_EQ(img[234], 0x77);
}

TEST(RecordImages, GroupAndSmallRecordOffsets) {
  Group g{};
  g.Lat = 77;
  g.UnitCount = 3;
  g.Side = 1;
  g.Type = 'S';
  g.Id[0] = 'Z';
  g.Id[1] = 'Y';
  g.ShownType = 'S';
  g.Flags = 0x81;
  std::vector<uint8_t> img = Encode(encode_Group, g, kGroupImageSize);
  EXPECT_EQ(image_u32(img.data(), 32), 77u);
  EXPECT_EQ(image_u16(img.data(), 52), 300);  // Timers[0]
  EXPECT_EQ(image_u16(img.data(), 78), 3);
  EXPECT_EQ(img[102], 1);
  EXPECT_EQ(img[105], 17);
  EXPECT_EQ(std::vector<uint8_t>(img.begin() + 108, img.begin() + 112), (std::vector<uint8_t>{4, 8, 12, 16}));
  EXPECT_EQ(img[115], 100);
  EXPECT_EQ(img[116], 'S');
  // The two Id bytes and ShownType lie next to each other at 117 to 119 and are read as one
  // string, which also requires a zero at 120.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&img[117])), "ZYS");
  EXPECT_EQ(img[122], 0x81);

  MntRec m{};
  m.Loads[3] = 9;
  m.Fired = -1;
  m.Channels = 5;
  m.Spare32 = 6;
  img = Encode(encode_MntRec, m, kMntRecImageSize);
  EXPECT_EQ(image_u16(img.data(), 14), 9);
  // The two-byte field starts at an odd offset, so the image is packed without alignment padding
  // and cannot be replaced by a plain copy of an aligned struct.
  EXPECT_EQ(image_u16(img.data(), 29), 0xFFFF);
  EXPECT_EQ(img[31], 5);
  EXPECT_EQ(img[32], 6);

  SeavaneEvent e{};
  e.Time = 100030;
  e.Flags = 0x43;
  e.Listed = 1;
  img = Encode(encode_SeavaneEvent, e, kSeavaneEventImageSize);
  EXPECT_EQ(image_u32(img.data(), 12), 100030u);
  // Not set by the test: 0xFF is what a fresh event carries in this byte.
  EXPECT_EQ(img[16], 0xFF);
  EXPECT_EQ(img[17], 0x43);
  EXPECT_EQ(img[18], 1);

  PlaneRec p{};
  p.Count = 4;
  img = Encode(encode_PlaneRec, p, kPlaneRecImageSize);
  EXPECT_EQ(image_u16(img.data(), 8), 0xFFFF);
  EXPECT_EQ(img[32], 4);

  MissileRec mr{};
  mr.Salvo = 2;
  mr.LegTimer = 15;
  img = Encode(encode_MissileRec, mr, kMissileRecImageSize);
  EXPECT_EQ(img[30], 2);
  EXPECT_EQ(image_u16(img.data(), 40), 15);

  SpecialRegion sr{};
  sr.Range = 12;
  img = Encode(encode_SpecialRegion, sr, kSpecialRegionImageSize);
  EXPECT_EQ(img[26], 12);
}

}  // namespace
