#include "shell/LandRender.h"

#include <array>
#include <cstring>

#include "state/LandWaterMap.h"

namespace {
// Renderer state, valid during one BuildMap.
uint8_t* bmRowPtr;
int32_t cRow;        // first MDTab cell row of the next band
int16_t x0, y0;
int16_t row;         // current cell row
int16_t RowAdj, DecompRows, DecompCols;
uint8_t* dBytePtr;   // first decompressed cell: DecompData + (x0 mod 4)
void (*Construct)();

uint8_t LocalDecomp[kDecompDataSize];

uint8_t* Decomp() { return DecompData ? DecompData : LocalDecomp; }

// The number of set bits of each byte, by table: a bit count is a library call on the base
// instruction set, and the renderer counts bits for every coast cell.
constexpr std::array<uint8_t, 256> kBitsSet = [] {
  std::array<uint8_t, 256> t{};
  for (int v = 0; v < 256; v++)
    for (int b = 0; b < 8; b++) t[size_t(v)] = uint8_t(t[size_t(v)] + ((v >> b) & 1));
  return t;
}();

// Land-count table entry of a row byte: set bits of the left half in the high nibble and of
// the right half in the low one.
uint8_t LandCount(uint8_t v) {
  if (MapBuffer) return MapBuffer[272 + v];
  return uint8_t(kBitsSet[v >> 4] << 4 | kBitsSet[v & 15]);
}

// Unpacks the band's cell rows, from the byte that holds cell x0, into DecompData rows:
// stored 0 water -> 0, 2 land -> 1, coast codes 1 and 3 -> 2 and 3. Cells beyond the map
// are water.
void DecompMapData() {
  static const uint8_t kSwap[4] = {0, 2, 1, 3};
  uint8_t* out = Decomp();
  int32_t firstCell = x0 - (x0 & 3);
  for (int r = 0; r < DecompRows; r++) {
    uint8_t* d = out + r * 256;
    int32_t cy = cRow + r;
    for (int c = 0; c < DecompCols * 8 && c < 256; c++) {
      int32_t cx = firstCell + c;
      d[c] = kSwap[MapCellCode(cx, cy)];
    }
  }
  cRow += DecompRows;
}

void SetBit(uint8_t* rowPtr, int32_t bit, bool water) {
  if (water)
    rowPtr[bit >> 3] |= uint8_t(0x80 >> (bit & 7));
  else
    rowPtr[bit >> 3] &= uint8_t(~(0x80 >> (bit & 7)));
}

// Magnifying renderers: k screen pixels a map pixel, 1024 / (8k) cells a band.
void MagnifyBand(int k) {
  int cells = 1024 / (8 * k);
  int block = 8 * k;
  for (int c = 0; c < cells; c++) {
    uint8_t code = dBytePtr[c];
    int16_t col = int16_t(x0 + c);
    if (code == 0 || code == 1) {
      uint8_t fill = code == 0 ? 0xFF : 0x00;
      if (block >= 8) {
        for (int r = 0; r < block; r++)
          std::memset(bmRowPtr + r * kGroupMapRowBytes + c * block / 8, fill, size_t(block / 8));
      } else {
        for (int r = 0; r < block; r++)
          for (int b = 0; b < block; b++) SetBit(bmRowPtr + r * kGroupMapRowBytes, c * block + b, code == 0);
      }
      continue;
    }
    const uint8_t* rows = LandExceptionRecord(col, row);
    for (int mr = 0; mr < 8; mr++) {
      for (int mc = 0; mc < 8; mc++) {
        bool water = !(rows[mr] & (0x80 >> mc));
        for (int sr = 0; sr < k; sr++) {
          uint8_t* out = bmRowPtr + (mr * k + sr) * kGroupMapRowBytes;
          int32_t bit = c * block + mc * k;
          if (k >= 8)
            std::memset(out + bit / 8, water ? 0xFF : 0x00, size_t(k / 8));
          else
            for (int b = 0; b < k; b++) SetBit(out, bit + b, water);
        }
      }
    }
  }
  row++;
  bmRowPtr += RowAdj * kGroupMapRowBytes;
}
void MapScale0() { MagnifyBand(32); }
void MapScale1() { MagnifyBand(16); }
void MapScale2() { MagnifyBand(8); }
void MapScale3() { MagnifyBand(4); }
void MapScale4() { MagnifyBand(2); }
void MapScale5() { MagnifyBand(1); }

// Land bits of the 2 x 2 block of map pixels at (column 2c, row 2r) of a cell.
int count2x2bits(const uint8_t* rows, int r, int c) {
  uint8_t m = uint8_t(0xC0 >> (2 * c));
  return kBitsSet[rows[2 * r] & m] + kBitsSet[rows[2 * r + 1] & m];
}

// A coast cell at 2:1: its 4 x 4 output pixels into the nibble at shift of the four rows.
void Exception6(uint32_t* acc, int16_t col, int shift) {
  const uint8_t* rows = LandExceptionRecord(col, row);
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      if (count2x2bits(rows, r, c) >= 2) acc[r] &= ~(1u << (shift + 3 - c));
}

void MapScale6() {
  for (int cr = 0; cr < 2; cr++) {
    const uint8_t* src = dBytePtr + cr * 256;
    for (int pair = 0; pair < 128; pair++) {
      uint32_t acc[4] = {0xFF, 0xFF, 0xFF, 0xFF};
      for (int half = 0; half < 2; half++) {
        int cell = pair * 2 + half;
        int shift = half == 0 ? 4 : 0;
        uint8_t code = cell + (dBytePtr - Decomp()) < 256 ? src[cell] : 0;
        if (code == 1)
          for (auto& a : acc) a &= ~(0xFu << shift);
        else if (code >= 2)
          Exception6(acc, int16_t(x0 + cell), shift);
      }
      for (int r = 0; r < 4; r++) bmRowPtr[r * kGroupMapRowBytes + pair] = uint8_t(acc[r]);
    }
    row++;
    bmRowPtr += 4 * kGroupMapRowBytes;
  }
}

// Land pixels of the four 4 x 4 quadrants of a cell through the land-count table: upper left,
// upper right, lower left, lower right.
void count16pixels(const uint8_t* rows, int out[4]) {
  out[0] = out[1] = out[2] = out[3] = 0;
  for (int r = 0; r < 8; r++) {
    uint8_t n = LandCount(rows[r]);
    out[(r >= 4 ? 2 : 0)] += n >> 4;
    out[(r >= 4 ? 2 : 0) + 1] += n & 15;
  }
}

// A coast cell at 4:1: its 2 x 2 output pixels at bit position shift (the higher of the two
// bits is the left one) of the two rows.
void Exception7(uint8_t* top, uint8_t* bottom, int16_t col, int shift) {
  int q[4];
  count16pixels(LandExceptionRecord(col, row), q);
  if (q[0] >= 8) *top &= uint8_t(~(2u << shift));
  if (q[1] >= 8) *top &= uint8_t(~(1u << shift));
  if (q[2] >= 8) *bottom &= uint8_t(~(2u << shift));
  if (q[3] >= 8) *bottom &= uint8_t(~(1u << shift));
}

void MapScale7() {
  for (int cr = 0; cr < 4; cr++) {
    const uint8_t* src = dBytePtr + cr * 256;
    for (int group = 0; group < 64; group++) {
      uint8_t top = 0xFF, bottom = 0xFF;
      for (int i = 0; i < 4; i++) {
        int cell = group * 4 + i;
        int shift = 6 - 2 * i;
        uint8_t code = cell + (dBytePtr - Decomp()) < 256 ? src[cell] : 0;
        if (code == 1) {
          top &= uint8_t(~(3u << shift));
          bottom &= uint8_t(~(3u << shift));
        } else if (code >= 2) {
          Exception7(&top, &bottom, int16_t(x0 + cell), shift);
        }
      }
      bmRowPtr[group] = top;
      bmRowPtr[kGroupMapRowBytes + group] = bottom;
    }
    row++;
    bmRowPtr += 2 * kGroupMapRowBytes;
  }
}

struct ZoomParams {
  int16_t rowAdj, decompRows, decompCols;
  void (*construct)();
};
const ZoomParams InitZoomTable[8] = {
    {256, 1, 9, MapScale0},  {128, 1, 9, MapScale1}, {64, 1, 9, MapScale2},
    {32, 1, 9, MapScale3},   {16, 1, 9, MapScale4},  {8, 1, 18, MapScale5},
    {8, 2, 32, MapScale6},   {8, 4, 32, MapScale7},
};
}  // namespace

int16_t ZoomBandRows(int16_t zoom) {
  return zoom >= 0 && zoom <= 7 ? InitZoomTable[zoom].rowAdj : 0;
}

void BuildMap(int16_t left, int16_t top, int16_t, int16_t rows, uint8_t* bits, int16_t zoom) {
  if (zoom < 0 || zoom > 7 || !bits) return;
  x0 = int16_t(left / 8);
  y0 = int16_t(top / 8);
  cRow = y0;
  row = y0;
  bmRowPtr = bits;
  dBytePtr = Decomp() + (x0 & 3);
  const ZoomParams& z = InitZoomTable[zoom];
  RowAdj = z.rowAdj;
  DecompRows = z.decompRows;
  DecompCols = z.decompCols;
  Construct = z.construct;
  for (int32_t remaining = int32_t(rows) + 7; remaining > 0; remaining -= RowAdj) {
    DecompMapData();
    Construct();
  }
}
