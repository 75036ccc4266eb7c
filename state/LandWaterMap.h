// The theatre's land and water map (resource 4 of the battleset data file) and the queries
// the simulation and the displays ask of it.
//
// 256 x 256 cells of 8 x 8 map pixels; a map pixel is 64 map units; y grows southwards.
// MDTab holds 2 bits a cell (64 bytes a row, lowest bit pair leftmost): 0 water, 1 coast,
// 2 land, 3 water that is drawn from its coast record. MapBuffer holds the default rows of a
// coast cell without a record (at 8), the land-count table (at 272), the row index (at 528,
// three bytes a cell row: u8 count, u16 offset of the first record) and the 9-byte coast
// records (u8 column, 8 row bytes, bit 7 leftmost, set = land) from 1296 on.
#pragma once

#include <cstdint>

inline constexpr uint32_t kMDTabSize = 16384;
inline constexpr uint32_t kDecompDataSize = 2048;
inline constexpr uint32_t kMapBufferHeader = 1296;
inline constexpr int kMapCells = 256;

// Buffers allocated when a battleset is chosen (its coast count known) and filled when a
// scenario or saved game is loaded. Null until then: every query then answers water.
extern uint8_t* MDTab;        // kMDTabSize bytes
extern uint8_t* DecompData;   // kDecompDataSize bytes, the renderer's working rows
extern uint8_t* MapBuffer;    // coast x 9 + kMapBufferHeader bytes

// Whether a MapBuffer of size bytes is sound: every row's records lie between the header and
// the end of the buffer. The loader refuses a battleset whose map fails this.
bool CheckMapBuffer(const uint8_t* buffer, uint32_t size);

// Stored code (0..3) of a cell; cells outside 0..255 are water (0).
int16_t MapCellCode(int32_t x, int32_t y);
// 0 water (codes 0 and 3), 1 land (code 2), 2 coast (code 1).
int16_t MapPixelValue(int16_t x, int16_t y);
// The 8 row bytes of the first record of cell row y with column x, else the default rows. A row
// whose index points outside MapBuffer has no records.
const uint8_t* LandExceptionRecord(int16_t x, int16_t y);
// 1 when map pixel (x, y) is land, else 0.
int16_t ReadMapPoly(int16_t x, int16_t y);
// Depth band at a point in map units, an index into alt_band_str: 0 deep water, 1 land only in
// the far corners of the 5 x 5 cells around, 3, 4, 5, 6 ever closer to land, 11 on land.
int16_t CheckLocationDepth(int32_t x, int32_t y);
