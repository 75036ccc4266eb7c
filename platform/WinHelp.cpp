// The help window: a QTextBrowser with an index and search line beside it.
#include "platform/WinHelp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/WinInternal.h"

namespace {

// Shows help topics in a single window that is built on first use and destroyed on close.
// Registered topics are copied into a global list, with a built-in page standing in when that list
// is empty. WinHelp makes sure the window exists, turns its command into either a topic page or an
// index page, then brings the window to the front. Links, list activation and the search line lead
// back to the same lookup and fill functions. The widget pointers are shared globals, valid only
// while the window lives, so the page functions need EnsureWindow to have succeeded first.
struct Topic {
  QString keyword, title, html;
};

std::vector<Topic> g_topics;
// Clears itself when the window is destroyed, which is how EnsureWindow knows to build a new one.
QPointer<QWidget> g_window;
QTextBrowser* g_browser = nullptr;
QLineEdit* g_search = nullptr;
QListWidget* g_index = nullptr;
// Keyword of the topic on display as UTF-8, "index" for the index page, empty once the window is
// gone.
std::string g_showing;

// Never returns an empty list, so callers may take front() without a check.
const std::vector<Topic>& Topics() {
  static const std::vector<Topic> builtIn = {
      {"Seavane Help Contents", "Seavane Help Contents",
       "<p>Seavane is a real-time naval and air warfare simulation.</p>"
       "<p>Use the <b>Orders</b> menu to command the active group, <b>Settings</b> to change how "
       "the maps are drawn, and <b>Reports</b> for the state of the forces.</p>"},
  };
  return g_topics.empty() ? builtIn : g_topics;
}

// Matches the whole keyword, ignoring case; the first of duplicates wins. The pointer refers into
// the topic list, so it must not be kept across RegisterHelpTopics.
const Topic* FindTopic(const QString& keyword) {
  for (const Topic& t : Topics())
    if (t.keyword.compare(keyword, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

void ShowTopic(const Topic& t) {
  // The title is plain text and gets escaped, while the topic's html is inserted as markup.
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
  // setText emits textChanged, which already refills the list, but only when the text differs. The
  // explicit FillIndex covers an unchanged search, for example after new topics were registered.
  g_search->setText(search);
  FillIndex(search);
  QString html = "<h2>Index</h2><ul>";
  // The page is built from the filtered list, so both show the same keywords in the same order.
  for (int i = 0; i < g_index->count(); ++i) {
    const QString k = g_index->item(i)->text();
    html += "<li><a href=\"topic:" + k.toHtmlEscaped() + "\">" + k.toHtmlEscaped() + "</a></li>";
  }
  g_browser->setHtml(html + "</ul>");
  g_showing = "index";
}

// Escape anywhere in the help window closes it.
class EscapeCloses : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* obj, QEvent* ev) override {
    if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Escape && g_window) {
      g_window->close();
      return true;
    }
    return QObject::eventFilter(obj, ev);
  }
};

// The caption the help window draws itself where no window manager decorates it: the title, a
// close button, and dragging by the caption moves the window.
class HelpCaption : public QWidget {
 public:
  HelpCaption(QWidget* window, const QString& title) : QWidget(window) {
    setObjectName("HelpCaption");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    auto* label = new QLabel(title, this);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    auto* close = new QToolButton(this);
    close->setObjectName("HelpClose");
    close->setText("X");
    close->setToolTip("Close");
    close->setFixedSize(16, 14);
    QObject::connect(close, &QToolButton::clicked, window, &QWidget::close);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 3, 2);
    row->addWidget(label, 1);
    row->addWidget(close);
  }

 protected:
  void mousePressEvent(QMouseEvent* ev) override {
    // Keeps the pointer's offset from the window's corner: a press at (310, 205) on a window at
    // (300, 200) stores (10, 5). Dragging to (350, 225) then puts the window at (340, 220).
    if (ev->button() == Qt::LeftButton) grab_ = ev->globalPosition().toPoint() - window()->pos();
  }
  void mouseMoveEvent(QMouseEvent* ev) override {
    if (ev->buttons() & Qt::LeftButton) window()->move(ev->globalPosition().toPoint() - grab_);
  }

 private:
  QPoint grab_;
};

// Centred over the owner's window (else the screen), kept on the screen.
void PlaceHelpWindow(QWidget* w, QWidget* owner) {
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  QRect over = owner ? owner->frameGeometry() : area;
  QRect r(QPoint(0, 0), w->size());
  r.moveCenter(over.center());
  // QRect::right() is left + width - 1, hence the + 1. With a 1024-wide area at 0 and a 720-wide
  // window, left may run from 0 to 304, so a centred left of 440 becomes 304. The inner max keeps
  // the clamp's bounds in order when the window is wider than the area; it then sits at the left
  // edge.
  r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() + 1 - r.width())));
  r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() + 1 - r.height())));
  w->move(r.topLeft());
}

bool EnsureWindow(HWND ownerHwnd) {
  if (g_window) return true;
  // Widgets need a QApplication; without one, WinHelp returns FALSE.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QWidget* owner = winlayer::WinWidget(ownerHwnd);
  // The handle may belong to a child control, so ownership goes to its top-level window.
  if (owner) owner = owner->window();
  // Owned by the program's window, so it stays above it.
  auto* w = new QWidget(owner, Qt::Window);
  w->setObjectName("SeavaneHelp");
  w->setWindowTitle("Seavane Help");
  w->setAttribute(Qt::WA_DeleteOnClose);
  // A window of Qt's own: its input does not go through the program's message queue.
  w->setProperty("seavaneNative", true);
  auto* escape = new EscapeCloses(w);
  w->installEventFilter(escape);
  auto* search = new QLineEdit(w);
  search->setPlaceholderText("Search");
  auto* index = new QListWidget(w);
  auto* browser = new QTextBrowser(w);
  // Otherwise the browser would try to load a "topic:" link as a document; the anchorClicked
  // handler below resolves it instead.
  browser->setOpenLinks(false);
  auto* left = new QVBoxLayout;
  left->addWidget(search);
  left->addWidget(index);
  auto* body = new QHBoxLayout;
  body->addLayout(left, 1);
  body->addWidget(browser, 3);
  auto* layout = new QVBoxLayout(w);
  if (!winlayer::WindowManagerRunning()) {
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(new HelpCaption(w, w->windowTitle()));
    // Set before the first show, because changing window flags hides a visible widget.
    w->setWindowFlag(Qt::FramelessWindowHint);
  }
  layout->addLayout(body, 1);
  // Keys reach the focused child first, and a child that consumes Escape would keep it from the
  // window's own filter.
  for (QWidget* child : {static_cast<QWidget*>(search), static_cast<QWidget*>(index), static_cast<QWidget*>(browser)})
    child->installEventFilter(escape);
  // Typing narrows the list alone; the page in the browser stays as it is.
  QObject::connect(search, &QLineEdit::textChanged, [](const QString& s) { FillIndex(s); });
  QObject::connect(index, &QListWidget::itemActivated, [](QListWidgetItem* item) {
    if (const Topic* t = FindTopic(item->text())) ShowTopic(*t);
  });
  QObject::connect(browser, &QTextBrowser::anchorClicked, [](const QUrl& url) {
    const QString s = url.toString();
    if (s.startsWith("topic:"))
      if (const Topic* t = FindTopic(s.mid(6))) ShowTopic(*t);
  });
  // Runs however the window goes away, by closing, HELP_QUIT or the owner's destruction. The
  // children die with it, so their pointers must not outlive it.
  QObject::connect(w, &QObject::destroyed, [] {
    g_browser = nullptr;
    g_search = nullptr;
    g_index = nullptr;
    g_showing.clear();
  });
  w->resize(720, 480);
  PlaceHelpWindow(w, owner);
  g_window = w;
  g_browser = browser;
  g_search = search;
  g_index = index;
  // Needs g_index, so it comes after the globals are set.
  FillIndex(QString());
  return true;
}

}  // namespace

// Replaces the earlier topics and copies the strings, so the caller's array need not stay alive.
// Entries without a keyword are skipped, and a missing title falls back to the keyword. A null
// array or zero count brings back the built-in page.
void RegisterHelpTopics(const HelpTopic* topics, std::size_t count) {
  g_topics.clear();
  for (std::size_t i = 0; topics && i < count; ++i)
    if (topics[i].keyword)
      g_topics.push_back({QString::fromUtf8(topics[i].keyword),
                          QString::fromUtf8(topics[i].title ? topics[i].title : topics[i].keyword),
                          QString::fromUtf8(topics[i].html ? topics[i].html : "")});
}

BOOL WinHelp(HWND owner, LPCSTR, UINT command, std::uintptr_t data) {
  // Handled before EnsureWindow, so quitting does not create a window just to destroy it.
  if (command == HELP_QUIT) {
    if (g_window) {
      g_window->hide();
      delete g_window.data();
    }
    g_showing.clear();
    return TRUE;
  }
  if (!EnsureWindow(owner)) return FALSE;
  const char* text = reinterpret_cast<const char*>(data);
  const QString key = text ? QString::fromLocal8Bit(text) : QString();
  switch (command) {
    case HELP_KEY:
      // An exact keyword opens its topic; anything else becomes the search text of the index.
      if (const Topic* t = FindTopic(key)) ShowTopic(*t);
      else ShowIndex(key);
      break;
    case HELP_PARTIALKEY:
      ShowIndex(key);
      break;
    case HELP_CONTENTS:
    case HELP_FINDER:
    case HELP_CONTEXT:
      // These commands ignore the key and open the first registered topic, so registration order
      // decides the contents page.
      ShowTopic(Topics().front());
      break;
    default:
      return FALSE;
  }
  g_window->show();
  g_window->raise();
  // The keyboard goes to help while it is open (Escape closes it), as a window opened on top.
  g_window->activateWindow();
  g_browser->setFocus(Qt::OtherFocusReason);
  return TRUE;
}

// The pointer holds until the page changes or the window closes; copy the text to keep it.
const char* HelpShowing() { return g_showing.c_str(); }
