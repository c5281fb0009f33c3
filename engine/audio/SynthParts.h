#pragma once
// The parts of the synthesiser that the cues and the music share: the
// layer model of a recipe (a sound source shaped by an envelope, filters and
// modulation), its reading from JSON, and one note of a layer rendered in
// pieces, so that a long sound can be made a chunk at a time. Internal to
// engine/audio.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tare::synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- random numbers

// splitmix64: small, fast, and the same sequence on every platform (the
// standard library's distributions are not).
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double Signed() { return Uniform() * 2.0 - 1.0; }                                            // [-1, 1)

 private:
  uint64_t state_;
};

// ---------------------------------------------------------------- reading

// Reads one JSON object of a recipe or the score. Every number is checked
// against its range where it is read, and every problem names its JSON
// pointer; the first problem wins and stops the reading.
class JsonReader {
 public:
  JsonReader(const nlohmann::json& object, std::string path, std::string* error)
      : object_(object), path_(std::move(path)), error_(error) {}

  // A reader of the object under key, reporting into the same error.
  JsonReader Child(const std::string& key) const;
  std::string At(const std::string& key) const { return path_ + "/" + Escaped(key); }
  const std::string& path() const { return path_; }
  std::string* error() const { return error_; }
  bool Has(const char* key) const;
  const nlohmann::json& Get(const char* key) const;

  bool Fail(const std::string& path, const std::string& message);
  // False, naming the first key that is not one of `known`.
  bool OnlyKeys(std::initializer_list<const char*> known);
  // An optional number within [lo, hi]; absent keeps *out.
  bool Number(const char* key, double lo, double hi, double* out);
  bool NumberAt(const nlohmann::json& j, const std::string& path, double lo, double hi, double* out);
  // An optional whole number within [lo, hi]; absent keeps *out.
  bool Whole(const char* key, double lo, double hi, double* out);
  // A number, or a [low, high] pair, within [lo, hi].
  bool Range(const char* key, double lo, double hi, double* low, double* high);
  // A list of from `least` to `most` entries (`what` says what an entry is).
  bool List(const char* key, size_t least, size_t most, const char* what);
  // An object of from `least` to `most` entries.
  bool Map(const char* key, size_t least, size_t most, const char* what);

  // A key as a token of a JSON pointer ("/" and "~" escaped).
  static std::string Escaped(const std::string& key);
  // A number as a message shows it: 0.5, 7e+16.
  static std::string Text(double v);

 private:
  const nlohmann::json& object_;
  std::string path_;
  std::string* error_;
};

// ---------------------------------------------------------------- recipe model

enum class Wave { kSine, kTriangle, kSquare, kSaw, kWhite, kPink, kBrown };

inline bool IsNoise(Wave w) {
  return w == Wave::kWhite || w == Wave::kPink || w == Wave::kBrown;
}

struct Lfo {
  double rate = 0.0;   // Hz
  double depth = 0.0;  // octaves (sway), semitones (vibrato), 0..1 (tremolo)
  bool on() const { return rate > 0.0 && depth > 0.0; }
};

enum class FilterType { kHighpass, kBandpass, kLowpass };

struct FilterSpec {
  FilterType type = FilterType::kLowpass;
  double freq = 1000.0;  // Hz at the note's start
  double to = 1000.0;    // Hz at the note's end (exponential glide)
  double q = 0.707;      // a band pass's width; a low or high pass with a q has two poles and this resonance
  bool twoPole = false;  // low and high pass: 12 dB per octave instead of 6
  Lfo sway;
};

struct Envelope {
  double attack = 0.005;
  double decay = 0.0;
  double sustain = 1.0;
  double release = 0.01;
};

struct GrainSpec {
  double rate = 0.0;                  // grains per second, at random (Poisson) times
  double span = -1.0;                 // seconds from the layer's start; < 0: to the clip's end
  double freqLo = 0.0, freqHi = 0.0;  // 0: the layer's own frequency
  double gainLo = 1.0, gainHi = 1.0;
};

struct Layer {
  Wave wave = Wave::kSine;
  double freq = 0.0;  // Hz, oscillators
  double bend = 0.0;  // semitones over each note
  Lfo vibrato, tremolo;
  double start = 0.0;
  double length = -1.0;  // < 0: the default (see NoteLength)
  double gain = 1.0;
  Envelope env;
  std::vector<FilterSpec> filters;  // applied high pass, band pass, low pass
  std::vector<double> notes;        // semitones above freq, one per repeat, cycled
  int repeat = 0;                   // 0: one note, or one per entry of notes
  double every = -1.0;              // seconds between repeats; < 0: the clip's length / count
  double jitter = 0.0;              // seconds of random onset shift
  bool grained = false;
  GrainSpec grains;
};

// ---------------------------------------------------------------- sources

// The triangle, square and saw as band-limited single cycles: for each
// half-octave of pitch one table holding only the harmonics that stay under
// 18 kHz at the top of its range, so no note aliases, however high or bent.
// A pitch between two tables mixes them, so the timbre never steps. Built
// once, at the first use (a few milliseconds).
class WaveTables {
 public:
  static const WaveTables& Get();
  // The two tables a wave sounding at hz reads, and how much of the second.
  struct Pick {
    const float* low = nullptr;
    const float* high = nullptr;
    double mix = 0.0;
  };
  Pick For(Wave w, double hz) const;
  // One sample at phase [0, 1) of what For picked.
  static double Read(const Pick& p, double phase) {
    const double at = phase * kSize;
    const int i = std::clamp(static_cast<int>(at), 0, kSize - 1);
    const double frac = at - i;
    const double a = p.low[i] + (p.low[i + 1] - p.low[i]) * frac;
    const double b = p.high[i] + (p.high[i + 1] - p.high[i]) * frac;
    return a + (b - a) * p.mix;
  }

 private:
  WaveTables();
  static constexpr int kSize = 2048;  // samples per cycle
  static constexpr int kBands = 20;   // half-octaves from 20 Hz
  // Triangle, square, saw: kBands tables of kSize + 1 samples, the last repeating the first.
  std::vector<float> tables_[3];
};

// White, pink and brown noise, each scaled to an RMS near 0.5 so that the
// layers' gains compare.
class Noise {
 public:
  Noise(Wave colour, Rng& rng) : colour_(colour), rng_(rng) {}
  double Next() {
    const double white = rng_.Signed();
    switch (colour_) {
      case Wave::kPink: {
        // A sum of first-order low passes spread over the audible range
        // approximates the -3 dB per octave slope.
        b_[0] = 0.99886 * b_[0] + white * 0.0555179;
        b_[1] = 0.99332 * b_[1] + white * 0.0750759;
        b_[2] = 0.96900 * b_[2] + white * 0.1538520;
        b_[3] = 0.86650 * b_[3] + white * 0.3104856;
        b_[4] = 0.55000 * b_[4] + white * 0.5329522;
        b_[5] = -0.7616 * b_[5] - white * 0.0168980;
        const double pink = b_[0] + b_[1] + b_[2] + b_[3] + b_[4] + b_[5] + b_[6] + white * 0.5362;
        b_[6] = white * 0.115926;
        return pink * 0.17;
      }
      case Wave::kBrown:
        // Leaky integration: -6 dB per octave, without drifting off.
        b_[0] = (b_[0] + 0.02 * white) / 1.02;
        return b_[0] * 6.0;
      default:
        return white * 0.866;
    }
  }

 private:
  Wave colour_;
  Rng& rng_;
  double b_[7] = {0, 0, 0, 0, 0, 0, 0};
};

// ---------------------------------------------------------------- filters

inline double SweptHz(const FilterSpec& f, double x, double t) {
  double hz = f.freq * std::pow(f.to / f.freq, x);
  if (f.sway.on()) hz *= std::exp2(f.sway.depth * std::sin(2.0 * kPi * f.sway.rate * t));
  return std::clamp(hz, 20.0, 0.45 * kRate);
}

// One-pole low and high pass, or two-pole ones with a resonance; a
// state-variable band pass whose peak gain is 1 whatever its q.
class Filter {
 public:
  explicit Filter(const FilterSpec& spec, double tune) : spec_(spec) {
    spec_.freq = std::clamp(spec_.freq * tune, 20.0, 0.45 * kRate);
    spec_.to = std::clamp(spec_.to * tune, 20.0, 0.45 * kRate);
    varies_ = spec_.to != spec_.freq || spec_.sway.on();
    onePole_ = spec_.type != FilterType::kBandpass && !spec_.twoPole;
    Tune(SweptHz(spec_, 0.0, 0.0));
  }
  // x: progress through the note 0..1; t: seconds into the note.
  double Process(double in, double x, double t) {
    // A gliding or swaying filter is retuned every few samples: far faster,
    // and no audible difference at these rates of change.
    if (varies_ && (step_++ & 7) == 0) Tune(SweptHz(spec_, x, t));
    if (onePole_) {
      low_ += a_ * (in - low_);
      return spec_.type == FilterType::kLowpass ? low_ : in - low_;
    }
    const double v3 = in - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    switch (spec_.type) {
      case FilterType::kLowpass:
        return v2;
      case FilterType::kHighpass:
        return in - k_ * v1 - v2;
      case FilterType::kBandpass:
        return k_ * v1;
    }
    return in;
  }

 private:
  void Tune(double hz) {
    if (onePole_) {
      a_ = 1.0 - std::exp(-2.0 * kPi * hz / kRate);
      return;
    }
    const double g = std::tan(kPi * hz / kRate);
    k_ = 1.0 / spec_.q;
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }

  FilterSpec spec_;
  bool varies_ = false, onePole_ = true;
  unsigned step_ = 0;
  double a_ = 0.0, low_ = 0.0;
  double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0, ic1_ = 0.0, ic2_ = 0.0;
};

// A look-ahead peak limiter: the gain falls, in a straight line over the
// look-ahead, to what keeps the coming peak at the ceiling, and comes back
// with the release. It delays the signal by the look-ahead, less a sample;
// fed sample by sample, it gives the same output whatever the chunks.
class Limiter {
 public:
  Limiter(double ceiling, double lookAheadSeconds, double releaseSeconds);
  double Process(double in);
  size_t delay() const { return span_ - 1; }  // samples between a sample going in and coming out

 private:
  double ceiling_, release_;
  size_t span_;                                    // look-ahead, samples
  std::vector<double> delayed_, gains_;            // rings of span_ samples: the input, the held gains
  std::vector<std::pair<size_t, double>> window_;  // rising minimum of the needed gains ahead
  size_t head_ = 0, at_ = 0;
  double held_ = 1.0, sum_ = 0.0;
};

// ---------------------------------------------------------------- the score

// A score as the composer reads it (docs/sound.md): its sections in form
// order and an instrument of cue layers for each part.
constexpr int kSteps = 16;  // steps of a bar: sixteenth notes in 4/4
const char* const kPartNames[] = {"pad", "bass", "lead", "bell", "kick", "snare", "hat", "shaker"};
constexpr int kParts = 8;
enum Part { kPad, kBass, kLead, kBell, kKick, kSnare, kHat, kShaker };

struct Section {
  std::string name;
  std::vector<std::vector<double>> chords;  // one per bar: semitones above the key's tonic
  std::string bass;                         // 16 steps: 'x' root, 'f' fifth, 'o' octave, '.' rest
  std::string drums[kParts];                // 16 steps for the drum parts: 'x' full, 'o' soft, '.' rest
  double lead = 0.0;                        // melody density 0..1 (0: no melody)
  double bell = 0.0;                        // arpeggio density 0..1
};

struct Score {
  double tempo = 90.0;
  uint64_t seed = 1;
  double volume = 0.5;
  std::vector<double> scale;
  std::vector<Section> sections;  // in form order, one entry per appearance
  std::vector<std::vector<Layer>> instruments = std::vector<std::vector<Layer>>(kParts);
  double echoBeats = 0.75, echoFeedback = 0.0, echoMix = 0.0;
  std::vector<int> echoParts;
  int formBars = 0;
  double masterGain = 0.0;      // dB before the limiter
  double masterCeiling = 0.0;   // dBFS: the limiter's ceiling; 0 without a "master": no limiter
  double masterRelease = 0.25;  // seconds
};

// Reads a score, every number checked against its range: false with
// "/json/path: problem".
bool ReadScore(const nlohmann::json& j, Score* s, std::string* error);

// ---------------------------------------------------------------- notes

struct Note {
  double onset = 0.0;   // seconds
  double length = 0.0;  // seconds
  double freq = 0.0;    // Hz; for noise, a band-pass tuning (0: as authored)
  double gain = 1.0;
  double phase = 0.0;  // where in its cycle an oscillator starts, 0..1
};

// ADSR level at t seconds into a note of len seconds; the release ends the note.
inline double EnvelopeAt(const Envelope& e, double t, double len) {
  double level = e.sustain;
  if (t < e.attack) {
    level = t / e.attack;
  } else if (t < e.attack + e.decay) {
    const double rest = 1.0 - (t - e.attack) / e.decay;
    level = e.sustain + (1.0 - e.sustain) * rest * rest * rest;
  }
  const double release = std::min(e.release, len);
  if (release > 0.0 && t > len - release) level *= std::max(0.0, (len - t) / release);
  return level;
}

// Reads a cue recipe without making its sound (what loading checks):
// false with "/json/path: problem".
bool ReadsAsRecipe(const nlohmann::json& recipe, std::string* error);
// A recipe's length in seconds when it has a usable one, else 0.
double RecipeSeconds(const nlohmann::json& recipe);

// Reads one layer object; a problem names its JSON path under `path`.
bool ReadLayer(const nlohmann::json& j, const std::string& path, Layer* l, std::string* error);

// One note of a layer, rendered in pieces: each Render adds the next samples
// of the note into out and says how many it added (fewer than asked once the
// note ends).
class Voice {
 public:
  // The layer and the generator must outlive the voice.
  Voice(const Layer& layer, const Note& note, Rng& rng);
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;
  size_t Render(double* out, size_t count);
  bool done() const { return k_ >= count_; }
  size_t length() const { return count_; }

 private:
  const Layer* layer_;
  Note note_;
  Noise noise_;
  std::vector<Filter> filters_;
  WaveTables::Pick pick_;
  double pickedHz_ = -1.0;
  size_t count_ = 0, k_ = 0;
  double bendPerSample_ = 1.0, hz_ = 0.0, phase_ = 0.0;
};

}  // namespace tare::synth
