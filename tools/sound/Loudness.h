#pragma once
// Programme loudness as mobile audio is mastered to it: ITU-R BS.1770-4
// loudness (K-weighted, gated) in LUFS and the true peak in dBTP, of a mono
// track measured as one channel. The game's mono mix plays centred on both
// channels of a stereo output at -3 dB each, which reads the same.

#include <vector>

namespace tare::sound {

// One second-order section: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// A section with its state, run sample by sample.
class BiquadFilter {
 public:
  explicit BiquadFilter(const Biquad& c) : c_(c) {}
  double Process(double x) {
    const double y = c_.b0 * x + c_.b1 * x1_ + c_.b2 * x2_ - c_.a1 * y1_ - c_.a2 * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  Biquad c_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// The two stages of the K-weighting at a sample rate: the high shelf that
// models the head (+4 dB above about 1.7 kHz), then the high pass of the
// revised low-frequency B curve (about 38 Hz).
struct KWeighting {
  Biquad shelf, highPass;
};
KWeighting KWeightingAt(double rate);

struct Loudness {
  double integrated = -70.0;  // LUFS, gated (absolute -70 LUFS, then relative -10 LU)
  double momentary = -70.0;   // LUFS, the loudest 400 ms
  double shortTerm = -70.0;   // LUFS, the loudest 3 s
  double truePeak = -120.0;   // dBTP, 4x oversampled
};

// `loop` measures the sound as it repeats: windows wrap around its end (a
// looping cue's loudest 400 ms may straddle the seam) and a loop shorter
// than a window is repeated to fill it.
Loudness MeasureLoudness(const std::vector<float>& samples, double rate, bool loop = false);
// A recording of several channels (a stereo WAV), each weighted 1 as the
// front channels are.
Loudness MeasureLoudness(const std::vector<std::vector<float>>& channels, double rate);

// The peak of the signal between its samples as well: 4x oversampled with an
// interpolating filter, in dB relative to full scale.
double TruePeak(const std::vector<float>& samples);

}  // namespace tare::sound
