/*
 * Turns the bytes of a bitmap resource into one heap block that the rest of the code can read by
 * offset. LoadRawDIB finds and locks the resource, and MakeRawDIB checks its header and then
 * either copies the picture or decodes it. MakeRawDIB also writes the final sizes back into the
 * header, because DibPixels and DibBlockSize compute from those fields without checking them.
 * ColorMatchDibTable later changes the pixels in place, and the block's owner ends its life with
 * FreeRawDIB.
 */
#include "shell/PackedPictures.h"

#include <cstdlib>
#include <cstring>

#include "platform/WinModule.h"

namespace {
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kOffSizeImage = 20;
constexpr uint32_t kOffClrUsed = 32;
constexpr uint32_t kOffCompression = 16;
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiBitfields = 3;

// Rounds a row up to whole 32-bit units: 5 pixels of 8 bits are 40 bits, rounded to 64, so 8
// bytes. The 64-bit product keeps a large width from wrapping.
uint32_t StrideOf(uint32_t bits, uint32_t width) {
  return uint32_t(((uint64_t(bits) * width + 31) & ~uint64_t(31)) / 8);
}

// Colour count as stored, or 2^bits for pictures of at most 8 bits; 0 above 8 bits.
uint32_t ColorCount(uint32_t clrUsed, uint32_t bits) {
  if (clrUsed) return clrUsed;
  return bits <= 8 ? (1u << bits) : 0;
}

// Decodes an RLE8 stream into rows of the given stride; stops at the end of either buffer.
void DecodeRle8(const uint8_t* in, size_t inSize, uint8_t* out, uint32_t stride, uint32_t width,
                uint32_t height) {
  size_t i = 0;
  uint32_t x = 0, y = 0;
  // Pixels outside the picture are dropped while x still advances, so an overlong run neither
  // wraps into the next row nor writes past the block.
  auto put = [&](uint8_t v) {
    if (y < height && x < width) out[size_t(y) * stride + x] = v;
    ++x;
  };
  while (i + 1 < inSize && y < height) {
    uint8_t n = in[i], v = in[i + 1];
    i += 2;
    if (n > 0) {
      for (int k = 0; k < n; ++k) put(v);
    } else if (v == 0) {
      x = 0;
      ++y;
    } else if (v == 1) {
      return;
    } else if (v == 2) {
      // This escape moves the position by a column count and a row count. The pixels skipped are
      // never written and keep the zero the caller's calloc gave them.
      if (i + 1 >= inSize) return;
      x += in[i];
      y += in[i + 1];
      i += 2;
    } else {
      for (int k = 0; k < v && i < inSize; ++k) put(in[i++]);
      // Literal runs are padded to an even number of bytes: three pixels occupy four, and missing
      // the pad would misread every later code.
      if (v & 1) ++i;
    }
  }
}
}  // namespace

// These readers check neither pointer nor length, so dib must point to a complete information
// header.
uint32_t DibHeaderSize(const uint8_t* dib) { return U32(dib); }
int32_t DibWidth(const uint8_t* dib) { return int32_t(U32(dib + 4)); }
int32_t DibHeight(const uint8_t* dib) { return int32_t(U32(dib + 8)); }
uint16_t DibBitCount(const uint8_t* dib) { return U16(dib + 14); }
uint32_t DibCompression(const uint8_t* dib) { return U32(dib + kOffCompression); }
uint32_t DibSizeImage(const uint8_t* dib) { return U32(dib + kOffSizeImage); }
uint32_t DibClrUsed(const uint8_t* dib) { return U32(dib + kOffClrUsed); }

uint32_t DibRowStride(const uint8_t* dib) {
  int32_t w = DibWidth(dib);
  return StrideOf(DibBitCount(dib), uint32_t(w < 0 ? -int64_t(w) : w));
}

const uint8_t* DibPixels(const uint8_t* dib) {
  uint32_t offset = DibHeaderSize(dib) + ColorCount(DibClrUsed(dib), DibBitCount(dib)) * 4;
  if (DibCompression(dib) == kBiBitfields) offset += 12;
  return dib + offset;
}
uint8_t* DibPixels(uint8_t* dib) {
  return const_cast<uint8_t*>(DibPixels(static_cast<const uint8_t*>(dib)));
}

// Needs the image size field filled in; a bitmap header may leave it zero for uncompressed
// pictures, which MakeRawDIB replaces with the real size.
size_t DibBlockSize(const uint8_t* dib) {
  return size_t(DibPixels(dib) - dib) + DibSizeImage(dib);
}

uint8_t* MakeRawDIB(const uint8_t* res, size_t resSize) {
  if (!res || resSize < kInfoHeaderSize) return nullptr;
  uint32_t headerSize = U32(res);
  if (headerSize < kInfoHeaderSize || headerSize > resSize) return nullptr;
  int32_t width = int32_t(U32(res + 4)), height = int32_t(U32(res + 8));
  uint32_t bits = U16(res + 14), compression = U32(res + kOffCompression);
  // No larger picture than the drawing layer can use, checked before the decoded block (sized
  // from the header alone for RLE8) is allocated.
  if (!WinBitmapSizeUsable(width, height < 0 ? -int64_t(height) : int64_t(height))) return nullptr;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  if (compression != kBiRgb && compression != kBiRle8 && compression != kBiBitfields) return nullptr;
  // RLE8 is defined for 8-bit, bottom-up pictures, so a negative height is refused along with
  // other depths.
  if (compression == kBiRle8 && (bits != 8 || height < 0)) return nullptr;
  uint32_t absHeight = uint32_t(height < 0 ? -height : height);
  uint32_t stride = StrideOf(bits, uint32_t(width));
  uint32_t colors = ColorCount(U32(res + kOffClrUsed), bits);
  if (bits <= 8 && colors > (1u << bits)) return nullptr;
  uint32_t masks = compression == kBiBitfields ? 12 : 0;
  // The sums are 64-bit so that huge stated counts cannot wrap around and pass the comparison with
  // resSize below.
  uint64_t tableEnd = uint64_t(headerSize) + uint64_t(colors) * 4 + masks;
  uint64_t imageSize = U32(res + kOffSizeImage);
  if (compression != kBiRle8 && imageSize == 0) imageSize = uint64_t(stride) * absHeight;
  // A stated size may exceed the rows' total, and the extra bytes are then copied too, but a
  // smaller one would leave rows without data.
  if (compression != kBiRle8 && imageSize < uint64_t(stride) * absHeight) return nullptr;
  // For RLE8 with no stated size this only proves that the header and table fit; the decoder is
  // then bounded by the rest of the resource.
  if (tableEnd + imageSize > resSize) return nullptr;

  if (compression != kBiRle8) {
    size_t size = size_t(tableEnd + imageSize);
    uint8_t* dib = static_cast<uint8_t*>(std::calloc(1, size));
    if (!dib) return nullptr;
    std::memcpy(dib, res, size);
    PutU32(dib + kOffSizeImage, uint32_t(imageSize));
    // Storing the resolved count keeps DibPixels in step with tableEnd: an 8-bit picture that
    // stated 0 now states 256.
    PutU32(dib + kOffClrUsed, colors);
    return dib;
  }
  uint64_t decodedSize = uint64_t(stride) * absHeight;
  size_t size = size_t(tableEnd + decodedSize);
  uint8_t* dib = static_cast<uint8_t*>(std::calloc(1, size));
  if (!dib) return nullptr;
  std::memcpy(dib, res, size_t(tableEnd));
  PutU32(dib + kOffSizeImage, uint32_t(decodedSize));
  // The block now holds plain rows, so the header must stop announcing RLE8 or a reader would
  // decode them again.
  PutU32(dib + kOffCompression, kBiRgb);
  PutU32(dib + kOffClrUsed, colors);
  DecodeRle8(res + tableEnd, size_t(imageSize ? imageSize : resSize - tableEnd), dib + tableEnd,
             stride, uint32_t(width), absHeight);
  return dib;
}

uint8_t* LoadRawDIB(HMODULE module, int id) { return LoadRawDIB(module, MAKEINTRESOURCE(id)); }

// The picture is a separate copy, so the resource can be released before returning; the caller
// frees the result with FreeRawDIB.
uint8_t* LoadRawDIB(HMODULE module, const char* name) {
  HRSRC found = FindResource(module, name, RT_BITMAP);
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  const uint8_t* bytes = static_cast<const uint8_t*>(LockResource(loaded));
  uint8_t* dib = bytes ? MakeRawDIB(bytes, SizeofResource(module, found)) : nullptr;
  FreeResource(loaded);
  return dib;
}

void FreeRawDIB(uint8_t* dib) { std::free(dib); }

// Does nothing for null or for depths other than 8 bits. Call it once per picture: a second call
// would treat the new palette indices as colour table entries and translate them again.
void ColorMatchDibTable(uint8_t* dib, const uint8_t table[256]) {
  if (!dib || DibBitCount(dib) != 8) return;
  uint32_t colors = ColorCount(DibClrUsed(dib), 8);
  uint8_t map[256] = {};
  for (uint32_t i = 0; i < colors && i < 256; ++i) map[i] = table[i];
  uint8_t* pixels = DibPixels(dib);
  // The count covers the whole image, so the padding bytes at the row ends are translated as well.
  uint32_t n = DibSizeImage(dib);
  for (uint32_t i = 0; i < n; ++i) pixels[i] = map[pixels[i]];
}
