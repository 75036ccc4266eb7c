// The help window: a QTextBrowser with an index and search line beside it.
#include "platform/WinHelp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <string>
#include <vector>

namespace {

struct Topic {
  QString keyword, title, html;
};

std::vector<Topic> g_topics;
QPointer<QWidget> g_window;
QTextBrowser* g_browser = nullptr;
QLineEdit* g_search = nullptr;
QListWidget* g_index = nullptr;
std::string g_showing;

const std::vector<Topic>& Topics() {
  static const std::vector<Topic> builtIn = {
      {"Seavane Help Contents", "Seavane Help Contents",
       "<p>Seavane is a real-time naval and air warfare simulation.</p>"
       "<p>Use the <b>Orders</b> menu to command the active group, <b>Settings</b> to change how "
       "the maps are drawn, and <b>Reports</b> for the state of the forces.</p>"},
  };
  return g_topics.empty() ? builtIn : g_topics;
}

const Topic* FindTopic(const QString& keyword) {
  for (const Topic& t : Topics())
    if (t.keyword.compare(keyword, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

void ShowTopic(const Topic& t) {
  g_browser->setHtml("<h2>" + t.title.toHtmlEscaped() + "</h2>" + t.html);
  g_showing = t.keyword.toStdString();
}

void FillIndex(const QString& search) {
  g_index->clear();
  for (const Topic& t : Topics())
    if (search.isEmpty() || t.keyword.contains(search, Qt::CaseInsensitive) ||
        t.title.contains(search, Qt::CaseInsensitive))
      g_index->addItem(t.keyword);
}

void ShowIndex(const QString& search) {
  g_search->setText(search);
  FillIndex(search);
  QString html = "<h2>Index</h2><ul>";
  for (int i = 0; i < g_index->count(); ++i) {
    const QString k = g_index->item(i)->text();
    html += "<li><a href=\"topic:" + k.toHtmlEscaped() + "\">" + k.toHtmlEscaped() + "</a></li>";
  }
  g_browser->setHtml(html + "</ul>");
  g_showing = "index";
}

bool EnsureWindow() {
  if (g_window) return true;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  auto* w = new QWidget(nullptr, Qt::Window);
  w->setObjectName("SeavaneHelp");
  w->setWindowTitle("Seavane Help");
  w->setAttribute(Qt::WA_DeleteOnClose);
  // A window of Qt's own: its input does not go through the program's message queue.
  w->setProperty("seavaneNative", true);
  auto* search = new QLineEdit(w);
  search->setPlaceholderText("Search");
  auto* index = new QListWidget(w);
  auto* browser = new QTextBrowser(w);
  browser->setOpenLinks(false);
  auto* left = new QVBoxLayout;
  left->addWidget(search);
  left->addWidget(index);
  auto* layout = new QHBoxLayout(w);
  layout->addLayout(left, 1);
  layout->addWidget(browser, 3);
  QObject::connect(search, &QLineEdit::textChanged, [](const QString& s) { FillIndex(s); });
  QObject::connect(index, &QListWidget::itemActivated, [](QListWidgetItem* item) {
    if (const Topic* t = FindTopic(item->text())) ShowTopic(*t);
  });
  QObject::connect(browser, &QTextBrowser::anchorClicked, [](const QUrl& url) {
    const QString s = url.toString();
    if (s.startsWith("topic:"))
      if (const Topic* t = FindTopic(s.mid(6))) ShowTopic(*t);
  });
  QObject::connect(w, &QObject::destroyed, [] {
    g_browser = nullptr;
    g_search = nullptr;
    g_index = nullptr;
    g_showing.clear();
  });
  w->resize(720, 480);
  g_window = w;
  g_browser = browser;
  g_search = search;
  g_index = index;
  return true;
}

}  // namespace

void RegisterHelpTopics(const HelpTopic* topics, std::size_t count) {
  g_topics.clear();
  for (std::size_t i = 0; topics && i < count; ++i)
    if (topics[i].keyword)
      g_topics.push_back({QString::fromUtf8(topics[i].keyword),
                          QString::fromUtf8(topics[i].title ? topics[i].title : topics[i].keyword),
                          QString::fromUtf8(topics[i].html ? topics[i].html : "")});
}

BOOL WinHelp(HWND, LPCSTR, UINT command, std::uintptr_t data) {
  if (command == HELP_QUIT) {
    if (g_window) {
      g_window->hide();
      delete g_window.data();
    }
    g_showing.clear();
    return TRUE;
  }
  if (!EnsureWindow()) return FALSE;
  const char* text = reinterpret_cast<const char*>(data);
  const QString key = text ? QString::fromLocal8Bit(text) : QString();
  switch (command) {
    case HELP_KEY:
      if (const Topic* t = FindTopic(key)) ShowTopic(*t);
      else ShowIndex(key);
      break;
    case HELP_PARTIALKEY:
      ShowIndex(key);
      break;
    case HELP_CONTENTS:
    case HELP_FINDER:
    case HELP_CONTEXT:
      ShowTopic(Topics().front());
      break;
    default:
      return FALSE;
  }
  g_window->show();
  g_window->raise();
  return TRUE;
}

const char* HelpShowing() { return g_showing.c_str(); }
