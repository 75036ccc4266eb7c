// Test helpers for the resource reader: a temporary file holding given bytes, and a data file
// (directory, 5-byte headers, data) and a graphics file built by hand.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "state/ResourceFile.h"

// A file with the given bytes, removed (and ResFile closed) when the test ends.
class TempResFile {
 public:
  explicit TempResFile(const std::vector<std::uint8_t>& bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "seavane-res-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd >= 0) {
      std::size_t done = 0;
      while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(fd);
      path_ = name.data();
    }
  }
  ~TempResFile() {
    CloseResFile();
    if (!path_.empty()) std::remove(path_.c_str());
  }
  TempResFile(const TempResFile&) = delete;
  TempResFile& operator=(const TempResFile&) = delete;

  const std::string& path() const { return path_; }
  // Opens the file into ResFile; true when it worked.
  bool Open() const { return OpenResFile(path_.c_str()) >= 0; }

 private:
  std::string path_;
};

struct HandResource {
  std::uint8_t type;
  std::uint16_t length;             // the header's length
  std::vector<std::uint8_t> bytes;  // what follows the header
};

// Directory of one entry per resource, then each resource's header and bytes in order.
inline std::vector<std::uint8_t> BuildHandContainer(const std::vector<HandResource>& res) {
  std::vector<std::uint8_t> out(res.size() * 4, 0);
  for (std::size_t i = 0; i < res.size(); ++i) {
    std::uint32_t at = static_cast<std::uint32_t>(out.size());
    for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<std::uint8_t>(at >> (8 * b));
    out.insert(out.end(), {0, 0, res[i].type, static_cast<std::uint8_t>(res[i].length & 0xFF),
                           static_cast<std::uint8_t>(res[i].length >> 8)});
    out.insert(out.end(), res[i].bytes.begin(), res[i].bytes.end());
  }
  return out;
}

// A graphics file built by hand: the directory, then each picture (BMP bytes) at its offset.
inline std::vector<std::uint8_t> HandGraphicsFile(
    const std::vector<std::vector<std::uint8_t>>& pictures) {
  std::vector<std::uint8_t> out(pictures.size() * 4, 0);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    std::uint32_t at = static_cast<std::uint32_t>(out.size());
    for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<std::uint8_t>(at >> (8 * b));
    out.insert(out.end(), pictures[i].begin(), pictures[i].end());
  }
  return out;
}

inline std::vector<std::uint8_t> CountingBytes(std::size_t n, unsigned seed = 0) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 7 + seed) & 0xFF);
  return v;
}

// Resets the partial-read request before each test and closes ResFile after it.
class ResFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileOffset = 0;
    FileLen = 0;
  }
  void TearDown() override { CloseResFile(); }
};

// The whole content of a file, empty when it cannot be read.
inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  std::uint8_t chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return bytes;
}
