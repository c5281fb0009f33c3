// Band-limited oscillators: each wave's Fourier series summed only as far
// as the highest pitch of a half-octave allows below 18 kHz, one table per
// half-octave. The tables are built from the narrowest band down, each
// adding the harmonics the next lower band may hold.

#include <cmath>

#include "engine/audio/SynthParts.h"

namespace tare::synth {

namespace {

constexpr double kTableTopHz = 18000.0;  // the highest harmonic any table holds
constexpr double kTableLowHz = 20.0;     // the bottom of the first band

// The amplitude of harmonic h (sine phase) of the triangle, square and saw:
// the triangle rising from 0 like the sine, the square high for the first
// half cycle, the saw falling from 1 to -1 over the cycle. Each one's
// fundamental is in phase with the sine, so layers of one pitch add.
double HarmonicAmplitude(int wave, int h) {
  switch (wave) {
    case 0:
      return h % 2 == 0 ? 0.0 : (((h - 1) / 2) % 2 == 0 ? 1.0 : -1.0) * 8.0 / (kPi * kPi * h * h);
    case 1:
      return h % 2 == 0 ? 0.0 : 4.0 / (kPi * h);
    default:
      return 2.0 / (kPi * h);
  }
}

// The harmonics band b holds: those under kTableTopHz at its highest pitch.
int HarmonicsOf(int band) {
  const double top = kTableLowHz * std::exp2((band + 1) * 0.5);
  return std::max(1, static_cast<int>(kTableTopHz / top));
}

}  // namespace

const WaveTables& WaveTables::Get() {
  static const WaveTables tables;
  return tables;
}

WaveTables::WaveTables() {
  std::vector<double> sine(kSize);
  for (int k = 0; k < kSize; ++k) sine[k] = std::sin(2.0 * kPi * k / kSize);
  for (int w = 0; w < 3; ++w) {
    tables_[w].assign(static_cast<size_t>(kBands) * (kSize + 1), 0.f);
    std::vector<double> sum(kSize, 0.0);
    int have = 0;
    for (int b = kBands - 1; b >= 0; --b) {
      const int want = std::min(HarmonicsOf(b), kSize / 2 - 1);
      for (int h = have + 1; h <= want; ++h) {
        const double a = HarmonicAmplitude(w, h);
        if (a == 0.0) continue;
        for (int k = 0; k < kSize; ++k) sum[k] += a * sine[(static_cast<size_t>(h) * k) % kSize];
      }
      have = want;
      float* table = &tables_[w][static_cast<size_t>(b) * (kSize + 1)];
      for (int k = 0; k < kSize; ++k) table[k] = static_cast<float>(sum[k]);
      table[kSize] = table[0];
    }
  }
}

WaveTables::Pick WaveTables::For(Wave w, double hz) const {
  const int which = w == Wave::kTriangle ? 0 : w == Wave::kSquare ? 1 : 2;
  // Bands are half-octaves: band b covers 20 * 2^(b/2) .. 20 * 2^((b+1)/2) Hz.
  // Across a band the pitch mixes it into the next; neither holds a harmonic
  // past kTableTopHz at this pitch.
  const double position = std::clamp(2.0 * std::log2(std::max(hz, kTableLowHz) / kTableLowHz), 0.0,
                                     static_cast<double>(kBands - 1));
  const int band = std::min(static_cast<int>(position), kBands - 2);
  Pick p;
  p.low = &tables_[which][static_cast<size_t>(band) * (kSize + 1)];
  p.high = p.low + (kSize + 1);
  p.mix = position - band;
  return p;
}

}  // namespace tare::synth
