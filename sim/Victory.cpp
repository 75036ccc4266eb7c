/*
 * Judges each side's victory conditions by kills, damage and time spent on station, announces the
 * winner and ends the game. Scenario records become a linked list, which CheckVictory has judged
 * for one side at a time by adding up dead units, damaged living ones or units holding an area. A
 * level that is met goes to DoVictoryDefeatStaff for its message, and GameOverMan closes the game
 * once time or a side's groups run out. The passes share CurrentVictoryLevel, WhoFinishedFirst and
 * VictoryToggle. On-station claims are stored in the units themselves, so judging such a condition
 * also changes units.
 */
#include "sim/Victory.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "combat/Sinking.h"
#include "combat/DamageControl.h"
#include "sim/MapState.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetParameters.h"
#include "state/Geometry.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/ResourceFile.h"
#include "state/UnitsFromDatabase.h"

VictoryCondition* VictoryConditionsList = nullptr;
uint8_t CurrentVictoryLevel = 0;
uint8_t WhoFinishedFirst = 0xFF;
uint8_t VictoryToggle = 0;
uint8_t UnitKillCounts[12] = {};

namespace {

// Id for the next condition. Units keep it in StationVc as their claim; it restarts when the list
// is empty, so a new list counts from 0.
uint8_t gNextVictoryId = 0;

// Records are little-endian; putting the value together from bytes works at odd addresses and
// whatever the host's byte order.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// A unit without a group counts as side 0.
uint8_t SideOf(const Unit* u) { return u->Group ? u->Group->Side : 0; }
uint8_t AircraftOrOne(const Unit* u) {
  return (u->Type == 'A' || u->Type == 'H') && u->Air ? u->Air->Count : 1;
}

}  // namespace

VictoryCondition* AddVictoryCondition(const uint8_t* r) {
  if (!r) return nullptr;
  void* block = NewRecordPtr(sizeof(VictoryCondition));
  if (!block) return nullptr;
  VictoryCondition* c = new (block) VictoryCondition{};
  // Bytes 0-3 (link) and 18 (id) of the record are not read, because both are set here for the
  // list being built.
  c->StationTime = static_cast<int32_t>(U16(r + 4) | (static_cast<uint32_t>(U16(r + 6)) << 16));
  c->Match = U16(r + 8);
  for (int i = 0; i < 4; ++i) c->Area[i] = static_cast<int16_t>(U16(r + 10 + 2 * i));
  c->Level = r[19];
  c->Required = r[20];
  c->Side = r[21];
  c->TypeIndex = r[22];
  c->MatchKind = r[23];
  c->DamagePct = r[24];
  c->Count = r[25];
  c->KillCount = r[26];
  c->Spare27 = r[27];
  if (!VictoryConditionsList) gNextVictoryId = 0;
  c->Id = gNextVictoryId++;
  // A kill condition on bases without a kill count: every base counted must be destroyed.
  if (c->TypeIndex == 5 && !(c->MatchKind & kOnStationKind) && c->KillCount == 0) {
    // A Count of 3 becomes KillCount 3 at 100 percent, so CheckVictoryConditions also accepts
    // three bases still on the unit list whose damage has reached their capacity.
    c->KillCount = c->Count;
    c->DamagePct = 100;
  }
  c->Next = VictoryConditionsList;
  VictoryConditionsList = c;
  return c;
}

void EncodeVictoryCondition(const VictoryCondition& c, uint8_t out[kVictoryConditionSize]) {
  std::fill(out, out + kVictoryConditionSize, uint8_t{0});  // Next is a list link: 0
  const uint32_t t = static_cast<uint32_t>(c.StationTime);
  Put16(out + 4, static_cast<uint16_t>(t));
  Put16(out + 6, static_cast<uint16_t>(t >> 16));
  Put16(out + 8, c.Match);
  for (int i = 0; i < 4; ++i) Put16(out + 10 + 2 * i, static_cast<uint16_t>(c.Area[i]));
  // AddVictoryCondition ignores this byte and hands out a fresh id when the image is read back.
  out[18] = c.Id;
  out[19] = c.Level;
  out[20] = c.Required;
  out[21] = c.Side;
  out[22] = c.TypeIndex;
  out[23] = c.MatchKind;
  out[24] = c.DamagePct;
  out[25] = c.Count;
  out[26] = c.KillCount;
  out[27] = c.Spare27;
}

void FreeVictoryConditions() {
  while (VictoryConditionsList) {
    VictoryCondition* next = VictoryConditionsList->Next;
    DisposPtr(VictoryConditionsList);
    VictoryConditionsList = next;
  }
  gNextVictoryId = 0;
}

VictoryCondition* FindVictoryCondition(uint8_t id) {
  // 0xFF in StationVc means no claim, so it must not match a condition.
  if (id == 0xFF) return nullptr;
  for (VictoryCondition* c = VictoryConditionsList; c; c = c->Next)
    if (c->Id == id) return c;
  return nullptr;
}

// --- Counting ---------------------------------------------------------------------------------------

uint8_t CheckNumKilled(const VictoryCondition* c, uint8_t otherSide) {
  // Six type columns by two sides fill the 12 counters; a larger index would read past them.
  if (!c || c->TypeIndex > 5) return 0;
  const int kind = c->MatchKind & 3;
  if (kind == 0) return otherSide > 1 ? 0 : UnitKillCounts[c->TypeIndex * 2 + otherSide];
  int sum = 0;
  for (const DeadUnitRec* d = AllDeadUnitsPtr; d; d = d->Next) {
    if (d->Side == c->Side || d->TypeIndex != c->TypeIndex) continue;
    const uint16_t value = kind == 1 ? d->Category : kind == 2 ? d->Subtype : d->Platform;
    // A record that would pass 255 is left out whole: with 250 counted, a Count of 10 is skipped,
    // but a later one of 3 still makes 253.
    if (value == c->Match && sum + d->Count < 256) sum += d->Count;
  }
  return static_cast<uint8_t>(sum);
}

bool FoundVictoryMatch(const VictoryCondition* c, const Unit* u) {
  if (!c || !u || GetTypeIndex(u->Type) != c->TypeIndex) return false;
  // Bases pass even when wrecked, which the 100 percent base conditions rely on.
  if (!IsBaseType(u->Type) && u->Damage >= u->DamagePoints) return false;  // sinking
  const bool onStation = c->MatchKind & kOnStationKind;
  // On-station conditions count the side's own units, kill conditions those of the other side.
  if (onStation != (SideOf(u) == c->Side)) return false;
  switch (c->MatchKind & 3) {
    case 1: return u->Category == c->Match;
    case 2: return u->Subtype == c->Match;
    case 3: return u->Class == c->Match;
    default: return true;
  }
}

uint8_t CheckDamagePercent(const Unit* u, uint8_t percent) {
  if (!u) return 0;
  // Wide, so that a wreck past 255 percent stays disabled; no capacity counts as fully damaged.
  int64_t pct = 100;
  // Damage 30 of 40 points gives 75, so a limit of 75 counts the unit and 76 does not. A limit of
  // 0 counts an undamaged unit too.
  if (u->DamagePoints > 0) pct = std::clamp<int64_t>(int64_t{u->Damage} * 100 / u->DamagePoints, 0, 255);
  if (pct < percent) return 0;
  return AircraftOrOne(u);
}

bool DoOnStationAreaCheck(const VictoryCondition* c, Unit* u) {
  if (!c || !u) return false;
  // The map position is worked out afresh from longitude and latitude unless TacShown is set.
  if (!u->TacShown) LatToMap(u->Lon, u->Lat, &u->MapX, &u->MapY);
  // Map units are 64 to a pixel. Left and top belong to the area, right and bottom do not: with a
  // right edge of 20, MapX 1279 (pixel 19) is inside and 1280 is outside.
  const int32_t x = u->MapX >> 6, y = u->MapY >> 6;
  return x >= c->Area[0] && y >= c->Area[1] && x < c->Area[2] && y < c->Area[3];
}

uint8_t CheckOnStation(const VictoryCondition* c, Unit* u) {
  if (!c || !u) return 0;
  // StationState bit 4 marks a claim as met; 1 or 2 tells whether it was made for the minimum or
  // the total level. StationTime holds the game time at which the stay began.
  const int64_t elapsed = int64_t{GameTime} - u->StationTime;
  const VictoryCondition* claim = FindVictoryCondition(u->StationVc);
  const uint8_t count = AircraftOrOne(u);
  if (claim && (u->StationState & 4)) {
    // Once met, a claim keeps counting without another look at the area, so the unit may leave.
    if (claim == c) return count;
    // A met claim of a level already reached moves to an area of the level still open.
    if (CurrentVictoryLevel != c->Level && (u->StationState & 1)) {
      if (!DoOnStationAreaCheck(c, u)) return 0;
      // StationTime is kept, so the stay already served counts here: after 5000 s, an area asking
      // 3600 s is met at once.
      u->StationVc = c->Id;
      u->StationState = 2;
      if (c->StationTime > elapsed) return 0;
      u->StationState |= 4;
      return count;
    }
  }
  const bool inside = DoOnStationAreaCheck(c, u);
  if (inside) {
    if (claim == c) {
      // Still inside but too early: the claim stands and the clock runs on.
      if (c->StationTime > elapsed) return 0;
      u->StationState |= 4;
      return count;
    }
    // Another claim stays when it will be met no later than this one would be.
    if (claim && int64_t{claim->StationTime} - elapsed <= c->StationTime) return 0;
    // A fresh claim starts the clock and counts nothing yet, even when the condition asks for 0
    // seconds. It replaces a claim with, say, 600 s to go only if this area asks for less than 600
    // s.
    u->StationVc = c->Id;
    u->StationTime = GameTime;
    u->StationState = c->Level == 1 ? 2 : 1;
    return 0;
  }
  if (claim == c) {
    // Leaving before the time is up drops the claim, so the stay starts from nothing on return.
    u->StationVc = 0xFF;
    u->StationTime = 0;
    u->StationState = 0;
  }
  return 0;
}

bool CheckVictoryConditions(uint8_t side, uint8_t otherSide, uint8_t level) {
  bool result = false;
  for (VictoryCondition* c = VictoryConditionsList; c; c = c->Next) {
    // A level for which the side has no condition is not met, because result stays false.
    if (c->Level != level || c->Side != side) continue;
    bool met = false;
    if (!(c->MatchKind & kOnStationKind)) {
      const int kills = CheckNumKilled(c, otherSide);
      // Count needs kills alone. KillCount also takes living units damaged to DamagePct: with
      // KillCount 5, three kills and two such ships are enough.
      if (c->Count && kills >= c->Count) {
        met = true;
      } else if (c->KillCount) {
        int total = kills;
        if (total < c->KillCount)
          for (const Unit* u = Bhead.FirstUnit; u; u = u->Next)
            if (FoundVictoryMatch(c, u)) total += CheckDamagePercent(u, c->DamagePct);
        met = total >= c->KillCount;
      }
    } else {
      int sum = 0;
      // The loop does not stop once Count is reached, because CheckOnStation must also update the
      // claims of the remaining units.
      for (Unit* u = Bhead.FirstUnit; u; u = u->Next)
        if (FoundVictoryMatch(c, u)) sum += CheckOnStation(c, u);
      met = sum >= c->Count;
    }
    // One met condition is enough for the level, unless a required one fails; that ends the walk
    // at once, leaving the conditions after it unjudged.
    if (met) result = true;
    else if (c->Required & 1) return false;
  }
  return result;
}

Group* FindMostPowerfulGroup(uint8_t side) {
  Group* best = nullptr;
  int64_t most = -1;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (g->Side != side || g->Type == 'T' || g->Type == 'M') continue;
    const int32_t total = GroupTotalDp(g);
    if (IsBaseType(g->Type) && total < 1) continue;
    // The first of equal groups stays. Starting from -1 lets a non-base group with 0 points count,
    // so its side is not taken for wiped out.
    if (total > most) {
      most = total;
      best = g;
    }
  }
  return best;
}

// --- Messages and the end of the game ---------------------------------------------------------------

namespace {

constexpr int kNations = 8;
constexpr size_t kVictoryTextMax = 356;

// The battleset's victory texts by nation: resource 74 is a directory of eight 6-byte entries
// (u32 offset, u16 length; a length of 1 or less is no text) into resource 73. An entry that
// points outside resource 73 is cut to it, or no text when it starts outside.
struct VictoryTexts {
  std::string text[kNations];
  bool present[kNations] = {};
};

VictoryTexts ReadVictoryTexts() {
  VictoryTexts v;
  OpenBattleSetResFile();
  uint8_t* dir = nullptr;
  uint8_t* texts = nullptr;
  FileOffset = 0;
  FileLen = 0;
  const int32_t dirLen = ReadDataToPtr(74, &dir);
  FileOffset = 0;
  FileLen = 0;
  const int32_t textLen = dir && dirLen > 0 ? ReadDataToPtr(73, &texts) : -1;
  for (int n = 0; n < kNations && dir && (n + 1) * 6 <= dirLen; ++n) {
    const uint8_t* e = dir + n * 6;
    const uint32_t offset = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
    uint32_t length = uint32_t(e[4]) | uint32_t(e[5]) << 8;
    if (length <= 1 || !texts || textLen <= 0 || offset >= uint32_t(textLen)) continue;
    length = std::min<uint32_t>(length, uint32_t(textLen) - offset);
    std::string t;
    // The text ends at a NUL or at the limit. One that begins with a NUL is empty but still marked
    // present.
    for (uint32_t i = 0; i < length && texts[offset + i] && t.size() < kVictoryTextMax; ++i)
      t.push_back(static_cast<char>(texts[offset + i]));
    v.text[n] = t;
    v.present[n] = true;
  }
  DisposPtr(dir);
  DisposPtr(texts);
  return v;
}

}  // namespace

bool DoVictoryDefeatStaff(Group* group, const char* given) {
  const VictoryTexts texts = ReadVictoryTexts();
  uint8_t side = 0;
  // 8 is no nation and leads to the search below.
  int nation = 8;
  if (group) {
    side = group->Side > 1 ? 1 : group->Side;
    if (group->Units) nation = GetUnitNation(group->Units->Class);
  } else {
    side = WhoFinishedFirst == 1 ? 1 : 0;
    // Nations 0-3 belong to side 0 and 4-7 to side 1.
    nation = side * 4;
  }
  // The nation also picks the sound and picture, so one with a text is needed even when the
  // message does not use that text.
  if (nation < 0 || nation >= kNations || !texts.present[nation]) {
    nation = -1;
    for (int n = side * 4; n < side * 4 + 4 && nation < 0; ++n)
      if (texts.present[n]) nation = n;
    if (nation < 0) return false;
  }
  std::string text;
  if (given) {
    // CheckVictory raises the level after this message, so 0 here means the minimum has just been
    // met and 1 the total.
    text = given;
  } else if (CurrentVictoryLevel == 0) {
    text = side == FriendlySide
               ? "We have achieved our minimum victory conditions, do you want to go for total victory?"
               : "The enemies have achieved their minimum victory conditions, do you still want to play?";
  } else if (side == FriendlySide) {
    text = "Well done, Commander!  " + texts.text[nation] + "  Would you like to play on?";
  } else {
    text = "We have been totally defeated!  Do you still want to play?";
  }
  // For nation 5 these are 56 and picture 81.
  LoadAndPlay(static_cast<int16_t>(51 + nation));
  const uint16_t picture = static_cast<uint16_t>(76 + nation);
  // Past level 1 the game ends without a question; before that, an answer of 0 ends it.
  if (CurrentVictoryLevel > 1) {
    Staff(side, 0x10, picture, text.c_str(), nullptr);
    StartOverAgain = 128;
  } else if (Staff(side, 0x20, picture, text.c_str(), nullptr) == 0) {
    StartOverAgain = 128;
  }
  CleanUpAfterStaff();
  return true;
}

void GameOverMan(Group* strongest[2]) {
  const char* reason = strongest[0] && strongest[1]    ? "Game Time Limit exceeded."
                       : strongest[FriendlySide & 1] ? "There are no more enemy units remaining."
                                                       : "You have no more units!";
  SeamInvalidateGroupWindow();
  char text[512];
  if (CurrentVictoryLevel) {
    const uint8_t first = WhoFinishedFirst == 1 ? 1 : 0;
    // The wording needs the old level, so the text is made before the level is set to 2, which
    // makes DoVictoryDefeatStaff ask no question.
    std::snprintf(text, sizeof text, "%s  Since %s met their %s victory conditions first, they win!", reason,
                  SideName[first], CurrentVictoryLevel == 1 ? "minimum" : "total");
    CurrentVictoryLevel = 2;
    // Without a victory text the end is told plainly; the game ends either way.
    if (!DoVictoryDefeatStaff(strongest[first], text)) {
      Staff(FriendlySide, 0x10, 0, text, nullptr);
      CleanUpAfterStaff();
    }
  } else {
    std::snprintf(text, sizeof text,
                  "%s  Since neither side reached its minimum victory conditions, the game is a draw.", reason);
    Staff(FriendlySide, 0x10, 0, text, nullptr);
    CleanUpAfterStaff();
  }
  StartOverAgain = 128;
}

void CheckVictory() {
  SeamClearStaleMessageLine();
  if (!Bhead.FirstGroup) return;  // no game in play (none set up yet): nothing to judge or end
  if (!(GameTimeLeft < 0 || int64_t{GameTime} - EffectTimeVic >= 120)) return;
  EffectTimeVic = GameTime;
  // The sides take turns, side 1 first, so each is judged every second check: 240 game seconds
  // apart while time remains.
  uint8_t side = VictoryToggle ? 0 : 1;
  uint8_t other = side ^ 1;
  VictoryToggle = VictoryToggle ? 0 : 1;
  Group* strongest[2] = {FindMostPowerfulGroup(0), FindMostPowerfulGroup(1)};
  if (CurrentVictoryLevel < 2 && CheckVictoryConditions(side, other, CurrentVictoryLevel)) {
    if (CurrentVictoryLevel == 0) {
      // A side may reach both levels at once; setting 1 here makes the message speak of total
      // victory, and the increment below then gives 2.
      if (CheckVictoryConditions(side, other, 1)) {
        CurrentVictoryLevel = 1;
      } else if (CheckVictoryConditions(other, side, 1)) {
        // The other side already has its total conditions, which outrank this side's minimum, so
        // it becomes the winner.
        std::swap(side, other);
        CurrentVictoryLevel = 1;
      }
    }
    DoVictoryDefeatStaff(strongest[side], nullptr);
    // A saved game opened from inside the message is a different game: leave it as it is.
    if (EventBreakFlag) return;
    // The level rises even when no text was found and nothing was shown.
    ++CurrentVictoryLevel;
    WhoFinishedFirst = side;
  }
  if (StartOverAgain) return;  // the player has already chosen to end this game
  if (GameTimeLeft <= 0 || (CurrentVictoryLevel >= 2 && (!strongest[0] || !strongest[1])))
    GameOverMan(strongest);
}
