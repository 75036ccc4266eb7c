// The design palette of the graphics file's pictures: the art library's palette (bitmap 320),
// read from its source, and the nearest design colour to a wanted one.
#pragma once
#include <cstdint>
#include <string>

#include "tools/artbuild/ArtCanvas.h"
#include "tools/artbuild/ArtFormats.h"
#include "tools/artbuild/ArtPalette.h"

namespace bscomp {

// Reads the palette source; a SourceError naming the file on failure.
void loadDesignPalette(const std::string& path, const std::string& shownName);
const Palette& designPalette();
// The design entry (10..245) closest to the colour.
std::uint8_t nearestColour(Rgb c);
inline Bytes packedPicture(const Canvas& c) { return PackedDib8(c, designPalette()); }

}  // namespace bscomp
