#include "tools/sound/Loudness.h"

#include <algorithm>
#include <cmath>

namespace tare::sound {

namespace {

constexpr double kLoudnessPi = 3.14159265358979323846;
constexpr double kLoudnessOffset = -0.691;  // makes a 997 Hz sine's loudness read as its level
constexpr double kAbsoluteGate = -70.0;     // LUFS
constexpr double kRelativeGate = -10.0;     // LU under the loudness of the blocks over the absolute gate

double Lufs(double meanSquare) {
  return meanSquare > 0.0 ? kLoudnessOffset + 10.0 * std::log10(meanSquare) : kAbsoluteGate;
}

// The K-weighted signal's squares, summed from the start (sums[i] = the
// squares of samples 0 .. i-1), over `length` samples: the sound padded with
// silence, or a loop repeated (filtered once round first, so that the
// filters have settled when the measured pass begins).
std::vector<double> WeightedSquareSums(const std::vector<float>& in, double rate, bool loop, size_t length) {
  const KWeighting k = KWeightingAt(rate);
  BiquadFilter shelf(k.shelf), highPass(k.highPass);
  auto sampleAt = [&](size_t i) -> double {
    if (loop) return in[i % in.size()];
    return i < in.size() ? in[i] : 0.0;
  };
  if (loop)
    for (size_t i = 0; i < in.size(); ++i) highPass.Process(shelf.Process(in[i]));
  std::vector<double> sums(length + 1, 0.0);
  for (size_t i = 0; i < length; ++i) {
    const double y = highPass.Process(shelf.Process(sampleAt(i)));
    sums[i + 1] = sums[i] + y * y;
  }
  return sums;
}

// Mean squares of the windows of `window` samples every `hop` samples.
std::vector<double> LoudnessBlocks(const std::vector<double>& sums, size_t window, size_t hop,
                                   size_t starts) {
  std::vector<double> out;
  for (size_t from = 0; from < starts && from + window < sums.size(); from += hop)
    out.push_back((sums[from + window] - sums[from]) / static_cast<double>(window));
  return out;
}

double GatedLoudness(const std::vector<double>& blocks) {
  auto meanOver = [&](double gate) {
    double sum = 0.0;
    size_t n = 0;
    for (double z : blocks)
      if (Lufs(z) > gate) {
        sum += z;
        ++n;
      }
    return n > 0 ? sum / static_cast<double>(n) : 0.0;
  };
  const double absolute = meanOver(kAbsoluteGate);
  if (absolute <= 0.0) return kAbsoluteGate;
  const double relative = Lufs(absolute) + kRelativeGate;
  return Lufs(meanOver(std::max(relative, kAbsoluteGate)));
}

double LoudestBlock(const std::vector<double>& blocks) {
  double top = 0.0;
  for (double z : blocks) top = std::max(top, z);
  return Lufs(top);
}

// The 4x interpolator: a Kaiser-windowed sinc over 48 input samples per
// phase, each phase scaled to unit gain at 0 Hz. Phase 0 is the input itself.
constexpr int kOversample = 4;
constexpr int kHalfTaps = 24;

double BesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

struct TruePeakInterpolator {
  double taps[kOversample][2 * kHalfTaps];
  TruePeakInterpolator() {
    const double beta = 8.0;
    for (int p = 1; p < kOversample; ++p) {
      const double d = static_cast<double>(p) / kOversample;
      double sum = 0.0;
      for (int j = 0; j < 2 * kHalfTaps; ++j) {
        const double t = (j - kHalfTaps + 1) - d;  // input sample j - kHalfTaps + 1 relative to the point
        const double r = t / kHalfTaps;
        const double window =
            std::fabs(r) < 1.0 ? BesselI0(beta * std::sqrt(1.0 - r * r)) / BesselI0(beta) : 0.0;
        const double sinc = std::sin(kLoudnessPi * t) / (kLoudnessPi * t);
        taps[p][j] = sinc * window;
        sum += taps[p][j];
      }
      for (double& v : taps[p]) v /= sum;
    }
  }
};

}  // namespace

// The standard's filters as analogue prototypes (a shelf of +4 dB at
// 1682 Hz, a high pass at 38 Hz), mapped to the rate by the bilinear
// transform; at 48 kHz these are the coefficients the standard publishes.
KWeighting KWeightingAt(double rate) {
  KWeighting k;
  {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double K = std::tan(kLoudnessPi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + K / q + K * K;
    k.shelf = {(vh + vb * K / q + K * K) / a0, 2.0 * (K * K - vh) / a0, (vh - vb * K / q + K * K) / a0,
               2.0 * (K * K - 1.0) / a0, (1.0 - K / q + K * K) / a0};
  }
  {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double K = std::tan(kLoudnessPi * f0 / rate);
    const double a0 = 1.0 + K / q + K * K;
    k.highPass = {1.0, -2.0, 1.0, 2.0 * (K * K - 1.0) / a0, (1.0 - K / q + K * K) / a0};
  }
  return k;
}

namespace {

Loudness MeasureChannels(const std::vector<std::vector<float>>& channels, double rate, bool loop) {
  Loudness out;
  const size_t size = channels.empty() ? 0 : channels[0].size();
  if (size == 0) return out;
  const size_t block = static_cast<size_t>(std::llround(0.4 * rate));
  const size_t shortWindow = static_cast<size_t>(std::llround(3.0 * rate));
  const size_t hop = static_cast<size_t>(std::llround(0.1 * rate));
  // A loop is measured over one period of window starts, each window reading
  // on into the next repeat; a sound is padded to hold one short-term window.
  const size_t length = loop ? size + shortWindow : std::max(size, shortWindow);
  std::vector<double> sums(length + 1, 0.0);
  for (const std::vector<float>& c : channels) {
    const std::vector<double> one = WeightedSquareSums(c, rate, loop, length);
    for (size_t i = 0; i < sums.size(); ++i) sums[i] += one[i];
  }
  const std::vector<double> momentary = LoudnessBlocks(sums, block, hop, loop ? size : length - block + 1);
  out.integrated = GatedLoudness(momentary);
  out.momentary = LoudestBlock(momentary);
  out.shortTerm =
      LoudestBlock(LoudnessBlocks(sums, shortWindow, hop, loop ? size : length - shortWindow + 1));
  for (const std::vector<float>& c : channels) out.truePeak = std::max(out.truePeak, TruePeak(c));
  return out;
}

}  // namespace

Loudness MeasureLoudness(const std::vector<float>& samples, double rate, bool loop) {
  return MeasureChannels({samples}, rate, loop);
}

Loudness MeasureLoudness(const std::vector<std::vector<float>>& channels, double rate) {
  return MeasureChannels(channels, rate, false);
}

double TruePeak(const std::vector<float>& x) {
  static const TruePeakInterpolator interpolator;
  const long n = static_cast<long>(x.size());
  double peak = 0.0;
  for (long i = 0; i < n; ++i) {
    peak = std::max(peak, static_cast<double>(std::fabs(x[i])));
    for (int p = 1; p < kOversample; ++p) {
      double y = 0.0;
      const double* taps = interpolator.taps[p];
      const long first = i - kHalfTaps + 1;
      for (int j = 0; j < 2 * kHalfTaps; ++j) {
        const long at = first + j;
        if (at >= 0 && at < n) y += taps[j] * x[at];
      }
      peak = std::max(peak, std::fabs(y));
    }
  }
  return peak > 1e-6 ? 20.0 * std::log10(peak) : -120.0;
}

}  // namespace tare::sound
