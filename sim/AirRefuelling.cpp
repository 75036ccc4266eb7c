/*
 * Carries out a refuelling as one repeating event with two phases, chosen by the started byte of
 * its payload. Plan lists the receivers and the range each aircraft lacks, and either waits or
 * scales the amounts to the fuel on hand and starts. HandOut then serves the front entry on each
 * run and shifts the lists, until an empty entry at the front ends the event. Questions to the
 * player can change the game while they are open, so pointers are checked again afterwards.
 */
#include "sim/AirRefuelling.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sim/AirOperations.h"
#include "sim/EventHandlers.h"
#include "sim/ReturnToBase.h"
#include "sim/Seam.h"
#include "sim/SplitJoin.h"
#include "sim/StaffWarnings.h"
#include "state/BattlesetDatabase.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

constexpr uint8_t kTankerRole = 2;
// Set on each handing-out run and tested by Is_Full_Tanker_Plane_Available, so a tanker already
// serving is passed over.
constexpr uint8_t kBusyTanker = 0x20;
constexpr uint32_t kReceivers = 12;
// Sixteen one-byte numbers from 12 end at 28, and sixteen two-byte amounts from 28 end at 60,
// where the side byte begins.
constexpr uint32_t kAmounts = 28;

bool IsAir(char t) { return t == 'A' || t == 'H'; }

// The unit's loadout: the first mount's id.
uint16_t UnitLoadout(const Unit* u) { return u->Mounts ? u->Mounts->Mount : kNoAnnex; }

int16_t Requeue(SeavaneEvent* event, int32_t seconds) {
  event->Time = seconds;
  event->Flags = static_cast<uint8_t>(kEventCountdown | kEvAirRefuel);
  return 1;
}

void Say(const Group* group, const char* text) {
  if (group->Side == FriendlySide) MessageLine(text, 1);
}

// Serving order moves up by one; the last entry stays as it was.
void ShiftReceivers(EventData d) {
  // Source and destination overlap, hence memmove. Both lists must move together, since an amount
  // belongs to the number at the same index.
  std::memmove(d.data + kReceivers, d.data + kReceivers + 1, kRefuelReceivers - 1);
  std::memmove(d.data + kAmounts, d.data + kAmounts + 2, 2 * (kRefuelReceivers - 1));
}

int16_t Plan(SeavaneEvent* event, EventData d, Group* owner, Unit* tanker) {
  // A postponed plan is made again from nothing, because fuel and units may have changed since the
  // last run.
  std::memset(d.data + kReceivers, 0xFF, kRefuelReceivers);
  std::memset(d.data + kAmounts, 0, 2 * kRefuelReceivers);
  int64_t total = 0;
  int listed = 0;
  for (const Unit* u = owner->Units; u; u = u->GroupNext) {
    if (!u->Air || u->Air->Count == 0 || LoadoutRole(UnitLoadout(u)) == kTankerRole) continue;
    const uint8_t* ac = PlaneRecord(u->Class);
    if (!ac || !(annex_u16(ac, 36) & 0x1000)) continue;
    // What a full loadout can fly less what the remaining fuel still gives at cruise. With a
    // loadout range of 1000, cruise 400 and RefuelFuel 7200, 200 is left and the need is 800.
    int64_t need = LoadoutRange(u->Class, UnitLoadout(u)) -
                   int64_t{PlaneCruiseSpeed(u->Class)} * u->Air->RefuelFuel / 14400;
    // The amount is stored in 16 bits and read back signed; a unit with more than its loadout's
    // range needs nothing.
    need = std::clamp<int64_t>(need, 0, INT16_MAX);
    total += need * u->Air->Count;
    if (listed < kRefuelReceivers) {
      put_u8(d, kReceivers + listed, u->Number);
      put_u16(d, kAmounts + 2 * listed, static_cast<uint16_t>(need));
      ++listed;
    }
  }
  // Adds an eighth as margin, so a need of 1600 counts as 1800.
  total = total * 9 / 8;
  uint16_t percent = 100;
  GetAirborneEndurance(owner, nullptr, &percent);
  uint32_t fuel = 0;
  uint8_t flags = 0;
  data_u32(d, 6, &fuel);
  data_u8(d, 61, &flags);
  // Without the player's order the tanker waits only while all three tests hold: fuel above the
  // need, GlobalPercent at 40 or more, and enough fuel of its own. One failing is enough to start;
  // the player's order starts at once.
  if (!(flags & 0x80) && fuel > total && GlobalPercent >= 40 && tanker->Air->RefuelFuel >= 16000)
    return Requeue(event, 450);

  char id[32];
  char text[96];
  std::snprintf(text, sizeof text, "Tanker Unit %s starting refueling!", GetUnitId(tanker, id));
  Say(owner, text);
  // Short fuel is shared in proportion, in 128ths. With 900 for a need of 1800, f is 64 and an
  // amount of 800 becomes 400. A total of 0 never gets here, so the division is sound.
  if (fuel < total) {
    const int64_t f = int64_t{fuel} * 128 / total;
    for (int i = 0; i < kRefuelReceivers; ++i) {
      int16_t amount = 0;
      data_i16(d, kAmounts + 2 * i, &amount);
      put_u16(d, kAmounts + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(amount * f / 128)));
    }
  }
  // Set before the speed question, so the next run hands out fuel unless the player refuses and
  // the byte is put back to 0.
  put_u8(d, 5, 1);
  Unit* lead = owner->Units;
  if (!lead->Air || lead->Air->SpeedSetting <= 1) return Requeue(event, 30);
  const bool yes = owner->Side != FriendlySide ||
                   Staff(owner->Side, 0x602, 0, "Must be at Cruise speed to start air to air refueling.  Set speed to Cruise?",
                         lead) != 0;
  if (!IsValidGroup(owner) || !IsValidPtr(event->Data)) return 0;  // the game changed while asking
  if (!yes) {
    put_u8(d, 5, 0);
    return Requeue(event, 330);
  }
  PostSeavaneEvent(owner, -1, kEvAltSpeed, NewAltSpeedOrder(static_cast<uint16_t>(lead->Speed), lead->Band, 1),
                   kEventNow, 0);
  return Requeue(event, 30);
}

void SplitTanker(Group* owner, Unit* tanker) {
  SplitItem item;
  item.unit = tanker;
  item.countStart = item.countNow = tanker->Air->Count;
  // CreateSplitEvent is given no group, so the owner is made the active group for the call and the
  // former one is put back.
  Group* active = ActGroupPtr;
  ActGroupPtr = owner;
  CreateSplitEvent(&item);
  ActGroupPtr = active;
}

int16_t HandOut(SeavaneEvent* event, EventData d, Group* owner, Unit* tanker) {
  tanker->Flags |= kBusyTanker;
  uint8_t number = 0xFF;
  data_u8(d, kReceivers, &number);
  char id[32];
  char text[128];
  // An empty front entry means that everyone listed has been served.
  if (number == 0xFF) {
    const bool split = owner->Side != FriendlySide ||
                       Staff(owner->Side, 0x602, 0, "Air-to-Air refueling completed, split the Tanker from your group?",
                             owner->Units) != 0;
    // The tanker is tested again because the question may have been open for a while; it must
    // still live, fly and belong to this group.
    if (split && IsLiveUnit(tanker) && tanker->Group == owner && tanker->Air) SplitTanker(owner, tanker);
    return 0;
  }
  Unit* receiver = IdtoUnitPtr(owner, number);
  // A receiver can be lost or leave the group between planning and its turn. Its entry is dropped
  // and the next one follows in 30 seconds.
  if (!receiver || !receiver->Air) {
    std::snprintf(text, sizeof text, "Tanker Unit %s tried to refuel a unit, but it did not exist!", GetUnitId(tanker, id));
    Say(owner, text);
    ShiftReceivers(d);
    return Requeue(event, 30);
  }
  char rid[32];
  std::snprintf(text, sizeof text, "Tanker Unit %s starting refueling of Unit %s!", GetUnitId(tanker, id),
                GetUnitId(receiver, rid));
  Say(owner, text);
  int16_t amount = 0;
  data_i16(d, kAmounts, &amount);
  const int64_t cruise = PlaneCruiseSpeed(receiver->Class);
  // An amount of 200 at cruise 400 adds 2 * 7200 = 14400 to RefuelFuel. The sum is made in 64 bits
  // and clamped, so it cannot wrap.
  const int64_t added = int64_t{receiver->Air->RefuelFuel} + 2 * (int64_t{amount} * 14400 / cruise);
  receiver->Air->RefuelFuel = static_cast<int32_t>(std::clamp<int64_t>(added, 0, INT32_MAX));
  const int64_t full = PlaneEndurance(receiver->Class, UnitLoadout(receiver));
  receiver->Air->Fuel = static_cast<int32_t>(std::min<int64_t>(full * 10 / 100, INT32_MAX));
  ShiftReceivers(d);
  uint8_t flags = 0;
  data_u8(d, 61, &flags);
  // At least 1, so an order that carries no tanker count does not divide by zero. Four receiving
  // aircraft and two tankers take 4 * 180 / 2 = 360 seconds.
  const int tankers = std::max(1, flags & 0x7F);
  return Requeue(event, int32_t{receiver->Air->Count} * 180 / tankers);
}

}  // namespace

uint8_t* NewAirRefuelOrder(const Unit* tanker, uint8_t side, bool byPlayer) {
  if (!tanker || !tanker->Air) return nullptr;
  const EventData d = NewPayload(kAirRefuelOrderSize);
  uint8_t* b = d.data;
  if (!b) return nullptr;
  // Only seven bits are kept, because bit 7 of the same byte marks the player's order.
  const uint8_t tankers = tanker->Air->Count & 0x7F;
  put_u8(d, 4, tanker->Number);
  put_u32(d, 6, static_cast<uint32_t>(LoadoutRange(tanker->Class, UnitLoadout(tanker))) * tankers);
  put_u16(d, 10, tanker->Class);
  std::memset(b + kReceivers, 0xFF, kRefuelReceivers);
  put_u8(d, 60, side);
  put_u8(d, 61, static_cast<uint8_t>(tankers | (byPlayer ? 0x80 : 0)));
  return b;
}

int16_t Is_Full_Tanker_Plane_Available(Group* group, Unit** unit) {
  if (unit) *unit = nullptr;
  if (!group || !IsAir(group->Type)) return 0;
  for (Unit* u = group->Units; u; u = u->GroupNext) {
    if (u->Flags & kBusyTanker) continue;
    const uint16_t loadout = UnitLoadout(u);
    if (LoadoutRecord(loadout) && LoadoutRole(loadout) == kTankerRole) {
      if (unit) *unit = u;
      return 1;
    }
  }
  return 0;
}

int16_t ProcessAirRefuelEvent(SeavaneEvent* event) {
  if (!event || !IsValidGroup(event->Group)) return 0;
  Group* owner = event->Group;
  EventData d = SeavaneEventData(event);
  uint8_t number = 0, started = 0;
  if (d.len < kAirRefuelOrderSize || !data_u8(d, 4, &number) || !data_u8(d, 5, &started)) return 0;
  Unit* tanker = IdtoUnitPtr(owner, number);
  // Plan reads the owner's first unit without a test, so an empty group must be stopped here.
  // Losing the tanker ends the refuelling.
  if (!tanker || !tanker->Air || tanker->Air->Count == 0 || !owner->Units) return 0;
  return started ? HandOut(event, d, owner, tanker) : Plan(event, d, owner, tanker);
}
