// Ship outlines (resource 72): plan-view silhouettes by picture number.
#pragma once
#include <utility>
#include <vector>

#include "tools/bscomp/Bytes.h"
#include "tools/bscomp/Database.h"

namespace bscomp {

using Polygon = std::vector<std::pair<int, int>>;

struct Outline {
  Polygon hull;
  std::vector<Polygon> decks;  // drawn dark grey, the last one light grey
};

// The outline of a class: its explicit 'outline' source, or one generated from its length,
// beam and type. Throws SourceError when a polygon breaks the format's rules.
Outline classOutline(const Record& r);
Bytes encodeOutline(const Outline& o, const Record& r);
// Resource 72: an 8-byte index entry for every picture number up to the largest one of a ship or
// submarine class, then the outlines.
Bytes buildOutlines(const Database& db);

}  // namespace bscomp
