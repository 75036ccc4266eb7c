// Generated pictures of the graphics file: theatre, flags, victory and sinking scenes, classes.
#pragma once
#include <string>
#include <vector>

#include "tools/bscomp/Database.h"
#include "tools/bscomp/Map.h"
#include "tools/bscomp/Pictures.h"

namespace bscomp {

struct Flag {
  std::string design;  // "bands" (vertical), "stripes" (horizontal), "cross", "canton"
  std::vector<Rgb> colours;
};

constexpr int kStaffW = 240, kStaffH = 180;

Canvas theatrePicture(const LandMask& mask, int w, int h);
Canvas flagPicture(const Flag& f, int w, int h);
Canvas victoryPicture(const Flag& f);
Canvas sinkingPicture(char type, const Flag& f);
Canvas classPicture(const Record& r);

}  // namespace bscomp
