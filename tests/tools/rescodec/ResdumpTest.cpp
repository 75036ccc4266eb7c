/*
 * Runs the resdump program as a separate process and checks its exit status and printed text. Each
 * test writes a resource file made with ResWriter to a temporary path, passes that path through a
 * shell command and searches the combined output for expected fragments. Raw output goes to a
 * second file beside the first, which is read back and then removed. Exit status 0 stands for
 * success, 1 for a file or resource that cannot be used and 2 for wrong arguments.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/state/ResTestFile.h"
#include "tools/rescodec/ResWriter.h"

namespace {

struct ToolRun {
  // Stays -1 when the tool could not be started or did not exit normally, so it cannot be mistaken
  // for one of the expected statuses.
  int status = -1;
  std::string out;
};

// Runs resdump with the arguments (already quoted where needed); stdout and stderr together.
ToolRun Resdump(const std::string& args) {
  ToolRun r;
  // The command goes through a shell, so the tool's path is quoted here, but args is inserted as
  // it stands and callers must quote any paths in it.
  std::string command = std::string("'") + RESDUMP_PATH + "' " + args + " 2>&1";
  std::FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return r;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) r.out.append(chunk, n);
  // The output has been read to its end by now, so the tool cannot be held up on a full pipe.
  // pclose returns a wait status and not the exit code, which has to be extracted and is only
  // meaningful after a normal exit.
  int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// Single quotes keep spaces and shell characters literal. Nothing is escaped, so s must not
// contain a single quote itself.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Of the four ids, 0 holds plain text, 2 holds 5000 compressed bytes, and 1 and 3 are unused. The
// tests rely on these positions.
std::vector<std::uint8_t> DataFile() {
  ResWriter w;
  ResWriterSetCount(w, 4);
  std::string error;
  const std::string text = "Sir, the task force is ready.";
  EXPECT_TRUE(ResWriterAdd(w, 0, 0, text.data(), text.size(), &error));
  std::vector<std::uint8_t> big(5000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i % 97);
  EXPECT_TRUE(ResWriterAdd(w, 2, 9, big.data(), big.size(), &error));
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(ResWriterBuild(w, &bytes, &error));
  return bytes;
}

TEST(Resdump, ListsTheDataFilesResources) {
  TempResFile file(DataFile());
  ToolRun r = Resdump(Quote(file.path()));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("data file, 4 directory entries"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("whole"), std::string::npos) << r.out;
  // The match includes the column spacing, so changing the width of the listing's columns breaks
  // this test.
  EXPECT_NE(r.out.find("lzhuf     5000"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("unused"), std::string::npos) << r.out;
}

TEST(Resdump, PrintsAResourceAsHexOrWritesItRaw) {
  TempResFile file(DataFile());
  ToolRun hex = Resdump(Quote(file.path()) + " 0");
  EXPECT_EQ(hex.status, 0) << hex.out;
  // The bytes 53 69 72 2c are "Sir,", and the text column shows the first 16 characters of the
  // row.
  EXPECT_NE(hex.out.find("00000000  53 69 72 2c"), std::string::npos) << hex.out;
  EXPECT_NE(hex.out.find("|Sir, the task fo|"), std::string::npos) << hex.out;

  const std::string out = file.path() + ".out";
  ToolRun raw = Resdump(Quote(file.path()) + " 2 -o " + Quote(out));
  EXPECT_EQ(raw.status, 0) << raw.out;
  std::vector<std::uint8_t> got = ReadFileBytes(out);
  std::remove(out.c_str());
  ASSERT_EQ(got.size(), 5000u);
  // The data counts up to 96 and starts again at 0, so these two neighbours confirm both the
  // content and its alignment.
  EXPECT_EQ(got[96], 96);
  EXPECT_EQ(got[97], 0);
}

TEST(Resdump, ListsPicturesOfAGraphicsFile) {
  BmpPicture pic;
  pic.Width = 10;
  pic.Height = 6;
  pic.BitCount = 8;
  pic.Colors = {0x000000, 0xFFFFFF, 0x0000FF};
  // All 60 pixels use index 2, the last of the three colours.
  pic.Pixels.assign(60, 2);
  std::vector<std::uint8_t> bmp;
  std::string error;
  ASSERT_TRUE(EncodeBmp(pic, BmpForm::FileAndInfoHeader, &bmp, &error));
  ResWriter g;
  g.Kind = ResFileKind::Graphics;
  // Only id 1 is filled, so id 0 provides the "unused" line checked below.
  ASSERT_TRUE(ResWriterAddPicture(g, 1, bmp.data(), bmp.size(), &error));
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(ResWriterBuild(g, &bytes, &error));
  TempResFile file(bytes);

  ToolRun r = Resdump("--graphics " + Quote(file.path()));
  EXPECT_EQ(r.status, 0) << r.out;
  // Rows of 10 bytes are padded to 12, so the image takes 12 x 6 = 72 bytes.
  EXPECT_NE(r.out.find("10 x 6, 8 bits, 3 colours, compression 0, image 72 bytes, 40-byte "
                       "header after a file header"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("unused"), std::string::npos) << r.out;

  const std::string out = file.path() + ".bmp";
  ToolRun raw = Resdump("--graphics " + Quote(file.path()) + " 1 -o " + Quote(out));
  EXPECT_EQ(raw.status, 0) << raw.out;
  std::vector<std::uint8_t> got = ReadFileBytes(out);
  std::remove(out.c_str());
  // The raw output must match the stored picture byte for byte, including its file header.
  EXPECT_EQ(got, bmp);
}

TEST(Resdump, ClearErrorsForMissingAndDamagedFiles) {
  struct Case {
    const char* what;
    std::string args;
    int status;
    const char* message;
  };
  TempResFile good(DataFile());
  std::vector<std::uint8_t> damaged = DataFile();
  damaged.resize(damaged.size() - 100);  // the compressed stream cut
  TempResFile bad(damaged);
  // Two bytes cannot hold even one 4-byte directory entry.
  TempResFile tiny({1, 2});
  // Listing a damaged file must fail too, not only printing the damaged resource. Id 900 would
  // have its directory entry at byte 900 x 4 = 3600, far beyond the four entries. The last three
  // cases are mistakes in the arguments and expect the usage text.
  const Case cases[] = {
      {"absent file", Quote(good.path() + ".absent"), 1, "cannot open"},
      {"too short", Quote(tiny.path()), 1, "not a resource file"},
      {"damaged stream in the list", Quote(bad.path()), 1, "DAMAGED"},
      {"damaged resource printed", Quote(bad.path()) + " 2", 1, "resource 2: missing or damaged"},
      {"unused resource", Quote(good.path()) + " 1", 1, "unused"},
      {"beyond the directory", Quote(good.path()) + " 900", 1, "past the end of the file"},
      {"no arguments", "", 2, "usage"},
      {"bad id", Quote(good.path()) + " x1", 2, "usage"},
      {"-o without an id", Quote(good.path()) + " -o x", 2, "usage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolRun r = Resdump(c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

}  // namespace
