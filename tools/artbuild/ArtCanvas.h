// An 8-bit indexed drawing surface and the few drawing primitives the art builder uses.
// Rows are kept top-down in memory; the file writers turn them bottom-up.
#pragma once

#include <cstdint>
#include <vector>

struct ArtPoint {
  double x = 0;
  double y = 0;
};

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height, row-major, top row first
};

Canvas MakeCanvas(int width, int height, std::uint8_t fill);
std::uint8_t GetPixel(const Canvas& c, int x, int y);  // 0 outside
void PutPixel(Canvas& c, int x, int y, std::uint8_t index);  // ignored outside

void FillRect(Canvas& c, int x, int y, int w, int h, std::uint8_t index);
void FrameRect(Canvas& c, int x, int y, int w, int h, std::uint8_t index);
// A line of the given pen width (a square pen), end points included.
void DrawLine(Canvas& c, ArtPoint a, ArtPoint b, std::uint8_t index, double pen);
// Even-odd fill of a polygon; a pixel is inside when its centre is.
void FillPolygon(Canvas& c, const std::vector<ArtPoint>& pts, std::uint8_t index);
void FillEllipse(Canvas& c, double cx, double cy, double rx, double ry, std::uint8_t index);
void FrameEllipse(Canvas& c, double cx, double cy, double rx, double ry, std::uint8_t index,
                  double pen);
// Copies src into dst at (x, y), skipping source pixels of the transparent index.
void Blit(Canvas& dst, const Canvas& src, int x, int y, int transparent);

// The 4 x 4 ordered dither threshold of pixel (x, y), in 0..15.
int DitherThreshold(int x, int y);
// Deterministic smooth noise in 0..1 at (x, y) with the given cell size and octaves.
double FractalNoise(double x, double y, double cell, int octaves, std::uint32_t seed);
