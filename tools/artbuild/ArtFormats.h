// Byte images of the art library's file formats: BMP (8-bit and 1-bit, uncompressed,
// bottom-up, 40-byte information header), RIFF WAVE (PCM, mono, 16-bit), standard MIDI files
// and the icon format of the program's window icon.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/artbuild/ArtCanvas.h"
#include "tools/artbuild/ArtPalette.h"

using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& b, std::uint32_t v);
void PutU32(Bytes& b, std::uint32_t v);

// The packed picture: information header, 256-entry colour table, bottom-up padded rows.
Bytes PackedDib8(const Canvas& c, const Palette& pal);
// A 1-bit packed picture: pixels of index 0 become bit 0 (black), all others bit 1 (white).
Bytes PackedDib1(const Canvas& c);
// A BMP file: the 14-byte file header followed by a packed picture.
Bytes BmpFile(const Bytes& packedDib);

// A RIFF WAVE file of 16-bit mono PCM at the given rate; samples in -1..1 are clipped.
Bytes WaveFile(const std::vector<double>& samples, int rate);

// One MIDI event at an absolute tick; `data` holds the status byte and its data bytes (or a
// meta event as 0xFF, type, payload).
struct MidiEvent {
  std::uint32_t tick = 0;
  Bytes data;
};
// A format-1 standard MIDI file with the given division; each track's events are sorted by tick
// (stable) and written with running deltas and an end-of-track meta event.
Bytes MidiFile(std::vector<std::vector<MidiEvent>> tracks, int division);

// An icon file holding one 32-bit image (with its 1-bit AND mask) per picture given; colours
// come from the palette, index 0 is transparent.
Bytes IconFile(const std::vector<Canvas>& images, const Palette& pal);

bool WriteFileBytes(const std::string& path, const Bytes& data, std::string* error);
