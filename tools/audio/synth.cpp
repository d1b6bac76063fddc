/*
 * Turns a recipe into mono audio and levels it. Each layer is rendered into its own buffer by the
 * generator for its kind, shaped there by filters, swell and envelope, then added to one mix of
 * exactly the recipe's length. Buffers may be longer than the mix: in a loop the surplus is folded
 * back onto the start, in a one-shot it is dropped. Work is done in double and narrowed to float
 * on return. Random draws come from a generator seeded per layer, so the order of draws is part of
 * the sound.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <utility>

namespace lr::audio {

namespace {

constexpr double kRate = kSampleRate;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kRing = 6;  // a struck note sounds for this many decay times (down 52 dB)

using Buffer = std::vector<double>;

// Negative times count as zero, which keeps the conversion to an unsigned size valid. Rounds to
// the nearest sample: 0.005 s gives 240.
size_t samplesFor(double seconds) { return static_cast<size_t>(std::lround(std::max(seconds, 0.0) * kRate)); }

// A 32-bit xorshift generator. A state of zero would stay zero for good, so seed 0 is replaced by
// 1 and sounds the same as seed 1.
class Random {
 public:
  explicit Random(uint32_t seed) : s_(seed ? seed : 1) {}
  double uniform() {  // [0, 1)
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<double>(s_) / 4294967296.0;
  }
  double signedUnit() { return 2 * uniform() - 1; }

 private:
  uint32_t s_;
};

// Second-order low- or high-pass with a Butterworth response.
class Biquad {
 public:
  Biquad() = default;
  Biquad(double b0, double b1, double b2, double a1, double a2) : b0_(b0), b1_(b1), b2_(b2), a1_(a1), a2_(a2) {}
  // Replaces the coefficients but keeps the stored inputs and outputs, so a sweep can retune the
  // filter in mid-signal without restarting it. The cutoff is held between 10 Hz and 21600 Hz,
  // below the Nyquist limit of 24000 Hz.
  void set(double cutoff, bool high) {
    const double w = kTwoPi * std::clamp(cutoff, 10.0, 0.45 * kRate) / kRate;
    // The general form is sin(w) / (2Q); the Butterworth Q of 1/sqrt(2) turns the divisor into
    // sqrt(2).
    const double alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
    const double a0 = 1 + alpha;
    b0_ = (high ? (1 + c) / 2 : (1 - c) / 2) / a0;
    b1_ = (high ? -(1 + c) : 1 - c) / a0;
    b2_ = b0_;
    a1_ = -2 * c / a0;
    a2_ = (1 - alpha) / a0;
  }
  double operator()(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // Older values move first; the other order would copy the newest sample into both slots.
    x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
    return y;
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// The result is an offset in octaves which callers pass through exp2: a depth of 1 swings a
// frequency between half and double. A rate of zero or less means no wobble.
double wobbleOctaves(const Wobble& w, double t) { return w.rate > 0 ? w.depth * std::sin(kTwoPi * w.rate * t) : 0; }

// With a positive power, the level starts at the floor, reaches 1 half a cycle later and falls
// back. A larger power narrows the peaks.
double pulseLevel(const Pulse& p, double t) {
  if (p.rate <= 0) return 1;
  return p.floor + (1 - p.floor) * std::pow(0.5 - 0.5 * std::cos(kTwoPi * p.rate * t), p.power);
}

// Piecewise linear through the points; a loop's envelope wraps from its last point to its first.
double envelopeLevel(const std::vector<std::pair<double, double>>& pts, double t, double period) {
  // The points must be in ascending time, as the search below stops at the first one not before t.
  // No points means full level. A period of zero or less marks a one-shot, which holds its first
  // and last values outside the points.
  if (pts.empty()) return 1;
  if (period > 0) t = std::fmod(t, period);
  if (t <= pts.front().first) {
    if (period <= 0) return pts.front().second;
    const auto& [t0, v0] = pts.back();
    // Length of the stretch from the last point across the seam to the first. With points (1, 0)
    // and (9, 1) and period 10 it is 2 s, so t = 9.5 gives 0.75 and t = 0.5, on the other side of
    // the seam, gives 0.25.
    const double span = pts.front().first + period - t0;
    return span > 0 ? v0 + (pts.front().second - v0) * (t + period - t0) / span : pts.front().second;
  }
  for (size_t i = 1; i < pts.size(); ++i)
    if (t <= pts[i].first) {
      const auto& [t0, v0] = pts[i - 1];
      const auto& [t1, v1] = pts[i];
      return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
    }
  if (period <= 0) return pts.back().second;
  const auto& [t0, v0] = pts.back();
  const double span = pts.front().first + period - t0;
  return span > 0 ? v0 + (pts.front().second - v0) * (t - t0) / span : v0;
}

// Cut-off filters (with their sweep), then the swell and the envelope, over the whole buffer.
void shape(Buffer& b, const Layer& l, double period) {
  if (l.lowpass > 0 || l.highpass > 0) {
    Biquad lo, hi;
    for (size_t i = 0; i < b.size(); ++i) {
      // Retuning every 32 samples, about 0.67 ms, spares the trigonometry on the rest. Sample 0
      // qualifies, so the filters are set before their first use.
      if (i % 32 == 0) {
        const double f = std::exp2(wobbleOctaves(l.sweep, static_cast<double>(i) / kRate));
        lo.set(l.lowpass * f, false);
        hi.set(l.highpass * f, true);
      }
      if (l.lowpass > 0) b[i] = lo(b[i]);
      if (l.highpass > 0) b[i] = hi(b[i]);
    }
  }
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[i] *= l.gain * pulseLevel(l.pulse, t) * envelopeLevel(l.envelope, t, period);
  }
}

// Rise over `attack`, exponential decay with time constant `tau`, and a 5 ms close at `end`.
double strike(double t, double attack, double tau, double end) {
  if (t < 0 || t >= end) return 0;
  // An attack of zero never reaches the division, since t is not negative here.
  const double rise = t < attack ? t / attack : 1;
  const double close = std::min(1.0, (end - t) / 0.005);
  return rise * close * std::exp(-t / tau);
}

// The samples of `out` from `at` for `seconds`, cut at its end.
std::pair<size_t, size_t> spanIn(const Buffer& out, double at, double seconds) {
  // A start past the end of the buffer becomes the end itself, leaving a count of zero, so callers
  // can write first + i without further checks.
  const size_t first = std::min(samplesFor(at), out.size());
  return {first, std::min(samplesFor(seconds), out.size() - first)};
}

struct Partial {
  double ratio, level;
};

struct Struck {
  std::vector<Partial> partials;
  double tau;     // decay time of the fundamental
  double tilt;    // higher partials decay faster: tau / (1 + tilt (ratio - 1))
  double attack;  // seconds
};

// Returns null for names outside this table, including voices that are synthesised in other ways;
// callers use that to choose a path. The entries are static, so the pointers stay valid.
const Struck* struckVoice(std::string_view v) {
  static const Struck bell{{{1, 1}, {2, 0.35}, {3, 0.12}, {4.2, 0.05}}, 0.3, 0.6, 0.002};
  static const Struck marimba{{{1, 1}, {3.93, 0.15}, {9.2, 0.02}}, 0.25, 1.2, 0.001};
  static const Struck pluck{{{1, 1}, {2, 0.45}, {3, 0.2}, {4, 0.1}}, 0.4, 0.7, 0.004};
  if (v == "bell") return &bell;
  if (v == "marimba") return &marimba;
  if (v == "pluck") return &pluck;
  return nullptr;
}

void addStruck(Buffer& out, const Struck& s, const Note& n, double tau) {
  const double end = kRing * tau;
  const auto [first, count] = spanIn(out, n.at, end);
  for (const Partial& p : s.partials) {
    const double f = n.frequency * p.ratio;
    // Partials near or above the Nyquist limit would fold back as false lower tones, so they are
    // left out.
    if (f >= 0.45 * kRate) continue;
    // For the bell's second partial at its default decay this is 0.3 / (1 + 0.6 * 1) = 0.1875 s.
    // The end time still comes from the fundamental's tau.
    const double ptau = tau / (1 + s.tilt * (p.ratio - 1));
    for (size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / kRate;
      out[first + i] += n.velocity * p.level * strike(t, s.attack, ptau, end) * std::sin(kTwoPi * f * t);
    }
  }
}

// A held note: soft attack, a slight vibrato, a gentle release after its duration.
void addSoft(Buffer& out, const Note& n, double release) {
  constexpr double kAttack = 0.03;
  const auto [first, count] = spanIn(out, n.at, n.duration + release);
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double amp = std::min(1.0, t / kAttack) *
                       (t < n.duration ? 1 : std::max(0.0, 0.5 + 0.5 * std::cos(std::numbers::pi * (t - n.duration) / release)));
    // The phase is summed step by step because the vibrato changes the frequency; computing it as
    // frequency times t would make the phase jump about. The vibrato is 0.3 % either way, five
    // times a second.
    phase += kTwoPi * n.frequency * (1 + 0.003 * std::sin(kTwoPi * 5 * t)) / kRate;
    out[first + i] += n.velocity * amp * (std::sin(phase) + 0.15 * std::sin(2 * phase) + 0.05 * std::sin(3 * phase));
  }
}

// A sine whose pitch glides from f * from to f * to with time constant `glide`.
void addGlide(Buffer& out, const Note& n, double from, double to, double glide, double tau, double attack,
              double second) {
  const double end = kRing * tau;
  const auto [first, count] = spanIn(out, n.at, end);
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // With from 1.5, to 1 and glide 0.012, the pitch factor has fallen to about 1.18 after 12 ms.
    phase += kTwoPi * n.frequency * (to + (from - to) * std::exp(-t / glide)) / kRate;
    out[first + i] += n.velocity * strike(t, attack, tau, end) * (std::sin(phase) + second * std::sin(2 * phase));
  }
}

void addNoiseBurst(Buffer& out, double at, double amp, double tau, double attack, Random& rng) {
  const double end = kRing * tau;
  const auto [first, count] = spanIn(out, at, end);
  for (size_t i = 0; i < count; ++i)
    out[first + i] += amp * strike(static_cast<double>(i) / kRate, attack, tau, end) * rng.signedUnit();
}

// Seconds to allow for a note's tail when sizing the buffer. The fallbacks must cover those in
// renderNotes: 0.2 exceeds the default of each unstruck voice but "soft", whose decay is its
// release time and is not multiplied.
double ringOf(const Layer& l) {
  if (const Struck* s = struckVoice(l.voice)) return kRing * (l.decay > 0 ? l.decay : s->tau);
  if (l.voice == "soft") return l.decay > 0 ? l.decay : 0.12;
  return kRing * (l.decay > 0 ? l.decay : 0.2);
}

// A positive decay overrides the voice's default. One generator serves the whole layer, so shaker
// hits differ from each other. An unknown voice adds nothing, and the kick ignores the note's
// frequency: with 1 in its place, 150 and 48 are plain Hz.
Buffer renderNotes(const Layer& l, size_t size) {
  Buffer b(size, 0.0);
  Random rng(l.seed);
  for (const Note& n : l.notes) {
    if (const Struck* s = struckVoice(l.voice)) addStruck(b, *s, n, l.decay > 0 ? l.decay : s->tau);
    else if (l.voice == "soft") addSoft(b, n, l.decay > 0 ? l.decay : 0.12);
    else if (l.voice == "pop") addGlide(b, n, 1, 1.6, 0.03, l.decay > 0 ? l.decay : 0.05, 0.002, 0);
    else if (l.voice == "boop") addGlide(b, n, 1.5, 1, 0.012, l.decay > 0 ? l.decay : 0.035, 0.001, 0.12);
    else if (l.voice == "kick") addGlide(b, {.at = n.at, .frequency = 1, .velocity = n.velocity}, 150, 48, 0.025,
                                         l.decay > 0 ? l.decay : 0.11, 0.002, 0);
    else if (l.voice == "shaker") addNoiseBurst(b, n.at, n.velocity, l.decay > 0 ? l.decay : 0.025, 0.005, rng);
  }
  return b;
}

Buffer renderEvents(const Layer& l, double to, size_t size) {
  Buffer b(size, 0.0);
  Random rng(l.seed);
  const double tau = l.decay > 0 ? l.decay : (l.pitchHigh > 0 ? 0.04 : 0.003);
  // A rate of 8 between 1 s and 3 s gives 16 events. An end before the start gives none.
  const auto count = static_cast<size_t>(std::lround(l.rate * std::max(0.0, to - l.from)));
  for (size_t k = 0; k < count; ++k) {
    // Time, level and then pitch or noise are drawn in this order; reordering the draws changes
    // the result for every seed.
    const double at = l.from + rng.uniform() * (to - l.from);
    const double amp = 0.4 + 0.6 * rng.uniform();
    if (l.pitchHigh > 0) {
      // Spreads pitches evenly by ratio, not by Hz: from 500 to 2000, a draw of 0.5 gives 1000.
      // The lower bound of 1 keeps the division away from zero.
      const double f = l.pitchLow * std::pow(l.pitchHigh / std::max(l.pitchLow, 1.0), rng.uniform());
      addGlide(b, {.at = at, .frequency = f, .velocity = amp}, 1, l.rise, tau, tau, 0.002, 0);
    } else {
      addNoiseBurst(b, at, amp, tau, 0.0005, rng);
    }
  }
  return b;
}

Buffer renderNoise(const Layer& l, size_t size) {
  Buffer b(size);
  Random rng(l.seed);
  double p0 = 0, p1 = 0, p2 = 0, brown = 0;
  for (double& s : b) {
    const double w = rng.signedUnit();
    switch (l.colour) {
      case NoiseColour::white: s = 0.5 * w; break;
      case NoiseColour::pink:  // three first-order sections approximating a -3 dB/octave slope
        p0 = 0.99765 * p0 + w * 0.0990460;
        p1 = 0.96300 * p1 + w * 0.2965164;
        p2 = 0.57000 * p2 + w * 1.0526913;
        s = 0.25 * (p0 + p1 + p2 + w * 0.1848);
        break;
      case NoiseColour::brown:
        // The factor 0.995 leaks a little of the running sum at each step, so it cannot wander off
        // without limit.
        brown = 0.995 * brown + 0.05 * w;
        s = 2 * brown;
        break;
    }
  }
  return b;
}

Buffer renderTone(const Layer& l, size_t size) {
  Buffer b(size, 0.0);
  std::vector<double> phase(l.partials.size(), 0.0);
  for (size_t i = 0; i < size; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = l.frequency * std::exp2(wobbleOctaves(l.vibrato, t));
    // Moves between 1 - depth and 1, so tremolo only lowers the level.
    const double trem = l.tremolo.rate > 0 ? 1 - l.tremolo.depth * (0.5 + 0.5 * std::sin(kTwoPi * l.tremolo.rate * t)) : 1;
    double s = 0;
    for (size_t k = 0; k < l.partials.size(); ++k) {
      // Each partial keeps its own phase, so vibrato bends the pitch without breaks in the wave.
      phase[k] += kTwoPi * f * l.partials[k].first / kRate;
      s += l.partials[k].second * std::sin(phase[k]);
    }
    b[i] = trem * s;
  }
  return b;
}

}  // namespace

// Must accept the same names that renderNotes handles.
bool isVoice(std::string_view name) {
  return struckVoice(name) || name == "soft" || name == "pop" || name == "boop" || name == "kick" ||
         name == "shaker";
}

std::vector<float> render(const Recipe& r) {
  const size_t n = samplesFor(r.length);
  // A quarter of the loop at most: 0.4 s blends over 0.1 s, while loops of 0.8 s or more use the
  // full 0.2 s.
  const size_t crossfade = r.loop ? samplesFor(std::min(0.2, r.length / 4)) : 0;
  Buffer mix(n, 0.0);
  for (const Layer& l : r.layers) {
    const double period = r.loop ? r.length : 0;
    const bool continuous = l.kind == LayerKind::noise || l.kind == LayerKind::tone;
    Buffer b;
    if (l.kind == LayerKind::notes) {
      double last = 0;
      for (const Note& note : l.notes) last = std::max(last, note.at + note.duration);
      // Never shorter than the recipe, because the one-shot mix below reads n samples from every
      // layer.
      b = renderNotes(l, samplesFor(std::max(last + ringOf(l), r.length)));
    } else if (l.kind == LayerKind::events) {
      // A negative end stands for the end of the recipe. The 0.05 in the next line covers both
      // default decays in renderEvents.
      const double to = l.to < 0 ? r.length : l.to;
      b = renderEvents(l, to, samplesFor(std::max(to + kRing * std::max(l.decay, 0.05), r.length)));
    } else {
      b = l.kind == LayerKind::noise ? renderNoise(l, n + crossfade) : renderTone(l, n + crossfade);
    }
    shape(b, l, period);
    if (!r.loop) {
      for (size_t i = 0; i < n; ++i) mix[i] += b[i];
    } else if (continuous) {
      // Blend the overrun into the start: the loop's last sample then runs on into its first.
      // Noise adds by power (uncorrelated), a steady tone by amplitude (it matches itself).
      for (size_t i = 0; i < n; ++i) {
        if (i < crossfade) {
          const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(crossfade);
          // Halfway, noise gets about 0.707 from each side, whose squares add up to 1; a tone gets
          // 0.5 from each.
          const double in = l.kind == LayerKind::noise ? std::sin(x * std::numbers::pi / 2) : x;
          const double out = l.kind == LayerKind::noise ? std::cos(x * std::numbers::pi / 2) : 1 - x;
          mix[i] += b[i] * in + b[n + i] * out;
        } else {
          mix[i] += b[i];
        }
      }
    } else {
      // Notes and hits that ring past the end sound on from the loop's start.
      for (size_t i = 0; i < b.size(); ++i) mix[i % n] += b[i];
    }
  }
  if (!r.loop) {
    // The quarter limit keeps the two fades from overlapping in very short clips. If it comes to
    // zero, the loops do not run and nothing is divided by zero.
    const size_t in = std::min(n / 4, samplesFor(0.003)), out = std::min(n / 4, samplesFor(0.03));
    for (size_t i = 0; i < in; ++i) mix[i] *= static_cast<double>(i) / static_cast<double>(in);
    for (size_t i = 0; i < out; ++i)
      mix[n - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(out));
  }
  return {mix.begin(), mix.end()};
}

Level measure(const std::vector<float>& s) {
  // The ear's weighting used by broadcast loudness meters at 48 kHz (a high shelf of +4 dB
  // from about 1.5 kHz and a low cut), so a hiss and a hum of the same level sound alike.
  Biquad shelf(1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585);
  Biquad lowCut(1, -2, 1, -1.99004745483398, 0.99007225036621);
  const size_t window = samplesFor(0.05);
  std::vector<double> power;
  // The filters carry their state across windows. The last window may be shorter and is averaged
  // over its own length.
  for (size_t at = 0; at < s.size(); at += window) {
    const size_t end = std::min(s.size(), at + window);
    double sum = 0;
    for (size_t i = at; i < end; ++i) {
      const double k = lowCut(shelf(s[i]));
      sum += k * k;
    }
    power.push_back(sum / static_cast<double>(end - at));
  }
  Level l;
  double peak = 0;
  for (float x : s) peak = std::max(peak, double(std::fabs(x)));
  if (peak > 0) l.peak = 20 * std::log10(peak);
  // Power of 0.01 is 20 dB down. Windows of 1, 0.5 and 0.005 average the first two only, giving
  // 0.75 or about -1.25 dB. Silence or empty input leaves the level at -200.
  const double loudest = power.empty() ? 0 : *std::max_element(power.begin(), power.end());
  double sum = 0;
  size_t counted = 0;
  for (double p : power)
    if (p >= loudest * 0.01) sum += p, ++counted;
  if (loudest > 0) l.loudness = 10 * std::log10(sum / static_cast<double>(counted));
  return l;
}

Level normalise(std::vector<float>& s, double loudness, double ceiling) {
  const Level before = measure(s);
  // Silence has no level to scale from, so it is returned untouched.
  if (before.peak <= -200) return before;
  // Going from -30 to -20 dB asks for +10, but a peak of -8 under a ceiling of -1 allows +7, so
  // the clip ends near -23 dB.
  const double gainDb = std::min(loudness - before.loudness, ceiling - before.peak);
  const double g = std::pow(10.0, gainDb / 20);
  for (float& x : s) x = static_cast<float>(x * g);
  return measure(s);
}

}  // namespace lr::audio
