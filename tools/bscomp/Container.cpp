/*
 * Lays out two container images in memory: a directory of 32-bit offsets first, then the payloads
 * in ascending id order. Every entry first points at a shared stub, and listed ids are then
 * redirected to their own data.
 */
#include "tools/bscomp/Container.h"

namespace bscomp {

bool buildDataFile(const ResourceSet& res, int count, Bytes& out, std::string& error) {
  out.assign(size_t(count) * 4, 0);
  size_t stub = out.size();
  put8(out, stub + 2, 0xFF);  // shared stub: type 0xFF, length 0
  put16(out, stub + 3, 0);
  for (int id = 0; id < count; id++) put32(out, size_t(id) * 4, stub);
  for (const auto& [id, r] : res) {
    if (id < 0 || id >= count) {
      error = "resource " + std::to_string(id) + " outside the directory";
      return false;
    }
    if (r.data.size() > 65535) {
      error = "resource " + std::to_string(id) + " longer than 65535 bytes";
      return false;
    }
    put32(out, size_t(id) * 4, out.size());
    uint8_t type = r.type;
    if (type == 8 || type == 9) type = 0;  // until the LZHUF encoder is linked: stored whole
    add16(out, 0);
    add8(out, type);
    add16(out, r.data.size());
    addBytes(out, r.data);
  }
  return true;
}

Bytes buildGraphicsFile(const PictureSet& pics) {
  // An empty set still gets one entry, pointing at the stub at offset 4. With 5 as the largest id,
  // count is 6 and the stub starts at 24.
  int count = pics.empty() ? 1 : pics.rbegin()->first + 1;
  Bytes out(size_t(count) * 4, 0);
  size_t stub = out.size();
  out.resize(stub + 40, 0);
  for (int id = 0; id < count; id++) put32(out, size_t(id) * 4, stub);
  for (const auto& [id, p] : pics) {
    put32(out, size_t(id) * 4, out.size());
    addBytes(out, p);
  }
  return out;
}

}  // namespace bscomp
