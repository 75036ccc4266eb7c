// The weapons allocation's data: mount entries by allocation mode, the target filter, the row
// mappers, a planned attack as allocations, the attack list image, and the activation distance.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/AttackPlanning.h"
#include "combat/WeaponDelivery.h"
#include "dialogs/ActivationDialog.h"
#include "dialogs/MountLists.h"
#include "platform/WinModule.h"
#include "resources/MenuTables.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "state/DisplayNames.h"
#include "tests/shell/AllocationFixture.h"

namespace {


// Builds missiles and mount lists for the tests below. It keeps one current list, which Entries()
// replaces at each call, so a MountEntry pointer kept from an earlier call must not be used after
// the next one.
class MountLists : public allocation_fixture::AllocationTest {
 protected:
  uint16_t AntiShip(uint16_t surf = 500, uint8_t guidance = 2) {
    MissileSpec s;
    s.surf = surf;
    s.air = 200;
    s.shipHit = 70;
    s.guidance = guidance;
    return Missile(s);
  }
  // Besides collecting the entries in list order, this checks the count CreateMountList reports
  // against the length of the chain. The call also sets wanted_type for the mode, which later
  // steps and tests rely on.
  std::vector<MountEntry*> Entries(int mode, Group* g = nullptr) {
    DeleteMountList(list);
    uint16_t n = 0;
    list = CreateMountList(g ? g : ours, &n, mode);
    std::vector<MountEntry*> v;
    for (MountEntry* e = list; e; e = e->next) v.push_back(e);
    EXPECT_EQ(n, v.size());
    return v;
  }
};

TEST_F(MountLists, AMultiWeaponMountGivesAnEntryPerLoadedSlot) {
  // The gun gives no entry in mode 8 but still takes ordinal 0. That is why all four entries of
  // the launcher carry mount 1 and differ only in their slot.
  AddMount(ship, Gun(100, 0, 50, 0), {4});
  const uint16_t m = AntiShip();
  AddMount(ship, Multi({m, m, m, m}), {2, 1, 3, 5});
  std::vector<MountEntry*> v = Entries(8);
  ASSERT_EQ(v.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[size_t(i)]->mount, 1) << "every MntRec counts for the ordinal";
    EXPECT_EQ(v[size_t(i)]->slot, i);
    EXPECT_EQ(v[size_t(i)]->kind, 'M');
    EXPECT_EQ(v[size_t(i)]->usable, 1);
  }
  EXPECT_EQ(v[0]->rounds, 2);
  EXPECT_EQ(v[3]->rounds, 5);
  EXPECT_EQ(v[0]->maxRange, 500);
  EXPECT_EQ(v[0]->flags & kEntryAntiShip, kEntryAntiShip);
}

TEST_F(MountLists, EntriesByModeAndUnitType) {
  const uint16_t standOff = Asw(100, 80, 20, 'S');
  // The charge's own range of 4 is below the least reach, so its entry shows 10. The two torpedoes
  // each have two run lengths and take the longer, 90 in the first case; only the one with 200 as
  // second argument counts as able to hit ships.
  const uint16_t charge = Asw(100, 4, 0, 'D');
  const uint16_t torpedo = Torpedo(100, 0, 60, 90);
  const uint16_t shipTorpedo = Torpedo(100, 200, 60, 40);
  const uint16_t gun = Gun(150, 0, 50, 0);
  const uint16_t sam = [&] {
    MissileSpec s;
    s.air = 300;
    s.minRange = 10;
    s.airHit = 60;
    return Missile(s);
  }();
  Group* sub = test_records::MakeGroup('U', kSliver90 / 2 + 100);
  Unit* boat = test_records::MakeUnit(sub, 'U');
  AddMount(boat, shipTorpedo, {6});
  AddMount(ship, standOff, {2});
  AddMount(ship, charge, {10});
  AddMount(ship, torpedo, {3});
  MntRec* gunMount = AddMount(ship, gun, {1});
  // Rounds per mount appear only in the entry's name. The entry's rounds stay at the 1 that was
  // loaded.
  gunMount->RoundsPerMount = 12;
  AddMount(ship, sam, {8});

  // The letters in kinds describe weapons and the wanted letter describes targets, so an 'S' in
  // the first column is a stand-off weapon and not a ship. One ship carries all the weapons but
  // the submarine's, so each mode has to pick its own out of the same mounts.
  struct Expect {
    int mode;
    Group* group;
    std::string kinds;   // entry kinds in list order
    char wanted;
  } cases[] = {
      {1, ours, "S", 'U'},    // stand-off ASW only
      {2, ours, "DT", 'U'},   // the stand-off mount makes no entry, neither 'D' nor 'T'
      {3, ours, "T", 'B'},
      {3, sub, "T", 'B'},     // a submarine's torpedoes for a torpedo attack
      {8, sub, "", 'S'},      // but never in an anti-ship attack
      {16, ours, "G", 'S'},
      {32, ours, "G", 'S'},
      {64, ours, "A", 'A'},
  };
  for (const Expect& c : cases) {
    std::string kinds;
    for (MountEntry* e : Entries(c.mode, c.group)) kinds += e->kind;
    EXPECT_EQ(kinds, c.kinds) << "mode " << c.mode;
    // wanted_type is read after the loop above has called Entries(), since building the list is
    // what sets it.
    EXPECT_EQ(wanted_type, c.wanted) << "mode " << c.mode;
  }
  std::vector<MountEntry*> v = Entries(2);
  EXPECT_EQ(v[0]->maxRange, 10) << "a depth charge reaches at least 10";
  EXPECT_EQ(v[1]->maxRange, 90) << "the longer torpedo run";
  EXPECT_EQ(v[1]->shipCapable, 0);
  v = Entries(3, sub);
  EXPECT_EQ(v[0]->shipCapable, 1);
  v = Entries(16);
  EXPECT_EQ(v[0]->rounds, 1);
  EXPECT_EQ(v[0]->maxRange, 150);
  EXPECT_STREQ(v[0]->name, "12 ") << "a two-digit rounds-per-mount figure, a blank, the (unnamed) gun";
  v = Entries(64);
  EXPECT_EQ(v[0]->maxRange, 300);
  EXPECT_EQ(v[0]->minRange, 10);
}

// Bit 2 is set in the first two missiles and gives neither special flag. Bit 1 makes the first
// bearing-only, and 4 and 32 together bar the second from uncertain contacts. A surface range of 0
// means the reach goes by sight, limited to the air range of 200; the second has a range of its
// own, so its losCap stays 0.
TEST_F(MountLists, AntiShipMissileFlagsAndTheLineOfSightCap) {
  AddMount(ship, AntiShip(0, 2 | 1), {2});                    // reach by sight, bearing-only
  AddMount(ship, AntiShip(400, 4 | 32 | 2), {2});             // no uncertain contacts
  MissileSpec shore;
  shore.surf = 300;
  shore.shipHit = 50;
  shore.flags = 16;
  shore.guidance = 0;
  AddMount(ship, Missile(shore), {1});
  std::vector<MountEntry*> v = Entries(8);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0]->losCap, 200) << "the air range caps the sight reach";
  EXPECT_EQ(v[0]->flags, kEntryAntiShip | kEntryBearingOnly);
  EXPECT_EQ(v[1]->losCap, 0);
  EXPECT_EQ(v[1]->flags, kEntryAntiShip | kEntryNoUncertain);
  EXPECT_EQ(v[2]->flags & kEntryShore, kEntryShore);
}

TEST_F(MountLists, NuclearWeaponsOnlyWithTheSidesRelease) {
  MissileSpec s;
  s.damage = Warhead(30);
  s.surf = 500;
  s.shipHit = 70;
  s.guidance = 2;
  AddMount(ship, Missile(s), {1});
  // Confirmed before the list is built, so that an empty list means the release is missing and not
  // that the warhead was an ordinary one.
  ASSERT_TRUE(is_nuclear_damage(s.damage));
  EXPECT_TRUE(Entries(8).empty());
  BlueNukeFlag = 1;
  EXPECT_EQ(Entries(8).size(), 1u);
  EXPECT_EQ(NukeFlag, 1);
}

// Wanted 'S' takes ships, bases and submarines from band 6 up, 'B' submarines even at band 2 but
// no airfield, 'U' submarines only, 'A' aircraft and helicopters but no missiles. An unknown
// letter such as 'Q' passes nothing, and a contact of 0 fails even when the type fits.
TEST_F(MountLists, TheTargetFilterByWantedType) {
  struct Case {
    char wanted, type;
    uint8_t band, contact;
    bool passes;
  } cases[] = {
      {'S', 'S', 8, 2, true},  {'S', 'C', 8, 2, true},  {'S', 'b', 8, 3, true},  {'S', 'U', 6, 2, true},
      {'S', 'U', 5, 2, false}, {'S', 'A', 10, 2, false}, {'S', 'S', 8, 0, false}, {'B', 'U', 2, 4, true},
      {'B', 'a', 8, 2, false}, {'U', 'U', 3, 2, true},  {'U', 'S', 8, 2, false}, {'A', 'H', 9, 2, true},
      {'A', 'M', 9, 2, false}, {'Q', 'S', 8, 2, false},
  };
  for (const Case& c : cases) {
    Unit* t = Target(c.type, c.contact);
    t->Band = c.band;
    wanted_type = c.wanted;
    EXPECT_EQ(RightTypeShip(t), c.passes) << c.wanted << " " << c.type << " band " << int(c.band);
  }
  wanted_type = 'A';
  // The wanted type is still 'A', so a surface ship passes here only because it belongs to the
  // attacking group.
  EXPECT_TRUE(RightTypeShip(ship)) << "units of the attacking group always pass";
  wanted_type = 'S';
  Unit* hidden = Target('S', 0);
  ShowAllFlag = true;
  EXPECT_TRUE(RightTypeShip(hidden));
}

TEST_F(MountLists, RowMappersSkipSpentAndUnusableEntries) {
  const uint16_t m = AntiShip();
  AddMount(ship, m, {2});
  AddMount(ship, m, {0});  // nothing loaded: no entry
  AddMount(ship, m, {3});
  Unit* other = test_records::MakeUnit(ours, 'S');
  AddMount(other, m, {1});
  Unit* a = Target('S');
  Unit* b = Target('S');
  Entries(8);
  MountEntry* first = list;
  MountEntry* second = list->next;
  // The empty mount between the two gives no entry but keeps its ordinal, so the second entry is
  // mount 2.
  EXPECT_EQ(second->mount, 2);
  EXPECT_EQ(GetSource(list, ship, 1), second);
  // A spent entry and an unusable one are treated differently. The spent one drops out and the
  // next entry moves up to row 0; the unusable one keeps its row, but asking for it gives nullptr.
  first->rounds = 0;
  EXPECT_EQ(GetSource(list, ship, 0), second) << "spent entries are not rows";
  EXPECT_EQ(GetSource(list, ship, 1), nullptr);
  second->usable = 0;
  EXPECT_EQ(GetSource(list, ship, 0), nullptr) << "a row of an unusable entry gives nothing";
  EXPECT_EQ(GetSource(list, other, 0), list->next->next);

  // Two entries share target a, so its rows run across the whole list in entry order: a1 from the
  // second entry, then a2 from the third. b1 hangs on the second entry as well and must not count
  // as a row of a.
  Alloc* a1 = MakeNewAlloc(second, a);
  Alloc* b1 = MakeNewAlloc(second, b);
  Alloc* a2 = MakeNewAlloc(list->next->next, a);
  EXPECT_EQ(GetAlloc(second, b), b1);
  EXPECT_EQ(GetThisAlloc(list, a, 0), a1);
  EXPECT_EQ(GetThisAlloc(list, a, 1), a2);
  EXPECT_EQ(GetThisAlloc(list, a, 2), nullptr);
  EXPECT_EQ(CountAllocs(list), 3);
  // Deleting also unlinks: b1 becomes the head of the entry's chain and a2 moves up to row 0 of
  // its target. a1 is gone from here on.
  DeleteAlloc(a1);
  EXPECT_EQ(GetThisAlloc(list, a, 0), a2);
  EXPECT_EQ(second->allocs, b1);
  wanted_type = 'S';
  EXPECT_EQ(GetMissileShip(theirs, 1), b);
  EXPECT_EQ(GetMissileShip(theirs, 2), nullptr);
}

TEST_F(MountLists, APlannedAttackBecomesAllocationsTakingNoMoreThanIsFree) {
  AddMount(ship, AntiShip(), {4});
  Unit* t = Target('S');
  Entries(8);
  uint8_t* plan = nullptr;
  // Encodes one planned shot and adds it to the plan, which may move, hence the pointer to plan.
  // ASSERT_TRUE leaves only this lambda on failure, not the test.
  auto add = [&](uint8_t attacker, uint8_t target, uint16_t rounds) {
    AttackEntry e;
    std::memcpy(e.TargetId, theirs->Id, 4);
    e.Attacker = attacker;
    e.TargetUnit = target;
    e.Rounds = rounds;
    auto* block = static_cast<uint8_t*>(NewPtr(kAttackEntrySize));
    EncodeAttackEntry(e, block);
    ASSERT_TRUE(AddAttackToList(&plan, block));
  };
  add(ship->Number, 77, 1);            // no such target: skipped
  add(55, t->Number, 1);               // no such attacker: skipped
  add(ship->Number, t->Number, 6);     // asks 6 of 4
  add(ship->Number, t->Number, 1);     // nothing left
  // Rounds move from the entry to the allocation. The request for 6 gets the 4 that are free and
  // leaves the entry at 0, so the last request finds nothing and makes no empty allocation.
  SetUpPlannedAttack(plan, list);
  ASSERT_NE(list->allocs, nullptr);
  EXPECT_EQ(list->allocs->rounds, 4);
  EXPECT_EQ(list->allocs->target, t);
  EXPECT_EQ(list->allocs->next, nullptr);
  EXPECT_EQ(list->rounds, 0);
  SetUpPlannedAttack(nullptr, list);  // no plan: nothing changes
  EXPECT_EQ(CountAllocs(list), 1);
}

TEST_F(MountLists, AnAttackListHoldsAtMost127Records) {
  // 200 rounds are more than the 127 allocations use, so the limit reached is that of the records
  // and not of the ammunition.
  AddMount(ship, AntiShip(), {200});
  Entries(8);
  std::vector<Unit*> targets;
  for (int i = 0; i < 127; ++i) MakeNewAlloc(list, Target('S'))->rounds = 1;
  EXPECT_FALSE(RoomForAnotherAlloc(list));
  uint8_t* out = CreateAttackList(list);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(AttackListEntries(out), 127);
  DisposPtr(out);
}

int16_t g_asked = 0;
int16_t g_answers[4] = {};
std::string g_askedName;
// Takes the place of the activation dialog. It gives the prepared answers in turn and leaves the
// point in BOsLat and BOsLon, as the real dialog does. g_asked is the index into four answers and
// has to be reset before each use.
int16_t Answer(const char* name, uint16_t, uint16_t, uint16_t, uint16_t) {
  g_askedName = name;
  BOsLat = 4242;
  BOsLon = 4343;
  return g_answers[g_asked++];
}

TEST_F(MountLists, TheAttackListImageAndItsAimPoints) {
  AddMount(ship, Gun(100, 0, 50, 0), {1});
  AddMount(ship, AntiShip(), {6});
  Unit* exact = Target('S');
  exact->Number = 7;
  Unit* vague = Target('S', 4);
  vague->Region = alloc_URegion();
  for (int i = 0; i < 4; ++i) {
    vague->Region->Lat[i] = theirs->Lat + 100 * i;
    vague->Region->Lon[i] = 100 * i;
  }
  Unit* lost = Target('S', 4);  // uncertain, but without a region
  Entries(8);
  ASSERT_EQ(list->mount, 1);
  EXPECT_EQ(CreateAttackList(list), nullptr) << "no allocation, no list";
  MakeNewAlloc(list, exact)->rounds = 2;
  // Four allocations lead to two records. The exact target needs no question, the one without a
  // region is left out unasked, the first vague one is accepted, and the second is cancelled.
  // Answer is therefore called twice.
  MakeNewAlloc(list, lost)->rounds = 1;
  MakeNewAlloc(list, vague)->rounds = 1;
  MakeNewAlloc(list, vague)->rounds = 1;
  g_asked = 0;
  g_answers[0] = 1;
  g_answers[1] = 0;  // Cancel at the second: the rest of the entry is left out
  uint8_t* out = CreateAttackList(list, Answer);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(g_asked, 2);
  EXPECT_EQ(attack_unit, ship);
  ASSERT_EQ(out[0], 2);
  // The first byte is the count and the records follow at once, each kAttackEntrySize long: the
  // group's Id in four bytes, attacker, target unit, mount at 6, rounds at 8, and the aim point at
  // 12 and 16.
  const uint8_t* r = out + 1;
  EXPECT_EQ(std::memcmp(r, theirs->Id, 4), 0);
  EXPECT_EQ(r[4], ship->Number);
  EXPECT_EQ(r[5], 7);
  EXPECT_EQ(annex_u16(r, 6), 1);
  EXPECT_EQ(annex_u16(r, 8), 2);
  EXPECT_EQ(r[10], 0);
  EXPECT_EQ(r[11], 0);
  EXPECT_EQ(annex_i32(r, 12), 0) << "an exact target: no aim point";
  EXPECT_EQ(annex_i32(r, 16), 0);
  EXPECT_EQ(annex_u16(r, 20), 0);
  r += kAttackEntrySize;
  EXPECT_EQ(r[5], vague->Number);
  EXPECT_EQ(annex_i32(r, 12), 4242) << "the activation point asked for";
  EXPECT_EQ(annex_i32(r, 16), 4343);
  DisposPtr(out);

  // The temporary target of a bearing-only shot: aimed at its own position.
  Group* tempGroup = nullptr;
  Unit* temp = nullptr;
  create_temp_BO_victim(&tempGroup, &temp);
  temp->Lat = tempGroup->Lat = 123456;
  temp->Lon = tempGroup->Lon = 654321;
  EXPECT_STREQ(tempGroup->Id, "??S");
  EXPECT_STREQ(temp->Name, "Activation Pnt");
  while (list->allocs) DeleteAlloc(list->allocs);
  WA_TargetGroup = tempGroup;
  MakeNewAlloc(list, temp)->rounds = 3;
  out = CreateAttackList(list, Answer);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::memcmp(out + 1, "??S", 4), 0);
  // Answer would have left 4242 here, so this target's own position is used without asking.
  EXPECT_EQ(annex_i32(out + 1, 12), 123456);
  EXPECT_EQ(annex_i32(out + 1, 16), 654321);
  DisposPtr(out);
  DisposPtr(temp);
  DisposPtr(tempGroup);
}

// Up to 25 the proposal is four fifths, rounded down, so 20 gives 16 and 1 gives 0; above that it
// is 5 less, so 26 gives 21. Both rules give 20 at 25. The header's range is in tenths of a mile
// with the fraction dropped, 125 becoming 12. An entered 0 is raised to 1, and text after the
// number is ignored.
TEST(ActivationDistance, ProposalHeaderAndEntry) {
  struct Case {
    uint16_t least, proposed;
  } cases[] = {{40, 35}, {20, 16}, {25, 20}, {26, 21}, {1, 0}, {100, 95}};
  for (const Case& c : cases) EXPECT_EQ(ProposedActivationDistance(c.least), c.proposed) << c.least;
  EXPECT_EQ(ActivationHeader("SS-X", 4, 125), "4 x SS-X  Max Range: 12 NM");
  struct Entry {
    const char* text;
    bool ok;
    uint16_t nm;
  } entries[] = {{"0", true, 1}, {"17", true, 17}, {" 8nm", true, 8}, {"abc", false, 0}, {"", false, 0}};
  for (const Entry& e : entries) {
    uint16_t nm = 0;
    EXPECT_EQ(ActivationDistanceOf(e.text, &nm), e.ok) << e.text;
    if (e.ok) {
      EXPECT_EQ(nm, e.nm) << e.text;
    }
  }
}

// The dialog itself: its texts, the proposal selected, a text that is not a number keeps it
// open, and OK moves the aim point toward the region's centre.
TEST_F(MountLists, TheBearingOnlyAttackDialog) {
  hInst = GetModuleHandle(nullptr);
  RegisterAttackDialogs();
  attack_unit = ship;
  ship->Lat = 1000000;
  ship->Lon = 0;
  std::vector<std::string> seen;
  int step = 0;
  // The hook runs while the dialog is being set up, so the commands are posted, not sent, and are
  // handled once its message loop runs. The first run enters "abc" and needs the extra Cancel to
  // close; the second enters "0", and OK ends it.
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    ASSERT_EQ(tpl->id, 141);
    char text[80];
    for (int id : {111, 4, 7, 10}) {
      GetDlgItemText(dlg, id, text, sizeof text);
      seen.push_back(text);
    }
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 7));
    SetDlgItemText(dlg, 7, step == 0 ? "abc" : "0");
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
    if (step++ == 0) PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);  // still open after the beep
  });
  // The point is input and output at once: it starts as the region's centre, and OK replaces it
  // with the activation point. The cancelled first run has to leave it alone, or the second would
  // start from the wrong place.
  BOsLat = 1000000 + 62100;  // 10 nm south
  BOsLon = 0;
  EXPECT_EQ(HandleDialog05("SS-X", 4, 125, 40, 52), 0) << "\"abc\" beeps and stays; Cancel gives 0";
  EXPECT_EQ(seen, (std::vector<std::string>{"4 x SS-X  Max Range: 12 NM", "40", "35", "52"}));
  EXPECT_EQ(HandleDialog05("SS-X", 4, 125, 40, 52), 1);
  // The entered 0 counts as 1 mile, so the point should lie about 6210 units from the ship. The
  // upper bound, 62100 / 5 = 12420, is two miles.
  EXPECT_GT(BOsLat, 1000000) << "one mile toward the point";
  EXPECT_LT(BOsLat, 1000000 + 62100 / 5);
  EXPECT_EQ(HandleDialog05("SS-X", 4, 0xFFFF, 40, 52), 0) << "no dialog for an unlimited weapon";
  // Two dialogs were opened for three calls, which proves that the unlimited weapon returned
  // before showing one.
  EXPECT_EQ(step, 2);
  // The hook holds references to seen and step, so it has to be removed before they go out of
  // scope.
  SetDialogInitHook(nullptr);
}

}  // namespace
