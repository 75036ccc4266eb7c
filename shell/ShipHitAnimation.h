// The animation in the ship picture: shells flying in or out along the attack bearing, their
// explosions or splashes, fires flickering at the burning damage areas, the flash of a nuclear
// hit, and the explosion on the maps that goes with a hit. It waits by polling the tick count.
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct Unit;

// Kinds of a shot (bits of its flags word).
enum : int16_t {
  kShotOutgoing = 1,
  kShotHit = 2,
  kShotShort = 4,
  kShotLong = 8,
  kShotTorpedo = 16,
  kShotNuclear = 32,
};

// Whole degrees as slivers, exact at the quarter turns (the pictures' headings and bearings).
int32_t TurnSlivers(int32_t degrees);
// The box a hit position stands for: any value reduced to 0..7.
int16_t HitBox(int16_t position);
// The sound of a hit: 4 nuclear, 5 torpedo, else 1.
int16_t HitSound(int16_t flags);

// The way of one shell in a picture R: it is drawn at end + m x (start - end) / length for
// m = length, length - 5, ... down to 0.
struct ShotPath {
  POINT start{0, 0}, end{0, 0};
  int32_t length = 0;  // the larger of the x and y distances; 0: no flight
};
// The path of a shot at box centre T, for a unit on course (degrees) attacked from bearing
// (degrees): outgoing from T out of the picture; incoming from the picture's edge zone to T, a
// long miss beyond the ship and a short miss before it, a miss's end moved inside the picture.
ShotPath PlanShot(const RECT& R, POINT T, int16_t flags, int16_t course, int16_t bearing);
POINT ShotPoint(const ShotPath& path, int32_t m);
// The first step of an incoming shell that lies in R: m goes down by m / 128 (at least 1) from
// the length, at most 399 times.
int32_t FirstStepInside(const ShotPath& path, const RECT& R);

// The animation on dc over picture R: hit boxes centred at (hx[i], hy[i]); count shots of which
// the first five are animated one after the other; count -1 (or 0) runs a single phase that
// draws the fires only. Nothing with no shot and no fire.
void ShipHit(HDC dc, const RECT& R, Unit* unit, const int16_t hx[8], const int16_t hy[8], const int16_t* hits,
             const int16_t* flags, int16_t count, int16_t bearing);
