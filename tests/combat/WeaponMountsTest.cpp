// Mount eligibility, best weapon ranges, firing arcs and salvo odds.
#include <gtest/gtest.h>

#include "combat/WeaponMounts.h"
#include "tests/combat/WeaponsFixture.h"

namespace {

using weapons_fixture::Weapons;

// The expected value is the chance of one hit or more, 100 * (1 - (1 - p/100)^n), rounded to a
// whole percent: 50 with 3 shots gives 87.5 and so 88, and 99 with 3 gives 99.9999 and so 100.
// Zero shots is a special case that hands back the single-shot chance, 40, instead of 0.
TEST(SalvoOdds, AtLeastOneHitOfNShots) {
  struct Case {
    int16_t p, n, expected;
  } cases[] = {{50, 2, 75}, {50, 3, 88}, {99, 3, 100}, {10, 1, 10}, {50, 5, 97}, {40, 0, 40}, {0, 4, 0}};
  for (const Case& c : cases) EXPECT_EQ(TakeMultiShots(c.p, c.n), c.expected) << c.p << " x " << c.n;
}

// Bit n of the mask stands for bearings 30n to 30n + 29, after the bearing has been brought into 0
// to 359. So 329 / 30 gives bit 10, 390 wraps to 30 and gives bit 1, and -1 must wrap to 359 and
// bit 11, where a plain C++ remainder would leave it at -1.
TEST(FiringArcs, ThirtyDegreeSectorsOfTheBearingModThreeSixty) {
  struct Case {
    int32_t bearing;
    int bit;
  } cases[] = {{359, 11}, {330, 11}, {329, 10}, {30, 1}, {29, 0}, {0, 0}, {360, 0}, {390, 1}, {-1, 11}};
  for (const Case& c : cases) {
    // Trying the twelve single-bit masks in turn shows that the right sector matches and also that
    // its neighbours do not.
    for (int bit = 0; bit < 12; ++bit)
      EXPECT_EQ(CheckArc(c.bearing, uint16_t(1u << bit)), bit == c.bit) << c.bearing << " bit " << bit;
  }
  // 360 / 30 is 12, so a bearing that was not wrapped first would match this mask.
  EXPECT_FALSE(CheckArc(360, 0x1000)) << "no thirteenth sector";
}

class Mounts : public Weapons {
 protected:
  void SetUp() override {
    Weapons::SetUp();
    group = test_records::MakeGroup('S', kSliver90 / 2);
    ship = test_records::MakeUnit(group, 'S');
  }
  // Yes-or-no form of CheckMount: the null pointers drop the details of the weapon found, and the
  // false flag leaves the slot open, so any slot of the mount may qualify. Without a range
  // argument the range test is left out.
  bool Eligible(const MntRec* m, uint16_t cls, int mode, int32_t range = kNoRangeTest, int band = 0) {
    return CheckMount(m, cls, nullptr, nullptr, mode, nullptr, false, range, band);
  }
  Group* group = nullptr;
  Unit* ship = nullptr;
};

// Ranges are in tenths of a mile. The minimum has a slack of 5, so 40 admits 35 but not 34. Up to
// 160 the band does not matter; from 161 to the maximum of 200 it must lie within 11 to 15, both
// ends included.
TEST_F(Mounts, SurfaceToAirMissileRangeAndBandWindow) {
  MissileSpec sam;
  sam.air = 200;
  sam.minRange = 40;
  sam.airHit = 60;
  sam.lowBand = 11;
  sam.highBand = 15;
  MntRec* m = AddMount(ship, Missile(sam), {8});
  struct Case {
    int32_t range;
    int band;
    bool eligible;
  } cases[] = {{34, 0, false}, {35, 0, true}, {200, 0, true}, {201, 0, false}, {160, 5, true},
               {160, 16, true}, {161, 5, false}, {161, 10, false}, {161, 11, true}, {200, 15, true},
               {200, 16, false}, {kNoRangeTest, 0, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(Eligible(m, kMissileClass, 16, c.range, c.band), c.eligible) << c.range << " band " << c.band;
    // Modes 16 and 8 must agree on every row of the table.
    EXPECT_EQ(Eligible(m, kMissileClass, 8, c.range, c.band), c.eligible) << c.range << " band " << c.band;
  }
  EXPECT_FALSE(Eligible(m, kMissileClass, 2)) << "no ship hit percent";
}

TEST_F(Mounts, DamagedOrEmptyMountsAreNeverEligible) {
  MntRec* gun = AddMount(ship, Gun(100, 50, 60, 40), {100});
  // Any status other than 0 rules the mount out, even though it still has its full load.
  for (uint8_t status : {0, 2, 4}) {
    gun->Status = status;
    EXPECT_EQ(Eligible(gun, kGunClass, 1), status == 0) << int(status);
    EXPECT_EQ(Eligible(gun, kGunClass, 2), status == 0) << int(status);
  }
  gun->Status = 0;
  gun->Loads[0] = 0;
  EXPECT_FALSE(Eligible(gun, kGunClass, 1));
  // This mount has loads but no weapon record behind it, so the load count alone must not make it
  // eligible.
  MntRec* none = AddMount(ship, kNoAnnex, {5});
  EXPECT_FALSE(Eligible(none, kGunClass, 1));
}

TEST_F(Mounts, MultiWeaponMountReturnsTheFirstEligibleSlot) {
  MissileSpec ssm;
  ssm.surf = 600;
  ssm.shipHit = 70;
  // Same weapon as ssm, so only its load of 0 can keep slot 2 from being chosen.
  MissileSpec empty = ssm;
  const uint16_t torpedo = Torpedo(100, 100, 50, 0);
  MntRec* m = AddMount(ship, Multi({torpedo, Missile(ssm), Missile(empty)}), {4, 6, 0});
  // 9 is no slot of this mount, so the later check for 1 shows that CheckMount wrote the result.
  uint8_t slot = 9;
  const uint8_t* w = nullptr;
  uint16_t id = 0;
  // With the flag false, slot is an output: slot 0 is passed over because a torpedo is not of the
  // missile class, and the search stops at slot 1.
  ASSERT_TRUE(CheckMount(m, kMissileClass, &w, &id, 2, &slot, false, kNoRangeTest, 0));
  EXPECT_EQ(slot, 1);
  // The word at offset 4 of the returned record is the surface range, which ties the pointer to
  // the ssm and not to the torpedo.
  EXPECT_EQ(annex_u16(w, 4), 600);
  // A slot given is the only one looked at.
  slot = 2;
  EXPECT_FALSE(CheckMount(m, kMissileClass, &w, &id, 2, &slot, true, kNoRangeTest, 0)) << "slot 2 has no load";
  slot = 0;
  EXPECT_TRUE(CheckMount(m, kTorpClass, &w, &id, 'S', &slot, true, kNoRangeTest, 0));
  EXPECT_EQ(slot, 0);
  // The second slot being emptied leaves nothing eligible.
  m->Loads[1] = 0;
  EXPECT_FALSE(CheckMount(m, kMissileClass, &w, &id, 2, &slot, false, kNoRangeTest, 0));
}

TEST_F(Mounts, NuclearWeaponsOnlyWithReleaseExceptWarheadsThemselves) {
  // Warhead gives an annex id. Used as another weapon's damage word, it makes that weapon nuclear.
  const uint16_t warhead = Warhead(50);
  MissileSpec nuclearSsm;
  nuclearSsm.damage = warhead;
  nuclearSsm.surf = 800;
  nuclearSsm.shipHit = 80;
  nuclearSsm.flags = 1;
  nuclearSsm.guidance = 1;
  struct Case {
    const char* what;
    MntRec* mount;
    uint16_t cls;
    int mode;
  } cases[] = {
      {"missile", AddMount(ship, Missile(nuclearSsm), {2}), kMissileClass, 1},
      {"torpedo", AddMount(ship, Torpedo(warhead, 100, 80, 0), {2}), kTorpClass, 'U'},
      {"ASW weapon", AddMount(ship, Asw(warhead, 50, 0, 'D'), {2}), kAswClass, 0},
      {"bomb", AddMount(ship, Bomb(warhead, 20, 50), {2}), kAtoGClass, 0},
  };
  // The warhead is mounted directly here, not carried by another weapon, so it is eligible
  // whatever the release flag says.
  MntRec* bare = AddMount(ship, warhead, {1});
  for (uint8_t release : {0, 1}) {
    NukeFlag = release;
    for (const Case& c : cases) EXPECT_EQ(Eligible(c.mount, c.cls, c.mode), release == 1) << c.what;
    EXPECT_TRUE(Eligible(bare, kNukeClass, 0));
  }
  // A damage word of 1000 or 0xFFFF is a number, not a warhead.
  MissileSpec heavy = nuclearSsm;
  heavy.damage = 1000;
  // Apart from the damage, only the guidance differs from the nuclear missile; surface range, hit
  // percent and flags are kept, so passing with NukeFlag at 0 comes from reading 1000 as a plain
  // number.
  heavy.guidance = 2;
  NukeFlag = 0;
  EXPECT_TRUE(Eligible(AddMount(ship, Missile(heavy), {2}), kMissileClass, 1));
}

// For missiles the mode is a set of bits: 18 is 16 + 2 and 0x22 is 0x20 + 2. For torpedoes and ASW
// weapons it is a letter, with 0 accepting any ASW weapon. Each weapon below differs from its
// neighbours in one respect, so a failing row points at a single rule.
TEST_F(Mounts, ClassRulesByMode) {
  MissileSpec seaSkimmer;
  seaSkimmer.surf = 900;
  seaSkimmer.shipHit = 70;
  seaSkimmer.guidance = 2;
  MissileSpec landAttack = seaSkimmer;
  // Flag 0x10 is what mode 0x22 asks for; the skimmer lacks it and is refused in that mode.
  landAttack.flags = 0x10;
  landAttack.guidance = 1;
  MissileSpec beyondSight = seaSkimmer;
  // With guidance 1 the missile fails mode 2 but passes mode 18, where the added bit 16 lifts the
  // demand for guidance.
  beyondSight.guidance = 1;
  MissileSpec dual;
  dual.flags = 17;
  dual.air = 300;
  dual.airHit = 50;
  dual.shipHit = 30;
  MntRec* skimmer = AddMount(ship, Missile(seaSkimmer), {4});
  MntRec* land = AddMount(ship, Missile(landAttack), {4});
  MntRec* simple = AddMount(ship, Missile(beyondSight), {4});
  MntRec* twin = AddMount(ship, Missile(dual), {4});
  // Only the air range and air hit percent are set, so mode 1 accepts this gun while modes 2 and 0
  // refuse it.
  MntRec* aaGun = AddMount(ship, Gun(0, 60, 0, 50), {100});
  MntRec* depthCharge = AddMount(ship, Asw(100, 10, 0, 'D'), {10});
  MntRec* torpedo = AddMount(ship, Torpedo(0, 200, 60, 0), {4});
  struct Case {
    const char* what;
    MntRec* mount;
    uint16_t cls;
    int mode;
    bool eligible;
  } cases[] = {
      {"guided anti-ship, mode 2", skimmer, kMissileClass, 2, true},
      {"guided anti-ship, in sight", skimmer, kMissileClass, 18, true},
      {"guided anti-ship, against air", skimmer, kMissileClass, 16, false},
      {"land attack, mode 0x22", land, kMissileClass, 0x22, true},
      {"guided anti-ship, mode 0x22", skimmer, kMissileClass, 0x22, false},
      {"guidance 1, mode 2", simple, kMissileClass, 2, false},
      {"guidance 1, in sight", simple, kMissileClass, 18, true},
      {"flags 17, mode 17", twin, kMissileClass, 17, true},
      {"flags 17, mode 2", twin, kMissileClass, 2, true},
      {"flags 17, mode 1", twin, kMissileClass, 1, false},
      {"flags 17, against air", twin, kMissileClass, 16, true},
      {"anti-air gun, mode 1", aaGun, kGunClass, 1, true},
      {"anti-air gun, mode 2", aaGun, kGunClass, 2, false},
      {"anti-air gun, mode 0", aaGun, kGunClass, 0, false},
      {"depth charge, any", depthCharge, kAswClass, 0, true},
      {"depth charge, its letter", depthCharge, kAswClass, 'D', true},
      {"depth charge, stand-off", depthCharge, kAswClass, 'S', false},
      {"anti-ship torpedo, surface", torpedo, kTorpClass, 'S', true},
      {"anti-ship torpedo, carrier", torpedo, kTorpClass, 'C', true},
      {"anti-ship torpedo, submarine", torpedo, kTorpClass, 'U', false},
      {"anti-ship torpedo, base", torpedo, kTorpClass, 'b', false},
      {"torpedo asked as a missile", torpedo, kMissileClass, 2, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Eligible(c.mount, c.cls, c.mode), c.eligible) << c.what;
}

TEST_F(Mounts, BestRangesOfUnitsAndGroup) {
  MissileSpec ssm;
  ssm.surf = 1200;
  ssm.shipHit = 70;
  MissileSpec sam;
  sam.air = 400;
  sam.airHit = 60;
  sam.shipHit = 20;
  AddMount(ship, Missile(ssm), {8});
  AddMount(ship, Missile(sam), {16});
  Unit* escort = test_records::MakeUnit(group, 'S');
  AddMount(escort, Gun(150, 80, 60, 0), {200});  // a surface-only gun
  Unit* asw = test_records::MakeUnit(group, 'S');
  AddMount(asw, Asw(100, 6, 0, 'D'), {20});
  // The last two arguments are ranges, and the longer one, 90, becomes AswRange, beating the 6 of
  // the depth charge. The zero before them keeps the torpedo out of SurfRange.
  AddMount(asw, Torpedo(150, 0, 70, 90), {4});
  MissileSpec samOnly = sam;
  samOnly.shipHit = 0;
  // The gun has a surface range of 40 but a surface hit percent of 0, so SurfRange stays 0 for
  // this unit.
  AddMount(asw, Multi({Gun(40, 30, 0, 40), Missile(samOnly)}), {100, 8});

  GetBestWeaponRanges(group);
  EXPECT_EQ(ship->SurfRange, 1200);
  EXPECT_EQ(ship->AirRange, 400);
  EXPECT_EQ(escort->SurfRange, 150) << "a surface-only gun raises the surface range";
  EXPECT_EQ(escort->AirRange, 0) << "and not the air range";
  EXPECT_EQ(asw->AswRange, 90);
  EXPECT_EQ(asw->SurfRange, 0);
  EXPECT_EQ(asw->AirRange, 400) << "both slots of the multi-weapon mount count";
  // Unit ranges are in tenths and group ranges in whole miles: the best unit's 1200 becomes 120,
  // and 400 becomes 40.
  EXPECT_EQ(group->SurfWpnRange, 120);
  EXPECT_EQ(group->AirWpnRange, 40);
}

// The missile has no surface range of its own, only a ship hit percent. That is enough to give it
// a surface reach, taken from the air range: 400 is cut to 250, or 25 for the group.
TEST_F(Mounts, BestRangesOfASurfaceToAirMissileWithAShipHitPercent) {
  MissileSpec sam;
  sam.air = 400;
  sam.airHit = 60;
  sam.shipHit = 20;
  AddMount(ship, Missile(sam), {16});
  GetBestWeaponRanges(group);
  EXPECT_EQ(ship->SurfRange, 250) << "its air range capped at 25 nm";
  EXPECT_EQ(group->SurfWpnRange, 25);
  EXPECT_EQ(group->AirWpnRange, 40);
}

TEST_F(Mounts, BestRangesFollowTheSidesNuclearRelease) {
  MissileSpec nuclearSsm;
  nuclearSsm.damage = Warhead(50);
  nuclearSsm.surf = 1500;
  nuclearSsm.shipHit = 80;
  nuclearSsm.flags = 1;
  AddMount(ship, Missile(nuclearSsm), {2});
  group->Side = 1;
  // The other side's release is set on purpose: side 1 takes its release from RedNukeFlag, so this
  // one must have no effect.
  BlueNukeFlag = 1;
  GetBestWeaponRanges(group);
  // GetBestWeaponRanges leaves the release of the group's side in the global NukeFlag, which the
  // mount checks then read. Any later eligibility check therefore sees the value of the last group
  // handled.
  EXPECT_EQ(NukeFlag, 0);
  EXPECT_EQ(group->SurfWpnRange, 0);
  RedNukeFlag = 1;
  GetBestWeaponRanges(group);
  EXPECT_EQ(NukeFlag, 1);
  EXPECT_EQ(group->SurfWpnRange, 150);
}

}  // namespace
