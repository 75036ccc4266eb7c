// Sound effects, synthesised from a few parameters per effect.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/artbuild/ArtBuild.h"

namespace {
// Turns a wave record into samples scaled to a peak of 0.85. BuildWave reads the parameters into a
// Voice, checks the kind against the looping or the one-shot list, and runs SynthesiseLoop or
// Synthesise, which compute one sample at a time; one-shots then get a closing fade. Filters and
// phases carry state from sample to sample, so the samples must be made in order. A new kind needs
// both an entry in its list and a branch in the matching synthesiser, since a kind without a
// branch comes out silent.
constexpr double kPi = 3.14159265358979323846;

struct Noise {
  std::uint32_t state;
  // The top 24 bits are scaled to -1 up to just under 1; the arithmetic wraps, so a given seed
  // repeats the same noise.
  double Next() {  // -1..1
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
};

// A two-pole resonant band-pass (state-variable) filter.
struct BandPass {
  // Carried over from the previous sample, so each sound needs its own filter object.
  double low = 0, band = 0;
  double Run(double x, double freq, double q, int rate) {
    // Capping freq at a sixth of the rate keeps f at 2 * sin(pi / 6) = 1 or less, where the filter
    // stays stable. A larger q damps less and narrows the band.
    double f = 2 * std::sin(kPi * std::min(freq, rate / 6.0) / rate);
    double high = x - low - band / q;
    band += f * high;
    low += f * band;
    return band;
  }
};

struct LowPass {
  double y = 0;
  double Run(double x, double cutoff, int rate) {
    // The share of the gap to the input closed in one sample, below 1 so y does not overshoot. A
    // cutoff of 5000 at rate 22050 gives about 0.76. It is worked out per call, so the cutoff may
    // glide.
    double a = 1 - std::exp(-2 * kPi * cutoff / rate);
    y += a * (x - y);
    return y;
  }
};

struct Voice {
  std::string kind;
  // The meaning of rate2 depends on the kind: blade beats a second for rotor and prop, beeps a
  // period for beep, the beating frequency for hum. Other kinds ignore it.
  double seconds, pitch, decay, rate2;
  int rate;
  Noise noise;
};

// Rises linearly to 1 over the attack, then decays exponentially from there. The max stops the
// exponential from exceeding 1 during the attack; an attack of 0 starts at full level.
double Env(double t, double attack, double decayRate) {
  double a = attack > 0 ? std::min(t / attack, 1.0) : 1.0;
  return a * std::exp(-decayRate * std::max(t - attack, 0.0));
}

void Synthesise(Voice& v, std::vector<double>& out) {
  const int n = static_cast<int>(v.seconds * v.rate);
  out.assign(n, 0.0);
  LowPass lp, lp2;
  BandPass bp;
  double phase = 0, phase2 = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / v.rate, u = t / v.seconds;
    // Drawn once a sample whatever the kind; filters in the same branch share this one value.
    double w = v.noise.Next();
    double s = 0;
    if (v.kind == "boom") {  // explosion: rumble falling in brightness, with a low thump
      // The cutoff falls from 3150 Hz at the start to about 205 Hz at the end.
      double body = lp.Run(w, 3000 * std::exp(-4 * u) + 150, v.rate);
      // Phase is summed step by step because the pitch moves; multiplying the current pitch by t
      // would bend the frequency further than intended.
      phase += 2 * kPi * v.pitch * (1 - 0.5 * u) / v.rate;
      s = (body * 2.5 + 0.8 * std::sin(phase) * std::exp(-6 * t)) * Env(t, 0.004, v.decay);
    } else if (v.kind == "crack") {  // gun: sharp crack and a short echo
      double c = lp.Run(w, 5000, v.rate) * Env(t, 0.001, v.decay);
      // The echo is the same noise through a duller filter, which first runs at 0.12 s and so
      // starts from rest.
      double e = t > 0.12 ? lp2.Run(w, 1200, v.rate) * 0.4 * Env(t - 0.12, 0.002, v.decay) : 0;
      phase += 2 * kPi * v.pitch / v.rate;
      s = c * 1.6 + e + 0.5 * std::sin(phase) * std::exp(-30 * t);
    } else if (v.kind == "whoosh") {  // missile launch: ignition and a rising roar
      // The centre sweeps from 0.6 to 2.4 times the pitch.
      double f = v.pitch * (0.6 + 1.8 * u);
      s = bp.Run(w, f, 1.2, v.rate) * 1.6 * Env(t, 0.05, v.decay) +
          lp.Run(w, 400, v.rate) * 1.5 * std::exp(-8 * t);
    } else if (v.kind == "thump") {  // torpedo launch: air burst and bubbles
      phase += 2 * kPi * v.pitch * (1.0 - 0.4 * u) / v.rate;
      s = std::sin(phase) * std::exp(-9 * t) + lp.Run(w, 600, v.rate) * 1.5 * Env(t, 0.01, v.decay);
      double bubbleRate = 14.0;
      // Position within the current bubble, 0 to 1, fourteen times a second. Each bubble slides
      // from 300 towards 800 Hz while fading; the first 0.2 s are kept free of them.
      double k = std::fmod(t * bubbleRate, 1.0);
      phase2 += 2 * kPi * (300 + 500 * k) / v.rate;
      s += 0.25 * std::sin(phase2) * std::exp(-12 * k) * (t > 0.2 ? Env(t - 0.2, 0.05, 2.5) : 0);
    } else if (v.kind == "rotor") {  // helicopter: chopping blades over a turbine
      double chop = 0.5 + 0.5 * std::cos(2 * kPi * v.rate2 * t);
      // The sixth power narrows the cosine into short slaps: a midway value of 0.5 drops to about
      // 0.016.
      chop = std::pow(chop, 6);
      phase += 2 * kPi * v.pitch / v.rate;
      s = (lp.Run(w, 700, v.rate) * 3.0 * chop + 0.15 * std::sin(phase)) *
          std::min(t / 0.4, 1.0) * std::min((v.seconds - t) / 0.3, 1.0);
    } else if (v.kind == "jet") {  // jet take-off: roar and a rising whine
      double roar = lp.Run(w, 500 + 2500 * u, v.rate) * 2.2;
      phase += 2 * kPi * v.pitch * (1 + u) / v.rate;
      s = (roar + 0.12 * std::sin(phase)) * std::min(t / 0.5, 1.0) *
          std::min((v.seconds - t) / 0.4, 1.0);
    } else if (v.kind == "prop") {  // propeller aircraft: engine harmonics beating with the blades
      phase += 2 * kPi * v.pitch * (1 + 0.15 * u) / v.rate;
      double tone = 0;
      // Harmonics weakening as 1/h approach a sawtooth. They share one phase, so they stay locked
      // together as the pitch rises.
      for (int h = 1; h <= 6; ++h) tone += std::sin(phase * h) / h;
      double blade = 0.7 + 0.3 * std::cos(2 * kPi * v.rate2 * t);
      s = (0.35 * tone * blade + lp.Run(w, 900, v.rate) * 0.8) * std::min(t / 0.3, 1.0) *
          std::min((v.seconds - t) / 0.4, 1.0);
    }
    out[i] = s;
  }
}

// Loops: each is built as one whole period of its pattern. Tones run a whole number of cycles
// per period, so the end joins the start.
void SynthesiseLoop(Voice& v, std::vector<double>& out) {
  const int n = static_cast<int>(v.seconds * v.rate);
  out.assign(n, 0.0);
  // Rounds a frequency to a whole number of cycles per period, at least one. With 1.5 s, 100.3 Hz
  // would make 150.45 cycles; 150 are used, giving 100 Hz.
  auto cycles = [&](double freq) { return std::max(1.0, std::round(freq * v.seconds)) / v.seconds; };
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / v.rate, u = t / v.seconds;
    double s = 0;
    if (v.kind == "klaxon") {  // two alternating tones, each half a period
      double f = cycles(u < 0.5 ? v.pitch : v.pitch * 1.26);
      double x = std::sin(2 * kPi * f * t);
      double sq = std::tanh(4 * x);
      double half = u < 0.5 ? u * 2 : u * 2 - 1;
      // Each half fades in and out over 2% of its length, hiding the jump between the tones and
      // the loop point.
      s = sq * std::min({half / 0.02, (1 - half) / 0.02, 1.0}) * 0.8;
    } else if (v.kind == "beep") {  // short beeps, rate2 of them a period
      // Each beep sounds for the first 40% of its slot. Unlike in hum, rate2 is not rounded, so a
      // whole number is needed for equal slots up to the join; 0 gives silence.
      double k = std::fmod(u * v.rate2, 1.0);
      double gate = k < 0.4 ? std::sin(kPi * k / 0.4) : 0.0;
      s = std::sin(2 * kPi * cycles(v.pitch) * t) * std::min(gate * 4, 1.0) * 0.7;
    } else if (v.kind == "hum") {  // passive sonar: a low drone beating slowly
      // Tone, fifth and beat are rounded separately; the third harmonic of f then fits the period
      // by itself.
      double f = cycles(v.pitch), g = cycles(v.pitch * 1.5), beat = cycles(v.rate2);
      s = (0.5 * std::sin(2 * kPi * f * t) + 0.25 * std::sin(2 * kPi * g * t) +
           0.1 * std::sin(2 * kPi * 3 * f * t)) *
          (0.6 + 0.4 * std::cos(2 * kPi * beat * t));
    } else if (v.kind == "ping") {  // active sonar: a ping with a long decaying tail
      double f = cycles(v.pitch);
      double env = std::exp(-v.decay * t) * std::min(t / 0.005, 1.0);
      // A weaker echo enters at 45% of the period and dies 1.5 times as fast; the fade below
      // brings both to zero by the join.
      double echo = t > v.seconds * 0.45 ? 0.25 * std::exp(-v.decay * 1.5 * (t - v.seconds * 0.45)) : 0;
      double fade = std::min((v.seconds - t) / 0.05, 1.0);
      s = std::sin(2 * kPi * f * t) * (env + echo) * fade;
    } else if (v.kind == "chime") {  // visual contact: a two-note bell
      double a = cycles(v.pitch), b = cycles(v.pitch * 1.5);
      double t2 = std::fmod(t, v.seconds / 2);
      // Zero at both ends of each note, so the 2.76 partial, which need not complete whole cycles,
      // causes no click.
      double env = std::exp(-v.decay * t2) * std::min(t2 / 0.003, 1.0) *
                   std::min((v.seconds / 2 - t2) / 0.02, 1.0);
      double f = u < 0.5 ? a : b;
      s = (std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * 2.76 * f * t)) * env * 0.6;
    } else if (v.kind == "blip") {  // radar: a rising chirp blip once a period
      const double len = 0.12;
      if (t < len)
        s = std::sin(2 * kPi * (v.pitch * t + v.pitch * t * t / (2 * len))) *
            std::sin(kPi * t / len) * 0.8;
    }
    out[i] = s;
  }
}

// Scales the loudest sample to the peak; pure silence is left alone, avoiding a division by zero.
void Normalise(std::vector<double>& s, double peak) {
  double m = 0;
  for (double v : s) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (double& v : s) v *= peak / m;
}
}  // namespace

bool BuildWave(const ParamRecord& rec, std::vector<double>* samples, int* rate,
               std::string* error) {
  Voice v;
  v.kind = ParamText(rec, "kind", "");
  int seed = 1;
  if (!ParamNumber(rec, "seconds", 1.0, 0.05, 10.0, &v.seconds, error) ||
      !ParamNumber(rec, "pitch", 100, 10, 8000, &v.pitch, error) ||
      !ParamNumber(rec, "decay", 3, 0, 100, &v.decay, error) ||
      !ParamNumber(rec, "rate2", 4, 0, 100, &v.rate2, error) ||
      !ParamInt(rec, "rate", 22050, 8000, 44100, &v.rate, error) ||
      !ParamInt(rec, "seed", 1, 0, 1 << 30, &seed, error))
    return false;
  // The multiplication wraps and scatters neighbouring seeds across the state range; adding 1
  // keeps seed 0 from starting at zero.
  v.noise.state = static_cast<std::uint32_t>(seed) * 2654435761u + 1;
  bool loop = ParamText(rec, "loop", "no") == "yes";
  static const char* const kOnce[] = {"boom", "crack", "whoosh", "thump", "rotor", "jet", "prop"};
  static const char* const kLoops[] = {"klaxon", "beep", "hum", "ping", "chime", "blip"};
  const auto& kinds = loop ? std::vector<std::string>(std::begin(kLoops), std::end(kLoops))
                           : std::vector<std::string>(std::begin(kOnce), std::end(kOnce));
  if (std::find(kinds.begin(), kinds.end(), v.kind) == kinds.end()) {
    *error = "wave " + rec.id + ": unknown " + (loop ? "looping" : "one-shot") + " kind '" +
             v.kind + "'";
    return false;
  }
  if (loop)
    SynthesiseLoop(v, *samples);
  else
    Synthesise(v, *samples);
  Normalise(*samples, 0.85);
  // Loops are left out, as a fade would open a gap at each repeat.
  if (!loop && !samples->empty()) {
    // End on silence so the player does not click when the effect stops.
    size_t fade = std::min<size_t>(samples->size(), static_cast<size_t>(v.rate / 50));
    // Works back from the end: i = 0 is the final sample and becomes exactly 0. At rate 22050 the
    // fade covers 441 samples, or the whole sound if that is shorter.
    for (size_t i = 0; i < fade; ++i)
      (*samples)[samples->size() - 1 - i] *= static_cast<double>(i) / fade;
  }
  *rate = v.rate;
  return true;
}
