// Attack planning: target order, rounds by kind, the plan-wide torpedo rule, the attack list
// image and its limit of 127 entries.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "combat/AttackPlanning.h"
#include "combat/WeaponMounts.h"
#include "state/DisplayNames.h"
#include "tests/combat/WeaponsFixture.h"

namespace {

using weapons_fixture::Weapons;

// Turns a plan into decoded copies. A plan that found nothing is a null list and gives an empty
// vector.
std::vector<AttackEntry> Entries(const uint8_t* list) {
  std::vector<AttackEntry> out;
  // Byte 0 is the count, so entry i starts at 1 + i * 22.
  for (int i = 0; i < AttackListEntries(list); ++i) out.push_back(DecodeAttackEntry(list + 1 + i * kAttackEntrySize));
  return out;
}

// Shared scene: one attacking ship and an empty target group. Tests add targets with Target,
// mounts with AddMount, then call Plan.
class Planning : public Weapons {
 protected:
  void SetUp() override {
    Weapons::SetUp();
    attackers = test_records::MakeGroup('S', kSliver90 / 2);
    shooter = test_records::MakeUnit(attackers, 'S');
    targets = test_records::MakeGroup('S', kSliver90 / 2 + 100000, 1);
  }
  void TearDown() override {
    // Before the base class tears down. The pointer is still null when a test never planned.
    DisposPtr(plan);
    Weapons::TearDown();
  }
  // A detected target unit with damage points left, at a range from the shooter.
  Unit* Target(char type, int pointsLeft, int tenths) {
    Unit* t = test_records::MakeUnit(targets, type);
    // Damage is fixed at 10, so the total is set 10 higher: 40 points left means 50 total.
    t->DamagePoints = int16_t(pointsLeft + 10);
    t->Damage = 10;
    // A contact of 0 would keep the unit out of the plan.
    t->Contact = 2;
    t->Subtype = uint8_t(type);
    PlaceAt(t, shooter, tenths);
    return t;
  }
  // Frees the previous plan, so a test may plan repeatedly. The returned entries are copies and
  // outlive it, while plan keeps the raw block of the latest call.
  std::vector<AttackEntry> Plan(int8_t kind) {
    DisposPtr(plan);
    plan = AttackDoctrine(attackers, targets, kind);
    return Entries(plan);
  }
  Group* attackers = nullptr;
  Unit* shooter = nullptr;
  Group* targets = nullptr;
  uint8_t* plan = nullptr;
};

TEST_F(Planning, TheTargetWithTheMostPointsLeftIsServedFirst) {
  // The smaller target is created first, so creation order alone would give the opposite result.
  Unit* small = Target('S', 40, 30);
  Unit* big = Target('S', 90, 30);
  AddMount(shooter, Torpedo(0, 100, 80, 0), {4});
  const auto e = Plan(kAttackTorpedo);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].TargetUnit, big->Number);
  EXPECT_EQ(e[1].TargetUnit, small->Number);
  EXPECT_EQ(std::string(e[0].TargetId), std::string(targets->Id));
}

// Needs 5, 9, 5, 9 must come out as records 1, 3, 0, 2: highest first, with equal needs in their
// old order.
TEST_F(Planning, SortKeepsTheOrderOfEqualNeeds) {
  TargetRecord r[4];
  const int16_t needs[4] = {5, 9, 5, 9};
  for (int i = 0; i < 4; ++i) {
    r[i].Need = needs[i];
    r[i].Next = i < 3 ? &r[i + 1] : nullptr;
    r[i].Prev = i > 0 ? &r[i - 1] : nullptr;
  }
  TargetRecord* head = SortTargets(&r[0]);
  const TargetRecord* expected[4] = {&r[1], &r[3], &r[0], &r[2]};
  const TargetRecord* prev = nullptr;
  for (const TargetRecord* e : expected) {
    // Must be an ASSERT: if the list came back too short, head would be null and the next line
    // would read through it.
    ASSERT_EQ(head, e);
    EXPECT_EQ(head->Prev, prev);
    prev = head;
    head = head->Next;
  }
  // The old links must be rewritten at the tail too, or the list would run on past its fourth
  // record.
  EXPECT_EQ(head, nullptr);
}

TEST_F(Planning, AntiAirRoundsFirstSaturateTheDefenceThenServeTheAircraft) {
  targets->Type = 'A';
  const uint16_t fighter = db.add(kPlaneAnnex);
  db.rec(fighter)[41] = 30;  // defence 15
  Unit* flight = Target('A', 0, 100);
  flight->Class = fighter;
  flight->Air = alloc_AirRec();
  // The flight has no damage points left, so its need of 4 comes from the aircraft count. Two
  // rounds for the defence of 15 plus four for the aircraft make the 6 expected below.
  flight->Air->Count = 4;
  MissileSpec sam;
  sam.air = 400;
  sam.airHit = 60;
  AddMount(shooter, Missile(sam), {6});
  AddMount(shooter, Missile(sam), {6});
  // Starts nonzero so that the final check for 0 proves planning itself leaves the counter at 0.
  NumTargets = 3;
  const auto e = Plan(kAttackAntiAir);
  ASSERT_EQ(e.size(), 1u) << "the first mount's 6 rounds serve the whole flight";
  EXPECT_EQ(e[0].Rounds, 6);
  EXPECT_EQ(e[0].Mount, 0);
  EXPECT_EQ(NumTargets, 0);
}

// With useDefence set, each round first takes 10 off the defence until it is no longer positive:
// 15, 5, -5 costs two rounds. The rest reduce the need by perRound. With 3 rounds, one is left and
// need 4 becomes 3. Without useDefence the defence stays untouched. Need may go below zero: 90 at
// 40 a round takes 3 and ends at -30.
TEST_F(Planning, AllocateRoundsTable) {
  struct Case {
    int16_t need, defence;
    uint16_t n;
    int16_t perRound;
    int8_t useDefence;
    uint16_t rounds;
    int16_t needAfter, defenceAfter;
  } cases[] = {
      {4, 15, 6, 1, 1, 6, 0, -5},  {4, 15, 10, 1, 1, 6, 0, -5}, {4, 15, 3, 1, 1, 3, 3, -5},
      {4, 15, 6, 1, 0, 4, 0, 15},  {90, 0, 5, 40, 1, 3, -30, 0}, {0, 0, 5, 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TargetRecord r;
    r.Need = c.need;
    r.Defence = c.defence;
    EXPECT_EQ(AllocateRounds(&r, c.n, c.perRound, c.useDefence), c.rounds) << c.need << "/" << c.defence;
    EXPECT_EQ(r.Need, c.needAfter);
    EXPECT_EQ(r.Defence, c.defenceAfter);
  }
}

TEST_F(Planning, TorpedoRunShortenedByTheTargetsSpeed) {
  // A single-speed torpedo: run 100 tenths at 40 kt (no second setting) against a 20-kt ship.
  struct Case {
    int tenths;
    // The target's speed takes 20/40 of the run, leaving 50 tenths: a range of 50 is reached, 51
    // is not.
    size_t entries;
  } cases[] = {{50, 1}, {51, 0}};
  for (const Case& c : cases) {
    // Clearing also discards what SetUp built, so both groups and the shooter have to be made
    // again for each case.
    test_records::ClearGame();
    attackers = test_records::MakeGroup('S', kSliver90 / 2);
    Unit* sub = test_records::MakeUnit(attackers, 'U');
    AddMount(sub, Torpedo(0, 200, 100, 0, 40, 0), {4});
    targets = test_records::MakeGroup('S', kSliver90 / 2 + 100000, 1);
    // Target measures its range from shooter, so this must be set before the target is placed.
    shooter = sub;
    Unit* t = Target('S', 100, c.tenths);
    t->Speed = 20;
    const auto e = Plan(kAttackAntiShip);
    ASSERT_EQ(e.size(), c.entries) << c.tenths;
    if (c.entries) {
      EXPECT_EQ(e[0].Rounds, 1);
    }
  }
}

TEST_F(Planning, StrikeOnABaseFiresEveryFreeLandAttackRound) {
  targets->Type = 'a';
  Unit* field = Target('a', 500, 300);
  // Has fewer points left, so it is served after the field, when both mounts are already empty.
  Unit* hangars = Target('a', 400, 300);
  MissileSpec cruise;
  cruise.surf = 1000;
  cruise.shipHit = 50;
  cruise.flags = 0x10;
  AddMount(shooter, Missile(cruise), {4});
  AddMount(shooter, Missile(cruise), {2});
  const auto e = Plan(kAttackStrike);
  ASSERT_EQ(e.size(), 2u) << "the second base unit gets what is left: nothing";
  EXPECT_EQ(e[0].TargetUnit, field->Number);
  EXPECT_EQ(e[0].Rounds, 4);
  EXPECT_EQ(e[1].TargetUnit, field->Number);
  EXPECT_EQ(e[1].Mount, 1);
  EXPECT_EQ(e[1].Rounds, 2);
  (void)hangars;
}

// The missile comes first on the mount and reaches 200 of the 300 tenths. That ends the mount's
// turn, even though the torpedo behind it has a run of 400.
TEST_F(Planning, StrikeMountWithAMissileOutOfRangeTriesNothingElse) {
  Target('S', 100, 300);
  MissileSpec shortSsm;
  shortSsm.surf = 200;
  shortSsm.shipHit = 50;
  AddMount(shooter, Multi({Missile(shortSsm), Torpedo(0, 100, 400, 0), Bomb(100, 400, 50)}), {2, 2, 2});
  EXPECT_TRUE(Plan(kAttackStrike).empty());
}

TEST_F(Planning, AfterATorpedoEveryLaterEntryIsOneRound) {
  Unit* first = Target('S', 300, 30);
  Unit* second = Target('S', 100, 30);
  // A single torpedo, so mount 0 is empty after the first target and the second has to be served
  // by the missiles.
  AddMount(shooter, Torpedo(0, 50, 80, 0), {1});
  MissileSpec ssm;
  ssm.surf = 900;
  ssm.shipHit = 70;
  // At 10 points a missile, all five would be wanted against 100 points left, so a result of 1 can
  // only come from the plan-wide torpedo rule.
  ssm.damage = 10;
  AddMount(shooter, Missile(ssm), {5});
  const auto e = Plan(kAttackStrike);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].TargetUnit, first->Number);
  EXPECT_EQ(e[0].Rounds, 1) << "(300 + 150) / 50 torpedoes, cut to 1";
  EXPECT_EQ(e[1].TargetUnit, second->Number);
  EXPECT_EQ(e[1].Mount, 1);
  EXPECT_EQ(e[1].Rounds, 1) << "5 missiles, cut to 1";
}

TEST_F(Planning, EachGunMountOncePerPlanOneRound) {
  Target('S', 300, 50);
  Target('S', 200, 50);
  AddMount(shooter, Gun(100, 50, 60, 0), {50});
  AddMount(shooter, Gun(100, 50, 60, 0), {50});
  // Both kinds plan from the same loaded mounts. Getting two entries again shows that a mount's
  // single use is counted per plan.
  for (int8_t kind : {kAttackGunAirburst, kAttackGunImpact}) {
    const auto e = Plan(kind);
    ASSERT_EQ(e.size(), 2u) << int(kind);
    for (size_t i = 0; i < e.size(); ++i) {
      EXPECT_EQ(e[i].Mount, i);
      EXPECT_EQ(e[i].Rounds, 1);
    }
  }
}

// Each row rates a fresh ship carrying an anti-ship missile, which adds nothing to the rating. Two
// shots give 7 rather than twice 4, and the port beam alone scores the same 4 as a full arc.
TEST_F(Planning, MissileDefenceRatingTable) {
  struct Case {
    const char* what;
    int gunKill;
    uint16_t arc;
    uint8_t rounds, channels, rate;
    int16_t rating;
  } cases[] = {
      {"nothing anti-missile", 0, 0xFFF, 1, 1, 1, 0},
      {"one shot, both beams", 40, 0xFFF, 1, 1, 1, 4},
      {"two shots", 40, 0xFFF, 2, 1, 1, 7},
      {"two channels", 40, 0xFFF, 1, 2, 2, 8},
      {"forward arc only", 40, 0x801, 1, 1, 1, 0},
      {"port beam only", 40, 1u << 9, 1, 1, 1, 4},
  };
  for (const Case& c : cases) {
    test_records::ClearGame();
    Group* g = test_records::MakeGroup('S', kSliver90 / 2);
    Unit* u = test_records::MakeUnit(g, 'S');
    MissileSpec ssm;
    ssm.surf = 900;
    ssm.shipHit = 70;
    AddMount(u, Missile(ssm), {8});
    // A zero kill value means no gun is mounted at all, leaving just the missile.
    if (c.gunKill) {
      const uint16_t gun = Gun(20, 20, 0, uint8_t(c.gunKill));
      AddMount(u, gun, {100}, MountRec(gun, c.arc, c.rounds, c.channels, c.rate));
    }
    EXPECT_EQ(MissileDefenseRating(u), c.rating) << c.what;
  }
}

// Pins the byte layout: one count byte and three 22-byte entries, 67 bytes in all.
TEST_F(Planning, AttackListImageOfThreeEntries) {
  uint8_t* list = nullptr;
  for (int i = 0; i < 3; ++i) {
    AttackEntry e;
    std::memcpy(e.TargetId, "CDS", 4);
    e.Attacker = uint8_t(i + 1);
    e.TargetUnit = uint8_t(10 + i);
    // High and low bytes differ, so swapped byte order would show. The third entry's mount is
    // 0x0104, stored as 04 01.
    e.Mount = uint16_t(0x0102 + i);
    e.Rounds = uint16_t(0x0304 + i);
    e.Slot = uint8_t(i);
    e.AimLat = i == 2 ? 0x11223344 : 0;
    e.AimLon = i == 2 ? -2 : 0;
    auto* block = static_cast<uint8_t*>(NewPtr(kAttackEntrySize));
    EncodeAttackEntry(e, block);
    ASSERT_TRUE(AddAttackToList(&list, block));
  }
  ASSERT_EQ(GetPtrSize(list), 67u);
  EXPECT_EQ(list[0], 3);
  const uint8_t* third = list + 1 + 2 * 22;
  EXPECT_EQ(std::memcmp(third, "CDS\0", 4), 0);
  EXPECT_EQ(third[4], 3);
  EXPECT_EQ(third[5], 12);
  EXPECT_EQ(third[6], 0x04);
  EXPECT_EQ(third[7], 0x01);
  EXPECT_EQ(third[8], 0x06);
  EXPECT_EQ(third[9], 0x03);
  EXPECT_EQ(third[10], 2);
  // Byte 11, between the slot and the aim point, and the last two bytes of an entry are expected
  // to be zero.
  EXPECT_EQ(third[11], 0);
  EXPECT_EQ(annex_u32(third, 12), 0x11223344u);
  EXPECT_EQ(annex_i32(third, 16), -2);
  EXPECT_EQ(annex_u16(third, 20), 0);
  // Attacker and mount must both match. Attacker 2 with mount 0x0103 is the second entry, so its
  // 0x0305 rounds are subtracted. Mount 0x0102 belongs to attacker 1 and leaves the 1000
  // unchanged, as does a null list.
  EXPECT_EQ(GetRoundsFromAttack(list, 2, 0x0103, 1000), 1000 - 0x0305);
  EXPECT_EQ(GetRoundsFromAttack(list, 2, 0x0102, 1000), 1000);
  EXPECT_EQ(GetRoundsFromAttack(nullptr, 2, 0x0103, 7), 7);
  DisposPtr(list);
}

TEST_F(Planning, RoundsAreReadOnlyFromEntriesInsideTheBlock) {
  // A count byte that promises more entries than the block holds.
  auto* list = static_cast<uint8_t*>(NewPtr(1 + 2 * kAttackEntrySize));
  // Zeroing also sets each mount field to 0, the mount asked for below.
  std::memset(list, 0, 1 + 2 * kAttackEntrySize);
  list[0] = 5;
  for (int i = 0; i < 2; ++i) {
    list[1 + i * 22 + kAttackAttacker] = 1;
    list[1 + i * 22 + kAttackRounds] = 3;
  }
  // The block size wins over the count byte: 44 bytes after the count hold two entries. Both
  // match, so 10 - 3 - 3 leaves 4.
  EXPECT_EQ(AttackListEntries(list), 2);
  EXPECT_EQ(GetRoundsFromAttack(list, 1, 0, 10), 4);
  list[0] = 0x90;  // a negative count holds nothing
  EXPECT_EQ(GetRoundsFromAttack(list, 1, 0, 10), 10);
  DisposPtr(list);
}

// The count is a signed byte, so 127 is its largest value. Of 140 gun mounts, the first ship uses
// 70 and the second the remaining 57, ending at its mount 56.
TEST_F(Planning, APlanStopsAtOneHundredAndTwentySevenEntries) {
  Target('S', 1000, 50);
  Unit* second = test_records::MakeUnit(attackers, 'S');
  for (Unit* u : {shooter, second})
    for (int i = 0; i < 70; ++i) AddMount(u, Gun(100, 50, 60, 0), {10});
  const auto e = Plan(kAttackGunImpact);
  ASSERT_EQ(plan[0], 127);
  ASSERT_EQ(e.size(), 127u);
  EXPECT_EQ(GetPtrSize(plan), 1u + 127 * 22);
  EXPECT_EQ(e.back().Attacker, second->Number);
  EXPECT_EQ(e.back().Mount, 56);
  uint8_t* list = plan;
  auto* block = static_cast<uint8_t*>(NewPtr(kAttackEntrySize));
  std::memset(block, 0, kAttackEntrySize);
  EXPECT_FALSE(AddAttackToList(&list, block)) << "a 128th entry is refused";
  // A refused add must leave the block where it is, because TearDown still frees it through plan.
  EXPECT_EQ(list, plan);
}

TEST_F(Planning, KindsAdmitTheirTargetsOnly) {
  Target('S', 100, 30);
  AddMount(shooter, Torpedo(100, 100, 80, 0), {4});
  AddMount(shooter, Asw(100, 60, 0, 'D'), {4});
  struct Case {
    int8_t kind;
    // Against a surface ship only the torpedo kind yields a plan, although a depth charge is
    // mounted too. Kinds 5 and 0 plan nothing.
    bool planned;
  } cases[] = {{kAttackStandOffAsw, false}, {kAttackAsw, false}, {kAttackTorpedo, true}, {5, false}, {0, false}};
  for (const Case& c : cases) EXPECT_EQ(!Plan(c.kind).empty(), c.planned) << int(c.kind);
  // The last case planned nothing, and that result is a null pointer rather than a list with a
  // zero count.
  EXPECT_EQ(plan, nullptr);
}

TEST_F(Planning, UndetectedTargetsAreLeftAloneUnlessAllIsShown) {
  Unit* t = Target('S', 100, 30);
  t->Contact = 0;
  AddMount(shooter, Torpedo(0, 100, 80, 0), {4});
  EXPECT_TRUE(Plan(kAttackTorpedo).empty());
  ShowAllFlag = true;
  EXPECT_EQ(Plan(kAttackTorpedo).size(), 1u);
  // The flag is global and would carry over into later tests.
  ShowAllFlag = false;
}

TEST_F(Planning, DepthChargesThenTorpedoesAgainstASubmarine) {
  targets->Type = 'U';
  // At 8 tenths the submarine is inside the depth charge's range of 10. At 40, further down, just
  // the torpedo with its run of 80 reaches it.
  Unit* sub = Target('U', 200, 8);
  sub->Band = 2;
  AddMount(shooter, Asw(100, 10, 0, 'D'), {6});
  AddMount(shooter, Torpedo(150, 0, 80, 0), {4});
  auto e = Plan(kAttackAsw);
  ASSERT_EQ(e.size(), 1u) << "a depth charge in range ends the need";
  EXPECT_EQ(e[0].Mount, 0);
  EXPECT_EQ(e[0].Rounds, 1);
  PlaceAt(sub, shooter, 40);
  e = Plan(kAttackAsw);
  ASSERT_EQ(e.size(), 1u) << "out of depth-charge range: the torpedo";
  EXPECT_EQ(e[0].Mount, 1);
}

}  // namespace
