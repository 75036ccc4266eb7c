// The resource container: the battleset data file and its graphics file.
//
// A file starts with a directory of u32 absolute offsets, the offset of resource n at n x 4.
// In the data file a 5-byte header stands at each offset: 2 unused bytes, the storage type
// (0 stored whole, 1 stored plain and read in part, 8 and 9 LZHUF-compressed) and the u16
// length as delivered; the data follows. In the graphics file a picture (a BMP image, with or
// without its 14-byte file header) starts at the directory offset itself.
//
// One file is open at a time, in ResFile. Every read takes the capacity of its destination and
// never writes past it; a resource whose entry, header or data lies outside the file, whose
// storage type cannot serve the read, or whose stream is damaged is reported as missing
// (kResMissing), with nothing delivered.
#pragma once

#include <cstdint>
#include <vector>

// --- The open file ------------------------------------------------------------------------------

inline constexpr std::uint16_t kNoResFile = 0xFFFF;

// The one open resource file (a read-only descriptor), kNoResFile when none is open.
extern std::uint16_t ResFile;

// Closes whatever ResFile holds and opens path read-only into it. Returns the handle, or -1
// (ResFile then holds kNoResFile).
int OpenResFile(const char* path);
// Closes ResFile when a file is open; ResFile then holds kNoResFile.
void CloseResFile();

// --- Reader state, shared by all callers ---------------------------------------------------------

extern std::uint16_t ResourceId;     // the resource last addressed
extern std::uint32_t PresentOffset;  // its directory offset
extern std::uint8_t SysResHdr[5];    // its header as read

// The partial-read request, set by the caller before a read: FileOffset bytes of the delivered
// data are skipped and FileLen bytes delivered. The reader never resets them; where it computes
// FileLen (types 8 and 9 with FileLen 0, and ReadDataToPtr of odd types) the value stays.
extern std::uint32_t FileOffset;
extern std::uint16_t FileLen;

inline constexpr std::uint8_t kResStoredWhole = 0;
inline constexpr std::uint8_t kResStoredPlain = 1;
inline constexpr std::uint8_t kResCompressed = 8;
inline constexpr std::uint8_t kResCompressedOdd = 9;
inline constexpr std::int32_t kResMissing = -1;

// Storage type and length of the header in SysResHdr.
std::uint8_t SysResType();
std::uint16_t SysResLength();

// --- Reading -------------------------------------------------------------------------------------

// ResourceId := id; reads the directory entry into PresentOffset and the 5 bytes there into
// SysResHdr, leaving the file at the first data byte. False when no file is open or the entry
// or header lies outside the file; SysResHdr then holds a header that delivers nothing.
bool ReadResourceHeader(std::uint16_t id);

// Delivers the data of the resource whose header was just read into buffer (capacity bytes):
//   type 0: the whole length (the partial-read request is not consulted);
//   type 1: FileLen bytes from FileOffset (FileLen 0 delivers nothing);
//   types 8 and 9: FileLen := length - FileOffset when FileLen is 0, then FileLen bytes from
//   FileOffset of the decompressed data.
// Returns the number of bytes delivered, or kResMissing when the data does not fit the
// capacity, the request lies outside the resource, the data lies outside the file, the stream
// is damaged or the storage type is none of these.
std::int32_t ReadResource(void* buffer, std::uint32_t capacity);

// ReadResourceHeader(id), then ReadResource(buffer, capacity).
std::int32_t ReadData(std::uint16_t id, void* buffer, std::uint32_t capacity);

// Reads the header of id, frees the block *block holds (when not null) and reads the resource
// into a new block: FileLen bytes for the odd storage types (FileLen first set to
// length - FileOffset when 0), the full length for the even ones (an empty resource gets a
// 1-byte block). The block is a memory-layer block (NewFileBuffer), freed with DisposPtr or
// DisposHandle. Returns the number of bytes delivered, or kResMissing with *block null.
std::int32_t ReadDataToPtr(std::uint16_t id, std::uint8_t** block);

// Frees a block made by ReadDataToPtr (as DisposHandle does) and sets the variable to null.
void DisposResBlock(std::uint8_t** block);

// --- Pictures of the graphics file ---------------------------------------------------------------

// A bitmap information header in its 40-byte form (a 12-byte core header is converted to it).
struct DibHeader {
  std::uint32_t Size = 40;
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // rows stored bottom-up
  std::uint16_t Planes = 1;
  std::uint16_t BitCount = 0;
  std::uint32_t Compression = 0;  // 0 plain, 1 RLE8, 2 RLE4
  std::uint32_t SizeImage = 0;
  std::int32_t XPelsPerMeter = 0;
  std::int32_t YPelsPerMeter = 0;
  std::uint32_t ClrUsed = 0;
  std::uint32_t ClrImportant = 0;
};

struct DibColor {
  std::uint8_t Blue = 0;
  std::uint8_t Green = 0;
  std::uint8_t Red = 0;
  std::uint8_t Reserved = 0;
};

// A picture as read from the graphics file, ready to become a device bitmap.
struct DibImage {
  DibHeader Header;
  bool HadFileHeader = false;        // the picture began with a 14-byte "BM" file header
  std::uint32_t StoredHeaderSize = 0;  // 40 or 12, as stored
  std::vector<DibColor> Colors;      // the number of colours, 4-byte entries
  std::vector<std::uint8_t> Bits;    // SizeImage bytes of pixel data, rows as stored
};

// Bytes of one stored row of an uncompressed picture: (bits x width + 31) / 32 x 4.
std::uint32_t DibStride(const DibHeader& h);

// The largest picture the program can show: the drawing layer makes no larger bitmap (sides
// of at most 32767 pixels, 2^25 pixels in all; the shell checks that the two limits agree).
// A compressed picture states its size in a few bytes, so the size is checked on its own.
inline constexpr std::int32_t kMaxPictureSide = 32767;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 25;

// Reads picture id of the open graphics file into image. False (image untouched) when the
// picture is not usable: header size neither 40 nor 12, bit count not 1, 4, 8 or 24, more
// colours than the bit count allows (256 at most), width or height not in 1..kMaxPictureSide,
// more than kMaxPicturePixels pixels, a compression the bit count cannot have, an image size
// smaller than the rows need, or parts lying outside the file.
bool ReadBitMapImage(std::uint16_t id, DibImage* image);

// Palette index of pixel (x, y), y counted from the top, of an uncompressed picture of 8 bits or
// fewer; -1 outside the picture or for other kinds.
int DibPixelIndex(const DibImage& image, std::int32_t x, std::int32_t y);
