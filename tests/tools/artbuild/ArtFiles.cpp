/*
 * Turns raw file bytes into pictures, sound samples and a music summary, checking the structure on
 * the way. ReadWholeFile supplies the bytes, the small readers take numbers out of them, and each
 * parser returns true or gives a reason in why. ParseBmpFile checks the file header and leaves the
 * rest to ParsePackedPicture. After a failure the result may be partly filled, so callers should
 * use it only on success.
 */
#include "tests/tools/artbuild/ArtFiles.h"

#include <cstdio>

// If the file cannot be opened, out keeps its old contents; otherwise they are replaced.
bool ReadWholeFile(const std::string& path, FileBytes* out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  std::uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  std::fclose(f);
  return true;
}

// A read past the end gives 0 instead of failing, so a caller that must tell a real 0 from missing
// data has to check the size itself.
std::uint32_t Le16(const FileBytes& b, size_t at) {
  return at + 2 <= b.size() ? b[at] | b[at + 1] << 8 : 0;
}
std::uint32_t Le32(const FileBytes& b, size_t at) {
  return at + 4 <= b.size() ? Le16(b, at) | Le16(b, at + 2) << 16 : 0;
}
// The top byte is widened to unsigned before its shift, because 128 or more shifted by 24 would
// run into the sign bit of an int.
std::uint32_t Be32(const FileBytes& b, size_t at) {
  return at + 4 <= b.size()
             ? static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]
             : 0;
}

bool ParsePackedPicture(const FileBytes& d, Picture* p, std::string* why) {
  if (d.size() < 40) return *why = "shorter than its header", false;
  p->headerSize = Le32(d, 0);
  p->width = static_cast<std::int32_t>(Le32(d, 4));
  p->height = static_cast<std::int32_t>(Le32(d, 8));
  p->bits = static_cast<int>(Le16(d, 14));
  p->compression = Le32(d, 16);
  p->colourCount = Le32(d, 32);
  if (p->headerSize != 40) return *why = "header size is not 40", false;
  if (Le16(d, 12) != 1) return *why = "planes is not 1", false;
  if (p->width <= 0 || p->height <= 0) return *why = "not a bottom-up picture", false;
  if (p->compression != 0) return *why = "compressed", false;
  if (p->bits != 8 && p->bits != 1) return *why = "not 8 or 1 bits a pixel", false;
  // A count of 0 stands for the full table: 256 colours at 8 bits, 2 at 1 bit.
  std::uint32_t colours = p->colourCount ? p->colourCount : 1u << p->bits;
  // Rows are padded to 4 bytes: 5 pixels of 8 bits take 8 bytes, 10 pixels of 1 bit take 4.
  size_t stride = ((static_cast<size_t>(p->width) * p->bits + 31) / 32) * 4;
  size_t pixelsAt = 40 + colours * 4;
  if (d.size() < pixelsAt + stride * p->height) return *why = "pixels cut short", false;
  // Uncompressed pictures may leave the image size at 0.
  if (Le32(d, 20) != 0 && Le32(d, 20) != stride * p->height) return *why = "wrong image size", false;
  p->table.clear();
  // The table stores blue, green, red and an unused byte, so the order is turned round here.
  for (std::uint32_t i = 0; i < colours; ++i)
    p->table.push_back({d[40 + 4 * i + 2], d[40 + 4 * i + 1], d[40 + 4 * i]});
  p->pixels.assign(static_cast<size_t>(p->width) * p->height, 0);
  for (int y = 0; y < p->height; ++y) {
    // The last row is stored first; reading from the far end puts the top row first in pixels.
    size_t row = pixelsAt + stride * (p->height - 1 - y);
    // With 1 bit a pixel the leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
    for (int x = 0; x < p->width; ++x)
      p->pixels[static_cast<size_t>(y) * p->width + x] =
          p->bits == 8 ? d[row + x] : (d[row + x / 8] >> (7 - x % 8)) & 1;
  }
  return true;
}

bool ParseBmpFile(const FileBytes& f, Picture* p, std::string* why) {
  if (f.size() < 14 + 40 || f[0] != 'B' || f[1] != 'M') return *why = "no BM signature", false;
  if (Le32(f, 2) != f.size()) return *why = "file size field wrong", false;
  FileBytes dib(f.begin() + 14, f.end());
  if (!ParsePackedPicture(dib, p, why)) return false;
  std::uint32_t colours = p->colourCount ? p->colourCount : 1u << p->bits;
  if (Le32(f, 10) != 14 + 40 + colours * 4) return *why = "pixel offset wrong", false;
  return true;
}

// Samples are appended, so w should start empty. Unknown chunks are skipped, but the format must
// come before the data.
bool ParseWave(const FileBytes& f, Wave* w, std::string* why) {
  auto tag = [&](size_t at, const char* t) {
    return at + 4 <= f.size() && f[at] == t[0] && f[at + 1] == t[1] && f[at + 2] == t[2] &&
           f[at + 3] == t[3];
  };
  if (!tag(0, "RIFF") || !tag(8, "WAVE")) return *why = "not RIFF WAVE", false;
  // The size field leaves out the 8 bytes of the tag and of itself.
  if (Le32(f, 4) + 8 != f.size()) return *why = "RIFF size wrong", false;
  size_t at = 12;
  bool haveFormat = false;
  while (at + 8 <= f.size()) {
    std::uint32_t len = Le32(f, at + 4);
    if (at + 8 + len > f.size()) return *why = "chunk runs past the end", false;
    if (tag(at, "fmt ")) {
      w->format = static_cast<int>(Le16(f, at + 8));
      w->channels = static_cast<int>(Le16(f, at + 10));
      w->rate = static_cast<int>(Le32(f, at + 12));
      w->bits = static_cast<int>(Le16(f, at + 22));
      if (Le32(f, at + 16) != static_cast<std::uint32_t>(w->rate * w->channels * w->bits / 8) ||
          Le16(f, at + 20) != static_cast<std::uint32_t>(w->channels * w->bits / 8))
        return *why = "byte rate or block align wrong", false;
      haveFormat = true;
    } else if (tag(at, "data")) {
      if (!haveFormat || w->bits != 16) return *why = "data before format or not 16-bit", false;
      for (size_t i = 0; i + 1 < len; i += 2)
        w->samples.push_back(static_cast<std::int16_t>(Le16(f, at + 8 + i)));
      return true;
    }
    // Chunks start at even offsets, and the padding byte is not part of the length.
    at += 8 + len + (len & 1);
  }
  return *why = "no data chunk", false;
}

bool ParseMidi(const FileBytes& f, MidiSummary* m, std::string* why) {
  if (f.size() < 14 || Be32(f, 0) != 0x4D546864 || Be32(f, 4) != 6) return *why = "no MThd", false;
  m->format = f[8] << 8 | f[9];
  m->tracks = f[10] << 8 | f[11];
  m->division = f[12] << 8 | f[13];
  size_t at = 14;
  int seen = 0;
  m->everyTrackEnds = true;
  while (at < f.size()) {
    if (at + 8 > f.size() || Be32(f, at) != 0x4D54726B) return *why = "not an MTrk chunk", false;
    size_t end = at + 8 + Be32(f, at + 4);
    if (end > f.size()) return *why = "track runs past the end", false;
    size_t p = at + 8;
    int status = 0;
    bool ended = false;
    while (p < end && !ended) {
      std::uint32_t delta = 0;
      int n = 0;
      do {
        // A delta time has at most 4 bytes of 7 bits each: 81 00 gives 128.
        if (p >= end || ++n > 4) return *why = "bad delta", false;
        delta = delta << 7 | (f[p] & 0x7F);
      } while (f[p++] & 0x80);
      if (p >= end) return *why = "event cut short", false;
      // A byte below 0x80 is already data, and the event reuses the previous status.
      if (f[p] & 0x80) status = f[p++];
      if (status == 0xFF) {
        if (p + 2 > end) return *why = "meta cut short", false;
        int type = f[p], len = f[p + 1];
        if (type == 0x2F) ended = true;
        p += 2 + len;
      } else if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) {
        p += 1;
      } else if (status >= 0x80 && status < 0xF0) {
        // A note-on with velocity 0 means note-off, so it is not counted.
        if ((status & 0xF0) == 0x90 && p + 1 < end && f[p + 1] > 0) ++m->noteOns;
        p += 2;
      } else {
        return *why = "unexpected status", false;
      }
    }
    // The end event must close its chunk exactly. A track that breaks this only clears the flag;
    // parsing goes on.
    if (!ended || p != end) m->everyTrackEnds = false;
    at = end;
    ++seen;
  }
  if (seen != m->tracks) return *why = "track count does not match the chunks", false;
  return true;
}

// Accepts 0 to 9 and 246 to 255, the two ends of a 256-colour palette; 246 maps to the first entry
// of kHigh.
Colour StaticColour(int i) {
  static const Colour kLow[10] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},
                                  {0, 0, 128},   {128, 0, 128}, {0, 128, 128},   {192, 192, 192},
                                  {192, 220, 192}, {166, 202, 240}};
  static const Colour kHigh[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128},
                                   {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},
                                   {255, 255, 255}};
  return i < 10 ? kLow[i] : kHigh[i - 246];
}
