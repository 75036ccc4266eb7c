/*
 * Collects resources or pictures by number in memory, then lays them out behind a directory of
 * offsets and saves the result. The writer's Kind decides which add function accepts data and
 * which layout is built. Entries hold uncompressed copies until ResWriterBuild packs them, and
 * ResWriterSave builds the whole file before it touches the disk. EncodeBmp uses no writer; it
 * turns a checked picture into bytes that ResWriterAddPicture can take. Failures return false,
 * normally with a text for callers that passed an error string.
 */
#include "tools/rescodec/ResWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr std::uint8_t kStubType = 0xFF;
constexpr std::size_t kResHeaderSize = 5;
constexpr std::size_t kPictureStubSize = 40;

// Stores the low byte first and drops bits above 16, so callers must keep the value in range.
void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// Overwrites four bytes that must already exist; ResWriterBuild fills in directory slots with it.
void SetU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

// Ids skipped by the growth stay not Present and so lead to the stub. The reference lasts only
// until Entries is next resized.
ResWriterEntry& EntryFor(ResWriter& w, std::uint16_t id) {
  if (w.Entries.size() <= id) w.Entries.resize(static_cast<std::size_t>(id) + 1);
  return w.Entries[id];
}

}  // namespace

void ResWriterSetCount(ResWriter& w, std::uint16_t count) {
  // Only grows, so a count below an id already added does not discard that entry.
  if (w.Entries.size() < count) w.Entries.resize(count);
}

bool ResWriterAdd(ResWriter& w, std::uint16_t id, std::uint8_t storageType, const void* data,
                  std::size_t length, std::string* error) {
  if (w.Kind != ResFileKind::Data) {
    SetError(error, "resource " + std::to_string(id) + ": a graphics file holds pictures only");
    return false;
  }
  if (storageType != 0 && storageType != 1 && storageType != 8 && storageType != 9) {
    SetError(error, "resource " + std::to_string(id) + ": storage type " +
                        std::to_string(storageType) + " is not 0, 1, 8 or 9");
    return false;
  }
  // This limit also keeps the length within the 16-bit field of the resource header.
  if (length > kResMaxLength) {
    SetError(error, "resource " + std::to_string(id) + ": " + std::to_string(length) +
                        " bytes, more than " + std::to_string(kResMaxLength));
    return false;
  }
  // A null pointer is accepted with length 0, which makes a resource that is present but empty,
  // with a header of its own instead of the stub.
  if (length > 0 && data == nullptr) {
    SetError(error, "resource " + std::to_string(id) + ": no data");
    return false;
  }
  // Reached only after all checks have passed, so a refused call neither grows the directory nor
  // disturbs an earlier entry.
  ResWriterEntry& e = EntryFor(w, id);
  e.Present = true;
  e.StorageType = storageType;
  const auto* p = static_cast<const std::uint8_t*>(data);
  e.Data.assign(p, p + length);
  return true;
}

bool ResWriterAddPicture(ResWriter& w, std::uint16_t id, const void* bmp, std::size_t length,
                         std::string* error) {
  if (w.Kind != ResFileKind::Graphics) {
    SetError(error, "picture " + std::to_string(id) + ": a data file holds no pictures");
    return false;
  }
  // An empty picture would take no bytes in the file and share its offset with whatever follows.
  if (length == 0 || bmp == nullptr) {
    SetError(error, "picture " + std::to_string(id) + ": empty");
    return false;
  }
  ResWriterEntry& e = EntryFor(w, id);
  e.Present = true;
  e.StorageType = 0;
  const auto* p = static_cast<const std::uint8_t*>(bmp);
  e.Data.assign(p, p + length);
  return true;
}

// The file grows in a local vector and is moved to *out at the end, so a failure leaves the
// caller's vector as it was.
bool ResWriterBuild(const ResWriter& w, std::vector<std::uint8_t>* out, std::string* error) {
  if (out == nullptr) return false;
  // Space for the directory comes first, as zeros, because each offset is known only when its
  // resource is appended.
  std::vector<std::uint8_t> file(w.Entries.size() * 4, 0);
  const bool data = w.Kind == ResFileKind::Data;

  // The stub directly follows the directory. With 100 entries it stands at 400, and the first real
  // resource at 405 in a data file or 440 in a graphics file.
  const std::size_t stub = file.size();
  if (data) {
    file.insert(file.end(), {0, 0, kStubType, 0, 0});
  } else {
    file.insert(file.end(), kPictureStubSize, 0);
  }

  for (std::size_t id = 0; id < w.Entries.size(); ++id) {
    const ResWriterEntry& e = w.Entries[id];
    std::size_t at = e.Present ? file.size() : stub;
    if (at > 0xFFFFFFFFu) {
      SetError(error, "resource " + std::to_string(id) + " lies beyond 4 GiB");
      return false;
    }
    SetU32(file, id * 4, static_cast<std::uint32_t>(at));
    if (!e.Present) continue;
    if (!data) {
      file.insert(file.end(), e.Data.begin(), e.Data.end());
      continue;
    }
    file.insert(file.end(), {0, 0, e.StorageType});
    // This is the length before packing, for types 8 and 9 too; the packed size is not recorded.
    PutU16(file, static_cast<std::uint32_t>(e.Data.size()));
    // Types 0 and 1 differ only in the header byte; their data is stored unchanged.
    if (e.StorageType == 8 || e.StorageType == 9) {
      std::vector<std::uint8_t> packed = LzhEncode(e.Data.data(), e.Data.size());
      file.insert(file.end(), packed.begin(), packed.end());
    } else {
      file.insert(file.end(), e.Data.begin(), e.Data.end());
    }
  }
  static_assert(kResHeaderSize == 5);
  *out = std::move(file);
  return true;
}

bool ResWriterSave(const ResWriter& w, const std::string& path, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ResWriterBuild(w, &bytes, error)) return false;
  // Writing beside the target and renaming at the end means a failed write leaves an existing file
  // at path intact.
  const std::string temp = path + ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) {
      SetError(error, "cannot create " + temp);
      return false;
    }
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer and sets the fail state on error, so the test must come after it
    // to catch a full disk. The stream must also be closed before the rename or removal, which
    // Windows can refuse for an open file.
    f.close();
    if (!f) {
      SetError(error, "cannot write " + temp);
      std::remove(temp.c_str());
      return false;
    }
  }
  std::error_code ec;
  // Replaces a file already at path. The error_code form reports failure by value, so the
  // temporary file can be removed and a message returned.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    SetError(error, "cannot rename " + temp + " to " + path + ": " + ec.message());
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// --- Pictures ---------------------------------------------------------------------------------

bool EncodeBmp(const BmpPicture& pic, BmpForm form, std::vector<std::uint8_t>* out,
               std::string* error) {
  if (out == nullptr) return false;
  const std::uint16_t bits = pic.BitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
    SetError(error, "bit count " + std::to_string(bits) + " is not 1, 4, 8 or 24");
    return false;
  }
  // Keeps both sides within the 16-bit size fields of the core header.
  const std::int32_t maxSide = 32767;
  if (pic.Width < 1 || pic.Height < 1 || pic.Width > maxSide || pic.Height > maxSide) {
    SetError(error, "size " + std::to_string(pic.Width) + " x " + std::to_string(pic.Height) +
                        " out of range");
    return false;
  }
  // Gives 2, 16 or 256 for indexed pictures. A 24-bit picture may have no colours or up to 256.
  const std::size_t maxColors = bits <= 8 ? (1u << bits) : 256;
  if (pic.Colors.size() > maxColors || (bits <= 8 && pic.Colors.empty())) {
    SetError(error, std::to_string(pic.Colors.size()) + " colours for " + std::to_string(bits) +
                        " bits");
    return false;
  }
  const std::size_t w = static_cast<std::size_t>(pic.Width);
  const std::size_t h = static_cast<std::size_t>(pic.Height);
  const std::size_t bytesPerPixel = bits == 24 ? 3 : 1;
  // The row loop reads Pixels without further checks, so the size has to match exactly.
  if (pic.Pixels.size() != w * h * bytesPerPixel) {
    SetError(error, "pixel count does not match the size");
    return false;
  }
  if (bits <= 8) {
    for (std::uint8_t index : pic.Pixels) {
      // The table has at most 2^bits colours, so an index that passes also fits its bits and
      // cannot spill into a neighbouring pixel when packed.
      if (index >= pic.Colors.size()) {
        SetError(error, "pixel index " + std::to_string(index) + " beyond the colour table");
        return false;
      }
    }
  }

  // Rounds a row up to whole 32-bit units: width 10 at 4 bits is 40 bits, (40 + 31) / 32 = 2
  // units, so 8 bytes with 3 of padding.
  const std::size_t stride = ((static_cast<std::uint64_t>(bits) * w + 31) / 32) * 4;
  const std::size_t imageSize = stride * h;
  std::vector<std::uint8_t> image(imageSize, 0);
  for (std::size_t y = 0; y < h; ++y) {
    // Source row 0 goes to the last row of the image, since BMP stores rows from the bottom up.
    std::uint8_t* row = image.data() + (h - 1 - y) * stride;
    const std::uint8_t* src = pic.Pixels.data() + y * w * bytesPerPixel;
    if (bits == 24) {
      std::copy(src, src + w * 3, row);
      continue;
    }
    for (std::size_t x = 0; x < w; ++x) {
      std::size_t bit = x * bits;
      // The leftmost pixel takes the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0,
      // both in byte 0.
      int shift = 8 - bits - static_cast<int>(bit % 8);
      row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (src[x] << shift));
    }
  }

  std::vector<std::uint8_t> bmp;
  const bool core = form == BmpForm::CoreHeader;
  // The core header has no colour count, so its table must be full length; the other forms write
  // just the colours given and state their number.
  const std::size_t tableEntries = core ? (bits <= 8 ? maxColors : 0) : pic.Colors.size();
  const std::size_t headerSize = core ? 12 : 40;
  // For 8 bits and 256 colours, the form with a file header gives 14 + 40 + 1024 = 1078, and the
  // core form 12 + 768 = 780.
  const std::size_t pixelOffset =
      (form == BmpForm::FileAndInfoHeader ? 14 : 0) + headerSize + tableEntries * (core ? 3 : 4);
  if (form == BmpForm::FileAndInfoHeader) {
    bmp.push_back('B');
    bmp.push_back('M');
    PutU32(bmp, static_cast<std::uint32_t>(pixelOffset + imageSize));
    PutU32(bmp, 0);
    PutU32(bmp, static_cast<std::uint32_t>(pixelOffset));
  }
  if (core) {
    PutU32(bmp, 12);
    PutU16(bmp, static_cast<std::uint32_t>(w));
    PutU16(bmp, static_cast<std::uint32_t>(h));
    PutU16(bmp, 1);
    PutU16(bmp, bits);
  } else {
    PutU32(bmp, 40);
    PutU32(bmp, static_cast<std::uint32_t>(w));
    // A positive height tells readers that the rows run bottom-up, which matches the flip above.
    PutU32(bmp, static_cast<std::uint32_t>(h));
    PutU16(bmp, 1);
    PutU16(bmp, bits);
    PutU32(bmp, 0);  // no compression
    PutU32(bmp, static_cast<std::uint32_t>(imageSize));
    PutU32(bmp, 2835);  // 72 dots per inch
    PutU32(bmp, 2835);
    PutU32(bmp, static_cast<std::uint32_t>(pic.Colors.size()));
    PutU32(bmp, 0);
  }
  for (std::size_t i = 0; i < tableEntries; ++i) {
    // Entries beyond the given colours are filled with black, which happens only in the core form.
    std::uint32_t rgb = i < pic.Colors.size() ? pic.Colors[i] : 0;
    // Taking the low byte first turns 0x00RRGGBB into the blue, green, red order of a BMP table.
    bmp.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
    bmp.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
    bmp.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
    if (!core) bmp.push_back(0);
  }
  bmp.insert(bmp.end(), image.begin(), image.end());
  *out = std::move(bmp);
  return true;
}
