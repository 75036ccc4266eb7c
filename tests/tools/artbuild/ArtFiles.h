// Readers of the art library's files for the tests, written apart from the builder's writers so
// that a fault in one is not hidden by the same fault in the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using FileBytes = std::vector<std::uint8_t>;

bool ReadWholeFile(const std::string& path, FileBytes* out);
std::uint32_t Le16(const FileBytes& b, size_t at);
std::uint32_t Le32(const FileBytes& b, size_t at);
std::uint32_t Be32(const FileBytes& b, size_t at);

struct Colour {
  int r = 0, g = 0, b = 0;
  bool operator==(const Colour&) const = default;
};

// A decoded uncompressed BMP or packed picture (8 or 1 bits a pixel).
struct Picture {
  int width = 0;
  int height = 0;      // as stored (positive = bottom-up)
  int bits = 0;
  std::uint32_t compression = 0;
  std::uint32_t headerSize = 0;
  std::uint32_t colourCount = 0;  // biClrUsed as stored
  std::vector<Colour> table;
  std::vector<std::uint8_t> pixels;  // top row first, one value a pixel
  int At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Parses a packed picture (no file header); false with a reason when it is not one we accept.
bool ParsePackedPicture(const FileBytes& dib, Picture* out, std::string* why);
// Parses a BMP file: the file header must point at the pixels.
bool ParseBmpFile(const FileBytes& file, Picture* out, std::string* why);

struct Wave {
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<int> samples;
};
bool ParseWave(const FileBytes& file, Wave* out, std::string* why);

struct MidiSummary {
  int format = 0, tracks = 0, division = 0;
  int noteOns = 0;
  bool everyTrackEnds = false;
};
bool ParseMidi(const FileBytes& file, MidiSummary* out, std::string* why);

// The twenty static colours at 0..9 and 246..255.
Colour StaticColour(int index);
