// Units, the 64-bit helpers and the table trigonometry, on tables computed from their
// definitions (the same generator the battleset compiler uses).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "state/FixedPoint.h"
#include "state/Trig.h"
#include "state/TrigTables.h"
#include "state/Measures.h"

namespace {

// Loads the shared trigonometry tables before each test. They are globals that the load tests can
// overwrite, so a test built on this fixture does not depend on which tests ran before it.
class TrigTest : public ::testing::Test {
 protected:
  void SetUp() override { UseComputedTrigTables(); }
};

// One row of a case list. The call in got runs only when check_cases reaches the row, while want
// is worked out when the list is built. Rows whose want reads a table or calls isinl therefore
// need the tables loaded before the list is written. Both sides are 64 bits wide so that 32-bit
// results and the 2^40 of the 64-bit division fit alike.
struct Case {
  const char* what;
  std::function<int64_t()> got;
  int64_t want;
};

// Uses EXPECT rather than ASSERT, so one run reports each wrong row, and the row's text tells
// which call failed.
void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(c.got(), c.want) << c.what;
}

// A quarter turn is 0x2000000 = 33554432 units, about 372827.02 a degree. DegSliver multiplies by
// the whole number 372827, so 90 degrees would come out 2 short, while DegSliverLon(90) must hit
// the quarter exactly. Latitudes are measured from the pole: 0 degrees gives a quarter turn and 90
// gives 0.
TEST(Units, ConversionsRoundAndTruncateAsGiven) {
  // SliverDegLon cuts toward zero (372826 gives 0), but SliverDeg and DU_NM round to nearest, so
  // 3105 gives 0 and 3106 gives 1 at 6211 units a mile. The long DegSliverLon row scales by 2^24 /
  // 45 in integers: 5592405 and a third is 2^24 / 3, and the division by 15 does the rest. DU_NM10
  // of 30000 miles is 300009, not 300000, because its unit is nearer 6210.8 than 6211.
  check_cases({
      {"DegSliverLon(90)", [] { return DegSliverLon(90); }, 0x2000000},
      {"DegSliverLon(1)", [] { return DegSliverLon(1); }, 372827},
      {"DegSliverLon(-90)", [] { return DegSliverLon(-90); }, -0x2000000},
      {"DegSliverLat(0)", [] { return DegSliverLat(0); }, 0x2000000},
      {"DegSliverLat(90)", [] { return DegSliverLat(90); }, 0},
      {"SliverDegLon(0x2000000)", [] { return SliverDegLon(0x2000000); }, 90},
      {"SliverDegLon(372826)", [] { return SliverDegLon(372826); }, 0},
      {"SliverDegLon(-372828)", [] { return SliverDegLon(-372828); }, -1},
      {"SliverDegLat(0)", [] { return SliverDegLat(0); }, 90},
      {"SliverDegLat(DegSliverLat(49))", [] { return SliverDegLat(DegSliverLat(49)); }, 49},
      {"SliverDeg(186412)", [] { return SliverDeg(186412); }, 0},
      {"SliverDeg(186413)", [] { return SliverDeg(186413); }, 1},
      {"SliverDeg(372827)", [] { return SliverDeg(372827); }, 1},
      {"SliverDeg(0x8000000)", [] { return SliverDeg(0x8000000); }, 360},
      {"DegSliver(-2)", [] { return DegSliver(-2); }, -745654},
      // Beyond 5760 degrees the product leaves 32 bits: it wraps instead of overflowing.
      {"DegSliver(32767)", [] { return DegSliver(32767); }, int32_t(uint32_t(32767u * 372827u))},
      {"DegSliverLon(-32768)", [] { return DegSliverLon(-32768); }, int32_t(uint32_t(uint64_t(-(int64_t{32768} / 3 + int64_t{32768} * 5592405) / 15)))},
      {"DU_NM(3105)", [] { return DU_NM(3105); }, 0},
      {"DU_NM(3106)", [] { return DU_NM(3106); }, 1},
      {"NM_DU(1)", [] { return NM_DU(1); }, 6211},
      {"NM_DU(-3)", [] { return NM_DU(-3); }, -18633},
      {"DU_NM10(621)", [] { return DU_NM10(621); }, 0},
      {"DU_NM10(622)", [] { return DU_NM10(622); }, 1},
      {"DU_NM10(6211)", [] { return DU_NM10(6211); }, 10},
      // Beyond about 3457 nm a 32-bit product would overflow; the result stays exact.
      {"DU_NM10(NM_DU(30000))", [] { return DU_NM10(NM_DU(30000)); }, 300009},
      {"DU_NM10(INT32_MAX)", [] { return DU_NM10(INT32_MAX); }, 3457660},
      {"DU_NM10(-6211)", [] { return DU_NM10(-6211); }, -10},
  });
}

// The helpers multiply, shift and divide absolute values and put the sign back last. That is why
// -1 x 16384 >> 15 must give 0, where an arithmetic shift of the negative product would give -1.
// The result is negative when an odd number of operands is: -7, -3 and -2 give 21 / 2 = 10, then
// -10.
TEST(Newasm, HelpersWorkOnMagnitudesAndRoundTowardZero) {
  // INT32_MIN x -1 / 1 has the magnitude 2^31 and a positive sign, which does not fit in 32 signed
  // bits, so the kept low bits read as INT32_MIN again. A divisor of 0 counts as 1 instead of
  // trapping: 5 x 5 / 0 gives 25.
  check_cases({
      {"SHR15(-3, 32768)", [] { return LongXLongSHR15(-3, 32768); }, -3},
      {"SHR15(-1, 16384)", [] { return LongXLongSHR15(-1, 16384); }, 0},
      {"SHR15(1, 16384)", [] { return LongXLongSHR15(1, 16384); }, 0},
      {"SHR15(-3, -16384)", [] { return LongXLongSHR15(-3, -16384); }, 1},
      {"SHR24(6211, 1<<24)", [] { return LongXLongSHR24(6211, 1 << 24); }, 6211},
      {"SHR24(-7, 1<<23)", [] { return LongXLongSHR24(-7, 1 << 23); }, -3},
      {"SHL24Div(1, 3)", [] { return LongSHL24DivLong(1, 3); }, 5592405},
      {"SHL24Div(-1, 3)", [] { return LongSHL24DivLong(-1, 3); }, -5592405},
      {"SHL24Div(1, -3)", [] { return LongSHL24DivLong(1, -3); }, -5592405},
      {"SHL15Div(-5, 2)", [] { return LongSHL15DivLong(-5, 2); }, -81920},
      {"SHL15Div(7, -32768)", [] { return LongSHL15DivLong(7, -32768); }, -7},
      {"XDiv(-7, 3, 2)", [] { return LongXLongDivLong(-7, 3, 2); }, -10},
      {"XDiv(-7, -3, -2)", [] { return LongXLongDivLong(-7, -3, -2); }, -10},
      {"XDiv(7, -3, -2)", [] { return LongXLongDivLong(7, -3, -2); }, 10},
      {"XDiv(INT32_MAX, INT32_MAX, INT32_MAX)",
       [] { return LongXLongDivLong(INT32_MAX, INT32_MAX, INT32_MAX); }, INT32_MAX},
      // INT32_MIN counts as 2^31: 2^31 x 2^31 / 2^31 = 2^31, whose low 32 bits negated.
      {"XDiv(INT32_MIN, INT32_MIN, INT32_MIN)",
       [] { return LongXLongDivLong(INT32_MIN, INT32_MIN, INT32_MIN); }, INT32_MIN},
      {"XDiv(INT32_MIN, -1, 1)", [] { return LongXLongDivLong(INT32_MIN, -1, 1); }, INT32_MIN},
      // Only the low 32 bits are kept: 2^20 x 2^20 = 2^40 cuts to 0.
      {"XDiv(1<<20, 1<<20, 1)", [] { return LongXLongDivLong(1 << 20, 1 << 20, 1); }, 0},
      {"XDiv64(1<<20, 1<<20, 1)", [] { return LongXLongDivLong64(1 << 20, 1 << 20, 1); },
       int64_t{1} << 40},
      {"XDiv64(-3, 7, 2)", [] { return LongXLongDivLong64(-3, 7, 2); }, -10},
      {"XDiv(5, 5, 0) takes 1", [] { return LongXLongDivLong(5, 5, 0); }, 25},
      {"SHL24Div(1, 0) takes 1", [] { return LongSHL24DivLong(1, 0); }, 1 << 24},
  });
}

// The sizes include both end points: 2049 sines of 4 bytes make 8196, and 1025 entries make 4100.
// The sine table spans 0 to 90 degrees, the tangent table 0 to 45, and the third runs from 45 to
// 90 degrees and so falls from 1.414 to 1, all scaled by 2^24.
TEST(TrigTables, ResourcesHaveTheStoredSizesAndEnds) {
  std::vector<uint8_t> s = MakeTrigTableResource(1), t = MakeTrigTableResource(2),
                       c = MakeTrigTableResource(3);
  EXPECT_EQ(s.size(), 8196u);
  EXPECT_EQ(t.size(), 4100u);
  EXPECT_EQ(c.size(), 4100u);
  // Numbers outside 1 to 3 give an empty resource, not an error.
  EXPECT_TRUE(MakeTrigTableResource(4).empty());
  EXPECT_TRUE(MakeTrigTableResource(0).empty());
  // Puts entry k together byte by byte, so the check holds whatever the byte order of the machine.
  // The bytes are widened to unsigned first, which keeps the shift by 24 out of the sign bit.
  auto at = [](const std::vector<uint8_t>& b, size_t k) {
    return int32_t(uint32_t(b[4 * k]) | uint32_t(b[4 * k + 1]) << 8 | uint32_t(b[4 * k + 2]) << 16 |
                   uint32_t(b[4 * k + 3]) << 24);
  };
  EXPECT_EQ(at(s, 0), 0);
  EXPECT_EQ(at(s, 2048), 1 << 24);
  EXPECT_EQ(at(s, 1024), 11863283);  // sin 45 degrees
  EXPECT_EQ(at(t, 1024), 1 << 24);
  EXPECT_EQ(at(c, 0), 23726566);  // 1 / sin 45 degrees
  EXPECT_EQ(at(c, 1024), 1 << 24);
  // Little-endian: 2^24 is stored 00 00 00 01.
  EXPECT_EQ(s[4 * 2048 + 3], 1);
  EXPECT_EQ(s[4 * 2048], 0);
}

// Inverting a table by interpolation needs neighbouring entries that differ, since their
// difference is the divisor. The tightest place is the sine next to 90 degrees, where the last
// step is only about 5 units of 2^24.
TEST(TrigTables, TablesAreStrictlyMonotonic) {
  std::vector<int32_t> s(2049), t(1025), c(1025);
  ASSERT_TRUE(ComputeTrigTable(1, s.data(), s.size()));
  ASSERT_TRUE(ComputeTrigTable(2, t.data(), t.size()));
  ASSERT_TRUE(ComputeTrigTable(3, c.data(), c.size()));
  // The tangent table has 1025 entries, so room for 1024 must be refused rather than filled in
  // part.
  EXPECT_FALSE(ComputeTrigTable(2, t.data(), 1024));
  for (size_t k = 1; k < s.size(); ++k) EXPECT_LT(s[k - 1], s[k]) << k;
  for (size_t k = 1; k < t.size(); ++k) EXPECT_LT(t[k - 1], t[k]) << k;
  for (size_t k = 1; k < c.size(); ++k) EXPECT_GT(c[k - 1], c[k]) << k;
}

// The length must match the table exactly: 4 bytes more is refused as well as 1 byte less, and the
// sine table's length is refused for table 2. All-zero data is used because a load that went
// through by mistake would show at once as a zero in SinTableLong.
TEST(TrigTables, LoadRefusesWrongLengthsAndNumbers) {
  UseComputedTrigTables();
  std::vector<uint8_t> s = MakeTrigTableResource(1);
  std::vector<uint8_t> zeros(8196, 0);
  EXPECT_FALSE(LoadTrigTableResource(1, zeros.data(), 8195));
  EXPECT_FALSE(LoadTrigTableResource(1, zeros.data(), 8200));
  EXPECT_FALSE(LoadTrigTableResource(2, zeros.data(), 8196));
  EXPECT_FALSE(LoadTrigTableResource(4, zeros.data(), 4100));
  EXPECT_FALSE(LoadTrigTableResource(1, nullptr, 8196));
  EXPECT_EQ(SinTableLong[2048], 1 << 24);  // untouched by the refusals
  // The good data comes from the same definitions as the tables already in place, so the shared
  // tables hold the same values after this test.
  EXPECT_TRUE(LoadTrigTableResource(1, s.data(), s.size()));
  EXPECT_TRUE(TrigTablesLoaded);
}

// A full turn is 0x8000000, and angles outside it are reduced to their low 27 bits.
// icosl(INT32_MAX) adds a quarter turn, wraps, and keeps 0x1FFFFFF. isin and icos are the 2^24
// results shifted right by 9, hence 32768 for 1. isecantl answers 0x7FFFFFFF, positive even for
// negative angles, within 45 degrees of 0 or of a half turn, because its table starts at 45.
TEST_F(TrigTest, SineCosineAndSecantCases) {
  // The rounded unit makes 45 * deg = 16777215, one below the 0x1000000 where the secant table
  // begins. The 45 degree row therefore adds 1; without it the answer would be 0x7FFFFFFF.
  const int32_t deg = 372827;
  check_cases({
      {"isinl(0)", [] { return isinl(0); }, 0},
      {"isinl(0x2000000)", [] { return isinl(0x2000000); }, 1 << 24},
      {"isinl(0x6000000)", [] { return isinl(0x6000000); }, -(1 << 24)},
      {"isinl(-0x2000000)", [] { return isinl(-0x2000000); }, -(1 << 24)},
      {"isinl(0x8000000)", [] { return isinl(0x8000000); }, 0},
      {"isinl(0x4000000)", [] { return isinl(0x4000000); }, 0},
      {"isinl(0x1000000)", [] { return isinl(0x1000000); }, 11863283},
      {"isinl(0x3000000)", [] { return isinl(0x3000000); }, 11863283},
      {"isinl(0x5000000)", [] { return isinl(0x5000000); }, -11863283},
      {"isinl(0x7000000)", [] { return isinl(0x7000000); }, -11863283},
      {"isinl(INT32_MAX)", [] { return isinl(INT32_MAX); }, isinl(0x7FFFFFF)},
      {"isinl(INT32_MIN)", [] { return isinl(INT32_MIN); }, 0},
      // Half-way between entries 0 and 1: half of entry 1, rounded down by the shift.
      {"isinl(0x2000)", [] { return isinl(0x2000); }, SinTableLong[1] / 2},
      {"icosl(0)", [] { return icosl(0); }, 1 << 24},
      {"icosl(INT32_MAX)", [] { return icosl(INT32_MAX); }, isinl(0x1FFFFFF)},
      {"icos(0)", [] { return icos(0); }, 32768},
      {"icos(0x4000000)", [] { return icos(0x4000000); }, -32768},
      {"isin(0x2000000)", [] { return isin(0x2000000); }, 32768},
      {"isin(-0x100)", [] { return isin(-0x100); }, -1},  // arithmetic shift of a tiny negative sine
      {"isecantl(45)", [=] { return isecantl(45 * deg + 1); }, SecantTableLong[0]},
      {"isecantl(0x1000000)", [] { return isecantl(0x1000000); }, SecantTableLong[0]},
      {"isecantl(90)", [] { return isecantl(0x2000000); }, SecantTableLong[1023]},
      {"isecantl(-90)", [] { return isecantl(-0x2000000); }, -SecantTableLong[1023]},
      {"isecantl(225)", [] { return isecantl(0x5000000); }, -SecantTableLong[0]},
      {"isecantl(10)", [=] { return isecantl(10 * deg); }, 0x7FFFFFFF},
      {"isecantl(170)", [=] { return isecantl(170 * deg); }, 0x7FFFFFFF},
      {"isecantl(-10)", [=] { return isecantl(-10 * deg); }, 0x7FFFFFFF},
      {"isecantl(0x1000000 - 1)", [] { return isecantl(0x1000000 - 1); }, 0x7FFFFFFF},
  });
}

// The range runs past a full turn both ways, to cover the reduction of negative and large angles.
// The odd step makes samples fall at varying places between entries, which lie 0x4000 apart.
TEST_F(TrigTest, SineFollowsTheRealSine) {
  // Table interpolation stays within a few parts in 2^24 of the true sine everywhere.
  for (int64_t a = -0x9000000; a <= 0x9000000; a += 0x12345) {
    double want = std::sin(double(a) * 3.14159265358979323846 / double(0x4000000)) * 16777216.0;
    // Linear interpolation over one table step errs by at most about 1.2 units; the remaining
    // allowance covers rounding of the entries and of the result.
    EXPECT_NEAR(isinl(int32_t(a)), want, 8.0) << a;
  }
}

// looklong returns the entry's index times 2^14 plus the interpolated fraction of a step. Entry
// 2048 of the sine table thus gives 0x2000000, a quarter turn, and entry 1024 of the tangent table
// gives 45 degrees.
TEST_F(TrigTest, LooklongInvertsTables) {
  check_cases({
      {"exact entry 512", [] { return looklong(SinTableLong[512], SinTableLong, 2049); },
       512 << 14},
      {"exact entry 0", [] { return looklong(0, TanTableLong, 1025); }, 0},
      {"exact entry 2048", [] { return looklong(1 << 24, SinTableLong, 2049); }, 0x2000000},
      {"exact entry 1024", [] { return looklong(1 << 24, TanTableLong, 1025); }, 1024 << 14},
      {"iasinl(2^24)", [] { return iasinl(1 << 24); }, 0x2000000},
      {"iasinl(-2^24)", [] { return iasinl(-(1 << 24)); }, -0x2000000},
      {"iasinl(0)", [] { return iasinl(0); }, 0},
  });
  // Half-way between two entries lands half-way between their angles.
  int32_t mid = SinTableLong[100] + (SinTableLong[101] - SinTableLong[100]) / 2;
  // Halving an odd difference loses half a unit, and near entry 100 one sine unit is worth about
  // 1.3 angle units, so an allowance of 2 is enough.
  EXPECT_NEAR(looklong(mid, SinTableLong, 2049), (100 << 14) + 8192, 2);
  // Beyond the last entry the last interval extrapolates.
  const int32_t small[] = {0, 100, 200, 300};
  // With steps of 100, the value 400 lies two steps beyond entry 2, which gives 2 + 2 = 4 steps.
  // Below the table the first interval is used the same way, so -100 gives -1 step.
  EXPECT_EQ(looklong(400, small, 4), 4 << 14);
  EXPECT_EQ(looklong(-100, small, 4), -(1 << 14));
  EXPECT_EQ(looklong(150, small, 4), (1 << 14) + 8192);
  EXPECT_EQ(looklong(50, small, 2), 8192);
  // The arcsine inverts the sine within a table step.
  for (int32_t a = -0x2000000; a <= 0x2000000; a += 0x3333) {
    // Near 90 degrees neighbouring sines differ by only about 5, so one unit of sine is worth over
    // 3000 units of angle. The allowance has to be a whole table step there.
    EXPECT_NEAR(iasinl(isinl(a)), a, 1 << 14) << a;
  }
  // Far outside the domain the extrapolation wraps in 32 bits, without overflow.
  EXPECT_EQ(iasinl(INT32_MIN), -iasinl(INT32_MAX));
}

// The arguments are x, then y, and the angle runs counterclockwise from the positive x axis
// through a full turn without negative results. The tangent table ends at 45 degrees, so the rows
// on the axes and diagonals test the seams where the octants meet. The origin has no direction and
// gives 0.
TEST_F(TrigTest, IatanlQuadrantsAndExtremes) {
  check_cases({
      {"iatanl(0, 0)", [] { return iatanl(0, 0); }, 0},
      {"iatanl(1, 0)", [] { return iatanl(1, 0); }, 0},
      {"iatanl(0, 1)", [] { return iatanl(0, 1); }, 0x2000000},
      {"iatanl(-1, 0)", [] { return iatanl(-1, 0); }, 0x4000000},
      {"iatanl(0, -1)", [] { return iatanl(0, -1); }, 0x6000000},
      {"iatanl(5, 5)", [] { return iatanl(5, 5); }, 0x1000000},
      {"iatanl(-5, 5)", [] { return iatanl(-5, 5); }, 0x3000000},
      {"iatanl(-5, -5)", [] { return iatanl(-5, -5); }, 0x5000000},
      {"iatanl(5, -5)", [] { return iatanl(5, -5); }, 0x7000000},
      {"iatanl(1, -0) below the axis", [] { return iatanl(1000, -1); }, 0x8000000 - iatanl(1000, 1)},
      // Magnitudes of INT32_MIN are taken without overflow.
      {"iatanl(INT32_MIN, 0)", [] { return iatanl(INT32_MIN, 0); }, 0x4000000},
      {"iatanl(0, INT32_MIN)", [] { return iatanl(0, INT32_MIN); }, 0x6000000},
      {"iatanl(INT32_MIN, INT32_MIN)", [] { return iatanl(INT32_MIN, INT32_MIN); }, 0x5000000},
      {"iatanl(INT32_MAX, INT32_MAX)", [] { return iatanl(INT32_MAX, INT32_MAX); }, 0x1000000},
  });
  // A small y below the axis gives exactly a full turn.
  EXPECT_EQ(iatanl(0x1000000, -1), 0x8000000 - looklong(1, TanTableLong, 1025));
  // The offset of 0.37 keeps the 64 directions off the axes and diagonals, which the exact rows
  // above already cover.
  for (int32_t k = 0; k < 64; ++k) {
    double ang = (k + 0.37) * 2 * 3.14159265358979323846 / 64;
    int32_t x = int32_t(std::lround(std::cos(ang) * 1e6)), y = int32_t(std::lround(std::sin(ang) * 1e6));
    // Rounding x and y to whole numbers at a radius of a million can turn the direction by about
    // 15 units, which is why 40 are allowed here and exact equality is not asked.
    EXPECT_NEAR(iatanl(x, y), (k + 0.37) * (0x8000000 / 64.0), 40.0) << k;
  }
}

}  // namespace
