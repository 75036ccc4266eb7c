// Layout of the program's message box: wrapping, vertical centring, padded labels, cut texts.
#include <gtest/gtest.h>

#include <string>

#include "shell/MessageText.h"

namespace {

// Copies the row into a std::string, so that comparisons go by content.
std::string Row(int i) { return dtext[i]; }

// A break may fall on the 29th character, so 28 a's, a space and 28 b's give two full lines. In
// the question, "quit" would end on the 29th character, so the last usable space is the one after
// "to".
TEST(MessageText, WrapsAtTheLastSpaceOfTheFirst29Characters) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {std::string(28, 'a'), {std::string(28, 'a')}},
      {std::string(20, 'a') + " " + std::string(8, 'b'), {std::string(20, 'a'), std::string(8, 'b')}},
      {std::string(28, 'a') + " " + std::string(28, 'b'), {std::string(28, 'a'), std::string(28, 'b')}},
      {"Are you sure you want to quit the game now?", {"Are you sure you want to", "quit the game now?"}},
      // A word longer than a line is broken after 28 characters.
      {std::string(40, 'x'), {std::string(28, 'x'), std::string(12, 'x')}},
  };
  for (const Case& c : cases) {
    int k = LayoutMessageText(c.text.c_str());
    ASSERT_EQ(k, int(c.lines.size())) << c.text;
    int first = (7 - k) / 2;
    for (int i = 0; i < k; ++i) EXPECT_EQ(Row(first + i), c.lines[size_t(i)]) << c.text;
  }
}

TEST(MessageText, LinesAreCentredVertically) {
  // k lines start at row (7 - k) / 2.
  LayoutMessageText("one");
  EXPECT_EQ(Row(3), "one");
  EXPECT_EQ(Row(2), "");
  // Six words of four letters take 29 characters with their spaces, one too many, so the sixth
  // moves down to join "bbbb".
  LayoutMessageText("aaaa aaaa aaaa aaaa aaaa aaaa bbbb");  // two lines
  EXPECT_EQ(Row(2), "aaaa aaaa aaaa aaaa aaaa");
  EXPECT_EQ(Row(3), "aaaa bbbb");
  std::string four = std::string(28, 'a') + " " + std::string(28, 'b') + " " + std::string(28, 'c') + " d";
  // The division drops the half: (7 - 4) / 2 is 1, which leaves one row free above and two below.
  EXPECT_EQ(LayoutMessageText(four.c_str()), 4);
  EXPECT_EQ(Row(1), std::string(28, 'a'));
  EXPECT_EQ(Row(4), "d");
  EXPECT_EQ(Row(0), "");
}

TEST(MessageText, TextBeyondSevenLinesIsCut) {
  std::string text;
  // Each run of 27 letters and its space fills one line, so nine lines are asked for. The result
  // is the 7 lines kept, and the h and i runs are lost.
  for (int i = 0; i < 9; ++i) text += std::string(27, char('a' + i)) + " ";
  EXPECT_EQ(LayoutMessageText(text.c_str()), 7);
  EXPECT_EQ(Row(0), std::string(27, 'a'));
  EXPECT_EQ(Row(6), std::string(27, 'g'));
}

TEST(MessageText, LabelsArePaddedToSixCharacters) {
  // An odd space goes to the right: YES needs three, one before and two after.
  EXPECT_EQ(PadButtonLabel("YES"), " YES  ");
  EXPECT_EQ(PadButtonLabel("NO"), "  NO  ");
  EXPECT_EQ(PadButtonLabel("OK"), "  OK  ");
  EXPECT_EQ(PadButtonLabel("Resume"), "Resume");
  // A longer label is not held to six characters but cut after 15.
  EXPECT_EQ(PadButtonLabel("A label far too long for it"), "A label far too");
}

TEST(MessageText, TitleAndLabelsAreCutToTheirBuffers) {
  std::string title(40, 't');
  PrepareMessageDialog(title.c_str(), "YES", nullptr, "x");
  EXPECT_EQ(std::string(dtitle), std::string(31, 't'));
  EXPECT_EQ(std::string(dbtn[0]), " YES  ");
  EXPECT_EQ(std::string(dbtn[1]), "");
  // A null title must clear the 31 letters left by the call before, just as a null label gave an
  // empty button.
  PrepareMessageDialog(nullptr, "YES", "NO", "x");
  EXPECT_EQ(std::string(dtitle), "");
  EXPECT_EQ(std::string(dbtn[1]), "  NO  ");
}

}  // namespace
