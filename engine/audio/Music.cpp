// The music bed: a score (content/audio/music.json, docs/sound.md) composed
// bar by bar and played by instruments that are cue layers. Chords and bass
// follow the sections of the form; the drums follow per-section step
// patterns with small seeded variations and a fill at each section's end;
// the melody is made anew for every pass of the form from a motif, so the
// piece never repeats exactly. Rendered a chunk at a time: the same samples
// come out whatever the chunk sizes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/audio/SynthParts.h"

namespace tare {

namespace {

using nlohmann::json;
using namespace synth;

constexpr int kSteps = 16;            // steps of a bar: sixteenth notes in 4/4
constexpr size_t kMusicVoices = 48;  // notes sounding at once, at most
constexpr double kMusicLookAhead = 0.005;  // seconds: the master limiter's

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
  double masterGain = 0.0;       // dB before the limiter
  double masterCeiling = 0.0;    // dBFS: the limiter's ceiling; 0 with no "master": no limiter
  double masterRelease = 0.25;   // seconds
};

// Bounds of a score: each keeps the composer's and the synthesis's work per
// bar small whatever the file says.
constexpr size_t kScoreMaxChordTones = 8;
constexpr size_t kScoreMaxBars = 64;        // bars of one section
constexpr size_t kScoreMaxForm = 64;        // appearances of sections in the form
constexpr size_t kScoreMaxNames = 64;       // chords, sections
constexpr size_t kScoreMaxLayers = 4;       // layers of one instrument
constexpr double kScoreLowestTone = -24.0;  // semitones from the key's tonic, chord tones
constexpr double kScoreHighestTone = 36.0;

bool ReadSteps(JsonReader& r, const std::string& path, const nlohmann::json& j, const char* allowed,
               std::string* out) {
  if (!j.is_string() || j.get<std::string>().size() != kSteps)
    return r.Fail(path, "expected 16 steps like \"x...o...x...o...\"");
  *out = j.get<std::string>();
  for (char c : *out)
    if (!std::strchr(allowed, c)) return r.Fail(path, std::string("steps are one of \"") + allowed + "\"");
  return true;
}

bool ReadDrums(JsonReader& s, Section* out) {
  for (int p = kKick; p < kParts; ++p) out->drums[p] = std::string(kSteps, '.');
  if (!s.Has("drums")) return true;
  if (!s.Get("drums").is_object()) return s.Fail(s.At("drums"), "expected {\"kick\": \"x...\", ...}");
  JsonReader d = s.Child("drums");
  for (const auto& [name, steps] : s.Get("drums").items()) {
    int part = -1;
    for (int p = kKick; p < kParts; ++p)
      if (name == kPartNames[p]) part = p;
    if (part < 0) return d.Fail(d.At(name), "expected kick, snare, hat or shaker");
    if (!ReadSteps(d, d.At(name), steps, "xo.", &out->drums[part])) return false;
  }
  return true;
}

bool ReadSection(JsonReader& sections, const std::string& name,
                 const std::map<std::string, std::vector<double>>& chords, Section* out) {
  if (!sections.Get(name.c_str()).is_object())
    return sections.Fail(sections.At(name), "expected {\"chords\": [...], \"bass\": \"x...\", ...}");
  JsonReader s = sections.Child(name);
  if (!s.OnlyKeys({"chords", "bass", "drums", "lead", "bell"}) ||
      !s.List("chords", 1, kScoreMaxBars, "chord names, one per bar"))
    return false;
  const nlohmann::json& list = s.Get("chords");
  for (size_t i = 0; i < list.size(); ++i) {
    const auto found = list[i].is_string() ? chords.find(list[i].get<std::string>()) : chords.end();
    if (found == chords.end())
      return s.Fail(s.At("chords") + "/" + std::to_string(i), "not a chord of the score's \"chords\"");
    out->chords.push_back(found->second);
  }
  out->bass = std::string(kSteps, '.');
  if (s.Has("bass") && !ReadSteps(s, s.At("bass"), s.Get("bass"), "xfo.", &out->bass)) return false;
  return ReadDrums(s, out) && s.Number("lead", 0.0, 1.0, &out->lead) && s.Number("bell", 0.0, 1.0, &out->bell);
}

bool ReadScale(JsonReader& r, Score* s) {
  if (!r.List("scale", 1, 12, "semitones above the key's tonic, rising, like [0, 2, 4, 5, 7, 9, 11]"))
    return false;
  const nlohmann::json& list = r.Get("scale");
  for (size_t i = 0; i < list.size(); ++i) {
    double v = 0.0;
    const std::string path = r.At("scale") + "/" + std::to_string(i);
    if (!r.NumberAt(list[i], path, 0.0, 11.99, &v)) return false;
    if (!s->scale.empty() && v <= s->scale.back()) return r.Fail(path, "expected a step above the one before");
    s->scale.push_back(v);
  }
  return true;
}

bool ReadChords(JsonReader& r, std::map<std::string, std::vector<double>>* chords) {
  if (!r.Map("chords", 1, kScoreMaxNames, "chords like {\"I\": [0, 4, 7]}: tones above the tonic")) return false;
  JsonReader c = r.Child("chords");
  for (const auto& [name, tones] : r.Get("chords").items()) {
    if (!tones.is_array() || tones.empty() || tones.size() > kScoreMaxChordTones)
      return c.Fail(c.At(name), "expected a list of 1 to " + std::to_string(kScoreMaxChordTones) + " semitones");
    for (size_t i = 0; i < tones.size(); ++i) {
      double v = 0.0;
      if (!c.NumberAt(tones[i], c.At(name) + "/" + std::to_string(i), kScoreLowestTone, kScoreHighestTone, &v))
        return false;
      (*chords)[name].push_back(v);
    }
  }
  return true;
}

bool ReadForm(JsonReader& r, const std::map<std::string, std::vector<double>>& chords, Score* s) {
  if (!r.Map("sections", 1, kScoreMaxNames, "sections like {\"A\": {...}}") ||
      !r.List("form", 1, kScoreMaxForm, "section names in playing order, like [\"A\", \"A\", \"B\"]"))
    return false;
  JsonReader sections = r.Child("sections");
  const nlohmann::json& form = r.Get("form");
  for (size_t i = 0; i < form.size(); ++i) {
    if (!form[i].is_string() || !r.Get("sections").contains(form[i].get<std::string>()))
      return r.Fail(r.At("form") + "/" + std::to_string(i), "not a section of \"sections\"");
    Section section;
    section.name = form[i].get<std::string>();
    if (!ReadSection(sections, section.name, chords, &section)) return false;
    s->formBars += static_cast<int>(section.chords.size());
    s->sections.push_back(std::move(section));
  }
  return true;
}

// An instrument's layers play the score's notes: what places or repeats the
// notes of a cue has no say here.
bool ReadInstruments(JsonReader& r, Score* s) {
  if (!r.Map("instruments", 1, kParts, "instruments like {\"pad\": layer or [layers]}")) return false;
  JsonReader in = r.Child("instruments");
  for (const auto& [name, layers] : r.Get("instruments").items()) {
    int part = -1;
    for (int p = 0; p < kParts; ++p)
      if (name == kPartNames[p]) part = p;
    if (part < 0) return in.Fail(in.At(name), "expected pad, bass, lead, bell, kick, snare, hat or shaker");
    const nlohmann::json list = layers.is_array() ? layers : nlohmann::json::array({layers});
    if (list.empty() || list.size() > kScoreMaxLayers)
      return in.Fail(in.At(name), "expected a layer or a list of 1 to " + std::to_string(kScoreMaxLayers));
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string path = layers.is_array() ? in.At(name) + "/" + std::to_string(i) : in.At(name);
      for (const char* key : {"start", "repeat", "notes", "every", "jitter", "grains"})
        if (list[i].is_object() && list[i].contains(key))
          return in.Fail(path + "/" + key, "an instrument plays the score's notes; drop this field");
      Layer l;
      if (!ReadLayer(list[i], path, &l, in.error())) return false;
      s->instruments[part].push_back(l);
    }
  }
  return true;
}

bool ReadEcho(JsonReader& r, Score* s) {
  if (!r.Has("echo")) return true;
  if (!r.Get("echo").is_object())
    return r.Fail(r.At("echo"), "expected {\"beats\": 0.75, \"feedback\": 0.3, \"mix\": 0.3, \"parts\": [...]}");
  JsonReader e = r.Child("echo");
  if (!e.OnlyKeys({"beats", "feedback", "mix", "parts"}) || !e.Number("beats", 0.05, 4.0, &s->echoBeats) ||
      !e.Number("feedback", 0.0, 0.9, &s->echoFeedback) || !e.Number("mix", 0.0, 1.0, &s->echoMix))
    return false;
  if (!e.Has("parts")) return true;
  if (!e.List("parts", 0, kParts, "part names")) return false;
  const nlohmann::json& parts = e.Get("parts");
  for (size_t i = 0; i < parts.size(); ++i) {
    int part = -1;
    for (int k = 0; k < kParts; ++k)
      if (parts[i].is_string() && parts[i].get<std::string>() == kPartNames[k]) part = k;
    if (part < 0)
      return e.Fail(e.At("parts") + "/" + std::to_string(i), "expected pad, bass, lead, bell, kick, snare, hat or shaker");
    s->echoParts.push_back(part);
  }
  return true;
}

bool ReadMaster(JsonReader& r, Score* s) {
  if (!r.Has("master")) return true;
  if (!r.Get("master").is_object())
    return r.Fail(r.At("master"), "expected {\"gain\": dB, \"ceiling\": dBFS, \"release\": seconds}");
  JsonReader m = r.Child("master");
  s->masterCeiling = -1.0;
  return m.OnlyKeys({"gain", "ceiling", "release"}) && m.Number("gain", 0.0, 24.0, &s->masterGain) &&
         m.Number("ceiling", -24.0, -0.1, &s->masterCeiling) && m.Number("release", 0.01, 2.0, &s->masterRelease);
}

bool ReadScore(const nlohmann::json& j, Score* s, std::string* error) {
  JsonReader r(j, "", error);
  if (!j.is_object()) return r.Fail("", "expected a score object");
  if (!r.OnlyKeys({"tempo", "seed", "volume", "scale", "chords", "sections", "form", "instruments", "echo",
                   "master"}))
    return false;
  double seed = 1.0;
  if (!r.Number("tempo", 30.0, 240.0, &s->tempo) || !r.Whole("seed", 0.0, 1e9, &seed) ||
      !r.Number("volume", 0.0, 1.0, &s->volume))
    return false;
  s->seed = static_cast<uint64_t>(seed);
  std::map<std::string, std::vector<double>> chords;
  return ReadScale(r, s) && ReadChords(r, &chords) && ReadForm(r, chords, s) && ReadInstruments(r, s) &&
         ReadMaster(r, s) &&
         ReadEcho(r, s);
}

uint64_t Mix(uint64_t a, uint64_t b) {
  return (a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2))) * 0xBF58476D1CE4E5B9ull;
}

// The scale position nearest to a pitch (semitones above the tonic; may be
// negative or above an octave), and back.
int DegreeOf(const std::vector<double>& scale, double pitch) {
  const int n = static_cast<int>(scale.size());
  int best = 0;
  double bestDistance = 1e9;
  for (int octave = -2; octave <= 3; ++octave)
    for (int d = 0; d < n; ++d) {
      const double p = scale[d] + 12.0 * octave;
      if (std::fabs(p - pitch) < bestDistance) {
        bestDistance = std::fabs(p - pitch);
        best = d + n * octave;
      }
    }
  return best;
}
double PitchOf(const std::vector<double>& scale, int degree) {
  const int n = static_cast<int>(scale.size());
  const int octave = static_cast<int>(std::floor(static_cast<double>(degree) / n));
  return scale[degree - octave * n] + 12.0 * octave;
}

// A tone moved by whole octaves into [-5, 7): from a fifth below the tonic
// to just under the fifth above.
double FoldedTone(double t) {
  return t - 12.0 * std::floor((t + 5.0) / 12.0);
}

// The chord tone (in any octave) nearest to a pitch.
double NearestChordTone(const std::vector<double>& chord, double pitch) {
  double best = chord[0];
  for (int octave = -2; octave <= 3; ++octave)
    for (double t : chord)
      if (std::fabs(t + 12.0 * octave - pitch) < std::fabs(best - pitch)) best = t + 12.0 * octave;
  return best;
}

}  // namespace

struct MusicStream::Impl {
  Score score;
  double beatSeconds = 0.0;
  size_t barSamples = 0;
  // Where each appearance of a section starts, in bars from the form's start.
  std::vector<int> sectionStart;

  struct Playing {
    Playing(const Layer& l, const Note& n, uint64_t seed, size_t start, int part)
        : rng(seed), voice(l, n, rng), start(start), part(part) {}
    Rng rng;
    Voice voice;
    size_t start;  // absolute sample of the note's onset
    int part;
    size_t cut = SIZE_MAX;  // absolute sample where a newer voice took its place
    bool SoundsAt(size_t at) const { return start <= at && at < start + voice.length() && at < cut; }
  };
  std::vector<std::unique_ptr<Playing>> playing;
  long nextBar = 0;
  size_t position = 0;  // samples rendered so far
  uint64_t voicesStarted = 0;
  std::vector<double> echo;
  size_t echoAt = 0;
  double echoLow = 0.0;
  std::vector<double> dry, wet;
  double masterScale = 1.0;           // the master gain, linear
  std::unique_ptr<Limiter> limiter;  // with a "master" in the score

  // The melody of one appearance of a section in one pass of the form: a
  // two-bar motif of rhythm and contour, stated, varied, stated again and
  // closed on the tonic.
  std::vector<MusicEvent> Melody(int pass, int appearance) const {
    const Section& s = score.sections[appearance];
    std::vector<MusicEvent> out;
    if (s.lead <= 0.0) return out;
    Rng rng(Mix(Mix(score.seed, 0x1EADu + static_cast<uint64_t>(pass)), static_cast<uint64_t>(appearance)));
    // The motif: onsets on eighth notes of two bars, with a step in the scale for each.
    struct Step {
      bool on;
      int move;
      double beats;
    };
    std::vector<Step> motif(8 * 2);
    for (size_t i = 0; i < motif.size(); ++i) {
      const bool strong = i % 2 == 0;
      motif[i].on = rng.Uniform() < s.lead * (strong ? 1.2 : 0.6);
      const double r = rng.Uniform();
      motif[i].move = r < 0.35 ? 1 : r < 0.7 ? -1 : r < 0.8 ? 2 : r < 0.9 ? -2 : 0;
    }
    motif[0].on = true;
    const int bars = static_cast<int>(s.chords.size());
    int degree = rng.Uniform() < 0.5 ? 2 : 4;  // from the third or the fifth
    for (int bar = 0; bar < bars; ++bar) {
      const bool closing = bar == bars - 1;
      const int inMotif = bar % 2;
      const bool varied = (bar / 2) % 2 == 1;
      std::vector<double> onsets;
      for (int e = 0; e < 8; ++e) {
        Step st = motif[inMotif * 8 + e];
        if (varied && rng.Uniform() < 0.3) st.on = !st.on;
        if (varied && rng.Uniform() < 0.4) st.move = -st.move;
        if (closing && e >= 4) st.on = false;
        if (!st.on) continue;
        degree = std::clamp(degree + st.move, -2, 9);
        double pitch = PitchOf(score.scale, degree);
        if (e % 4 == 0 || closing) pitch = NearestChordTone(s.chords[bar], pitch);
        if (closing && e >= 2) pitch = NearestChordTone({0.0}, pitch);
        degree = DegreeOf(score.scale, pitch);
        out.push_back({kLead, bar * 4.0 + e * 0.5, 0.5, pitch, static_cast<float>(e % 2 == 0 ? 0.9 : 0.7)});
      }
    }
    // Each note lasts to the next (at most a beat and a half; the last holds).
    for (size_t i = 0; i < out.size(); ++i) {
      const double next = i + 1 < out.size() ? out[i + 1].beat : bars * 4.0;
      out[i].beats = std::min(next - out[i].beat, i + 1 < out.size() ? 1.5 : 3.0);
    }
    return out;
  }

  std::vector<MusicEvent> Compose(long bar) const {
    std::vector<MusicEvent> out;
    const int pass = static_cast<int>(bar / score.formBars);
    const int inForm = static_cast<int>(bar % score.formBars);
    int appearance = 0;
    while (appearance + 1 < static_cast<int>(sectionStart.size()) && sectionStart[appearance + 1] <= inForm)
      ++appearance;
    const Section& s = score.sections[appearance];
    const int barInSection = inForm - sectionStart[appearance];
    const bool lastBar = barInSection == static_cast<int>(s.chords.size()) - 1;
    const std::vector<double>& chord = s.chords[barInSection];
    Rng rng(Mix(Mix(score.seed, static_cast<uint64_t>(bar)), 0xBA5Eu));

    // The pad: the chord folded into one octave above a fifth below the
    // tonic, so neighbouring chords share or step between tones.
    for (double t : chord) out.push_back({kPad, 0.0, 4.0, FoldedTone(t), 0.8f});
    // The bass: the chord's root on the section's steps, in the same octave.
    const double root = FoldedTone(chord[0]);
    for (int i = 0; i < kSteps; ++i) {
      const char c = s.bass[i];
      if (c == '.') continue;
      int next = i + 1;
      while (next < kSteps && s.bass[next] == '.') ++next;
      const double pitch = root + (c == 'f' ? 7.0 : c == 'o' ? 12.0 : 0.0);
      out.push_back({kBass, i * 0.25, std::min(2.0, (next - i) * 0.25), pitch, i % 4 == 0 ? 1.f : 0.8f});
    }
    // Drums: soft steps are sometimes left out, and the last bar of a
    // section ends with a run of hats.
    for (int part = kKick; part < kParts; ++part)
      for (int i = 0; i < kSteps; ++i) {
        char c = s.drums[part][i];
        if (lastBar && part == kHat && i >= 12 && s.lead + s.bell > 0.0) c = i % 2 ? 'o' : 'x';
        if (c == 'o' && rng.Uniform() < 0.25) continue;
        if (c == '.' && part == kShaker && s.drums[kShaker] != std::string(kSteps, '.') &&
            rng.Uniform() < 0.08)
          c = 'o';
        if (c == '.') continue;
        out.push_back({part, i * 0.25, 0.25, 0.0, c == 'x' ? 1.f : 0.55f});
      }
    // The bell: a broken chord in eighths, each note kept at its density.
    if (s.bell > 0.0)
      for (int e = 0; e < 8; ++e) {
        if (rng.Uniform() >= s.bell) continue;
        const double t = chord[(e + bar) % chord.size()];
        out.push_back({kBell, e * 0.5, 1.0, t + (e >= 4 ? 12.0 : 0.0), e % 2 ? 0.6f : 0.85f});
      }
    // The melody of this bar, from its section's phrase.
    for (const MusicEvent& m : Melody(pass, appearance))
      if (m.beat >= barInSection * 4.0 && m.beat < (barInSection + 1) * 4.0) {
        MusicEvent e = m;
        e.beat -= barInSection * 4.0;
        out.push_back(e);
      }
    std::stable_sort(out.begin(), out.end(),
                     [](const MusicEvent& a, const MusicEvent& b) { return a.beat < b.beat; });
    return out;
  }

  size_t OnsetOf(long bar, const MusicEvent& e) const {
    return static_cast<size_t>(bar) * barSamples +
           static_cast<size_t>(std::llround(e.beat * beatSeconds * kRate));
  }

  // At most kMusicVoices notes sound at once: a note that would be one more
  // ends the oldest at its onset, so no score can outrun the synthesis. Which
  // notes sound at a sample depends on the score alone, never on the chunks.
  void MakeRoom(size_t onset) {
    Playing* oldest = nullptr;
    size_t sounding = 0;
    for (auto& p : playing)
      if (p->SoundsAt(onset)) {
        ++sounding;
        if (!oldest) oldest = p.get();
      }
    if (sounding >= kMusicVoices) oldest->cut = onset;
  }

  // Each pitched note starts its oscillators at a phase of its own (all its
  // layers at the same one, so they keep the timbre they were written for),
  // so that the tones of a chord, struck together, do not pile up their
  // first crests; a drum keeps its stroke from the zero crossing.
  void Start(const MusicEvent& e, size_t onset) {
    const double phase = e.part < kKick ? Rng(Mix(score.seed, ~voicesStarted)).Uniform() : 0.0;
    for (const Layer& l : score.instruments[e.part]) {
      MakeRoom(onset);
      Note n;
      n.phase = phase;
      n.length = l.length > 0.0 ? l.length : e.beats * beatSeconds + l.env.release;
      n.freq = IsNoise(l.wave) ? 0.0 : l.freq * std::exp2(e.pitch / 12.0);
      n.gain = e.velocity;
      playing.push_back(std::make_unique<Playing>(l, n, Mix(score.seed, ++voicesStarted), onset, e.part));
    }
  }

  std::vector<std::pair<size_t, MusicEvent>> queue;  // onset sample, event

  void Render(float* out, size_t count) {
    const size_t end = position + count;
    while (static_cast<size_t>(nextBar) * barSamples < end) {
      for (const MusicEvent& e : Compose(nextBar)) queue.emplace_back(OnsetOf(nextBar, e), e);
      ++nextBar;
    }
    dry.assign(count, 0.0);
    wet.assign(count, 0.0);
    size_t started = 0;
    while (started < queue.size() && queue[started].first < end) {
      Start(queue[started].second, std::max(queue[started].first, position));
      ++started;
    }
    queue.erase(queue.begin(), queue.begin() + static_cast<long>(started));
    for (auto& p : playing) {
      const size_t from = p->start > position ? p->start - position : 0;
      const size_t to = p->cut >= end ? count : std::max(from, p->cut > position ? p->cut - position : 0);
      const bool echoed =
          std::find(score.echoParts.begin(), score.echoParts.end(), p->part) != score.echoParts.end();
      std::vector<double>& bus = echoed ? wet : dry;
      p->voice.Render(bus.data() + from, to - from);
    }
    playing.erase(std::remove_if(playing.begin(), playing.end(),
                                 [&](const auto& p) { return p->voice.done() || p->cut <= end; }),
                  playing.end());
    for (size_t i = 0; i < count; ++i) {
      double s = dry[i] + wet[i];
      if (!echo.empty()) {
        const double delayed = echo[echoAt];
        echoLow += 0.35 * (delayed - echoLow);  // each repeat a little darker
        echo[echoAt] = wet[i] + echoLow * score.echoFeedback;
        echoAt = (echoAt + 1) % echo.size();
        s += echoLow * score.echoMix;
      }
      s *= score.volume * masterScale;
      out[i] = static_cast<float>(limiter ? limiter->Process(s) : s);
    }
    position = end;
  }
};

MusicStream::MusicStream() : impl_(std::make_unique<Impl>()) {}
MusicStream::~MusicStream() = default;

std::unique_ptr<MusicStream> MusicStream::Create(const nlohmann::json& score, std::string* error) {
  std::unique_ptr<MusicStream> m(new MusicStream());
  Impl& i = *m->impl_;
  if (!ReadScore(score, &i.score, error)) return nullptr;
  i.beatSeconds = 60.0 / i.score.tempo;
  i.barSamples = static_cast<size_t>(std::llround(4.0 * i.beatSeconds * kRate));
  int bars = 0;
  for (const Section& s : i.score.sections) {
    i.sectionStart.push_back(bars);
    bars += static_cast<int>(s.chords.size());
  }
  if (i.score.echoMix > 0.0)
    i.echo.assign(static_cast<size_t>(std::llround(i.score.echoBeats * i.beatSeconds * kRate)), 0.0);
  i.masterScale = std::pow(10.0, i.score.masterGain / 20.0);
  if (i.score.masterCeiling < 0.0)
    i.limiter = std::make_unique<Limiter>(std::pow(10.0, i.score.masterCeiling / 20.0), kMusicLookAhead,
                                          i.score.masterRelease);
  return m;
}

void MusicStream::Render(float* out, size_t count) {
  // Long requests go in pieces of a bar at most, so that composing keeps ahead.
  while (count > 0) {
    const size_t n = std::min(count, impl_->barSamples);
    impl_->Render(out, n);
    out += n;
    count -= n;
  }
}

std::vector<MusicEvent> MusicStream::Compose(long bar) const {
  return impl_->Compose(bar);
}
double MusicStream::barSeconds() const {
  return static_cast<double>(impl_->barSamples) / kRate;
}
int MusicStream::formBars() const {
  return impl_->score.formBars;
}
double MusicStream::seconds() const {
  return static_cast<double>(impl_->position) / kRate;
}

}  // namespace tare
