/*
 * Checks the file layer against real files in a temporary folder that each test makes for itself.
 * A test writes a file under one spelling and reaches it under another, with other letter case,
 * backslashes or a drive prefix, so the match has to come from the layer and not from the
 * spelling. Wildcard listing, text-mode reading, the current folder and temporary names are
 * covered the same way. The current folder belongs to the whole process, so the test that changes
 * it must put it back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/WinFiles.h"
#include "tests/platform/TestFolder.h"

namespace {

std::string ReadAllFrom(FILE* f) {
  std::string out;
  char buf[3];  // small reads cross the CR LF pairs
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return out;
}

TEST(Files, NamesResolveWithoutRegardToCase) {
  TestFolder dir;
  dir.write("Data/vemo.RES", "battleset");
  const std::string base = dir.str();
  struct Case {
    std::string in;
    bool found;
  } cases[] = {
      {base + "\\DATA\\VEMO.res", true},
      {base + "/data/Vemo.Res", true},
      {"C:" + base + "/Data/vemo.RES", true},
      {base + "/data/vemo.rsr", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.in.c_str()), c.found) << c.in;
    if (!c.found) continue;
    EXPECT_EQ(ResolvePath(c.in.c_str()), base + "/Data/vemo.RES");
    FILE* f = OpenFile(c.in.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAllFrom(f), "battleset");
    std::fclose(f);
  }
  // A new file keeps the name as written in its missing part.
  EXPECT_EQ(ResolvePath((base + "/DATA/New.sv2").c_str()), base + "/Data/New.sv2");
  const int fd = OpenFileHandle((base + "/DATA/VEMO.RES").c_str(), 0);
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);
  EXPECT_TRUE(DeleteFile((base + "/data/VEMO.res").c_str()));
  EXPECT_FALSE(FileExists((base + "/Data/vemo.RES").c_str()));
}

TEST(Files, FindListsMatchesWithoutRegardToCaseInSortedOrder) {
  TestFolder dir;
  for (const char* n : {"vemo.res", "KOSR.RES", "x.txt", "talv.Res.bak", "a.res"}) dir.write(n, "x");
  std::vector<std::string> seen;
  _finddata_t d;
  const std::string pattern = dir.str() + "\\*.RES";
  std::intptr_t h = _findfirst(pattern.c_str(), &d);
  ASSERT_NE(h, -1);
  do seen.push_back(d.name);
  while (_findnext(h, &d) == 0);
  EXPECT_EQ(_findclose(h), 0);
  // Matching ignores case but sorting does not: 'K' is 0x4B and 'a' is 0x61, so KOSR.RES comes
  // first.
  EXPECT_EQ(seen, (std::vector<std::string>{"KOSR.RES", "a.res", "vemo.res"}));
  EXPECT_EQ(_findfirst((dir.str() + "/*.sv?").c_str(), &d), -1);

  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {{"*.sv3", "GAME.SV3", true}, {"CODE.res", "code.RES", true}, {"?.r*", "a.res", true},
               {"*.res", "a.res.bak", false}, {"*a*b", "xaab", true}, {"a?", "a", false}};
  for (const Case& c : cases) EXPECT_EQ(MatchPattern(c.pattern, c.name), c.match) << c.pattern;
}

TEST(Files, TextModeTurnsCrLfIntoLfAndKeepsCtrlZ) {
  TestFolder dir;
  // The literal is split after \x1A because the e would otherwise be read as another hex digit.
  const std::string p = dir.write("orders.txt", "a\r\nb\r\r\nc\rd\x1A" "e\r").string();
  FILE* f = OpenFile(p.c_str(), "rt");
  ASSERT_NE(f, nullptr);
  // A CR goes away just when an LF follows it directly, so CR CR LF keeps its first CR, and so
  // does a CR at the very end.
  EXPECT_EQ(ReadAllFrom(f), "a\nb\r\nc\rd\x1A" "e\r");
  std::fclose(f);
  f = OpenFile(p.c_str(), "rb");
  EXPECT_EQ(ReadAllFrom(f), "a\r\nb\r\r\nc\rd\x1A" "e\r");
  std::fclose(f);
}

TEST(Files, CurrentFolderAndTemporaryFiles) {
  TestFolder dir;
  dir.write("Sub/x", "");
  char old[MAX_PATH];
  ASSERT_NE(_getcwd(old, sizeof old), nullptr);
  EXPECT_EQ(_chdir((dir.str() + "/SUB").c_str()), 0);
  char now[MAX_PATH];
  ASSERT_NE(_getcwd(now, sizeof now), nullptr);
  // The system reports the folder with symbolic links resolved, hence the canonical path.
  EXPECT_EQ(std::string(now), std::filesystem::canonical(dir.path() / "Sub").string());
  EXPECT_TRUE(FileExists("X"));
  EXPECT_EQ(_chdir(old), 0);
  EXPECT_EQ(_chdir("/nonexistent/folder"), -1);
  char tiny[2];
  EXPECT_EQ(_getcwd(tiny, 2), nullptr);

  char tmp[MAX_PATH];
  DWORD n = GetTempPath(sizeof tmp, tmp);
  ASSERT_GT(n, 0u);
  // The returned length leaves out the terminator, so n - 1 is the last character.
  EXPECT_EQ(tmp[n - 1], '/');
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) {
    char name[MAX_PATH];
    // With 0 as the number the call picks a free name and creates the file, which keeps the next
    // round from getting the same one. Three letters of the prefix are used.
    ASSERT_NE(GetTempFileName(dir.str().c_str(), "midi", 0, name), 0u);
    EXPECT_TRUE(FileExists(name));
    EXPECT_EQ(std::string(name).find(dir.str() + "/mid"), 0u);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 3u);
}

}  // namespace
