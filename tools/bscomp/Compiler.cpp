// The compile: battleset.yaml and the database, scenario and text sources into VEMO.RES and
// VEMO.RSR.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "combat/Acoustic.h"
#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/BattlesetParameters.h"
#include "state/TrigTables.h"
#include "tools/bscomp/Art.h"
#include "tools/bscomp/Battleset.h"
#include "tools/rescodec/ResWriter.h"
#include "tools/bscomp/Database.h"
#include "tools/bscomp/Map.h"
#include "tools/bscomp/Outline.h"
#include "tools/bscomp/Scenario.h"

namespace bscomp {

namespace fs = std::filesystem;

// The tables lie back to back, so each offset is the previous one plus count times width, as in
// 416 + 40 x 8 = 736. The three vectors must stay within 40, 16 and 16 entries, which readNames
// checks; one more entry would overwrite the start of the next table.
Bytes encodeNames(const NamesBlock& n) {
  Bytes b(1340, 0);
  for (int i = 0; i < 4; i++) putText(b, 0 + 8 * i, n.sides[i], 8);
  for (int i = 0; i < 24; i++) putText(b, 32 + 16 * i, n.countries[i], 16);
  for (size_t i = 0; i < n.shipTypes.size(); i++) putText(b, 416 + 8 * i, n.shipTypes[i], 8);
  for (size_t i = 0; i < n.acTypes.size(); i++) putText(b, 736 + 12 * i, n.acTypes[i], 12);
  for (size_t i = 0; i < n.acShortTypes.size(); i++) putText(b, 928 + 5 * i, n.acShortTypes[i], 5);
  for (int i = 0; i < 8; i++) putText(b, 1008 + 10 * i, n.acStatus[i], 10);
  for (int i = 0; i < 21; i++) putText(b, 1088 + 12 * i, n.loadoutNames[i], 12);
  return b;
}

// Fills the derived fields of p and also installs them in the game's globals. geoToMap and
// mapToGeo read only those globals, so this must run before either, and the projection derived
// last is the one in force.
void deriveProjection(Projection& p) {
  double phi1 = p.phi1Deg * M_PI / 180.0;
  // Map units per nautical mile, at 64 units to a pixel: 0.8 nm per pixel gives 80. R is then the
  // earth's radius in map units, about 275,020, from 60 nm to a degree.
  double s = 64.0 / p.nmPerPixel;
  double R = s * 60.0 * 180.0 / M_PI;
  // Entry k is the distance from the cone's apex to the parallel at k degrees north. It shrinks
  // evenly with latitude, by 4800 units a degree at 0.8 nm per pixel.
  for (int k = 0; k < 90; k++) p.pTable[k] = int32_t(std::llround(R * (1.0 / std::tan(phi1) + phi1 - k * M_PI / 180.0)));
  p.p0 = int32_t(std::llround(R / std::tan(phi1)));
  // The sine of the standard parallel in 24-bit fixed point. The shift by 9 leaves a 15-bit
  // version: for 49 degrees, about 0.7547 becomes 24730.
  p.coneConstant24 = int32_t(std::llround(std::sin(phi1) * 16777216.0));
  p.coneConstant = p.coneConstant24 >> 9;
  p.originLat = degToSlivers(p.phi1Deg);
  p.originLon = degToSlivers(p.originLonDeg);
  // The game's projection reads these globals; the compiler runs it for every placement.
  UseComputedTrigTables();
  cone_constant24 = p.coneConstant24;
  cone_constant = p.coneConstant;
  ::p0 = p.p0;
  origin_lon = p.originLon;
  origin_x17 = p.originX17;
  origin_y17 = p.originY17;
  map_x_div = map_y_div = 16384;
  std::copy(p.pTable.begin(), p.pTable.end(), p_table);
  max_x = kMapWidth;
  max_y = kMapHeight;
}

// Uses the game's integer routine and ignores its Projection argument; the result follows the
// globals set by deriveProjection. Map units are 64ths of a pixel, hence the division.
void geoToMap(const Projection&, double latDeg, double lonDeg, double& x, double& y) {
  int32_t mx, my;
  LatToMap(degToSlivers(lonDeg), latToColat(latDeg), &mx, &my);
  x = mx / 64.0;
  y = my / 64.0;
}

// The upper bounds are exclusive, so a point at exactly x = 2048 is off the map.
bool onMap(const Projection& p, double latDeg, double lonDeg) {
  double x, y;
  geoToMap(p, latDeg, lonDeg, x, y);
  return x >= 0 && y >= 0 && x < kMapWidth && y < kMapHeight;
}

void mapToGeo(const Projection&, double x, double y, double& latDeg, double& lonDeg) {
  int32_t lon, lat;
  MapToLat(int32_t(std::lround(x * 64)), int32_t(std::lround(y * 64)), &lon, &lat);
  // A full circle is 2^27 slivers. The lat value from MapToLat is counted from the pole, so it is
  // taken from 0x2000000, a quarter circle: 0x1000000 comes out as 45 degrees.
  lonDeg = lon * 360.0 / 134217728.0;
  latDeg = (0x2000000 - lat) * 360.0 / 134217728.0;
}

namespace {

constexpr const char* kMain = "battleset.yaml";

// One entry of the data file before it is written; the resource id is the key of the ResourceSet
// that holds it.
struct Resource {
  uint8_t type = 0;  // 0 whole, 1 partial reads, 8/9 LZHUF
  Bytes data;        // as delivered
};
using ResourceSet = std::map<int, Resource>;
using PictureSet = std::map<int, Bytes>;

// Checks the projection over the whole map with the game's own integer routines: p_table
// strictly decreasing, the apex north of the map, and map -> geo -> map within one pixel.
void checkProjection(const Projection& p) {
  // Each parallel further north must lie closer to the apex, so an equal neighbour also fails.
  for (int k = 1; k < 90; k++)
    if (p.pTable[k] >= p.pTable[k - 1]) fail(kMain, "projection", "p_table is not strictly decreasing");
  if (p.coneConstant != p.coneConstant24 >> 9) fail(kMain, "projection", "cone constants disagree");
  int worst = 0;
  for (int y = 0; y <= kMapHeight; y += 32)
    for (int x = 0; x <= kMapWidth; x += 32) {
      int32_t mx = x * 64, my = y * 64;
      // The apex lies p0 units above origin_y17 on the map. With origin 48180 and p0 about 239,071
      // it is near row -190,891, well above row 0.
      if (int64_t(p.originY17) - my >= p.p0) fail(kMain, "projection", "the cone apex lies inside the map");
      int32_t lon, lat, bx, by;
      MapToLat(mx, my, &lon, &lat);
      // Here lat is the distance from the pole, so 0 is the pole itself and 0x2000000 the equator;
      // both are refused.
      if (lat <= 0 || lat >= 0x2000000) fail(kMain, "projection", "the map reaches outside the northern hemisphere");
      LatToMap(lon, lat, &bx, &by);
      worst = std::max({worst, std::abs(bx - mx), std::abs(by - my)});
    }
  // 64 map units make one pixel, so the largest error accepted on either axis is 63.
  if (worst >= 64)
    fail(kMain, "projection", "map -> geo -> map round trip is off by " + std::to_string(worst) + " map units");
}

std::string crlf(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '\n') o += '\r';
    o += c;
  }
  return o;
}

// A text store: texts with their NUL, and a directory of {u32 offset, u16 length} entries.
struct TextStore {
  Bytes data, dir;
  // The directory entry is written first, while data.size() is still the start of the new text.
  // The length counts the NUL, so adding "ab" and then an empty text gives {0, 3} and {3, 1}. The
  // u32 and u16 fields do not check for overflow; the callers limit the total size.
  void add(const std::string& t) {
    add32(dir, data.size());
    add16(dir, t.size() + 1);
    data.insert(data.end(), t.begin(), t.end());
    data.push_back(0);
  }
};

Rgb readRgb(const YAML::Node& n, const Entry& e) {
  if (!n.IsSequence() || n.size() != 3) e.fail("flag colours: expected [r, g, b]");
  int v[3];
  for (int i = 0; i < 3; i++) {
    // The range is tested on the int before narrowing, since 256 would otherwise turn into 0.
    v[i] = int(parseInteger(n[i], e, "colours"));
    if (v[i] < 0 || v[i] > 255) e.fail("flag colours: component out of range 0..255");
  }
  return {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2])};
}

struct Nation {
  bool used = false;
  int side = 0;
  Flag flag;
  std::string victoryText;
};

template <size_t N>
void textList(Entry& e, const char* key, std::array<std::string, N>& out, size_t maxLen) {
  // A missing key leaves out as the caller filled it, and a short list replaces only the first
  // entries, which is how defaults such as the launcher words survive. A null item becomes an
  // empty text and keeps its place.
  YAML::Node n = e.node(key);
  if (!n) return;
  if (!n.IsSequence() || n.size() > N) e.fail(std::string(key) + ": expected a list of at most " + std::to_string(N) + " texts");
  for (size_t i = 0; i < n.size(); i++) {
    std::string s = n[i].IsNull() ? "" : n[i].as<std::string>();
    if (s.size() > maxLen) e.fail(std::string(key) + ": '" + s + "' is longer than its field (" + std::to_string(maxLen) + ")");
    out[i] = s;
  }
}
// Unlike textList this replaces the whole of out, and only after every entry has passed, so the
// vector's size is the number of names in the source.
void textVector(Entry& e, const char* key, std::vector<std::string>& out, size_t max, size_t maxLen) {
  std::vector<std::string> v = e.names(key);
  if (v.size() > max) e.fail(std::string(key) + ": at most " + std::to_string(max) + " entries");
  for (auto& s : v)
    if (s.size() > maxLen) e.fail(std::string(key) + ": '" + s + "' is longer than its field (" + std::to_string(maxLen) + ")");
  out = v;
}

class BattlesetCompiler {
 public:
  BattlesetCompiler(const std::string& dir, const CompileOptions& opt) : dir_(dir), opt_(opt) {}

  // Reads and checks all sources first, then lays out resources and pictures in memory; it writes
  // no file. The order matters: the palette comes before any colour matching, the projection
  // before parameters and placements, and the names before the database and scenarios that receive
  // them. report is assigned only at the end, so a failed run leaves it untouched.
  void run(ResourceSet& res, PictureSet& pics, std::string& report) {
    YAML::Node root = loadYaml(dir_, kMain);
    Entry top(root, kMain, "battleset");
    std::string code = top.text("code", 4);
    if (code.size() != 4) top.fail("code: expected 4 letters");
    int number = int(top.integer("number", 1, 21));
    if (number != 2) top.fail("number: this compiler lays out battleset number 2 (map height 1478)");
    std::string palette = top.text("palette", 200);
    loadDesignPalette((fs::path(dir_) / palette).string(), palette);
    std::string title = top.text("title", 200);
    std::string description = joinParagraphs(top.text("description", 20000));

    readProjection(top);
    readNames(top);
    readNations(top);
    // The block is kept open here because the number of scenarios goes into it only once their
    // list has been read.
    Bytes params = readParameters(top, number);

    std::string maskFile = top.text("land_mask", 200);
    LandMask mask;
    std::string err;
    if (!readLandMask((fs::path(dir_) / maskFile).string(), mask, err)) fail(maskFile, "", err);
    if (mask.width != kMapWidth || mask.height != kMapHeight)
      fail(maskFile, "", "the land mask is " + std::to_string(mask.width) + " x " + std::to_string(mask.height) +
                             ", expected " + std::to_string(kMapWidth) + " x " + std::to_string(kMapHeight));
    std::vector<std::pair<int, int>> reefs;
    YAML::Node rn = top.node("reefs");
    for (auto r : rn) {
      if (!r.IsSequence() || r.size() != 2) top.fail("reefs: expected [cell column, cell row] pairs");
      reefs.push_back({r[0].as<int>(), r[1].as<int>()});
    }
    int coast = 0;
    Bytes map = buildLandMap(mask, kMapHeight, reefs, maskFile, &coast);
    // The game takes a reef cell for water wherever it asks what lies at a point.
    LandMask sea = mask;
    // Clears each 8 x 8 pixel reef cell in the copy alone: cell (10, 3) covers columns 80 to 87
    // and rows 24 to 31. The height test matters because 1478 is not a multiple of 8, so the last
    // cell row has just 6 pixel rows. The scenarios get this copy, the theatre picture the
    // original mask.
    for (auto [cx, cy] : reefs)
      for (int y = cy * 8; y < cy * 8 + 8 && y < sea.height; y++)
        for (int x = cx * 8; x < cx * 8 + 8 && x < sea.width; x++) sea.pixels[size_t(y) * sea.width + x] = 0;

    Database db;
    loadDatabase(dir_, names_, db);
    for (const Record& b : db.recs[kBase]) {
      if (!onMap(proj_, b.lat, b.lon))
        fail(b.file, b.name,
             "position " + std::to_string(b.lat) + ", " + std::to_string(b.lon) + " lies outside the map");
    }

    std::vector<std::string> scenFiles = top.names("scenarios");
    if (scenFiles.empty()) top.fail("scenarios: at least one scenario");
    // Scenario s is stored as resource 30 + s, so a 34th would land on 63, the parameter block.
    if (scenFiles.size() > 33) top.fail("scenarios: at most 33 scenarios (resources 30..62)");
    top.finish();
    // Offset 242 is the first byte after the two 28-byte SOSUS records that start at 186.
    put16(params, 242, scenFiles.size());

    UnitNames unitNames;
    std::vector<CompiledScenario> scens;
    // One UnitNames object is passed to every scenario in list order, and its data becomes the
    // single resource 29.
    for (auto& f : scenFiles) scens.push_back(compileScenario(dir_, f, db, names_, proj_, sea, unitNames));
    if (unitNames.data.size() > 65535) fail("scenarios", "", "unit names too large for resource 29");

    // Scenario texts: title, description, then part p of scenario s at p x N + s + 2.
    TextStore st;
    st.add(title);
    st.add(description);
    int N = int(scens.size());
    // The part is the outer loop, so all titles come first, then all descriptions, then the two
    // orders texts. With N = 3 the description of scenario 1 is text 1 x 3 + 1 + 2 = 6.
    for (int p = 0; p < 4; p++)
      for (int s = 0; s < N; s++) {
        const ScenarioTexts& t = scens[s].texts;
        st.add(p == 0 ? t.title : p == 1 ? t.description : t.orders[p - 2]);
      }
    if (st.data.size() > 65520) fail("scenarios", "texts", "scenario texts too large for resource 27 (at most 65520 bytes)");

    TextStore ct;
    for (auto& t : db.classTexts) ct.add(crlf(t));
    if (ct.data.size() > 65535) fail("texts", "", "class texts too large for resource 0");

    TextStore vt;
    bool sideHasText[2] = {false, false};
    // Every nation number gets an entry, used or not, so the directory can be indexed by nation;
    // an absent text costs one NUL byte. Nations 0 to 3 count for side 0 and 4 to 7 for side 1.
    for (int n = 0; n < 8; n++) {
      const std::string& t = nations_[n].victoryText;
      if (t.size() > 355) fail(kMain, "nation " + std::to_string(n), "victory text longer than 355 characters");
      vt.add(t);
      if (!t.empty()) sideHasText[n < 4 ? 0 : 1] = true;
    }
    for (int s = 0; s < 2; s++)
      if (!sideHasText[s]) fail(kMain, "nations", "side " + std::to_string(s) + " needs a nation with a victory text");

    // Resources of the data file.
    auto put = [&](int id, uint8_t type, Bytes data) {
      if (data.size() > 65535) fail("battleset", "resource " + std::to_string(id), "too large for a resource (65535 bytes)");
      // Whole resources become type 8 and all others type 9, so those already passed as 9 keep
      // their type.
      if (opt_.compressAll) type = type == 0 ? 8 : 9;
      // data is the lambda's own copy, so moving it leaves the caller's buffers intact.
      res[id] = {type, std::move(data)};
    };
    put(0, 1, ct.data);
    for (int r = 1; r <= 3; r++) put(r, 0, MakeTrigTableResource(r));
    put(4, 1, map);
    for (int k = 0; k < kKindCount; k++) put(5 + k, 0, db.table(k));
    put(21, 1, db.magazines);
    put(22, 0, encodeNames(names_));
    put(23, 9, ct.dir);
    put(26, 0, st.dir);
    put(27, 9, st.data);
    put(29, 1, unitNames.data);
    for (int s = 0; s < N; s++) put(30 + s, 0, scens[s].stream);
    put(63, 0, params);
    put(72, 1, buildOutlines(db));
    put(73, 1, vt.data);
    put(74, 0, vt.dir);

    // Pictures of the graphics file.
    pics[3] = packedPicture(theatrePicture(mask, 112, 81));
    // Notes which nations own at least one ship of type 'C', as only those get a carrier sinking
    // picture.
    bool carrier[8] = {};
    for (const Record& r : db.recs[kShip]) if (r.type == 'C') carrier[r.nation] = true;
    for (int n = 0; n < 8; n++) {
      // An unused nation has no flag colours, so none of its pictures are made.
      if (!nations_[n].used) continue;
      const Flag& f = nations_[n].flag;
      pics[108 + n] = packedPicture(flagPicture(f, 24, 16));
      if (!nations_[n].victoryText.empty()) pics[76 + n] = packedPicture(victoryPicture(f));
      if (carrier[n]) pics[84 + n] = packedPicture(sinkingPicture('C', f));
      pics[92 + n] = packedPicture(sinkingPicture('S', f));
      // In battleset 2 the sinking picture of a nation-4 submarine is 102 (98 + n).
      pics[n == 4 ? 102 : 100 + n] = packedPicture(sinkingPicture('U', f));
    }
    for (int k : {kShip, kSub, kAircraft})
      for (const Record& r : db.recs[k])
        if (r.picture < 768) pics[154 + r.picture] = packedPicture(classPicture(r));
    for (auto& [id, p] : pics)
      if (p.size() - 40 - 1024 > 65520) fail("pictures", std::to_string(id), "picture data larger than 65520 bytes");

    std::ostringstream rep;
    rep << "battleset " << code << " number " << number << ": " << N << " scenarios, " << coast << " coast cells\n";
    for (int k = 0; k < kKindCount; k++) rep << "  " << kindName(k) << ": " << db.recs[k].size() << "\n";
    for (int s = 0; s < N; s++) {
      const CompiledScenario& c = scens[s];
      rep << "scenario " << s << " \"" << c.texts.title << "\": " << c.stream.size() << " bytes, " << c.groups
          << " groups, " << c.units << " units, " << c.planes << " carried batches, " << c.paths << " paths, "
          << c.looseEvents << " loose events\n";
      if (opt_.verbose)
        for (auto& g : c.groupLetters) rep << "    " << g << "\n";
    }
    if (opt_.verbose) databaseReport(db, rep);
    for (auto& w : db.warnings) rep << "warning: " << w << "\n";
    report = rep.str();
  }

 private:
  // What the game will make of the sonars, mounts and submarine hulls, by its own routines.
  static void databaseReport(const Database& db, std::ostringstream& rep) {
    // The sonar routine depends on these three globals, so they are saved, set to fixed values for
    // a repeatable report, and put back after the loop.
    uint8_t savedNumber = BattleSetNumber;
    int savedSea = RFiftyTableSeaTypeIndex;
    int8_t savedCz = CzRange;
    BattleSetNumber = 2;
    RFiftyTableSeaTypeIndex = 0;
    CzRange = 33;  // the middle of battleset 2's draw at a new game (31..35)
    for (const Record& r : db.recs[kSonar]) {
      // Bytes 0 and 1 take the sonar's id, low byte first, and 2 to 9 the first eight bytes of its
      // record, which must be at least that long. The figures printed below are read from the same
      // array after the call.
      uint8_t res[13] = {};
      res[0] = uint8_t(diskId(kSonar, r.index));
      res[1] = uint8_t(diskId(kSonar, r.index) >> 8);
      std::copy(r.disk.begin(), r.disk.begin() + 8, res + 2);
      calculate_new_sonar_info(res);
      char line[160];
      // The ranges are 16-bit little-endian tenths of a mile: bytes 0x2C, 0x01 are 300, printed as
      // 30.0 nm.
      std::snprintf(line, sizeof line,
                    "sonar %-14s %c: column %d, active figure %d, passive figure %d, reference active %.1f nm, "
                    "passive %.1f nm, zones %d\n",
                    r.name.c_str(), r.disk[7], res[12], res[10], res[11], (res[2] | res[3] << 8) / 10.0,
                    (res[4] | res[5] << 8) / 10.0, res[6]);
      rep << line;
    }
    BattleSetNumber = savedNumber;
    RFiftyTableSeaTypeIndex = savedSea;
    CzRange = savedCz;
    for (int k : {kShip, kSub}) {
      for (const Record& r : db.recs[k]) {
        if (k == kSub) rep << "submarine " << r.name << ": base noise " << SubNoiseByName(r.name.c_str()) << "\n";
        for (uint16_t m : r.mounts) {
          // The first four bytes of a mount record are its position mask. Position 0 is the
          // highest bit, so 0x80000000 means position 0 and 0x00000001 position 31.
          uint32_t mask = get32(db.rec(m).disk, 0);
          std::string drawn;
          for (int pos = 0; pos < 32; pos++)
            if (mask & (1u << (31 - pos))) drawn += " " + std::to_string(pos);
          // Takes the first of eight zones that shares a bit with the mask. A form above 3 ends
          // the loop before FIRE_POS_BITS is indexed, and the zone is reported as none.
          int zone = -1;
          for (int j = 0; r.form <= 3 && j < 8 && zone < 0; j++)
            if (mask & FIRE_POS_BITS[r.form][j]) zone = j;
          rep << "mount " << r.name << " / " << db.rec(m).name << ": positions" << (drawn.empty() ? " none" : drawn)
              << ", fire zone " << (zone < 0 ? std::string("none") : std::to_string(zone)) << "\n";
        }
      }
    }
  }

  void readProjection(Entry& top) {
    YAML::Node n = top.node("projection");
    if (!n) top.fail("missing field 'projection'");
    Entry e(n, kMain, "projection");
    // The range 10 to 80 keeps the tangent in deriveProjection away from zero and from its pole at
    // 90 degrees.
    proj_.phi1Deg = e.real("standard_parallel", 10, 80);
    proj_.nmPerPixel = e.real("nm_per_pixel", 0.1, 10);
    proj_.originLonDeg = e.real("origin_lon", -180, 180);
    // The default 65536 is 1024 pixels x 64, the middle column of the 2048-pixel map. origin_y17
    // is given no such default here.
    proj_.originX17 = int32_t(e.integer("origin_x17", 0, 131072, 65536));
    proj_.originY17 = int32_t(e.integer("origin_y17", 0, 131072));
    e.finish();
    // The check runs the game's routines on the globals, so it has to come after deriveProjection
    // has set them.
    deriveProjection(proj_);
    checkProjection(proj_);
  }

  void readNames(Entry& top) {
    YAML::Node n = top.node("names");
    if (!n) top.fail("missing field 'names'");
    Entry e(n, kMain, "names");
    // Each length limit is one less than the field width in encodeNames, which leaves room for the
    // NUL. The country names are not read here; readNations fills them in.
    textList(e, "sides", names_.sides, 7);
    textVector(e, "ship_types", names_.shipTypes, 40, 7);
    textVector(e, "aircraft_types", names_.acTypes, 16, 11);
    textVector(e, "aircraft_short_types", names_.acShortTypes, 16, 4);
    textList(e, "aircraft_status", names_.acStatus, 9);
    textList(e, "loadout_roles", names_.loadoutNames, 11);
    e.finish();
  }

  void readNations(Entry& top) {
    YAML::Node n = top.node("nations");
    if (!n || !n.IsSequence()) top.fail("nations: expected a list");
    for (auto x : n) {
      Entry e(x, kMain, "nation");
      int num = int(e.integer("number", 0, 7));
      // The number is read once to build a label that names the nation in later messages. It is
      // read again through ne because ne is the entry that gets finished.
      Entry ne(x, kMain, "nation " + std::to_string(num));
      ne.integer("number", 0, 7);
      if (nations_[num].used) ne.fail("nation defined twice");
      Nation& nat = nations_[num];
      nat.used = true;
      names_.countries[num] = ne.text("name", 15);
      nat.side = num < 4 ? 0 : 1;
      nat.victoryText = ne.text("victory_text", 355, "");
      YAML::Node f = ne.node("flag");
      if (!f || !f.IsMap()) ne.fail("flag: expected {design, colours}");
      Entry fe(f, kMain, ne.entry() + " flag");
      nat.flag.design = fe.text("design", 20);
      // flagPicture draws any unknown design as a canton, so a misspelt name would go unnoticed
      // without this test.
      if (nat.flag.design != "bands" && nat.flag.design != "stripes" && nat.flag.design != "cross" &&
          nat.flag.design != "canton")
        fe.fail("design: '" + nat.flag.design + "' is not bands, stripes, cross or canton");
      for (auto c : fe.node("colours")) nat.flag.colours.push_back(readRgb(c, fe));
      if (nat.flag.colours.empty()) fe.fail("colours: at least one colour");
      fe.finish();
      ne.finish();
    }
  }

  // Builds the 752-byte block at fixed offsets; bytes not written stay zero. It copies the derived
  // projection values, so readProjection must have run.
  Bytes readParameters(Entry& top, int number) {
    YAML::Node n = top.node("parameters");
    if (!n) top.fail("missing field 'parameters'");
    Entry e(n, kMain, "parameters");
    Bytes b(752, 0);
    put8(b, 1, number);
    std::array<std::string, 2> sosusNames;
    textList(e, "sosus_names", sosusNames, 7);
    for (int i = 0; i < 2; i++) putText(b, 86 + 8 * i, sosusNames[i], 8);
    // These words stand unless the source replaces them; a list of two changes only the first two.
    std::array<std::string, 6> cav = {"Tube", "Rail", "Barrel", "Pad", "Cell", "Rotary Cannon"};
    textList(e, "launcher_words", cav, 13);
    for (int i = 0; i < 6; i++) putText(b, 102 + 14 * i, cav[i], 14);
    YAML::Node sosus = e.node("sosus");
    if (sosus && (!sosus.IsSequence() || sosus.size() > 2)) e.fail("sosus: at most 2 lines");
    int i = 0;
    for (auto s : sosus) {
      Entry se(s, kMain, "sosus line " + std::to_string(i + 1));
      double north = se.real("north", 0, 89), south = se.real("south", 0, 89);
      double west = se.real("west", -180, 180), eastLon = se.real("east", -180, 180);
      // West must not exceed east as plain numbers, so a line cannot be given across the 180
      // degree meridian.
      if (north < south || eastLon < west) se.fail("north must not be south of south, nor east west of west");
      // Two records of 28 bytes fit between the launcher words, which end at 186, and the scenario
      // count at 242; hence the limit of two lines.
      size_t o = 186 + 28 * i;
      put32(b, o + 4, uint32_t(latToColat(north)));
      put32(b, o + 8, uint32_t(latToColat(south)));
      put32(b, o + 12, uint32_t(degToSlivers(west)));
      put32(b, o + 16, uint32_t(degToSlivers(eastLon)));
      put8(b, o + 24, se.integer("side", 0, 1));
      put8(b, o + 25, se.integer("sensitivity", 0, 255));
      put8(b, o + 26, se.integer("range", 0, 255));
      // Checks all four corners, since a conic map can hold one corner of a latitude and longitude
      // box and not another.
      for (double la : {north, south})
        for (double lo : {west, eastLon}) checkInside(se, la, lo);
      se.finish();
      i++;
    }
    put32(b, 248, uint32_t(proj_.coneConstant24));
    put32(b, 252, uint32_t(proj_.p0));
    put32(b, 256, uint32_t(proj_.originX17));
    put32(b, 260, uint32_t(proj_.originY17));
    put32(b, 264, uint32_t(proj_.originLat));
    put32(b, 268, uint32_t(proj_.originLon));
    put32(b, 272, uint32_t(proj_.coneConstant));
    put32(b, 284, 16384);
    put32(b, 288, 16384);
    // 90 entries of 4 bytes end at 652, exactly where the weather percentages begin.
    for (int k = 0; k < 90; k++) put32(b, 292 + 4 * k, uint32_t(proj_.pTable[k]));
    // Each value includes those before it: 20, 50, 100 stands for shares of 20, 30 and 50 percent.
    // Equal neighbours are allowed and give the later one no share. The count is returned so that
    // the starting points can be matched to it.
    auto cumulative = [&](const char* key, size_t off) {
      auto v = e.integers(key, 0, 100);
      if (v.empty() || v.size() > 8) e.fail(std::string(key) + ": expected 1 to 8 cumulative percents");
      for (size_t k = 1; k < v.size(); k++)
        if (v[k] < v[k - 1]) e.fail(std::string(key) + ": percents must not decrease");
      if (v.back() != 100) e.fail(std::string(key) + ": the last percent must be 100");
      for (size_t k = 0; k < v.size(); k++) put8(b, off + k, v[k]);
      return v.size();
    };
    size_t points = cumulative("weather_points", 652);
    cumulative("weather_direction", 660);
    YAML::Node ws = e.node("weather_start");
    // Needs at least as many starting points as weather_points has percents. Extra ones, up to 8,
    // are stored too, and 8 pairs fill the space from 668 to 732.
    if (!ws || !ws.IsSequence() || ws.size() < points || ws.size() > 8)
      e.fail("weather_start: expected a [lat, lon] for every weather point");
    for (size_t k = 0; k < ws.size(); k++) {
      if (!ws[k].IsSequence() || ws[k].size() != 2) e.fail("weather_start: expected [lat, lon] points");
      double la = parseReal(ws[k][0], e, "weather_start"), lo = parseReal(ws[k][1], e, "weather_start");
      checkInside(e, la, lo);
      // The source gives latitude first, the block stores longitude first.
      put32(b, 668 + 8 * k, uint32_t(degToSlivers(lo)));
      put32(b, 672 + 8 * k, uint32_t(latToColat(la)));
    }
    auto pair = [&](const char* key, size_t off, int64_t lo, int64_t hi) {
      auto v = e.integers(key, lo, hi);
      if (v.size() != 2) e.fail(std::string(key) + ": expected one value per side");
      // A negative value is kept as its two's complement byte, so a bearing_only_modifier of -5 is
      // stored as 251.
      put8(b, off, uint8_t(v[0]));
      put8(b, off + 1, uint8_t(v[1]));
    };
    pair("full_load_percent", 732, 0, 100);
    pair("not_loaded_percent", 734, 0, 100);
    pair("failure_chance", 736, 0, 120);
    auto rep = e.integers("repair_percent", 0, 100);
    if (rep.size() != 8) e.fail("repair_percent: expected 8 values (side x 4 + severity)");
    // Side 1 with severity 2 is value 6 and goes to offset 744.
    for (int k = 0; k < 8; k++) put8(b, 738 + k, rep[k]);
    pair("bearing_only_modifier", 746, -128, 127);
    e.finish();
    return b;
  }

  // Goes through the projection globals, so it is usable only after readProjection. The bounds are
  // those of onMap, but the message belongs to the entry being read.
  void checkInside(const Entry& e, double lat, double lon) {
    double x, y;
    geoToMap(proj_, lat, lon, x, y);
    if (!(x >= 0 && y >= 0 && x < kMapWidth && y < kMapHeight))
      e.fail("position " + std::to_string(lat) + ", " + std::to_string(lon) + " lies outside the map");
  }

  std::string dir_;
  CompileOptions opt_;
  Projection proj_;
  NamesBlock names_;
  // Indexed by nation number; an entry with used still false was not in the source.
  std::array<Nation, 8> nations_;
};

// Writes bytes to path through a temporary file in the same folder, so that a failed compile
// never leaves a half-written file.
bool writeAtomically(const std::string& path, const Bytes& data, std::string& error) {
  std::string tmp = path + ".tmp";
  {
    // The inner block closes the stream before the rename, so that its buffered bytes have gone to
    // the temporary file by then.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) {
      error = path + ": cannot write";
      return false;
    }
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    if (!f) {
      error = path + ": write failed";
      f.close();
      fs::remove(tmp);
      return false;
    }
  }
  std::error_code ec;
  // An existing file at path is replaced by the rename. Up to this point it has not been touched.
  fs::rename(tmp, path, ec);
  if (ec) {
    error = path + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

// Both file images are complete in memory before anything is written, so an error in the sources
// or in a resource leaves the disk as it was. Source and YAML errors thrown during the compile end
// up as text in error.
bool compileBattleset(const std::string& srcDir, const std::string& resPath, const std::string& rsrPath,
                      const CompileOptions& opt, std::string& error, std::string* report) {
  ResourceSet res;
  PictureSet pics;
  std::string rep;
  Bytes resFile, rsrFile;
  try {
    BattlesetCompiler(srcDir, opt).run(res, pics, rep);
    ResWriter data;
    // One more than the highest resource id, 74; a new resource with a higher id needs a larger
    // count here.
    ResWriterSetCount(data, 75);
    for (const auto& [id, r] : res)
      if (!ResWriterAdd(data, uint16_t(id), r.type, r.data.data(), r.data.size(), &error)) return false;
    if (!ResWriterBuild(data, &resFile, &error)) return false;
    ResWriter graphics;
    graphics.Kind = ResFileKind::Graphics;
    // The map is sorted, so its last key is the highest picture id. It is never empty, because run
    // always stores the theatre picture as 3.
    ResWriterSetCount(graphics, uint16_t(pics.rbegin()->first + 1));
    for (const auto& [id, p] : pics)
      if (!ResWriterAddPicture(graphics, uint16_t(id), p.data(), p.size(), &error)) return false;
    if (!ResWriterBuild(graphics, &rsrFile, &error)) return false;
  } catch (const SourceError& e) {
    error = e.what();
    return false;
  } catch (const YAML::Exception& e) {
    error = std::string("bad source: ") + e.what();
    return false;
  }
  std::error_code ec;
  if (!writeAtomically(resPath, resFile, error)) return false;
  if (!writeAtomically(rsrPath, rsrFile, error)) {
    // The two files belong together, so the data file just written is removed when the graphics
    // file cannot follow it.
    fs::remove(resPath, ec);
    return false;
  }
  // The caller may pass null, and the report is handed over only after both files are in place.
  if (report) *report = rep;
  return true;
}

}  // namespace bscomp
