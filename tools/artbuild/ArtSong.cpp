// Songs: short themes composed from a mood, a key, a tempo and a seed.
#include <algorithm>
#include <cmath>

#include "tools/artbuild/ArtBuild.h"

namespace {
// Composes one song from a parameter record and hands it back as the bytes of a MIDI file.
// BuildSong looks up the mood, reads the numbers, then walks the bars, appending events with
// absolute tick times to a separate list for each part; MidiFile joins the lists at the end. Rng,
// seeded from the record, is the sole source of chance, so adding or reordering a draw changes the
// rest of the melody. Note stores the note-off right behind its note-on, so where notes overlap,
// as in a chord, a list is not in time order.
constexpr int kDivision = 480;  // ticks a quarter note

struct Rng {
  std::uint32_t s;
  // Gives 0..n-1, or 0 when n is below 1. Bits 16 to 30 are used because the low bits of a
  // generator that wraps at a power of two repeat after short cycles.
  int Below(int n) {
    s = s * 1103515245u + 12345u;
    return static_cast<int>((s >> 16) & 0x7FFF) % std::max(n, 1);
  }
};

struct Mood {
  const char* name;
  bool major;
  std::vector<int> chords;  // scale degrees (0-based) of the chord roots, one a bar
  bool drums;
  int chordProgram;
  int bassProgram;
};

const std::vector<Mood>& Moods() {
  static const std::vector<Mood> kMoods = {
      {"victory", true, {0, 3, 4, 0, 5, 3, 4, 0}, true, 61, 58},
      {"anthem", true, {0, 4, 5, 3, 0, 3, 4, 0}, true, 48, 43},
      {"lament", false, {0, 3, 4, 0, 5, 3, 4, 0}, false, 48, 43},
      {"sinking", false, {0, 6, 5, 4, 0, 5, 3, 4}, false, 49, 42},
      {"triumph", false, {0, 5, 6, 0, 3, 4, 6, 0}, true, 61, 58},
  };
  return kMoods;
}

// The key is clamped once, before both events, so the note-off matches its note-on. Velocity is
// held at 1 or more because MIDI reads a note-on of velocity 0 as a note-off.
void Note(std::vector<MidiEvent>& t, std::uint32_t at, std::uint32_t len, int ch, int key, int vel) {
  key = std::clamp(key, 0, 127);
  t.push_back({at, {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(key),
                    static_cast<std::uint8_t>(std::clamp(vel, 1, 127))}});
  t.push_back({at + len, {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(key), 64}});
}

// Placed at tick 0, ahead of the notes; the mask keeps the data byte's high bit clear, which MIDI
// reserves for status bytes.
void Program(std::vector<MidiEvent>& t, int ch, int program) {
  t.push_back({0, {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(program & 0x7F)}});
}

void Name(std::vector<MidiEvent>& t, const std::string& name) {
  MidiEvent e{0, {0xFF, 0x03, static_cast<std::uint8_t>(name.size())}};
  e.data.insert(e.data.end(), name.begin(), name.end());
  t.push_back(e);
}
}  // namespace

// Returns false with a message on an unknown mood, a rejected parameter or an oversized result. In
// the last case *midi has already been filled, so callers must go by the return value.
bool BuildSong(const ParamRecord& rec, Bytes* midi, std::string* error) {
  std::string moodName = ParamText(rec, "mood", "");
  const Mood* mood = nullptr;
  for (const Mood& m : Moods())
    if (moodName == m.name) mood = &m;
  if (!mood) {
    *error = "song " + rec.id + ": unknown mood '" + moodName + "'";
    return false;
  }
  int tempo = 0, key = 0, program = 0, bars = 0, seed = 0;
  if (!ParamInt(rec, "tempo", 100, 30, 240, &tempo, error) ||
      !ParamInt(rec, "key", 60, 36, 84, &key, error) ||
      !ParamInt(rec, "program", 56, 0, 127, &program, error) ||
      !ParamInt(rec, "bars", 16, 4, 64, &bars, error) ||
      !ParamInt(rec, "seed", 1, 0, 1 << 30, &seed, error))
    return false;
  static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
  static const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
  const int* scale = mood->major ? kMajor : kMinor;
  // Turns a scale degree into a MIDI key. Rounding down, not towards zero, keeps the index in 0..6
  // for negative degrees: -3 gives oct -1 and d 4, so in major with octave 0 the result is key -
  // 12 + 7.
  auto pitch = [&](int degree, int octave) {
    int oct = static_cast<int>(std::floor(degree / 7.0));
    int d = degree - oct * 7;
    return key + 12 * (octave + oct) + scale[d];
  };
  Rng rng{static_cast<std::uint32_t>(seed) * 2654435761u + 7};

  std::vector<MidiEvent> meta, melody, chords, bass, drums;
  Name(meta, ParamText(rec, "title", "Song " + rec.id));
  // MIDI stores tempo as microseconds per quarter note in three bytes, high byte first: tempo 100
  // gives 600000, stored as 09 27 C0.
  std::uint32_t usPerQuarter = 60000000u / static_cast<std::uint32_t>(tempo);
  meta.push_back({0, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(usPerQuarter >> 16),
                      static_cast<std::uint8_t>((usPerQuarter >> 8) & 0xFF),
                      static_cast<std::uint8_t>(usPerQuarter & 0xFF)}});
  // Four quarters to the bar (the 2 is a power of two), which must agree with the length of `bar`
  // below.
  meta.push_back({0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}});
  Program(melody, 0, program);
  Program(chords, 1, mood->chordProgram);
  Program(bass, 2, mood->bassProgram);

  // Rhythms of one bar in eighth notes (they sum to 8).
  static const std::vector<std::vector<int>> kRhythms = {
      {2, 2, 2, 2}, {3, 1, 2, 2}, {2, 1, 1, 2, 2}, {4, 2, 2}, {1, 1, 2, 1, 1, 2}, {2, 2, 4}, {6, 2}};
  const std::uint32_t bar = 4 * kDivision, eighth = kDivision / 2;
  int degree = 0;
  for (int b = 0; b < bars; ++b) {
    int root = mood->chords[b % mood->chords.size()];
    bool last = b == bars - 1;
    // The last bar returns to the home chord wherever the progression stands, so songs of any
    // length close on it.
    if (last) root = 0;
    std::uint32_t at = static_cast<std::uint32_t>(b) * bar;
    // Chord: root, third and fifth held for the bar.
    for (int k = 0; k < 3; ++k) Note(chords, at, bar - 20, 1, pitch(root + 2 * k, 0), 60);
    // Bass: root on beats one and three (the fifth on three in marches).
    Note(bass, at, 2 * kDivision - 20, 2, pitch(root, -2), 85);
    Note(bass, at + 2 * kDivision, 2 * kDivision - 20, 2, pitch(root + (mood->drums ? 4 : 0), -2), 75);
    // Melody: chord tones on strong beats, steps between.
    const std::vector<int>& rhythm = last ? std::vector<int>{8} : kRhythms[rng.Below(7)];
    std::uint32_t t = at;
    for (size_t i = 0; i < rhythm.size(); ++i) {
      // A bar opens on the chord tone nearest the previous note, searched an octave either way so
      // the tune does not leap. From degree 6 over root 0 the choice is 7, one step away. The last
      // note instead goes to degree 0 or 7.
      if (i == 0 || last) {
        int tones[3] = {root, root + 2, root + 4};
        int best = tones[0];
        for (int c : tones)
          for (int o = -7; o <= 7; o += 7)
            if (std::abs(c + o - degree) < std::abs(best - degree)) best = c + o;
        degree = last ? (degree > 3 ? 7 : 0) : best;
      } else {
        degree += rng.Below(5) - 2;
      }
      degree = std::clamp(degree, -3, 11);
      std::uint32_t len = static_cast<std::uint32_t>(rhythm[i]) * eighth;
      // Stopping 30 ticks early lets a repeated pitch end before it starts again. The shortest
      // note is 240 ticks, so the unsigned length cannot wrap.
      Note(melody, t, len - 30, 0, pitch(degree, 1), i == 0 ? 105 : 90);
      t += len;
    }
    if (mood->drums) {
      for (int beat = 0; beat < 4; ++beat) {
        std::uint32_t bt = at + static_cast<std::uint32_t>(beat) * kDivision;
        Note(drums, bt, 100, 9, beat % 2 == 0 ? 36 : 38, beat == 0 ? 100 : 80);
        // Every fourth bar ends in a fill: three hits 120, 240 and 360 ticks after the last beat,
        // at velocities 70, 80 and 90.
        if (beat == 3 && b % 4 == 3)
          for (int r = 1; r < 4; ++r) Note(drums, bt + r * kDivision / 4, 60, 9, 38, 60 + 10 * r);
      }
      Note(drums, at, 200, 9, b % 8 == 0 ? 49 : 42, 70);
    }
  }
  std::vector<std::vector<MidiEvent>> tracks = {meta, melody, chords, bass};
  if (mood->drums) tracks.push_back(drums);
  *midi = MidiFile(tracks, kDivision);
  if (midi->size() > 32767) {
    *error = "song " + rec.id + " is " + std::to_string(midi->size()) + " bytes, over 32767";
    return false;
  }
  return true;
}
