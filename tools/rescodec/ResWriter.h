// Writer of the resource container (battleset data file and graphics file), the LZHUF encoder
// that pairs with the game's decoder, and a BMP encoder for the graphics file's pictures.
//
// Data file: a directory of u32 offsets (resource n at n x 4), one shared stub for unused ids
// (a 5-byte header of storage type 0xFF, which delivers nothing), then each resource as its
// 5-byte header (2 bytes 0, storage type, u16 delivered length) and its stored bytes.
// Graphics file: the same directory; each picture stands at its offset with no 5-byte header;
// unused ids point to 40 zero bytes, which the picture reader refuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class ResFileKind { Data, Graphics };

// Longest resource the game can take in one block.
inline constexpr std::size_t kResMaxLength = 65520;

struct ResWriterEntry {
  bool Present = false;
  std::uint8_t StorageType = 0;    // data file: 0, 1, 8 or 9
  std::vector<std::uint8_t> Data;  // as delivered (uncompressed); a picture's bytes as stored
};

struct ResWriter {
  ResFileKind Kind = ResFileKind::Data;
  std::vector<ResWriterEntry> Entries;  // index = resource number; the directory covers them all
};

// Makes the directory cover ids 0..count-1 at least (unused ones point to the stub).
void ResWriterSetCount(ResWriter& w, std::uint16_t count);

// Adds (or replaces) data-file resource id with storage type 0, 1, 8 or 9. False with a message
// for a graphics writer, another type, or data longer than kResMaxLength.
bool ResWriterAdd(ResWriter& w, std::uint16_t id, std::uint8_t storageType, const void* data,
                  std::size_t length, std::string* error);

// Adds (or replaces) picture id of a graphics file: the BMP bytes as they are to be stored
// (with or without the 14-byte file header). False with a message for a data writer or an
// empty picture.
bool ResWriterAddPicture(ResWriter& w, std::uint16_t id, const void* bmp, std::size_t length,
                         std::string* error);

// Lays out the whole file (compressing types 8 and 9). False with a message when the file
// would not fit 32-bit offsets.
bool ResWriterBuild(const ResWriter& w, std::vector<std::uint8_t>* out, std::string* error);

// ResWriterBuild, then writes the file at path (through a temporary file renamed into place).
bool ResWriterSave(const ResWriter& w, const std::string& path, std::string* error);

// --- LZHUF ------------------------------------------------------------------------------------

// Compresses data into the stream the game's decoder reads (no length prefix; the length lives
// in the resource header). The ring starts as 4036 spaces written from position 4036.
std::vector<std::uint8_t> LzhEncode(const std::uint8_t* data, std::size_t length);

// One coded symbol: a literal (0..255), or a match of symbol - 253 bytes (3..60) copied from ring
// position (r - position - 1) mod 4096, position 0..4095.
struct LzhToken {
  int symbol = 0;
  int position = 0;
};

// Codes the symbols as they are given (no check that a match refers to written history).
std::vector<std::uint8_t> LzhEncodeTokens(const std::vector<LzhToken>& tokens);

// --- Pictures ---------------------------------------------------------------------------------

// An indexed (1, 4 or 8 bits) or true-colour (24 bits) picture, rows top-down without padding:
// one palette index a byte for 1 to 8 bits, three bytes (blue, green, red) a pixel for 24.
struct BmpPicture {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::uint16_t BitCount = 8;
  std::vector<std::uint32_t> Colors;  // 0x00RRGGBB, at most 2^bits (none needed for 24)
  std::vector<std::uint8_t> Pixels;   // Width x Height indices, or x 3 bytes for 24 bits
};

enum class BmpForm {
  FileAndInfoHeader,  // 14-byte file header, 40-byte information header
  InfoHeader,         // 40-byte information header only
  CoreHeader,         // 12-byte core header only (3-byte colour entries, 2^bits of them)
};

// Encodes an uncompressed BMP image (rows bottom-up, 32-bit aligned). False with a message when
// the picture is not consistent (bit count, sizes, colour count, an index beyond the colours).
bool EncodeBmp(const BmpPicture& picture, BmpForm form, std::vector<std::uint8_t>* out,
               std::string* error);
