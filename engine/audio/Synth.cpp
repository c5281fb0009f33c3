// Cue synthesis: a recipe is a few layers (an oscillator or a noise colour,
// shaped by an envelope, filters and modulation, played once, as repeated
// notes, or as random grains) mixed into one mono clip. No sound files: every
// cue of the game is made here from its recipe. docs/architecture.md
// describes the recipe format.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/audio/SynthParts.h"

namespace tare {

namespace {

using nlohmann::json;
using namespace synth;
constexpr double kMaxDuration = 3.0;
constexpr size_t kMaxLayers = 32;
constexpr double kMaxNoteSeconds = 60.0;  // of notes in one recipe: about a tenth of a second of synthesis
constexpr double kPeak = 0.7079;          // -3 dBFS
constexpr double kLoopSeam = 0.05;        // crossfade of a sustained layer into its own start
constexpr double kShotFadeIn = 0.002;     // against a click at the very start
constexpr double kShotFadeOut = 0.015;    // and at the very end
constexpr double kCueLookAhead = 0.002;   // seconds: the limiter's ramp down to a peak
constexpr double kCueRelease = 0.25;      // seconds: and back

struct Recipe {
  double duration = 0.0;
  bool loop = false;
  uint64_t seed = 1;
  double volume = 1.0;
  double limit = 0.0;  // dB the loudest peaks are held down by
  // A layer's index is part of its random seed in ClipJob::Step, so reordering layers changes
  // their noise and random onsets.
  std::vector<Layer> layers;
};

// ---------------------------------------------------------------- reading

bool ReadLfo(JsonReader& parent, const char* key, double maxRate, double maxDepth, Lfo* out) {
  if (!parent.Has(key)) return true;
  const json& j = parent.Get(key);
  if (!j.is_object()) return parent.Fail(parent.At(key), "expected {\"rate\": Hz, \"depth\": amount}");
  JsonReader r = parent.Child(key);
  return r.OnlyKeys({"rate", "depth"}) && r.Number("rate", 0.0, maxRate, &out->rate) &&
         r.Number("depth", 0.0, maxDepth, &out->depth);
}

// Slightly above what a filter can reach: Filter clamps to 0.45 * 44100 = 19845 Hz.
constexpr double kMaxHz = 20000.0;

bool ReadFilter(JsonReader& layer, const char* key, FilterType type, std::vector<FilterSpec>* out) {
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
  JsonReader r = layer.Child(key);
  if (!r.OnlyKeys({"freq", "to", "q", "sway"})) return false;
  if (!r.Has("freq")) return r.Fail(r.At("freq"), "missing; expected the filter's frequency in Hz");
  if (!r.Number("freq", 20.0, kMaxHz, &f.freq)) return false;
  f.to = f.freq;
  if (!r.Number("to", 20.0, kMaxHz, &f.to) || !r.Number("q", 0.3, 30.0, &f.q)) return false;
  f.twoPole = type != FilterType::kBandpass && r.Has("q");
  if (!ReadLfo(r, "sway", 20.0, 4.0, &f.sway)) return false;
  out->push_back(f);
  return true;
}

bool ReadWave(JsonReader& r, Wave* out) {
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

bool ReadGrains(JsonReader& layer, GrainSpec* g) {
  const json& j = layer.Get("grains");
  if (!j.is_object()) return layer.Fail(layer.At("grains"), "expected {\"rate\": grains per second, ...}");
  JsonReader r = layer.Child("grains");
  if (!r.OnlyKeys({"rate", "span", "freq", "gain"})) return false;
  if (!r.Has("rate")) return r.Fail(r.At("rate"), "missing; expected grains per second");
  return r.Number("rate", 0.1, 3000.0, &g->rate) && r.Number("span", 0.0, kMaxDuration, &g->span) &&
         r.Range("freq", 20.0, kMaxHz, &g->freqLo, &g->freqHi) &&
         r.Range("gain", 0.0, 4.0, &g->gainLo, &g->gainHi);
}

bool ReadNotes(JsonReader& r, std::vector<double>* notes) {
  if (!r.Has("notes")) return true;
  if (!r.List("notes", 1, 400, "semitones")) return false;
  const json& j = r.Get("notes");
  for (size_t i = 0; i < j.size(); ++i) {
    double v = 0.0;
    if (!r.NumberAt(j[i], r.At("notes") + "/" + std::to_string(i), -48.0, 48.0, &v)) return false;
    notes->push_back(v);
  }
  return true;
}

}  // namespace

bool synth::ReadLayer(const json& j, const std::string& path, Layer* l, std::string* error) {
  JsonReader r(j, path, error);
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
      !r.Whole("repeat", 1.0, 400.0, &repeat) || !r.Number("every", 0.001, kMaxDuration, &l->every) ||
      !r.Number("jitter", 0.0, 1.0, &l->jitter))
    return false;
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

namespace {

// Seconds from the layer's start to the clip's end.
double SpanOf(const Recipe& r, const Layer& l) {
  // A start beyond the clip's end gives 0 instead of a negative span: start 2.0 in a 0.5 s clip.
  return std::max(0.0, r.duration - l.start);
}

// How many notes a layer plays and how long each lasts: for grains, the
// number their rate gives on average (a run of random grains is capped at
// twice that, see NotesOf).
double ExpectedGrains(const Recipe& r, const Layer& l) {
  const double span = SpanOf(r, l);
  return l.grains.rate * (l.grains.span >= 0.0 ? std::min(l.grains.span, span) : span);
}
int NoteCount(const Layer& l) {
  return l.repeat > 0 ? l.repeat : std::max<int>(1, static_cast<int>(l.notes.size()));
}
double NoteSeconds(const Recipe& r, const Layer& l) {
  if (l.grained) return ExpectedGrains(r, l) * l.length;
  const int count = NoteCount(l);
  const double every = l.every > 0.0 ? l.every : r.duration / count;
  return count * (l.length > 0.0 ? l.length : count > 1 ? every : SpanOf(r, l));
}

bool ReadRecipe(const json& j, Recipe* out, std::string* error) {
  JsonReader r(j, "", error);
  if (!j.is_object())
    return r.Fail("", "expected a recipe object like {\"duration\": 0.5, \"kind\": \"shot\", ...}");
  if (!r.OnlyKeys({"duration", "kind", "seed", "volume", "limit", "layers"})) return false;
  if (!r.Has("duration")) return r.Fail("/duration", "missing; expected the clip's length in seconds");
  if (!r.Number("duration", 0.01, kMaxDuration, &out->duration)) return false;
  if (!r.Has("kind") || !r.Get("kind").is_string() || (r.Get("kind") != "shot" && r.Get("kind") != "loop"))
    return r.Fail("/kind", "expected \"shot\" (plays once) or \"loop\" (repeats seamlessly)");
  out->loop = r.Get("kind") == "loop";
  double seed = 1.0;
  if (!r.Whole("seed", 0.0, 1e9, &seed) || !r.Number("volume", 0.01, 1.0, &out->volume) ||
      !r.Number("limit", 0.0, 12.0, &out->limit))
    return false;
  out->seed = static_cast<uint64_t>(seed);
  if (!r.List("layers", 1, kMaxLayers, "layers")) return false;
  const json& layers = r.Get("layers");
  out->layers.resize(layers.size());
  // The notes of all layers together are bounded, so that no recipe keeps
  // the synthesis busy for long.
  double seconds = 0.0;
  for (size_t i = 0; i < layers.size(); ++i) {
    const std::string path = "/layers/" + std::to_string(i);
    if (!ReadLayer(layers[i], path, &out->layers[i], error)) return false;
    seconds += NoteSeconds(*out, out->layers[i]);
    if (seconds > kMaxNoteSeconds)
      return r.Fail(path, "the layers so far play " + JsonReader::Text(seconds) + " s of notes; at most " +
                              JsonReader::Text(kMaxNoteSeconds) +
                              " s in one recipe (fewer, shorter or rarer notes)");
  }
  return true;
}

// A layer that is one note lasting to the clip's end. In a loop it runs on
// past the end by the seam's length, and that tail is crossfaded into its start.
bool Sustained(const Layer& l) {
  // NotesOf and FoldInto must agree on this test, as one adds the tail and the other consumes it.
  // An authored length, even one reaching the clip's end, makes the layer a plain note that wraps.
  return !l.grained && l.repeat <= 1 && l.notes.size() <= 1 && l.length < 0.0;
}

std::vector<Note> NotesOf(const Recipe& r, const Layer& l, Rng& rng) {
  std::vector<Note> out;
  const double span = SpanOf(r, l);
  if (l.grained) {
    const double end = l.start + (l.grains.span >= 0.0 ? std::min(l.grains.span, span) : span);
    const size_t most = static_cast<size_t>(2.0 * ExpectedGrains(r, l)) + 16;
    double t = l.start - std::log(1.0 - rng.Uniform()) / l.grains.rate;
    while (t < end && out.size() < most) {
      Note n{t, l.length, l.freq, 1.0};
      if (l.grains.freqLo > 0.0)
        n.freq = l.grains.freqLo * std::pow(l.grains.freqHi / l.grains.freqLo, rng.Uniform());
      n.gain = l.grains.gainLo + (l.grains.gainHi - l.grains.gainLo) * rng.Uniform();
      out.push_back(n);
      t -= std::log(1.0 - rng.Uniform()) / l.grains.rate;
    }
    return out;
  }
  const int count = NoteCount(l);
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
  Voice voice(l, n, rng);
  const size_t first = static_cast<size_t>(std::llround(n.onset * kRate));
  // The buffer may end up longer than the clip, and FoldInto deals with the excess. Resizing comes
  // before data() is taken, because it can move the storage.
  if (buf->size() < first + voice.length()) buf->resize(first + voice.length(), 0.0);
  voice.Render(buf->data() + first, voice.length());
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
    // A very short clip has less room than the seam: 0.01 s is 441 samples, so only 441 of the
    // 2205 tail samples are used.
    const size_t seam = std::min(buf.size() - n, n);
    // The start is already in the mix at full level, hence sin(w) - 1. At i = 0 the sum is nearly
    // buf[n], the sample that follows the clip's last one, so the jump back to the start is
    // smooth.
    for (size_t i = 0; i < seam; ++i) {
      const double w = (static_cast<double>(i) + 0.5) / static_cast<double>(seam) * 0.5 * kPi;
      (*mix)[i] += buf[i] * (std::sin(w) - 1.0) + buf[n + i] * std::cos(w);
    }
    return;
  }
  // The remainder lets a long note go round more than once: with n = 44100, sample 50000 lands on
  // 5900.
  for (size_t i = n; i < buf.size(); ++i) (*mix)[i % n] += buf[i];
}

// The loudest peaks held down by the recipe's limit: a denser sound, louder
// at the same peak. A loop goes twice round the limiter, so that its state
// where the loop starts is the one its end leaves, and the seam stays whole.
void Limit(const Recipe& r, std::vector<double>* mix) {
  double peak = 0.0;
  for (double s : *mix) peak = std::max(peak, std::fabs(s));
  if (r.limit <= 0.0 || !(peak > 1e-9) || !std::isfinite(peak)) return;
  Limiter limiter(peak * std::pow(10.0, -r.limit / 20.0), kCueLookAhead, kCueRelease);
  const size_t n = mix->size(), delay = limiter.delay(), from = r.loop ? n : 0;
  std::vector<double> out(n);
  for (size_t k = 0; k < from + n + delay; ++k) {
    const double in = r.loop ? (*mix)[k % n] : k < n ? (*mix)[k] : 0.0;
    const double y = limiter.Process(in);
    if (k >= from + delay) out[k - from - delay] = y;
  }
  *mix = std::move(out);
}

// Mean removed (a loop stays seamless), peaks limited, edges faded for a
// shot, peak set.
bool Normalise(const Recipe& r, std::vector<double>* mix, std::string* error) {
  double mean = 0.0;
  for (double s : *mix) mean += s;
  mean /= static_cast<double>(mix->size());
  for (double& s : *mix) s -= mean;
  Limit(r, mix);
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

synth::Voice::Voice(const Layer& l, const Note& n, Rng& rng)
    : layer_(&l),
      note_(n),
      noise_(l.wave, rng),
      count_(static_cast<size_t>(std::max<long long>(1, std::llround(n.length * kRate)))),
      bendPerSample_(std::exp2(l.bend / 12.0 / static_cast<double>(count_))),
      hz_(n.freq),
      phase_(n.phase) {
  const bool noise = IsNoise(l.wave);
  for (const FilterSpec& f : l.filters) {
    const bool retune = noise && n.freq > 0.0 && f.type == FilterType::kBandpass;
    filters_.emplace_back(f, retune ? n.freq / f.freq : 1.0);
  }
}

size_t synth::Voice::Render(double* out, size_t count) {
  const Layer& l = *layer_;
  const bool noise = IsNoise(l.wave);
  const size_t n = std::min(count, count_ - std::min(k_, count_));
  for (size_t i = 0; i < n; ++i, ++k_) {
    const double t = static_cast<double>(k_) / kRate;
    const double x = static_cast<double>(k_) / static_cast<double>(count_);
    double s = 0.0;
    if (noise) {
      s = noise_.Next();
    } else {
      double f = hz_;
      if (l.vibrato.on()) f *= std::exp2(l.vibrato.depth / 12.0 * std::sin(2.0 * kPi * l.vibrato.rate * t));
      const double dt = std::min(0.5, f / kRate);
      if (l.wave == Wave::kSine) {
        s = std::sin(2.0 * kPi * phase_);
      } else {
        // A bending or wavering pitch picks its tables anew every few samples.
        if (pickedHz_ < 0.0 || (f != pickedHz_ && (k_ & 15) == 0)) {
          pick_ = WaveTables::Get().For(l.wave, f);
          pickedHz_ = f;
        }
        s = WaveTables::Read(pick_, phase_);
      }
      phase_ += dt;
      if (phase_ >= 1.0) phase_ -= 1.0;
      hz_ *= bendPerSample_;
    }
    for (Filter& f : filters_) s = f.Process(s, x, t);
    double amp = l.gain * note_.gain * EnvelopeAt(l.env, t, note_.length);
    if (l.tremolo.on()) amp *= 1.0 - l.tremolo.depth * 0.5 * (1.0 - std::cos(2.0 * kPi * l.tremolo.rate * t));
    out[i] += s * amp;
  }
  return n;
}

struct ClipJob::State {
  Recipe recipe;
  std::vector<double> mix;
  size_t nextLayer = 0;
};

// A bad recipe does not throw: the state is dropped, and the message waits in error_ for Finish.
ClipJob::ClipJob(const nlohmann::json& recipe) : state_(std::make_unique<State>()) {
  if (!ReadRecipe(recipe, &state_->recipe, &error_)) {
    state_.reset();
    return;
  }
  // The shortest duration allowed is 0.01 s, or 441 samples, so the mix is not empty when
  // Normalise divides by its size.
  state_->mix.assign(static_cast<size_t>(std::llround(state_->recipe.duration * kRate)), 0.0);
}

// Defaulted after State is defined, because unique_ptr needs the complete type to delete it.
ClipJob::~ClipJob() = default;

// Mixes one layer per call, so a caller can spread the work. The result tells whether more remain,
// so the call that mixes the last layer already returns false.
bool ClipJob::Step() {
  if (!state_ || state_->nextLayer >= state_->recipe.layers.size()) return false;
  const Recipe& r = state_->recipe;
  const size_t i = state_->nextLayer++;
  const Layer& l = r.layers[i];
  // Each layer draws from its own stream, so editing one layer leaves the others' noise alone.
  Rng rng(r.seed * 0x2545F4914F6CDD1Dull + i * 0x9E3779B97F4A7C15ull + 1);
  std::vector<double> buf(state_->mix.size(), 0.0);
  // The notes are all drawn before the first is rendered, so the random onsets do not depend on
  // how much noise the voices consume.
  for (const Note& n : NotesOf(r, l, rng)) RenderNote(l, n, rng, &buf);
  FoldInto(r, l, buf, &state_->mix);
  return state_->nextLayer < r.layers.size();
}

// Renders whatever Step has not done yet, then gives up the state, so a job yields one clip. *out
// is touched only on success.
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

// The whole synthesis, so that what it refuses (layers that add up to
// silence) is refused here too.
bool CheckClipRecipe(const nlohmann::json& recipe, std::string* error) {
  AudioClip clip;
  return SynthesizeClip(recipe, &clip, error);
}

bool synth::ReadsAsRecipe(const nlohmann::json& recipe, std::string* error) {
  Recipe r;
  return ReadRecipe(recipe, &r, error);
}

double synth::RecipeSeconds(const nlohmann::json& recipe) {
  if (!recipe.is_object() || !recipe.contains("duration") || !recipe["duration"].is_number()) return 0.0;
  const double d = recipe["duration"].get<double>();
  return std::isfinite(d) && d >= 0.01 && d <= kMaxDuration ? d : 0.0;
}

}  // namespace tare
