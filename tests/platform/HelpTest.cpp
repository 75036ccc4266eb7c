#include <gtest/gtest.h>

#include <QTextBrowser>
#include <string>

#include "platform/WinHelp.h"
#include "tests/platform/TestApp.h"

namespace {

QTextBrowser* Browser() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "SeavaneHelp" && w->isVisible()) return w->findChild<QTextBrowser*>();
  return nullptr;
}

TEST(Help, KeyOpensTheTopicPartialKeyTheIndexQuitCloses) {
  TestApp();
  const HelpTopic topics[] = {
      {"Seavane Help Contents", "Contents", "<p>Start here. <a href=\"topic:Orders\">Orders</a></p>"},
      {"Orders", "Giving orders", "<p>Attack, speed, course.</p>"},
  };
  RegisterHelpTopics(topics, 2);
  EXPECT_STREQ(HelpShowing(), "");
  ASSERT_TRUE(WinHelp(nullptr, "svan6.hlp", HELP_KEY,
                      reinterpret_cast<std::uintptr_t>("Seavane Help Contents")));
  EXPECT_STREQ(HelpShowing(), "Seavane Help Contents");
  ASSERT_NE(Browser(), nullptr);
  EXPECT_TRUE(Browser()->toPlainText().contains("Start here."));

  ASSERT_TRUE(WinHelp(nullptr, "svan6.hlp", HELP_PARTIALKEY, reinterpret_cast<std::uintptr_t>("")));
  EXPECT_STREQ(HelpShowing(), "index");
  EXPECT_TRUE(Browser()->toPlainText().contains("Orders"));
  // An unknown keyword searches the index instead.
  ASSERT_TRUE(WinHelp(nullptr, "svan6.hlp", HELP_KEY, reinterpret_cast<std::uintptr_t>("order")));
  EXPECT_STREQ(HelpShowing(), "index");
  EXPECT_FALSE(Browser()->toPlainText().contains("Seavane Help Contents"));

  EXPECT_TRUE(WinHelp(nullptr, "winsvan.hlp", HELP_QUIT, 0));
  EXPECT_STREQ(HelpShowing(), "");
  EXPECT_EQ(Browser(), nullptr);
  EXPECT_TRUE(WinHelp(nullptr, "winsvan.hlp", HELP_QUIT, 0));  // quitting twice is harmless
}

}  // namespace
