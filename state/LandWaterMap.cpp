#include "state/LandWaterMap.h"

#include "state/Primitives.h"

uint8_t* MDTab = nullptr;
uint8_t* DecompData = nullptr;
uint8_t* MapBuffer = nullptr;

namespace {
constexpr uint32_t kDefaultRows = 8;
constexpr uint32_t kRowIndex = 528;
constexpr uint32_t kRecordSize = 9;
const uint8_t kWaterRows[8] = {};

uint16_t RowOffset(const uint8_t* buffer, int y) {
  const uint8_t* p = buffer + kRowIndex + 3 * y;
  return uint16_t(p[1] | p[2] << 8);
}

// Bytes of MapBuffer that may be read: its block size, else only the header (a buffer not from
// the memory layer, as in tools, is taken to hold what its row index says).
uint32_t MapBufferLimit() {
  uint32_t size = GetPtrSize(MapBuffer);
  return size ? size : UINT32_MAX;
}
}  // namespace

bool CheckMapBuffer(const uint8_t* buffer, uint32_t size) {
  if (!buffer || size < kMapBufferHeader) return false;
  for (int y = 0; y < kMapCells; y++) {
    uint32_t count = buffer[kRowIndex + 3 * y];
    if (count == 0) continue;
    uint32_t offset = RowOffset(buffer, y);
    if (offset < kMapBufferHeader || offset + count * kRecordSize > size) return false;
  }
  return true;
}

int16_t MapCellCode(int32_t x, int32_t y) {
  if (!MDTab || x < 0 || y < 0 || x >= kMapCells || y >= kMapCells) return 0;
  return int16_t((MDTab[y * 64 + x / 4] >> (2 * (x & 3))) & 3);
}

int16_t MapPixelValue(int16_t x, int16_t y) {
  switch (MapCellCode(x, y)) {
    case 1: return 2;
    case 2: return 1;
    default: return 0;
  }
}

const uint8_t* LandExceptionRecord(int16_t x, int16_t y) {
  if (!MapBuffer) return kWaterRows;
  if (y >= 0 && y < kMapCells) {
    uint32_t count = MapBuffer[kRowIndex + 3 * y];
    uint32_t offset = RowOffset(MapBuffer, y);
    uint32_t limit = MapBufferLimit();
    if (count && offset >= kMapBufferHeader && offset + count * kRecordSize <= limit) {
      const uint8_t* rec = MapBuffer + offset;
      for (uint32_t i = 0; i < count; i++, rec += kRecordSize)
        if (rec[0] == uint8_t(x) && x >= 0 && x < kMapCells) return rec + 1;
    }
  }
  return MapBuffer + kDefaultRows;
}

int16_t ReadMapPoly(int16_t x, int16_t y) {
  int16_t cx = int16_t(x >> 3), cy = int16_t(y >> 3);
  int16_t v = MapPixelValue(cx, cy);
  if (v == 0 || v == 1) return v;
  const uint8_t* rows = LandExceptionRecord(cx, cy);
  return (rows[y & 7] & (0x80 >> (x & 7))) ? 1 : 0;
}

int16_t CheckLocationDepth(int32_t x, int32_t y) {
  int32_t cx = x >> 9, cy = y >> 9;

  // Is there anything but water in the 5 x 5 cells around, and where?
  bool nearLand = false, cornerLand = false;
  for (int j = -2; j <= 2; j++) {
    for (int i = -2; i <= 2; i++) {
      int32_t gx = cx + i < 1 ? 0 : cx + i;
      int32_t gy = cy + j < 1 ? 0 : cy + j;
      if (gx > 0x7FFF || gy > 0x7FFF || MapPixelValue(int16_t(gx), int16_t(gy)) == 0) continue;
      if ((i == -2 || i == 2) && (j == -2 || j == 2))
        cornerLand = true;
      else
        nearLand = true;
    }
  }
  if (!nearLand) return cornerLand ? 1 : 0;

  // The 24 x 24 map pixels of the 3 x 3 cells around, one row a word (bit 23 the leftmost).
  uint32_t window[24] = {};
  for (int j = 0; j < 3; j++) {
    for (int i = 0; i < 3; i++) {
      int32_t gx = cx - 1 + i, gy = cy - 1 + j;
      if (gx < 0 || gy < 0 || gx >= kMapCells || gy >= kMapCells) continue;
      int16_t v = MapPixelValue(int16_t(gx), int16_t(gy));
      if (v == 0) continue;
      const uint8_t* rows = v == 1 ? nullptr : LandExceptionRecord(int16_t(gx), int16_t(gy));
      for (int r = 0; r < 8; r++) {
        uint32_t bits = rows ? rows[r] : 0xFF;
        window[j * 8 + r] |= bits << (8 * (2 - i));
      }
    }
  }
  // Move it so that the point's pixel sits at column 8, row 8: water comes in at the right,
  // the last row repeats at the bottom.
  int px = (x >> 6) & 7, py = (y >> 6) & 7;
  uint32_t moved[24];
  for (int r = 0; r < 24; r++) {
    int src = r + py > 23 ? 23 : r + py;
    moved[r] = (window[src] << px) & 0xFFFFFF;
  }
  // Land within d pixels of P (column 8 is bit 15), square rings.
  auto landWithin = [&moved](int d) {
    uint32_t mask = 0;
    for (int c = 8 - d; c <= 8 + d; c++) mask |= 1u << (23 - c);
    for (int r = 8 - d; r <= 8 + d; r++)
      if (moved[r] & mask) return true;
    return false;
  };
  if (landWithin(1)) return 11;
  if (landWithin(2)) return 6;
  if (landWithin(3)) return 5;
  if (landWithin(4)) return 4;
  return 3;
}
