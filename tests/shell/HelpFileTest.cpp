// The program's help file: its topics, links and index, opened in the help window.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "shell/Help.h"
#include "tests/platform/TestApp.h"

namespace {

// Checks the help text parser on a small inline sample and on the guide's own source text, then
// opens the built copy in the help window. The parser tests need no window. The window test
// creates the application and loads the file before its first WinHelp call, and HelpShowing then
// tells which topic each call left on screen.
const std::string kSourceFile = std::string(SEAVANE_SOURCE_DIR) + "/data/help/svan6.hlp";
const std::string kGameFile = std::string(SEAVANE_BINARY_DIR) + "/game/svan6.hlp";

TEST(HelpFile, ParsesTopicsTitlesAndComments) {
  const auto topics = ParseHelpText(
      "# comment\nstray line\n@topic  First \n@title The first\n<p>a</p>\r\n# not text\n"
      "@topic\nlost\n@topic Second\n<p>b</p>");
  // The stray line before the first topic and the "@topic" without a keyword, together with its
  // "lost" line, yield nothing, so three "@topic" lines give two topics.
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[0].keyword, "First");
  EXPECT_EQ(topics[0].title, "The first");
  EXPECT_EQ(topics[0].html, "<p>a</p>\n");
  EXPECT_EQ(topics[1].keyword, "Second");
  EXPECT_EQ(topics[1].title, "Second");
  EXPECT_EQ(topics[1].html, "<p>b</p>\n");
  EXPECT_TRUE(ParseHelpText("").empty());
}

TEST(HelpFile, TheGuideStartsAtItsContentsAndEveryLinkHasATopic) {
  std::ifstream in(kSourceFile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const auto topics = ParseHelpText(text);
  ASSERT_FALSE(topics.empty());
  EXPECT_EQ(topics.front().keyword, kHelpContentsKey);
  std::set<std::string> keywords;
  // insert reports false for a keyword already in the set, so one pass fills the set and rejects
  // duplicates.
  for (const auto& t : topics) EXPECT_TRUE(keywords.insert(t.keyword).second) << t.keyword;
  for (const char* k : {"Starting a game", "Windows", "Orders", "Keys"}) EXPECT_TRUE(keywords.count(k)) << k;
  for (const auto& t : topics) {
    for (size_t at = t.html.find("topic:"); at != std::string::npos; at = t.html.find("topic:", at + 1)) {
      const size_t end = t.html.find('"', at);
      // Without a closing quote the length below would be computed from npos.
      ASSERT_NE(end, std::string::npos);
      EXPECT_TRUE(keywords.count(t.html.substr(at + 6, end - at - 6))) << t.keyword << ": " << t.html.substr(at);
    }
  }
}

TEST(HelpFile, TheHelpWindowOpensAtTheContentsAtAKeywordAndAtTheIndex) {
  TestApp();
  ASSERT_TRUE(LoadHelpFile(kGameFile));  // installed beside the program by the build
  EXPECT_TRUE(WinHelp(nullptr, kHelpFile, HELP_KEY, reinterpret_cast<std::uintptr_t>(kHelpContentsKey)));
  EXPECT_STREQ(HelpShowing(), kHelpContentsKey);
  EXPECT_TRUE(WinHelp(nullptr, kHelpFile, HELP_KEY, reinterpret_cast<std::uintptr_t>("Keys")));
  EXPECT_STREQ(HelpShowing(), "Keys");
  // An empty partial key matches no single topic and brings up the index.
  EXPECT_TRUE(WinHelp(nullptr, kHelpFile, HELP_PARTIALKEY, reinterpret_cast<std::uintptr_t>("")));
  EXPECT_STREQ(HelpShowing(), "index");
  WinHelp(nullptr, kHelpFile, HELP_QUIT, 0);
  EXPECT_STREQ(HelpShowing(), "");
}

TEST(HelpFile, AMissingFileRegistersNothing) {
  EXPECT_FALSE(LoadHelpFile("/nonexistent/svan6.hlp"));
  EXPECT_FALSE(LoadHelpFile(kSourceFile + ".none"));
}

}  // namespace
