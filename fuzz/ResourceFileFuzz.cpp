// Fuzz target: the resource container read through its entries. The input is the file; its
// first bytes are also taken as the partial-read requests, so the same file is read whole, in
// part and into fresh blocks.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "state/ResourceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz_input::ScratchPath("resource.res");
  if (!fuzz_input::WriteFile(path, data, size)) return 0;
  if (OpenResFile(path.c_str()) < 0) return 0;
  fuzz_input::Cursor c{data, size};
  // The ids the directory can hold, and a few beyond it, up to kMostIds: every id goes through
  // the same reads, and more of them only make each execution longer.
  constexpr uint32_t kMostIds = 16;
  const uint32_t ids = size / 4 + 2 < kMostIds ? uint32_t(size / 4 + 2) : kMostIds;
  std::vector<uint8_t> buffer(70000);
  for (uint32_t id = 0; id < ids; ++id) {
    FileOffset = c.Take(2);
    FileLen = uint16_t(c.Take(2));
    const uint32_t capacity = id % 3 == 0 ? uint32_t(buffer.size()) : c.Take(2);
    ReadData(uint16_t(id), buffer.data(), capacity < buffer.size() ? capacity : buffer.size());
    if (ReadResourceHeader(uint16_t(id))) {
      SysResType();
      SysResLength();
      ReadResource(buffer.data(), 512);
    }
    uint8_t* block = nullptr;
    FileOffset = c.Take(1);
    FileLen = uint16_t(c.Take(1));
    ReadDataToPtr(uint16_t(id), &block);
    DisposResBlock(&block);
    DibImage image;
    if (ReadBitMapImage(uint16_t(id), &image)) DibPixelIndex(image, 0, 0);
  }
  CloseResFile();
  return 0;
}
