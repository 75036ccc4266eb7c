// The two container files: the data file (directory of offsets, each resource behind a 5-byte
// header with its storage type and delivered length) and the graphics file (directory of
// offsets, each picture a packed DIB at its offset, unused entries a 40-byte zero stub).
#pragma once
#include <map>
#include <string>

#include "tools/bscomp/Bytes.h"

namespace bscomp {

struct Resource {
  uint8_t type = 0;  // 0 whole, 1 partial reads, 8/9 LZHUF
  Bytes data;        // delivered (decompressed) bytes
};
using ResourceSet = std::map<int, Resource>;
using PictureSet = std::map<int, Bytes>;

// Lays out the data file with entries 0..count-1; unlisted ids get the shared stub (type 0xFF,
// length 0). False with a message when a resource cannot be stored.
bool buildDataFile(const ResourceSet& res, int count, Bytes& out, std::string& error);
// Lays out the graphics file with entries 0 .. the largest picture id.
Bytes buildGraphicsFile(const PictureSet& pics);

}  // namespace bscomp
