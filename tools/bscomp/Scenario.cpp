/*
 * Compiles one scenario source into a byte stream and its texts. Groups are read in passes: names
 * and ids first, then units, then paths and events, because an event may name a group or unit
 * listed later. Each pass appends finished records to member lists and adds every class it uses to
 * a closure of needed database records. Once all random starts are known, the first path points
 * are filled in and the tracks are tested against the land mask; only then are the lists written
 * out in stream order.
 */
#include "tools/bscomp/Scenario.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "state/ScenarioLoad.h"
#include "tools/bscomp/Map.h"

namespace bscomp {

// Returns the offset of a name in the shared table. Equal names share one zero-terminated string:
// if 'Alpha' is added first it lies at 0, the next new name at 6, and a second 'Alpha' gets 0
// again.
uint32_t UnitNames::add(const std::string& name) {
  auto it = offsets.find(name);
  if (it != offsets.end()) return it->second;
  uint32_t off = uint32_t(data.size());
  data.insert(data.end(), name.begin(), name.end());
  data.push_back(0);
  offsets[name] = off;
  return off;
}

namespace {

constexpr double kDuPerNm = 6211.0;

// The types nest in a ring: a path holds legs, a leg holds events, and an event may own a further
// path. The forward declaration lets the leg's vector name the event type before it is complete.
struct Event;
struct Leg {
  int32_t lon = 0, colat = 0;
  std::string label;  // the path point's entry, for messages
  std::vector<Event> events;
};
struct Path {
  char id[2] = {0, 0};
  std::vector<Leg> legs;
};
// One order or occurrence, with the payload already in stream form. An event without a group keeps
// two zero bytes as owner, and unit 0xFF stands for no particular unit. The owned path makes
// events movable but not copyable, and legs and paths with them.
struct Event {
  char owner[2] = {0, 0};
  uint8_t unit = 0xFF;
  uint32_t time = 0;
  uint8_t typeMode = 0;
  Bytes payload;
  std::unique_ptr<Path> alt;  // type 20
};

struct Unit {
  std::string name;
  uint16_t cls = kNone;
  int number = -1;  // non-carried units only
  double east = 0, south = 0;  // offset from the group's position, nm
};

// hasPos is set by an explicit 'at' alone, while hasStart is also set by a base unit or a random
// start. The distinction matters in the output: the group record carries a position only when
// hasPos is set.
struct Group {
  std::string name;
  int side = 0;
  char id[2] = {0, 0};
  bool hasPos = false;
  double lat = 0, lon = 0;
  bool base = false;
  // Where the group stands when the game starts, its first path point: its own position, its
  // base's, or its first random start.
  bool hasStart = false;
  int32_t startLon = 0, startColat = 0;
  int path = -1;  // index of its path in paths_
  std::vector<Unit> units;  // non-carried, by number
  std::map<std::string, int> unitByName;
  bool randomStart = false;
  std::vector<std::pair<int32_t, int32_t>> randomStarts;  // longitude, colatitude
};

// 0x2000000 is a quarter of the 2^27 turn, or 90 degrees. A colatitude of 0x1000000 is thus 45
// north, and values above 0x2000000 give negative, southern latitudes.
double colatToLat(int32_t colat) { return (0x2000000 - colat) * 360.0 / 134217728.0; }
double sliversToDeg(int32_t s) { return s * 360.0 / 134217728.0; }

// A place east and south of a position by nm.
void offsetBy(double lat, double lon, double east, double south, double& outLat, double& outLon) {
  // A nautical mile is one minute of latitude, and a minute of longitude shrinks with the cosine
  // of the latitude: at 60 north, 30 nm east is 30 / (60 * 0.5) = 1 degree.
  outLat = lat - south / 60.0;
  outLon = lon + east / (60.0 * std::cos(lat * M_PI / 180.0));
}

std::string placeText(double lat, double lon) {
  char t[64];
  std::snprintf(t, sizeof t, "%.2f%c %.2f%c", std::abs(lat), lat >= 0 ? 'N' : 'S', std::abs(lon), lon >= 0 ? 'E' : 'W');
  return t;
}

struct RandomGen {  // deterministic generator for the generated scenario parts
  uint64_t s;
  explicit RandomGen(uint64_t seed) : s(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  // Unsigned arithmetic wraps at 2^64, so a seed gives the same sequence on every run. The shift
  // keeps the upper 31 bits of the state.
  uint32_t next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return uint32_t(s >> 33);
  }
  // next() stays below 2^31, which puts the fraction below 1: between 10 and 20 a draw of 2^30
  // gives 15.
  double uniform(double lo, double hi) { return lo + (hi - lo) * (next() / double(1u << 31)); }
};

// Serves a single scenario: the lists, counters and closure start empty and are not reset, so a
// second run on the same object would add to the first. The database, names, projection, mask and
// name table are held by reference and must outlive it.
class Compiler {
 public:
  Compiler(const std::string& file, const Database& db, const NamesBlock& names, const Projection& proj,
           const LandMask& land, UnitNames& unitNames)
      : file_(file), db_(db), names_(names), proj_(proj), land_(land), unitNames_(unitNames) {}

  CompiledScenario run(YAML::Node root) {
    Entry top(root, file_, "scenario");
    CompiledScenario out;
    out.texts.title = top.text("title", 200);
    out.texts.description = joinParagraphs(top.text("description", 20000));
    YAML::Node orders = top.node("orders");
    if (!orders || !orders.IsMap() || !orders["side0"] || !orders["side1"])
      top.fail("orders: expected side0 and side1 texts");
    out.texts.orders[0] = joinParagraphs(orders["side0"].as<std::string>());
    out.texts.orders[1] = joinParagraphs(orders["side1"].as<std::string>());
    timeLimit_ = top.seconds("time_limit", 0);

    YAML::Node groups = top.node("groups");
    if (groups && !groups.IsSequence()) top.fail("groups: expected a list");
    std::vector<YAML::Node> groupNodes;
    for (auto g : groups) groupNodes.push_back(g);
    YAML::Node gen = top.node("generate");
    // Generated groups are appended as source nodes to the written ones, so the passes below treat
    // and check them alike, and they receive their ids after the written groups.
    if (gen) generate(top, gen, groupNodes);
    if (groupNodes.empty()) top.fail("a scenario needs at least one group");

    // Pass 1: group names, sides and ids in record order.
    int perSide[2] = {0, 0};
    for (auto& g : groupNodes) {
      if (!g.IsMap() || !g["name"]) top.fail("every group needs a 'name'");
      Group grp;
      grp.name = g["name"].as<std::string>();
      if (groupIndex_.count(grp.name)) fail(file_, grp.name, "group name already used");
      Entry e(g, file_, grp.name);
      grp.side = int(e.integer("side", 0, 1));
      int k = perSide[grp.side]++;
      // Ids count up from AA on side 0 and down from ZZ on side 1; the 28th group (k = 27) is BB
      // or YY. With 208 = 8 * 26 groups a side, the first letters run A to H and Z to S, so the
      // sides cannot meet.
      if (k >= 208) e.fail("more than 208 groups on one side");
      grp.id[0] = grp.side == 0 ? char('A' + k / 26) : char('Z' - k / 26);
      grp.id[1] = grp.side == 0 ? char('A' + k % 26) : char('Z' - k % 26);
      groupIndex_[grp.name] = int(groups_.size());
      groups_.push_back(grp);
    }
    // Pass 2: units (numbers are needed by events of any group).
    for (size_t i = 0; i < groupNodes.size(); i++) readGroup(groupNodes[i], groups_[i]);
    // Pass 3: paths and events.
    for (size_t i = 0; i < groupNodes.size(); i++) readPath(groupNodes[i], groups_[i]);
    YAML::Node vic = top.node("victory");
    if (vic) {
      if (!vic.IsSequence()) top.fail("victory: expected a list");
      int n = 0;
      for (auto v : vic) readVictory(Entry(v, file_, "victory " + std::to_string(++n)));
    }
    // Loose events come after all groups have been read, as a random start among them changes its
    // group and depends on whether that group has a position or a base.
    YAML::Node loose = top.node("events");
    if (loose) {
      if (!loose.IsSequence()) top.fail("events: expected a list");
      int n = 0;
      for (auto ev : loose) {
        Entry e(ev, file_, "event " + std::to_string(++n));
        looseEvents_.push_back(readEvent(e, nullptr, true));
      }
    }
    bool orderOfBattle = top.integer("order_of_battle", 0, 1, 0) != 0;
    top.finish();
    // Has to wait for the loose events, since randomStart is set while they are read.
    for (size_t i = 0; i < groupNodes.size(); i++) {
      const Group& g = groups_[i];
      if (!g.hasPos && !g.base && !g.randomStart)
        fail(file_, g.name, "a group needs a position ('at'), a base unit or a random start");
    }

    // From here on each group's start is final. The first path points must be set before the sea
    // check and before emit, which writes them to the stream.
    placeFirstPoints();
    for (const Group& g : groups_) checkAtSea(g);
    if (orderOfBattle) appendOrderOfBattle(out.texts);
    emit(out);
    for (auto& g : groups_) out.groupLetters.push_back(std::string(g.id, 2) + " " + g.name);
    return out;
  }

 private:
  // Appends each side's groups, with their letters, positions and units, to its orders.
  void appendOrderOfBattle(ScenarioTexts& t) {
    for (int side = 0; side < 2; side++) {
      std::string& o = t.orders[side];
      o += "\nOrder of battle:\n";
      for (const Group& g : groups_) {
        if (g.side != side) continue;
        // Stays empty for a group without its own 'at', so a base group or one with random starts
        // is listed without a position.
        char pos[64] = "";
        if (g.hasPos)
          std::snprintf(pos, sizeof pos, " at %.2f%c %.2f%c", std::abs(g.lat), g.lat >= 0 ? 'N' : 'S', std::abs(g.lon),
                        g.lon >= 0 ? 'E' : 'W');
        o += std::string("  ") + g.id[0] + g.id[1] + " " + g.name + pos + ":";
        for (size_t i = 0; i < g.units.size(); i++) {
          const Unit& u = g.units[i];
          o += (i ? ", " : " ") + db_.rec(u.cls).name;
          if (!u.name.empty() && u.name != db_.rec(u.cls).name) o += " " + u.name;
        }
        o += "\n";
        for (const auto& p : paths_) {
          // Paths are matched by group id. A path with one point holds only the group's starting
          // place and its orders, so it has no route to print; alternate paths are not in this
          // list and do not appear.
          if (p->id[0] != g.id[0] || p->id[1] != g.id[1] || p->legs.size() < 2) continue;
          o += "     route:";
          for (size_t l = 1; l < p->legs.size(); l++) {
            double lat = (0x2000000 - p->legs[l].colat) * 360.0 / 134217728.0;
            double lon = p->legs[l].lon * 360.0 / 134217728.0;
            char pt[48];
            std::snprintf(pt, sizeof pt, "%s %.2f%c %.2f%c", l > 1 ? "," : "", std::abs(lat), lat >= 0 ? 'N' : 'S',
                          std::abs(lon), lon >= 0 ? 'E' : 'W');
            o += pt;
          }
          o += "\n";
        }
      }
    }
  }

  // --- positions -----------------------------------------------------------------------------
  void readAt(Entry& e, const char* key, double& lat, double& lon) {
    YAML::Node n = e.node(key);
    if (!n || !n.IsSequence() || n.size() != 2) e.fail(std::string(key) + ": expected [latitude, longitude] in degrees");
    lat = parseReal(n[0], e, key);
    lon = parseReal(n[1], e, key);
    checkInside(e, lat, lon, key);
  }
  void checkInside(const Entry& e, double lat, double lon, const std::string& what) {
    if (!onMap(proj_, lat, lon))
      e.fail(what + ": position " + std::to_string(lat) + ", " + std::to_string(lon) + " lies outside the map");
  }
  // At sea: neither the map pixel nor a pixel next to it is land (the staff report a ship with
  // land that close as aground).
  bool atSea(double lat, double lon) const {
    // Tests the 3 by 3 pixels around the position. Pixels beyond the edge of the mask count as
    // water, so a place at the border is not refused for that.
    double x, y;
    geoToMap(proj_, lat, lon, x, y);
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++)
        if (land_.land(int(x) + dx, int(y) + dy)) return false;
    return true;
  }
  // Where a unit offset east and south (nm) of a group's track from one point to the next first
  // comes near land, in steps of about a fifth of a mile; false when the whole way is at sea. The
  // unit keeps its start's difference in latitude and longitude from the group's position, as
  // units sailing in formation do.
  bool landOnLeg(double lat1, double lon1, double lat2, double lon2, double east, double south, double& landLat,
                 double& landLon) const {
    double ulat, ulon;
    offsetBy(lat1, lon1, east, south, ulat, ulon);
    const double dLat = ulat - lat1, dLon = ulon - lon1;
    // A flat estimate using the cosine of the mean latitude, good enough to choose the number of
    // steps. A leg of 1.1 nm gives 1.1 / 0.2 = 5.5, rounded up to 6 steps and 7 tested places; a
    // leg of no length tests one.
    const double nm = std::hypot((lat2 - lat1) * 60.0, (lon2 - lon1) * 60.0 * std::cos((lat1 + lat2) * M_PI / 360.0));
    const int steps = int(std::ceil(nm / 0.2));
    for (int i = 0; i <= steps; i++) {
      const double f = steps ? double(i) / steps : 0.0;
      // The caller's variables double as the running position: after true they hold the first
      // place near land, which goes into the message, and after false merely the last place
      // tested.
      landLat = lat1 + (lat2 - lat1) * f + dLat;
      landLon = lon1 + (lon2 - lon1) * f + dLon;
      if (!atSea(landLat, landLon)) return true;
    }
    return false;
  }

  // --- groups and units ----------------------------------------------------------------------
  void readGroup(YAML::Node g, Group& grp) {
    Entry e(g, file_, grp.name);
    // The side and name were taken in the first pass, and path and orders are read later by
    // readPath, so the values are dropped here.
    e.integer("side", 0, 1);
    e.node("name");
    e.node("path");
    e.node("orders");
    if (e.has("at")) {
      readAt(e, "at", grp.lat, grp.lon);
      grp.hasPos = true;
      // Done before the units are read: setStart keeps the first value it is given, so an explicit
      // position wins over that of a base unit.
      setStart(grp, degToSlivers(grp.lon), latToColat(grp.lat));
    }
    auto zones = e.integers("zones", 1, 255);
    // Without zones the rings are 2, 5, 10 and 20 nm. The strict increase means that a higher ring
    // bit in a unit stands for a larger radius.
    if (zones.empty()) zones = {2, 5, 10, 20};
    if (zones.size() != 4) e.fail("zones: expected 4 ring radii in nm");
    for (int i = 1; i < 4; i++)
      if (zones[i] <= zones[i - 1]) e.fail("zones: ring radii must be strictly increasing");
    int chance = int(e.integer("chance", 0, 100, 100));
    Bytes rec;
    put32(rec, 0, 0);
    put8(rec, 8, grp.side);
    for (int i = 0; i < 4; i++) put8(rec, 9 + i, zones[i]);
    put8(rec, 13, chance);
    YAML::Node units = e.node("units");
    if (!units || !units.IsSequence() || units.size() == 0) e.fail("units: a group needs a list of units");
    int n = 0;
    for (auto u : units) readUnit(Entry(u, file_, grp.name + " unit " + std::to_string(++n)), grp, zones);
    if (grp.units.size() > 100) e.fail("more than 100 units in one group");
    // A colatitude of all ones marks a group without its own position. That covers groups that
    // take their place from a base or from a random start.
    if (grp.hasPos) {
      put32(rec, 0, uint32_t(latToColat(grp.lat)));
      put32(rec, 4, uint32_t(degToSlivers(grp.lon)));
    } else {
      put32(rec, 0, uint32_t(-1));
    }
    e.finish();
    groupRecs_.push_back(rec);
  }

  // Checks a unit, writes its 28-byte record and registers it in the group. Aircraft listed under
  // it get records of their own right behind it.
  void readUnit(Entry e, Group& grp, const std::vector<int64_t>& zones) {
    std::string cls = e.text("class", 200);
    uint16_t id = db_.resolve(e, cls, {kShip, kSub, kAircraft, kBase});
    const Record& r = db_.rec(id);
    need(id);
    Unit u;
    u.cls = id;
    // The number is the unit's index in the group, taken before it is added. Events, attack
    // entries and carried aircraft refer to the unit by it, so the order of units in the source
    // matters.
    u.number = int(grp.units.size());
    // An aircraft without a name takes the first 18 characters of its type's name; other units
    // stay nameless and are then shown by class.
    u.name = e.text("name", 18, idKind(id) == kAircraft ? r.name.substr(0, 18) : "");
    if (idKind(id) == kBase) {
      // The first base has to open the list; once the group counts as a base group, further bases
      // are accepted. Only the first sets the start, as later setStart calls do nothing.
      if (!grp.units.empty() && !grp.base) e.fail("list base units before the ships of their group");
      grp.base = true;
      // The loader places the base group on its first base.
      setStart(grp, degToSlivers(r.lon), latToColat(r.lat));
    }
    double east = 0, south = 0;
    YAML::Node off = e.node("offset");
    if (off) {
      if (!off.IsSequence() || off.size() != 2) e.fail("offset: expected [east nm, south nm]");
      east = parseReal(off[0], e, "offset");
      south = parseReal(off[1], e, "offset");
    }
    int ring = int(e.integer("ring", 0, 255, 1));
    int sectors = int(e.integer("sectors", 0, 255, 0xFF));
    if ((ring & 0xC) && sectors == 0) e.fail("a unit on an ASW or picket ring needs a sector mask");
    // Each bit of the mask selects one ring, and the widest selected one limits the offset. With
    // the default zones, ring 6 selects 5 and 10 nm, so an offset of 8 east and 6 south (10 nm)
    // passes while 8 and 7 fails. Ring 1 alone is not checked.
    if (ring & 0xE) {
      int outer = 0;
      for (int b = 0; b < 4; b++)
        if (ring & (1 << b)) outer = std::max(outer, int(zones[b]));
      if (std::hypot(east, south) > outer) e.fail("offset lies outside its formation ring");
    }
    u.east = east;
    u.south = south;
    Bytes rec(28, 0);
    // Offsets are stored as signed whole units of 1/6211 nm, halves rounded away from zero: 1.5 nm
    // east becomes 9317 and 1.5 nm west -9317.
    put32(rec, 0, uint32_t(int32_t(std::lround(east * kDuPerNm))));
    put32(rec, 4, uint32_t(int32_t(std::lround(south * kDuPerNm))));
    put16(rec, 8, id);
    put8(rec, 10, uint8_t(grp.id[0]));
    put8(rec, 11, uint8_t(grp.id[1]));
    if (!u.name.empty()) {
      put32(rec, 16, unitNames_.add(u.name));
      // The length counts the terminating zero, so 'Alpha' is stored as 6. A nameless unit leaves
      // offset and length at zero.
      put16(rec, 20, u.name.size() + 1);
    }
    if (idKind(id) == kAircraft) {
      put8(rec, 22, e.integer("count", 1, 255, 1));
      // Tells aircraft listed as units of the group (1) from batches carried by a ship or base (0,
      // written below). A missing loadout gives slot -1, which is stored as 0xFF, the value that
      // other units get.
      put8(rec, 23, 1);
      put8(rec, 24, uint8_t(int8_t(loadoutSlot(e, r))));
    } else {
      put8(rec, 24, 0xFF);
    }
    put8(rec, 25, ring);
    put8(rec, 26, sectors);
    put8(rec, 27, e.integer("chance", 0, 100, 100));
    unitRecs_.push_back(rec);
    units_++;
    // When a name is repeated in a group, the last unit has it. This happens easily with aircraft
    // named after their type; the earlier ones can still be given by number.
    if (!u.name.empty()) grp.unitByName[u.name] = u.number;
    grp.units.push_back(u);

    YAML::Node carried = e.node("aircraft");
    if (carried) {
      if (idKind(id) != kShip && idKind(id) != kBase) e.fail("aircraft: only ships and bases carry aircraft");
      if (!carried.IsSequence()) e.fail("aircraft: expected a list of batches");
      // A batch gets a record in the same list as the units but is counted in planes_ and takes no
      // number in the group, so events cannot name it. Byte 14 ties it to its carrier by the
      // carrier's number.
      for (auto c : carried) {
        Entry ce(c, file_, e.entry() + " aircraft");
        std::string t = ce.text("type", 200);
        uint16_t tid = db_.resolve(ce, t, {kAircraft});
        need(tid);
        Bytes cr(28, 0);
        put16(cr, 8, tid);
        put8(cr, 10, uint8_t(grp.id[0]));
        put8(cr, 11, uint8_t(grp.id[1]));
        put8(cr, 14, u.number);
        put8(cr, 22, ce.integer("count", 1, 255));
        put8(cr, 23, 0);
        put8(cr, 24, uint8_t(int8_t(loadoutSlot(ce, db_.rec(tid)))));
        put8(cr, 25, 1);
        put8(cr, 27, ce.integer("chance", 0, 100, 100));
        ce.finish();
        unitRecs_.push_back(cr);
        planes_++;
      }
    }
    e.finish();
  }

  // Returns -1 when no loadout is given. A given slot must be filled for that type, as an empty
  // slot in the class table holds kNone.
  int loadoutSlot(Entry& e, const Record& type) {
    if (!e.has("loadout")) return -1;
    int64_t slot = e.integer("loadout", 0, 20);
    if (type.loadouts[slot] == kNone)
      e.fail("loadout: " + type.name + " has no loadout in slot " + std::to_string(slot));
    return int(slot);
  }

  // --- paths -----------------------------------------------------------------------------------
  void readPath(YAML::Node g, Group& grp) {
    Entry e(g, file_, grp.name);
    YAML::Node orders = e.node("orders");
    YAML::Node path = e.node("path");
    // A group without path and orders gets no path at all, and its index stays -1, which the later
    // steps test.
    if (!orders && !path) return;
    auto p = std::make_unique<Path>();
    p->id[0] = grp.id[0];
    p->id[1] = grp.id[1];
    Leg first;  // placed where the group stands once every start is known (placeFirstPoints)
    bool hasSpeed = false;
    if (orders) {
      if (!orders.IsSequence()) e.fail("orders: expected a list of events");
      for (auto ev : orders) {
        Entry ee(ev, file_, grp.name + " orders");
        first.events.push_back(readEvent(ee, &grp, false));
        // The upper two bits of typeMode hold the time mode, so they are masked off: a countdown
        // speed order is 0x81, and 0x81 & 0x3F is 1.
        if ((first.events.back().typeMode & 0x3F) == 1) hasSpeed = true;
      }
    }
    p->legs.push_back(std::move(first));
    if (path) {
      if (!path.IsSequence()) e.fail("path: expected a list of path points");
      readLegs(path, grp, *p, grp.name + " path point ");
      if (!hasSpeed) e.fail("a group with a path needs a speed order (type speed) in its orders, or it never moves");
    }
    // The index is taken before the push, and emit writes the paths in this same order.
    grp.path = int(paths_.size());
    paths_.push_back(std::move(p));
  }

  // The first caller decides. Given the order of the passes that is the explicit position, then
  // the first base, then the first entry of a random start.
  void setStart(Group& grp, int32_t lon, int32_t colat) {
    if (grp.hasStart) return;
    grp.hasStart = true;
    grp.startLon = lon;
    grp.startColat = colat;
  }

  // A group's first path point is where it stands: the path-arrival test passes there at once,
  // so the orders hung on it come due when the game starts.
  // The points listed in the sources are checked as they are read; this one is where the group
  // stands.
  void placeFirstPoints() {
    for (const Group& g : groups_) {
      if (g.path < 0) continue;
      Leg& first = paths_[size_t(g.path)]->legs.front();
      first.lon = g.startLon;
      first.colat = g.startColat;
      const double lat = (0x2000000 - first.colat) * 360.0 / 134217728.0, lon = first.lon * 360.0 / 134217728.0;
      if (!g.hasStart || !onMap(proj_, lat, lon))
        fail(file_, g.name, "the first path point, where the group stands, lies outside the map");
    }
  }

  // Ships and submarines stand at sea where the group starts (its position and each random
  // start) and keep to it on every leg of its path and of its alternate paths. Base groups stay
  // in port.
  void checkAtSea(const Group& g) const {
    if (g.base) return;
    std::vector<const Unit*> vessels;
    for (const Unit& u : g.units)
      if (idKind(u.cls) == kShip || idKind(u.cls) == kSub) vessels.push_back(&u);
    if (vessels.empty()) return;
    // Collects every place where the group may begin. Random starts equal to the main start are
    // dropped, so that the same track is not walked again for them.
    std::vector<std::pair<int32_t, int32_t>> starts = {{g.startLon, g.startColat}};
    for (const auto& s : g.randomStarts)
      if (s != starts.front()) starts.push_back(s);
    const Path* path = g.path >= 0 ? paths_[size_t(g.path)].get() : nullptr;
    for (const auto& [lon, colat] : starts) {
      for (const Unit* u : vessels) {
        double lat, ulon;
        offsetBy(colatToLat(colat), sliversToDeg(lon), u->east, u->south, lat, ulon);
        if (!atSea(lat, ulon))
          fail(file_, g.name, "unit " + unitLabel(*u) + " stands on land or within a pixel of it at the start, " +
                                  placeText(lat, ulon));
      }
      // Starts at point 1, because point 0 is the start itself. The whole path is repeated for
      // each start, since the first leg differs and orders at the start may hold alternate paths.
      if (path) checkLegs(g, vessels, *path, 1, lon, colat);
    }
  }
  // The legs of a path from the point before its point 'from' (lon, colat) on, and of the
  // alternate paths that its points hold, each from the point that holds it.
  void checkLegs(const Group& g, const std::vector<const Unit*>& vessels, const Path& p, size_t from, int32_t lon,
                 int32_t colat) const {
    // Alternate paths at the starting point are followed first. They are checked from their point
    // 0, because all their points are real destinations, whereas the main path begins with the
    // place where the group already is.
    if (from > 0)
      for (const Event& ev : p.legs[from - 1].events)
        if (ev.alt) checkLegs(g, vessels, *ev.alt, 0, lon, colat);
    for (size_t i = from; i < p.legs.size(); i++) {
      const Leg& to = p.legs[i];
      for (const Unit* u : vessels) {
        double lat, ulon;
        if (landOnLeg(colatToLat(colat), sliversToDeg(lon), colatToLat(to.colat), sliversToDeg(to.lon), u->east,
                      u->south, lat, ulon))
          fail(file_, to.label, "unit " + unitLabel(*u) + " of " + g.name + " runs onto land, or within a pixel of it, at " +
                                    placeText(lat, ulon) + " on its way to this point from " +
                                    placeText(colatToLat(colat), sliversToDeg(lon)));
      }
      // The point just reached becomes the origin of the next leg and of the alternate paths it
      // holds. The recursive calls receive copies, so an alternate path does not shift the origin
      // of the main one.
      lon = to.lon;
      colat = to.colat;
      for (const Event& ev : to.events)
        if (ev.alt) checkLegs(g, vessels, *ev.alt, 0, lon, colat);
    }
  }
  std::string unitLabel(const Unit& u) const { return u.name.empty() ? db_.rec(u.cls).name : u.name; }

  // Reads the points of main and alternate paths alike. An alternate path is itself an event on a
  // point, so this method and readEvent call each other, down to the depth limit kept in
  // altDepth_.
  void readLegs(YAML::Node list, Group& grp, Path& p, const std::string& label) {
    int n = 0;
    for (YAML::Node l : list) {
      Leg leg;
      YAML::Node bare(YAML::NodeType::Map);  // a bare [lat, lon] stands for {at: [lat, lon]}
      if (l.IsSequence()) bare["at"] = l;
      Entry le(l.IsSequence() ? bare : l, file_, label + std::to_string(++n));
      double lat, lon;
      readAt(le, "at", lat, lon);
      leg.lon = degToSlivers(lon);
      leg.colat = latToColat(lat);
      // Kept because the land check runs long after the source entry is gone and still has to name
      // the point in its message.
      leg.label = le.entry();
      YAML::Node evs = le.node("events");
      if (evs) {
        if (!evs.IsSequence()) le.fail("events: expected a list");
        for (auto ev : evs) {
          Entry ee(ev, file_, le.entry());
          leg.events.push_back(readEvent(ee, &grp, false));
        }
      }
      le.finish();
      p.legs.push_back(std::move(leg));
    }
  }

  // --- events ----------------------------------------------------------------------------------
  const Group& groupNamed(const Entry& e, const std::string& n) {
    auto it = groupIndex_.find(n);
    if (it == groupIndex_.end()) e.fail("unknown group '" + n + "'");
    // The reference stays valid because groups_ stops growing after the first pass, before any
    // event is read.
    return groups_[it->second];
  }
  void putGroupId(Bytes& b, size_t off, const Group& g) {
    put8(b, off, uint8_t(g.id[0]));
    put8(b, off + 1, uint8_t(g.id[1]));
    put8(b, off + 2, 0);
    put8(b, off + 3, 0);
  }
  // Names are tried before numbers, so a unit called '2' is found ahead of the unit numbered 2. A
  // number must lie within the group's own units, which lets callers index the unit list with the
  // result.
  int unitNumber(Entry& e, const char* key, const Group& g) {
    YAML::Node n = e.node(key);
    if (!n || !n.IsScalar()) e.fail(std::string("missing unit '") + key + "'");
    auto it = g.unitByName.find(n.Scalar());
    if (it != g.unitByName.end()) return it->second;
    int64_t v = parseInteger(n, e, key);
    if (v < 0 || v >= int64_t(g.units.size()))
      e.fail(std::string(key) + ": group " + g.name + " has no unit " + n.Scalar());
    return int(v);
  }
  // Adds the type to the closure, so an aircraft that appears only in an event still reaches the
  // scenario's lists together with the records it depends on.
  uint16_t aircraftType(Entry& e, const char* key) {
    uint16_t id = db_.resolve(e, e.text(key, 200), {kAircraft});
    need(id);
    return id;
  }
  int setting(Entry& e, const char* key) {
    // A missing setting has the same code as 'keep'.
    if (!e.has(key)) {
      e.node(key);
      return 6;
    }
    std::string s = e.text(key, 20);
    if (s == "off") return 3;
    if (s == "passive") return 4;
    if (s == "on") return 5;
    if (s == "keep") return 6;
    e.fail(std::string(key) + ": '" + s + "' is not off, passive, on or keep");
  }
  void putAim(Entry& e, Bytes& b, size_t colatOff, size_t lonOff, const char* key) {
    // Without the key the buffer is left as it is; the callers pass zeroed records, so both fields
    // then stay zero.
    if (!e.has(key)) {
      e.node(key);
      return;
    }
    double lat, lon;
    readAt(e, key, lat, lon);
    put32(b, colatOff, uint32_t(latToColat(lat)));
    put32(b, lonOff, uint32_t(degToSlivers(lon)));
  }
  std::vector<Entry> entries(Entry& e, size_t max) {
    YAML::Node n = e.node("entries");
    if (!n || !n.IsSequence() || n.size() == 0) e.fail("entries: expected a list");
    if (n.size() > max) e.fail("entries: " + std::to_string(n.size()) + " entries, at most " + std::to_string(max));
    std::vector<Entry> out;
    for (YAML::Node x : n) out.emplace_back(x, file_, e.entry());
    return out;
  }

  // Returns -1 for an unknown name. The numbers have to stay below 64, since the two upper bits of
  // the type byte carry the time mode.
  static int typeNumber(const std::string& t) {
    static const std::map<std::string, int> kTypes = {
        {"attack", 0}, {"speed", 1}, {"ready", 2}, {"launch", 3}, {"split", 4}, {"join", 5},
        {"sensors", 6}, {"station", 7}, {"reload", 9}, {"note", 14}, {"nuclear", 15}, {"snorkel", 18},
        {"land", 19}, {"alternate", 20}, {"intermittent", 23}, {"air_attack", 24}, {"patrol", 27},
        {"intercept", 28}, {"repeat", 29}, {"order_attack", 30}, {"random_start", 32}};
    auto it = kTypes.find(t);
    return it == kTypes.end() ? -1 : it->second;
  }

  // Reads an event on a path point, where leg is the path's group and the owner cannot be changed,
  // or a loose event, where leg is null and the owner is the named group or nobody. The part
  // common to all types is read first, then the payload by type.
  Event readEvent(Entry& e, Group* leg, bool loose) {
    Event ev;
    std::string tname = e.text("type", 40);
    int type = typeNumber(tname);
    if (type < 0) e.fail("type: unknown event type '" + tname + "'");
    const Group* owner = leg;
    if (e.has("group")) {
      if (leg) e.fail("group: events on a path point belong to the path's group");
      owner = &groupNamed(e, e.text("group", 200));
    } else {
      e.node("group");
    }
    if (owner) {
      ev.owner[0] = owner->id[0];
      ev.owner[1] = owner->id[1];
    }
    ev.unit = 0xFF;
    if (e.has("unit")) {
      if (!owner) e.fail("unit: an event without a group has no unit");
      ev.unit = uint8_t(unitNumber(e, "unit", *owner));
    } else {
      e.node("unit");
    }
    int64_t time = e.seconds("time", 0);
    // An event with a time but no mode counts down, and one without either is due at once.
    std::string mode = e.text("mode", 20, e.has("time") ? "countdown" : "now");
    int m = mode == "now" ? 0 : mode == "absolute" ? 0x40 : mode == "countdown" ? 0x80 : -1;
    if (m < 0) e.fail("mode: '" + mode + "' is not now, absolute or countdown");
    // A speed order at an absolute time of 3600 seconds is stored with time 103600 and type byte
    // 0x41.
    if (m == 0x40) time += 100000;  // absolute times count from the game's start at 100000
    ev.time = uint32_t(time);
    ev.typeMode = uint8_t(type | m);
    Bytes& p = ev.payload;
    switch (type) {
      case 0: {  // attack list
        auto list = entries(e, 127);
        add8(p, list.size());
        for (auto& x : list) {
          Bytes r(22, 0);
          const Group& tg = groupNamed(x, x.text("target", 200));
          putGroupId(r, 0, tg);
          if (!owner) x.fail("an attack needs an owner group");
          int attacker = unitNumber(x, "attacker", *owner);
          put8(r, 4, attacker);
          put8(r, 5, unitNumber(x, "target_unit", tg));
          // The attacker was checked to be one of the owner's units, so it can index the list. Its
          // class supplies the mounts that the entry may name.
          const Record& ac = db_.rec(owner->units[attacker].cls);
          int ordinal = -1;
          std::string mount = x.text("mount", 200);
          // The search does not stop at the first match, so when a class carries several mounts of
          // one name the last of them is used.
          for (size_t i = 0; i < ac.mounts.size(); i++)
            if (db_.rec(ac.mounts[i]).name == mount) ordinal = int(i);
          if (ordinal < 0) x.fail("mount: " + ac.name + " has no mount '" + mount + "'");
          put16(r, 6, ordinal);
          put16(r, 8, x.integer("rounds", 1, 65535));
          put8(r, 10, x.integer("slot", 0, 3, 0));
          putAim(x, r, 12, 16, "aim");
          x.finish();
          addBytes(p, r);
        }
        break;
      }
      case 1:
        // Values left out are written with all bits set, which keeps them apart from an explicit
        // 0, such as an order to stop.
        put16(p, 0, e.integer("knots", 0, 65535, 0xFFFF));
        put8(p, 2, e.integer("band", 0, 255, 0xFF));
        put8(p, 3, e.integer("throttle", 0, 255, 0xFF));
        break;
      case 2: {
        uint16_t t = aircraftType(e, "aircraft");
        // Remains kNone when no old loadout is named; a named one must exist for the type, as must
        // the one for the new role.
        uint16_t old = kNone;
        if (e.has("old_loadout")) {
          int64_t s = e.integer("old_loadout", 0, 20);
          old = db_.rec(t).loadouts[s];
          if (old == kNone) e.fail("old_loadout: no loadout in slot " + std::to_string(s));
        }
        int64_t role = e.integer("role", 0, 20);
        if (db_.rec(t).loadouts[role] == kNone) e.fail("role: no loadout of role " + std::to_string(role));
        put8(p, 0, 0);
        put8(p, 1, 0);
        put16(p, 2, t);
        put16(p, 4, old);
        put8(p, 6, e.integer("count", 1, 255));
        put8(p, 7, role);
        break;
      }
      case 3:
      // Launches and repeated launches share target, position and aircraft checks, and their
      // entries are both 22 bytes long. From byte 12 on the layouts differ: a repeat puts interval
      // and variance first, which moves the carrier from byte 12 to byte 20.
      case 29: {
        auto list = entries(e, 127);
        add8(p, list.size());
        for (auto& x : list) {
          Bytes r(22, 0);
          if (x.has("target")) putGroupId(r, 0, groupNamed(x, x.text("target", 200)));
          putAim(x, r, 4, 8, "at");
          uint16_t t = aircraftType(x, "aircraft");
          int role = int(x.integer("role", 0, 20));
          if (db_.rec(t).loadouts[role] == kNone) x.fail("role: no loadout of role " + std::to_string(role));
          if (!owner) x.fail("a launch needs an owner group");
          int carrier = unitNumber(x, "carrier", *owner);
          if (type == 3) {
            put8(r, 12, carrier);
            put16(r, 14, t);
            put8(r, 16, role);
            put8(r, 17, x.integer("count", 1, 255));
          } else {
            put16(r, 12, x.integer("interval", 0, 65535));
            put16(r, 14, x.integer("variance", 0, 65535, 0));
            put16(r, 16, t);
            put8(r, 18, role);
            put8(r, 19, x.integer("count", 1, 255));
            put8(r, 20, carrier);
          }
          x.finish();
          addBytes(p, r);
        }
        break;
      }
      case 4: {
        if (!owner) e.fail("a split needs an owner group");
        auto list = entries(e, 100);
        add8(p, list.size());
        for (auto& x : list) {
          add8(p, unitNumber(x, "unit", *owner));
          add8(p, x.integer("count", 0, 255, 1));
          x.finish();
        }
        break;
      }
      case 5: {
        auto list = entries(e, 100);
        // The count takes two bytes here, while the other entry lists in this switch use one.
        add16(p, list.size());
        for (auto& x : list) {
          const Group& from = groupNamed(x, x.text("from", 200));
          const Group& to = groupNamed(x, x.text("to", 200));
          Bytes r(10, 0);
          putGroupId(r, 0, from);
          putGroupId(r, 4, to);
          // The unit number is looked up in the group it leaves, not in the one it joins.
          put8(r, 8, unitNumber(x, "unit", from));
          put8(r, 9, x.integer("count", 0, 255, 1));
          x.finish();
          addBytes(p, r);
        }
        break;
      }
      case 6:
        // Says whether the settings apply to the one unit named in the event (1) or not to a
        // particular unit (0). The intermittent type below uses its first byte likewise.
        put8(p, 0, ev.unit == 0xFF ? 0 : 1);
        put8(p, 1, setting(e, "air"));
        put8(p, 2, setting(e, "surface"));
        put8(p, 3, setting(e, "sonar"));
        break;
      case 7: {
        YAML::Node off = e.node("offset");
        if (!off || !off.IsSequence() || off.size() != 2) e.fail("offset: expected [east nm, south nm]");
        put32(p, 0, uint32_t(int32_t(std::lround(parseReal(off[0], e, "offset") * kDuPerNm))));
        put32(p, 4, uint32_t(int32_t(std::lround(parseReal(off[1], e, "offset") * kDuPerNm))));
        put16(p, 8, e.integer("knots", 0, 65535, 0));
        put8(p, 10, e.integer("ring", 0, 255, 1));
        put8(p, 11, e.integer("sectors", 0, 255, 0xFF));
        break;
      }
      case 9:
        break;
      case 14:
        putText(p, 0, e.text("text", 63), 64);
        break;
      case 15: {
        // One byte for the side, 64 for the text and one for the variation make 66. The text is
        // limited to 63 characters so that its field has a byte to spare.
        Bytes b(66, 0);
        put8(b, 0, e.integer("side", 0, 1));
        putText(b, 1, e.text("text", 63), 64);
        put8(b, 65, e.integer("variation", 1, 100));
        p = b;
        break;
      }
      case 18:
        put8(p, 0, e.integer("band", 0, 255, 3));
        put8(p, 1, 0);
        put16(p, 2, e.integer("knots", 0, 65535, 5));
        break;
      case 19: {
        const Group& host = groupNamed(e, e.text("host", 200));
        putGroupId(p, 0, host);
        put8(p, 4, unitNumber(e, "host_unit", host));
        // Without a lander the flag in byte 5 is set and the unit number in byte 6 is a mere 0,
        // which must not be taken for unit 0.
        bool all = !e.has("lander");
        put8(p, 5, all ? 1 : 0);
        put8(p, 6, all ? 0 : (owner ? unitNumber(e, "lander", *owner) : 0));
        break;
      }
      case 20: {
        if (!leg || loose) e.fail("an alternate path belongs on a path point");
        // The chance sits in byte 4 behind four zero bytes. The path itself is not part of the
        // payload; emitEvent writes it after the payload from ev.alt.
        Bytes b(5, 0);
        put8(b, 4, e.integer("chance", 0, 100));
        p = b;
        ev.alt = std::make_unique<Path>();
        ev.alt->id[0] = leg->id[0];
        ev.alt->id[1] = leg->id[1];
        YAML::Node ap = e.node("path");
        if (!ap || !ap.IsSequence() || ap.size() == 0) e.fail("path: an alternate path needs path points");
        // The loader refuses deeper nesting as damage.
        if (altDepth_ >= kMaxAlternatePathDepth)
          e.fail("alternate paths nested more than " + std::to_string(kMaxAlternatePathDepth) + " deep");
        // Raised only while the points of this path are read, so the counter measures nesting. Two
        // alternate paths side by side on one point do not add up.
        altDepth_++;
        readLegs(ap, *leg, *ev.alt, e.entry() + " alternate path point ");
        altDepth_--;
        break;
      }
      case 23:
        put8(p, 0, ev.unit == 0xFF ? 0 : 1);
        put8(p, 1, e.integer("air_rings", 0, 255, 0));
        put8(p, 2, e.integer("surface_rings", 0, 255, 0));
        put8(p, 3, e.integer("sonar_rings", 0, 255, 0));
        put16(p, 4, e.integer("period", 0, 65535));
        put16(p, 6, e.integer("duration", 0, 65535));
        put8(p, 8, e.integer("variance", 0, 255, 0));
        put8(p, 9, 0);
        break;
      case 24: {
        Bytes b(12, 0);
        putGroupId(b, 0, groupNamed(e, e.text("target", 200)));
        put16(b, 4, e.integer("range", 1, 32767, 10));
        put8(b, 6, e.integer("kind", 0, 255, 0));
        put8(b, 7, 2);
        p = b;
        break;
      }
      case 27: {
        uint16_t t = aircraftType(e, "aircraft");
        int slot = int(e.integer("slot", 0, 20));
        if (db_.rec(t).loadouts[slot] == kNone) e.fail("slot: no loadout in slot " + std::to_string(slot));
        put16(p, 0, t);
        put8(p, 2, slot);
        put8(p, 3, e.integer("mission", 0, 255, 4));
        put8(p, 4, e.integer("count", 1, 255));
        put8(p, 5, 0);
        put8(p, 6, e.integer("ring", 0, 255, 2));
        put8(p, 7, e.integer("sectors", 0, 255, 0xFF));
        break;
      }
      case 28: {
        Bytes b(12, 0);
        const Group& tg = groupNamed(e, e.text("target", 200));
        putGroupId(b, 0, tg);
        // 0xFF aims at the group as a whole, with no single unit picked out.
        put8(b, 4, e.has("target_unit") ? unitNumber(e, "target_unit", tg) : 0xFF);
        if (!e.has("target_unit")) e.node("target_unit");
        put16(b, 6, e.integer("range", 0, 32767, 20));
        put8(b, 8, 0);
        put8(b, 9, e.integer("kind", 0, 255, 0));
        p = b;
        break;
      }
      case 30: {
        putGroupId(p, 0, groupNamed(e, e.text("target", 200)));
        // The range admits all numbers from 22 to 29, so the test below still has to turn away 23,
        // 24, 26 and 27.
        int code = int(e.integer("order", 22, 29));
        if (code != 22 && code != 25 && code != 28 && code != 29) e.fail("order: expected 22, 25, 28 or 29");
        put8(p, 4, code);
        break;
      }
      case 32: {
        if (!owner || !loose) e.fail("a random start is a loose event owned by its group");
        auto list = entries(e, 25);
        add8(p, list.size());
        int sum = 0;
        // The owner is known only as const here, so the group is looked up again by name to be
        // changed.
        Group& grp = groups_[groupIndex_[owner->name]];
        for (auto& x : list) {
          double lat, lon;
          readAt(x, "at", lat, lon);
          // Only the first entry can become the start, and only if neither 'at' nor a base has set
          // one. All entries go into randomStarts, so checkAtSea tests each of them.
          setStart(grp, degToSlivers(lon), latToColat(lat));
          grp.randomStarts.push_back({degToSlivers(lon), latToColat(lat)});
          int c = int(x.integer("chance", 0, 100));
          sum += c;
          add32(p, uint32_t(degToSlivers(lon)));
          add32(p, uint32_t(latToColat(lat)));
          add8(p, c);
          add8(p, 0);
          x.finish();
        }
        // Chances of 40, 40 and 20 suit any group. With 60 and 30 there is a remainder of 10 in
        // which no entry is drawn, which is accepted only for a group that has a position or base
        // to fall back on.
        if (sum > 100) e.fail("random start chances add up to more than 100");
        // Without a position of its own a group that draws no entry would stand nowhere.
        if (!grp.hasPos && !grp.base && sum < 100)
          e.fail("a random start of a group without a position ('at') needs chances adding up to 100");
        grp.randomStart = true;
        break;
      }
    }
    e.finish();
    return ev;
  }

  // --- victory ---------------------------------------------------------------------------------
  void readVictory(Entry e) {
    // Builds a fixed 28-byte condition; fields not written below stay zero, such as the station
    // time when none is given or the rectangle when there is no area.
    Bytes v(28, 0);
    put32(v, 4, uint32_t(e.seconds("station_time", 0)));
    put8(v, 19, e.integer("level", 0, 1, 0));
    put8(v, 20, e.integer("required", 0, 1, 0));
    put8(v, 21, e.integer("side", 0, 1));
    std::string t = e.text("target", 10);
    static const std::string kTypes[] = {"C", "S", "U", "A", "H", "base"};
    int ti = -1;
    for (int i = 0; i < 6; i++)
      if (t == kTypes[i]) ti = i;
    if (ti < 0) e.fail("target: '" + t + "' is not C, S, U, A, H or base");
    put8(v, 22, ti);
    // The low bits say how bytes 8 and 9 are to be read: 1 category, 2 index in a type list, 3
    // platform id, 0 for no such limit. If several of the keys are given, the first in this order
    // is taken. An area adds 0x80, so a platform within an area gives 0x83.
    int mk = 0;
    if (e.has("category")) {
      mk = 1;
      put16(v, 8, e.integer("category", 0, 255));
    } else if (e.has("subtype")) {
      mk = 2;
      std::string s = e.text("subtype", 40);
      int idx = -1;
      // Targets A and H (index 3 and 4) look their subtype up among the aircraft types, the others
      // among the ship types. The same text can thus stand for different numbers.
      const auto& list = (ti == 3 || ti == 4) ? names_.acTypes : names_.shipTypes;
      for (size_t i = 0; i < list.size(); i++)
        if (list[i] == s) idx = int(i);
      if (idx < 0) e.fail("subtype: unknown type '" + s + "'");
      put16(v, 8, idx);
    } else if (e.has("platform")) {
      mk = 3;
      uint16_t id = db_.resolve(e, e.text("platform", 200), {kShip, kSub, kAircraft, kBase});
      need(id);
      put16(v, 8, id);
    }
    if (e.has("area")) {
      mk |= 0x80;
      YAML::Node a = e.node("area");
      if (!a.IsMap() || !a["center"] || !a["radius"]) e.fail("area: expected {center: [lat, lon], radius: nm}");
      Entry ae(a, file_, e.entry() + " area");
      double lat, lon;
      readAt(ae, "center", lat, lon);
      double rad = ae.real("radius", 1, 500);
      ae.finish();
      double x, y;
      geoToMap(proj_, lat, lon, x, y);
      // The circle becomes a square in map pixels, cut off at the map's edges. At 2 nm a pixel a
      // radius of 50 is 25 pixels, so a centre at x = 10 gives 0 to 35 instead of -15 to 35.
      double px = rad / proj_.nmPerPixel;
      auto clampX = [](double v) { return int(std::lround(std::clamp(v, 0.0, double(kMapWidth)))); };
      auto clampY = [](double v) { return int(std::lround(std::clamp(v, 0.0, double(kMapHeight)))); };
      put16(v, 10, clampX(x - px));
      put16(v, 12, clampY(y - px));
      put16(v, 14, clampX(x + px));
      put16(v, 16, clampY(y + px));
    }
    put8(v, 23, mk);
    put8(v, 24, e.integer("damage", 0, 100, 0));
    put8(v, 25, e.integer("count", 0, 255, 1));
    put8(v, 26, e.integer("kill_count", 0, 255, 1));
    e.finish();
    victory_.push_back(v);
  }

  // --- generated groups ------------------------------------------------------------------------
  void generate(Entry& top, YAML::Node gen, std::vector<YAML::Node>& out) {
    if (!gen.IsSequence()) top.fail("generate: expected a list of blocks");
    int b = 0;
    for (auto block : gen) {
      Entry e(block, file_, "generate " + std::to_string(++b));
      std::string prefix = e.text("name", 40);
      int side = int(e.integer("side", 0, 1));
      int count = int(e.integer("groups", 1, 208));
      // The block's number is the default seed, so blocks without a seed differ from one another
      // yet come out the same on each run. Inserting a block ahead of them changes their default.
      RandomGen rng(uint64_t(e.integer("seed", 0, 0x7FFFFFFF, b)));
      auto area = e.node("area");
      if (!area || !area.IsSequence() || area.size() != 4)
        e.fail("area: expected [south lat, west lon, north lat, east lon]");
      double s = parseReal(area[0], e, "area"), w = parseReal(area[1], e, "area");
      double n = parseReal(area[2], e, "area"), east = parseReal(area[3], e, "area");
      auto classes = e.names("units");
      if (classes.empty()) e.fail("units: expected a list of classes");
      int knots = int(e.integer("speed", 0, 60, 12));
      int legs = int(e.integer("legs", 0, 8, 3));
      double spread = e.real("spread", 0, 50, 2);
      e.finish();
      for (int g = 0; g < count; g++) {
        YAML::Node grp(YAML::NodeType::Map);
        grp["name"] = prefix + " " + std::to_string(g + 1);
        grp["side"] = side;
        // The units' offsets: the first unit at the group's position, the others on a circle.
        std::vector<std::pair<double, double>> offsets;
        for (size_t u = 0; u < classes.size(); u++) {
          // Angles run clockwise from north, hence the minus before the cosine, as the second
          // value counts southward. With four units and a spread of 2 nm, unit 1 stands 2 nm east,
          // unit 2 stands 2 nm south and unit 3 stands 2 nm west.
          const double a = 2 * M_PI * double(u) / double(classes.size());
          offsets.push_back(u == 0 ? std::make_pair(0.0, 0.0)
                                   : std::make_pair(std::round(std::sin(a) * spread * 10) / 10,
                                                    std::round(-std::cos(a) * spread * 10) / 10));
        }
        // A point of the area where every unit is at sea, reached from the point before (when
        // there is one) without any unit coming near land.
        auto water = [&](double& la, double& lo, const double* from) {
          // Each try draws a latitude and a longitude, even for rejected points, so a change in
          // the land mask or the units can shift all later positions of the block.
          for (int tries = 0; tries < 400; tries++) {
            la = rng.uniform(s, n);
            lo = rng.uniform(w, east);
            bool ok = true;
            for (size_t u = 0; u < offsets.size() && ok; u++) {
              double ulat, ulon;
              offsetBy(la, lo, offsets[u].first, offsets[u].second, ulat, ulon);
              ok = atSea(ulat, ulon) &&
                   !(from && landOnLeg(from[0], from[1], la, lo, offsets[u].first, offsets[u].second, ulat, ulon));
            }
            if (ok) return true;
          }
          return false;
        };
        // A position, then each path point in turn; a point that cannot be reached at sea (a
        // position in an enclosed bay, say) starts the group again elsewhere.
        std::vector<std::array<double, 2>> points;
        for (int attempt = 0; points.size() < size_t(1 + legs) && attempt < 100; attempt++) {
          points.assign(1, {0, 0});
          if (!water(points[0][0], points[0][1], nullptr)) continue;
          for (int l = 0; l < legs; l++) {
            std::array<double, 2> pt;
            if (!water(pt[0], pt[1], points.back().data())) break;
            points.push_back(pt);
          }
        }
        if (points.size() < size_t(1 + legs) || (legs == 0 && points.empty()))
          fail(file_, "generate " + std::to_string(b),
               "no open water in the area for group " + std::to_string(g + 1) +
                   ": no position with every unit at sea and path points its units reach without coming near land");
        grp["at"].push_back(points[0][0]);
        grp["at"].push_back(points[0][1]);
        for (size_t u = 0; u < classes.size(); u++) {
          YAML::Node un(YAML::NodeType::Map);
          un["class"] = classes[u];
          if (u > 0) {
            un["offset"].push_back(offsets[u].first);
            un["offset"].push_back(offsets[u].second);
          }
          grp["units"].push_back(un);
        }
        // The speed order goes with the path because readPath refuses a path without one. At speed
        // 0 neither is written, and the group stays where it was placed although its points were
        // drawn.
        if (legs > 0 && knots > 0) {
          YAML::Node sp(YAML::NodeType::Map);
          sp["type"] = "speed";
          sp["knots"] = knots;
          grp["orders"].push_back(sp);
          for (int l = 1; l <= legs; l++) {
            YAML::Node pt(YAML::NodeType::Map);
            pt["at"].push_back(points[size_t(l)][0]);
            pt["at"].push_back(points[size_t(l)][1]);
            grp["path"].push_back(pt);
          }
        }
        out.push_back(grp);
      }
    }
  }

  // --- closure and output ----------------------------------------------------------------------
  void need(uint16_t id) {
    if (!closure_.insert(id).second) return;
    for (uint16_t d : db_.rec(id).deps) need(d);
  }

  // Writes 6 bytes of head, then 10 bytes for each point followed by its events. Events with an
  // alternate path call back into this method, so nested paths lie inside the event that holds
  // them.
  void emitPathBody(Bytes& s, const Path& p) {
    add16(s, p.legs.size());
    add8(s, uint8_t(p.id[0]));
    add8(s, uint8_t(p.id[1]));
    add16(s, 0);
    for (const Leg& l : p.legs) {
      add32(s, uint32_t(l.lon));
      add32(s, uint32_t(l.colat));
      add16(s, l.events.size());
      for (const Event& ev : l.events) emitEvent(s, ev);
    }
  }
  void emitEvent(Bytes& s, const Event& ev) {
    add8(s, uint8_t(ev.owner[0]));
    add8(s, uint8_t(ev.owner[1]));
    add16(s, 0);
    add8(s, ev.unit);
    add8(s, 0);
    add32(s, ev.time);
    add8(s, ev.typeMode);
    add8(s, 0);
    add16(s, ev.payload.size());
    addBytes(s, ev.payload);
    if (ev.alt) {
      // Four bytes are reserved and filled in once the nested path is written, with the position
      // just behind it counted from the start of the stream. With the field at 100 and a path of
      // one point without events (16 bytes), the value is 120.
      size_t endAt = s.size();
      add32(s, 0);
      emitPathBody(s, *ev.alt);
      put32(s, endAt, s.size());
    }
  }

  // Writes the collected lists in a fixed order. The counts of groups, units, carried batches and
  // loose events stand together near the front, while the loose events themselves come last, after
  // the paths.
  void emit(CompiledScenario& out) {
    Bytes& s = out.stream;
    std::vector<uint16_t> lists[kKindCount];
    // The kind is in the top four bits of an id, so the closure already runs kind by kind, and the
    // split keeps each list in ascending order.
    for (uint16_t id : closure_) lists[idKind(id)].push_back(id);  // std::set: ascending order
    for (int k = 0; k < kKindCount; k++) add16(s, lists[k].size());
    for (int k = 0; k < kKindCount; k++)
      for (uint16_t id : lists[k]) add16(s, id);
    add16(s, groups_.size());
    add16(s, units_);
    add16(s, planes_);
    add16(s, looseEvents_.size());
    for (auto& g : groupRecs_) addBytes(s, g);
    // Holds units and carried batches mixed, in source order, so the number of records is units_
    // plus planes_.
    for (auto& u : unitRecs_) addBytes(s, u);
    add32(s, uint32_t(timeLimit_));
    add16(s, victory_.size());
    for (auto& v : victory_) addBytes(s, v);
    add16(s, paths_.size());
    for (auto& p : paths_) {
      size_t endAt = s.size();
      add32(s, 0);
      emitPathBody(s, *p);
      put32(s, endAt, s.size());
    }
    for (auto& ev : looseEvents_) emitEvent(s, ev);
    // Checked at the end, when the patched positions and nested paths are all in place and the
    // size is final.
    if (s.size() > kMaxStream)
      fail(file_, "", "scenario stream is " + std::to_string(s.size()) + " bytes, too large for its resource (at most " +
                          std::to_string(kMaxStream) + ")");
    out.groups = int(groups_.size());
    out.units = units_;
    out.planes = planes_;
    out.looseEvents = int(looseEvents_.size());
    out.paths = int(paths_.size());
  }

  std::string file_;
  const Database& db_;
  const NamesBlock& names_;
  const Projection& proj_;
  const LandMask& land_;
  UnitNames& unitNames_;
  int64_t timeLimit_ = 0;
  int altDepth_ = 0;  // alternate paths being read, one inside the other
  // Filled in the first pass and not resized afterwards; events hold references into it while they
  // are read. groupRecs_ follows the same order.
  std::vector<Group> groups_;
  std::map<std::string, int> groupIndex_;
  // Finished records in stream form. Later changes to a group, such as a start set by a random
  // start, do not reach the records already stored here.
  std::vector<Bytes> groupRecs_, unitRecs_, victory_;
  int units_ = 0, planes_ = 0;
  std::vector<std::unique_ptr<Path>> paths_;
  std::vector<Event> looseEvents_;
  // Ids of all database records the scenario uses, directly or through dependencies. Being a set,
  // it drops repeats and sorts.
  std::set<uint16_t> closure_;
};

}  // namespace

// Uses a fresh compiler for each call, so nothing carries over between scenarios except the unit
// names: their table belongs to the caller, and the offsets in the stream point into it.
CompiledScenario compileScenario(const std::string& dir, const std::string& file, const Database& db,
                                 const NamesBlock& names, const Projection& proj, const LandMask& land,
                                 UnitNames& unitNames) {
  YAML::Node root = loadYaml(dir, file);
  return Compiler(file, db, names, proj, land, unitNames).run(root);
}

}  // namespace bscomp
