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

constexpr size_t kMusicVoices = 48;        // notes sounding at once, at most
constexpr double kMusicLookAhead = 0.005;  // seconds: the master limiter's

// Combines two numbers into one seed; the order of the arguments matters. The unsigned arithmetic
// wraps around on overflow, so equal inputs give equal seeds and the piece can be reproduced.
uint64_t Mix(uint64_t a, uint64_t b) {
  return (a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2))) * 0xBF58476D1CE4E5B9ull;
}

// The scale position nearest to a pitch (semitones above the tonic; may be
// negative or above an octave), and back.
int DegreeOf(const std::vector<double>& scale, double pitch) {
  // Degrees count on through the octaves: in the scale 0 2 4 5 7 9 11, pitch 12 is degree 7 and
  // pitch -1 is degree -1. On a tie the first candidate stays, so pitch 3, midway between 2 and 4,
  // becomes degree 1.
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
  // The floor is needed for negative degrees. With seven notes, degree -1 gives octave -1 and
  // index 6, so 11 - 12 = -1; integer division would give octave 0 and index -1.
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
  // The chord must not be empty. On a tie the tone found first stays: for chord 0 4 7 and pitch 2
  // the result is 0, not 4.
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
  // A whole number of samples, rounded once, so that every bar starts at an exact multiple of it.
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
  double masterScale = 1.0;          // the master gain, linear
  std::unique_ptr<Limiter> limiter;  // with a "master" in the score

  // The melody of one appearance of a section in one pass of the form: a
  // two-bar motif of rhythm and contour, stated, varied, stated again and
  // closed on the tonic.
  std::vector<MusicEvent> Melody(int pass, int appearance) const {
    const Section& s = score.sections[appearance];
    std::vector<MusicEvent> out;
    if (s.lead <= 0.0) return out;
    // The seed depends only on the score, the pass and the appearance. Compose calls this again
    // for every bar of the section and must get the same phrase each time. The random draws below
    // are one sequence, so adding or reordering one changes every melody.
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
      // Onsets on the beat are twice as likely as those between: a lead of 0.5 gives chances of
      // 0.6 and 0.3.
      motif[i].on = rng.Uniform() < s.lead * (strong ? 1.2 : 0.6);
      const double r = rng.Uniform();
      // The scale step is up one or down one at 35% each, and up two, down two or staying put at
      // 10% each.
      motif[i].move = r < 0.35 ? 1 : r < 0.7 ? -1 : r < 0.8 ? 2 : r < 0.9 ? -2 : 0;
    }
    // The first bar is never varied, so this forced onset means that a melody has at least one
    // note.
    motif[0].on = true;
    const int bars = static_cast<int>(s.chords.size());
    int degree = rng.Uniform() < 0.5 ? 2 : 4;  // from the third or the fifth
    for (int bar = 0; bar < bars; ++bar) {
      const bool closing = bar == bars - 1;
      const int inMotif = bar % 2;
      // Bars go in pairs: 0 and 1 state the motif, 2 and 3 vary it, 4 and 5 state it again.
      const bool varied = (bar / 2) % 2 == 1;
      std::vector<double> onsets;
      for (int e = 0; e < 8; ++e) {
        // A copy, so that variations do not carry over into later statements of the motif.
        Step st = motif[inMotif * 8 + e];
        if (varied && rng.Uniform() < 0.3) st.on = !st.on;
        if (varied && rng.Uniform() < 0.4) st.move = -st.move;
        // The second half of the closing bar stays empty, leaving the last note room to ring.
        if (closing && e >= 4) st.on = false;
        if (!st.on) continue;
        // Only sounding steps move the line. In a seven-note major scale the limits are 3
        // semitones below the tonic and 16 above it.
        degree = std::clamp(degree + st.move, -2, 9);
        double pitch = PitchOf(score.scale, degree);
        // Notes on the first and third beats, and all those of the closing bar, are pulled onto
        // the chord, so that strong points agree with the harmony.
        if (e % 4 == 0 || closing) pitch = NearestChordTone(s.chords[bar], pitch);
        // A one-tone chord of the tonic: from the second beat of the closing bar, each note goes
        // to the nearest tonic in any octave, for example pitch 7 to 12.
        if (closing && e >= 2) pitch = NearestChordTone({0.0}, pitch);
        // Taken again from the pitch after snapping, so that the next step moves from the note
        // actually heard.
        degree = DegreeOf(score.scale, pitch);
        // Here the beat counts from the start of the section, not of the bar; Compose converts it.
        // The length of 0.5 is provisional and is replaced below.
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

  // Counts from the bar's exact start instead of adding up note times, so rounding errors do not
  // build up over a long run.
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

  // Notes composed but not yet started. Bars are appended in order and each is sorted, so the
  // whole queue is in order of onset.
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
  // Worked out from the rounded sample count, so it matches what is rendered rather than the exact
  // tempo.
  return static_cast<double>(impl_->barSamples) / kRate;
}
int MusicStream::formBars() const {
  return impl_->score.formBars;
}
double MusicStream::seconds() const {
  return static_cast<double>(impl_->position) / kRate;
}

}  // namespace tare
