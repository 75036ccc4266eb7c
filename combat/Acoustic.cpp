// The acoustic model: noise of units, sonar reference ranges, convergence zones, target
// strength and the detection roll of sonars and sonobuoy fields.
#include "combat/Acoustic.h"

#include <cstdlib>
#include <cstring>

#include "combat/Detection.h"
#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/Measures.h"

// Selects the half of RFiftyTable and the column of SeaNoiseTable. Keep it at 0 or 1: RFiftyEntry
// clamps other values, whereas SeaNoise treats everything but 1 as 0.
int RFiftyTableSeaTypeIndex = 0;
// Distance between convergence zones in nautical miles. A value below 1 means there are none, and
// both GetMaxCZ and FindCZ then return 0.
int8_t CzRange = 0;
// Nautical miles to either side of a zone's middle, so the first zone is twice this wide.
int8_t CzWidth = 0;
// Added to the ambient noise of passive tests only; the active formulas leave it out.
int Biologicals = 0;

// Two entries for each sea state from 0 to 9, one per sea type. Sea state 2 uses entries 4 and 5,
// which give 14 and 16.
const uint8_t SeaNoiseTable[20] = {10, 14, 13, 15, 14, 16, 15, 16, 16, 17,
                                   17, 17, 17, 17, 18, 18, 18, 18, 19, 19};
// Indexed by 4 minus the mean sea state, so the layer is strongest in a calm sea (7) and gone from
// state 4 upward (0).
const uint8_t LayerStrengthTable[5] = {0, 1, 3, 5, 7};
// Indexed by Band. The zeros for bands 10 and 11 mean that any speed above zero cavitates there.
const uint8_t CavitationSpeedTable[12] = {50, 40, 30, 20, 15, 15, 15, 15, 15, 15, 0, 0};

// The range at which a sonar has an even chance, by sea type, level from 0 to 65 and sonar column.
// Ranges must not fall as the level rises, because Detection searches upward through them. Row 0
// is all zero and must never be used as a divisor. The two sea types agree up to level 33 and part
// at level 34, with 46581 against 40370 in the first column.
const int32_t RFiftyTable[2][66][3] = {
    {
        {0, 0, 0},
        {129, 129, 104},
        {259, 259, 207},
        {388, 388, 311},
        {518, 518, 414},
        {647, 647, 518},
        {776, 776, 621},
        {906, 906, 725},
        {1035, 1035, 828},
        {1165, 1165, 932},
        {1294, 1294, 1035},
        {1423, 1423, 1139},
        {1553, 1553, 1242},
        {1682, 1682, 1346},
        {1811, 1811, 1449},
        {1941, 1941, 1553},
        {2070, 2070, 1656},
        {2199, 2199, 1760},
        {2329, 2329, 1863},
        {2459, 2459, 1967},
        {2588, 2588, 2070},
        {2717, 2717, 2174},
        {2847, 2847, 2277},
        {2976, 2976, 2381},
        {3106, 3106, 2484},
        {4037, 4037, 3105},
        {4658, 4658, 3726},
        {6211, 6211, 4658},
        {9316, 7764, 5590},
        {12422, 9316, 6521},
        {15527, 12422, 7764},
        {18632, 15527, 9006},
        {24843, 18632, 10558},
        {31054, 21738, 11801},
        {46581, 24843, 13664},
        {62108, 27949, 15216},
        {77635, 31054, 16769},
        {93162, 40370, 18632},
        {105584, 46581, 20496},
        {124216, 52792, 22359},
        {155270, 59003, 24222},
        {186324, 65213, 26396},
        {217378, 71424, 28570},
        {248432, 77635, 30743},
        {279486, 83846, 33228},
        {310540, 93162, 35712},
        {341594, 99373, 38196},
        {372648, 105584, 40370},
        {403702, 118005, 42855},
        {434756, 124216, 45339},
        {465810, 130427, 47823},
        {496864, 136638, 50307},
        {527918, 142848, 52792},
        {558972, 155270, 55587},
        {590026, 161481, 58071},
        {621080, 167692, 60555},
        {652134, 173902, 63040},
        {683188, 186324, 65834},
        {714242, 192535, 68319},
        {745296, 198746, 70803},
        {776350, 204956, 73598},
        {807404, 211167, 76393},
        {838458, 217378, 79188},
        {869512, 223589, 81983},
        {900566, 229800, 84777},
        {931851, 236010, 87572},
    },
    {
        {0, 0, 0},
        {129, 129, 104},
        {259, 259, 207},
        {388, 388, 311},
        {518, 518, 414},
        {647, 647, 518},
        {776, 776, 621},
        {906, 906, 725},
        {1035, 1035, 828},
        {1165, 1165, 932},
        {1294, 1294, 1035},
        {1423, 1423, 1139},
        {1553, 1553, 1242},
        {1682, 1682, 1346},
        {1811, 1811, 1449},
        {1941, 1941, 1553},
        {2070, 2070, 1656},
        {2199, 2199, 1760},
        {2329, 2329, 1863},
        {2459, 2459, 1967},
        {2588, 2588, 2070},
        {2717, 2717, 2174},
        {2847, 2847, 2277},
        {2976, 2976, 2381},
        {3106, 3106, 2484},
        {4037, 4037, 3105},
        {4658, 4658, 3726},
        {6211, 6211, 4658},
        {9316, 7764, 5590},
        {12422, 9316, 6521},
        {15527, 12422, 7764},
        {18632, 15527, 9006},
        {24843, 18632, 10558},
        {31054, 21738, 11801},
        {40370, 24843, 13664},
        {46581, 27949, 15216},
        {62108, 31054, 18011},
        {77635, 40370, 20185},
        {93162, 46581, 22048},
        {108689, 53792, 24222},
        {124216, 59003, 26396},
        {139743, 65213, 28570},
        {170797, 71424, 30743},
        {186324, 77635, 33538},
        {217378, 83846, 36023},
        {232905, 93162, 38818},
        {248432, 99373, 41612},
        {263959, 105584, 44097},
        {295013, 111794, 46581},
        {310540, 118005, 49686},
        {341594, 124216, 52792},
        {357121, 133532, 55276},
        {372648, 139743, 58071},
        {403702, 149059, 60866},
        {419229, 155270, 63661},
        {434756, 161481, 66456},
        {465810, 167692, 69250},
        {496864, 180113, 72356},
        {512391, 186324, 75151},
        {543445, 192535, 77946},
        {558972, 201851, 80740},
        {590026, 208062, 83535},
        {621080, 217378, 86330},
        {636607, 223589, 89123},
        {667661, 232905, 91920},
        {683188, 239116, 94145},
    },
};

// Every index is clamped, so callers may pass a level that is negative or beyond the table and get
// its first or last row.
int32_t RFiftyEntry(int seaType, int level, int column) {
  if (seaType < 0 || seaType > 1) seaType = seaType < 0 ? 0 : 1;
  if (level < 0) level = 0;
  if (level > kMaxSonarLevel) level = kMaxSonarLevel;
  if (column < 0) column = 0;
  if (column > 2) column = 2;
  return RFiftyTable[seaType][level][column];
}

int SeaNoise(int seaState) {
  if (seaState < 0) seaState = 0;
  if (seaState > 9) seaState = 9;
  int t = RFiftyTableSeaTypeIndex == 1 ? 1 : 0;
  return SeaNoiseTable[seaState * 2 + t];
}

namespace {

int clamp_level(int level) {
  return level < 0 ? 0 : (level > kMaxSonarLevel ? kMaxSonarLevel : level);
}

// A unit without a group counts as being in a flat sea.
int group_sea_state(const Unit* u) { return u->Group != nullptr ? u->Group->SeaState : 0; }

// The unit's class record when it is a resident record of the kind, else null.
const uint8_t* class_record(const Unit* u, int kind) {
  // Callers tell ships from submarines by which of their two lookups is not null, so a record of
  // another kind must never be returned.
  if (annex_kind(u->Class) != kind) return nullptr;
  return annex_record(u->Class);
}

// Nautical miles to DU without the 16-bit argument of NM_DU.
int64_t nm_du(int64_t nm) { return nm * kDuPerNm; }

// Without the clamp a noise of 260 would be stored as 4.
uint8_t clamp_u8(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The angle between two directions in degrees, folded into 0..180.
int fold_angle(int a, int b) {
  // Directions 350 and 10 differ by 340, which folds to 20. The remainder can be negative in C++,
  // hence the correction before folding.
  int d = (a - b) % 360;
  if (d < 0) d += 360;
  return d > 180 ? 360 - d : d;
}

// Own noise of a searching unit as heard by a sonar that is not a hull sonar.
int off_hull_own(const Unit* u, int own, int letter) {
  if (letter != 'H') {
    if (own > 4) own -= 2;
    // Takes back the 3 that RecalculateSonarValues adds to SelfNoise for cavitation. The result
    // may drop below zero, which PowerAdd accepts.
    if (is_cavitating(u)) own -= 3;
  }
  return own;
}

}  // namespace

// Picks a noise figure from single letters of the class name, since the record is asked for
// nothing else here. Matching is case-sensitive, and an unmatched name gets 34.
int SubNoiseByName(const char* name) {
  size_t len = strnlen(name, 19);
  // Positions count from 1, and a position past the end reads as 0, so short names can be told
  // from long ones without reading beyond the text.
  auto ch = [&](size_t pos) -> char { return pos >= 1 && pos <= len ? name[pos - 1] : 0; };
  char c2 = ch(2), c3 = ch(3), c4 = ch(4), c5 = ch(5);
  switch (ch(1)) {
    case 'A':
      if (c2 == 'g') return 30;
      if (c2 == 'k' || c2 == 'm') return 32;
      if (c2 == 'l') return 40;
      return 34;
    case 'C': case 'Y':
      return 40;
    case 'D':
      if (c2 == 'a') return 30;
      if (c2 == 'e') {
        // The eighth letter separates the variants: "Delta I" has only seven and gives 40, "Delta
        // III" has an 'I' there and also gives 40, and "Delta IV" gives 36.
        char c8 = ch(8);
        if (c8 == 'I' || c8 == 0) return 40;
        if (c8 == 'V') return 36;
      }
      return 34;
    case 'E':
      if (c2 == 'c') return 42;
      if (c2 == 'n') return 30;
      return 34;
    case 'H': case 'I': case 'K': case 'Z':
      return 30;
    case 'L':
      if (c5 == 'A') return 32;
      if (c5 == 'f' || c5 == 'y') return 36;
      if (c5 == 'r') return 30;
      return 34;
    case 'N':
      if (c3 == 'c' || c3 == 'z') return 30;
      if (c3 == 'r') return 32;
      return 34;
    case 'O':
      if (c2 == 'b' || c2 == 'j') return 30;
      if (c2 == 'h') return 28;
      return 34;
    case 'P':
      return c2 == 'r' ? 31 : 34;
    case 'R':
      if (c2 == 'A') return 30;
      if (c2 == 'e') return 36;
      return 34;
    case 'S':
      if (c3 == 'a') return 28;
      if (c3 == 'i' || c3 == 'u') return 36;
      if (c3 == 'l' || c3 == 'n' || c3 == 'o' || c3 == 'v') return 30;
      return 34;
    case 'T':
      if (c4 == 'e' || c4 == 'f') return 30;
      if (c4 == 'g' && c5 == 'o') return 30;
      return 34;
    case 'U':
      return c2 == 'p' ? 30 : 34;
    case 'V':
      if (c3 == 'c') {
        // Works like the eighth letter above: "Victor II" ends before position 10 and gives 40,
        // while "Victor III" has an 'I' there and gives 36.
        char c10 = ch(10);
        if (c10 == 0) return 40;
        if (c10 == 'I') return 36;
        if (c10 == 'y') return 30;
        return 34;
      }
      if (c3 == 'l') return 38;
      if (c3 == 'n') return 28;
      if (c3 == 's') return 30;
      return 34;
    default:
      return 34;
  }
}

bool is_cavitating(const Unit* unit) {
  // Bands above 11 (aircraft) have no cavitation speed: they never cavitate.
  if (unit->Band >= 12) return false;
  // A unit moving at exactly the listed speed does not cavitate yet.
  return CavitationSpeedTable[unit->Band] < unit->Speed;
}

// Adds two noises on a logarithmic scale, where the louder one dominates: 14 with 14 gives 16, 14
// with 15 gives 16, and 14 with 17 stays 17.
int PowerAdd(int a, int b) {
  if (a == b) return a + 2;
  if (a - b == 1 || b - a == 1) return (a > b ? a : b) + 1;
  return a > b ? a : b;
}

// Derives the three noise figures that the sonar tests read. It must run again after a change of
// speed, band or active sonar, or those tests work with old values.
void RecalculateSonarValues(Unit* unit) {
  const uint8_t* ship = class_record(unit, kShipAnnex);
  const uint8_t* sub = class_record(unit, kSubAnnex);
  // Zero means not derived yet. A unit that is neither ship nor submarine keeps zero and is worked
  // out from there on each call.
  int b = unit->BaseNoise;
  if (b == 0) {
    if (ship != nullptr) {
      int c = ship[9];
      // A ship with size 3 starts at 42; with both the 'G' mark and the flag bit it ends at 38.
      b = c == 2 ? 40 : c == 3 ? 42 : (c == 4 || c == 5) ? 44 : (c == 6 || c == 7) ? 46 : 48;
      if (ship[10] == 'G') b -= 2;
      if (ship[4] & 2) b -= 2;
    } else if (sub != nullptr) {
      b = SubNoiseByName(reinterpret_cast<const char*>(sub + 18));
    }
    // Stored before the speed and cavitation additions, so that repeated calls do not pile them
    // up.
    unit->BaseNoise = clamp_u8(b);
  }
  int s = b / 3, f = 0;
  // Up to this speed a unit adds no noise: submarines have their own figure, the rest use 5.
  int q = sub != nullptr ? sub[14] : 5;
  int speed = unit->Speed;
  // At speed 25 with a limit of 5, both noises rise by 10 and the flow noise becomes 11.
  if (speed > q) {
    b += (speed - q) / 2;
    s += (speed - q) / 2;
    if (speed > 14) f = speed - 14;
  }
  if (is_cavitating(unit)) {
    b += 3;
    s += 3;
    f += 8;
  }
  if (sub != nullptr && unit->Band == 5) s += 2;
  // Pinging replaces the radiated noise whatever the speed, but leaves SelfNoise and FlowNoise as
  // computed.
  if (unit->ActiveSonar == 5)
    b = (unit->Type == 'S' || unit->Type == 'C' || unit->Type == 'U') ? 92 : 80;
  unit->Noise = clamp_u8(b);
  unit->SelfNoise = clamp_u8(s);
  unit->FlowNoise = clamp_u8(f);
}

// Gives the reference range of one sonar in one mode. A null unit stands for standard conditions,
// so a sonar can be rated without a carrier.
int GetMaxDirect(const Unit* unit, const uint8_t* sonar, int active) {
  int letter = sonar_letter(sonar);
  // Stays 0 when the sonar lacks the mode asked for, which leads to the table's zero row and so to
  // no range.
  int level = 0;
  if (active && sonar_active_capable(sonar)) {
    int source = letter == 'D' ? 80 : 92;
    int n;
    if (unit != nullptr) {
      int ss = group_sea_state(unit);
      n = SeaNoise(ss) + ss;
      // Aircraft and helicopters skip the flow noise and cavitation terms.
      if (unit->Type != 'A' && unit->Type != 'H') {
        n += unit->FlowNoise;
        if (letter != 'H' && is_cavitating(unit)) n -= 8;
      }
    } else {
      n = SeaNoise(1) + 1;
    }
    // With source 92, no unit, sea type 0 and a sonar figure of 20, the noise is 14 and the level
    // (92 + 8 - 14 - 20) / 2 = 33.
    level = (source + 8 - n - sonar_active_figure(sonar)) / 2;
  } else if (!active && sonar_passive_capable(sonar)) {
    if (unit != nullptr) {
      int own = off_hull_own(unit, (unit->Type == 'A' || unit->Type == 'H') ? 0 : unit->SelfNoise,
                             letter);
      int ambient = SeaNoise(group_sea_state(unit)) + Biologicals;
      // The 48 takes the place of the target's noise, so this rates the sonar against one fixed
      // target instead of a real one.
      level = 48 - PowerAdd(own, ambient) - sonar_passive_figure(sonar);
    } else {
      level = (letter == 'S' ? 40 : 48) - 10 - sonar_passive_figure(sonar);
    }
  }
  level = clamp_level(level);
  return DU_NM10(RFiftyEntry(RFiftyTableSeaTypeIndex, level, sonar_column(sonar)));
}

int GetMaxCZ(const Unit* unit, const uint8_t* sonar) {
  if (!sonar_passive_capable(sonar)) return 0;
  int n;
  if (unit != nullptr) {
    int own = off_hull_own(unit, unit->SelfNoise, sonar_letter(sonar));
    n = PowerAdd(own, SeaNoise(group_sea_state(unit)) + Biologicals);
  } else {
    n = SeaNoise(0) + Biologicals;
  }
  int level = clamp_level(60 - n - sonar_passive_figure(sonar));
  int64_t r = RFiftyEntry(RFiftyTableSeaTypeIndex, level, sonar_column(sonar));
  // Without this exit a zone distance of zero would let the count below run up to kMaxCzZones.
  if (CzRange < 1) return 0;
  int64_t zone = nm_du(CzRange);
  // Counts the zones whose distance lies below the reference range. With zones 33 miles apart, a
  // range of 100 miles reaches 33, 66 and 99, so three, if kMaxCzZones allows it.
  int z = 0;
  while (z < kMaxCzZones && (z + 1) * zone < r) ++z;
  return z;
}

// Returns the number of the zone that holds a range given in DU, or 0 between zones and outside
// them.
int FindCZ(int32_t range) {
  if (CzRange < 1) return 0;
  // Zones after the first widen by a fifth of CzWidth per zone number. With range 33 and width 5
  // they span 28 to 38, 59 to 73 and 91 to 107 miles.
  int64_t w = nm_du(CzWidth) / 5;
  for (int z = 1; z <= kMaxCzZones; ++z) {
    int64_t nearEdge, farEdge;
    if (z == 1) {
      nearEdge = nm_du(CzRange - CzWidth);
      farEdge = nm_du(CzRange + CzWidth);
    } else {
      nearEdge = nm_du(z * CzRange - CzWidth) - z * w;
      farEdge = nm_du(z * CzRange + CzWidth) + z * w;
    }
    // Zones are tried from the nearest outward, so a range short of this one has already passed
    // the previous zone and lies in the gap. Both edges count as outside.
    if (range <= nearEdge) return 0;
    if (range < farEdge) return z;
  }
  return 0;
}

// Strength depends on size and on the angle between the target's course and the bearing. A target
// of no known kind starts from zero but still gets the adjustments at the end.
int GetTargetStrength(const Unit* target, int32_t bearing, int column) {
  int beam = 0, quarter = 0, end = 0;
  bool quiet = false;
  if (const uint8_t* ship = class_record(target, kShipAnnex)) {
    switch (ship[9]) {
      case 2: beam = 14; quarter = 10; end = 8; break;
      case 3: beam = 15; quarter = 11; end = 9; break;
      case 5: beam = 16; quarter = 12; end = 10; break;
      case 10: beam = 18; quarter = 14; end = 12; break;
      default: beam = 17; quarter = 13; end = 11; break;
    }
  } else if (const uint8_t* sub = class_record(target, kSubAnnex)) {
    switch (sub[16]) {
      case 2: beam = 9; quarter = 5; end = 3; break;
      case 3: beam = 10; quarter = 6; end = 4; break;
      case 5: beam = 11; quarter = 7; end = 5; break;
      default: beam = 12; quarter = 8; end = 6; break;
    }
    quiet = (annex_u16(sub, 4) & 2) != 0;
  } else if (annex_kind(target->Class) == kTorpAnnex && target->Class != kNoAnnex) {
    beam = 4; quarter = 2; end = 1;
  }
  int a = fold_angle(target->Course, SliverDeg(bearing));
  // The beam covers 60 to 120 degrees, the quarters 30 to 59 and 121 to 150, and the ends the
  // rest.
  int ts = (a < 30 || a >= 151) ? end : (a < 60 || a > 120) ? quarter : beam;
  if (quiet) ts -= 2;
  if (column == 2) ts -= 2;
  // A submarine of size 3 seen at 45 degrees gives 6; the quiet flag makes it 4, and an existing
  // contact 8.
  if (target->Contact != 0) ts += 4;
  return ts;
}

// Makes one roll for one sensor and, on a passive miss, records in the target the level that a
// later try must beat.
bool Detection(Unit* target, int level, int32_t range, int draw, int column, int active,
               int convergence) {
  if (level > kMaxSonarLevel) level = kMaxSonarLevel;
  // Level 0 has a reference range of zero, so this also keeps the division below from dividing by
  // zero.
  if (level < 1) return false;
  // A passive test no better than the level left by the previous pass is not rolled again, so
  // waiting alone wins no detection.
  if (!active && level <= target->PassiveLevelOld) return false;
  int sea = RFiftyTableSeaTypeIndex;
  int64_t r50 = RFiftyEntry(sea, level, column);
  // The chance is 50 at the reference range and reaches 0 at twice that distance; at point-blank
  // range the cap holds it to 97.
  int64_t p = 100 - static_cast<int64_t>(range) * 50 / r50;
  if (p > 97) p = 97;
  if (p < 0) return false;
  // In a convergence zone the chance is all or nothing: below 51 the test fails, otherwise it is a
  // flat 60.
  if (convergence) {
    if (p < 51) return false;
    p = 60;
  }
  if (draw < p) {
    target->PassiveLevel = 1;
    return true;
  }
  // An active miss leaves no mark on the target, so the next ping gets a full roll.
  if (active) return false;
  // The level this draw would have needed; a draw of 0 needs the top level.
  int needed = kMaxSonarLevel;
  // A draw of 0 gets this far only when the chance itself is 0; the check prevents a division by
  // zero.
  if (draw > 0) {
    int64_t r = static_cast<int64_t>(range) * 50 / draw;
    needed = level + 1 > kMaxSonarLevel ? kMaxSonarLevel : level + 1;
    while (RFiftyEntry(sea, needed, column) < r && needed < kMaxSonarLevel) ++needed;
  }
  // A difference from the old level means another sensor has already written one in this pass. It
  // then gives way only to a lower level, so the best sensor decides.
  bool setThisPass = target->PassiveLevel != target->PassiveLevelOld;
  if (!(setThisPass && target->PassiveLevel <= needed))
    target->PassiveLevel = static_cast<uint8_t>(needed);
  return false;
}

// Tests all six sensor slots against one target. Results are added to the globals Method and
// DataKnown, which are not cleared here, and any of the three output pointers may be null.
void Sonar(Unit* searcher, Unit* target, int* passiveRange, int* zoneMin, int* zoneMax) {
  // One draw serves every slot and both modes, so extra sonars raise the level that can be reached
  // but give no extra rolls.
  int draw = short_rand(100);
  int32_t range = 0, bearing = 0;
  FindRangeBearing(searcher->Lat, searcher->Lon, target->Lat, target->Lon, &range, &bearing);
  int rel = fold_angle(SliverDeg(bearing), searcher->Course);
  int sss = group_sea_state(searcher);
  // The mean sea state of both groups sets the layer: states 1 and 2 average to 1, which picks
  // entry 3 and a loss of 5.
  int m = (sss + group_sea_state(target)) / 2;
  int layerIndex = 4 - m < 0 ? 0 : 4 - m;
  int loss = LayerStrengthTable[layerIndex];
  int ambient = SeaNoise(m) + Biologicals;
  bool targetDeep = target->Band <= 3;
  bool transient = (target->Flags & 0x20) != 0;
  uint8_t towed = searcher->Towed;

  for (int slot = 0; slot < 6; ++slot) {
    uint16_t id = searcher->Sensors[slot];
    int state = searcher->SensorState[slot];
    // Only states 4 and 5 take part, and only 5 pings.
    if (annex_kind(id) != kSonarAnnex || (state != 4 && state != 5)) continue;
    const uint8_t* sonar = annex_record(id);
    if (sonar == nullptr) continue;
    int letter = sonar_letter(sonar);
    if (letter == 'H' && rel >= 150) continue;  // in the baffles
    int own = searcher->SelfNoise;
    int source = 92;
    // These tell on which side of the layer the sonar can hear; a sonar that ends with neither is
    // skipped.
    bool above = false, below = false;
    bool searcherDeep = searcher->Band <= 3;
    switch (letter) {
      // This type can cover both sides at once: one through Towed bit 4, and the searcher's own
      // side for targets outside the stern arc.
      case '2':
        if (towed & 4) below = true;
        if (rel < 150) (searcherDeep ? below : above) = true;
        break;
      case 'D':
        source = 80;
        if (towed & 16)
          above = true;
        else if (towed & 8)
          below = true;
        break;
      case 'H':
      case 'L':
        if (rel < 150) (searcherDeep ? below : above) = true;
        break;
      case 'T':
        if ((towed & 4) && !(towed & 2)) {
          // Changes the local copy only, so the next slot starts again from the searcher's full
          // SelfNoise.
          if (own > 4) own -= 2;
          below = true;
        }
        break;
      default:
        break;
    }
    own = PowerAdd(own, ambient);
    if (!above && !below) continue;
    // True when the target lies on a side this sonar does not cover, so the sound has to pass the
    // layer.
    bool cross = (targetDeep && !below) || (!targetDeep && !above);
    int column = sonar_column(sonar);

    if (state == 5 && (target->Type == 'S' || target->Type == 'C' || target->Type == 'U' ||
                       target->Type == 'T')) {
      // An existing contact adds 4 here and 4 more in GetTargetStrength, which is worth 4 levels
      // after the halving.
      int src = source + (target->Contact != 0 ? 4 : 0);
      int noise = SeaNoise(sss) + sss + searcher->FlowNoise;
      int level = (src + GetTargetStrength(target, bearing, column) - noise -
                   sonar_active_figure(sonar)) / 2;
      // The echo pays the layer loss twice, and after the halving, so a loss of 5 costs 10 levels.
      if (cross) level -= 2 * loss;
      if (Detection(target, level, range, draw, column, 1, 0)) {
        uint16_t method = 0x100;
        if (letter == 'D' || letter == 'T') method = 0x400;
        if (letter == '2' && cross && targetDeep && towed == 4) method = 0x400;
        Method |= method;
        DataKnown |= 0x17;
      }
    }
    // Not an alternative to the active test: a sonar in state 5 listens as well.
    if (sonar_passive_capable(sonar)) {
      // Noise 50 against own noise 14 and a sonar figure of 6 gives 30; the flag raises it to 33,
      // and a layer loss of 5 lowers it to 28.
      int level = target->Noise - own - sonar_passive_figure(sonar) + (transient ? 3 : 0);
      if (cross) level -= loss;
      if (Detection(target, level, range, draw, column, 0, 0)) {
        uint16_t method = 0x200;
        if (letter == 'D' || letter == 'T') method = 0x800;
        if (letter == '2' && targetDeep && cross && towed == 4) method = 0x800;
        Method |= method;
        DataKnown |= 0x11;
        if (passiveRange != nullptr) *passiveRange = 2 * searcher->PassiveSonarRange;
      }
      int z = FindCZ(range);
      if (z != 0) {
        // The zone path gains 4 levels and does not pay the layer loss.
        int czLevel = target->Noise - own - sonar_passive_figure(sonar) + 4 + (transient ? 3 : 0);
        // The distance to the middle of the zone is used, so the chance is the same anywhere
        // inside it.
        int32_t czRange = static_cast<int32_t>(nm_du(z * CzRange));
        if (Detection(target, czLevel, czRange, draw, column, 0, 1)) {
          Method |= 0x4000;
          DataKnown |= 0x11;
          // The reported band is wider than the one FindCZ tests: with range 33 and width 5, the
          // first zone is given as 27 to 39 miles.
          if (zoneMin != nullptr) *zoneMin = z * CzRange - z * CzWidth * 6 / 5;
          if (zoneMax != nullptr) *zoneMax = z * CzWidth * 6 / 5 + z * CzRange;
        }
      }
    }
  }
}

bool SonoBuoy(Unit* target, const SpecialRegion* field) {
  int draw = short_rand(100);
  int column = field->Range > 2 ? 1 : 2;
  int ambient = SeaNoise(group_sea_state(target)) + Biologicals;
  int level = target->Noise - ambient - field->Sensitivity + ((target->Flags & 0x20) ? 3 : 0);
  // The range passed is a mere 2 DU, so the chance is at the cap of 97 for any level from 1 up.
  // What decides is whether the level is positive and beats PassiveLevelOld.
  return Detection(target, level, 2, draw, column, 0, 0);
}
