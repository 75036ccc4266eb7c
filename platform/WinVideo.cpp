// The video window on QMediaPlayer and a full-screen QVideoWidget.
#include "platform/WinVideo.h"

#include <QAudioOutput>
#include <QEvent>
#include <QKeyEvent>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoWidget>
#include <map>
#include <memory>
#include <string>

#include "platform/WinControlsInternal.h"
#include "platform/WinFiles.h"

using namespace winlayer;

namespace {

// Plays a movie file in a separate Qt screen on behalf of a layer window and reports to that
// window's parent when playback ends. MCIWndCreate makes the window and its entry in g_videos,
// command strings lead to Play or Stop, and every later step finds the entry again by handle. Play
// builds the player, screen and audio output; input, the end of the media and errors all meet in
// Stop, which releases them and posts the notification. WM_NCDESTROY releases whatever is left and
// removes the entry.
struct Video {
  std::string file;  // resolved; empty when missing
  DWORD style = 0;
  bool playing = false;
  QPointer<QMediaPlayer> player;
  QPointer<QVideoWidget> screen;
  QPointer<QAudioOutput> audio;
};
// An entry is added only after CreateWindowEx returns, so messages handled during creation find
// none.
std::map<std::uintptr_t, Video> g_videos;

Video* VideoOf(HWND h) {
  auto it = g_videos.find(reinterpret_cast<std::uintptr_t>(h));
  return it == g_videos.end() ? nullptr : &it->second;
}

void NotifyMode(HWND h, LPARAM mode) {
  Video* v = VideoOf(h);
  if (!v || !(v->style & MCIWNDF_NOTIFYMODE)) return;
  // Posted, not sent, so the parent reacts after Stop has finished.
  if (HWND p = GetParent(h)) PostMessage(p, MCIWNDM_NOTIFYMODE, reinterpret_cast<WPARAM>(h), mode);
}

void Release(Video& v) {
  if (v.player) {
    v.player->stop();
    // Stop can run inside a signal of the player or an event of the screen, so deletion waits for
    // the event loop instead of destroying an object within its own call.
    v.player->deleteLater();
  }
  if (v.screen) {
    v.screen->hide();
    v.screen->deleteLater();
  }
  if (v.audio) v.audio->deleteLater();
}

void Stop(HWND h) {
  Video* v = VideoOf(h);
  if (!v || !v->playing) return;
  // Cleared before Release, so a signal raised while stopping, or a second error report, returns
  // at the test above and the parent is told once.
  v->playing = false;
  Release(*v);
  NotifyMode(h, MCI_MODE_STOP);
}

// A key or a click on the full-screen picture stops the movie.
class StopFilter : public QObject {
 public:
  explicit StopFilter(HWND h, QObject* parent) : QObject(parent), hwnd_(h) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) {
      Stop(hwnd_);
      return true;
    }
    return false;
  }

 private:
  HWND hwnd_;
};

bool Play(HWND h, bool fullScreen) {
  Video* v = VideoOf(h);
  if (!v) return false;
  // A second play command succeeds without restarting the movie.
  if (v->playing) return true;
  if (v->file.empty()) {  // nothing to play: stopped at once
    NotifyMode(h, MCI_MODE_STOP);
    return false;
  }
  v->playing = true;
  auto* player = new QMediaPlayer;
  auto* screen = new QVideoWidget;
  auto* audio = new QAudioOutput;
  screen->setProperty("seavaneNative", true);
  screen->setAttribute(Qt::WA_DeleteOnClose, false);
  // The screen owns the filter, so both go together.
  screen->installEventFilter(new StopFilter(h, screen));
  player->setVideoOutput(screen);
  player->setAudioOutput(audio);
  // Captures the handle rather than the entry; once the window is gone, Stop finds nothing and
  // returns.
  QObject::connect(player, &QMediaPlayer::mediaStatusChanged, [h](QMediaPlayer::MediaStatus s) {
    if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia) Stop(h);
  });
  QObject::connect(player, &QMediaPlayer::errorOccurred, [h] { Stop(h); });
  // Stored before the source is set, so that a failure while loading finds the objects to release.
  v->player = player;
  v->screen = screen;
  v->audio = audio;
  player->setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(v->file.c_str())));
  if (fullScreen) screen->showFullScreen();
  else screen->show();
  player->play();
  return true;
}

LRESULT VideoProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      Stop(h);
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(h, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, GetStockObject(BLACK_BRUSH));
      return 1;
    }
    case WM_NCDESTROY:
      // Calls Release directly, so destroying a playing window posts no stop notification.
      if (Video* v = VideoOf(h)) Release(*v);
      g_videos.erase(reinterpret_cast<std::uintptr_t>(h));
      break;
    default:
      break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

void RegisterVideoClass() {
  static bool done = false;
  if (done) return;
  done = true;
  EnsureApp();
  WNDCLASS wc;
  wc.lpfnWndProc = VideoProc;
  wc.lpszClassName = MCIWND_WINDOW_CLASS;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  WinRegisterControlClass(wc, nullptr);
}

}  // namespace

HWND MCIWndCreate(HWND parent, HINSTANCE inst, DWORD style, LPCSTR file) {
  RegisterVideoClass();
  RECT r{0, 0, 320, 240};
  if (parent) GetClientRect(parent, &r);
  // The upper 16 bits are window styles and the lower 16 the MCIWNDF flags. A style of 0x0100
  // alone therefore gives a visible child.
  const DWORD ws = (style & 0xFFFF0000u) ? (style & 0xFFFF0000u) : (WS_CHILD | WS_VISIBLE);
  HWND h = CreateWindowEx(0, MCIWND_WINDOW_CLASS, file ? file : "", ws, 0, 0, r.right, r.bottom, parent,
                          nullptr, inst, nullptr);
  if (!h) return nullptr;
  Video& v = g_videos[reinterpret_cast<std::uintptr_t>(h)];
  v.style = style;
  // A missing file still yields a window; its empty name makes Play report a stop.
  if (file && FileExists(file)) v.file = ResolvePath(file);
  return h;
}

LONG MCIWndSendString(HWND video, LPCSTR command) {
  if (!VideoOf(video) || !command) return 1;
  std::string c = command;
  for (char& ch : c) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  // Matches any command starting with "play", in any case since it was lowered above; "fullscreen"
  // may stand anywhere in it.
  if (c.rfind("play", 0) == 0) return Play(video, c.find("fullscreen") != std::string::npos) ? 0 : 1;
  if (c == "stop" || c == "close") {
    Stop(video);
    return 0;
  }
  return 1;
}

void MCIWndDestroy(HWND video) {
  if (IsWindow(video)) DestroyWindow(video);
}
