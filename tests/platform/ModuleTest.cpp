/*
 * Looks up resources through the Win32 calls FindResource, LoadResource, LockResource and
 * SizeofResource, from two sources: a folder of art files opened as a library, and tables the
 * program registers about itself. BmpFile builds one small picture that both paths use, so the
 * tests can check that a whole .bmp file comes back as a packed bitmap. The art folder is a
 * process-wide setting: it has to be set before LoadLibrary, and the tests that set it put it back
 * to nullptr at their end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/WinModule.h"
#include "tests/platform/TestFolder.h"

namespace {

// A .bmp file: 2x1 pixels, 8 bits, 2 colours, with a gap of 6 bytes before the pixels.
std::string BmpFile() {
  // Zero-filled, so setting the low byte is enough for each little-endian field: all the values
  // here are below 256.
  std::string info(40, '\0');
  info[0] = 40;
  info[4] = 2;   // width
  info[8] = 1;   // height
  info[12] = 1;  // planes
  info[14] = 8;  // bits
  info[32] = 2;  // colours used
  // Each colour is stored blue, green, red, zero, so entry 0 is red and entry 1 is white. The
  // explicit lengths keep the NUL bytes, which would otherwise end the string.
  std::string table = std::string("\x00\x00\xFF\x00", 4) + std::string("\xFF\xFF\xFF\x00", 4);
  // One row of two pixels, indexes 1 and 0, padded to the 4 bytes a bitmap row must be a multiple
  // of.
  std::string pixels("\x01\x00\x00\x00", 4);
  const std::string gap(6, 'G');
  // The pixel offset is 68: file header 14, info header 40, colour table 8 and gap 6. The whole
  // file is then 72 bytes.
  const unsigned off = 14 + 40 + 8 + 6;
  std::string header = "BM";
  const unsigned total = off + 4;
  for (unsigned v : {total}) header += std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  header += std::string(4, '\0');
  header += std::string{char(off), 0, 0, 0};
  return header + info + table + gap + pixels;
}

TEST(ResourceModule, MissingLibraryFolderGivesNull) {
  SetArtLibraryFolder("/nonexistent/seavane-art");
  EXPECT_EQ(LoadLibrary("SEAVANE32.DLL"), nullptr);
  SetArtLibraryFolder(nullptr);
}

TEST(ResourceModule, ArtLibraryServesBitmapsWavesAndSongsByTypeAndId) {
  TestFolder dir;
  dir.write("art/BITMAP/109.bmp", BmpFile());
  dir.write("art/WAVE/201.wav", "RIFFwave");
  dir.write("art/midi/300.MID", "MThd-song");
  SetArtLibraryFolder((dir.path() / "art").c_str());
  HMODULE lib = LoadLibrary("seavane32.dll");
  ASSERT_NE(lib, nullptr);

  HRSRC bmp = FindResource(lib, MAKEINTRESOURCE(109), RT_BITMAP);
  ASSERT_NE(bmp, nullptr);
  const auto* dib = static_cast<const unsigned char*>(LockResource(LoadResource(lib, bmp)));
  ASSERT_NE(dib, nullptr);
  // Packed: the info header first, then the colour table, then the pixels (gap dropped).
  EXPECT_EQ(dib[0], 40);
  EXPECT_EQ(SizeofResource(lib, bmp), 40u + 8u + 4u);
  EXPECT_EQ(dib[40 + 2], 0xFF);
  EXPECT_EQ(dib[48], 1);

  HRSRC wave = FindResource(lib, MAKEINTRESOURCE(201), "WAVE");
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(SizeofResource(lib, wave), 8u);
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(lib, wave)), "RIFFwave", 8), 0);
  // "#300" is the text form of the number 300, the same id that MAKEINTRESOURCE(300) gives. The
  // type is found although the folder is "midi" and the file ends in ".MID".
  HRSRC song = FindResource(lib, "#300", "MIDI");
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(SizeofResource(lib, song), 9u);
  std::size_t avail = 0;
  const auto* p = static_cast<const char*>(LockResource(LoadResource(lib, song)));
  // A pointer into the middle of a resource counts too: 4 of the 9 bytes are passed, so 5 remain.
  EXPECT_TRUE(ResourceExtent(p + 4, &avail));
  EXPECT_EQ(avail, 5u);

  EXPECT_EQ(FindResource(lib, MAKEINTRESOURCE(202), "WAVE"), nullptr);
  // Id 201 exists, but as a WAVE: type and id must both match.
  EXPECT_EQ(FindResource(lib, MAKEINTRESOURCE(201), "MIDI"), nullptr);
  EXPECT_TRUE(FreeLibrary(lib));
  EXPECT_FALSE(FreeLibrary(lib));
  // The address is only looked up, not read; once the library is freed it belongs to no resource.
  EXPECT_FALSE(ResourceExtent(p, &avail));
  SetArtLibraryFolder(nullptr);
}

TEST(ResourceModule, ProgramResourcesByIdAndNameAndLaterTablesReplace) {
  // A table entry points at its bytes and does not own them, so they are static and outlive the
  // test.
  static const unsigned char icon[] = {1, 2, 3};
  static const unsigned char sub[] = {4, 5};
  static const unsigned char sub2[] = {6, 7, 8, 9};
  static const std::string bmp = BmpFile();
  const ProgramResource first[] = {
      {"ICON", 102, nullptr, icon, sizeof icon},
      {"bitmap", 0, "REDSUB", sub, sizeof sub},
      {"BITMAP", 116, nullptr, reinterpret_cast<const unsigned char*>(bmp.data()), bmp.size()},
  };
  RegisterProgramResources(first, 3);
  HMODULE self = GetModuleHandle(nullptr);
  HRSRC r = FindResource(self, MAKEINTRESOURCE(102), RT_ICON);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SizeofResource(self, r), 3u);
  // A null module means the running program, and resource names match without regard to case.
  HRSRC s = FindResource(nullptr, "redsub", RT_BITMAP);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, s), 2u);
  HRSRC b = FindResource(self, MAKEINTRESOURCE(116), RT_BITMAP);
  ASSERT_NE(b, nullptr);
  // The registered bytes are a whole .bmp file, yet the resource begins with the info header's
  // size, 40, and not with "BM".
  EXPECT_EQ(static_cast<const unsigned char*>(LockResource(LoadResource(self, b)))[0], 40);

  const ProgramResource second[] = {{"BITMAP", 0, "RedSub", sub2, sizeof sub2}};
  RegisterProgramResources(second, 1);
  // The replacement keeps the handle found earlier: s stays the same while its size goes from 2 to
  // 4 bytes.
  EXPECT_EQ(FindResource(self, "REDSUB", RT_BITMAP), s);
  EXPECT_EQ(SizeofResource(self, s), 4u);
  EXPECT_EQ(FindResource(self, "f22", RT_BITMAP), nullptr);
  EXPECT_EQ(FindResource(self, MAKEINTRESOURCE(102), RT_BITMAP), nullptr);
}

TEST(ResourceModule, ModuleFileNameIsTheRunningProgram) {
  char path[512];
  DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  ASSERT_GT(n, 0u);
  EXPECT_NE(std::string(path).find("platform_tests"), std::string::npos);
  // Far too short for the path: the name is cut and the last byte still holds the NUL.
  char small[4];
  GetModuleFileName(nullptr, small, sizeof small);
  EXPECT_EQ(small[3], '\0');
}

}  // namespace
