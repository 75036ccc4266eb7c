/*
 * Animates shots on a device context that already shows the ship, moving sprites by putting back
 * saved background instead of repainting. ShipHit saves the eight hit boxes in a Canvas, builds
 * one shell picture and passes up to five shots in turn to AnimateShot. Each shot takes its path
 * from PlanShot; its loop then erases, redraws the fires and moves the shell or steps the
 * explosion, once per phase. The Canvas must be made before any fire or shell is drawn, because
 * what it saves is what later comes back. The calls block until the last shot has ended.
 */
#include "shell/ShipHitAnimation.h"

#include <algorithm>
#include <cstdlib>

#include "shell/MainWindows.h"
#include "shell/MapHitFlash.h"
#include "sim/Seam.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/Trig.h"

namespace {

constexpr int kBoxW = 40, kBoxH = 32;           // a hit box, and the splash's saved area
constexpr int kExpW = 24, kExpH = 18;           // explosion sheet frames
constexpr int kSplashW = 40, kSplashH = 31;     // splash sheet frames
constexpr int kFireW = 33, kFireH = 23;         // fire sheet frames
constexpr int kShellW = 8, kShellH = 8, kShellBackH = 9;
constexpr int kSplashSlot = 8;                  // the ninth saved area

// The trig value carries 15 fraction bits, so 32768 would stand for 1.0. The shift rounds down,
// not towards zero: a tiny negative product gives -1.
int32_t Scaled(int64_t v, int32_t trig) { return int32_t((v * trig) >> 15); }

// (v - 180 when above 180) / 8: the half circle in 8-degree steps.
int32_t HalfCircleSteps(int32_t degrees) { return (degrees > 180 ? degrees - 180 : degrees) / 8; }

// A sheet stacks its frames downwards, picture in the left column and mask in the right. The mask
// is ANDed first to black out the sprite's shape, then the picture is ORed into that hole. A
// missing sheet draws nothing.
void Sprite(HDC dc, HDC sheetDc, HBITMAP sheet, int x, int y, int w, int h, int frame) {
  if (!sheet) return;
  HGDIOBJ old = SelectObject(sheetDc, sheet);
  BitBlt(dc, x, y, w, h, sheetDc, w, frame * h, SRCAND);
  BitBlt(dc, x, y, w, h, sheetDc, 0, frame * h, SRCPAINT);
  SelectObject(sheetDc, old);
}

void PlayAlone(int16_t n) {
  myStopSound();
  myPlaySound(n);
}

// Everything one call draws with: the saved backgrounds (eight boxes and the splash area side by
// side), the shell and the background under it, and a context for the sprite sheets.
struct Canvas {
  // Belongs to the caller and is not released here. The contexts and bitmaps below are owned, so
  // pass a Canvas by reference: a copy would free them twice.
  HDC dc;
  HDC saved = nullptr, shell = nullptr, sheet = nullptr;
  HBITMAP savedBits = nullptr, shellBits = nullptr;
  HGDIOBJ oldSaved = nullptr, oldShell = nullptr;
  POINT box[8];

  Canvas(HDC target, const int16_t hx[8], const int16_t hy[8]) : dc(target) {
    saved = CreateCompatibleDC(dc);
    savedBits = CreateCompatibleBitmap(dc, kBoxW * 9, kBoxH);
    oldSaved = SelectObject(saved, savedBits);
    sheet = CreateCompatibleDC(dc);
    for (int i = 0; i < 8; ++i) {
      box[i] = POINT{hx[i] - kBoxW / 2, hy[i] - kBoxH / 2};
      BitBlt(saved, i * kBoxW, 0, kBoxW, kBoxH, dc, box[i].x, box[i].y, SRCCOPY);
    }
  }
  ~Canvas() {
    // A bitmap cannot be deleted while selected into a context, so the old objects go back in
    // first. The shell part exists only after MakeShell, which the fires-only path does not call.
    if (shell) {
      SelectObject(shell, oldShell);
      DeleteObject(shellBits);
      DeleteDC(shell);
    }
    SelectObject(saved, oldSaved);
    DeleteObject(savedBits);
    DeleteDC(saved);
    DeleteDC(sheet);
  }
  void RestoreBox(int i) const { BitBlt(dc, box[i].x, box[i].y, kBoxW, kBoxH, saved, i * kBoxW, 0, SRCCOPY); }
  void SaveSplash(POINT at) const {
    BitBlt(saved, kSplashSlot * kBoxW, 0, kBoxW, kBoxH, dc, at.x - kBoxW / 2, at.y - kBoxH / 2, SRCCOPY);
  }
  void RestoreSplash(POINT at) const {
    BitBlt(dc, at.x - kBoxW / 2, at.y - kBoxH / 2, kBoxW, kBoxH, saved, kSplashSlot * kBoxW, 0, SRCCOPY);
  }
  // The 8 x 8 shell, white with black strokes across the bearing, at the left of a bitmap
  // whose right half holds the 8 x 9 background under it.
  void MakeShell(int16_t bearing, bool torpedo) {
    shell = CreateCompatibleDC(dc);
    shellBits = CreateCompatibleBitmap(dc, 2 * kShellW, kShellBackH);
    oldShell = SelectObject(shell, shellBits);
    RECT all{0, 0, kShellW, kShellBackH};
    FillRect(shell, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int32_t a = TurnSlivers(bearing);
    const int32_t c = icos(a), s = isin(a);
    MoveToEx(shell, 3 + Scaled(3, s), 5 + Scaled(-3, c), nullptr);
    LineTo(shell, 3 + Scaled(-1, s), 5 + Scaled(1, c));
    // The short stroke across the tail is what sets a shell apart from a torpedo.
    if (!torpedo) {
      MoveToEx(shell, 3 + Scaled(-1, c) - Scaled(1, s), 5 + Scaled(-1, s) + Scaled(1, c), nullptr);
      LineTo(shell, 3 + Scaled(1, c) - Scaled(1, s), 5 + Scaled(1, c) + Scaled(1, s));
    }
  }
  void SaveUnderShell(POINT p) const { BitBlt(shell, kShellW, 0, kShellW, kShellBackH, dc, p.x - 3, p.y - 5, SRCCOPY); }
  void RestoreUnderShell(POINT p) const { BitBlt(dc, p.x - 3, p.y - 5, kShellW, kShellBackH, shell, kShellW, 0, SRCCOPY); }
  void DrawShell(POINT p) const { BitBlt(dc, p.x - 3, p.y - 5, kShellW, kShellH, shell, 0, 0, SRCAND); }
  // Turns the whole picture over, and the saved backgrounds with it, so that what is put back
  // matches what is shown.
  void Invert(const RECT& R) const {
    InvertRect(dc, &R);
    RECT s{0, 0, kBoxW * 9, kBoxH};
    InvertRect(saved, &s);
    if (shell) {
      RECT b{kShellW, 0, 2 * kShellW, kShellBackH};
      InvertRect(shell, &b);
    }
  }
};

bool Outside(POINT p, const RECT& R, int grow) {
  return p.x < R.left - grow || p.x >= R.right + grow || p.y < R.top - grow || p.y >= R.bottom + grow;
}

// Restores the burning boxes and box k, then draws each fire at its frame for the phase.
void FirePhase(const Canvas& cv, uint8_t fires, int k, int phase) {
  // Boxes may overlap, so all restores come before the first fire is drawn; a later restore could
  // otherwise cut into a finished fire. Adding i to the phase keeps the fires out of step: in
  // phase 3, box 6 shows frame 1.
  for (int i = 0; i < 8; ++i)
    if ((fires & (1 << i)) || i == k) cv.RestoreBox(i);
  for (int i = 0; i < 8; ++i)
    if (fires & (1 << i)) Sprite(cv.dc, cv.sheet, hbmFire, cv.box[i].x, cv.box[i].y, kFireW, kFireH, (i + phase) % 8);
}

// One shot: the flight, then the explosion or splash, in phases of at least 1 tick in flight
// and 6 ticks exploding, the fires stepping along.
void AnimateShot(Canvas& cv, const RECT& R, Unit* unit, uint8_t fires, int16_t position, int16_t flags,
                 int16_t bearing) {
  const int k = HitBox(position);
  const POINT T{cv.box[k].x + kBoxW / 2, cv.box[k].y + kBoxH / 2};
  const bool outgoing = flags & kShotOutgoing;
  const bool miss = !outgoing && (flags & (kShotShort | kShotLong));
  const ShotPath path = PlanShot(R, T, flags, unit->Course, bearing);
  if (outgoing) PlayAlone(6);
  if (miss) cv.SaveSplash(path.end);
  int32_t m = path.length;
  // An incoming shell starts outside the picture; going straight to its first step inside avoids
  // waiting through steps that cannot be seen.
  if (!outgoing && m > 0) m = FirstStepInside(path, R);
  bool flying = path.length > 0, shellShown = false, done = outgoing && path.length == 0;
  POINT at{0, 0};
  const int frames = outgoing ? 0 : miss ? 5 : 8;
  int frame = 0;
  MapExplosion maps;
  if (!outgoing && !miss) OpenMapExplosion(unit, &maps);
  for (int phase = 0; !done; phase = (phase + 1) % 8) {
    const uint32_t start = TickCount();
    // The shell was drawn after the fires and its saved background contains them, so it must come
    // off before the fires change.
    if (shellShown) cv.RestoreUnderShell(at);
    FirePhase(cv, fires, k, phase);
    if (flying) {
      if (shellShown) m = std::max<int32_t>(m - 5, 0);
      at = ShotPoint(path, m);
      shellShown = false;
      if (outgoing && (Outside(at, R, 8) || m == 0)) {
        done = true;
      } else if (m == 0 && !outgoing) {
        flying = false;  // arrived: the explosion starts in this phase
      } else {
        cv.SaveUnderShell(at);
        cv.DrawShell(at);
        shellShown = true;
      }
    }
    if (!flying && !done) {
      // This test comes after FirePhase has restored box k, which wipes the last explosion frame.
      // A splash is wiped after the loop instead.
      if (frame >= frames) break;
      if (miss) {
        cv.RestoreSplash(path.end);
        Sprite(cv.dc, cv.sheet, hbmSplash, path.end.x - kBoxW / 2, path.end.y - kBoxH / 2, kSplashW, kSplashH,
               frame);
      } else {
        if (frame == 0) PlayAlone(HitSound(flags));
        Sprite(cv.dc, cv.sheet, hbmMapExp, cv.box[k].x + (kBoxW - kExpW) / 2, cv.box[k].y + (kBoxH - kExpH) / 2,
               kExpW, kExpH, frame);
        // Frames 0, 2, 4 and 6 invert, an even number of times, so the picture ends in its own
        // colours.
        if ((flags & kShotNuclear) && frame % 2 == 0) cv.Invert(R);
        DrawMapExplosionFrame(&maps, frame < 5 ? frame : -1);
      }
      ++frame;
    }
    if (!done) WaitTicksSince(start, flying ? 1 : 6);
  }
  if (miss) cv.RestoreSplash(path.end);
  // Also runs for misses and outgoing shots, where OpenMapExplosion was not called and maps is
  // still as constructed.
  CloseMapExplosion(&maps);
}

}  // namespace

int32_t TurnSlivers(int32_t degrees) {
  // The second remainder brings negative angles into 0..359, so -90 becomes 270. The product is
  // formed before the division so that no precision is lost early.
  const int64_t d = ((int64_t(degrees) % 360) + 360) % 360;
  return int32_t(d * kSliver360 / 360);
}

int16_t HitBox(int16_t position) { return int16_t(((position % 8) + 8) % 8); }

int16_t HitSound(int16_t flags) {
  if (flags & kShotNuclear) return 4;
  if (flags & kShotTorpedo) return 5;
  return 1;
}

ShotPath PlanShot(const RECT& R, POINT T, int16_t flags, int16_t course, int16_t bearing) {
  // Turns a compass bearing into an angle counted anticlockwise from the right: bearing 0 gives
  // 90, straight up, and bearing 90 gives 0. The y terms take the opposite sign to x because
  // screen y grows downwards.
  const int32_t a = TurnSlivers((450 - bearing) % 360);
  const int32_t ca = icos(a), sa = isin(a);
  ShotPath p;
  if (flags & kShotOutgoing) {
    p.start = T;
    p.end = POINT{T.x + Scaled(R.right + 19, ca), T.y - Scaled(R.bottom + 19, sa)};
  } else {
    POINT s{T.x - Scaled(R.right + 1, ca), T.y + Scaled(R.bottom + 1, sa)};
    if (s.x < 0) s.x = -20;
    else if (s.x > R.right) s.x = R.right + 20;
    if (s.y < 0) s.y = -16;
    else if (s.y > R.bottom) s.y = R.bottom + 16;
    p.start = s;
    p.end = T;
    // Course 350 gives 170 / 8 = 21 and bearing 10 gives 1, so d is 20 and a long miss uses shift
    // 1. In a picture 200 wide its reach along x is then scaled from 100 + 200 = 300, against 400
    // when d is below 19.
    const int32_t d = std::abs(HalfCircleSteps(course) - HalfCircleSteps(bearing));
    bool miss = true;
    if (flags & kShotLong) {
      const int e = d >= 19 ? 1 : 0;
      p.end = POINT{T.x + Scaled((R.right >> e) + R.right, ca), T.y - Scaled((R.bottom >> e) + R.bottom, sa)};
    } else if (flags & kShotShort) {
      const int e = d >= 19 ? 3 : 6;
      p.end = POINT{T.x - Scaled((R.right >> e) + (R.right >> 1), ca),
                    T.y + Scaled((R.bottom >> e) + (R.bottom >> 1), sa)};
    } else {
      miss = false;
    }
    if (miss) {
      if (p.end.x < 0) p.end.x = 20;
      else if (p.end.x > R.right) p.end.x = R.right - 20;
      if (p.end.y < 0) p.end.y = 16;
      else if (p.end.y > R.bottom) p.end.y = R.bottom - 16;
    }
  }
  p.length = std::max(std::abs(p.start.x - p.end.x), std::abs(p.start.y - p.end.y));
  return p;
}

POINT ShotPoint(const ShotPath& p, int32_t m) {
  // Length 0 would divide by zero below. Otherwise m = length gives the start and m = 0 the end.
  if (p.length <= 0) return p.end;
  return POINT{p.end.x + int32_t(int64_t(m) * (p.start.x - p.end.x) / p.length),
               p.end.y + int32_t(int64_t(m) * (p.start.y - p.end.y) / p.length)};
}

int32_t FirstStepInside(const ShotPath& path, const RECT& R) {
  int32_t m = path.length;
  for (int i = 0; i < 399 && m > 0; ++i) {
    POINT p = ShotPoint(path, m);
    if (PtInRect(&R, p)) break;
    m -= std::max<int32_t>(m / 128, 1);
  }
  return m;
}

void ShipHit(HDC dc, const RECT& R, Unit* unit, const int16_t hx[8], const int16_t hy[8], const int16_t* hits,
             const int16_t* flags, int16_t count, int16_t bearing) {
  if (!dc || !unit) return;
  uint8_t fires = 0;
  for (int i = 0; i < 8; ++i)
    if ((unit->Fires >> (2 * i)) & 3) fires |= uint8_t(1 << i);
  if (count > 0 && (!hits || !flags)) count = 0;
  if (count == 0 && !fires) return;
  Canvas cv(dc, hx, hy);
  if (count <= 0) {
    FirePhase(cv, fires, -1, 0);
    return;
  }
  // One shell picture serves the whole series, so the first shot's torpedo flag decides the shape
  // for the others too.
  cv.MakeShell(bearing, (flags[0] & kShotTorpedo) != 0);
  const int n = std::min<int>(count, 5);
  for (int j = 0; j < n; ++j) AnimateShot(cv, R, unit, fires, hits[j], flags[j], bearing);
}
