/*
 * Builds whole file images in memory from canvases, sample lists and MIDI events; only
 * WriteFileBytes touches the disk. PutU16 and PutU32 append little-endian numbers, while the MIDI
 * writer needs big-endian ones and has its own helpers. A bitmap takes two steps: PackedDib8 or
 * PackedDib1 makes the header, colour table and rows, and BmpFile then puts the file header in
 * front of that result. IconFile reuses the same information header and row padding for its
 * images.
 */
#include "tools/artbuild/ArtFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void PutU16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void PutU32(Bytes& b, std::uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}

namespace {
void PutBytes(Bytes& b, const char* s) {
  while (*s) b.push_back(static_cast<std::uint8_t>(*s++));
}

// Bytes in one stored row, rounded up to a multiple of four as bitmap rows require: 33 pixels of 1
// bit give (33 + 31) & ~31 = 64 bits, so 8 bytes.
std::uint32_t Stride(int width, int bits) {
  return ((static_cast<std::uint32_t>(width) * bits + 31) & ~31u) / 8;
}

void PutInfoHeader(Bytes& b, int width, int height, int bits, std::uint32_t imageSize,
                   std::uint32_t colours) {
  PutU32(b, 40);
  PutU32(b, static_cast<std::uint32_t>(width));
  PutU32(b, static_cast<std::uint32_t>(height));
  PutU16(b, 1);
  PutU16(b, static_cast<std::uint32_t>(bits));
  PutU32(b, 0);  // uncompressed
  PutU32(b, imageSize);
  PutU32(b, 2835);  // 72 dots an inch
  PutU32(b, 2835);
  PutU32(b, colours);
  PutU32(b, 0);
}

void PutRgbQuad(Bytes& b, Rgb c) {
  b.push_back(c.b);
  b.push_back(c.g);
  b.push_back(c.r);
  b.push_back(0);
}
}  // namespace

Bytes PackedDib8(const Canvas& c, const Palette& pal) {
  std::uint32_t stride = Stride(c.width, 8);
  Bytes b;
  b.reserve(40 + 1024 + static_cast<size_t>(stride) * c.height);
  PutInfoHeader(b, c.width, c.height, 8, stride * static_cast<std::uint32_t>(c.height), 256);
  for (const Rgb& e : pal.entries) PutRgbQuad(b, e);
  // A positive height in the header announces bottom-up rows, so the canvas's last row is written
  // first.
  for (int y = c.height - 1; y >= 0; --y) {
    const std::uint8_t* row = c.pixels.data() + static_cast<size_t>(y) * c.width;
    b.insert(b.end(), row, row + c.width);
    b.insert(b.end(), stride - static_cast<std::uint32_t>(c.width), 0);
  }
  return b;
}

Bytes PackedDib1(const Canvas& c) {
  std::uint32_t stride = Stride(c.width, 1);
  Bytes b;
  PutInfoHeader(b, c.width, c.height, 1, stride * static_cast<std::uint32_t>(c.height), 2);
  // The table order gives the bits their meaning: a clear bit is black, a set bit white.
  PutRgbQuad(b, {0, 0, 0});
  PutRgbQuad(b, {255, 255, 255});
  for (int y = c.height - 1; y >= 0; --y) {
    Bytes row(stride, 0);
    // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
    for (int x = 0; x < c.width; ++x)
      if (GetPixel(c, x, y) != 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// The input must begin with a full information header, because its size and colour count are read
// straight from bytes 0..3 and 32..35.
Bytes BmpFile(const Bytes& dib) {
  // The pixels follow the header and the colour table the header announces.
  std::uint32_t headerSize = dib[0] | dib[1] << 8 | dib[2] << 16 | static_cast<std::uint32_t>(dib[3]) << 24;
  std::uint32_t colours = dib[32] | dib[33] << 8 | dib[34] << 16 | static_cast<std::uint32_t>(dib[35]) << 24;
  Bytes b;
  PutBytes(b, "BM");
  PutU32(b, static_cast<std::uint32_t>(14 + dib.size()));
  PutU32(b, 0);
  // Offset of the pixels from the start of the file: 14 + 40 + 256 * 4 = 1078 for an 8-bit
  // picture, 14 + 40 + 8 = 62 for a 1-bit one.
  PutU32(b, 14 + headerSize + colours * 4);
  b.insert(b.end(), dib.begin(), dib.end());
  return b;
}

Bytes WaveFile(const std::vector<double>& samples, int rate) {
  auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
  Bytes b;
  PutBytes(b, "RIFF");
  // The RIFF size leaves out its own first 8 bytes, hence 36 and not the full 44 bytes of headers.
  PutU32(b, 36 + dataSize);
  PutBytes(b, "WAVEfmt ");
  PutU32(b, 16);
  PutU16(b, 1);  // PCM
  PutU16(b, 1);  // mono
  PutU32(b, static_cast<std::uint32_t>(rate));
  PutU32(b, static_cast<std::uint32_t>(rate) * 2);
  PutU16(b, 2);
  PutU16(b, 16);
  PutBytes(b, "data");
  PutU32(b, dataSize);
  for (double s : samples) {
    // Clamping first keeps the value within -32767..32767, so the 16-bit mask cannot wrap it: -1.0
    // becomes -32767, stored as 0x8001.
    long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
    PutU16(b, static_cast<std::uint32_t>(v) & 0xFFFF);
  }
  return b;
}

namespace {
// Writes seven bits a byte, highest group first, with the top bit set on all but the last byte.
// The groups are collected lowest first and then emitted in reverse: 200 becomes 0x81 0x48. Five
// bytes are enough for 32 bits.
void PutVarLen(Bytes& b, std::uint32_t v) {
  std::uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while ((v >>= 7) != 0) buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  while (n > 0) b.push_back(buf[--n]);
}

void PutU32BE(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>((v >> s) & 0xFF));
}
}  // namespace

Bytes MidiFile(std::vector<std::vector<MidiEvent>> tracks, int division) {
  Bytes b;
  PutBytes(b, "MThd");
  PutU32BE(b, 6);
  b.push_back(0);
  b.push_back(1);  // format 1
  b.push_back(static_cast<std::uint8_t>(tracks.size() >> 8));
  b.push_back(static_cast<std::uint8_t>(tracks.size() & 0xFF));
  // The top bit stays clear because a set bit would mean time-code division instead of ticks per
  // quarter note.
  b.push_back(static_cast<std::uint8_t>((division >> 8) & 0x7F));
  b.push_back(static_cast<std::uint8_t>(division & 0xFF));
  for (auto& track : tracks) {
    // The deltas below are unsigned, so ticks must not go backwards; the stable sort keeps events
    // of one tick in the order given.
    std::stable_sort(track.begin(), track.end(),
                     [](const MidiEvent& a, const MidiEvent& c) { return a.tick < c.tick; });
    Bytes body;
    std::uint32_t last = 0;
    for (const MidiEvent& e : track) {
      PutVarLen(body, e.tick - last);
      last = e.tick;
      body.insert(body.end(), e.data.begin(), e.data.end());
    }
    PutVarLen(body, 0);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    PutBytes(b, "MTrk");
    PutU32BE(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
  }
  return b;
}

Bytes IconFile(const std::vector<Canvas>& images, const Palette& pal) {
  Bytes dir, data;
  PutU16(dir, 0);
  PutU16(dir, 1);  // icon
  PutU16(dir, static_cast<std::uint32_t>(images.size()));
  // The first image starts after the 6-byte header and one 16-byte entry per image, so at 38 for
  // two images.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const Canvas& c : images) {
    Bytes img;
    std::uint32_t maskStride = Stride(c.width, 1);
    std::uint32_t xorSize = static_cast<std::uint32_t>(c.width * c.height * 4);
    // The height is doubled because it counts the colour rows and the mask rows stored after them.
    PutInfoHeader(img, c.width, c.height * 2, 32, xorSize + maskStride * c.height, 0);
    for (int y = c.height - 1; y >= 0; --y)
      for (int x = 0; x < c.width; ++x) {
        std::uint8_t v = GetPixel(c, x, y);
        Rgb e = pal.entries[v];
        img.insert(img.end(), {e.b, e.g, e.r, static_cast<std::uint8_t>(v ? 255 : 0)});
      }
    for (int y = c.height - 1; y >= 0; --y) {
      Bytes row(maskStride, 0);
      for (int x = 0; x < c.width; ++x)
        if (GetPixel(c, x, y) == 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      img.insert(img.end(), row.begin(), row.end());
    }
    // The size field is one byte in which 0 means 256, and that is what the mask makes of 256.
    dir.push_back(static_cast<std::uint8_t>(c.width & 0xFF));
    dir.push_back(static_cast<std::uint8_t>(c.height & 0xFF));
    dir.push_back(0);
    dir.push_back(0);
    PutU16(dir, 1);
    PutU16(dir, 32);
    PutU32(dir, static_cast<std::uint32_t>(img.size()));
    PutU32(dir, offset);
    offset += static_cast<std::uint32_t>(img.size());
    data.insert(data.end(), img.begin(), img.end());
  }
  dir.insert(dir.end(), data.begin(), data.end());
  return dir;
}

bool WriteFileBytes(const std::string& path, const Bytes& data, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = "cannot create " + path;
    return false;
  }
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Closing flushes buffered data and can fail by itself. It stands left of && so that the file is
  // closed even after a short write.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) *error = "cannot write " + path;
  return ok;
}
