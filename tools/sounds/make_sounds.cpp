// Synthesises the game's basic sounds and writes them as WAV files (22050 Hz, mono, 16-bit).
//
//   make_sounds [output folder]        (default: assets/sounds)
//
// Every sound is built from noise bursts, damped resonances and filtered envelopes, from a
// fixed seed, so running it again gives the same bytes. Sounds:
//   shot.wav             rifle report: crack, low thump, and a long echo off the city
//   bolt_start.wav       bolt lifted and drawn back
//   bolt_end.wav         bolt pushed home and locked
//   reload_start.wav     magazine released and pulled out
//   reload_end.wav       magazine seated and slapped home
//   case_1..3.wav        a spent brass case tinkling on the ground (three bounces to pick from)
//   impact_flesh.wav     a dull thud
//   impact_concrete.wav  a sharp crack with grit falling after it
//   whoosh.wav           a bullet passing close by
//   click.wav            a button click
//   tick.wav             one tick of the reward count-up; loops into a steady ticking
//   impact_flesh_2.wav   a second, wetter thud (hits pick one of the two)
//   impact_stone.wav     a bullet striking brick or stone: a harder crack, chips flying
//   impact_metal.wav     a bullet striking a car or a lamp post: a clank and a ring
//   impact_wood.wav      a bullet striking a crate or a bench: a knock with splinters
//   footstep_1..4.wav    a shoe on a pavement (four to alternate between)
//   city_ambience.wav    12 s of a city at dusk that loops without a seam: traffic rumble,
//                        cars passing, distant horns and a siren far away
//
// [SECTION] Signal helpers
// [SECTION] Sounds
// [SECTION] WAV writing and main
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// ============================================================================================
// [SECTION] Signal helpers
// ============================================================================================

using Buffer = std::vector<float>;

/// A small deterministic noise source (xorshift), uniform in -1..1.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed ? seed : 1u) {}
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state) / 2147483648.0f - 1.0f;
  }
  /// Uniform in lo..hi.
  float range(float lo, float hi) { return lo + (hi - lo) * (next() * 0.5f + 0.5f); }
};

Buffer silence(double seconds) {
  return Buffer(size_t(seconds * kRate), 0.0f);
}

/// Adds `src` into `dst` starting at `atSeconds`, scaled by `gain`; grows `dst` as needed.
void mixInto(Buffer& dst, const Buffer& src, double atSeconds = 0.0, float gain = 1.0f) {
  size_t at = size_t(atSeconds * kRate);
  if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

/// Envelope: linear attack over `attack` seconds, then exponential decay with time constant
/// `decay` seconds.
float env(double t, double attack, double decay) {
  if (t < 0) return 0.0f;
  if (t < attack) return float(t / attack);
  return float(std::exp(-(t - attack) / decay));
}

/// RBJ biquad. Band-pass (constant peak gain), low-pass or high-pass.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  enum Kind { LowPass, HighPass, BandPass };
  void set(Kind kind, double freq, double q) {
    freq = std::clamp(freq, 10.0, kRate * 0.45);
    const double w = 2 * kPi * freq / kRate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    switch (kind) {
      case LowPass:
        b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
        break;
      case HighPass:
        b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
        break;
      case BandPass:
        b0 = alpha, b1 = 0, b2 = -alpha;
        break;
    }
    a1 = -2 * c;
    a2 = 1 - alpha;
    b0 /= a0, b1 /= a0, b2 /= a0, a1 /= a0, a2 /= a0;
  }
  float run(float x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return float(y);
  }
};

/// Noise through a filter whose frequency may move with time, shaped by an envelope.
Buffer filteredNoise(Noise& n, double seconds, Biquad::Kind kind, const std::function<double(double)>& freq,
                     double q, const std::function<float(double)>& amp) {
  Buffer b = silence(seconds);
  Biquad f;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate;
    if (i % 32 == 0) f.set(kind, freq(t), q);
    b[i] = f.run(n.next()) * amp(t);
  }
  return b;
}

/// Damped sine partials (a struck piece of metal or wood): {frequency Hz, gain, decay s}.
struct Partial {
  double freq, gain, decay;
};
Buffer ring(double seconds, const std::vector<Partial>& partials, double phaseSeed = 0.0) {
  Buffer b = silence(seconds);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate;
    double s = 0;
    for (size_t k = 0; k < partials.size(); ++k) {
      const auto& p = partials[k];
      s += p.gain * std::exp(-t / p.decay) * std::sin(2 * kPi * p.freq * t + phaseSeed * double(k + 1));
    }
    b[i] = float(s);
  }
  return b;
}

/// A sine whose frequency glides exponentially from f0 to f1 over `glide` seconds.
Buffer thump(double seconds, double f0, double f1, double glide, double decay) {
  Buffer b = silence(seconds);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate;
    const double f = f1 + (f0 - f1) * std::exp(-t / glide);
    phase += 2 * kPi * f / kRate;
    b[i] = float(std::sin(phase) * env(t, 0.002, decay));
  }
  return b;
}

/// A very short, bright mechanical click: a noise spike through a band-pass, plus a ring.
Buffer click(Noise& n, double centre, double ringFreq, double decay) {
  Buffer b = filteredNoise(
      n, 0.02, Biquad::BandPass, [=](double) { return centre; }, 1.2,
      [](double t) { return env(t, 0.0003, 0.002) * 2.5f; });
  mixInto(b,
          ring(decay * 6, {{ringFreq, 0.5, decay},
                           {ringFreq * 1.62, 0.3, decay * 0.7},
                           {ringFreq * 2.7, 0.15, decay * 0.5}}),
          0.0);
  return b;
}

/// Soft limit, then scale so the loudest sample sits at `peak` (0..1), with a short fade at the
/// end so nothing pops when it stops.
void finish(Buffer& b, float peak = 0.89f) {
  for (auto& s : b) s = std::tanh(s);
  float top = 1e-9f;
  for (float s : b) top = std::max(top, std::fabs(s));
  for (auto& s : b) s *= peak / top;
  const size_t fade = std::min(b.size(), size_t(0.004 * kRate));
  for (size_t i = 0; i < fade; ++i) b[b.size() - 1 - i] *= float(i) / float(fade);
}

// ============================================================================================
// [SECTION] Sounds
// ============================================================================================

Buffer makeShot() {
  Noise n(0x5107u);
  Buffer b = silence(1.1);
  // The crack: broadband noise that closes down fast.
  mixInto(b, filteredNoise(
                 n, 0.12, Biquad::LowPass, [](double t) { return 9000.0 * std::exp(-t / 0.03) + 700.0; }, 0.8,
                 [](double t) { return env(t, 0.0005, 0.018) * 3.0f; }));
  // The body of the report: a low thump.
  mixInto(b, thump(0.35, 110, 42, 0.04, 0.09), 0.0, 1.4f);
  // The echo: dark noise rolling off the buildings, arriving a little late and fading slowly.
  mixInto(b,
          filteredNoise(
              n, 1.0, Biquad::LowPass, [](double t) { return 900.0 * std::exp(-t / 0.5) + 180.0; }, 0.7,
              [](double t) { return env(t, 0.03, 0.28) * 0.9f; }),
          0.05);
  mixInto(b,
          filteredNoise(
              n, 0.6, Biquad::BandPass, [](double) { return 420.0; }, 0.9,
              [](double t) { return env(t, 0.02, 0.15) * 0.8f; }),
          0.22);
  finish(b);
  return b;
}

/// A metal-on-metal slide: band-passed noise with a little flutter.
Buffer scrape(Noise& n, double seconds, double centre, float gain) {
  return filteredNoise(
      n, seconds, Biquad::BandPass, [=](double t) { return centre * (1.0 + 0.25 * t / seconds); }, 3.0,
      [=](double t) {
        const double shape = std::sin(kPi * std::clamp(t / seconds, 0.0, 1.0));
        return float(shape * (0.7 + 0.3 * std::sin(2 * kPi * 37 * t))) * gain;
      });
}

Buffer makeBoltStart() {
  Noise n(0xB017u);
  Buffer b = silence(0.45);
  mixInto(b, click(n, 2600, 2100, 0.012), 0.0, 1.0f);   // handle lifted
  mixInto(b, scrape(n, 0.18, 3200, 0.35f), 0.05);       // bolt drawn back
  mixInto(b, click(n, 3400, 2900, 0.010), 0.24, 0.8f);  // stops at the rear
  finish(b, 0.8f);
  return b;
}

Buffer makeBoltEnd() {
  Noise n(0xB0E1u);
  Buffer b = silence(0.4);
  mixInto(b, scrape(n, 0.15, 2800, 0.35f), 0.0);        // pushed forward
  mixInto(b, click(n, 1900, 1500, 0.018), 0.15, 1.2f);  // chambers
  mixInto(b, click(n, 3000, 2400, 0.010), 0.22, 0.9f);  // handle down, locked
  mixInto(b, thump(0.1, 300, 180, 0.02, 0.02), 0.15, 0.4f);
  finish(b, 0.8f);
  return b;
}

Buffer makeReloadStart() {
  Noise n(0x4E10u);
  Buffer b = silence(0.5);
  mixInto(b, click(n, 2200, 1800, 0.012), 0.0, 1.0f);  // release button
  mixInto(b, scrape(n, 0.25, 1400, 0.4f), 0.06);       // magazine slides out
  mixInto(b, thump(0.12, 220, 120, 0.03, 0.03), 0.3, 0.5f);
  finish(b, 0.75f);
  return b;
}

Buffer makeReloadEnd() {
  Noise n(0x4E1Du);
  Buffer b = silence(0.45);
  mixInto(b, scrape(n, 0.14, 1300, 0.35f), 0.0);  // magazine goes in
  mixInto(b, thump(0.15, 260, 110, 0.02, 0.04), 0.14, 1.0f);
  mixInto(b, click(n, 1700, 1300, 0.02), 0.14, 1.1f);  // seated
  mixInto(b,
          filteredNoise(
              n, 0.06, Biquad::BandPass, [](double) { return 900.0; }, 0.8,
              [](double t) { return env(t, 0.001, 0.012) * 1.5f; }),
          0.2);  // palm slap
  finish(b, 0.8f);
  return b;
}

/// Brass: inharmonic partials that ring briefly, then a smaller second bounce.
Buffer makeCase(int variant) {
  Noise n(0xCA5Eu + uint32_t(variant));
  const double f = 3100.0 * (1.0 + 0.11 * variant);
  const std::vector<Partial> brass = {
      {f, 0.6, 0.07}, {f * 1.73, 0.45, 0.05}, {f * 2.41, 0.3, 0.035}, {f * 0.57, 0.2, 0.04}};
  Buffer b = silence(0.35);
  mixInto(b, ring(0.3, brass, 0.3 * variant));
  mixInto(b, click(n, 5000, f * 1.2, 0.004), 0.0, 0.6f);
  const double second = 0.07 + 0.02 * variant;
  mixInto(b, ring(0.2, brass, 1.1 + variant), second, 0.35f);
  mixInto(b, ring(0.12, brass, 2.3 + variant), second + 0.05 + 0.01 * variant, 0.15f);
  finish(b, 0.6f);
  return b;
}

Buffer makeImpactFlesh() {
  Noise n(0xF1E5u);
  Buffer b = silence(0.3);
  mixInto(b, thump(0.3, 140, 55, 0.025, 0.06), 0.0, 1.2f);
  mixInto(b, filteredNoise(
                 n, 0.1, Biquad::LowPass, [](double) { return 420.0; }, 0.7,
                 [](double t) { return env(t, 0.001, 0.02) * 2.0f; }));
  finish(b, 0.85f);
  return b;
}

Buffer makeImpactConcrete() {
  Noise n(0xC0C7u);
  Buffer b = silence(0.5);
  // The crack of the strike.
  mixInto(b, filteredNoise(
                 n, 0.06, Biquad::HighPass, [](double) { return 1800.0; }, 0.7,
                 [](double t) { return env(t, 0.0003, 0.006) * 3.0f; }));
  mixInto(b, filteredNoise(
                 n, 0.15, Biquad::BandPass, [](double) { return 1100.0; }, 1.0,
                 [](double t) { return env(t, 0.001, 0.03) * 1.2f; }));
  // Grit falling after it: small clicks, fewer and quieter as they go.
  for (int i = 0; i < 14; ++i) {
    const double at = 0.03 + 0.3 * std::pow(n.range(0, 1), 1.6);
    const float gain = float(0.5 * std::exp(-at / 0.12)) * n.range(0.4f, 1.0f);
    mixInto(b, click(n, n.range(2500, 6000), n.range(3000, 7000), 0.0025), at, gain);
  }
  finish(b, 0.85f);
  return b;
}

Buffer makeWhoosh() {
  Noise n(0x3005u);
  const double len = 0.6;
  // Pitch falls as it passes; loudness swells up to the pass and dies away faster after.
  Buffer b = filteredNoise(
      n, len, Biquad::BandPass, [](double t) { return 400.0 + 1600.0 / (1.0 + std::exp((t - 0.25) / 0.05)); },
      2.0,
      [](double t) {
        const double x = (t - 0.25) / (t < 0.25 ? 0.12 : 0.07);
        return float(std::exp(-x * x)) * 2.0f;
      });
  finish(b, 0.7f);
  return b;
}

Buffer makeClick() {
  Noise n(0xC11Cu);
  Buffer b = silence(0.06);
  mixInto(b, ring(0.06, {{1800, 0.6, 0.008}, {3600, 0.2, 0.004}}));
  mixInto(b, filteredNoise(
                 n, 0.01, Biquad::HighPass, [](double) { return 3000.0; }, 0.7,
                 [](double t) { return env(t, 0.0002, 0.0015) * 1.0f; }));
  finish(b, 0.6f);
  return b;
}

Buffer makeTick() {
  // One tick at the start of a tenth of a second: looped, it ticks ten times a second.
  Buffer b = silence(0.1);
  mixInto(b, ring(0.06, {{2600, 0.5, 0.012}, {5200, 0.2, 0.006}, {3900, 0.1, 0.008}}));
  finish(b, 0.5f);
  return b;
}

Buffer makeImpactFlesh2() {
  Noise n(0xF1E6u);
  Buffer b = silence(0.35);
  mixInto(b, thump(0.35, 120, 48, 0.03, 0.07), 0.0, 1.1f);
  // A wet slap: low-passed noise with a second, smaller burst just after.
  mixInto(b, filteredNoise(
                 n, 0.12, Biquad::LowPass, [](double t) { return 900.0 - 3000.0 * t; }, 0.9,
                 [](double t) { return env(t, 0.001, 0.025) * 2.2f; }));
  mixInto(b,
          filteredNoise(
              n, 0.06, Biquad::BandPass, [](double) { return 600.0; }, 1.5,
              [](double t) { return env(t, 0.002, 0.012) * 1.0f; }),
          0.03);
  finish(b, 0.85f);
  return b;
}

Buffer makeImpactStone() {
  Noise n(0x5701u);
  Buffer b = silence(0.6);
  mixInto(b, filteredNoise(
                 n, 0.05, Biquad::HighPass, [](double) { return 2400.0; }, 0.7,
                 [](double t) { return env(t, 0.0002, 0.004) * 3.5f; }));
  mixInto(b, thump(0.2, 260, 120, 0.01, 0.03), 0.0, 0.6f);
  mixInto(b, filteredNoise(
                 n, 0.2, Biquad::BandPass, [](double) { return 1500.0; }, 1.2,
                 [](double t) { return env(t, 0.001, 0.04) * 1.0f; }));
  // Chips and dust falling: many tiny clicks spread over half a second.
  for (int i = 0; i < 22; ++i) {
    const double at = 0.02 + 0.45 * std::pow(n.range(0, 1), 1.4);
    const float gain = float(0.45 * std::exp(-at / 0.18)) * n.range(0.3f, 1.0f);
    mixInto(b, click(n, n.range(3000, 7000), n.range(3500, 8000), 0.002), at, gain);
  }
  finish(b, 0.85f);
  return b;
}

Buffer makeImpactMetal() {
  Noise n(0x3E7Au);
  Buffer b = silence(0.9);
  mixInto(b, filteredNoise(
                 n, 0.03, Biquad::HighPass, [](double) { return 1500.0; }, 0.7,
                 [](double t) { return env(t, 0.0002, 0.003) * 3.0f; }));
  // Sheet metal: inharmonic partials that ring on.
  mixInto(
      b,
      ring(0.9,
           {{523, 0.5, 0.18}, {1187, 0.35, 0.12}, {1960, 0.25, 0.09}, {3120, 0.2, 0.05}, {4410, 0.1, 0.03}}),
      0.0, 0.9f);
  mixInto(b, thump(0.15, 200, 90, 0.01, 0.03), 0.0, 0.5f);
  finish(b, 0.8f);
  return b;
}

Buffer makeImpactWood() {
  Noise n(0x300Du);
  Buffer b = silence(0.4);
  mixInto(b, ring(0.3, {{310, 0.6, 0.04}, {720, 0.35, 0.025}, {1340, 0.2, 0.015}}), 0.0, 1.0f);
  mixInto(b, filteredNoise(
                 n, 0.08, Biquad::BandPass, [](double) { return 2200.0; }, 0.9,
                 [](double t) { return env(t, 0.0005, 0.01) * 2.0f; }));
  for (int i = 0; i < 8; ++i) {
    const double at = 0.02 + 0.2 * n.range(0, 1);
    mixInto(b, click(n, n.range(1500, 3500), n.range(1800, 4000), 0.003), at, 0.25f * n.range(0.4f, 1.0f));
  }
  finish(b, 0.8f);
  return b;
}

Buffer makeFootstep(int variant) {
  Noise n(0xF007u + uint32_t(variant) * 77u);
  Buffer b = silence(0.25);
  // Heel then sole: two soft scuffs a few hundredths apart, each a little different.
  const double heel = 800.0 + 150.0 * variant;
  mixInto(b, filteredNoise(
                 n, 0.08, Biquad::BandPass, [=](double) { return heel; }, 1.1,
                 [](double t) { return env(t, 0.001, 0.012) * 2.0f; }));
  mixInto(b, thump(0.1, 110 + 10 * variant, 60, 0.01, 0.02), 0.0, 0.6f);
  mixInto(b,
          filteredNoise(
              n, 0.12, Biquad::BandPass, [=](double) { return heel * 1.9; }, 0.8,
              [](double t) { return env(t, 0.004, 0.03) * 0.8f; }),
          0.035 + 0.005 * variant);
  finish(b, 0.55f);
  return b;
}

/// A car passing at distance: engine hum and tyre noise that swell and fade, the pitch falling
/// as it goes by.
Buffer carPass(Noise& n, double seconds, double engine, float gain) {
  Buffer b = filteredNoise(
      n, seconds, Biquad::BandPass,
      [=](double t) { return 500.0 + 300.0 * std::tanh((seconds / 2 - t) * 2); }, 0.8,
      [=](double t) {
        const double x = (t - seconds / 2) / (seconds / 5);
        return float(std::exp(-x * x)) * gain;
      });
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate;
    const double f = engine * (1.0 + 0.06 * std::tanh((seconds / 2 - t) * 2));
    phase += 2 * kPi * f / kRate;
    const double x = (t - seconds / 2) / (seconds / 5);
    b[i] += float((std::sin(phase) + 0.4 * std::sin(2 * phase)) * std::exp(-x * x)) * gain * 0.25f;
  }
  return b;
}

Buffer makeCityAmbience() {
  Noise n(0xC17Eu);
  const double len = 12.0;
  const double tail = 2.0;  // made longer, then the tail is laid over the start: a seamless loop
  Buffer b = silence(len + tail);
  // The city's constant low rumble, slowly breathing.
  mixInto(b, filteredNoise(
                 n, len + tail, Biquad::LowPass, [](double) { return 180.0; }, 0.7,
                 [](double t) { return 1.6f + 0.3f * float(std::sin(2 * kPi * t / 6.0)); }));
  mixInto(b, filteredNoise(
                 n, len + tail, Biquad::BandPass, [](double) { return 900.0; }, 0.5,
                 [](double) { return 0.12f; }));
  // Cars going by on the streets below.
  for (int i = 0; i < 7; ++i) {
    const double at = n.range(0.0f, float(len - 1.0));
    const double dur = n.range(2.5f, 4.5f);
    mixInto(b, carPass(n, dur, n.range(70, 130), n.range(0.25f, 0.6f)), at);
  }
  // Two distant horns and a far siren.
  for (double at : {3.1, 8.7}) {
    Buffer horn =
        ring(0.5, {{392 + 20 * at, 0.3, 0.6}, {784 + 40 * at, 0.15, 0.6}, {1176 + 60 * at, 0.08, 0.6}});
    for (size_t i = 0; i < horn.size(); ++i)
      horn[i] *= std::min(1.0f, float(i) / 400.0f) *
                 (i < horn.size() - 800 ? 1.0f : float(horn.size() - i) / 800.0f);
    Biquad lp;
    lp.set(Biquad::LowPass, 1500, 0.7);
    for (auto& s : horn) s = lp.run(s);
    mixInto(b, horn, at, 0.18f);
  }
  {
    const double dur = 5.0;
    Buffer siren = silence(dur);
    double phase = 0;
    for (size_t i = 0; i < siren.size(); ++i) {
      const double t = double(i) / kRate;
      const double f = 750 + 200 * std::sin(2 * kPi * t / 1.2);
      phase += 2 * kPi * f / kRate;
      siren[i] = float(std::sin(phase) * std::sin(kPi * t / dur));
    }
    mixInto(b, siren, 5.5, 0.03f);
  }
  // Fold the tail over the start with a cross-fade, then keep the first `len` seconds.
  const size_t n0 = size_t(len * kRate), nt = size_t(tail * kRate);
  for (size_t i = 0; i < nt; ++i) {
    const float w = float(i) / float(nt);
    b[i] = b[i] * w + b[n0 + i] * (1.0f - w);
  }
  b.resize(n0);
  // Level without the fade `finish` puts at the end (a loop must not dip).
  float top = 1e-9f;
  for (float s : b) top = std::max(top, std::fabs(std::tanh(s)));
  for (auto& s : b) s = std::tanh(s) * 0.5f / top;
  return b;
}

// ============================================================================================
// [SECTION] WAV writing and main
// ============================================================================================

void put16(std::ofstream& f, uint16_t v) {
  const char b[2] = {char(v & 0xFF), char(v >> 8)};
  f.write(b, 2);
}
void put32(std::ofstream& f, uint32_t v) {
  const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
  f.write(b, 4);
}

bool writeWav(const std::filesystem::path& path, const Buffer& samples) {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  f.write("RIFF", 4);
  put32(f, 36 + dataBytes);
  f.write("WAVE", 4);
  f.write("fmt ", 4);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, kRate);
  put32(f, kRate * 2);
  put16(f, 2);
  put16(f, 16);
  f.write("data", 4);
  put32(f, dataBytes);
  for (float s : samples) put16(f, uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
  return bool(f);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path out = argc > 1 ? argv[1] : "assets/sounds";
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "make_sounds: cannot create %s: %s\n", out.string().c_str(), ec.message().c_str());
    return 1;
  }
  const std::vector<std::pair<const char*, std::function<Buffer()>>> sounds = {
      {"shot.wav", makeShot},
      {"bolt_start.wav", makeBoltStart},
      {"bolt_end.wav", makeBoltEnd},
      {"reload_start.wav", makeReloadStart},
      {"reload_end.wav", makeReloadEnd},
      {"case_1.wav", [] { return makeCase(0); }},
      {"case_2.wav", [] { return makeCase(1); }},
      {"case_3.wav", [] { return makeCase(2); }},
      {"impact_flesh.wav", makeImpactFlesh},
      {"impact_concrete.wav", makeImpactConcrete},
      {"whoosh.wav", makeWhoosh},
      {"click.wav", makeClick},
      {"tick.wav", makeTick},
      {"impact_flesh_2.wav", makeImpactFlesh2},
      {"impact_stone.wav", makeImpactStone},
      {"impact_metal.wav", makeImpactMetal},
      {"impact_wood.wav", makeImpactWood},
      {"footstep_1.wav", [] { return makeFootstep(0); }},
      {"footstep_2.wav", [] { return makeFootstep(1); }},
      {"footstep_3.wav", [] { return makeFootstep(2); }},
      {"footstep_4.wav", [] { return makeFootstep(3); }},
      {"city_ambience.wav", makeCityAmbience},
  };
  int failures = 0;
  for (auto& [name, make] : sounds) {
    const Buffer b = make();
    const auto path = out / name;
    if (!writeWav(path, b)) {
      std::fprintf(stderr, "make_sounds: cannot write %s\n", path.string().c_str());
      ++failures;
      continue;
    }
    std::printf("%-22s %.3f s\n", path.string().c_str(), double(b.size()) / kRate);
  }
  return failures ? 1 : 0;
}
