// The compiled sample battleset, read back with the game's resource reader: every resource the
// game reads with its storage type and length, the fixed blocks, the scenario stream framing,
// the land map's row index, the outlines and the pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>

#include "BscompFixture.h"
#include "state/ResourceFile.h"
#include "state/TrigTables.h"
#include "tools/bscomp/Source.h"

using namespace bscomp_test;

namespace {

// Record size in bytes for each of the 16 kinds of class table. The kind is also the top four bits
// of a disk id, and the table of kind k is resource 5 + k.
constexpr int kDiskSize[16] = {106, 78, 112, 30, 40, 32, 34, 28, 26, 6, 24, 26, 64, 18, 42, 12};

// Every test compiles the sample sources afresh and reads the result back, so no test depends on
// files that another one left behind.
class VemoFiles : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = freshDir("out");
    compileSample(dir_);
    res_ = dir_ + "/VEMO.RES";
    rsr_ = dir_ + "/VEMO.RSR";
  }
  // Reads one resource from the .RES file. A failed read is recorded but does not stop the test,
  // so the returned bytes may be empty; pass type to learn the storage type as well.
  Bytes get(uint16_t id, uint8_t* type = nullptr) {
    Bytes b;
    EXPECT_TRUE(deliver(res_, id, b, type)) << "resource " << id;
    return b;
  }
  std::string dir_, res_, rsr_;
};

TEST_F(VemoFiles, EveryResourceHasTheStorageTypeAndLengthItsReadersNeed) {
  Bytes params = get(63);
  ASSERT_EQ(params.size(), 752u);
  int scenarios = int(u16(params, 242));
  ASSERT_EQ(scenarios, 3);
  struct Want {
    int id;
    uint8_t type;
    int length;  // exact length, or -1: any up to 65520
  };
  // Resource 26 is a directory of 6-byte entries: two for the battleset and four for each of the
  // three scenarios, 14 entries or 84 bytes.
  std::vector<Want> want = {{0, 1, -1},    {1, 0, 8196},  {2, 0, 4100},  {3, 0, 4100},  {4, 1, -1},
                            {21, 1, -1},   {22, 0, 1340}, {23, 9, -1},   {26, 0, 6 * (2 + 4 * 3)},
                            {27, 9, -1},   {29, 1, -1},   {63, 0, 752},  {72, 1, -1},   {73, 1, -1},
                            {74, 0, 48}};
  // Class tables fill ids 5..20 and the scenario streams start at 30, so three scenarios use
  // 30..32 and id 33 below has to be a stub.
  for (int k = 0; k < 16; k++) want.push_back({5 + k, 0, -1});
  for (int s = 0; s < scenarios; s++) want.push_back({30 + s, 0, -1});
  for (const Want& w : want) {
    // None of the wanted types is 0xEE, so a reader that leaves the type unset fails the
    // comparison.
    uint8_t type = 0xEE;
    Bytes b = get(uint16_t(w.id), &type);
    EXPECT_EQ(type, w.type) << "resource " << w.id;
    if (w.length >= 0) {
      EXPECT_EQ(int(b.size()), w.length) << "resource " << w.id;
    }
    EXPECT_LE(b.size(), 65520u) << "resource " << w.id;
    EXPECT_FALSE(b.empty()) << "resource " << w.id;
  }
  // A remainder would mean that the records were written with another size than their readers step
  // by.
  for (int k = 0; k < 16; k++) EXPECT_EQ(get(uint16_t(5 + k)).size() % kDiskSize[k], 0u) << "kind " << k;
  EXPECT_EQ(get(21).size() % 6, 0u);
  // Ids nobody reads are the stub, which delivers nothing.
  for (int id : {24, 25, 28, 33, 62, 64, 71}) {
    Bytes b;
    uint8_t type = 0;
    deliver(res_, uint16_t(id), b, &type);
    EXPECT_EQ(type, 0xFF) << "resource " << id;
  }
}

TEST_F(VemoFiles, FixedBlocksHoldTheirFieldsAtTheirOffsets) {
  for (int r = 1; r <= 3; r++) EXPECT_EQ(get(uint16_t(r)), MakeTrigTableResource(r)) << "trig table " << r;
  // 8196 bytes are 2049 four-byte entries, so entry 2048 is the last one and holds the top value,
  // 1 << 24.
  Bytes sin = get(1);
  EXPECT_EQ(i32(sin, 0), 0);
  EXPECT_EQ(i32(sin, 2048 * 4), 1 << 24);
  EXPECT_EQ(i32(get(3), 0), 23726566);

  // The block is a row of fixed-width name lists, and each lookup is list start + width * index.
  // "Concord" and "HELO" fill their 8 and 5 bytes exactly, NUL included, so a width that is one
  // off shows at once.
  Bytes names = get(22);
  EXPECT_STREQ(reinterpret_cast<const char*>(&names[0]), "Concord");
  EXPECT_STREQ(reinterpret_cast<const char*>(&names[8]), "League");
  EXPECT_STREQ(reinterpret_cast<const char*>(&names[32 + 16 * 4]), "Koravia");
  EXPECT_STREQ(reinterpret_cast<const char*>(&names[416]), "CG");
  EXPECT_STREQ(reinterpret_cast<const char*>(&names[928 + 5 * 3]), "HELO");
  EXPECT_STREQ(reinterpret_cast<const char*>(&names[1008 + 10 * 2]), "Ready");
  // Last bytes of chosen entries. The final offset, 1088 + 12 * 20 + 11 = 1339, is also the last
  // byte of the 1340-byte block.
  for (size_t off : {size_t(7), size_t(32 + 15), size_t(416 + 7), size_t(1088 + 12 * 20 + 11)})
    EXPECT_EQ(names[off], 0) << "every entry keeps a NUL, offset " << off;

  Bytes p = get(63);
  EXPECT_EQ(p[1], 2);  // battleset number
  EXPECT_STREQ(reinterpret_cast<const char*>(&p[86]), "ALDLINE");
  // Entry 5 of a list 14 bytes wide. The name has 13 letters, so its NUL takes the last byte, and
  // the next field starts right behind at 186.
  EXPECT_STREQ(reinterpret_cast<const char*>(&p[102 + 14 * 5]), "Rotary Cannon");
  // 12661926 >> 9 is 24730; the shift drops the fraction.
  EXPECT_EQ(i32(p, 272), i32(p, 248) >> 9);  // cone_constant = cone_constant24 >> 9
  EXPECT_EQ(i32(p, 248), 12661926);
  EXPECT_EQ(i32(p, 252), 239071);
  EXPECT_EQ(i32(p, 256), 65536);
  EXPECT_EQ(i32(p, 260), 48180);
  EXPECT_EQ(i32(p, 284), 16384);
  EXPECT_EQ(i32(p, 288), 16384);
  // 90 four-byte values, strictly falling, from 292 up to 652, where the next field begins.
  for (int k = 1; k < 90; k++) EXPECT_LT(i32(p, 292 + 4 * k), i32(p, 292 + 4 * (k - 1))) << "p_table " << k;
  // Reads a list of up to 8 bytes that ends early at a zero. The last value in use must be 100; an
  // empty list fails because last stays 0.
  auto reaches100 = [&](size_t off) {
    int last = 0;
    for (int k = 0; k < 8 && p[off + k]; k++) last = p[off + k];
    return last == 100;
  };
  EXPECT_TRUE(reaches100(652));
  EXPECT_TRUE(reaches100(660));
  // SOSUS line of side 0: LatMin (the smaller colatitude) first, sensitivity 255.
  EXPECT_LT(i32(p, 186 + 4), i32(p, 186 + 8));
  // The two line records are 28 bytes each, at 186 and 214, and end at 242, where the scenario
  // count is stored.
  EXPECT_EQ(p[186 + 25], 255);
  EXPECT_EQ(p[214 + 24], 1);
}

// Walks one path (leg count, group id, legs with their events) from pos; returns where it ends.
size_t walkPath(const Bytes& s, size_t pos, const std::set<uint16_t>& listed, int depth);

// Steps over one event and returns the position behind it. The fixed part is 14 bytes: a time at
// 6, a byte at 10 with the type in its low six bits and the time mode in its top two, and the
// length of the extra data at 12. The reads through at() throw at the end of the stream instead of
// running past it.
size_t walkEvent(const Bytes& s, size_t pos, const std::set<uint16_t>& listed, int depth) {
  EXPECT_LE(pos + 14, s.size());
  int type = s.at(pos + 10) & 0x3F;
  if ((s.at(pos + 10) & 0xC0) == 0x40) {
    EXPECT_GE(u32(s, pos + 6), 100000u) << "absolute times count from the game's start at 100000";
  }
  int len = i16(s, pos + 12);
  EXPECT_GE(len, 0);
  pos += 14 + size_t(len);
  EXPECT_LE(pos, s.size());
  // Type 20 carries a whole path behind its data, preceded by that path's end offset counted from
  // the start of the stream. The nested walk must stop exactly there.
  if (type == 20) {
    size_t end = u32(s, pos);
    EXPECT_LE(end, s.size());
    EXPECT_EQ(walkPath(s, pos + 4, listed, depth + 1), end) << "alternate path end offset";
    pos = end;
  }
  return pos;
}

// A path is a 6-byte head followed by legs of 10 bytes, each with its event count at 8 and its
// events straight after it. Events can hold paths again, so the two walkers call each other;
// depths 0 to 2 are accepted.
size_t walkPath(const Bytes& s, size_t pos, const std::set<uint16_t>& listed, int depth) {
  EXPECT_LT(depth, 3);
  int legs = int(u16(s, pos));
  EXPECT_GE(legs, 1);
  EXPECT_TRUE(s.at(pos + 2) >= 'A' && s.at(pos + 2) <= 'Z');
  pos += 6;
  for (int l = 0; l < legs; l++) {
    int events = i16(s, pos + 8);
    pos += 10;
    for (int e = 0; e < events; e++) pos = walkEvent(s, pos, listed, depth);
  }
  return pos;
}

// Reads the stream from front to back the way its layout dictates. No section but the paths stores
// its own position, so a wrong count or record size shifts everything after it, and the final
// position check at the end catches what the checks on the way miss.
TEST_F(VemoFiles, ScenarioStreamsAreFramedAndEveryIdIsAListedDiskId) {
  int tableCount[16];
  for (int k = 0; k < 16; k++) tableCount[k] = int(get(uint16_t(5 + k)).size()) / kDiskSize[k];
  for (int sc = 0; sc < 3; sc++) {
    SCOPED_TRACE("scenario " + std::to_string(sc));
    Bytes s = get(uint16_t(30 + sc));
    // The stream opens with 16 two-byte counts, one for each kind; the listed ids follow in the
    // same order.
    size_t pos = 32;
    std::set<uint16_t> listed;
    for (int k = 0; k < 16; k++) {
      int n = int(u16(s, 2 * k));
      for (int i = 0; i < n; i++, pos += 2) {
        uint16_t id = uint16_t(u16(s, pos));
        // A disk id holds the kind in bits 12..15, the flag 0x800 and an index in the low 11 bits.
        // 0xC803, for example, is record 3 of kind 12.
        EXPECT_TRUE(id & 0x800) << std::hex << id;
        EXPECT_EQ(id >> 12, k) << std::hex << id;
        EXPECT_LT(int(id & 0x7FF), tableCount[k]) << std::hex << id;
        EXPECT_TRUE(listed.insert(id).second) << "listed twice: " << std::hex << id;
      }
    }
    int groups = int(u16(s, pos)), units = int(u16(s, pos + 2)), planes = int(u16(s, pos + 4));
    int loose = int(u16(s, pos + 6));
    pos += 8;
    EXPECT_GT(groups, 0);
    for (int g = 0; g < groups; g++, pos += 14) EXPECT_LE(s.at(pos + 8), 1) << "group side";
    // Units and planes share one 28-byte record and follow each other, so a single loop covers
    // both.
    for (int u = 0; u < units + planes; u++, pos += 28) {
      uint16_t cls = uint16_t(u16(s, pos + 8));
      EXPECT_TRUE(listed.count(cls)) << "unit class not listed: " << std::hex << cls;
      int kind = cls >> 12;
      EXPECT_TRUE(kind == 0 || kind == 1 || kind == 2 || kind == 12) << kind;
      if (s.at(pos + 23) == 0 && kind == 2) {
        EXPECT_GE(s.at(pos + 27), 1) << "carried batch chance";
      }
    }
    EXPECT_GT(i32(s, pos), 0) << "time limit";
    pos += 4;
    int victory = i16(s, pos);
    pos += 2;
    for (int v = 0; v < victory; v++, pos += 28)
      if ((s.at(pos + 23) & 3) == 3) {
        EXPECT_TRUE(listed.count(uint16_t(u16(s, pos + 8)))) << "victory platform";
      }
    int paths = i16(s, pos);
    pos += 2;
    for (int p = 0; p < paths; p++) {
      // Every path is preceded by its end offset. It must lie inside the stream before it is used,
      // because the walk to the next path continues from it.
      size_t end = u32(s, pos);
      ASSERT_LE(end, s.size());
      EXPECT_EQ(walkPath(s, pos + 4, listed, 0), end) << "path " << p << " end offset";
      pos = end;
    }
    for (int e = 0; e < loose; e++) pos = walkEvent(s, pos, listed, 0);
    // Landing exactly on the end proves that every count and length before it was right.
    EXPECT_EQ(pos, s.size()) << "the loose events end the stream";
  }
}

// A group's first path point is where it stands: its own position, or, for a group placed by
// its base, the position of its first base, so that the orders on that point come due at once.
TEST_F(VemoFiles, EveryPathStartsWhereItsGroupStands) {
  const Bytes bases = get(5 + 12);
  auto baseName = [&](size_t i) { return std::string(reinterpret_cast<const char*>(&bases.at(64 * i + 45))); };
  for (int sc = 0; sc < 3; sc++) {
    SCOPED_TRACE("scenario " + std::to_string(sc));
    Bytes s = get(uint16_t(30 + sc));
    size_t pos = 32;
    // Skips the id lists without reading them: two bytes for each listed id.
    for (int k = 0; k < 16; k++) pos += 2 * u16(s, 2 * k);
    const int groups = int(u16(s, pos)), units = int(u16(s, pos + 2)) + int(u16(s, pos + 4));
    pos += 8;
    const size_t groupAt = pos, unitAt = pos + 14 * size_t(groups);
    // Group ids in record order: side 0 AA, AB, ...; side 1 ZZ, ZY, ...
    std::map<std::string, size_t> byId;
    int perSide[2] = {0, 0};
    for (int g = 0; g < groups; g++) {
      const int side = s.at(groupAt + 14 * size_t(g) + 8), k = perSide[side]++;
      // The 27th group of a side (k = 26) becomes BA on side 0 and YZ on side 1.
      const char id[2] = {char(side == 0 ? 'A' + k / 26 : 'Z' - k / 26), char(side == 0 ? 'A' + k % 26 : 'Z' - k % 26)};
      byId[std::string(id, 2)] = groupAt + 14 * size_t(g);
    }
    // Past the units and the 4-byte time limit, then past the victory conditions with their 2-byte
    // count.
    pos = unitAt + 28 * size_t(units) + 4;
    pos += 2 + 28 * size_t(i16(s, pos));
    const int paths = i16(s, pos);
    pos += 2;
    int placedByBase = 0;
    std::set<std::string> basesSeen;
    for (int p = 0; p < paths; p++) {
      // The path head starts 4 bytes in, behind the end offset, and its letters 2 bytes further.
      // The first leg follows at 10.
      const std::string id(reinterpret_cast<const char*>(&s.at(pos + 6)), 2);
      SCOPED_TRACE("path of group " + id);
      ASSERT_TRUE(byId.count(id));
      const size_t rec = byId[id];
      // A leg stores longitude first, while group and base records store colatitude first, so the
      // offsets are crossed on purpose.
      const int32_t lon = i32(s, pos + 10), colat = i32(s, pos + 14);
      // A negative colatitude marks a group that has no position of its own and stands at its
      // base.
      if (i32(s, rec) >= 0) {
        EXPECT_EQ(colat, i32(s, rec));
        EXPECT_EQ(lon, i32(s, rec + 4));
      } else {
        size_t base = SIZE_MAX;
        // Takes the first record of kind 12 that carries the group's two letters and stops there,
        // since later bases of the group do not decide where it stands.
        for (int u = 0; u < units && base == SIZE_MAX; u++) {
          const size_t ur = unitAt + 28 * size_t(u);
          if (s.at(ur + 10) == id[0] && s.at(ur + 11) == id[1] && (u16(s, ur + 8) >> 12) == 12)
            base = u16(s, ur + 8) & 0x7FF;
        }
        ASSERT_NE(base, SIZE_MAX) << "a group without a position has a base";
        EXPECT_EQ(colat, i32(bases, 64 * base)) << baseName(base);
        EXPECT_EQ(lon, i32(bases, 64 * base + 4)) << baseName(base);
        EXPECT_NE(colat, 0) << "not the pole";
        placedByBase++;
        basesSeen.insert(baseName(base));
      }
      pos = u32(s, pos);
    }
    if (sc == 1) {
      // Carrier Strike: Kestrel Wing and Varnhavn Air have orders on their first points.
      EXPECT_EQ(placedByBase, 2);
      EXPECT_EQ(basesSeen, (std::set<std::string>{"Kestrel Field", "Varnhavn"}));
    }
  }
}

// A single line end becomes a space, and a run of blank lines becomes one paragraph break. Blanks,
// tabs and carriage returns round a line are dropped, as are leading blank lines, and a text that
// ends in line ends keeps just one.
TEST(SourceTexts, BreakOnlyBetweenParagraphs) {
  struct Case {
    const char* source;
    const char* text;
  } cases[] = {
      {"", ""},
      {"One line.", "One line."},
      {"One line.\n", "One line.\n"},
      {"The narrow seas between the\nmainland and the isles.\n", "The narrow seas between the mainland and the isles.\n"},
      {"First, and\nmore.\n\nSecond.\n", "First, and more.\n\nSecond.\n"},
      {"First.\n\n\n\nSecond.", "First.\n\nSecond."},
      {"  Indented  \n\ttab\r\n \nNext", "Indented tab\n\nNext"},
      {"\n\nLeading blank lines.\n\n", "Leading blank lines.\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(bscomp::joinParagraphs(c.source), c.text) << c.source;
}

// The compiled texts: the battleset's description, each scenario's description and its orders
// break only where the author starts a new paragraph; the text box wraps the rest.
TEST_F(VemoFiles, TextsBreakOnlyBetweenParagraphs) {
  const Bytes dir = get(26), texts = get(27);
  // A directory entry is a 4-byte offset and a 2-byte length into resource 27.
  auto text = [&](int entry) {
    const size_t off = u32(dir, 6 * size_t(entry)), len = u16(dir, 6 * size_t(entry) + 4);
    EXPECT_LE(off + len, texts.size());
    return std::string(reinterpret_cast<const char*>(&texts.at(off)));
  };
  const int n = 3;
  // Entry 1 is the battleset's description. The scenario texts come in groups of n, entry p * n +
  // sc + 2, so p from 1 to 3 covers entries 5..13; entries 2..4 are left out.
  std::vector<int> entries = {1};
  for (int p = 1; p < 4; p++)
    for (int sc = 0; sc < n; sc++) entries.push_back(p * n + sc + 2);
  for (int e : entries) {
    const std::string t = text(e);
    SCOPED_TRACE(t);
    ASSERT_FALSE(t.empty());
    // Every line end is a paragraph break (an empty line), the order of battle's lines or the end.
    const size_t oob = t.find("\nOrder of battle:");
    const std::string prose = t.substr(0, oob);
    // Moves on by two characters, so both line ends of a paragraph break are taken together. A
    // third one straight after them fails below.
    for (size_t i = prose.find('\n'); i != std::string::npos; i = prose.find('\n', i + 2)) {
      const bool last = i + 1 == prose.size();
      EXPECT_TRUE(last || prose.compare(i, 2, "\n\n") == 0) << "a line break inside a paragraph at " << i;
      if (!last && i + 2 < prose.size()) {
        EXPECT_NE(prose[i + 2], '\n');
      }
    }
  }
  EXPECT_NE(text(1).find("between the western isles and the mainland,"), std::string::npos);
  // Carrier Strike's description: three paragraphs.
  EXPECT_NE(text(1 * n + 1 + 2).find("break the League's hold on the northern strait. Two Resolute class cruisers "
                                     "and a frigate screen it.\n\nThe League answers"),
            std::string::npos);
}

TEST_F(VemoFiles, TheLargeScenarioHoldsAboutTwelveHundredUnits) {
  Bytes s = get(32);
  size_t pos = 32;
  for (int k = 0; k < 16; k++) pos += 2 * u16(s, 2 * k);
  // Behind the id lists come the counts of groups, units and planes; planes are not added in here.
  EXPECT_GE(u16(s, pos), 300u);
  EXPECT_GE(u16(s, pos + 2), 1180u);
}

TEST_F(VemoFiles, EveryMapRowIndexPointsInsideTheMap) {
  Bytes m = get(4);
  int coast = i16(m, 0);
  ASSERT_GT(coast, 0);
  // With 5315 coast cells the resource is 17682 + 9 * 5315 = 65517 bytes; one more cell would pass
  // the limit of 65520.
  ASSERT_LE(coast, 5315);
  // 17682 is 2 for the count, 1296 for the tables and 16384 for 256 x 256 cells at two bits each.
  // The 9-byte coast records lie between the tables and the cells.
  ASSERT_EQ(m.size(), size_t(17682 + 9 * coast));
  const size_t mb = 2;  // MapBuffer
  // The table gives the number of set bits in each half of a byte, high half in the high four
  // bits: 0xF3 has 4 and 2, so its entry is 0x42.
  for (int v = 0; v < 256; v++)
    EXPECT_EQ(m[mb + 272 + v], __builtin_popcount(v >> 4) << 4 | __builtin_popcount(v & 15));
  int total = 0;
  const size_t md = mb + 1296 + 9 * size_t(coast);
  // Four cells share a byte, lowest bits first, and a row takes 64 bytes. Cell x = 5 is in byte 1,
  // shifted down by 2.
  auto code = [&](int x, int y) { return (m[md + y * 64 + x / 4] >> (2 * (x % 4))) & 3; };
  for (int y = 0; y < 256; y++) {
    // A row's index entry is three bytes: the number of its records, then their offset counted
    // from the map buffer, not from the start of the resource.
    int n = m[mb + 528 + 3 * y];
    size_t off = u16(m, mb + 529 + 3 * y);
    ASSERT_GE(off, 1296u) << "row " << y;
    ASSERT_LE(off + 9 * size_t(n), 1296 + 9 * size_t(coast)) << "row " << y;
    // Records must rise strictly by x, which rules out duplicates within a row. Together with the
    // totals below, this means that every coast or reef cell has exactly one record.
    int lastX = -1;
    for (int i = 0; i < n; i++) {
      int x = m[mb + off + 9 * i];
      EXPECT_GT(x, lastX) << "row " << y;
      lastX = x;
      int c = code(x, y);
      EXPECT_TRUE(c == 1 || c == 3) << "record for a cell of code " << c;
    }
    total += n;
    // 1478 map rows at 8 to a cell fill 185 cell rows, so row 185 is the first one wholly below
    // the map.
    if (y >= (1478 + 7) / 8) {
      EXPECT_EQ(n, 0) << "rows below the map are water";
    }
  }
  EXPECT_EQ(total, coast);
  int reefs = 0, coastCells = 0;
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 256; x++) reefs += code(x, y) == 3, coastCells += code(x, y) == 1 || code(x, y) == 3;
  EXPECT_EQ(reefs, 1);
  EXPECT_EQ(coastCells, coast);
}

TEST_F(VemoFiles, OutlinesAndTextDirectoriesStayInsideTheirResources) {
  Bytes ships = get(5), subs = get(6), outlines = get(72);
  std::vector<int> pictures;
  // Ships and submarines keep their outline number at different offsets, 60 and 40, and step by
  // their own record sizes.
  for (size_t o = 0; o < ships.size(); o += 106) pictures.push_back(int(u16(ships, o + 60)));
  for (size_t o = 0; o < subs.size(); o += 78) pictures.push_back(int(u16(subs, o + 40)));
  for (int p : pictures) {
    SCOPED_TRACE("outline " + std::to_string(p));
    // The resource starts with its own directory: 8 bytes for each outline, offset then length.
    size_t off = u32(outlines, 8 * size_t(p)), len = u32(outlines, 8 * size_t(p) + 4);
    ASSERT_GE(off, 1u);
    ASSERT_LE(off + len, outlines.size());
    // hull up to (0,0); deck polygons up to (3,3); the tail list ends with (4,4).
    size_t i = off;
    while (!(outlines[i] == 0 && outlines[i + 1] == 0)) i += 2;
    i += 2;
    while (!(outlines[i] == 3 && outlines[i + 1] == 3)) i += 2;
    i += 2;
    EXPECT_EQ(outlines[i], 4);
    EXPECT_EQ(outlines[i + 1], 4);
    // The end mark must be the last pair that the directory's length covers, with nothing behind
    // it.
    EXPECT_EQ(i + 2, off + len);
  }
  // Pairs of directory and text resource; all three use the same 6-byte entries.
  for (auto [dirId, dataId] : {std::pair{23, 0}, std::pair{26, 27}, std::pair{74, 73}}) {
    Bytes dir = get(uint16_t(dirId)), data = get(uint16_t(dataId));
    ASSERT_EQ(dir.size() % 6, 0u);
    for (size_t e = 0; e < dir.size(); e += 6) {
      // The length includes the closing NUL, so even an empty text has length 1.
      size_t off = u32(dir, e), len = u16(dir, e + 4);
      ASSERT_GE(len, 1u) << dirId;
      ASSERT_LE(off + len, data.size()) << dirId;
      EXPECT_EQ(data[off + len - 1], 0) << "text " << e / 6 << " of " << dirId << " keeps its NUL";
    }
  }
  Bytes st = get(27);
  EXPECT_STREQ(reinterpret_cast<const char*>(st.data()), "Vemo Sea  Northern Waters");
}

TEST_F(VemoFiles, PicturesReadWithTheGameReader) {
  Bytes ships = get(5);
  ASSERT_GE(OpenResFile(rsr_.c_str()), 0);
  std::vector<int> ids = {3, 76, 77, 80, 81, 100, 102, 105, 108, 109, 112, 113};
  // Each ship class with a picture number below 768 has its picture at 154 + that number; larger
  // numbers are not looked up.
  for (size_t o = 0; o < ships.size(); o += 106)
    if (u16(ships, o + 60) < 768) ids.push_back(154 + int(u16(ships, o + 60)));
  for (int id : ids) {
    DibImage img;
    EXPECT_TRUE(ReadBitMapImage(uint16_t(id), &img)) << "picture " << id;
    EXPECT_EQ(img.Header.BitCount, 8) << id;
    EXPECT_EQ(img.Colors.size(), 256u) << id;
    EXPECT_LE(img.Bits.size(), 65520u) << id;
  }
  DibImage theatre;
  ASSERT_TRUE(ReadBitMapImage(3, &theatre));
  EXPECT_EQ(theatre.Header.Width, 112);
  EXPECT_EQ(theatre.Header.Height, 81);
  // An unused id has to be refused, not returned as an empty image.
  DibImage none;
  EXPECT_FALSE(ReadBitMapImage(104, &none)) << "unused ids are the refused stub";
  CloseResFile();
}

// Two builds in separate folders must match byte for byte, so nothing that varies between runs,
// such as a time or a folder name, may reach the output.
TEST_F(VemoFiles, TheSameSourcesGiveTheSameBytes) {
  std::string again = freshDir("again");
  compileSample(again);
  EXPECT_EQ(readFile(res_), readFile(again + "/VEMO.RES"));
  EXPECT_EQ(readFile(rsr_), readFile(again + "/VEMO.RSR"));
}

TEST_F(VemoFiles, CompressedBuildDeliversTheSameData) {
  std::string packed = freshDir("packed");
  bscomp::CompileOptions opt;
  opt.compressAll = true;
  compileSample(packed, opt);
  for (int id : {0, 1, 4, 5, 19, 22, 27, 30, 32, 63, 72, 74}) {
    uint8_t type = 0;
    // The plain build from SetUp is the reference. Only the storage type may differ, never the
    // delivered bytes.
    Bytes a = get(uint16_t(id)), b;
    ASSERT_TRUE(deliver(packed + "/VEMO.RES", uint16_t(id), b, &type)) << id;
    EXPECT_TRUE(type == 8 || type == 9) << id;
    EXPECT_EQ(a, b) << "resource " << id;
  }
  // Guards against a build that marks its resources as compressed without saving any space.
  EXPECT_LT(readFile(packed + "/VEMO.RES").size(), readFile(res_).size());
}

}  // namespace
