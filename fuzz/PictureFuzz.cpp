// Fuzz target: a picture as stored in the graphics file and as a bitmap resource. The input is
// one picture: read through the graphics file's reader (as the only picture of a one-entry
// file), through the drawing layer's DIB decoding and DIB sections, and made a packed picture.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/Win.h"
#include "shell/PackedPictures.h"
#include "state/ResourceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz_input::ScratchPath("pictures.rsr");
  std::vector<uint8_t> file(4 + size);
  file[0] = 4;  // picture 0 right after the directory
  if (size) std::memcpy(file.data() + 4, data, size);
  if (fuzz_input::WriteFile(path, file.data(), file.size()) && OpenResFile(path.c_str()) >= 0) {
    DibImage image;
    if (ReadBitMapImage(0, &image)) DibPixelIndex(image, image.Header.Width - 1, 0);
    CloseResFile();
  }
  uint8_t* packed = nullptr;
  size_t packedSize = 0;
  if (WinDecodeBmp(data, size, &packed, &packedSize)) WinFreeDecodedBmp(packed);
  if (HBITMAP bitmap = WinCreateBitmapFromBmp(data, size)) DeleteObject(bitmap);
  if (uint8_t* dib = MakeRawDIB(data, size)) {
    DibBlockSize(dib);
    FreeRawDIB(dib);
  }
  return 0;
}
