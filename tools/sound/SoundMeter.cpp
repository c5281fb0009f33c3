#include "tools/sound/SoundMeter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/sound/Loudness.h"

namespace tare::sound {

// Centres in hertz, a third of an octave apart. MeasureSound fills the spectrum in this order, so
// an index means the same band in each Measure.
const double kBandCentres[kBands] = {315,  400,  500,  630,  800,  1000, 1250, 1600,
                                     2000, 2500, 3150, 4000, 5000, 6300, 8000};

namespace {

constexpr double kPi = 3.14159265358979323846;

// A second-order high or low pass (RBJ cookbook), Butterworth when q = 1/sqrt(2).
Biquad Pass(double hz, double q, bool high) {
  const double w = 2.0 * kPi * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  Biquad f;
  f.b0 = (high ? (1.0 + c) : (1.0 - c)) / 2.0 / a0;
  f.b1 = (high ? -(1.0 + c) : (1.0 - c)) / a0;
  f.b2 = f.b0;
  f.a1 = -2.0 * c / a0;
  f.a2 = (1.0 - alpha) / a0;
  return f;
}

// The speaker band as the ear weighs it: fourth-order Butterworth high pass
// at 300 Hz and low pass at 8 kHz, then the K-weighting of programme
// loudness (the treble counts about 4 dB more than the middle). A loop is
// filtered twice round so that the filters have settled when its measured
// pass begins.
std::vector<double> SpeakerBand(const std::vector<float>& in, bool loop) {
  const double q1 = 0.5411961, q2 = 1.3065630;  // the two sections of a 4th-order Butterworth
  const KWeighting k = KWeightingAt(kRate);
  BiquadFilter f[6] = {BiquadFilter(Pass(300, q1, true)),
                       BiquadFilter(Pass(300, q2, true)),
                       BiquadFilter(Pass(8000, q1, false)),
                       BiquadFilter(Pass(8000, q2, false)),
                       BiquadFilter(k.shelf),
                       BiquadFilter(k.highPass)};
  std::vector<double> out(in.size());
  for (int pass = loop ? 0 : 1; pass < 2; ++pass)
    for (size_t i = 0; i < in.size(); ++i) {
      double s = in[i];
      for (BiquadFilter& b : f) s = b.Process(s);
      out[i] = s;
    }
  return out;
}

// In-place radix-2 transform; the length must be a power of two.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Puts the input in bit-reversed order, with `j` counting in reversed bits: for n = 8, index 1
  // pairs with 4 and 3 with 6. Testing i < j swaps each pair once, not back again.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Joins transforms of half the length into ones of length `len`, doubling until the whole array
  // is covered.
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w(std::cos(-2.0 * kPi / len), std::sin(-2.0 * kPi / len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk(1.0, 0.0);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

// Mean power per FFT bin (Hann windows of 4096 samples, half overlapping;
// a sound shorter than one window is padded with silence).
std::vector<double> PowerSpectrum(const std::vector<float>& s) {
  constexpr size_t kN = 4096;
  std::vector<double> power(kN / 2, 0.0);
  const size_t hop = kN / 2;
  size_t windows = 0;
  // The test for 0 guarantees one window for a short sound. With 10000 samples the windows start
  // at 0, 2048 and 4096; one at 6144 would run past the end.
  for (size_t start = 0; start == 0 || start + kN <= s.size(); start += hop) {
    std::vector<std::complex<double>> a(kN);
    for (size_t i = 0; i < kN; ++i) {
      // The Hann window fades both ends to zero, which limits the leakage of a tone into distant
      // bins.
      const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * i / kN);
      a[i] = start + i < s.size() ? s[start + i] * w : 0.0;
    }
    Fft(a);
    for (size_t k = 0; k < kN / 2; ++k) power[k] += std::norm(a[k]);
    ++windows;
  }
  for (double& p : power) p /= static_cast<double>(windows);
  return power;
}

// Energy between two frequencies, from a power spectrum of 4096-point windows.
double BandEnergy(const std::vector<double>& power, double lo, double hi) {
  const double binHz = static_cast<double>(kRate) / 4096.0;
  double e = 0.0;
  for (size_t k = 0; k < power.size(); ++k) {
    const double hz = k * binHz;
    // The upper limit is exclusive, so bands that share an edge do not count a bin twice.
    if (hz >= lo && hz < hi) e += power[k];
  }
  return e;
}

double Rms(const std::vector<double>& s, size_t from, size_t count, bool wrap) {
  double e = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = from + i;
    // Without wrapping, samples past the end count as silence, because the sum is still divided by
    // the full `count`: two samples of 1 in a count of 4 give sqrt(2 / 4), about 0.71. With
    // wrapping, `s` must not be empty.
    if (at >= s.size() && !wrap) break;
    const double v = s[at % s.size()];
    e += v * v;
  }
  return std::sqrt(e / static_cast<double>(std::max<size_t>(1, count)));
}

// The shape of an envelope: how much of the time it sounds, how much it
// moves, and how much of that movement is slow (rhythm), middling (pulses)
// or fast (grain, flutter). All in dB-like units so that they add up.
struct Shape {
  double seconds = 0.0;
  double duty = 0.0;                         // share of 10 ms steps within 10 dB of the loudest
  double depth = 0.0;                        // dB: spread of the level over the sounding part
  double slow = 0.0, mid = 0.0, fast = 0.0;  // dB RMS of the level's movement at 1-4, 4-12, 12-50 Hz
};

Shape ShapeOf(const std::vector<double>& env) {
  Shape s;
  s.seconds = env.size() * 0.01;
  if (env.empty()) return s;
  double mean = 0.0;
  int sounding = 0;
  for (double v : env) {
    if (v > -10.0) ++sounding;
    mean += v;
  }
  s.duty = static_cast<double>(sounding) / env.size();
  mean /= env.size();
  double var = 0.0;
  for (double v : env) var += (v - mean) * (v - mean);
  s.depth = std::sqrt(var / env.size());
  // The level's movement, split by rate with a DFT of the envelope.
  const size_t n = env.size();
  // Starts at 1 because the mean has been removed. At 100 envelope steps per second the highest
  // rate that can be told apart is 50 Hz, reached at n / 2.
  for (size_t k = 1; k <= n / 2; ++k) {
    const double hz = static_cast<double>(k) / (n * 0.01);
    std::complex<double> c(0.0, 0.0);
    for (size_t i = 0; i < n; ++i) c += (env[i] - mean) * std::polar(1.0, -2.0 * kPi * k * i / n);
    // The factor 2 adds the mirrored negative frequency, so a sine of 3 dB amplitude gives 3 * 3 /
    // 2 = 4.5, its mean square.
    const double p = 2.0 * std::norm(c) / (static_cast<double>(n) * n);
    // Movement below 1 Hz is dropped: in a 2 s envelope (n = 200) k = 1 is 0.5 Hz and adds
    // nothing, while k = 2 is 1 Hz and counts as slow.
    if (hz < 4.0)
      s.slow += hz >= 1.0 ? p : 0.0;
    else if (hz < 12.0)
      s.mid += p;
    else
      s.fast += p;
  }
  s.slow = std::sqrt(s.slow);
  s.mid = std::sqrt(s.mid);
  s.fast = std::sqrt(s.fast);
  return s;
}

}  // namespace

double EnergyShare(const std::vector<float>& samples, double lo, double hi) {
  const std::vector<double> power = PowerSpectrum(samples);
  const double total = BandEnergy(power, 20, kRate);
  return total > 0.0 ? BandEnergy(power, lo, hi) / total : 0.0;
}

double Db(double amplitude) {
  // The floor keeps silence away from log10(0); an amplitude of 0.1 gives -20.
  return amplitude > 1e-6 ? 20.0 * std::log10(amplitude) : -120.0;
}

Measure MeasureSound(const std::vector<float>& samples, bool loop) {
  Measure m;
  if (samples.empty()) return m;
  double peak = 0.0;
  for (float s : samples) peak = std::max(peak, double(std::fabs(s)));
  m.peak = Db(peak);
  const std::vector<double> band = SpeakerBand(samples, loop);
  m.average = Db(Rms(band, 0, band.size(), false));
  const size_t window = kRate / 10, hop = kRate / 100;
  double loudest = 0.0;
  // Loudness is the loudest 100 ms window, tried every 10 ms. A loop's windows run over the end
  // into its start, while a one-shot's stay inside the sound. A one-shot shorter than a window is
  // averaged over its own length.
  const size_t last = loop ? band.size() : (band.size() > window ? band.size() - window : 0);
  for (size_t from = 0; from == 0 || from < last; from += hop)
    loudest = std::max(loudest, Rms(band, from, std::min(window, loop ? window : band.size()), loop));
  m.loudness = Db(loudest);

  std::vector<double> env;
  // The tiny starting value avoids a division by zero, so a silent sound gets an envelope of -40
  // throughout.
  double top = 1e-12;
  // A remainder shorter than 10 ms is left out, so a very short sound has an empty envelope.
  for (size_t from = 0; from + hop <= band.size(); from += hop) {
    env.push_back(Rms(band, from, hop, false));
    top = std::max(top, env.back());
  }
  // Levels are relative to the loudest step and run from -40 to 0, so comparing envelopes ignores
  // overall volume.
  for (double& e : env) e = std::max(-40.0, Db(e / top));
  m.envelope = env;

  const std::vector<double> power = PowerSpectrum(samples);
  const double total = BandEnergy(power, 300, 8000);
  m.impactShare = total > 0.0 ? BandEnergy(power, 1000, 4000) / total : 0.0;
  double weighted = 0.0;
  const double binHz = static_cast<double>(kRate) / 4096.0;
  // Energy-weighted mean frequency over the same band as `total`: equal energy at 1000 and 3000 Hz
  // gives 2000.
  for (size_t k = 0; k < power.size(); ++k)
    if (k * binHz >= 300 && k * binHz < 8000) weighted += power[k] * k * binHz;
  m.centroid = total > 0.0 ? weighted / total : 0.0;
  double bandTop = 1e-30;
  for (double c : kBandCentres) {
    // The factor is the sixth root of 2, half of a third of an octave each way, so the 1000 Hz
    // band runs from about 891 to 1122 Hz.
    const double e = BandEnergy(power, c / std::cbrt(std::sqrt(2.0)), c * std::cbrt(std::sqrt(2.0)));
    m.spectrum.push_back(e);
    bandTop = std::max(bandTop, e);
  }
  // These are energies, hence 10 and not 20 times the logarithm. The strongest band becomes 0 dB
  // and the others are cut off at -40.
  for (double& e : m.spectrum) e = std::max(-40.0, 10.0 * std::log10(std::max(e, 1e-30) / bandTop));
  return m;
}

double SpectrumDistance(const Measure& a, const Measure& b) {
  double d = 0.0;
  // Both spectra must hold `kBands` entries; MeasureSound returns before filling one when it is
  // given no samples.
  for (int i = 0; i < kBands; ++i) d += (a.spectrum[i] - b.spectrum[i]) * (a.spectrum[i] - b.spectrum[i]);
  return std::sqrt(d / kBands);
}

double EnvelopeDistance(const Measure& a, const Measure& b) {
  const Shape x = ShapeOf(a.envelope), y = ShapeOf(b.envelope);
  // Each doubling of length counts as 6, and the 0.01 floor keeps an empty envelope out of the
  // logarithm.
  const double length = 6.0 * std::log2(std::max(0.01, x.seconds) / std::max(0.01, y.seconds));
  // The factors bring the terms to a similar scale: a duty of 0.9 against 0.4 counts as 10.
  // Squaring them makes the result the same whichever sound comes first.
  const double terms[] = {length,        20.0 * (x.duty - y.duty), x.depth - y.depth, x.slow - y.slow,
                          x.mid - y.mid, x.fast - y.fast};
  double d = 0.0;
  for (double t : terms) d += t * t;
  return std::sqrt(d);
}

bool WriteWav(const std::string& file, const std::vector<float>& samples, int rate) {
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  // Values go out in the host's byte order, which matches the RIFF format on a little-endian
  // machine.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8 for
  // the data header, plus the samples.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * 2));
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (float s : samples) {
    // Clamping keeps loud samples from wrapping round in 16 bits, and a NaN or infinity is written
    // as silence. Full scale is 32767 in both directions.
    const float v = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.f))));
  }
  return static_cast<bool>(out);
}

// Walks the RIFF chunks for "fmt " and "data"; a stream the writer never
// finished (a size of 0 or past the end) reads to the end of the file.
bool ReadWav(const std::string& file, std::vector<std::vector<float>>* channels, int* rate,
             std::string* error) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto fail = [&](const std::string& why) {
    *error = file + ": " + why;
    return false;
  };
  if (!in && bytes.empty()) return fail("cannot read");
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return fail("not a WAV file");
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto u16 = [&](size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  };
  int format = 0, count = 0, bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    size_t size = u32(at + 4);
    if (id == "fmt " && at + 24 <= bytes.size()) {
      format = u16(at + 8);
      count = u16(at + 10);
      *rate = static_cast<int>(u32(at + 12));
      bits = u16(at + 22);
      if (format == 0xFFFE && at + 34 <= bytes.size()) format = u16(at + 32);  // extensible: the sub-format
    } else if (id == "data") {
      if (size == 0 || at + 8 + size > bytes.size()) size = bytes.size() - at - 8;
      const bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
      if (count <= 0 || (!pcm16 && !float32)) return fail("expected 16-bit or 32-bit float samples");
      const size_t frame = static_cast<size_t>(count) * (bits / 8), frames = size / frame;
      channels->assign(static_cast<size_t>(count), std::vector<float>(frames));
      for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < count; ++c) {
          const size_t p = at + 8 + f * frame + static_cast<size_t>(c) * (bits / 8);
          float v = 0.f;
          if (float32) {
            std::memcpy(&v, bytes.data() + p, 4);
          } else {
            v = static_cast<float>(static_cast<int16_t>(u16(p))) / 32768.f;
          }
          (*channels)[static_cast<size_t>(c)][f] = v;
        }
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return fail("no samples (no \"data\" chunk)");
}

}  // namespace tare::sound
