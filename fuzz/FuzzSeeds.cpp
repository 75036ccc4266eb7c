// Writes the fuzz targets' seed corpora: the compiled sample battleset and its pictures, the art
// library, saved games of running sample games, settings files, the battleset's sources, and
// damaged copies of each (cut short, a byte flipped). Seeds are kept small (every execution of a
// target reads its whole input): the data and graphics files are rebuilt from their first
// resources, and pictures, scenarios and saved games above kLargestSeed are left out.
//   fuzz-seeds GAME_DIR VEMO_SOURCE_DIR OUT_DIR
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/VemoChosen.h"
#include "platform/Win.h"
#include "shell/Settings.h"
#include "state/Primitives.h"
#include "state/ResourceFile.h"
#include "state/SavedGame.h"
#include "tools/rescodec/ResWriter.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

fs::path g_out;

constexpr size_t kLargestSeed = 64 * 1024;

Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes seed name of target, with a cut and a flipped copy when damaged is set.
void Seed(const char* target, const std::string& name, const Bytes& bytes, bool damaged = true) {
  const fs::path dir = g_out / target;
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
  if (!damaged || bytes.size() < 8) return;
  Bytes cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2));
  Seed(target, name + ".cut", cut, false);
  Bytes flipped = bytes;
  flipped[flipped.size() / 3] ^= 0x80;
  Seed(target, name + ".flip", flipped, false);
}

Bytes Prefixed(uint32_t a, uint32_t b, const Bytes& rest) {
  Bytes out = {uint8_t(a), uint8_t(a >> 8), uint8_t(b), uint8_t(b >> 8)};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// A small data file with resources of every storage type.
void ResourceSeeds() {
  ResWriter w;
  const std::string text = "the quick brown fox jumps over the lazy dog, the quick brown fox";
  std::string error;
  for (uint8_t type : {0, 1, 8, 9})
    ResWriterAdd(w, type, type, text.data(), text.size(), &error);
  Bytes file;
  if (ResWriterBuild(w, &file, &error)) Seed("resource", "every-type.res", file);
  // LZHUF streams with their skip and count.
  const Bytes plain(text.begin(), text.end());
  Seed("lzhuf", "text", Prefixed(0, uint32_t(plain.size()), LzhEncode(plain.data(), plain.size())));
  Seed("lzhuf", "text-skip", Prefixed(10, 20, LzhEncode(plain.data(), plain.size())));
  Bytes runs(3000, 'a');
  for (size_t i = 0; i < runs.size(); i += 7) runs[i] = uint8_t(i);
  Seed("lzhuf", "runs", Prefixed(100, 2000, LzhEncode(runs.data(), runs.size())));
}

// The pictures of a graphics file as stored, in the order of their offsets, each from its offset
// to the next picture's; pictures above kLargestSeed are left out.
std::vector<Bytes> StoredPictures(const fs::path& rsr) {
  const Bytes file = ReadAll(rsr);
  if (file.size() < 4) return {};
  const auto u32 = [&](uint32_t at) {
    return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
           uint32_t(file[at + 3]) << 24;
  };
  const uint32_t first = u32(0);
  std::vector<uint32_t> starts;
  for (uint32_t at = 0; at + 4 <= first && at + 4 <= file.size(); at += 4) starts.push_back(u32(at));
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  std::vector<Bytes> pictures;
  for (size_t i = 0; i < starts.size(); ++i) {
    const uint32_t end = i + 1 < starts.size() ? starts[i + 1] : uint32_t(file.size());
    if (starts[i] >= end || end > file.size() || end - starts[i] > kLargestSeed) continue;
    pictures.emplace_back(file.begin() + starts[i], file.begin() + end);
  }
  return pictures;
}

// The pictures of a graphics file, each on its own.
void PictureSeeds(const fs::path& rsr, size_t most) {
  const std::vector<Bytes> pictures = StoredPictures(rsr);
  for (size_t i = 0; i < pictures.size() && i < most; ++i)
    Seed("picture", rsr.stem().string() + "-" + std::to_string(i), pictures[i], i < 4);
}

// The first resources of the data file at path (the ids the resource target reads), each with
// its storage type, in a data file of their own of about budget bytes; and the first pictures of
// the graphics file at rsr in a graphics file of their own.
void ResourceFrontSeeds(const fs::path& path, const fs::path& rsr, size_t budget) {
  ResWriter data;
  std::string error;
  size_t total = 0;
  if (OpenResFile(path.c_str()) >= 0) {
    for (uint16_t id = 0; id < 16 && total < budget; ++id) {
      if (!ReadResourceHeader(id)) continue;
      const uint8_t type = SysResType();
      uint8_t* block = nullptr;
      FileOffset = 0;
      FileLen = 0;
      const int32_t n = ReadDataToPtr(id, &block);
      if (n > 0 && ResWriterAdd(data, id, type, block, size_t(n), &error)) total += size_t(n);
      DisposResBlock(&block);
    }
    CloseResFile();
  }
  Bytes file;
  if (total > 0 && ResWriterBuild(data, &file, &error))
    Seed("resource", path.stem().string() + "-front.res", file, false);
  ResWriter graphics;
  graphics.Kind = ResFileKind::Graphics;
  total = 0;
  uint16_t id = 0;
  for (const Bytes& picture : StoredPictures(rsr)) {
    if (total + picture.size() > budget) continue;
    if (ResWriterAddPicture(graphics, id, picture.data(), picture.size(), &error)) {
      total += picture.size();
      ++id;
    }
  }
  if (id > 0 && ResWriterBuild(graphics, &file, &error))
    Seed("resource", rsr.stem().string() + "-front.rsr", file, false);
}

void ScenarioAndSavedGameSeeds() {
  vemo_chosen::Choose();
  for (int16_t scenario = 0; scenario < 8; ++scenario) {
    uint8_t* block = nullptr;
    FileOffset = 0;
    FileLen = 0;
    const int32_t n = ReadDataToPtr(uint16_t(kScenarioResourceBase + scenario), &block);
    if (n <= 0) break;
    const Bytes stream(block, block + n);
    DisposResBlock(&block);
    // A large scenario is left out, its stream and its saves: every execution would load all of
    // it (its saves run to hundreds of kilobytes).
    if (stream.size() > kLargestSeed / 4) continue;
    Seed("scenario", "vemo-" + std::to_string(scenario), stream);
    // A saved game at the start and one after an hour of play at factor 30.
    for (int side = 0; side < 2; ++side) {
      if (!test_records::StartScenario(scenario, uint8_t(side), 11, true)) continue;
      UpdateClockState();
      uint32_t tick = 1000;
      for (int hour = 0; hour < 2; ++hour) {
        Bytes saved;
        if (EncodeSavedGame(&saved))
          Seed("savedgame", "vemo-" + std::to_string(scenario) + "-side" + std::to_string(side) +
                                "-hour" + std::to_string(hour), saved, hour == 1);
        for (int update = 0; update < 120 && !StartOverAgain; ++update) {
          NewTimeFactor = 30;
          SimulationUpdate(tick += 60);
        }
      }
      delete_old_memory();
      ReleaseDeadRecords();
    }
  }
}

void SettingsSeeds() {
  const std::string path = (g_out / "settings-made.ini").string();
  fs::remove(path);
  RegSetStoreFile(path.c_str());
  HKEY key = nullptr;
  if (RegCreateKey(HKEY_CLASSES_ROOT, kOptionsKey, &key) == ERROR_SUCCESS) {
    WriteSettings(key);
    RegCloseKey(key);
  }
  RegFlushStore();
  RegSetStoreFile(nullptr);
  Seed("settings", "written", ReadAll(path));
  fs::remove(path);
}

void SourceSeeds(const fs::path& sources) {
  std::vector<fs::path> yaml;
  for (const auto& e : fs::recursive_directory_iterator(sources))
    if (e.path().extension() == ".yaml") yaml.push_back(e.path());
  std::sort(yaml.begin(), yaml.end());
  for (size_t i = 0; i < yaml.size(); ++i) {
    Bytes text = ReadAll(yaml[i]);
    text.insert(text.begin(), uint8_t(i));
    Seed("battleset", yaml[i].stem().string(), text, false);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fuzz-seeds GAME_DIR VEMO_SOURCE_DIR OUT_DIR\n");
    return 2;
  }
  const fs::path game = argv[1];
  g_out = argv[3];
  fs::remove_all(g_out);
  setenv("SEAVANE_GAME_DIR", argv[1], 1);
  ResourceSeeds();
  ResourceFrontSeeds(game / "VEMO.RES", game / "VEMO.RSR", 8 * 1024);
  PictureSeeds(game / "VEMO.RSR", 40);
  // The art library's pictures (BMP files).
  if (fs::is_directory(game / "art" / "BITMAP"))
    for (const auto& e : fs::directory_iterator(game / "art" / "BITMAP"))
      if (e.path().extension() == ".bmp" && e.file_size() <= kLargestSeed)
        Seed("picture", "art-" + e.path().stem().string(), ReadAll(e.path()), false);
  ScenarioAndSavedGameSeeds();
  SettingsSeeds();
  SourceSeeds(argv[2]);
  return 0;
}
