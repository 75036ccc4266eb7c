/*
 * Runs a repeat event when it falls due: the payload is decoded into records, the player is asked
 * if the owner is on the friendly side, and the same aircraft are posted as a launch list. The
 * event is then re-armed with a varied delay. A result of 0 ends the series and 1 keeps the event
 * for another run, so each early return also decides that the operation is not repeated.
 */
#include "sim/RepeatedAirOperations.h"

#include <cstdio>
#include <string>
#include <vector>

#include "sim/AirOperations.h"
#include "sim/Seam.h"
#include "state/BattlesetDatabase.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

// Decoded form of one payload record. It is filled field by field from byte offsets, so its own
// layout and padding need not match the 22 bytes in the payload.
struct RepeatRecord {
  char target[4];
  int32_t lat;
  int32_t lon;
  uint16_t hours;
  uint16_t variance;
  uint16_t plane;
  uint8_t role;
  uint8_t count;
  uint8_t carrier;
};

// Record i starts after the count byte at 1 + i x 22, so record 1 starts at byte 23 and its
// aircraft type lies at byte 39.
RepeatRecord ReadRecord(EventData d, uint32_t i) {
  const uint32_t o = 1 + i * kRepeatRecordSize;
  RepeatRecord r{};
  for (int k = 0; k < 4; ++k) data_u8(d, o + k, reinterpret_cast<uint8_t*>(&r.target[k]));
  uint32_t lat = 0, lon = 0;
  data_u32(d, o + 4, &lat);
  data_u32(d, o + 8, &lon);
  r.lat = static_cast<int32_t>(lat);
  r.lon = static_cast<int32_t>(lon);
  data_u16(d, o + 12, &r.hours);
  data_u16(d, o + 14, &r.variance);
  data_u16(d, o + 16, &r.plane);
  data_u8(d, o + 18, &r.role);
  data_u8(d, o + 19, &r.count);
  data_u8(d, o + 20, &r.carrier);
  return r;
}

// The staff question before a repeated operation of the player's.
std::string RepeatQuestion(const std::vector<RepeatRecord>& records, const Group* target, const Unit* carrier) {
  char line[160];
  std::snprintf(line, sizeof line, "Sir, preparing Air %s from %s:\n", target ? "Strike" : "Patrol", carrier->Name);
  std::string text = line;
  for (const RepeatRecord& r : records) {
    char name[64];
    std::snprintf(line, sizeof line, "  %2d %s\n", r.count, get_weapon_name(name, r.plane));
    text += line;
  }
  if (target) {
    char kind[64];
    // The shown type has priority; the group's real type letter is used when the shown one is
    // zero.
    const char letter = target->ShownType ? target->ShownType : target->Type;
    std::snprintf(line, sizeof line, "Target: %s %s\n", myGetObjectType(kind, letter, 1), target->Id);
    text += line;
  }
  return text + "Should we launch?";
}

}  // namespace

int16_t ProcessRepeatAirEvent(SeavaneEvent* event) {
  if (!event || !IsValidGroup(event->Group)) return 0;
  Group* owner = event->Group;
  EventData d = SeavaneEventData(event);
  uint8_t n = 0;
  if (!data_u8(d, 0, &n)) return 0;
  const uint32_t count = data_entries(d, 1, kRepeatRecordSize, n);
  if (count == 0) return 0;
  std::vector<RepeatRecord> records;
  for (uint32_t i = 0; i < count; ++i) records.push_back(ReadRecord(d, i));
  const RepeatRecord& first = records[0];
  // A zero first byte means a patrol point and leaves target null. The check below therefore tests
  // the id again, to tell a patrol from a strike whose target group is gone.
  Group* target = first.target[0] ? IdtoGroupPtr(first.target) : nullptr;
  Unit* carrier = IdtoUnitPtr(owner, first.carrier);
  if (!carrier || is_sinking(carrier) || (first.target[0] && !target)) return 0;

  if (owner->Side == FriendlySide) {
    const std::string text = RepeatQuestion(records, target, carrier);
    // A refusal ends the whole series, not just this launch, because the event is not re-armed.
    if (Staff(FriendlySide, 0x602, 0, text.c_str(), carrier) == 0) return 0;
    // d was taken before the dialog and is written through below, so both the owner and the
    // payload must still exist.
    if (!IsValidGroup(owner) || !IsValidPtr(event->Data)) return 0;  // the game changed while asking
  }

  std::vector<LaunchRecord> launch(count);
  for (uint32_t i = 0; i < count; ++i) {
    RepeatRecord& r = records[i];
    // An aircraft type still held as a disk id is exchanged for its resident id. The new id is
    // also written back to the payload, so the next run reads it directly.
    if (r.plane != kNoAnnex && annex_is_disk(r.plane)) {
      r.plane = ResidentPlaneId(r.plane);
      put_u16(d, 1 + i * kRepeatRecordSize + 16, r.plane);
    }
    LaunchRecord& l = launch[i];
    for (int k = 0; k < 4; ++k) l.target[k] = r.target[k];
    l.lat = r.lat;
    l.lon = r.lon;
    l.carrier = r.carrier;
    l.plane = r.plane;
    l.role = r.role;
    l.count = r.count;
  }
  // Posted before the next delay is worked out, so this launch goes ahead even when the series
  // ends below.
  PostSeavaneEvent(owner, -1, kEvLaunchAir, NewLaunchList(launch.data(), static_cast<uint8_t>(count)), kEventNow, 0);

  // The first record's variance is in minutes and its interval in hours; both become seconds. With
  // 6 hours and a draw of 20, the delay is 21600 + 1200 = 22800 or 21600 - 1200 = 20400.
  const int32_t spread = int32_t{short_rand(static_cast<int16_t>(first.variance))} * 60;
  int32_t delay = int32_t{first.hours} * 3600;
  delay += AbsL(Random()) % 2 == 0 ? spread : -spread;
  // A variance as large as the interval can bring the delay to zero or less, for example 1 hour
  // less 60 minutes; the series then stops.
  if (delay < 1) return 0;
  event->Time = delay;
  event->Flags = static_cast<uint8_t>(kEventCountdown | kEvRepeatAir);
  return 1;
}
