// Cue synthesis: a recipe is a few layers (an oscillator or a noise colour,
// shaped by an envelope, filters and modulation, played once, as repeated
// notes, or as random grains) mixed into one mono clip. No sound files: every
// cue of the game is made here from its recipe. docs/architecture.md
// describes the recipe format.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"

namespace tare {

namespace {

using nlohmann::json;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxDuration = 3.0;
constexpr double kPeak = 0.7079;        // -3 dBFS
constexpr double kLoopSeam = 0.05;      // crossfade of a sustained layer into its own start
constexpr double kShotFadeIn = 0.002;   // against a click at the very start
constexpr double kShotFadeOut = 0.015;  // and at the very end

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

// ---------------------------------------------------------------- recipe model

enum class Wave { kSine, kTriangle, kSquare, kSaw, kWhite, kPink, kBrown };

bool IsNoise(Wave w) {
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
  double q = 0.707;      // band pass only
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

struct Recipe {
  double duration = 0.0;
  bool loop = false;
  uint64_t seed = 1;
  double volume = 1.0;
  std::vector<Layer> layers;
};

// ---------------------------------------------------------------- reading

// Reads one JSON object; every problem names its JSON path. The first
// problem wins and stops the reading.
class Reader {
 public:
  Reader(const json& object, std::string path, std::string* error)
      : object_(object), path_(std::move(path)), error_(error) {}

  // A reader of the object under key, reporting into the same error.
  Reader Child(const char* key) const { return Reader(object_.at(key), At(key), error_); }
  std::string At(const char* key) const { return path_ + "/" + key; }
  bool Has(const char* key) const { return object_.contains(key); }
  const json& Get(const char* key) const { return object_.at(key); }

  bool Fail(const std::string& path, const std::string& message) {
    if (error_) *error_ = path + ": " + message;
    return false;
  }

  bool OnlyKeys(std::initializer_list<const char*> known) {
    for (const auto& item : object_.items()) {
      const bool ok = std::any_of(known.begin(), known.end(), [&](const char* k) { return item.key() == k; });
      if (ok) continue;
      std::string list;
      for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
      return Fail(path_ + "/" + item.key(), "unknown field; expected one of " + list);
    }
    return true;
  }

  // An optional number within [lo, hi]; absent keeps *out.
  bool Number(const char* key, double lo, double hi, double* out) {
    if (!Has(key)) return true;
    return NumberAt(Get(key), At(key), lo, hi, out);
  }

  bool NumberAt(const json& j, const std::string& path, double lo, double hi, double* out) {
    if (!j.is_number()) return Fail(path, "expected a number from " + Text(lo) + " to " + Text(hi));
    const double v = j.get<double>();
    if (!std::isfinite(v) || v < lo || v > hi)
      return Fail(path, Text(v) + " is out of range; expected " + Text(lo) + " to " + Text(hi));
    *out = v;
    return true;
  }

  // A number, or a [low, high] pair, within [lo, hi].
  bool Range(const char* key, double lo, double hi, double* low, double* high) {
    if (!Has(key)) return true;
    const json& j = Get(key);
    if (j.is_number()) {
      if (!NumberAt(j, At(key), lo, hi, low)) return false;
      *high = *low;
      return true;
    }
    if (!j.is_array() || j.size() != 2) return Fail(At(key), "expected a number or a [low, high] pair");
    if (!NumberAt(j[0], At(key) + "/0", lo, hi, low) || !NumberAt(j[1], At(key) + "/1", lo, hi, high))
      return false;
    if (*low > *high) return Fail(At(key), "the low end is above the high end");
    return true;
  }

  static std::string Text(double v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }

 private:
  const json& object_;
  std::string path_;
  std::string* error_;
};

bool ReadLfo(Reader& parent, const char* key, double maxRate, double maxDepth, Lfo* out) {
  if (!parent.Has(key)) return true;
  const json& j = parent.Get(key);
  if (!j.is_object()) return parent.Fail(parent.At(key), "expected {\"rate\": Hz, \"depth\": amount}");
  Reader r = parent.Child(key);
  return r.OnlyKeys({"rate", "depth"}) && r.Number("rate", 0.0, maxRate, &out->rate) &&
         r.Number("depth", 0.0, maxDepth, &out->depth);
}

constexpr double kMaxHz = 20000.0;

bool ReadFilter(Reader& layer, const char* key, FilterType type, std::vector<FilterSpec>* out) {
  if (!layer.Has(key)) return true;
  FilterSpec f;
  f.type = type;
  const json& j = layer.Get(key);
  if (j.is_number()) {
    if (!layer.NumberAt(j, layer.At(key), 20.0, kMaxHz, &f.freq)) return false;
    f.to = f.freq;
    out->push_back(f);
    return true;
  }
  if (!j.is_object()) return layer.Fail(layer.At(key), "expected a frequency in Hz or {\"freq\": Hz, ...}");
  Reader r = layer.Child(key);
  if (!r.OnlyKeys({"freq", "to", "q", "sway"})) return false;
  if (!r.Has("freq")) return r.Fail(r.At("freq"), "missing; expected the filter's frequency in Hz");
  if (!r.Number("freq", 20.0, kMaxHz, &f.freq)) return false;
  f.to = f.freq;
  if (!r.Number("to", 20.0, kMaxHz, &f.to) || !r.Number("q", 0.3, 30.0, &f.q)) return false;
  if (type != FilterType::kBandpass && r.Has("q")) return r.Fail(r.At("q"), "only a band pass has a q");
  if (!ReadLfo(r, "sway", 20.0, 4.0, &f.sway)) return false;
  out->push_back(f);
  return true;
}

bool ReadWave(Reader& r, Wave* out) {
  static const std::pair<const char*, Wave> kWaves[] = {
      {"sine", Wave::kSine},   {"triangle", Wave::kTriangle}, {"square", Wave::kSquare}, {"saw", Wave::kSaw},
      {"white", Wave::kWhite}, {"pink", Wave::kPink},         {"brown", Wave::kBrown}};
  const char* kExpected =
      "expected \"sine\", \"triangle\", \"square\", \"saw\", \"white\", \"pink\" or \"brown\"";
  if (!r.Has("wave")) return r.Fail(r.At("wave"), std::string("missing; ") + kExpected);
  const json& j = r.Get("wave");
  if (j.is_string())
    for (const auto& [name, wave] : kWaves)
      if (j.get<std::string>() == name) {
        *out = wave;
        return true;
      }
  return r.Fail(r.At("wave"), kExpected);
}

bool ReadGrains(Reader& layer, GrainSpec* g) {
  const json& j = layer.Get("grains");
  if (!j.is_object()) return layer.Fail(layer.At("grains"), "expected {\"rate\": grains per second, ...}");
  Reader r = layer.Child("grains");
  if (!r.OnlyKeys({"rate", "span", "freq", "gain"})) return false;
  if (!r.Has("rate")) return r.Fail(r.At("rate"), "missing; expected grains per second");
  return r.Number("rate", 0.1, 3000.0, &g->rate) && r.Number("span", 0.0, kMaxDuration, &g->span) &&
         r.Range("freq", 20.0, kMaxHz, &g->freqLo, &g->freqHi) &&
         r.Range("gain", 0.0, 4.0, &g->gainLo, &g->gainHi);
}

bool ReadNotes(Reader& r, std::vector<double>* notes) {
  if (!r.Has("notes")) return true;
  const json& j = r.Get("notes");
  if (!j.is_array() || j.empty()) return r.Fail(r.At("notes"), "expected a non-empty list of semitones");
  for (size_t i = 0; i < j.size(); ++i) {
    double v = 0.0;
    if (!r.NumberAt(j[i], r.At("notes") + "/" + std::to_string(i), -48.0, 48.0, &v)) return false;
    notes->push_back(v);
  }
  return true;
}

bool ReadLayer(const json& j, const std::string& path, Layer* l, std::string* error) {
  Reader r(j, path, error);
  if (!j.is_object()) return r.Fail(path, "expected a layer object like {\"wave\": \"sine\", \"freq\": 440}");
  if (!r.OnlyKeys({"wave",    "freq",   "bend",   "vibrato", "tremolo", "start",    "length",
                   "gain",    "attack", "decay",  "sustain", "release", "highpass", "bandpass",
                   "lowpass", "notes",  "repeat", "every",   "jitter",  "grains"}))
    return false;
  if (!ReadWave(r, &l->wave)) return false;
  const bool noise = IsNoise(l->wave);
  if (!noise && !r.Has("freq")) return r.Fail(r.At("freq"), "missing; an oscillator needs a frequency in Hz");
  if (noise && r.Has("freq"))
    return r.Fail(r.At("freq"), "noise has no pitch; shape it with a filter instead");
  if (noise && (r.Has("notes") || r.Has("bend") || r.Has("vibrato")))
    return r.Fail(r.At(r.Has("notes")  ? "notes"
                       : r.Has("bend") ? "bend"
                                       : "vibrato"),
                  "only an oscillator has a pitch");
  double repeat = 0.0;
  if (!r.Number("freq", 20.0, kMaxHz, &l->freq) || !r.Number("bend", -48.0, 48.0, &l->bend) ||
      !ReadLfo(r, "vibrato", 30.0, 12.0, &l->vibrato) || !ReadLfo(r, "tremolo", 60.0, 1.0, &l->tremolo) ||
      !r.Number("start", 0.0, kMaxDuration, &l->start) ||
      !r.Number("length", 0.001, kMaxDuration, &l->length) || !r.Number("gain", 0.0, 4.0, &l->gain) ||
      !r.Number("attack", 0.0, kMaxDuration, &l->env.attack) ||
      !r.Number("decay", 0.0, kMaxDuration, &l->env.decay) ||
      !r.Number("sustain", 0.0, 1.0, &l->env.sustain) ||
      !r.Number("release", 0.0, kMaxDuration, &l->env.release) ||
      !ReadFilter(r, "highpass", FilterType::kHighpass, &l->filters) ||
      !ReadFilter(r, "bandpass", FilterType::kBandpass, &l->filters) ||
      !ReadFilter(r, "lowpass", FilterType::kLowpass, &l->filters) || !ReadNotes(r, &l->notes) ||
      !r.Number("repeat", 1.0, 400.0, &repeat) || !r.Number("every", 0.001, kMaxDuration, &l->every) ||
      !r.Number("jitter", 0.0, 1.0, &l->jitter))
    return false;
  if (repeat != std::floor(repeat)) return r.Fail(r.At("repeat"), "expected a whole number of notes");
  l->repeat = static_cast<int>(repeat);
  if (!r.Has("grains")) return true;
  if (r.Has("repeat") || r.Has("notes") || r.Has("every"))
    return r.Fail(r.At("grains"), "grains come at random times; drop \"repeat\", \"notes\" and \"every\"");
  if (!r.Has("length")) return r.Fail(r.At("length"), "missing; grains need a length in seconds");
  l->grained = true;
  if (!ReadGrains(r, &l->grains)) return false;
  const bool hasBand = std::any_of(l->filters.begin(), l->filters.end(),
                                   [](const FilterSpec& f) { return f.type == FilterType::kBandpass; });
  if (noise && l->grains.freqLo > 0.0 && !hasBand)
    return r.Fail(r.At("grains") + "/freq",
                  "a noise grain's frequency tunes the layer's band pass; add \"bandpass\"");
  return true;
}

bool ReadRecipe(const json& j, Recipe* out, std::string* error) {
  Reader r(j, "", error);
  if (!j.is_object())
    return r.Fail("", "expected a recipe object like {\"duration\": 0.5, \"kind\": \"shot\", ...}");
  if (!r.OnlyKeys({"duration", "kind", "seed", "volume", "layers"})) return false;
  if (!r.Has("duration")) return r.Fail("/duration", "missing; expected the clip's length in seconds");
  if (!r.Number("duration", 0.01, kMaxDuration, &out->duration)) return false;
  if (!r.Has("kind") || !r.Get("kind").is_string() || (r.Get("kind") != "shot" && r.Get("kind") != "loop"))
    return r.Fail("/kind", "expected \"shot\" (plays once) or \"loop\" (repeats seamlessly)");
  out->loop = r.Get("kind") == "loop";
  double seed = 1.0;
  if (!r.Number("seed", 0.0, 1e9, &seed) || !r.Number("volume", 0.01, 1.0, &out->volume)) return false;
  if (seed != std::floor(seed)) return r.Fail("/seed", "expected a whole number");
  out->seed = static_cast<uint64_t>(seed);
  if (!r.Has("layers") || !r.Get("layers").is_array() || r.Get("layers").empty())
    return r.Fail("/layers", "expected a non-empty list of layers");
  const json& layers = r.Get("layers");
  out->layers.resize(layers.size());
  for (size_t i = 0; i < layers.size(); ++i)
    if (!ReadLayer(layers[i], "/layers/" + std::to_string(i), &out->layers[i], error)) return false;
  return true;
}

// ---------------------------------------------------------------- sources

double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// One waveform sample at phase [0, 1); dt is the phase step (for the
// band-limiting of the hard edges).
double Oscillator(Wave w, double phase, double dt) {
  switch (w) {
    case Wave::kSine:
      return std::sin(2.0 * kPi * phase);
    case Wave::kTriangle: {
      const double p = phase + 0.25 - std::floor(phase + 0.25);  // starts at 0, rising, like the sine
      return 1.0 - 4.0 * std::fabs(p - 0.5);
    }
    case Wave::kSquare: {
      const double half = phase + 0.5 - std::floor(phase + 0.5);
      return (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(half, dt);
    }
    case Wave::kSaw:
      return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    default:
      return 0.0;
  }
}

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

double SweptHz(const FilterSpec& f, double x, double t) {
  double hz = f.freq * std::pow(f.to / f.freq, x);
  if (f.sway.on()) hz *= std::exp2(f.sway.depth * std::sin(2.0 * kPi * f.sway.rate * t));
  return std::clamp(hz, 20.0, 0.45 * kRate);
}

// One-pole low and high pass, and a state-variable band pass whose peak
// gain is 1 whatever its q.
class Filter {
 public:
  explicit Filter(const FilterSpec& spec, double tune) : spec_(spec) {
    spec_.freq = std::clamp(spec_.freq * tune, 20.0, 0.45 * kRate);
    spec_.to = std::clamp(spec_.to * tune, 20.0, 0.45 * kRate);
    varies_ = spec_.to != spec_.freq || spec_.sway.on();
    Tune(SweptHz(spec_, 0.0, 0.0));
  }
  // x: progress through the note 0..1; t: seconds into the note.
  double Process(double in, double x, double t) {
    // A gliding or swaying filter is retuned every few samples: far faster,
    // and no audible difference at these rates of change.
    if (varies_ && (step_++ & 7) == 0) Tune(SweptHz(spec_, x, t));
    switch (spec_.type) {
      case FilterType::kLowpass:
        low_ += a_ * (in - low_);
        return low_;
      case FilterType::kHighpass:
        low_ += a_ * (in - low_);
        return in - low_;
      case FilterType::kBandpass: {
        const double v3 = in - ic2_;
        const double v1 = a1_ * ic1_ + a2_ * v3;
        const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return k_ * v1;
      }
    }
    return in;
  }

 private:
  void Tune(double hz) {
    if (spec_.type != FilterType::kBandpass) {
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
  bool varies_ = false;
  unsigned step_ = 0;
  double a_ = 0.0, low_ = 0.0;
  double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0, ic1_ = 0.0, ic2_ = 0.0;
};

// ---------------------------------------------------------------- notes

struct Note {
  double onset = 0.0;   // seconds
  double length = 0.0;  // seconds
  double freq = 0.0;    // Hz; for noise, a band-pass tuning (0: as authored)
  double gain = 1.0;
};

// ADSR level at t seconds into a note of len seconds; the release ends the note.
double EnvelopeAt(const Envelope& e, double t, double len) {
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

// Seconds from the layer's start to the clip's end.
double SpanOf(const Recipe& r, const Layer& l) {
  return std::max(0.0, r.duration - l.start);
}

// A layer that is one note lasting to the clip's end. In a loop it runs on
// past the end by the seam's length, and that tail is crossfaded into its start.
bool Sustained(const Layer& l) {
  return !l.grained && l.repeat <= 1 && l.notes.size() <= 1 && l.length < 0.0;
}

std::vector<Note> NotesOf(const Recipe& r, const Layer& l, Rng& rng) {
  std::vector<Note> out;
  const double span = SpanOf(r, l);
  if (l.grained) {
    const double end = l.start + (l.grains.span >= 0.0 ? std::min(l.grains.span, span) : span);
    double t = l.start - std::log(1.0 - rng.Uniform()) / l.grains.rate;
    while (t < end) {
      Note n{t, l.length, l.freq, 1.0};
      if (l.grains.freqLo > 0.0)
        n.freq = l.grains.freqLo * std::pow(l.grains.freqHi / l.grains.freqLo, rng.Uniform());
      n.gain = l.grains.gainLo + (l.grains.gainHi - l.grains.gainLo) * rng.Uniform();
      out.push_back(n);
      t -= std::log(1.0 - rng.Uniform()) / l.grains.rate;
    }
    return out;
  }
  const int count = l.repeat > 0 ? l.repeat : std::max<int>(1, static_cast<int>(l.notes.size()));
  // By default the notes divide the whole clip into equal beats, so that a
  // loop keeps its rhythm across the seam.
  const double every = l.every > 0.0 ? l.every : r.duration / count;
  double length = l.length > 0.0 ? l.length : count > 1 ? every : span;
  if (r.loop && Sustained(l)) length += kLoopSeam;
  for (int i = 0; i < count; ++i) {
    Note n{l.start + i * every, length, l.freq, 1.0};
    if (l.jitter > 0.0) n.onset = std::max(0.0, n.onset + l.jitter * rng.Signed());
    if (!l.notes.empty()) n.freq *= std::exp2(l.notes[i % l.notes.size()] / 12.0);
    if (n.onset >= r.duration) continue;  // past the clip's end: dropped, which also bounds the work
    out.push_back(n);
  }
  return out;
}

// Adds one note of the layer into buf (grown as needed).
void RenderNote(const Layer& l, const Note& n, Rng& rng, std::vector<double>* buf) {
  const size_t first = static_cast<size_t>(std::llround(n.onset * kRate));
  const size_t count = static_cast<size_t>(std::max<long long>(1, std::llround(n.length * kRate)));
  if (buf->size() < first + count) buf->resize(first + count, 0.0);
  const bool noise = IsNoise(l.wave);
  std::vector<Filter> filters;
  for (const FilterSpec& f : l.filters) {
    const bool retune = noise && n.freq > 0.0 && f.type == FilterType::kBandpass;
    filters.emplace_back(f, retune ? n.freq / f.freq : 1.0);
  }
  Noise source(l.wave, rng);
  const double bendPerSample = std::exp2(l.bend / 12.0 / static_cast<double>(count));
  double hz = n.freq;
  double phase = 0.0;
  for (size_t k = 0; k < count; ++k) {
    const double t = static_cast<double>(k) / kRate;
    const double x = static_cast<double>(k) / static_cast<double>(count);
    double s = 0.0;
    if (noise) {
      s = source.Next();
    } else {
      double f = hz;
      if (l.vibrato.on()) f *= std::exp2(l.vibrato.depth / 12.0 * std::sin(2.0 * kPi * l.vibrato.rate * t));
      const double dt = std::min(0.5, f / kRate);
      s = Oscillator(l.wave, phase, dt);
      phase += dt;
      if (phase >= 1.0) phase -= 1.0;
      hz *= bendPerSample;
    }
    for (Filter& f : filters) s = f.Process(s, x, t);
    double amp = l.gain * n.gain * EnvelopeAt(l.env, t, n.length);
    if (l.tremolo.on()) amp *= 1.0 - l.tremolo.depth * 0.5 * (1.0 - std::cos(2.0 * kPi * l.tremolo.rate * t));
    (*buf)[first + k] += s * amp;
  }
}

// Folds a layer rendered past the clip's end back into clip length: a loop's
// sustained layer crossfades its tail into its start (equal power, for
// noise); a loop's notes wrap around; a shot is cut.
void FoldInto(const Recipe& r, const Layer& l, const std::vector<double>& buf, std::vector<double>* mix) {
  const size_t n = mix->size();
  const size_t m = std::min(n, buf.size());
  for (size_t i = 0; i < m; ++i) (*mix)[i] += buf[i];
  if (!r.loop || buf.size() <= n) return;
  if (Sustained(l)) {
    const size_t seam = std::min(buf.size() - n, n);
    for (size_t i = 0; i < seam; ++i) {
      const double w = (static_cast<double>(i) + 0.5) / static_cast<double>(seam) * 0.5 * kPi;
      (*mix)[i] += buf[i] * (std::sin(w) - 1.0) + buf[n + i] * std::cos(w);
    }
    return;
  }
  for (size_t i = n; i < buf.size(); ++i) (*mix)[i % n] += buf[i];
}

// Mean removed (a loop stays seamless), edges faded for a shot, peak set.
bool Normalise(const Recipe& r, std::vector<double>* mix, std::string* error) {
  double mean = 0.0;
  for (double s : *mix) mean += s;
  mean /= static_cast<double>(mix->size());
  for (double& s : *mix) s -= mean;
  if (!r.loop) {
    const size_t in = std::min(mix->size(), static_cast<size_t>(kShotFadeIn * kRate));
    const size_t out = std::min(mix->size(), static_cast<size_t>(kShotFadeOut * kRate));
    for (size_t i = 0; i < in; ++i) (*mix)[i] *= static_cast<double>(i) / static_cast<double>(in);
    for (size_t i = 0; i < out; ++i)
      (*mix)[mix->size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(out);
  }
  double peak = 0.0;
  for (double s : *mix) {
    if (!std::isfinite(s)) {
      if (error) *error = "/layers: the mix is not a finite signal";
      return false;
    }
    peak = std::max(peak, std::fabs(s));
  }
  if (peak < 1e-9) {
    if (error) *error = "/layers: the layers add up to silence; raise a \"gain\" or widen a filter";
    return false;
  }
  const double scale = kPeak * r.volume / peak;
  for (double& s : *mix) s *= scale;
  return true;
}

}  // namespace

struct ClipJob::State {
  Recipe recipe;
  std::vector<double> mix;
  size_t nextLayer = 0;
};

ClipJob::ClipJob(const nlohmann::json& recipe) : state_(std::make_unique<State>()) {
  if (!ReadRecipe(recipe, &state_->recipe, &error_)) {
    state_.reset();
    return;
  }
  state_->mix.assign(static_cast<size_t>(std::llround(state_->recipe.duration * kRate)), 0.0);
}

ClipJob::~ClipJob() = default;

bool ClipJob::Step() {
  if (!state_ || state_->nextLayer >= state_->recipe.layers.size()) return false;
  const Recipe& r = state_->recipe;
  const size_t i = state_->nextLayer++;
  const Layer& l = r.layers[i];
  // Each layer draws from its own stream, so editing one layer leaves the others' noise alone.
  Rng rng(r.seed * 0x2545F4914F6CDD1Dull + i * 0x9E3779B97F4A7C15ull + 1);
  std::vector<double> buf(state_->mix.size(), 0.0);
  for (const Note& n : NotesOf(r, l, rng)) RenderNote(l, n, rng, &buf);
  FoldInto(r, l, buf, &state_->mix);
  return state_->nextLayer < r.layers.size();
}

bool ClipJob::Finish(AudioClip* out, std::string* error) {
  if (!state_) {
    if (error) *error = error_;
    return false;
  }
  while (Step()) {
  }
  const bool ok = Normalise(state_->recipe, &state_->mix, error);
  if (ok) {
    out->sampleRate = kRate;
    out->duration = static_cast<float>(state_->recipe.duration);
    out->samples.assign(state_->mix.begin(), state_->mix.end());
  }
  state_.reset();
  error_ = ok ? "" : (error ? *error : "");
  return ok;
}

bool SynthesizeClip(const nlohmann::json& recipe, AudioClip* out, std::string* error) {
  ClipJob job(recipe);
  return job.Finish(out, error);
}

bool CheckClipRecipe(const nlohmann::json& recipe, std::string* error) {
  Recipe r;
  return ReadRecipe(recipe, &r, error);
}

}  // namespace tare
