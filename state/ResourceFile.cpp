/*
 * Reads numbered resources and pictures from one open file through a POSIX descriptor. A read goes
 * in two steps: ReadResourceHeader turns the id into an offset and a 5-byte header kept in
 * globals, and ReadResource delivers data by those globals and the caller's FileOffset and
 * FileLen. The header read must therefore come first, and another one in between changes what is
 * delivered. ReadDataToPtr adds the allocation. ReadBitMapImage shares the directory step but
 * parses and checks the picture itself, and fills the caller's image after its reads have
 * succeeded.
 */
#include "state/ResourceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "state/Primitives.h"
#include "state/Lzhuf.h"

std::uint16_t ResFile = kNoResFile;
std::uint16_t ResourceId = 0;
std::uint32_t PresentOffset = 0;
// The 0xFF in the type byte is a storage type ReadResource refuses, so a read before the first
// header read delivers nothing.
std::uint8_t SysResHdr[5] = {0, 0, 0xFF, 0, 0};
std::uint32_t FileOffset = 0;
std::uint16_t FileLen = 0;

namespace {

constexpr std::uint8_t kNothingType = 0xFF;

std::uint16_t GetU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Size of the open file, or -1 when none is open.
std::int64_t ResFileSize() {
  if (ResFile == kNoResFile) return -1;
  struct stat st;
  if (::fstat(ResFile, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

// Positions the file at offset and reads n bytes; true when all n arrived. The file is left
// after the bytes read.
bool ReadAt(std::uint64_t offset, void* buffer, std::size_t n) {
  if (ResFile == kNoResFile) return false;
  if (::lseek(ResFile, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(-1)) {
    return false;
  }
  auto* p = static_cast<std::uint8_t*>(buffer);
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(ResFile, p + got, n - got);
    // A signal can interrupt the read before a byte arrives, so it is tried again. A result of 0
    // is the end of the file and counts as failure, because fewer than n bytes exist.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

void SetNothingHeader() {
  std::memset(SysResHdr, 0, sizeof SysResHdr);
  SysResHdr[2] = kNothingType;
}

// Reads n bytes at offset into buffer; on a short read the buffer is cleared.
std::int32_t DeliverPlain(std::uint64_t offset, void* buffer, std::uint32_t n) {
  if (n == 0) return 0;
  if (!ReadAt(offset, buffer, n)) {
    std::memset(buffer, 0, n);
    return kResMissing;
  }
  return static_cast<std::int32_t>(n);
}

}  // namespace

int OpenResFile(const char* path) {
  CloseResFile();
  if (path == nullptr) return -1;
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // Starts zeroed because the first test below can fail before fstat runs, and S_ISDIR would then
  // read it; a zero mode gives EINVAL.
  struct stat st {};
  // ResFile has 16 bits and 0xFFFF means no file, so a descriptor of 65535 or more cannot be kept.
  if (fd >= kNoResFile || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    // Set after close, which may change errno itself.
    errno = why;
    return -1;
  }
  ResFile = static_cast<std::uint16_t>(fd);
  return fd;
}

void CloseResFile() {
  if (ResFile != kNoResFile) {
    ::close(ResFile);
    ResFile = kNoResFile;
  }
}

std::uint8_t SysResType() { return SysResHdr[2]; }

std::uint16_t SysResLength() { return GetU16(SysResHdr + 3); }

bool ReadResourceHeader(std::uint16_t id) {
  ResourceId = id;
  PresentOffset = 0;
  SetNothingHeader();
  std::int64_t size = ResFileSize();
  if (size < 0) return false;
  // Resource 3 has its entry at bytes 12 to 15. The sums here and below are 64-bit, so an offset
  // near 4 GiB cannot wrap past the size checks.
  std::uint64_t entry = static_cast<std::uint64_t>(id) * 4;
  std::uint8_t raw[4];
  if (entry + 4 > static_cast<std::uint64_t>(size) || !ReadAt(entry, raw, 4)) return false;
  PresentOffset = GetU32(raw);
  // Read into a local copy, so a read that stops halfway cannot leave a mixed header in SysResHdr.
  std::uint8_t header[5];
  if (static_cast<std::uint64_t>(PresentOffset) + 5 > static_cast<std::uint64_t>(size) ||
      !ReadAt(PresentOffset, header, 5)) {
    return false;
  }
  std::memcpy(SysResHdr, header, sizeof SysResHdr);
  return true;
}

std::int32_t ReadResource(void* buffer, std::uint32_t capacity) {
  std::int64_t size = ResFileSize();
  if (size < 0 || (buffer == nullptr && capacity > 0)) return kResMissing;
  const std::uint64_t start = static_cast<std::uint64_t>(PresentOffset) + 5;
  const std::uint32_t length = SysResLength();
  // Serves the two uncompressed types, where length is also the number of bytes in the file. Types
  // 8 and 9 state the length after decompression, so they do not consult it.
  const bool inFile = start + length <= static_cast<std::uint64_t>(size);
  switch (SysResType()) {
    case kResStoredWhole:
      if (!inFile || length > capacity) return kResMissing;
      return DeliverPlain(start, buffer, length);
    case kResStoredPlain:
      if (!inFile) return kResMissing;
      if (FileLen == 0) return 0;
      // With length 100, FileOffset 90 and FileLen 20 the request ends at 110 and is refused, not
      // shortened.
      if (static_cast<std::uint64_t>(FileOffset) + FileLen > length || FileLen > capacity) {
        return kResMissing;
      }
      return DeliverPlain(start + FileOffset, buffer, FileLen);
    case kResCompressed:
    case kResCompressedOdd: {
      // Checked before the subtraction, which would otherwise wrap. With length 1000 and
      // FileOffset 100, a FileLen of 0 becomes 900, and it is still 900 at the next read unless
      // the caller sets it again.
      if (FileOffset > length) return kResMissing;
      if (FileLen == 0) FileLen = static_cast<std::uint16_t>(length - FileOffset);
      if (static_cast<std::uint64_t>(FileOffset) + FileLen > length || FileLen > capacity) {
        return kResMissing;
      }
      if (FileLen == 0) return 0;
      // lzh_decomp is given the descriptor and no file offset, so the file must already stand at
      // the first compressed byte.
      if (::lseek(ResFile, static_cast<off_t>(start), SEEK_SET) == static_cast<off_t>(-1)) {
        return kResMissing;
      }
      std::int32_t n = lzh_decomp(ResFile, static_cast<std::uint8_t*>(buffer), FileOffset, FileLen);
      return n < 0 ? kResMissing : n;
    }
    default:
      return kResMissing;
  }
}

std::int32_t ReadData(std::uint16_t id, void* buffer, std::uint32_t capacity) {
  if (!ReadResourceHeader(id)) return kResMissing;
  return ReadResource(buffer, capacity);
}

void DisposResBlock(std::uint8_t** block) {
  if (block != nullptr) DisposHandle(block);
}

std::int32_t ReadDataToPtr(std::uint16_t id, std::uint8_t** block) {
  if (block == nullptr) return kResMissing;
  bool found = ReadResourceHeader(id);
  // The old block goes even when the resource was not found, so on failure the caller's variable
  // is null and not a stale block.
  DisposHandle(block);
  if (!found) return kResMissing;
  const std::uint8_t type = SysResType();
  const std::uint16_t length = SysResLength();
  std::uint32_t blockSize = length;
  switch (type) {
    case kResStoredPlain:
    case kResCompressedOdd:
      // For type 1 this overrides ReadResource's rule that a FileLen of 0 delivers nothing: here 0
      // asks for the rest of the data.
      if (FileLen == 0) {
        if (FileOffset > length) return kResMissing;
        FileLen = static_cast<std::uint16_t>(length - FileOffset);
      }
      blockSize = FileLen;
      break;
    case kResStoredWhole:
    case kResCompressed:
      break;
    default:
      return kResMissing;
  }
  // A block sized from the file: a checked allocation that refuses instead of ending the
  // program. An empty resource still gets a (one-byte) block.
  *block = static_cast<std::uint8_t*>(NewFileBuffer(blockSize > 0 ? blockSize : 1, 0xFFFF));
  if (*block == nullptr) return kResMissing;
  std::int32_t n = ReadResource(*block, blockSize);
  if (n < 0) DisposHandle(block);
  return n;
}

// --- Pictures ------------------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kFileHeaderSize = 14;

// Judges the header before memory is reserved for what it claims. A height below 1 is refused,
// which rules out top-down pictures too. The pixel limit is separate from the side limit: 32767 x
// 1024 is 33,553,408 pixels and passes, 32767 x 1025 is 33,586,175 and does not.
bool DibHeaderUsable(const DibHeader& h, std::uint32_t colors) {
  const std::uint16_t bits = h.BitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  const std::uint32_t maxColors = bits <= 8 ? (1u << bits) : 256u;
  if (colors > maxColors) return false;
  if (h.Width < 1 || h.Width > kMaxPictureSide || h.Height < 1 || h.Height > kMaxPictureSide ||
      static_cast<std::int64_t>(h.Width) * h.Height > kMaxPicturePixels) {
    return false;
  }
  switch (h.Compression) {
    case 0:
      return h.SizeImage == 0 ||
             h.SizeImage >= static_cast<std::uint64_t>(DibStride(h)) * h.Height;
    case 1:
      return bits == 8;
    case 2:
      return bits == 4;
    default:
      return false;
  }
}

}  // namespace

// Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, 8 words, 32 bytes. A
// negative width counts as 0.
std::uint32_t DibStride(const DibHeader& h) {
  std::uint64_t rowBits = static_cast<std::uint64_t>(h.BitCount) *
                          static_cast<std::uint64_t>(h.Width < 0 ? 0 : h.Width);
  return static_cast<std::uint32_t>(((rowBits + 31) / 32) * 4);
}

bool ReadBitMapImage(std::uint16_t id, DibImage* image) {
  // Called for PresentOffset: the five bytes it leaves in SysResHdr are the start of the picture
  // and not a resource header.
  if (image == nullptr || !ReadResourceHeader(id)) return false;
  const std::int64_t size = ResFileSize();
  if (size < 0) return false;
  const std::uint64_t fileEnd = static_cast<std::uint64_t>(size);
  auto available = [&](std::uint64_t at) { return at < fileEnd ? fileEnd - at : 0; };

  std::uint64_t pos = PresentOffset;
  std::uint8_t fileHeader[kFileHeaderSize];
  bool hadFileHeader = available(pos) >= kFileHeaderSize &&
                       ReadAt(pos, fileHeader, kFileHeaderSize) && fileHeader[0] == 0x42 &&
                       fileHeader[1] == 0x4D;
  if (hadFileHeader) pos += kFileHeaderSize;

  std::uint8_t raw[kInfoHeaderSize] = {};
  // A picture with a 12-byte header may end less than 40 bytes after it starts, so the read is cut
  // to what the file holds.
  std::size_t rawLen = static_cast<std::size_t>(
      available(pos) < kInfoHeaderSize ? available(pos) : kInfoHeaderSize);
  if (rawLen < 4 || !ReadAt(pos, raw, rawLen)) return false;

  DibHeader h;
  std::uint32_t colors = 0;
  std::uint32_t entryBytes = 4;
  const std::uint32_t storedSize = GetU32(raw);
  if (storedSize == kInfoHeaderSize && rawLen == kInfoHeaderSize) {
    h.Width = static_cast<std::int32_t>(GetU32(raw + 4));
    h.Height = static_cast<std::int32_t>(GetU32(raw + 8));
    h.Planes = GetU16(raw + 12);
    h.BitCount = GetU16(raw + 14);
    h.Compression = GetU32(raw + 16);
    h.SizeImage = GetU32(raw + 20);
    h.XPelsPerMeter = static_cast<std::int32_t>(GetU32(raw + 24));
    h.YPelsPerMeter = static_cast<std::int32_t>(GetU32(raw + 28));
    h.ClrUsed = GetU32(raw + 32);
    h.ClrImportant = GetU32(raw + 36);
    // A colour count of 0 stands for the full table, 256 entries at 8 bits. A bit count of 0 gives
    // one colour here and is then refused by DibHeaderUsable.
    colors = h.ClrUsed != 0 ? h.ClrUsed : (h.BitCount <= 8 ? 1u << (h.BitCount & 15) : 0);
  } else if (storedSize == kCoreHeaderSize && rawLen >= kCoreHeaderSize) {
    // The older core header has no colour count: its table always has 2^bits entries
    // (none at 24 bits), each 3 bytes.
    h.Width = GetU16(raw + 4);
    h.Height = GetU16(raw + 6);
    h.Planes = GetU16(raw + 8);
    h.BitCount = GetU16(raw + 10);
    colors = h.BitCount <= 8 ? 1u << (h.BitCount & 15) : 0;
    h.ClrUsed = h.ClrImportant = colors;
    entryBytes = 3;
  } else {
    return false;
  }
  if (!DibHeaderUsable(h, colors)) return false;
  if (h.SizeImage == 0) {
    h.SizeImage = static_cast<std::uint32_t>(static_cast<std::uint64_t>(DibStride(h)) * h.Height);
  }

  const std::uint64_t tablePos = pos + storedSize;
  const std::uint64_t tableBytes = static_cast<std::uint64_t>(colors) * entryBytes;
  const std::uint64_t pixelPos = tablePos + tableBytes;
  // Checked before the vectors are made, so the stated image size is bounded by the file's real
  // length. The pixels are taken to follow the colour table directly; the pixel offset in the file
  // header is not consulted.
  if (pixelPos + h.SizeImage > fileEnd) return false;

  std::vector<std::uint8_t> table(static_cast<std::size_t>(tableBytes));
  std::vector<std::uint8_t> bits(h.SizeImage);
  if ((tableBytes > 0 && !ReadAt(tablePos, table.data(), table.size())) ||
      (h.SizeImage > 0 && !ReadAt(pixelPos, bits.data(), bits.size()))) {
    return false;
  }
  image->Header = h;
  image->HadFileHeader = hadFileHeader;
  image->StoredHeaderSize = storedSize;
  image->Colors.assign(colors, DibColor{});
  for (std::uint32_t i = 0; i < colors; ++i) {
    const std::uint8_t* e = table.data() + static_cast<std::size_t>(i) * entryBytes;
    image->Colors[i] = DibColor{e[0], e[1], e[2], 0};
  }
  image->Bits = std::move(bits);
  return true;
}

int DibPixelIndex(const DibImage& image, std::int32_t x, std::int32_t y) {
  const DibHeader& h = image.Header;
  if (h.Compression != 0 || h.BitCount > 8 || x < 0 || y < 0 || x >= h.Width || y >= h.Height) {
    return -1;
  }
  // Rows are stored bottom-up, so y 0 is the last one. At 4 bits, x 3 gives bit 12: byte 1 of the
  // row with shift 0, the low half. x 2 gives bit 8: the same byte with shift 4, the high half.
  const std::uint64_t row = static_cast<std::uint64_t>(h.Height - 1 - y);
  const std::uint64_t bit = static_cast<std::uint64_t>(x) * h.BitCount;
  const std::uint64_t at = row * DibStride(h) + bit / 8;
  if (at >= image.Bits.size()) return -1;
  const int shift = 8 - h.BitCount - static_cast<int>(bit % 8);
  return (image.Bits[static_cast<std::size_t>(at)] >> shift) & ((1 << h.BitCount) - 1);
}
