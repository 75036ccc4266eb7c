/*
 * Opens, reads and closes the help window through WinHelp, the way a program does, and looks at
 * the Qt widgets that result. HelpShowing tells which topic or index is up, or an empty string
 * when help is closed, while the helpers find the real window so that both views can be compared.
 * Topics are registered before they are asked for by keyword.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTextBrowser>
#include <QToolButton>
#include <string>

#include "platform/WinHelp.h"
#include "tests/platform/TestApp.h"

namespace {

// Searches afresh on each call and skips hidden windows, so a window that was closed but not yet
// deleted does not count as open. Callers should not keep the pointer across a close.
QWidget* HelpWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "SeavaneHelp" && w->isVisible()) return w;
  return nullptr;
}

QTextBrowser* Browser() { return HelpWindow() ? HelpWindow()->findChild<QTextBrowser*>() : nullptr; }

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

TEST(Help, KeyOpensTheTopicPartialKeyTheIndexQuitCloses) {
  TestApp();
  const HelpTopic topics[] = {
      {"Seavane Help Contents", "Contents", "<p>Start here. <a href=\"topic:Orders\">Orders</a></p>"},
      {"Orders", "Giving orders", "<p>Attack, speed, course.</p>"},
  };
  RegisterHelpTopics(topics, 2);
  EXPECT_STREQ(HelpShowing(), "");
  // WinHelp takes its last argument as an integer, so the keyword travels as a pointer cast to
  // one.
  ASSERT_TRUE(WinHelp(nullptr, "svan6.hlp", HELP_KEY,
                      reinterpret_cast<std::uintptr_t>("Seavane Help Contents")));
  EXPECT_STREQ(HelpShowing(), "Seavane Help Contents");
  ASSERT_NE(Browser(), nullptr);
  EXPECT_TRUE(Browser()->toPlainText().contains("Start here."));

  // An empty partial key matches everything and brings up the full index.
  ASSERT_TRUE(WinHelp(nullptr, "svan6.hlp", HELP_PARTIALKEY, reinterpret_cast<std::uintptr_t>("")));
  EXPECT_STREQ(HelpShowing(), "index");
  EXPECT_TRUE(Browser()->toPlainText().contains("Orders"));
  // An unknown keyword searches the index instead.
  ASSERT_TRUE(WinHelp(nullptr, "svan6.hlp", HELP_KEY, reinterpret_cast<std::uintptr_t>("order")));
  EXPECT_STREQ(HelpShowing(), "index");
  // The search has narrowed the index: "order" fits Orders but not the contents topic.
  EXPECT_FALSE(Browser()->toPlainText().contains("Seavane Help Contents"));

  EXPECT_TRUE(WinHelp(nullptr, "winsvan.hlp", HELP_QUIT, 0));
  EXPECT_STREQ(HelpShowing(), "");
  EXPECT_EQ(Browser(), nullptr);
  EXPECT_TRUE(WinHelp(nullptr, "winsvan.hlp", HELP_QUIT, 0));  // quitting twice is harmless
}

// Help opens over the window that asks for it, not in a corner over its menu bar; where no
// window manager decorates it, it has its own caption with a close button; Escape closes it.
TEST(Help, OpensCentredOverItsOwnerWithACaptionAndEscapeCloses) {
  TestApp();
  WNDCLASS wc;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "HelpOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindow("HelpOwner", "Owner", WS_POPUP | WS_VISIBLE, 40, 30, 740, 540, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_TRUE(owner);
  // The first round closes with Escape and the second with the button. The second round also shows
  // that help opens again after it was closed.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(WinHelp(owner, "svan6.hlp", HELP_KEY, reinterpret_cast<std::uintptr_t>("Seavane Help Contents")));
    QWidget* help = HelpWindow();
    ASSERT_NE(help, nullptr);
    QRect g = help->frameGeometry();
    // Both centres go through QRect, so they round alike; here the centre is (409, 299).
    EXPECT_EQ(g.center(), QRect(40, 30, 740, 540).center());
    QWidget* caption = help->findChild<QWidget*>("HelpCaption");
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isVisible());
    auto* close = help->findChild<QToolButton*>("HelpClose");
    ASSERT_NE(close, nullptr);
    if (round == 0) {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      // The key is sent to the text browser, not the window, so Escape has to work from the widget
      // that shows the text.
      QCoreApplication::sendEvent(Browser(), &esc);
    } else {
      close->click();
    }
    // No event loop is running, so deletions put off with deleteLater are carried out here by hand
    // before the window is looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(HelpWindow(), nullptr);
    EXPECT_STREQ(HelpShowing(), "");
  }
  DestroyWindow(owner);
}

}  // namespace
