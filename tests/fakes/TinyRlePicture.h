// A picture of any stated size in 46 bytes: a 40-byte information header (8 bits, RLE8, one
// colour), its one colour and a 2-byte stream that only ends the picture. This is how a
// damaged or hostile file states a huge picture in a few bytes.
#pragma once

#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> TinyRle8Picture(std::int32_t width, std::int32_t height) {
  std::vector<std::uint8_t> b(46, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(width));
  put32(8, static_cast<std::uint32_t>(height));
  b[12] = 1;  // planes
  b[14] = 8;  // bits
  put32(16, 1);   // RLE8
  put32(20, 2);   // image size: the stream
  put32(32, 1);   // one colour
  b[40] = 0x40;   // the colour (blue, green, red, 0)
  b[41] = 0x80;
  b[42] = 0xC0;
  b[44] = 0;      // end of picture
  b[45] = 1;
  return b;
}
