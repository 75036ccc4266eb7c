/*
 * Runs the storms and turns the nearest one into the sea state, visibility and precipitation of
 * each group. A weather event, hours apart, ages the storms through AgeStorms and may add new ones
 * through SpawnStorms; MoveStorms carries them along in between. eff201 then measures from each
 * group to the storms and lets ApplyStorm weaken the nearest by distance. All of them work on the
 * WeatherGroups list, which a strength change can shorten while it is being walked.
 */
#include "sim/Weather.h"

#include <algorithm>

#include "sim/Movement.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetParameters.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/RecordImages.h"

Group* WeatherGroups = nullptr;

// Both tables are indexed by level, so an index must pass ClampLevel or an equal limit first.
const uint8_t SeaStates[kWeatherLevels] = {0, 0, 1, 2, 3, 4, 5, 6, 6, 6, 7, 8, 9};
const uint8_t Visibility[kWeatherLevels] = {100, 100, 100, 100, 100, 100, 80, 80, 40, 20, 10, 5, 0};

namespace {

constexpr int32_t kWeatherPeriod = 300;
constexpr uint8_t kStormLife = 6;
constexpr int kMinStrength = 4, kMaxStrength = 12;

// A number from 0 to n - 1.
int32_t Draw(int32_t n) { return AbsL(Random()) % n; }

// The first entry of a cumulative table above the draw r, or -1 when no entry is.
int FirstAbove(const int8_t table[8], int32_t r) {
  // With entries 20, 50 and 100, a draw of 19 gives 0 and a draw of 20 gives 1.
  for (int i = 0; i < 8; ++i)
    if (table[i] > r) return i;
  return -1;
}

int ClampLevel(int level) { return std::clamp(level, 0, kWeatherLevels - 1); }

// Strength at birth by a draw below 100.
uint8_t BirthStrength(int32_t r) {
  // A draw of 50 passes 8, 17, 25 and 47 and stops at 68: strength 8. Draws of 98 and 99 pass all
  // eight limits and give 12.
  constexpr int32_t kBelow[] = {8, 17, 25, 47, 68, 90, 94, 98};
  uint8_t strength = kMinStrength;
  for (int32_t limit : kBelow) {
    if (r < limit) return strength;
    ++strength;
  }
  return strength;
}

// Change of strength by a draw 0..6.
int StrengthChange(int32_t c) {
  if (c == 0) return -2;
  if (c <= 2) return -1;
  if (c <= 4) return 1;
  return 2;
}

void FreeStorm(Group* storm) {
  if (storm->Prev) storm->Prev->Next = storm->Next;
  else WeatherGroups = storm->Next;
  if (storm->Next) storm->Next->Prev = storm->Prev;
  DisposPtr(storm);
}

bool StartPointHasLivingStorm(int point) {
  // A storm whose life has run out stays on the list and keeps moving, but no longer blocks its
  // start point.
  for (Group* s = WeatherGroups; s; s = s->Next)
    if (StormStartPoint(*s) == point && StormLife(*s) > 0) return true;
  return false;
}

// Ages every storm and changes its strength or course by a draw; the weak ones die.
void AgeStorms() {
  for (Group* s = WeatherGroups; s;) {
    // Taken first, because ChangeStormStrength may free the storm.
    Group* next = s->Next;
    if (StormLife(*s) > 0) --StormLife(*s);
    const int32_t r = Draw(100);
    // 70 percent change nothing, 10 the course, 10 the strength and 10 both.
    const int action = r < 70 ? 0 : r < 80 ? 1 : r < 90 ? 2 : 3;
    bool lives = true;
    if (action >= 2) {
      // Below strength 7 the draw is 1-6 instead of 0-5, so a weak storm never loses 2 at once and
      // gains 2 twice as often.
      const int c = Draw(6) + (StormStrength(*s) < 7 ? 1 : 0);
      lives = ChangeStormStrength(s, StrengthChange(c));
    }
    if (lives && (action == 1 || action == 3)) StormTravel(s);
    s = next;
  }
}

// A storm born at the start point, at the head of the list.
void SpawnStorm(int point) {
  Group* s = NewStorm();
  if (!s) return;
  StormStartPoint(*s) = static_cast<uint8_t>(point);
  s->Lon = WeatherStart[point][0];
  s->Lat = WeatherStart[point][1];
  LatToMap(s->Lon, s->Lat, &s->MapX, &s->MapY);
  MapToOpScrn(s->MapX, s->MapY, &s->OpX, &s->OpY);
  StormStrength(*s) = BirthStrength(Draw(100));
  // Each drop builds on the one before, so the storm never grows stronger outwards. Draws of 4 and
  // 3 give drops of 1 and then 1 + 2 = 3.
  StormDrop(*s, 0) = static_cast<uint8_t>((Draw(6) + 1) / 3);
  StormDrop(*s, 1) = static_cast<uint8_t>(StormDrop(*s, 0) + (Draw(6) + 1) / 2);
  StormDrop(*s, 2) = static_cast<uint8_t>(StormDrop(*s, 1) + Draw(4));
  StormDrop(*s, 3) = static_cast<uint8_t>(StormDrop(*s, 2) + Draw(4));
  StormLife(*s) = kStormLife;
  StormTravel(s);
}

// Up to two new storms at start points whose last storm has run its life; true when one was made.
bool SpawnStorms() {
  const int32_t k = Draw(16);
  // Of 16 draws, two give no try, two give two and twelve give one.
  const int tries = k < 2 ? 0 : k < 4 ? 2 : 1;
  bool made = false;
  for (int t = 0; t < tries; ++t) {
    const int point = FirstAbove(WeatherPoints, Draw(100));
    // A second try at the same point fails, since the storm just born there is alive.
    if (point < 0 || StartPointHasLivingStorm(point)) continue;
    SpawnStorm(point);
    made = true;
  }
  return made;
}

// The weather a group gets at d nm from a storm (d beyond 200: none of it).
void ApplyStorm(Group* g, Group* storm, int32_t d) {
  if (!storm || d >= 200) {
    g->SeaState = 1;
    g->Visibility = 100;
    g->Weather = 0;
    return;
  }
  // Strength 10 with a second drop of 3, at 75 nm: level 7 and p 2, so sea state 6, and visibility
  // from level 8, which is 40.
  const int s = ClampLevel(StormStrength(*storm));
  int level = s, p = 0;
  if (d < 25) {
    p = 3;
  } else if (d < 50) {
    level = s - StormDrop(*storm, 0);
    p = level >= 10 ? 3 : 2;
  } else if (d < 100) {
    level = s - StormDrop(*storm, 1);
    p = level < 7 ? 1 : 2;
  } else if (d < 150) {
    level = s - StormDrop(*storm, 2);
    p = 1;
  } else {
    level = s - StormDrop(*storm, 3);
  }
  if (level < 0) level = 3;
  level = ClampLevel(level);
  g->SeaState = SeaStates[level];
  g->Visibility = Visibility[std::min(level + p / 2, kWeatherLevels - 1)];
  g->Weather = static_cast<uint8_t>(p);
}

}  // namespace

Group* NewStorm() {
  Group* s = alloc_Group();
  if (!s) return nullptr;
  const uint8_t zero[kGroupImageSize] = {};
  // The decode fills the whole record, so type and links are set after it.
  decode_Group(zero, *s);
  s->Type = 'W';
  s->Prev = nullptr;
  s->Next = WeatherGroups;
  if (WeatherGroups) WeatherGroups->Prev = s;
  WeatherGroups = s;
  return s;
}

bool ChangeStormStrength(Group* storm, int change) {
  const int changed = StormStrength(*storm) + change;
  if (changed < kMinStrength) {
    // After false the pointer is dead; callers must not touch the storm again.
    FreeStorm(storm);
    return false;
  }
  StormStrength(*storm) = static_cast<uint8_t>(std::min(changed, kMaxStrength));
  return true;
}

void StormTravel(Group* storm) {
  // A draw above the whole table gives course 0.
  const int step = std::max(FirstAbove(WeatherDirection, Draw(100)), 0);
  const int16_t course = static_cast<int16_t>(45 * step);
  storm->Course = course;
  // MoveStorms steers by CourseSliver and SpeedDU, so they must change together with Course and
  // Speed.
  storm->CourseSliver = DegSliverLon(course);
  const int16_t kts = static_cast<int16_t>(17 + Draw(6));
  storm->Speed = static_cast<uint16_t>(kts);
  storm->SpeedDU = NM_DU(kts);
}

void MoveStorms() {
  for (Group* s = WeatherGroups; s; s = s->Next) {
    NewPos(&s->Lon, &s->Lat, s->CourseSliver, PassDistance(s->SpeedDU));
    LatToMap(s->Lon, s->Lat, &s->MapX, &s->MapY);
    MapToOpScrn(s->MapX, s->MapY, &s->OpX, &s->OpY);
  }
}

void eff201(int16_t force) {
  // A forced run leaves WeatherTime alone, so the regular 300 s rhythm goes on.
  if (!force) {
    if (static_cast<int64_t>(GameTime) - WeatherTime < kWeatherPeriod) return;
    WeatherTime = GameTime;
  }
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    Group* nearest = nullptr;
    int32_t best = 0;
    for (Group* s = WeatherGroups; s; s = s->Next) {
      int32_t range = 0, bearing = 0;
      FindRangeBearing(g->Lat, g->Lon, s->Lat, s->Lon, &range, &bearing);
      if (!nearest || range < best) {
        nearest = s;
        best = range;
      }
    }
    ApplyStorm(g, nearest, nearest ? DU_NM(best) : 0);
  }
}

int16_t ProcessWeatherEvent(SeavaneEvent* event) {
  AgeStorms();
  const bool made = SpawnStorms();
  // From 36000 to 50399 s ahead, 10 to almost 14 hours.
  event->Time = kWeatherEventBase + Draw(kWeatherEventSpread);
  event->Flags = static_cast<uint8_t>(kEventCountdown | kEvWeather);
  if (made) {
    DisplayOp(nullptr, 0);
    // A new storm is felt at once; changes to older ones alone wait for the next regular pass.
    eff201(1);
  }
  return 1;
}
