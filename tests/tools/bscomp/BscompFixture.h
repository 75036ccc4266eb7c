// Shared by the battleset compiler tests: a private folder per test, copies of the sample's
// sources, compiling them, and reading resources back with the game's own reader.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/bscomp/Battleset.h"

namespace bscomp_test {

using Bytes = std::vector<std::uint8_t>;

// A new empty folder under the test output folder, unique to this process and call.
std::string freshDir(const std::string& tag);
// Copies data/battlesets/VEMO and the palette source into root, keeping their relative places;
// returns the copied battleset folder.
std::string copySampleSources(const std::string& root);
// Compiles the sample's own sources into root/VEMO.RES and root/VEMO.RSR; fails the test on error.
void compileSample(const std::string& root, const bscomp::CompileOptions& opt = {});
Bytes readFile(const std::string& path);

// Opens a container with the game's reader and delivers resource id whole (every storage type).
// Returns false when the reader reports it missing.
bool deliver(const std::string& file, uint16_t id, Bytes& out, uint8_t* type = nullptr);

inline uint32_t u16(const Bytes& b, size_t o) { return uint32_t(b.at(o)) | uint32_t(b.at(o + 1)) << 8; }
inline int32_t i16(const Bytes& b, size_t o) { return int16_t(u16(b, o)); }
inline uint32_t u32(const Bytes& b, size_t o) { return u16(b, o) | u16(b, o + 2) << 16; }
inline int32_t i32(const Bytes& b, size_t o) { return int32_t(u32(b, o)); }

}  // namespace bscomp_test
