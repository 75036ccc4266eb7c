/*
 * Turns a directory of YAML lists into fixed-size binary records and a magazine table, replacing
 * references by name with 16-bit disk ids. Loader registers the names of all records first, then
 * packs the magazines, then encodes record by record, so an entry may name one listed later or in
 * another file. Database::resolve does the lookup for both later steps, and the ids a record uses
 * collect in its deps. Checks that span several records, such as duplicate pictures, run last on
 * the encoded bytes.
 */
#include "tools/bscomp/Database.h"

#include <cmath>
#include <set>

#include "tools/bscomp/Battleset.h"

namespace bscomp {

// Bytes per record, indexed by kind like kKindNames below, so both must stay in the order of the
// kind constants. The offsets written in Loader::encode have to stay inside these sizes.
const int kDiskSize[kKindCount] = {106, 78, 112, 30, 40, 32, 34, 28, 26, 6, 24, 26, 64, 18, 42, 12};

static const char* const kKindNames[kKindCount] = {
    "ship class", "submarine class", "aircraft type", "gun", "missile", "ASW weapon", "torpedo",
    "air-to-ground weapon", "ECM set", "warhead", "radar", "sonar", "base", "loadout", "mount", "multi-mount"};

const char* kindName(int kind) { return kind >= 0 && kind < kKindCount ? kKindNames[kind] : "?"; }

// A full circle is 134217728 (2^27) units, so 90 degrees is 0x2000000. The result is rounded to
// the nearest unit and keeps its sign.
int32_t degToSlivers(double deg) { return int32_t(std::llround(deg * 134217728.0 / 360.0)); }
// Measured down from the pole: latitude 90 gives 0, 45 gives 0x1000000 and the equator 0x2000000.
int32_t latToColat(double latDeg) { return 0x2000000 - degToSlivers(latDeg); }

namespace {

// Says where the records of one kind are found: the list under key in file. Several kinds may
// share a file.
struct Source {
  int kind;
  const char* file;
  const char* key;
  int nameField;  // bytes of the name in the disk record, NUL included; 0 = no name stored
};

// Load order: records that others name come first only for readability; names resolve globally.
const Source kSources[] = {
    {kRadar, "sensors.yaml", "radars", 19},       {kSonar, "sensors.yaml", "sonars", 18},
    {kEcm, "sensors.yaml", "ecm", 22},            {kWarhead, "weapons.yaml", "warheads", 0},
    {kGun, "weapons.yaml", "guns", 19},           {kMissile, "weapons.yaml", "missiles", 21},
    {kAsw, "weapons.yaml", "asw", 22},            {kTorpedo, "weapons.yaml", "torpedoes", 18},
    {kAirToGround, "weapons.yaml", "air_to_ground", 22},
    {kMulti, "mounts.yaml", "multimounts", 0},    {kMount, "mounts.yaml", "mounts", 26},
    {kLoadout, "aircraft.yaml", "loadouts", 0},   {kAircraft, "aircraft.yaml", "aircraft", 20},
    {kShip, "ships.yaml", "ships", 19},           {kSub, "submarines.yaml", "submarines", 19},
    {kBase, "bases.yaml", "bases", 19},
};

const char* fileOf(int kind) {
  for (const Source& s : kSources)
    if (s.kind == kind) return s.file;
  return "?";
}

// One magazine's stretch of the shared table. The offset is in bytes but count is in entries of 6
// bytes, so a magazine that follows a single one of 3 entries has offset 18. The weapon ids are
// kept so that each user of the magazine can add them to its deps.
struct MagRun {
  int offset = 0, count = 0;
  std::vector<uint16_t> weapons;
};

// Does one load into db_. It keeps references to the names block and the database, so both must
// outlive it.
class Loader {
 public:
  Loader(const std::string& dir, const NamesBlock& names, Database& db) : dir_(dir), names_(names), db_(db) {}

  void run() {
    std::map<std::string, YAML::Node> files;
    for (const Source& s : kSources) {
      // Files are parsed once and cached, since sensors.yaml, for example, supplies three kinds.
      if (!files.count(s.file)) files[s.file] = loadYaml(dir_, s.file);
      YAML::Node list = files[s.file][s.key];
      // A missing list is allowed and simply leaves that kind without records.
      if (!list) continue;
      if (!list.IsSequence()) fail(s.file, s.key, "expected a list");
      for (auto item : list) {
        if (!item.IsMap() || !item["name"] || !item["name"].IsScalar())
          fail(s.file, s.key, "every entry needs a 'name'");
        std::string name = item["name"].Scalar();
        // One name map serves all kinds, so a gun and a ship cannot share a name; otherwise a
        // reference by name would be ambiguous.
        if (db_.byName.count(name)) fail(s.file, name, "name already used by another record");
        Record r;
        r.kind = s.kind;
        r.index = int(db_.recs[s.kind].size());
        r.name = name;
        r.file = s.file;
        // Index 2047 is the last one accepted, and the test comes before diskId combines kind and
        // index into an id.
        if (r.index >= 2048) fail(s.file, name, std::string("more than 2048 records of kind ") + kindName(s.kind));
        db_.byName[name] = diskId(s.kind, r.index);
        db_.recs[s.kind].push_back(r);
        // Kept parallel to db_.recs: the second pass pairs node i with record i, so both must be
        // appended together.
        nodes_[s.kind].push_back(item);
      }
    }
    // Has to sit between the two passes: magazine entries need the complete name map, and encoding
    // a ship or base looks its magazine up in mags_.
    loadMagazines();
    // Encoding follows kSources order, and this is where that order matters: if aircraft came
    // before loadouts, loadoutRole would find no bytes yet and return 0xFF, which matches no slot,
    // so any aircraft with a loadout would be rejected.
    for (const Source& s : kSources) {
      for (size_t i = 0; i < db_.recs[s.kind].size(); i++) {
        Record& r = db_.recs[s.kind][i];
        Entry e(nodes_[s.kind][i], s.file, r.name);
        // One byte of the name field is reserved for the NUL, so a ship's 19-byte field allows 18
        // characters. Kinds that store no name use a limit of 200.
        e.text("name", s.nameField ? size_t(s.nameField - 1) : 200);
        // Starts from zeros, so bytes that encode does not write, such as ship offset 85, and
        // optional parts left out stay 0.
        r.disk.assign(kDiskSize[s.kind], 0);
        encode(s.kind, e, r);
        // The name fills the tail of the record. For a ship it starts at 106 - 19 = 87, right
        // after the type byte at 86.
        if (s.nameField) putText(r.disk, kDiskSize[s.kind] - s.nameField, r.name, s.nameField);
        e.finish();
      }
    }
    checkSortAndPictures();
  }

 private:
  // Resolves a single reference and notes the id in r.deps. Repeated references are not merged, so
  // deps may hold duplicates.
  uint16_t ref(Entry& e, const char* key, std::initializer_list<int> kinds, Record& r) {
    std::string n = e.text(key, 200);
    uint16_t id = db_.resolve(e, n, kinds);
    r.deps.push_back(id);
    return id;
  }
  std::vector<uint16_t> refs(Entry& e, const char* key, std::initializer_list<int> kinds, size_t max, Record& r) {
    std::vector<uint16_t> out;
    for (const std::string& n : e.names(key)) {
      uint16_t id = db_.resolve(e, n, kinds);
      out.push_back(id);
      r.deps.push_back(id);
    }
    // The length is tested after the names are resolved, so an unknown name is reported before an
    // overlong list.
    if (out.size() > max)
      e.fail(std::string(key) + ": " + std::to_string(out.size()) + " entries, at most " + std::to_string(max));
    return out;
  }
  // A "damage or id" word: conventional damage 0..999, or a warhead (or, for ASW, a torpedo payload).
  uint16_t damageOrId(Entry& e, const char* dmgKey, bool torpedoPayload, Record& r) {
    // A warhead wins over a payload, and either wins over the plain number, which is then not
    // read.
    if (e.has("warhead")) return ref(e, "warhead", {kWarhead}, r);
    if (torpedoPayload && e.has("payload")) return ref(e, "payload", {kTorpedo}, r);
    return uint16_t(e.integer(dmgKey, 0, 999, 0));
  }
  int nation(Entry& e) {
    int n = int(e.integer("nation", 0, 7));
    // The number must also have a name in the names block, so a value within 0..7 can still be
    // refused.
    if (names_.countries[n].empty()) e.fail("nation " + std::to_string(n) + " has no name in battleset.yaml");
    return n;
  }
  int shipType(Entry& e) {
    std::string t = e.text("subtype", 7);
    // The stored subtype is the position in the ship type list, so reordering that list changes
    // the encoded value.
    for (size_t i = 0; i < names_.shipTypes.size(); i++)
      if (names_.shipTypes[i] == t) return int(i);
    e.fail("subtype: unknown ship type '" + t + "' (not in ship_types of battleset.yaml)");
  }
  // Writes one byte per listed letter from off onwards. A list of H, - and M at offset 78 gives
  // 'H', 0 and 'M', and a short list leaves the remaining positions at 0.
  void armour(Entry& e, Bytes& b, size_t off, int count) {
    YAML::Node n = e.node("armour");
    if (!n) return;
    if (!n.IsSequence() || int(n.size()) > count)
      e.fail("armour: expected a list of at most " + std::to_string(count) + " letters (H, L, M, S or -)");
    int i = 0;
    for (auto x : n) {
      // An element that is not a plain value becomes "?", which falls through to the error below.
      std::string s = x.IsScalar() ? x.Scalar() : "?";
      if (s == "-" || s.empty()) put8(b, off + i, 0);
      else if (s.size() == 1 && std::string("HLMS").find(s[0]) != std::string::npos) put8(b, off + i, uint8_t(s[0]));
      else e.fail("armour: '" + s + "' is not H, L, M, S or -");
      i++;
    }
  }
  // Stores the index of the text in db_.classTexts, or 0xFFFF when there is none. The index is the
  // list size before the push, so the put16 has to come first.
  void classText(Entry& e, Bytes& b, size_t off) {
    std::string t = e.text("text", 4000, "");
    if (t.empty()) {
      put16(b, off, 0xFFFF);
      return;
    }
    put16(b, off, db_.classTexts.size());
    db_.classTexts.push_back(t);
  }
  // Picks the picture number, by default the next one after the highest used so far. The counter
  // is shared by ships, submarines and aircraft and follows encoding order, so an explicit 10
  // makes the next default 11. A later explicit number can still hit an earlier default;
  // checkSortAndPictures catches that.
  void picture(Entry& e, Record& r, Bytes& b, size_t off) {
    r.picture = int(e.integer("picture", 0, 767, nextPicture_));
    if (r.picture != 255 && r.picture >= nextPicture_) nextPicture_ = r.picture + 1;
    // 255 marks a class that is not listed, so automatic numbering steps from 254 to 256.
    if (nextPicture_ == 255) nextPicture_ = 256;
    put16(b, off, r.picture);
  }
  // Writes the byte offset and entry count of a named magazine. Without the key both words stay 0.
  void magazine(Entry& e, Record& r, Bytes& b, size_t off) {
    if (!e.has("magazine")) return;
    std::string n = e.text("magazine", 200);
    auto it = mags_.find(n);
    if (it == mags_.end()) e.fail("magazine: unknown magazine '" + n + "'");
    put16(b, off, it->second.offset);
    put16(b, off + 2, it->second.count);
    // The weapons become dependencies of the record that uses the magazine, since loadMagazines
    // had no such record to attach them to.
    for (uint16_t w : it->second.weapons) r.deps.push_back(w);
  }

  // Packs the magazines one after another into db_.magazines. An entry takes 6 bytes: weapon id,
  // quantity, reload and a zero byte.
  void loadMagazines() {
    YAML::Node root = loadYaml(dir_, "magazines.yaml");
    YAML::Node list = root["magazines"];
    if (!list) return;
    if (!list.IsSequence()) fail("magazines.yaml", "magazines", "expected a list");
    for (auto item : list) {
      if (!item.IsMap() || !item["name"]) fail("magazines.yaml", "magazines", "every entry needs a 'name'");
      Entry e(item, "magazines.yaml", item["name"].as<std::string>());
      std::string name = e.text("name", 200);
      // Magazine names are kept in mags_, apart from record names, so a magazine may be called the
      // same as a ship.
      if (mags_.count(name)) e.fail("name already used by another magazine");
      MagRun run;
      run.offset = int(db_.magazines.size());
      YAML::Node entries = e.node("entries");
      if (!entries || !entries.IsSequence()) e.fail("missing list 'entries'");
      for (auto x : entries) {
        Entry m(x, "magazines.yaml", name);
        // ref needs a record to put the dependency in. This one is thrown away, and run.weapons
        // carries the id instead.
        Record dummy;
        uint16_t w = ref(m, "weapon", {kGun, kMissile, kAsw, kTorpedo, kAirToGround, kSonar}, dummy);
        add16(db_.magazines, w);
        add16(db_.magazines, m.integer("quantity", 0, 65535));
        add8(db_.magazines, m.integer("reload", 0, 255, 4));
        add8(db_.magazines, 0);
        m.finish();
        run.weapons.push_back(w);
        run.count++;
      }
      // The start offset is later written as a 16-bit word by magazine(), so it may not exceed
      // 65535.
      if (run.offset > 65535) e.fail("magazine table too large for resource 21");
      e.finish();
      mags_[name] = run;
    }
  }

  // A fixed-size list of disk ids at off, padded with none.
  std::vector<uint16_t> idList(Entry& e, Record& r, const char* key, std::initializer_list<int> kinds, size_t off,
                               int n) {
    // Passing n as the maximum makes refs reject a list that would run past the reserved slots.
    // The returned list holds the named ids without the padding.
    auto ids = refs(e, key, kinds, n, r);
    for (int i = 0; i < n; i++) put16(r.disk, off + 2 * i, i < int(ids.size()) ? ids[i] : kNone);
    return ids;
  }
  // The fields ship and submarine classes share: displacement, mounts (from +4), sensors, and the
  // damage points, text number, picture and length words from dmgOff.
  void hull(Entry& e, Record& r, int mounts, size_t sensorOff, size_t dmgOff) {
    put32(r.disk, 0, e.integer("displacement", 0, 0xFFFFFFFF));
    r.mounts = idList(e, r, "mounts", {kMount}, 4, mounts);
    idList(e, r, "sensors", {kRadar, kSonar, kEcm}, sensorOff, 6);
    put16(r.disk, dmgOff, e.integer("damage_points", 1, 65535));
    classText(e, r.disk, dmgOff + 2);
    picture(e, r, r.disk, dmgOff + 4);
    r.lengthM = int(e.integer("length", 1, 65535));
    put16(r.disk, dmgOff + 6, r.lengthM);
    // The beam is kept in the record but not written to the disk bytes. The default is an eighth
    // of the length, at least 4: 160 gives 20, and 24 gives 4 instead of 3.
    r.beamM = int(e.integer("beam", 1, 255, std::max(4, r.lengthM / 8)));
  }

  // Fills the zeroed disk bytes of one record from its YAML entry. Values needed after encoding
  // are also copied into fields of r, some of which have no place in the disk bytes.
  void encode(int kind, Entry& e, Record& r) {
    Bytes& b = r.disk;
    switch (kind) {
      case kShip: {
        hull(e, r, 20, 44, 56);
        magazine(e, r, b, 64);
        put8(b, 68, e.integer("flags", 0, 255, 0));
        put8(b, 69, e.integer("speed", 1, 255));
        put8(b, 70, e.integer("size", 0, 255));
        put8(b, 71, e.integer("band", 8, 10));
        r.nation = nation(e);
        put8(b, 72, r.nation);
        put8(b, 73, e.integer("category", 0, 255, 0));
        r.subtype = shipType(e);
        put8(b, 74, r.subtype);
        r.form = int(e.integer("form", 0, 6, 0));
        put8(b, 75, r.form);
        // Defaults to the position in the YAML list. If this offset moves, the one in
        // checkSortAndPictures must move with it.
        put8(b, 76, e.integer("sort", 0, 255, r.index));
        put8(b, 77, uint8_t(e.letter("propulsion", "GSNDR", 'S')));
        armour(e, b, 78, 6);
        put8(b, 84, e.integer("deck_class", 0, 7, 0));
        r.type = e.letter("type", "SC", 'S');
        put8(b, 86, uint8_t(r.type));
        // Kept as parsed YAML; it is not part of the disk record.
        r.outline = e.node("outline");
        break;
      }
      case kSub: {
        hull(e, r, 10, 24, 36);
        put16(b, 44, e.integer("flags", 0, 65535, 0));
        put8(b, 46, e.integer("surface_speed", 1, 255));
        put8(b, 47, e.integer("submerged_speed", 1, 255));
        put8(b, 48, e.integer("quiet_speed", 0, 255));
        put8(b, 49, e.integer("deepest_band", 0, 4));
        put8(b, 50, e.integer("size", 0, 255));
        r.nation = nation(e);
        put8(b, 51, r.nation);
        put8(b, 52, e.integer("category", 0, 255, 0));
        r.subtype = shipType(e);
        put8(b, 53, r.subtype);
        r.form = int(e.integer("form", 0, 6, 0));
        put8(b, 54, r.form);
        put8(b, 55, e.integer("sort", 0, 255, r.index));
        // Stored as a signed byte in two's complement, so -3 becomes 0xFD.
        put8(b, 57, uint8_t(int8_t(e.integer("quiet_modifier", -128, 127, 0))));
        r.type = 'U';
        r.outline = e.node("outline");
        break;
      }
      case kAircraft: {
        auto s = refs(e, "sensors", {kRadar, kSonar, kEcm}, 3, r);
        for (int i = 0; i < 3; i++) put16(b, 2 * i, i < int(s.size()) ? s[i] : kNone);
        r.loadouts.fill(kNone);
        YAML::Node lo = e.node("loadouts");
        if (lo && !lo.IsMap()) e.fail("loadouts: expected a mapping of slot: loadout");
        for (auto it = lo.begin(); lo && it != lo.end(); ++it) {
          int64_t slot = parseInteger(it->first, e, "loadouts");
          if (slot < 0 || slot > 20) e.fail("loadouts: slot " + std::to_string(slot) + " out of range 0..20");
          std::string ln = it->second.as<std::string>();
          uint16_t id = db_.resolve(e, ln, {kLoadout});
          // A loadout carries its own role, and it must equal the slot it is put in. One with role
          // 15 is therefore accepted in slot 15 and nowhere else.
          int role = int(loadoutRole(id));
          if (role != slot)
            e.fail("loadouts: loadout '" + ln + "' has role " + std::to_string(role) + " but is in slot " +
                   std::to_string(slot));
          r.loadouts[slot] = id;
          r.deps.push_back(id);
        }
        // The 21 slots take bytes 6..47, with empty ones as kNone; slot 15 lands at 36.
        for (int i = 0; i < 21; i++) put16(b, 6 + 2 * i, r.loadouts[i]);
        put16(b, 48, e.integer("range", 1, 65535));
        auto sp = e.integers("speeds", 0, 65535);
        if (sp.size() != 10) e.fail("speeds: expected 10 speeds (throttle settings 0..9)");
        if (sp[1] == 0) e.fail("speeds: the cruise speed (setting 1) must not be 0");
        for (int i = 0; i < 10; i++) put16(b, 52 + 2 * i, sp[i]);
        classText(e, b, 74);
        picture(e, r, b, 76);
        put16(b, 78, e.integer("flags", 0, 65535, 0));
        put8(b, 80, e.integer("ceiling", 11, 16));
        put8(b, 81, e.integer("size", 11, 13));
        put8(b, 82, e.integer("gun", 0, 255, 0));
        put8(b, 83, e.integer("defence", 0, 255, 0));
        put8(b, 84, e.integer("category", 0, 255, 0));
        r.subtype = int(e.integer("subtype", 0, 15));
        put8(b, 85, r.subtype);
        put8(b, 86, e.integer("jamming", 0, 255, 0));
        r.nation = nation(e);
        put8(b, 87, r.nation);
        put8(b, 88, e.integer("launch_sound", 0, 255, 0));
        put8(b, 89, e.integer("runway", 0, 7));
        put8(b, 90, e.integer("sort", 0, 255, r.index));
        r.type = e.letter("type", "AH", 'A');
        put8(b, 91, uint8_t(r.type));
        r.lengthM = int(e.integer("length", 1, 255, 18));
        // Every type needs a loadout in one of the slots its subtype tries by default.
        static const std::vector<int> kDefault[16] = {{15, 16}, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
                                                      {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {17, 18},
                                                      {0, 3}, {0, 3}, {0, 3}, {0, 3}, {17, 18}, {0, 3}};
        const auto& d = kDefault[r.subtype];
        // Subtypes 10..15 have no row in the table, so their list is empty and they pass without a
        // loadout. Subtype 3 needs slot 17 or 18 filled; one of the two is enough.
        bool ok = d.empty();
        for (int slot : d) ok = ok || r.loadouts[slot] != kNone;
        if (!ok) e.fail("no loadout in a default slot of subtype " + std::to_string(r.subtype));
        break;
      }
      case kGun:
        put16(b, 0, e.integer("surface_range", 0, 65535, 0));
        put16(b, 2, e.integer("air_range", 0, 65535, 0));
        put8(b, 4, e.integer("damage", 0, 255));
        put8(b, 5, e.integer("hit_near", 0, 100, 0));
        put8(b, 6, e.integer("hit_far", 0, 100, 0));
        put8(b, 7, e.integer("hit_air", 0, 100, 0));
        put8(b, 8, e.integer("low_flier", 0, 255, 0));
        put8(b, 10, e.integer("penetration", 0, 5, 0));
        break;
      case kMissile:
        put16(b, 0, damageOrId(e, "damage", false, r));
        put16(b, 2, e.integer("surface_range", 0, 65535, 0));
        put16(b, 4, e.integer("air_range", 0, 65535, 0));
        put16(b, 6, e.integer("min_range", 0, 65535, 0));
        put16(b, 8, e.integer("speed", 0, 65535));
        put8(b, 10, e.integer("flags", 0, 255, 0));
        put8(b, 11, e.integer("hit_ship", 0, 100, 0));
        put8(b, 12, e.integer("hit_air", 0, 100, 0));
        put8(b, 13, e.integer("band", 0, 16, 0));
        put8(b, 14, e.integer("lowest_band", 0, 16, 0));
        put8(b, 15, e.integer("highest_band", 0, 16, 16));
        put8(b, 16, e.integer("guidance", 0, 255, 0));
        // Two values share the byte: hard_target in bits 0-1 and penetration from bit 2 up. With 2
        // and 5 the result is 2 | 20 = 22.
        put8(b, 17, e.integer("hard_target", 0, 3, 0) | e.integer("penetration", 0, 5, 0) << 2);
        put8(b, 18, e.integer("pattern", 0, 255, 0));
        break;
      case kAsw:
        put16(b, 0, damageOrId(e, "damage", true, r));
        put16(b, 2, e.integer("max_range", 0, 65535));
        put16(b, 4, e.integer("min_range", 0, 65535, 0));
        put16(b, 6, e.integer("speed", 0, 65535, 0));
        put8(b, 8, e.integer("hit", 0, 100));
        put8(b, 9, uint8_t(e.letter("delivery", "DMS", 'D')));
        break;
      case kTorpedo: {
        // With a warhead, its id takes the place of the ship damage word and the submarine damage
        // falls back to 0 if left out. Without one, neither damage value has a default.
        if (e.has("warhead")) {
          put16(b, 0, e.integer("damage_sub", 0, 999, 0));
          put16(b, 2, ref(e, "warhead", {kWarhead}, r));
        } else {
          put16(b, 0, e.integer("damage_sub", 0, 999));
          put16(b, 2, e.integer("damage_ship", 0, 999));
        }
        put16(b, 4, e.integer("run1", 1, 65535));
        put16(b, 6, e.integer("run2", 0, 65535, 0));
        put16(b, 8, e.integer("acquisition", 0, 65535, 0));
        put8(b, 10, e.integer("flags", 0, 255, 0));
        put8(b, 11, e.integer("speed1", 1, 255));
        put8(b, 12, e.integer("speed2", 0, 255, 0));
        put8(b, 13, e.integer("hit", 0, 100));
        put8(b, 14, e.integer("depth_band", 0, 16, 4));
        put8(b, 15, uint8_t(e.letter("guidance", "12SXxA", 'A')));
        break;
      }
      case kAirToGround:
        put16(b, 0, damageOrId(e, "damage", false, r));
        put16(b, 2, e.integer("range", 0, 65535));
        put8(b, 4, e.integer("hit", 1, 100));
        put8(b, 5, uint8_t(e.letter("letter", "ABCGRFP", 'B')));
        break;
      case kEcm:
        put16(b, 0, e.integer("coverage", 0, 65535, 0));
        put8(b, 2, e.integer("jamming", 0, 255, 0));
        put8(b, 3, uint8_t(e.letter("letter", "IF2ECR", 'I')));
        break;
      case kWarhead:
        put16(b, 0, e.integer("kill_radius", 0, 65535));
        put16(b, 2, e.integer("damage_radius", 0, 65535));
        put8(b, 4, uint8_t(e.letter("burst", "ASU", 'A')));
        break;
      case kRadar:
        put16(b, 0, e.integer("range", 0, 65535));
        put8(b, 2, e.integer("kind", 0, 255));
        put8(b, 3, e.integer("emission", 0, 255, 100));
        break;
      case kSonar:
        put16(b, 0, e.integer("active_range", 0, 65535, 0));
        put16(b, 2, e.integer("passive_range", 0, 65535, 0));
        put8(b, 4, e.integer("cz_count", 0, 255, 0));
        put8(b, 5, e.integer("active_percent", 0, 100, 0));
        put8(b, 6, e.integer("passive_percent", 0, 100, 0));
        put8(b, 7, uint8_t(e.letter("letter", "HTDS2L", 'H')));
        break;
      case kBase: {
        r.lat = e.real("lat", 0, 89);
        r.lon = e.real("lon", -180, 180);
        // Both angles are stored as 32-bit words. A western longitude is negative, so -90 degrees
        // is written as 0xFE000000.
        put32(b, 0, uint32_t(latToColat(r.lat)));
        put32(b, 4, uint32_t(degToSlivers(r.lon)));
        r.mounts = idList(e, r, "mounts", {kMount}, 8, 8);
        idList(e, r, "sensors", {kRadar, kSonar, kEcm}, 24, 4);
        put16(b, 32, e.integer("damage_points", 1, 65535));
        magazine(e, r, b, 34);
        r.nation = nation(e);
        put8(b, 39, r.nation);
        put8(b, 40, e.integer("category", 0, 255, 0));
        put8(b, 42, e.integer("runway_class", 0, 7));
        put8(b, 43, e.integer("runways", 1, 127));
        r.type = e.letter("type", "abpc", 'a');
        put8(b, 44, uint8_t(r.type));
        break;
      }
      case kLoadout: {
        YAML::Node w = e.node("weapons");
        if (w && (!w.IsSequence() || w.size() > 4)) e.fail("weapons: expected a list of at most 4 {weapon, count}");
        int i = 0;
        // All four slots are set to kNone first, because the loop below fills only as many as are
        // listed. Ids and counts are in separate arrays: the third weapon has its id at 6 and its
        // count at 15.
        for (int k = 0; k < 4; k++) put16(b, 2 + 2 * k, kNone);
        for (auto x : w) {
          Entry we(x, e.file(), r.name);
          uint16_t id = ref(we, "weapon", {kGun, kMissile, kAsw, kTorpedo, kAirToGround, kEcm, kSonar}, r);
          put16(b, 2 + 2 * i, id);
          put8(b, 13 + i, we.integer("count", 0, 255));
          we.finish();
          i++;
        }
        put16(b, 10, e.integer("range", 0, 65535));
        // loadoutRole reads this byte back at offset 12 when aircraft are encoded.
        put8(b, 12, e.integer("role", 0, 20));
        put8(b, 17, e.integer("rating", 0, 255, 0));
        break;
      }
      case kMount: {
        uint32_t mask = uint32_t(e.integer("mask", 0, 0xFFFFFFFF, 0));
        // Position 0 is the highest bit, so positions 0 and 1 give 0xC0000000. They are added to
        // the bits of an explicit mask rather than replacing it.
        for (int64_t p : e.integers("positions", 0, 31)) mask |= 1u << (31 - p);
        put32(b, 0, mask);
        uint16_t w = kNone;
        if (e.has("weapon"))
          w = ref(e, "weapon", {kAircraft, kGun, kMissile, kAsw, kTorpedo, kAirToGround, kEcm, kMulti}, r);
        put16(b, 4, w);
        uint32_t arcs = uint32_t(e.integer("arcs", 0, 0xFFF, 0xFFF));
        put16(b, 6, arcs);
        int rounds = int(e.integer("rounds", 0, 255));
        int mounts = int(e.integer("count", 0, 255, 1));
        // Both values fit a byte alone, but their product must too: 85 x 3 = 255 passes and 64 x 4
        // = 256 does not.
        if (rounds * mounts > 255)
          e.fail("rounds x count = " + std::to_string(rounds * mounts) + ", at most 255 (the reload capacity is a byte)");
        put8(b, 8, rounds);
        put8(b, 9, mounts);
        put8(b, 10, e.integer("launchers", 0, 255, 1));
        put8(b, 11, e.integer("channels", 0, 255, 1));
        put8(b, 12, e.integer("rate", 0, 255, 1));
        put8(b, 13, uint8_t(e.letter("armour", "HLMS", 0)));
        put8(b, 14, e.integer("launcher_kind", 0, 255, 0));
        break;
      }
      case kMulti: {
        YAML::Node w = e.node("weapons");
        // Unlike in a loadout, the list itself is required here, though an empty one passes and
        // leaves four kNone slots.
        if (!w || !w.IsSequence() || w.size() > 4) e.fail("weapons: expected a list of at most 4 {weapon, count}");
        for (int k = 0; k < 4; k++) put16(b, 2 * k, kNone);
        int i = 0;
        for (auto x : w) {
          Entry we(x, e.file(), r.name);
          put16(b, 2 * i, ref(we, "weapon", {kGun, kMissile, kAsw, kTorpedo, kAirToGround}, r));
          put8(b, 8 + i, we.integer("count", 0, 255));
          we.finish();
          i++;
        }
        break;
      }
    }
  }

  uint8_t loadoutRole(uint16_t id) {
    // Loadouts are encoded before aircraft (kSources order), so the role byte is already there.
    const Record& l = db_.rec(id);
    // 0xFF stands for a loadout with no encoded bytes. It lies outside the slot range 0..20, so
    // the comparison with the slot fails.
    return l.disk.size() > 12 ? l.disk[12] : 0xFF;
  }

  // Works across records, so it runs after all are encoded. Sort positions must be unique within a
  // kind, including unlisted classes, while picture numbers must be unique across ships,
  // submarines and aircraft together.
  void checkSortAndPictures() {
    std::map<int, std::string> pics;
    for (int k : {kShip, kSub, kAircraft}) {
      std::map<int, std::string> sorts;
      std::set<int> listed;  // sort positions of the classes the browser lists (picture not 255)
      size_t off = k == kShip ? 76 : k == kSub ? 55 : 90;
      for (const Record& r : db_.recs[k]) {
        int s = r.disk[off];
        if (sorts.count(s)) fail(r.file, r.name, "sort position " + std::to_string(s) + " already used by " + sorts[s]);
        sorts[s] = r.name;
        // Any number of classes may use 255, so it is left out of both the duplicate test and the
        // gap test.
        if (r.picture == 255) continue;
        listed.insert(s);
        if (pics.count(r.picture))
          fail(r.file, r.name, "picture " + std::to_string(r.picture) + " already used by " + pics[r.picture]);
        pics[r.picture] = r.name;
      }
      // The browser places each listed class at its sort position: they must fill 0..n-1.
      int want = 0;
      // The set iterates in ascending order, so the first mismatch is the first gap: with 0, 1, 3
      // the loop stops at 3 and reports 2. As positions are unique, unlisted classes have to sit
      // after the listed ones.
      for (int pos : listed)
        if (pos != want++)
          fail(fileOf(k), kindName(k),
               "sort positions of the listed classes must be 0.." + std::to_string(listed.size() - 1) +
                   " without gaps (position " + std::to_string(want - 1) + " is missing)");
    }
    // For larger records this limit bites well before 2048 entries: 511 bases of 64 bytes make
    // 32704 bytes, and one more makes 32768, which is refused.
    for (int k = 0; k < kKindCount; k++)
      if (int64_t(db_.recs[k].size()) * kDiskSize[k] > 32767)
        fail(fileOf(k), kindName(k), "table too large for its resource (more than 32767 bytes)");
  }

  std::string dir_;
  const NamesBlock& names_;
  Database& db_;
  std::vector<YAML::Node> nodes_[kKindCount];
  std::map<std::string, MagRun> mags_;
  int nextPicture_ = 0;
};

}  // namespace

// Finds a record by name and accepts it only if its kind is among those given. The name map must
// be complete by then. The code relies on fail() not returning, as the lookup result is used right
// after it.
uint16_t Database::resolve(const Entry& where, const std::string& name, std::initializer_list<int> kinds) const {
  auto it = byName.find(name);
  if (it == byName.end()) where.fail("unknown name '" + name + "'");
  for (int k : kinds)
    if (idKind(it->second) == k) return it->second;
  std::string want;
  for (int k : kinds) want += std::string(want.empty() ? "" : " or ") + kindName(k);
  where.fail("'" + name + "' is a " + kindName(idKind(it->second)) + ", expected a " + want);
}

// Joins the records in index order without a header, so record i starts at i * kDiskSize[kind].
Bytes Database::table(int kind) const {
  Bytes out;
  for (const Record& r : recs[kind]) addBytes(out, r.disk);
  return out;
}

// Expects an empty db: records already present would put the new ones out of step with the
// loader's own node lists.
void loadDatabase(const std::string& dir, const NamesBlock& names, Database& db) {
  Loader(dir, names, db).run();
}

}  // namespace bscomp
