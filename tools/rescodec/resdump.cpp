// resdump: lists the resources of a container file, or prints one of them.
//
//   resdump [--data | --graphics] FILE              list every resource
//   resdump [--data | --graphics] FILE ID           print resource ID as hex
//   resdump [--data | --graphics] FILE ID -o OUT    write resource ID raw to OUT
//
// A file ending in ".rsr" (any case) is read as a graphics file unless --data is given.
// Exit status: 0 done, 1 missing or damaged file or resource, 2 bad arguments.

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "state/ResourceFile.h"

namespace {

const char* gProgram = "resdump";

// Returns the bad-argument status so that a caller can write "return Usage()"; the help option
// ignores the result and exits with 0.
int Usage() {
  std::fprintf(stderr,
               "usage: %s [--data | --graphics] FILE [ID [-o OUT]]\n"
               "  lists the resources of FILE, or prints resource ID as hex (or raw into OUT)\n",
               gProgram);
  return 2;
}

// Prints the message and returns status 1. It does not close the resource file, so that stays with
// the caller.
int Fail(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", gProgram, text.c_str());
  return 1;
}

// The length test comes first because s.size() - n would wrap for a short name. The casts keep
// bytes above 0x7F from reaching tolower as negative values, which is undefined.
bool EndsWithNoCase(const std::string& s, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) !=
        std::tolower(static_cast<unsigned char>(suffix[i]))) {
      return false;
    }
  }
  return true;
}

// A failed stat gives 0, which main then rejects along with files too short to hold one entry.
std::uint64_t FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Works through a stream of its own, apart from the open resource file. A short read counts as
// failure, and the buffer may then hold part of the data followed by zeros.
bool ReadRaw(const std::string& path, std::uint64_t offset, std::size_t n,
             std::vector<std::uint8_t>* out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  out->assign(n, 0);
  bool ok = std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 &&
            std::fread(out->data(), 1, n, f) == n;
  std::fclose(f);
  return ok;
}

// The directory has no count: it ends where the lowest resource offset begins.
std::uint32_t DirectoryCount(std::uint64_t fileSize) {
  // The bound starts at the file size and drops to the lowest plausible offset met so far. If
  // entry 0 points to 40 and no later one points lower, entry 9 still fits (9 * 4 + 4 = 40), entry
  // 10 does not, and the count is 10.
  std::uint64_t bound = fileSize;
  std::uint32_t n = 0;
  // Ids are 16 bits wide, so past 65536 the cast below would wrap round to entry 0.
  while (static_cast<std::uint64_t>(n) * 4 + 4 <= bound && n < 65536) {
    if (ReadResourceHeader(static_cast<std::uint16_t>(n)) || PresentOffset != 0) {
      std::uint64_t at = PresentOffset;
      // An offset that points before the end of its own entry or past the file is ignored, so a
      // damaged entry of that sort cannot cut the directory short.
      if (at >= static_cast<std::uint64_t>(n) * 4 + 4 && at < fileSize && at < bound) bound = at;
    }
    ++n;
  }
  return n;
}

const char* TypeName(std::uint8_t type) {
  switch (type) {
    case kResStoredWhole:
      return "whole";
    case kResStoredPlain:
      return "plain";
    case kResCompressed:
    case kResCompressedOdd:
      return "lzhuf";
    default:
      return "none";
  }
}

// Reads all of the data-file resource whose header was just read; kResMissing when it cannot.
std::int32_t ReadWhole(std::vector<std::uint8_t>* data) {
  data->assign(SysResLength(), 0);
  // ReadResource takes its range from these shared variables: from the start, for the full length,
  // matching the buffer just sized.
  FileOffset = 0;
  FileLen = SysResLength();
  return ReadResource(data->data(), static_cast<std::uint32_t>(data->size()));
}

// Tells an unused picture slot from a damaged one: 40 zero bytes at PresentOffset. It relies on
// the offset left by the ReadBitMapImage call that has just failed. With fewer than 40 bytes left
// in the file the answer is false, and the entry is listed as damaged.
bool IsPictureStub(const std::string& path, std::uint64_t fileSize) {
  std::vector<std::uint8_t> head;
  std::size_t n = PresentOffset + 40 <= fileSize ? 40 : 0;
  if (n == 0 || !ReadRaw(path, PresentOffset, n, &head)) return false;
  for (std::uint8_t b : head) {
    if (b != 0) return false;
  }
  return true;
}

// Reads each used resource in full, so the listing doubles as an integrity check; a single damaged
// entry makes the status 1.
int ListData(std::uint32_t count) {
  std::printf("data file, %" PRIu32 " directory entries\n", count);
  std::printf("%6s %10s %5s %-6s %7s  %s\n", "id", "offset", "type", "", "length", "");
  int damaged = 0;
  std::vector<std::uint8_t> data;
  // The counter is wider than an id so that a count of 65536 can end the loop.
  for (std::uint32_t id = 0; id < count; ++id) {
    if (!ReadResourceHeader(static_cast<std::uint16_t>(id))) {
      std::printf("%6" PRIu32 " %10" PRIu32 "  entry or header past the end of the file\n", id,
                  PresentOffset);
      ++damaged;
      continue;
    }
    const std::uint8_t type = SysResType();
    const char* note = "";
    // Tested before the read so that an empty slot is not counted as damage.
    if (type == 0xFF && SysResLength() == 0) {
      note = "unused";
    } else if (ReadWhole(&data) < 0) {
      note = "DAMAGED or unreadable";
      ++damaged;
    }
    std::printf("%6" PRIu32 " %10" PRIu32 " %5u %-6s %7u  %s\n", id, PresentOffset, type,
                TypeName(type), SysResLength(), note);
  }
  return damaged == 0 ? 0 : 1;
}

int ListGraphics(const std::string& path, std::uint64_t fileSize, std::uint32_t count) {
  std::printf("graphics file, %" PRIu32 " directory entries\n", count);
  int damaged = 0;
  for (std::uint32_t id = 0; id < count; ++id) {
    DibImage image;
    // This call also sets PresentOffset, which the stub test and all three output rows use.
    if (ReadBitMapImage(static_cast<std::uint16_t>(id), &image)) {
      const DibHeader& h = image.Header;
      std::printf("%6" PRIu32 " %10" PRIu32 "  %" PRId32 " x %" PRId32 ", %u bits, %zu colours, "
                  "compression %" PRIu32 ", image %" PRIu32 " bytes, %" PRIu32
                  "-byte header%s\n",
                  id, PresentOffset, h.Width, h.Height, h.BitCount, image.Colors.size(),
                  h.Compression, h.SizeImage, image.StoredHeaderSize,
                  image.HadFileHeader ? " after a file header" : "");
    } else if (IsPictureStub(path, fileSize)) {
      std::printf("%6" PRIu32 " %10" PRIu32 "  unused\n", id, PresentOffset);
    } else {
      std::printf("%6" PRIu32 " %10" PRIu32 "  not a usable picture\n", id, PresentOffset);
      ++damaged;
    }
  }
  return damaged == 0 ? 0 : 1;
}

// Prints rows of 16 bytes: offset, hex, then text. Empty data prints nothing.
void PrintHex(const std::vector<std::uint8_t>& data) {
  for (std::size_t at = 0; at < data.size(); at += 16) {
    std::printf("%08zx ", at);
    for (std::size_t i = 0; i < 16; ++i) {
      if (at + i < data.size()) {
        std::printf(" %02x", data[at + i]);
      } else {
        // As wide as one printed byte, so the text column of a short last row stays aligned.
        std::printf("   ");
      }
    }
    std::printf("  |");
    for (std::size_t i = 0; i < 16 && at + i < data.size(); ++i) {
      unsigned char c = data[at + i];
      std::putchar(c >= 0x20 && c < 0x7F ? c : '.');
    }
    std::printf("|\n");
  }
}

// The stored bytes of one resource: a data-file resource as delivered, a picture as stored.
bool ResourceBytes(const std::string& path, bool graphics, std::uint16_t id,
                   std::vector<std::uint8_t>* out, std::string* why) {
  if (!graphics) {
    if (!ReadResourceHeader(id)) {
      *why = "directory entry or header past the end of the file";
      return false;
    }
    // The type is looked at after a failed read, just to choose the message.
    if (ReadWhole(out) < 0) {
      *why = SysResType() == 0xFF ? "unused (storage type 255)" : "missing or damaged";
      return false;
    }
    return true;
  }
  DibImage image;
  if (!ReadBitMapImage(id, &image)) {
    *why = "not a usable picture";
    return false;
  }
  // Adds up the optional 14-byte file header, the picture header, the palette and the pixels. A
  // 12-byte header goes with 3-byte palette entries, others with 4-byte ones: a 40-byte header,
  // 256 colours and 64000 image bytes without a file header give 40 + 1024 + 64000 = 65064.
  std::uint64_t length = (image.HadFileHeader ? 14 : 0) + image.StoredHeaderSize +
                         image.Colors.size() * (image.StoredHeaderSize == 12 ? 3 : 4) +
                         image.Header.SizeImage;
  if (!ReadRaw(path, PresentOffset, static_cast<std::size_t>(length), out)) {
    *why = "cannot read the picture";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path, idText, outPath;
  int kind = 0;  // 0 by the name, 1 data, 2 graphics
  // Options and names may come in any order; the first plain argument is the file, the second the
  // id. If both kind options are given, the last one wins.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--data") {
      kind = 1;
    } else if (a == "--graphics") {
      kind = 2;
    } else if (a == "-o") {
      // Takes the next argument as the output name, even if it begins with a dash.
      if (++i >= argc) return Usage();
      outPath = argv[i];
    } else if (a == "-h" || a == "--help") {
      Usage();
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (path.empty()) {
      path = a;
    } else if (idText.empty()) {
      idText = a;
    } else {
      return Usage();
    }
  }
  if (path.empty() || (!outPath.empty() && idText.empty())) return Usage();
  const bool graphics = kind == 2 || (kind == 0 && EndsWithNoCase(path, ".rsr"));

  // Cleared so that a stale value is not reported when the open fails without setting errno.
  errno = 0;
  if (OpenResFile(path.c_str()) < 0) {
    return Fail("cannot open " + path + ": " +
                (errno != 0 ? std::strerror(errno) : "not a regular file"));
  }
  const std::uint64_t size = FileSize(path);
  if (size < 4) {
    CloseResFile();
    return Fail(path + ": not a resource file (" + std::to_string(size) + " bytes)");
  }

  int status = 0;
  if (idText.empty()) {
    // The line is left unfinished; the list function completes it with the file kind and entry
    // count.
    std::printf("%s: %" PRIu64 " bytes, ", path.c_str(), size);
    std::uint32_t count = DirectoryCount(size);
    status = graphics ? ListGraphics(path, size, count) : ListData(count);
    if (status != 0) std::fprintf(stderr, "%s: %s: damaged resources listed\n", gProgram, path.c_str());
  } else {
    char* end = nullptr;
    // Base 0 accepts decimal, hex and octal: "16", "0x10" and "020" all mean 16.
    unsigned long id = std::strtoul(idText.c_str(), &end, 0);
    // Rejects text with no digits, trailing characters and ids over 16 bits; a number too large
    // for strtoul comes back as its maximum and fails here too.
    if (end == idText.c_str() || *end != '\0' || id > 0xFFFF) {
      CloseResFile();
      return Usage();
    }
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ResourceBytes(path, graphics, static_cast<std::uint16_t>(id), &bytes, &why)) {
      status = Fail(path + ": resource " + std::to_string(id) + ": " + why);
    } else if (outPath.empty()) {
      PrintHex(bytes);
    } else {
      // Opened after the resource has been read, so a bad id leaves an existing output file
      // untouched.
      std::FILE* f = std::fopen(outPath.c_str(), "wb");
      bool ok = f != nullptr &&
                std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
      // Buffered bytes may not reach the disk until the close, so its result counts as well.
      if (f != nullptr && std::fclose(f) != 0) ok = false;
      if (!ok) status = Fail("cannot write " + outPath);
    }
  }
  CloseResFile();
  return status;
}
