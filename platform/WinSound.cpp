// The sound player: a small mixer (one effect voice, one beep voice, one song) feeding a
// QAudioSink on a thread of its own, or silence, or a recording back end for tests.
#include "platform/WinSound.h"

#include <fluidsynth.h>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QEventLoop>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/WinFiles.h"
#include "platform/WinMessages.h"
#include "platform/WinModule.h"

namespace {

// 64 MiB, the most that is read from a wave file or believed from a wave header in memory.
constexpr std::size_t kMaxWaveBytes = 64u << 20;
constexpr std::size_t kMaxEvents = 10000;

// A sound being played. Samples alternate left and right while pos counts frames, so frame p is at
// 2 * p and 2 * p + 1, and the length in frames is half the vector's size.
struct Voice {
  std::vector<std::int16_t> frames;  // stereo, kSoundRate
  std::size_t pos = 0;
  bool loop = false;
  bool active = false;
};

// An opened song. The player is null when the output is silent or no synthesizer could be set up;
// the song then still tracks its state and answers commands. notify means that one message is
// still owed to callback. The struct frees nothing itself: CloseSong must run before an entry is
// dropped.
struct Song {
  std::string alias;
  std::string path;
  fluid_player_t* player = nullptr;
  bool playing = false;
  bool notify = false;
  HWND callback = nullptr;
  int deviceId = 0;
};

// Recursive because PlaySound calls MessageBeep while holding it.
std::recursive_mutex g_mutex;  // everything below; the audio thread takes it to mix
SoundOutput g_wanted = SoundOutput::Device;
// What g_wanted came to: a device that cannot be started turns into Null here, while the wish is
// kept for the next choice.
SoundOutput g_active = SoundOutput::Null;
bool g_outputChosen = false;
Voice g_effect;
Voice g_beep;
std::map<std::string, Song> g_songs;  // by lower-case alias
int g_nextDeviceId = 1;
fluid_settings_t* g_fluidSettings = nullptr;
fluid_synth_t* g_synth = nullptr;
bool g_synthTried = false;
std::vector<std::string> g_events;
// Atomic since SetSoundNotifyPoster replaces it without taking the lock.
std::atomic<SoundPostFn> g_post{&PostMessage};  // the window layer's queue

QThread* g_audioThread = nullptr;
// Points to a local variable of the audio thread and is set only while that thread's loop exists.
// StopDevice uses it to see that the thread is ready to be told to quit.
std::atomic<QEventLoop*> g_audioLoop{nullptr};

// Keeps a record for the recording back end only, and drops further entries once the limit is
// reached.
void Event(const std::string& e) {
  if (g_active == SoundOutput::Recording && g_events.size() < kMaxEvents) g_events.push_back(e);
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Assembled byte by byte, low byte first as in the file, so the pointer needs no alignment.
std::uint32_t U32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

// RIFF WAVE PCM (8/16 bit, 1/2 channels) -> stereo 16-bit frames at kSoundRate.
bool ParseWave(const unsigned char* d, std::size_t n, std::vector<std::int16_t>* out) {
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return false;
  // The header's size leaves out its own first 8 bytes: a 1000-byte input whose header says 100 is
  // cut to 108. The sum is done in 64 bits so a size near the 32-bit limit cannot wrap, and it can
  // only shorten n.
  n = std::min<std::size_t>(n, std::size_t(std::min<std::uint64_t>(U32(d + 4) + 8ull, n)));
  unsigned channels = 0, bits = 0, rate = 0;
  const unsigned char* samples = nullptr;
  std::size_t sampleBytes = 0;
  // Walks the chunks in any order and skips unknown ones. Each turn needs a full 8-byte chunk
  // header within n, which also keeps the subtraction for avail from going below zero.
  for (std::size_t off = 12; off + 8 <= n;) {
    const std::uint32_t size = U32(d + off + 4);
    const std::size_t body = off + 8;
    const std::size_t avail = n - body;
    if (std::memcmp(d + off, "fmt ", 4) == 0) {
      if (size < 16 || avail < 16) return false;
      if (U16(d + body) != 1) return false;  // PCM only
      channels = U16(d + body + 2);
      rate = U32(d + body + 4);
      bits = U16(d + body + 14);
    } else if (std::memcmp(d + off, "data", 4) == 0) {
      samples = d + body;
      sampleBytes = std::min<std::size_t>(size, avail);  // a cut-off file plays what is there
    }
    // A chunk said to run past the end is the last one. Stopping here also bounds the step below.
    if (size > avail) break;
    // Chunks start at even offsets: a body of 5 bytes at 44 is followed by one pad byte, and the
    // next chunk is at 50.
    off = body + size + (size & 1);
  }
  if (!samples || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 1000 ||
      rate > 192000)
    return false;
  const std::size_t frameBytes = channels * bits / 8;
  // An incomplete frame at the end is dropped by the division.
  const std::size_t srcFrames = sampleBytes / frameBytes;
  if (srcFrames == 0) return false;
  auto sample = [&](std::size_t frame, unsigned ch) -> std::int16_t {
    const unsigned char* p = samples + frame * frameBytes + ch * (bits / 8);
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512. 16-bit ones are already signed.
    return bits == 8 ? std::int16_t((int(p[0]) - 128) * 256) : std::int16_t(U16(p));
  };
  // Converts the rate by repeating or skipping frames, without smoothing. At half of kSoundRate
  // the count doubles and the source frames run 0, 0, 1, 1. Rounding down here keeps src below
  // srcFrames for every i.
  const std::uint64_t dstFrames = std::uint64_t(srcFrames) * kSoundRate / rate;
  out->assign(std::size_t(dstFrames) * 2, 0);
  for (std::uint64_t i = 0; i < dstFrames; ++i) {
    const std::size_t src = std::size_t(i * rate / kSoundRate);
    const std::int16_t l = sample(src, 0);
    const std::int16_t r = channels == 2 ? sample(src, 1) : l;
    (*out)[std::size_t(i) * 2] = l;
    (*out)[std::size_t(i) * 2 + 1] = r;
  }
  // A very short sound at a high rate can round down to no frames at all, which counts as failure.
  return dstFrames > 0;
}

// ---- the audio device thread ----

class MixerDevice : public QIODevice {
 public:
  bool isSequential() const override { return true; }
  // A constant, since the source has no end: SoundMix fills any request, with silence when nothing
  // plays.
  qint64 bytesAvailable() const override { return 1 << 16; }

 protected:
  qint64 readData(char* data, qint64 maxlen) override {
    // A stereo 16-bit frame is 4 bytes, and only whole frames are given: for 4099 bytes asked,
    // 1024 frames or 4096 bytes are returned.
    const std::size_t frames = std::size_t(maxlen / 4);
    SoundMix(reinterpret_cast<std::int16_t*>(data), frames);
    return qint64(frames * 4);
  }
  qint64 writeData(const char*, qint64) override { return -1; }
};

// Returns false when there is no application object, no output device or no support for the
// format; ChooseOutput then falls back to silence.
bool StartDevice() {
  if (!QCoreApplication::instance()) return false;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return false;
  QAudioFormat format;
  format.setSampleRate(kSoundRate);
  format.setChannelCount(2);
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) return false;
  // The mixer, the sink and the loop are created inside the thread function, so they belong to
  // that thread. They live for as long as exec runs, and the sink is stopped before any of them is
  // destroyed.
  g_audioThread = QThread::create([device, format] {
    MixerDevice mixer;
    mixer.open(QIODevice::ReadOnly);
    QAudioSink sink(device, format);
    sink.setBufferSize(kSoundRate * 4 / 10);  // 100 ms
    sink.start(&mixer);
    QEventLoop loop;
    g_audioLoop = &loop;
    loop.exec();
    g_audioLoop = nullptr;
    sink.stop();
  });
  g_audioThread->start();
  return true;
}

void StopDevice() {
  // Does nothing without a thread. Otherwise it first waits until the loop is published or the
  // thread has ended, as before that there is nothing to send the quit to.
  if (!g_audioThread) return;
  while (g_audioThread->isRunning() && !g_audioLoop.load()) QThread::msleep(1);
  // Queued, so the call runs inside the loop. A direct quit that came just before exec would have
  // no effect, and the wait below would not end.
  if (QEventLoop* loop = g_audioLoop.load())
    QMetaObject::invokeMethod(loop, [loop] { loop->quit(); }, Qt::QueuedConnection);
  g_audioThread->wait();
  delete g_audioThread;
  g_audioThread = nullptr;
}

// Settles the output on first use, not at program start. The public calls run it before they act;
// the flag makes later calls free until SetSoundOutput or SoundShutdown clears it.
void ChooseOutput() {
  if (g_outputChosen) return;
  g_outputChosen = true;
  g_active = g_wanted;
  if (g_wanted == SoundOutput::Device && !StartDevice()) g_active = SoundOutput::Null;
}

// ---- songs ----

void QuietFluidLog(int, const char*, void*) {}

// Creates the synthesizer and loads its sound font when a song first needs them. A failure is
// remembered, so later songs open without sound instead of trying again; SoundShutdown clears that
// memory.
bool EnsureSynth() {
  if (g_synth) return true;
  if (g_synthTried) return false;
  g_synthTried = true;
  fluid_set_log_function(FLUID_WARN, QuietFluidLog, nullptr);
  fluid_set_log_function(FLUID_INFO, QuietFluidLog, nullptr);
  fluid_set_log_function(FLUID_DBG, QuietFluidLog, nullptr);
  g_fluidSettings = new_fluid_settings();
  if (!g_fluidSettings) return false;
  fluid_settings_setnum(g_fluidSettings, "synth.sample-rate", kSoundRate);
  // Songs advance by the number of samples rendered, not by a clock. They move only when SoundMix
  // asks for audio, and keep in step with it.
  fluid_settings_setstr(g_fluidSettings, "player.timing-source", "sample");
  fluid_settings_setint(g_fluidSettings, "synth.lock-memory", 0);
  fluid_settings_setnum(g_fluidSettings, "synth.gain", 0.5);
  g_synth = new_fluid_synth(g_fluidSettings);
  if (!g_synth) return false;
  const char* font = std::getenv("SEAVANE_SOUNDFONT");
  if (!font || !*font) font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  if (fluid_synth_sfload(g_synth, font, 1) == FLUID_FAILED) {
    delete_fluid_synth(g_synth);
    g_synth = nullptr;
    return false;
  }
  return true;
}

void Notify(HWND callback, WPARAM code, int deviceId) {
  SoundPostFn post = g_post.load();
  if (!post || !callback) return;
  QCoreApplication* app = QCoreApplication::instance();
  // The end of a song is noticed on the audio thread, so the message is handed over to the
  // application's thread. Everything is captured by value because the song may be closed before it
  // is delivered.
  if (app && QThread::currentThread() != app->thread()) {
    QMetaObject::invokeMethod(
        app, [=] { post(callback, MM_MCINOTIFY, code, LPARAM(deviceId)); }, Qt::QueuedConnection);
  } else {
    post(callback, MM_MCINOTIFY, code, LPARAM(deviceId));
  }
}

// Stops and settles the owed message: it is sent only if the song was playing and had asked for
// one, and clearing the flag prevents a second. The position is not reset here, so a later play
// can go on from it.
void StopSong(Song& s, WPARAM notifyCode) {
  if (s.player) {
    fluid_player_stop(s.player);
    if (g_synth) fluid_synth_all_notes_off(g_synth, -1);
  }
  if (s.playing && s.notify) Notify(s.callback, notifyCode, s.deviceId);
  s.playing = false;
  s.notify = false;
}

// Ends the song and frees its player, which must happen while the synthesizer still exists. The
// map entry is left for the caller to remove.
void CloseSong(Song& s) {
  StopSong(s, MCI_NOTIFY_ABORTED);
  if (s.player) {
    delete_fluid_player(s.player);
    s.player = nullptr;
  }
  if (g_synth) fluid_synth_system_reset(g_synth);
}

// Splits at white space outside quotes, so open "my song.mid" alias bg gives four words. any
// records that a word has begun, which lets an empty pair of quotes count as a word.
std::vector<std::string> Tokens(const char* cmd) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (const char* p = cmd; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && std::isspace(static_cast<unsigned char>(*p))) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += *p;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

void Reply(LPSTR ret, UINT len, const std::string& text) {
  if (!ret || len == 0) return;
  // One byte is kept for the NUL: "playing" in a 5-byte buffer becomes "play".
  const std::size_t n = std::min<std::size_t>(text.size(), len - 1);
  std::memcpy(ret, text.data(), n);
  ret[n] = 0;
}

// Expects at least two words; mciSendString has checked that. Every failure returns before the
// song enters g_songs, so nothing has to be undone there.
MCIERROR Open(const std::vector<std::string>& t) {
  std::string type, alias;
  for (std::size_t i = 2; i < t.size(); ++i) {
    const std::string w = Lower(t[i]);
    // A keyword takes the next word as its value and steps over it, so an alias that happens to be
    // "type" is not read as a keyword. A keyword in last place is ignored.
    if (w == "type" && i + 1 < t.size()) type = Lower(t[++i]);
    else if (w == "alias" && i + 1 < t.size()) alias = Lower(t[++i]);
  }
  if (type.empty()) {  // the type from the file name
    const std::string name = Lower(t[1]);
    if (name.size() > 4 && (name.ends_with(".mid") || name.ends_with(".rmi"))) type = "sequencer";
  }
  if (type != "sequencer") return MCIERR_INVALID_DEVICE_NAME;
  // Without an alias the song is addressed by its file name in lower case, as later commands are
  // looked up that way.
  if (alias.empty()) alias = Lower(t[1]);
  if (g_songs.count(alias)) return MCIERR_DUPLICATE_ALIAS;
  const std::string path = ResolvePath(t[1].c_str());
  if (!FileExists(path.c_str())) return MCIERR_FILE_NOT_FOUND;
  if (!fluid_is_midifile(path.c_str())) return MCIERR_INVALID_FILE;
  Song s;
  s.alias = alias;
  s.path = path;
  s.deviceId = g_nextDeviceId++;
  // With silent output no player is made, and the open still succeeds.
  if (g_active != SoundOutput::Null && EnsureSynth()) {
    s.player = new_fluid_player(g_synth);
    if (s.player && fluid_player_add(s.player, path.c_str()) != FLUID_OK) {
      delete_fluid_player(s.player);
      return MCIERR_INVALID_FILE;
    }
  }
  // The copy in the map takes over the player pointer; the local one is simply dropped.
  g_songs[alias] = s;
  return 0;
}

}  // namespace

BOOL PlaySound(LPCSTR sound, HMODULE, DWORD flags) {
  std::lock_guard lock(g_mutex);
  ChooseOutput();
  if (!sound || (flags & SND_PURGE)) {
    if (g_effect.active) Event("stop");
    g_effect = Voice{};
    return TRUE;
  }
  // There is a single effect voice, so a new sound normally replaces the current one. SND_NOSTOP
  // refuses instead.
  if ((flags & SND_NOSTOP) && g_effect.active) return FALSE;
  std::vector<unsigned char> fileBytes;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(sound);
  std::size_t size = 0;
  if (flags & SND_MEMORY) {
    // The data's extent: the resource it lies in when known, else what its header says.
    if (!ResourceExtent(data, &size)) {
      size = 12;
      if (std::memcmp(data, "RIFF", 4) == 0)
        size = std::size_t(std::min<std::uint64_t>(U32(data + 4) + 8ull, kMaxWaveBytes));
    }
  } else {
    std::ifstream in(ResolvePath(sound), std::ios::binary);
    if (in) {
      std::ostringstream s;
      s << in.rdbuf();
      const std::string bytes = s.str().substr(0, kMaxWaveBytes);
      fileBytes.assign(bytes.begin(), bytes.end());
    }
    data = fileBytes.data();
    size = fileBytes.size();
  }
  std::vector<std::int16_t> frames;
  if (!data || !ParseWave(data, size, &frames)) {
    Event("bad wave");
    // The fallback beep uses its own voice. The effect that was playing is left alone, because
    // g_effect is replaced only after a successful parse.
    if (!(flags & SND_NODEFAULT)) MessageBeep(0);
    return FALSE;
  }
  g_effect.frames = std::move(frames);
  g_effect.pos = 0;
  g_effect.loop = (flags & SND_LOOP) != 0;
  g_effect.active = true;
  Event("wave " + std::to_string(g_effect.frames.size() / 2) + " frames" +
        (g_effect.loop ? " loop" : ""));
  return TRUE;
}

BOOL MessageBeep(UINT type) {
  std::lock_guard lock(g_mutex);
  ChooseOutput();
  Event("beep " + std::to_string(type));
  // A short 880 Hz tone with a soft start and end.
  const std::size_t n = kSoundRate / 8;
  g_beep.frames.assign(n * 2, 0);
  for (std::size_t i = 0; i < n; ++i) {
    // The volume rises over the first 200 frames and falls over the last 200 to avoid clicks: at
    // frame 100 the factor is 0.5, so the peak is 3000 instead of 6000.
    const double env = std::min({1.0, double(i) / 200.0, double(n - i) / 200.0});
    const auto v = std::int16_t(6000.0 * env * std::sin(2.0 * M_PI * 880.0 * double(i) / kSoundRate));
    g_beep.frames[2 * i] = g_beep.frames[2 * i + 1] = v;
  }
  g_beep.pos = 0;
  g_beep.loop = false;
  g_beep.active = true;
  return TRUE;
}

MCIERROR mciSendString(LPCSTR command, LPSTR ret, UINT retLen, HWND callback) {
  std::lock_guard lock(g_mutex);
  ChooseOutput();
  // Empties the reply first, so the caller finds a valid string even after an error.
  Reply(ret, retLen, "");
  if (!command) return MCIERR_UNRECOGNIZED_COMMAND;
  Event(std::string("mci ") + command);
  const std::vector<std::string> t = Tokens(command);
  if (t.size() < 2) return MCIERR_UNRECOGNIZED_COMMAND;
  const std::string verb = Lower(t[0]);
  const std::string alias = Lower(t[1]);
  bool notify = false;
  for (std::size_t i = 2; i < t.size(); ++i)
    if (Lower(t[i]) == "notify") notify = true;
  // Handled before the lookup below, since its second word is a file and not yet a known alias.
  if (verb == "open") return Open(t);
  if (verb == "close" && alias == "all") {
    for (auto& [name, s] : g_songs) CloseSong(s);
    g_songs.clear();
    return 0;
  }
  auto it = g_songs.find(alias);
  // The verb is checked before the alias, so an unknown command is reported as such even when the
  // song does not exist either.
  if (verb != "play" && verb != "stop" && verb != "close" && verb != "status" && verb != "seek" &&
      verb != "pause" && verb != "resume")
    return MCIERR_UNRECOGNIZED_COMMAND;
  if (it == g_songs.end()) return MCIERR_INVALID_DEVICE_NAME;
  Song& s = it->second;
  if (verb == "play") {
    // Playing again replaces the callback, so a message still owed to the old one is sent now.
    if (s.playing && s.notify) Notify(s.callback, MCI_NOTIFY_SUPERSEDED, s.deviceId);
    if (s.player) {
      const int total = fluid_player_get_total_ticks(s.player);
      // A song that has reached its end starts over; one stopped midway goes on from there. A
      // total of 0 gives no end to compare with, and then the status alone decides.
      if (fluid_player_get_status(s.player) == FLUID_PLAYER_DONE ||
          (total > 0 && fluid_player_get_current_tick(s.player) > total))
        fluid_player_seek(s.player, 0);
      fluid_player_play(s.player);
    }
    s.playing = true;
    s.notify = notify;
    s.callback = callback;
    Event("song play " + alias);
    return 0;
  }
  // Both verbs act alike and use up the notify request, so a song continued with "resume" sends no
  // message when it ends.
  if (verb == "stop" || verb == "pause") {
    StopSong(s, MCI_NOTIFY_ABORTED);
    Event("song stop " + alias);
    return 0;
  }
  if (verb == "resume") {
    if (s.player) fluid_player_play(s.player);
    s.playing = true;
    return 0;
  }
  if (verb == "seek") {
    // The target word is not read: each seek goes to the beginning, and the playing state stays as
    // it was.
    if (s.player) fluid_player_seek(s.player, 0);
    return 0;
  }
  if (verb == "status") {
    if (t.size() > 2 && Lower(t[2]) == "mode") {
      Reply(ret, retLen, s.playing ? "playing" : "stopped");
      return 0;
    }
    return MCIERR_UNSUPPORTED_FUNCTION;
  }
  // close
  CloseSong(s);
  // Only after CloseSong, as erasing the entry first would lose the player pointer.
  g_songs.erase(it);
  Event("song close " + alias);
  return 0;
}

// Fills out with exactly the given number of stereo frames, called by the audio thread through
// MixerDevice. It also notices the ends of effects, beeps and songs, so those states change only
// when audio is drawn.
void SoundMix(std::int16_t* out, std::size_t frames) {
  std::lock_guard lock(g_mutex);
  std::fill(out, out + frames * 2, std::int16_t(0));
  // Sums are kept in 32 bits and cut at the end: 30000 + 10000 is 40000 and comes out as 32767,
  // where a 16-bit sum would wrap to a loud crack.
  std::vector<std::int32_t> acc(frames * 2, 0);
  for (Voice* v : {&g_effect, &g_beep}) {
    for (std::size_t i = 0; i < frames && v->active; ++i) {
      // Checked before reading, so a loop wraps in the middle of a block without a gap. The test
      // for empty frames keeps an empty looping voice from being read at position 0.
      if (v->pos >= v->frames.size() / 2) {
        if (!v->loop || v->frames.empty()) {
          v->active = false;
          break;
        }
        v->pos = 0;
      }
      acc[2 * i] += v->frames[2 * v->pos];
      acc[2 * i + 1] += v->frames[2 * v->pos + 1];
      ++v->pos;
    }
  }
  bool songPlaying = false;
  for (auto& [name, s] : g_songs) {
    // A song without a player has no position, so it stays "playing" until a command changes it.
    if (!s.playing || !s.player) continue;
    // The player does not always report DONE at the end: past the last tick counts too.
    const int total = fluid_player_get_total_ticks(s.player);
    if (fluid_player_get_status(s.player) == FLUID_PLAYER_DONE ||
        (total > 0 && fluid_player_get_current_tick(s.player) > total)) {
      fluid_player_stop(s.player);
      // Saved before the flags are cleared. They are cleared before the message goes out, so the
      // next block cannot send it again.
      const bool notify = s.notify;
      s.playing = false;
      s.notify = false;
      if (notify) Notify(s.callback, MCI_NOTIFY_SUCCESSFUL, s.deviceId);
      continue;
    }
    songPlaying = true;
  }
  // All players share one synthesizer, so it is rendered once per block and not once per song. It
  // also runs while songs are open but stopped, which lets released notes fade out.
  if (g_synth && (songPlaying || !g_songs.empty())) {
    std::vector<std::int16_t> song(frames * 2, 0);
    // Both channels go to the same buffer: left from index 0 and right from index 1, each in steps
    // of 2, which gives the interleaved order of acc.
    fluid_synth_write_s16(g_synth, int(frames), song.data(), 0, 2, song.data(), 1, 2);
    for (std::size_t i = 0; i < frames * 2; ++i) acc[i] += song[i];
  }
  for (std::size_t i = 0; i < frames * 2; ++i)
    out[i] = std::int16_t(std::clamp(acc[i], std::int32_t(-32768), std::int32_t(32767)));
}

void SetSoundOutput(SoundOutput output) {
  StopDevice();  // the audio thread takes the lock to mix: not held here
  std::lock_guard lock(g_mutex);
  // The old choice and its events are dropped and the new output is started at once. Open songs
  // stay in the map.
  g_wanted = output;
  g_outputChosen = false;
  g_events.clear();
  ChooseOutput();
}

SoundOutput CurrentSoundOutput() {
  std::lock_guard lock(g_mutex);
  // Asking is enough to start the device if no output has been chosen yet.
  ChooseOutput();
  return g_active;
}

std::vector<std::string> SoundEvents() {
  std::lock_guard lock(g_mutex);
  // Returns a copy, so the caller can read it while further events are recorded.
  return g_events;
}

void ClearSoundEvents() {
  std::lock_guard lock(g_mutex);
  g_events.clear();
}

void SetSoundNotifyPoster(SoundPostFn post) { g_post = post; }

void SoundShutdown() {
  {
    // The inner block releases the lock before StopDevice. Were it still held, the audio thread
    // could block in SoundMix and the wait for its end would not return.
    std::lock_guard lock(g_mutex);
    for (auto& [name, s] : g_songs) CloseSong(s);
    g_songs.clear();
    g_effect = Voice{};
    g_beep = Voice{};
  }
  StopDevice();  // the audio thread takes the lock to mix: not held here
  std::lock_guard lock(g_mutex);
  g_outputChosen = false;
  // The order matters: the players were deleted above and the audio thread has ended, so nothing
  // uses the synthesizer any more, and the settings it was built from go last.
  if (g_synth) delete_fluid_synth(g_synth);
  if (g_fluidSettings) delete_fluid_settings(g_fluidSettings);
  g_synth = nullptr;
  g_fluidSettings = nullptr;
  // Permits a fresh attempt, so sound can be used again after a shutdown.
  g_synthTried = false;
}
