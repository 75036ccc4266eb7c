// Fuzz target support: the input written to a file of the process's own (the readers take
// paths and descriptors), and small integers taken from the front of the input.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_input {

// A path under TMPDIR (else /dev/shm, a memory file system, where it can be written, else /tmp)
// unique to this process, ending in name. Each execution writes its input there: kept in memory,
// that costs no disk work.
inline std::string ScratchPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(dir) + "/seavane-fuzz-" + std::to_string(getpid()) + "-" + name;
}

// Writes size bytes to path, replacing what it held; false when the write fails.
inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool whole = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && whole;
}

// Takes the input's front bytes as little-endian integers; 0 once the input is used up.
struct Cursor {
  const uint8_t* data;
  size_t size;
  uint32_t Take(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes && size; ++i, ++data, --size) v |= uint32_t(*data) << (8 * i);
    return v;
  }
};

}  // namespace fuzz_input
