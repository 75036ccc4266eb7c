/*
 * Turns a battleset's names block and parameter block into the global tables and settings declared
 * here, then prepares the map and display from them. SetupAfterBattleSetSelector drives the
 * sequence: trigonometry tables if not yet loaded, the two blocks, the map height, the land map's
 * coast count, and lastly InitMap and InitDisplay. ApplyBattleSetBlocks checks sizes, number and
 * weather tables before it stores anything, so a refused block leaves the earlier settings in
 * place. A later failure, such as a bad land map, comes after the globals have changed. Refusals
 * leave their text in szBattleSetError and return false.
 */
#include "state/BattlesetParameters.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sim/Seam.h"
#include "state/BattlesetDatabase.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/ResourceFile.h"
#include "state/Trig.h"

int32_t cone_constant24 = 0;
int32_t cone_constant = 0;
int32_t p0 = 0;
int32_t origin_lon = 0;
int32_t origin_x17 = 0;
int32_t origin_y17 = 0;
int32_t map_x_div = 16384;
int32_t map_y_div = 16384;
int32_t p_table[kPTableCount] = {};

int32_t max_x = 2048;
int32_t max_y = 0;

// --- Battleset selection -------------------------------------------------------------------------


char SideName[kSideNames][kSideNameLen + 1];
char CountryName[kCountryNames][kCountryNameLen + 1];
char ShipType[kShipTypes][kShipTypeLen + 1];
char ACType[kACTypes][kACTypeLen + 1];
char ACShortType[kACShortTypes][kACShortTypeLen + 1];
char ACStatusString[kACStatusStrings][kACStatusStringLen + 1];
char LoadoutString[kLoadoutStrings][kLoadoutStringLen + 1];

uint8_t StartBSVar2;
uint8_t BattleSetNumber;
char SpecialForcesNames[4][21];
int32_t BreakDownPercent;
char SOSUSNames[kSosusLines][kSosusNameLen + 1];
char CavityLabel[kCavityLabels][kCavityLabelLen + 1];
SpecialRegion SOSUS[kSosusLines];
uint16_t NumScenarios;
uint16_t TABLE_SHIFT;
int32_t origin_lat;
int32_t origin_x;
int32_t origin_y;
// Running percentage totals that end at exactly 100, so they fit a signed byte; WeatherDirection
// follows the same rule.
int8_t WeatherPoints[8];
int8_t WeatherDirection[8];
int32_t WeatherStart[8][2];
uint8_t PercentChanceOfFullLoad[2];
uint8_t PercentNotLoadedIfNotFull[2];
uint8_t PercentChanceOfMaitFailure[2];
uint8_t BreakDownRepairTable[8];
int8_t BearingOnlyLaunchModifiers[2];
uint8_t EndBSVar;

int16_t coast;
char BattleSetResFileName[5];
char szBattleSetError[160];

// Map height indexed by BattleSetNumber. The zero slots 0, 5, 22 and 23 are the numbers
// IsValidBattleSetNumber refuses.
const uint16_t aMapYs[24] = {0,    1573, 1478, 1264, 1640, 0,    1573, 1478,
                             1264, 1640, 1573, 1478, 1264, 1640, 1573, 1478,
                             1264, 1640, 1573, 1478, 1264, 1640, 0,    0};

namespace {

// Fixed-width entries of a block, each copied with a NUL after it.
template <size_t N, size_t W>
void copy_entries(char (&table)[N][W], const uint8_t* from) {
  // W counts the added NUL, so entries lie W - 1 bytes apart in the block. SpecialForcesNames, 4
  // by 21, therefore takes 4 * 20 = 80 bytes from offset 2, ending where BreakDownPercent starts
  // at 82.
  for (size_t i = 0; i < N; ++i) {
    std::memcpy(table[i], from + i * (W - 1), W - 1);
    table[i][W - 1] = 0;
  }
}

int32_t get32(const uint8_t* p, int off) { return annex_i32(p, off); }

// Each region image is 28 bytes long: the two lie at 186 and 214 of the parameter block, and
// NumScenarios follows at 242.
void decode_special_region(SpecialRegion* r, const uint8_t* p) {
  r->Next = nullptr;  // the image's pointer slot is not a pointer here
  r->LatMin = get32(p, 4);
  r->LatMax = get32(p, 8);
  r->LonMin = get32(p, 12);
  r->LonMax = get32(p, 16);
  r->Expiry = get32(p, 20);
  r->Side = p[24];
  r->Sensitivity = p[25];
  r->Range = p[26];
  r->Spare27 = p[27];
}

// Returns false so that a caller can record the text and fail in one statement; text too long for
// the buffer is cut.
bool refuse(const char* text) {
  std::snprintf(szBattleSetError, sizeof szBattleSetError, "%s", text);
  return false;
}

}  // namespace

// Accepts totals that never fall and reach exactly 100. With 25, 50, 100 a draw of 25 takes the
// second entry, the first one above it. A repeated total is allowed and simply gives its entry no
// chance; a negative first entry fails against the starting 0.
bool IsCumulativePercentTable(const int8_t table[8]) {
  int previous = 0;
  for (int i = 0; i < 8; ++i) {
    if (table[i] < previous) return false;
    // The first entry of 100 or more decides the result, so whatever follows a 100 is not
    // examined.
    if (table[i] >= 100) return table[i] == 100;
    previous = table[i];
  }
  // All eight entries stayed below 100, so a high draw would find none.
  return false;
}

// On failure out is left empty. On success it holds its own copy, and the block from ReadDataToPtr
// is released here.
bool ReadWholeResource(int id, std::vector<uint8_t>& out) {
  out.clear();
  FileOffset = 0;
  FileLen = 0;
  uint8_t* block = nullptr;
  int32_t n = ReadDataToPtr(static_cast<uint16_t>(id), &block);
  if (n < 0 || block == nullptr) return false;
  out.assign(block, block + n);
  DisposHandle(&block);
  return true;
}

bool IsValidBattleSetNumber(int number) {
  return (number >= 1 && number <= 4) || (number >= 6 && number <= 21);
}

bool ApplyBattleSetBlocks(const uint8_t* names, size_t namesLen, const uint8_t* p,
                          size_t paramsLen, const char* code) {
  if (namesLen != static_cast<size_t>(kNamesBlockSize))
    return refuse("The battleset's names block has the wrong length.");
  if (paramsLen < static_cast<size_t>(kParamBlockMinSize) ||
      paramsLen > static_cast<size_t>(kParamBlockSize))
    return refuse("The battleset's parameter block has the wrong length.");
  int number = p[1];
  // Codes K??D to K??G (either case) are numbered 17 above their block's number.
  if (code != nullptr && std::toupper(static_cast<unsigned char>(code[0])) == 'K' &&
      std::strlen(code) >= 4) {
    // For example, a code with K first and E fourth turns block number 2 into 19. Blocks 1 to 4
    // become 18 to 21, the top of the valid range.
    int c4 = std::toupper(static_cast<unsigned char>(code[3]));
    if (c4 >= 'D' && c4 <= 'G') number += 17;
  }
  if (!IsValidBattleSetNumber(number)) {
    std::snprintf(szBattleSetError, sizeof szBattleSetError,
                  "The battleset number %d is not one this program can play.", number);
    return false;
  }
  // The weather draws a percent and takes the first entry above it: every draw must find one.
  int8_t points[8], directions[8];
  std::memcpy(points, p + 652, sizeof points);
  std::memcpy(directions, p + 660, sizeof directions);
  if (!IsCumulativePercentTable(points))
    return refuse("The battleset's storm start points do not add up to 100 percent.");
  if (!IsCumulativePercentTable(directions))
    return refuse("The battleset's storm courses do not add up to 100 percent.");

  copy_entries(SideName, names + 0);
  copy_entries(CountryName, names + 32);
  copy_entries(ShipType, names + 416);
  copy_entries(ACType, names + 736);
  copy_entries(ACShortType, names + 928);
  copy_entries(ACStatusString, names + 1008);
  copy_entries(LoadoutString, names + 1088);

  // The block is read into a buffer of its full size, the bytes past the resource zero.
  uint8_t b[kParamBlockSize] = {};
  std::memcpy(b, p, paramsLen);
  StartBSVar2 = b[0];
  // Stores the adjusted number, not the raw byte b[1], because the map height is looked up by it.
  BattleSetNumber = static_cast<uint8_t>(number);
  copy_entries(SpecialForcesNames, b + 2);
  BreakDownPercent = get32(b, 82);
  copy_entries(SOSUSNames, b + 86);
  copy_entries(CavityLabel, b + 102);
  decode_special_region(&SOSUS[0], b + 186);
  decode_special_region(&SOSUS[1], b + 214);
  NumScenarios = annex_u16(b, 242);
  TABLE_SHIFT = annex_u16(b, 246);
  cone_constant24 = get32(b, 248);
  p0 = get32(b, 252);
  origin_x17 = get32(b, 256);
  origin_y17 = get32(b, 260);
  origin_lat = get32(b, 264);
  origin_lon = get32(b, 268);
  cone_constant = get32(b, 272);
  origin_x = get32(b, 276);
  origin_y = get32(b, 280);
  map_x_div = get32(b, 284);
  map_y_div = get32(b, 288);
  for (int i = 0; i < kPTableCount; ++i) p_table[i] = get32(b, 292 + 4 * i);
  for (int i = 0; i < 8; ++i) {
    WeatherPoints[i] = static_cast<int8_t>(b[652 + i]);
    WeatherDirection[i] = static_cast<int8_t>(b[660 + i]);
    // Each start is a pair of 32-bit values, so entry 1 is read from 676 and 680.
    WeatherStart[i][0] = get32(b, 668 + 8 * i);
    WeatherStart[i][1] = get32(b, 672 + 8 * i);
    BreakDownRepairTable[i] = b[738 + i];
  }
  for (int s = 0; s < 2; ++s) {
    PercentChanceOfFullLoad[s] = b[732 + s];
    PercentNotLoadedIfNotFull[s] = b[734 + s];
    PercentChanceOfMaitFailure[s] = b[736 + s];
    BearingOnlyLaunchModifiers[s] = static_cast<int8_t>(b[746 + s]);
  }
  EndBSVar = b[748];
  return true;
}

bool SetupAfterBattleSetSelector() {
  std::vector<uint8_t> data;
  // The trigonometry tables of the first battleset serve the whole run.
  if (!TrigTablesLoaded) {
    OpenBattleSetResFile();
    for (int res = kSinTableResource; res <= kSecantTableResource; ++res) {
      if (!ReadWholeResource(res, data) || !LoadTrigTableResource(res, data.data(), data.size()))
        return refuse("The battleset's trigonometry tables are missing or damaged.");
    }
  }

  OpenBattleSetResFile();
  std::vector<uint8_t> names, params;
  if (!ReadWholeResource(kNamesBlockResource, names))
    return refuse("The battleset has no names block.");
  if (!ReadWholeResource(kParamBlockResource, params))
    return refuse("The battleset has no parameter block.");
  char code[5] = {};
  // Only four characters are copied into the zeroed five, so the code is always terminated for the
  // strlen in ApplyBattleSetBlocks.
  std::memcpy(code, BattleSetResFileName, 4);
  if (!ApplyBattleSetBlocks(names.data(), names.size(), params.data(), params.size(), code))
    return false;

  // The index is in range because ApplyBattleSetBlocks has accepted the number. InitTextureMap
  // runs with this table value, before the adjustment further down.
  max_y = aMapYs[BattleSetNumber];
  InitTextureMap();

  // The land map's coast count; the map must hold the records it announces.
  OpenBattleSetResFile();
  FileOffset = 0;
  FileLen = 2;
  uint8_t head[2] = {};
  bool haveHeader = ReadResourceHeader(kLandMapResource);
  uint32_t mapLen = SysResLength();
  if (!haveHeader || ReadResource(head, sizeof head) != 2)
    return refuse("The battleset's land map cannot be read.");
  coast = annex_i16(head, 0);
  // The negative test comes first, so the cast cannot turn a bad count into a huge one. A count of
  // 100 needs at least 17682 + 900 = 18582 bytes.
  if (coast < 0 || mapLen < 17682u + 9u * static_cast<uint32_t>(coast))
    return refuse("The battleset's land map is shorter than its coast count says.");

  int n = BattleSetNumber;
  // Replaces the table height for some numbers before InitMap runs: battleset 4 goes from 1640 to
  // 1740, battleset 3 from 1264 to 1260.
  if (n == 4 || n == 9 || n == 13 || n == 17) max_y = 1740;
  if (n == 3 || n == 8 || n == 12 || n == 16 || n == 20) max_y = 1260;
  InitMap();
  InitDisplay();
  return true;
}
