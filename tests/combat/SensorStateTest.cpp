// Sensor slot states, family settings, search ranges, towed and dipping sonars, sonobuoy fields
// and the two sensor events.
#include <gtest/gtest.h>

#include "combat/Acoustic.h"
#include "combat/SensorState.h"
#include "combat/AirborneSonar.h"
#include "sim/SimulationUpdate.h"
#include "sim/EventQueue.h"
#include "state/Primitives.h"
#include "state/Trig.h"
#include "state/TrigTables.h"
#include "state/Measures.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"

namespace {

using test_annexes::ResidentAnnexes;

// Builds units with chosen sensors in one group and checks the fields that the sensor functions
// derive from them. Much of the result sits in globals, such as the search maximum, the event
// queue and the active group, so they are put into a known state before each test.
class SensorState : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    SeedRandom(7);
    // A fixed time well above zero, so event times can be compared exactly and a jitter backwards
    // stays positive.
    GameTime = 100000;
    CzRange = 33;
    CzWidth = 5;
    MaxSearchRange = 0;
    ship = db.add(kShipAnnex);
    db.rec(ship)[9] = 5;
    sub = db.add(kSubAnnex);
    annex_put16(db.rec(sub), 4, 64);  // radar and ESM with the mast up
    group = test_records::MakeGroup('S', kSliver90 / 2);
  }
  void TearDown() override {
    // Cleared before the groups are freed, so it never points at a freed one.
    ActGroupPtr = nullptr;
    test_records::ClearGame();
  }

  // Empties all six slots and then fills them in the order given, so the list may hold six sensors
  // at most. Slot states and family settings are left to the test, which must set them before
  // calling SetSensors.
  Unit* MakeUnit(char type, uint16_t cls, std::initializer_list<uint16_t> sensors) {
    Unit* u = test_records::MakeUnit(group, type);
    u->Class = cls;
    for (int i = 0; i < 6; ++i) u->Sensors[i] = kNoAnnex;
    int i = 0;
    for (uint16_t s : sensors) u->Sensors[i++] = s;
    return u;
  }

  ResidentAnnexes db;
  uint16_t ship = 0, sub = 0;
  Group* group = nullptr;
};

// A sensor-set order for one unit (scope 1).
void OrderSensors(Group* g, Unit* u, uint8_t air, uint8_t surf, uint8_t sonar) {
  uint8_t* data = static_cast<uint8_t*>(NewPtr(4));
  data[0] = 1;
  data[1] = air;
  data[2] = surf;
  data[3] = sonar;
  SeavaneEvent* e = alloc_SeavaneEvent(nullptr);
  e->Group = g;
  e->Unit = u->Number;
  set_SeavaneEvent_data(e, data);
  // Handled directly and not through the queue, so the data and the event are still ours to free,
  // the data first because the event holds its pointer.
  ProcessSensorSetEvent(e, SeavaneEventData(e));
  DisposPtr(e->Data);
  DisposPtr(e);
}

// The same order is given twice, one band apart. In band 4 it is refused and the family setting
// itself falls back to off; in band 5 it is carried out, and the signature, search flags and size
// follow.
TEST_F(SensorState, SubmarineRadarNeedsSnorkelDepth) {
  const uint16_t radar = db.radar(400, 2, 70);
  Unit* u = MakeUnit('U', sub, {radar});
  u->SensorState[0] = 4;
  u->AirRadar = 4;

  u->Band = 4;
  OrderSensors(group, u, kSensorOn, kSensorUnchanged, kSensorUnchanged);
  EXPECT_EQ(u->AirRadar, kSensorOff);
  EXPECT_EQ(u->Flags & 8, 0);
  EXPECT_EQ(u->AirRadarPct, 0);
  EXPECT_EQ(u->Signature & 16, 0);
  EXPECT_EQ(u->SearchFlags & (16 | 32), 0);
  EXPECT_EQ(u->Size, 0);
  EXPECT_NE(u->Signature & 128, 0);  // MAD sees it at this depth

  u->Band = 5;
  OrderSensors(group, u, kSensorOn, kSensorUnchanged, kSensorUnchanged);
  EXPECT_EQ(u->AirRadar, kSensorOn);
  EXPECT_NE(u->Flags & 8, 0);
  EXPECT_EQ(u->AirRadarPct, 70);
  EXPECT_NE(u->Signature & 16, 0);
  EXPECT_EQ(u->SearchFlags & (16 | 32), 16 | 32);
  EXPECT_EQ(u->Size, 1);  // mast up
}

// The first two radars serve the air family and the third the surface family, so each mask needs
// its own call. With equal ranges the second radar's 80 percent beats the first one's 60, while
// the bits of both are joined.
TEST_F(SensorState, RadarTripleAndEqualRangesKeepTheLargerPercent) {
  const uint16_t a = db.radar(400, 2, 60), b = db.radar(400, 8, 80), s = db.radar(205, 1, 50);
  Unit* u = MakeUnit('S', ship, {a, b, s});
  u->SensorState[0] = u->SensorState[1] = u->SensorState[2] = 4;
  u->AirRadar = u->SurfRadar = kSensorOn;
  SetSensors(u, kRadarFamily, kAirRadarMask);
  SetSensors(u, kRadarFamily, kSurfRadarMask);
  // Range 400 gives (400 + 9) / 10 = 40 for the outer ring; the inner two are a third and two
  // thirds of it, rounded to 13 and 27.
  EXPECT_EQ(u->AirRadarRange[0], 13);
  EXPECT_EQ(u->AirRadarRange[1], 27);
  EXPECT_EQ(u->AirRadarRange[2], 40);
  EXPECT_EQ(u->AirRadarPct, 80);
  EXPECT_EQ(u->AirRadarBits, 2 | 8);
  EXPECT_EQ(u->SurfRadarRange[2], 21);  // (205 + 9) / 10
  EXPECT_EQ(u->SurfRadarPct, 50);
  EXPECT_EQ(u->SensorState[0], kSensorOn);

  // Switched off, the slots follow and nothing emits.
  u->AirRadar = kSensorOff;
  SetSensors(u, kRadarFamily, kAirRadarMask);
  EXPECT_EQ(u->SensorState[0], kSensorOff);
  EXPECT_EQ(u->AirRadarPct, 0);
  EXPECT_EQ(u->AirRadarRange[2], 0);

  // With every slot destroyed the family setting shows it.
  u->SensorState[0] = u->SensorState[1] = 1;
  u->AirRadar = kSensorOn;
  SetSensors(u, kRadarFamily, kAirRadarMask);
  EXPECT_EQ(u->AirRadar, 1);
}

TEST_F(SensorState, DirectChangeRecomputesFlagsAndSearchLimit) {
  // A sensor dialog that switches one unit's radar on keeps the order of the three steps: the
  // emitting radar shows in the signature and widens the search limit at once.
  Unit* u = MakeUnit('S', ship, {db.radar(400, 2, 60)});
  u->Band = 9;
  u->SensorState[0] = 4;
  u->AirRadar = kSensorOn;
  RecomputeUnitSensors(u, kRadarFamily, kAirRadarMask);
  EXPECT_EQ(u->AirRadarPct, 60);
  EXPECT_NE(u->Signature & 16, 0);
  EXPECT_EQ(u->SearchLimit, 362);
  u->AirRadar = kSensorOff;
  RecomputeUnitSensors(u, kRadarFamily, kAirRadarMask);
  EXPECT_EQ(u->Signature & 16, 0);
  EXPECT_EQ(u->SearchLimit, 271);
}

TEST_F(SensorState, SearchRadarWithoutRangeGetsTwentyFiveMiles) {
  const uint16_t r = db.radar(0, 32, 0);
  Unit* u = MakeUnit('S', ship, {r});
  u->SensorState[0] = 4;
  u->AirRadar = kSensorOn;
  SetSensors(u, kRadarFamily, kAirRadarMask);
  // The default is written into the annex record itself, so every unit carrying this radar gets
  // it: 250 tenths of a mile at 80 percent.
  EXPECT_EQ(annex_u16(db.rec(r), 2), 250);
  EXPECT_EQ(db.rec(r)[5], 80);
  EXPECT_EQ(u->AirRadarRange[2], 25);
}

// Line of sight in band 9 is 362. With ESM that gives 362 + 362 / 8 = 407, and with neither sensor
// 3 x 362 / 4 = 271, both rounded down. Below the surface only sonar counts, here twice the
// passive range of 30.
TEST_F(SensorState, SearchLimitFromLineOfSightAndSonar) {
  struct Case {
    int band;
    uint16_t search, signature;
    uint8_t passive;
    int limit;
  } cases[] = {
      {9, 32, 0, 0, 407},   // ESM: los + los / 8
      {9, 0, 16, 0, 362},   // emitting radar: los
      {9, 0, 0, 0, 271},    // neither: 3 los / 4
      {16, 0, 16, 0, 700},  // orbit counts as the highest band of the table
      {5, 0, 16, 0, 351},   // snorkel counts as periscope depth
      {4, 32, 16, 30, 60},  // below the surface: the sonar reach alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.band);
    Unit* u = MakeUnit('S', ship, {});
    u->Band = static_cast<uint8_t>(c.band);
    u->SearchFlags = c.search;
    u->Signature = c.signature;
    u->PassiveSonarRange = c.passive;
    SetUnitSearchRange(u);
    EXPECT_EQ(u->SearchLimit, c.limit);
  }
  // The maxima collect over all cases, so the smaller limits that follow 700 do not lower them.
  // The band is kept as the unit's own 16, although the range is read as for band 15.
  EXPECT_EQ(MaxSearchRange, 700);
  EXPECT_EQ(MaxSearchAltBand, 16);
}

TEST_F(SensorState, ActiveGroupRadarRings) {
  Unit* u = MakeUnit('S', ship, {});
  u->Band = 9;
  // The percentages must not be zero, as a radar that is off has 0 percent.
  u->AirRadarPct = 50;
  u->AirRadarRange[0] = 13;
  u->AirRadarRange[1] = 27;
  u->AirRadarRange[2] = 40;
  u->SurfRadarPct = 50;
  u->SurfRadarRange[0] = 10;
  u->SurfRadarRange[1] = 20;
  u->SurfRadarRange[2] = 30;
  // Must be set before the call, since the ActAirRadar and ActSurfRadar rings are those of the
  // active group.
  ActGroupPtr = group;
  FixGroupSensorVariables(group);
  EXPECT_EQ(group->AirRadarRing, 40);
  EXPECT_EQ(ActAirRadar[0], 13);
  EXPECT_EQ(ActAirRadar[1], 27);
  // The outermost ring is drawn 2 inside the group's real range, 38 for 40 and 24 for 26.
  EXPECT_EQ(ActAirRadar[2], 38);
  // Band 9 against a large ship sees 26 nm: the rings shrink in proportion.
  EXPECT_EQ(group->SurfRadarRing, 26);
  // Integer division gives 260 / 30 = 8 here and 520 / 30 = 17 for the next ring.
  EXPECT_EQ(ActSurfRadar[0], 10 * 26 / 30);
  EXPECT_EQ(ActSurfRadar[1], 20 * 26 / 30);
  EXPECT_EQ(ActSurfRadar[2], 24);
}

TEST_F(SensorState, LineOfSightAccessorBounds) {
  EXPECT_EQ(LosRange(15, 15), 700);
  // Bands above the table are read as its last one, 15.
  EXPECT_EQ(LosRange(16, 16), 700);
  EXPECT_EQ(LosRange(6, 6), 0);
  EXPECT_EQ(LosRange(10, 9), 26);
  EXPECT_EQ(LosRange(13, 14), 327);  // not symmetric
  EXPECT_EQ(LosRange(14, 13), 328);
  // Band 5 has no line of sight here, so the 351 of a snorkelling unit depends on its band being
  // raised before the lookup.
  EXPECT_EQ(LosRange(5, 15), 0);
  EXPECT_EQ(LosRange(15, 0), 0);
}

TEST_F(SensorState, TowedArraysAndHullSonars) {
  const uint16_t towed = db.sonar('T', false), combo = db.sonar('2', true), hull = db.sonar('H', true);
  Unit* t = MakeUnit('S', ship, {towed});
  t->SensorState[0] = 4;
  t->ActiveSonar = kSensorPassive;
  t->Speed = 10;
  // State 6 is a bent array and 5 a stowed one; either way the slot goes off, although the family
  // is set to passive.
  for (uint8_t state : {6, 5}) {
    t->Towed = state;
    SetSensors(t, kSonarFamily, 0);
    EXPECT_EQ(t->SensorState[0], kSensorOff);
    EXPECT_EQ(t->SearchFlags & 0x800, 0);
  }
  t->Towed = 4;
  SetSensors(t, kSonarFamily, 0);
  EXPECT_EQ(t->SensorState[0], kSensorPassive);
  EXPECT_NE(t->SearchFlags & 0x800, 0);
  EXPECT_GT(t->PassiveSonarRange, 0);
  // The kind reported for the array is not the letter of its own record, T.
  EXPECT_EQ(t->PassiveSonarKind, '2');

  // A hull sonar with a towed part: the hull part still works while the array is stowed.
  Unit* c = MakeUnit('S', ship, {combo});
  c->SensorState[0] = 4;
  c->ActiveSonar = kSensorOn;
  c->Towed = 5;
  c->Speed = 10;
  SetSensors(c, kSonarFamily, 0);
  EXPECT_EQ(c->SensorState[0], kSensorOn);
  // Only the passive and active hull bits are set; the array's bit 0x800 stays clear while it is
  // stowed.
  EXPECT_EQ(c->SearchFlags & 0xF00, 0x200 | 0x100);
  EXPECT_EQ(c->Signature & 0x500, 0x100);
  // Speed alone takes all search bits away: the hull part works at 10 knots and not at 20.
  c->Speed = 20;
  SetSensors(c, kSonarFamily, 0);
  EXPECT_EQ(c->SearchFlags & 0xF00, 0);

  Unit* h = MakeUnit('S', ship, {hull});
  h->SensorState[0] = 4;
  h->ActiveSonar = kSensorPassive;
  h->Speed = 25;
  SetSensors(h, kSonarFamily, 0);
  // Too much speed does not switch the slot off. It stays passive and merely adds no search bits,
  // so it can work again when the ship slows down.
  EXPECT_EQ(h->SensorState[0], kSensorPassive);
  EXPECT_EQ(h->SearchFlags & 0xF00, 0);
}

// The family is set to active, but a sonar without an active mode is held at passive. Range, kind
// and signature must agree with that, or the unit would be heard without sending.
TEST_F(SensorState, PassiveOnlySonarNeverEmits) {
  const uint16_t s = db.sonar('H', false);
  Unit* u = MakeUnit('S', ship, {s});
  u->SensorState[0] = 4;
  u->ActiveSonar = kSensorOn;
  u->Speed = 5;
  SetSensors(u, kSonarFamily, 0);
  EXPECT_EQ(u->SensorState[0], kSensorPassive);
  EXPECT_EQ(u->ActiveSonarRange, 0);
  EXPECT_EQ(u->ActiveSonarKind, 0);
  EXPECT_EQ(u->Signature & 0x100, 0);
}

TEST_F(SensorState, BendTowedArrayOnlyWhenStreamed) {
  Unit* u = MakeUnit('S', ship, {db.sonar('T', false)});
  u->SensorState[0] = 4;
  // An array already bent, 6, or a unit without one, 0, is left alone. A second event here would
  // unbend the array at the wrong time.
  for (uint8_t towed : {6, 0}) {
    u->Towed = towed;
    BendTowedArray(u);
    EXPECT_EQ(u->Towed, towed);
    EXPECT_EQ(SeavaneEventHead, nullptr);
  }
  u->Towed = 4;
  BendTowedArray(u);
  EXPECT_EQ(u->Towed, 6);
  ASSERT_NE(SeavaneEventHead, nullptr);
  EXPECT_EQ(SeavaneEventType(SeavaneEventHead), kEvUnbendTails);
  EXPECT_EQ(SeavaneEventHead->Time, GameTime + 300);
  EXPECT_EQ(SeavaneEventHead->Unit, u->Number);
  // Bending recomputes the sensors at once; the slot does not wait for another order to go off.
  EXPECT_EQ(u->SensorState[0], kSensorOff);
}

TEST_F(SensorState, DippingSonarsLowerAndRaise) {
  const uint16_t helo = db.add(kPlaneAnnex);
  const uint16_t d1 = db.sonar('D'), d2 = db.sonar('D');
  Unit* one = MakeUnit('H', helo, {d1});
  Unit* two = MakeUnit('H', helo, {d1, d2});
  for (Unit* u : {one, two}) {
    // Odd, because the lowest bit marks a raised sonar.
    u->Towed = 25;
    u->Band = 11;
    for (int i = 0; i < 6; ++i) u->SensorState[i] = u->Sensors[i] != kNoAnnex ? 3 : 0;
  }
  LowerDippingSonar(one);
  LowerDippingSonar(two);
  // A second dipping sonar halves the value, 16 to 8. Both are even, so the sonar counts as
  // lowered.
  EXPECT_EQ(one->Towed, 16);
  EXPECT_EQ(two->Towed, 8);
  // Lowering also switches the sonar to active, without a separate order.
  EXPECT_EQ(one->ActiveSonar, kSensorOn);
  EXPECT_EQ(one->SensorState[0], kSensorOn);
  EXPECT_NE(one->SearchFlags & 0x400, 0);

  RaiseDippingSonar(nullptr, one);
  EXPECT_EQ(one->Towed & 1, 1);
  EXPECT_EQ(one->ActiveSonar, kSensorPassive);
  EXPECT_EQ(one->SensorState[0], kSensorOff);
  EXPECT_EQ(one->SearchFlags & 0xC00, 0);
}

// A range of 100 tenths gives 10 miles each way, so the field is 2 d high. At 60 degrees a degree
// of longitude is half as long, so the same distance takes twice the longitude, 4 d.
TEST_F(SensorState, SonobuoyFieldIsTwiceAsWideAtSixtyNorth) {
  const uint16_t buoy = db.sonar('S', false, 100);
  Unit* u = MakeUnit('A', db.add(kPlaneAnnex), {});
  u->Lat = kSliver90 / 3;  // 60 degrees north
  u->Lon = 1000000;
  MntRec* m = alloc_MntRec();
  m->Weapon = buoy;
  m->Loads[0] = 3;
  u->Mounts = m;
  AllocateAirborneSonar(nullptr, u);
  ASSERT_NE(SonobuoyRegionHead, nullptr);
  SpecialRegion* f = SonobuoyRegionHead;
  const int32_t d = NM_DU(10);
  EXPECT_EQ(f->Range, 10);
  EXPECT_EQ(f->LatMax - f->LatMin, 2 * d);
  EXPECT_NEAR(f->LonMax - f->LonMin, 4 * d, 4 * d / 1000);  // the sine table rounds
  EXPECT_EQ(f->Expiry, GameTime + 3600);
  // Stored in an unsigned byte, where -20 reads as 236.
  EXPECT_EQ(f->Sensitivity, static_cast<uint8_t>(-20));
  EXPECT_EQ(m->Loads[0], 2);

  // A huge passive range keeps the largest range a field can hold.
  annex_put16(db.rec(buoy), 4, 40000);
  // 40000 tenths would be 4000 miles, far above what the field's range can hold, so it is cut to
  // 255 and does not wrap round.
  LaySonobuoys(u, m, 0);
  EXPECT_EQ(SonobuoyRegionHead->Range, 255);
  // New fields go in at the head, which is why the first one is now second.
  EXPECT_EQ(SonobuoyRegionHead->Next, f);

  m->Loads[0] = 0;
  LaySonobuoys(u, m, 0);
  EXPECT_EQ(SonobuoyRegionHead->Range, 255);  // no new field without buoys
  // The list is global, so the test empties it. The next pointer is read before the block that
  // holds it is freed.
  while (SonobuoyRegionHead) {
    SpecialRegion* next = SonobuoyRegionHead->Next;
    DisposPtr(SonobuoyRegionHead);
    SonobuoyRegionHead = next;
  }
}

// An intermittent-sensor payload for the group's ring 1 air radars.
uint8_t* Intermittent(uint16_t periodMin, uint16_t durationS, uint8_t variance) {
  // Byte 0 is the scope, 0 for the group and 1 for one unit. Period and variance are in minutes,
  // the time on in seconds, and both 16-bit values are stored low byte first. Byte 9 is the phase:
  // 0 switches on next, 1 switches off.
  uint8_t* d = static_cast<uint8_t*>(NewPtr(10));
  d[0] = 0;
  d[1] = 1;
  d[2] = 0;
  d[3] = 0;
  d[4] = static_cast<uint8_t>(periodMin);
  d[5] = static_cast<uint8_t>(periodMin >> 8);
  d[6] = static_cast<uint8_t>(durationS);
  d[7] = static_cast<uint8_t>(durationS >> 8);
  d[8] = variance;
  d[9] = 0;
  return d;
}

TEST_F(SensorState, IntermittentRadarCyclesThroughTheQueue) {
  Unit* u = MakeUnit('S', ship, {db.radar(400, 2, 60)});
  u->SensorState[0] = 4;
  u->AirRadar = kSensorOff;
  u->Band = 9;
  const int32_t t0 = GameTime;
  PostSeavaneEvent(group, static_cast<int8_t>(kWholeGroup), kEvIntermittent, Intermittent(10, 60, 0),
                   kEventAbsolute, static_cast<uint32_t>(t0));
  ProcessEvents();
  EXPECT_EQ(u->AirRadar, kSensorOn);
  EXPECT_EQ(u->AirRadarPct, 60);
  EXPECT_NE(u->Signature & 16, 0);
  ASSERT_NE(SeavaneEventHead, nullptr);
  // On for 60 seconds. The same event stays in the queue with a new time, still addressed to the
  // whole group.
  EXPECT_EQ(SeavaneEventHead->Time, t0 + 60);
  EXPECT_EQ(SeavaneEventHead->Unit, kWholeGroup);
  EXPECT_TRUE(NewOpMapFlag && NewTacMapFlag);

  GameTime = t0 + 60;
  ProcessEvents();
  EXPECT_EQ(u->AirRadar, kSensorOff);
  EXPECT_EQ(u->Signature & 16, 0);
  ASSERT_NE(SeavaneEventHead, nullptr);
  // Off for the full period of 10 minutes, counted from the switch and not from the start: 60 +
  // 600 = 660.
  EXPECT_EQ(SeavaneEventHead->Time, t0 + 660);

  // A group-wide order for the air radars ends the cycle.
  uint8_t* order = static_cast<uint8_t*>(NewPtr(4));
  order[0] = 0;
  order[1] = kSensorOn;
  order[2] = order[3] = kSensorUnchanged;
  PostSeavaneEvent(group, static_cast<int8_t>(kWholeGroup), kEvSensorSet, order, kEventNow, 0);
  ProcessEvents();
  // Nothing is left in the queue, neither the order nor the cycle, so the radar stays on until
  // another order.
  EXPECT_EQ(SeavaneEventHead, nullptr);
  EXPECT_EQ(u->AirRadar, kSensorOn);
}

TEST_F(SensorState, IntermittentJitterAndGoneGroups) {
  Unit* u = MakeUnit('S', ship, {db.radar(400, 2, 60)});
  u->SensorState[0] = 4;
  u->AirRadar = kSensorOn;
  SeavaneEvent* e = alloc_SeavaneEvent(nullptr);
  e->Group = group;
  e->Unit = kWholeGroup;
  e->Flags = kEvIntermittent | kEventAbsolute;
  set_SeavaneEvent_data(e, Intermittent(10, 60, 2));
  e->Data[9] = 1;  // the next switch turns the radars off
  EXPECT_EQ(ProcessIntermittentEvent(e, SeavaneEventData(e)), 1);
  EXPECT_EQ(u->AirRadar, kSensorOff);
  // A variance of 2 minutes moves the time by less than 120 seconds either way, around a period of
  // 600.
  EXPECT_GE(e->Time, GameTime + 600 - 119);
  EXPECT_LE(e->Time, GameTime + 600 + 119);
  EXPECT_EQ(e->Data[9], 0);

  // A unit-scope event for a unit that is gone, and an event of a freed group, are dropped.
  e->Data[0] = 1;
  e->Unit = 42;
  // A result of 0 drops the event, while 1 keeps it for its new time.
  EXPECT_EQ(ProcessIntermittentEvent(e, SeavaneEventData(e)), 0);
  free_Unit(u);  // the group goes with its last unit
  // Back to group scope, so it is the missing group that is tested and not the missing unit. The
  // event still holds the old group pointer, which must be recognised as gone before anything is
  // read through it.
  e->Data[0] = 0;
  EXPECT_EQ(ProcessIntermittentEvent(e, SeavaneEventData(e)), 0);
  ProcessSensorSetEvent(e, SeavaneEventData(e));  // nothing to do, nothing touched
  DisposPtr(e->Data);
  DisposPtr(e);
}

// Whatever its fields say, the next switch is due at least a second ahead, so the event phase
// that ran it ends: a zero time on, a zero period without variance, a variance reaching back
// past the present.
TEST_F(SensorState, IntermittentSwitchIsAlwaysDueLater) {
  struct Case { const char* what; uint16_t period; uint16_t duration; uint8_t variance; uint8_t phase; };
  const Case cases[] = {
      {"no time on", 10, 0, 0, 0},
      {"no period", 0, 60, 0, 1},
      {"variance beyond the period", 1, 60, 5, 1},
      {"nothing at all", 0, 0, 0, 0},
  };
  Unit* u = MakeUnit('S', ship, {db.radar(400, 2, 60)});
  u->SensorState[0] = 4;
  u->AirRadar = kSensorOff;
  for (const Case& c : cases) {
    SeavaneEvent* e = alloc_SeavaneEvent(nullptr);
    e->Group = group;
    e->Unit = kWholeGroup;
    e->Flags = kEvIntermittent | kEventAbsolute;
    set_SeavaneEvent_data(e, Intermittent(c.period, c.duration, c.variance));
    int floored = 0, early = 0;
    // Repeated because the variance is random: with a period of 60 seconds and up to 299 taken
    // off, only some of the times have to be lifted to the minimum.
    for (int i = 0; i < 40; ++i) {
      // Set again each time, because every run flips the phase.
      e->Data[9] = c.phase;
      ASSERT_EQ(ProcessIntermittentEvent(e, SeavaneEventData(e)), 1) << c.what;
      if (e->Time < GameTime + 1) ++early;
      if (e->Time == GameTime + 1) ++floored;
    }
    EXPECT_EQ(early, 0) << c.what;
    EXPECT_GT(floored, 0) << c.what;
    DisposPtr(e->Data);
    DisposPtr(e);
  }

  // Queued, such an event runs once in an event phase and waits for the next second.
  PostSeavaneEvent(group, static_cast<int8_t>(kWholeGroup), kEvIntermittent, Intermittent(0, 0, 0),
                   kEventAbsolute, static_cast<uint32_t>(GameTime));
  ProcessEvents();
  ASSERT_NE(SeavaneEventHead, nullptr);
  EXPECT_EQ(SeavaneEventHead->Time, GameTime + 1);
  // On shows that it ran exactly once; a second run in the same phase would have switched it off
  // again.
  EXPECT_EQ(u->AirRadar, kSensorOn);
}

TEST_F(SensorState, ResetAllSearchRangesStartsFromScratch) {
  Unit* u = MakeUnit('S', ship, {});
  u->Band = 9;
  // Stale values larger than anything this unit can give. They would survive a mere update, since
  // the maxima only grow until they are reset.
  MaxSearchRange = 900;
  MaxSearchAltBand = 16;
  group->AirRadarRing = 99;
  ResetAllUnitSearchRanges();
  EXPECT_EQ(MaxSearchRange, 271);
  EXPECT_EQ(MaxSearchAltBand, 15);
  EXPECT_EQ(group->AirRadarRing, 0);
}

}  // namespace
