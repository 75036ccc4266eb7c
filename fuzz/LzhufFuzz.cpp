// Fuzz target: the LZHUF decoder over a file. The first four input bytes give the number of
// decoded bytes to skip and to deliver; the rest is the stream.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "state/Lzhuf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz_input::ScratchPath("stream.lzh");
  fuzz_input::Cursor c{data, size};
  const uint32_t skip = c.Take(2);
  const uint32_t count = c.Take(2);
  // Rewriting the file keeps its inode, so one descriptor serves every input.
  if (!fuzz_input::WriteFile(path, c.data, c.size)) return 0;
  static const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0) return 0;
  std::vector<uint8_t> out(count ? count : 1);
  const int32_t fromFile = lzh_decomp(uint16_t(fd), out.data(), skip, count);
  // The decoder in memory reads the same stream the same way.
  std::vector<uint8_t> again(out.size());
  const int32_t fromMemory = LzhDecodeMemory(c.data, c.size, again.data(), skip, count);
  if (fromFile != fromMemory || (fromFile >= 0 && out != again)) __builtin_trap();
  return 0;
}
