#include "shell/ShipPicture.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "shell/GameSetup.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/Trig.h"

namespace {

constexpr int kOutlineResource = 72;
constexpr int kMaxPolygon = 125;

struct Turn {
  int32_t c, s;
  int cx, cy;
  POINT At(int x, int y) const {
    return {((x - 127) * c >> 15) - ((y - 127) * s >> 15) + cx, ((x - 127) * s >> 15) + ((y - 127) * c >> 15) + cy};
  }
};

// Reads pairs from pos up to a marker pair (one of the markers); returns the marker's first
// byte, or -1 at the end of the block.
int ReadPolygon(const uint8_t* p, size_t n, size_t* pos, const Turn& t, std::vector<POINT>* out, bool hull) {
  out->clear();
  bool first = true;
  while (*pos + 1 < n) {
    const int x = p[*pos], y = p[*pos + 1];
    *pos += 2;
    const bool marker = x == y && (x == 0 || (!hull && (x == 2 || x == 3)));
    if (marker && (hull || !(first || out->size() == 1))) return x;
    if (out->size() < size_t(kMaxPolygon)) out->push_back(t.At(x, y));
    first = false;
  }
  return -1;
}

}  // namespace

int ShipOutlineNumber(const Unit* unit) {
  if (!unit) return -1;
  const int kind = annex_kind(unit->Class);
  if (kind != kShipAnnex && kind != kSubAnnex) return -1;
  const uint8_t* rec = annex_record(unit->Class);
  if (!rec) return -1;
  int picture = annex_u16(rec, 2);
  const int bs = BattleSetNumber;
  if (kind == kShipAnnex && (bs == 8 || bs == 12 || bs == 16) && picture == 238) picture = 23;
  if (kind == kSubAnnex && bs == 4 && (picture == 143 || picture == 145 || picture == 146)) picture = 148;
  return picture;
}

void ShowShip(HDC dc, Unit* unit, const int16_t*, int16_t, const int16_t*, int16_t count, int16_t cx, int16_t cy) {
  if (!dc || !unit || !unit->Group || !std::strchr("SCU", unit->Type) || !unit->Type) return;
  if (count != 0 && unit->Group->Side != FriendlySide && unit->Contact == 0) return;
  const int picture = ShipOutlineNumber(unit);
  if (picture < 0) return;
  std::vector<uint8_t> res;
  if (!ReadWholeResource(kOutlineResource, res)) return;
  const size_t entry = size_t(picture) * 8;
  if (entry + 8 > res.size()) return;
  const uint32_t offset = annex_u32(res.data(), int(entry));
  const uint32_t length = annex_u32(res.data(), int(entry) + 4) & 0xFFFF;
  if (offset < 1 || offset > 2000000 || uint64_t(offset) + length > res.size()) return;
  const uint8_t* p = res.data() + offset;
  const int32_t heading = DegSliver(unit->Course);
  const Turn t{icos(heading), isin(heading), cx, cy};

  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  std::vector<POINT> poly;
  size_t pos = 0;
  if (ReadPolygon(p, length, &pos, t, &poly, true) >= 0 && poly.size() > 2) Polygon(dc, poly.data(), int(poly.size()));
  bool secondSeen = false;
  for (;;) {
    const int marker = ReadPolygon(p, length, &pos, t, &poly, false);
    if (marker < 0) break;
    bool light = marker == 3 || (marker == 2 && secondSeen);
    if (marker == 2) secondSeen = true;
    SelectObject(dc, GetStockObject(light ? LTGRAY_BRUSH : DKGRAY_BRUSH));
    if (poly.size() > 2) Polygon(dc, poly.data(), int(poly.size()));
    if (marker == 3) break;
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);

  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  char text[64], part[40];
  const int x = cwhalf, y = chhalf / 2;
  if (unit->Group->Side != FriendlySide) {
    MakeTargetDescString(part, unit);
    TextOut(dc, x, y, part, int(std::strlen(part)));
  } else {
    GetUnitClass(part, unit);
    std::snprintf(text, sizeof text, "Class: %s", part);
    TextOut(dc, x, y, text, int(std::strlen(text)));
    std::snprintf(text, sizeof text, "Name : %.*s", int(sizeof unit->Name), unit->Name);
    TextOut(dc, x, y + charHeight + 1, text, int(std::strlen(text)));
    std::snprintf(text, sizeof text, "Group: %.4s", unit->Group->Id);
    TextOut(dc, x, y + 2 * charHeight + 1, text, int(std::strlen(text)));
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}
